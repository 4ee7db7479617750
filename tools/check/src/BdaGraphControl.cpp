// The graph of CBdaGraphControl: its objects, the enumeration of the maker's
// tuners, building and tearing down one tuner's graph, the command channel.
#include "check/BdaGraphControl.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check/CaptureSink.h"
#include "check/CheckTrace.h"
#include "com/objbase.h"
#include "devices/DeviceCommand.h"
#include "devices/NetworkProvider.h"
#include "dshow/uuids.h"
#include "win32/clock.h"
#include "win32/codepage.h"
#include "win32/handle.h"
#include "ComRelease.h"

namespace {

using check::Release;

// Pin number index of a direction, referenced; null when there is none.
IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION direction, int index) {
  // Only pins of the wanted direction count towards index: the decrement sits behind the direction
  // test, so index 0 finds the first input pin even when output pins come before it. The pin
  // returned keeps the reference that Next gave it, and the caller must release it.
  IEnumPins* pins = nullptr;
  if (!filter || FAILED(filter->EnumPins(&pins)) || !pins) return nullptr;
  IPin* found = nullptr;
  IPin* pin = nullptr;
  while (!found && pins->Next(1, &pin, nullptr) == S_OK && pin) {
    PIN_DIRECTION d;
    if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction && index-- == 0) found = pin;
    else pin->Release();
    // Clearing the pointer keeps a pin that is already released, or handed over as found, from
    // being taken for the result of the next call.
    pin = nullptr;
  }
  pins->Release();
  return found;
}

// Joins the first output pin of one filter to the first input pin of the other, with no media type
// asked for and no converter put in between. Both filters must already be in the graph. A filter
// without such a pin gives VFW_E_NOT_FOUND, and a pin that was found is still released.
HRESULT ConnectDirect(IGraphBuilder* graph, IBaseFilter* from, IBaseFilter* to) {
  IPin* out = PinOf(from, PINDIR_OUTPUT, 0);
  IPin* in = PinOf(to, PINDIR_INPUT, 0);
  const HRESULT hr = out && in ? graph->ConnectDirect(out, in, nullptr) : VFW_E_NOT_FOUND;
  Release(out);
  Release(in);
  return hr;
}

// The tuner's command pin: "Input0", else "Antenna In Pin"; referenced.
IPin* CommandPinOf(IBaseFilter* tuner) {
  // Tries the names in order and returns the first pin that exists, so a tuner with both is driven
  // through "Input0".
  IPin* pin = nullptr;
  if (SUCCEEDED(tuner->FindPin(L"Input0", &pin)) && pin) return pin;
  if (SUCCEEDED(tuner->FindPin(L"Antenna In Pin", &pin)) && pin) return pin;
  TraceError("Cannot find Input0 pin on BDA Tuner/Demod filter!\n");
  return nullptr;
}

// The interface returned carries its own reference, so the caller may release the pin straight
// away, as CheckKXBDAInterface does. Null means the pin has no property set.
IKsPropertySet* PropertySetOf(IPin* pin) {
  IKsPropertySet* port = nullptr;
  if (FAILED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&port))) || !port) {
    TraceError("QI of IKsPropertySet failed\n");
    return nullptr;
  }
  return port;
}

// The command has neither input nor output data: whether the driver accepts it is the whole
// answer.
HRESULT CheckInterface(IKsPropertySet* port) {
  uint32_t returned = 0;
  return devices::SendKxCommand(port, kxsdk::KXBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0, &returned);
}

// Reads the device's name from its property bag and converts it to the ANSI code page. A device
// without a readable name gives an empty string, not an error.
std::string FriendlyName(IMoniker* device) {
  IPropertyBag* bag = nullptr;
  if (FAILED(device->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) || !bag)
    return {};
  VARIANT value;
  VariantInit(&value);
  std::string name;
  if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal) {
    const int n = WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminating zero, so 1 stands for an empty name and 0 for a failed
    // conversion.
    if (n > 1) {
      std::vector<char> buf(static_cast<size_t>(n));
      WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, buf.data(), n, nullptr, nullptr);
      name = buf.data();
    }
  }
  VariantClear(&value);
  bag->Release();
  return name;
}

// Filter number n of a category among the devices that bind (from 0), referenced.
IBaseFilter* NthFilter(REFCLSID category, int n, std::string* name) {
  ICreateDevEnum* devices = nullptr;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                              reinterpret_cast<void**>(&devices))) ||
      !devices)
    return nullptr;
  IEnumMoniker* monikers = nullptr;
  const HRESULT hr = devices->CreateClassEnumerator(category, &monikers, 0);
  devices->Release();
  // An empty category yields S_FALSE, which SUCCEEDED would let through, with no enumerator to
  // walk; hence the comparison with S_OK.
  if (hr != S_OK || !monikers) {
    Release(monikers);
    return nullptr;
  }
  IBaseFilter* found = nullptr;
  IMoniker* device = nullptr;
  while (!found && monikers->Next(1, &device, nullptr) == S_OK && device) {
    IBaseFilter* filter = nullptr;
    if (SUCCEEDED(device->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter))) &&
        filter) {
      // A device that fails to bind uses up no number. With n = 1 and devices A, B and C of which
      // A does not bind, B takes n to 0 and C is the one returned. Numbers therefore hold only as
      // long as the set of binding devices stays the same, which is why BuildGraph also compares
      // the name.
      if (n-- == 0) {
        found = filter;
        if (name) *name = FriendlyName(device);
      } else {
        filter->Release();
      }
    }
    device->Release();
    device = nullptr;
  }
  monikers->Release();
  return found;
}

// Decides which of the tuners that passed the interface check EnumKXBDADevs puts in its list.
bool Contains878(const char* name) {
  std::string lower = name;
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return lower.find("878") != std::string::npos;
}

}  // namespace

// Creates the COM objects that live as long as this object; filters come and go with each device.
// OpenDevice refuses to work unless created_ was set, which takes the graph, its media control and
// the capture builder. A missing running object table does not clear created_, but RegisterGraph
// then fails and BuildGraph with it.
CBdaGraphControl::CBdaGraphControl() {
  // Only a successful start may be balanced by CoUninitialize. It fails when the thread already
  // runs in another apartment model, and the destructor must then leave COM alone.
  comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  if (FAILED(GetRunningObjectTable(0, &rot_))) rot_ = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&graph_))) ||
      !graph_)
    return;
  if (SUCCEEDED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_ALL, IID_ICaptureGraphBuilder2,
                                 reinterpret_cast<void**>(&builder_))) &&
      builder_)
    builder_->SetFiltergraph(graph_);
  graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
  created_ = graph_ && control_ && builder_;
}

// The device is closed while graph and control still exist, since stopping and emptying need both.
// All interfaces are given back before CoUninitialize, after which their servers may be unloaded.
CBdaGraphControl::~CBdaGraphControl() {
  CloseDevice();
  RevokeGraph();
  Release(builder_);
  Release(control_);
  Release(graph_);
  Release(rot_);
  if (comStarted_) CoUninitialize();
}

// One registration while a graph is built: a second one would be a second
// entry for the same graph, and each is revoked when the graph is emptied.
HRESULT CBdaGraphControl::RegisterGraph() {
  if (registered_) return S_OK;
  if (!rot_ || !graph_) return E_FAIL;
  wchar_t item[64];
  // This is the item name by which graph viewing tools recognise a graph of another process. A
  // graph at 00a1b2c0 in process 1234 hex gives "FilterGraph 00a1b2c0 pid 00001234"; of a 64-bit
  // address only the low half is shown.
  std::swprintf(item, 64, L"FilterGraph %08x pid %08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(graph_)),
                static_cast<unsigned>(GetCurrentProcessId()));
  IMoniker* moniker = nullptr;
  HRESULT hr = CreateItemMoniker(L"!", item, &moniker);
  if (FAILED(hr)) return hr;
  // With this flag the table holds a strong reference to the graph, so the graph outlives its last
  // Release until the cookie is revoked.
  hr = rot_->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, graph_, moniker, &rotCookie_);
  moniker->Release();
  registered_ = SUCCEEDED(hr);
  return hr;
}

// May be called any number of times: the flag makes every call after the first do nothing until
// RegisterGraph succeeds again. Both CloseDevice and the destructor rely on this.
void CBdaGraphControl::RevokeGraph() {
  if (registered_ && rot_) rot_->Revoke(rotCookie_);
  registered_ = false;
  rotCookie_ = 0;
}

HRESULT CBdaGraphControl::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (!graph_) return E_FAIL;
  return graph_->AddFilter(filter, name);
}

// Collects the filters first and removes them afterwards, because removing one changes the graph
// and puts a running enumerator out of step. Each entry holds the reference from Next until its
// filter has left the graph.
void CBdaGraphControl::RemoveAllFilters() {
  if (!graph_) return;
  std::vector<IBaseFilter*> filters;
  IEnumFilters* e = nullptr;
  if (SUCCEEDED(graph_->EnumFilters(&e)) && e) {
    IBaseFilter* f = nullptr;
    while (e->Next(1, &f, nullptr) == S_OK && f) {
      filters.push_back(f);
      f = nullptr;
    }
    e->Release();
  }
  for (IBaseFilter* f : filters) {
    graph_->RemoveFilter(f);
    f->Release();
  }
}

// Binds tuner n and derives its kind from the demodulator node in its topology. The result is
// kSourceFailure when there is no such tuner or its topology cannot be read, and
// kSourceUnsupported when no known demodulator is listed. The name is filled as soon as the filter
// is found, even if a later step fails.
int CBdaGraphControl::GetTunerType(int n, char* name, size_t size, IBaseFilter** tuner) {
  if (tuner) *tuner = nullptr;
  if (name && size) name[0] = 0;
  std::string friendly;
  IBaseFilter* filter = NthFilter(KSCATEGORY_BDA_NETWORK_TUNER, n, &friendly);
  if (!filter) return kSourceFailure;
  if (name && size) std::snprintf(name, size, "%s", friendly.c_str());
  IBDA_Topology* topology = nullptr;
  if (FAILED(filter->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topology))) || !topology) {
    filter->Release();
    return kSourceFailure;
  }
  BDANODE_DESCRIPTOR nodes[20];
  ULONG count = 0;
  const HRESULT hr = topology->GetNodeDescriptors(&count, 20, nodes);
  topology->Release();
  if (FAILED(hr)) {
    filter->Release();
    return kSourceFailure;
  }
  int type = kSourceUnsupported;
  // The first known demodulator decides the kind. The bound of 20 is the size of the array,
  // whatever count the driver reports.
  for (ULONG i = 0; i < count && i < 20 && type == kSourceUnsupported; ++i) {
    const GUID& f = nodes[i].guidFunction;
    if (f == KSNODE_BDA_QPSK_DEMODULATOR) type = kSourceSatellite;
    else if (f == KSNODE_BDA_COFDM_DEMODULATOR) type = kSourceTerrestrial;
    else if (f == KSNODE_BDA_QAM_DEMODULATOR) type = kSourceCable;
    else if (f == KSNODE_BDA_8VSB_DEMODULATOR) type = kSourceAtsc;
  }
  // The caller gets a reference only for one of the four kinds; otherwise the filter is released
  // here and *tuner stays null. The test needs those kinds to be numbered above
  // kSourceUnsupported.
  if (type > kSourceUnsupported && tuner) *tuner = filter;
  else filter->Release();
  return type;
}

// A one-time probe: it opens a channel, asks and closes it again, leaving commandPin_ and
// commandPort_ untouched. OpenCommandChannel does the same check on the channel it keeps.
HRESULT CBdaGraphControl::CheckKXBDAInterface(IBaseFilter* tuner) {
  if (!tuner) return E_POINTER;
  IPin* pin = CommandPinOf(tuner);
  if (!pin) return E_FAIL;
  IKsPropertySet* port = PropertySetOf(pin);
  pin->Release();
  if (!port) return E_FAIL;
  const HRESULT hr = CheckInterface(port);
  port->Release();
  return hr;
}

// Puts each tuner in turn behind one network provider, probes it and takes it out again. Call it
// with no device open, because it ends in CloseDevice, which empties the whole graph. The list
// must have room for kMaxDevices entries; the result is the number filled.
int CBdaGraphControl::EnumKXBDADevs(KXBDADeviceEntry* list) {
  int count = 0;
  if (!list || !graph_) return 0;
  RegisterGraph();
  HRESULT hr = S_OK;
  auto* provider = new CNetworkProvider(&hr);
  // This reference keeps the provider usable through the loop, apart from the one the graph holds.
  provider->AddRef();
  if (FAILED(hr) || FAILED(AddFilter(provider, L"Network Provider-2"))) {
    provider->Release();
    CloseDevice();
    return 0;
  }
  for (int number = 0; number < kMaxTunerNumbers && count < kMaxDevices; ++number) {
    char name[sizeof list[0].name];
    IBaseFilter* tuner = nullptr;
    const int type = GetTunerType(number, name, sizeof name, &tuner);
    // Nothing needs releasing here, as GetTunerType hands out a filter only for the four kinds. A
    // failing number does not end the search, so the loop also runs through the numbers behind the
    // last tuner.
    if (type < kSourceSatellite || type > kSourceAtsc) continue;
    if (FAILED(AddFilter(tuner, L"BDA Tuner"))) {
      TraceError("EnumKXBDADevs(): AddFilter(BDA1) fail!!\n");
    } else {
      if (FAILED(ConnectDirect(graph_, provider, tuner))) {
        TraceError("EnumKXBDADevs(): Connect(NP, BDA1) fail!!\n");
      } else if (FAILED(CheckKXBDAInterface(tuner))) {
        TraceError("EnumKXBDADevs(): CheckKXBDAInterface fail!!\n");
      } else {
        TraceDebug("EnumKXBDADevs(): Tuner Name=%s\n", name);
        if (Contains878(name)) {
          KXBDADeviceEntry& e = list[count];
          e = {};
          // The index counts list entries while tunerNumber keeps the enumeration number that
          // OpenDevice needs. If tuners 0 and 2 qualify, the second entry has index 1 and
          // tunerNumber 2.
          e.index = static_cast<uint32_t>(count);
          std::snprintf(e.name, sizeof e.name, "%s", name);
          e.sourceType = static_cast<uint32_t>(type);
          e.tunerNumber = static_cast<uint32_t>(number);
          ++count;
        }
      }
      // Removal also breaks the connection, which frees the provider's output pin for the next
      // tuner.
      graph_->RemoveFilter(tuner);
    }
    tuner->Release();
  }
  provider->Release();
  CloseDevice();
  return count;
}

HRESULT CBdaGraphControl::OpenDevice(int n, const char* name) {
  // An open device stays as it is, whatever n and name ask for. The value 1 passes SUCCEEDED, so
  // the caller carries on with that device; to switch, call CloseDevice first.
  if (open_) return 1;
  if (!created_) return E_FAIL;
  const HRESULT hr = BuildGraph(n, name);
  if (FAILED(hr)) {
    // BuildGraph returns from the middle on an error and leaves its filters and members in place;
    // this call clears them, so the next attempt starts from an empty graph.
    CloseDevice();
    return hr;
  }
  open_ = true;
  return S_OK;
}

// Builds the chain provider, tuner, optional receiver component, sink, then finds the control
// interfaces, opens the command channel and starts the graph. Each filter is added before it is
// connected, and running comes last because pins are connected while the graph is stopped.
// Cleaning up after a failure is left to OpenDevice.
HRESULT CBdaGraphControl::BuildGraph(int n, const char* name) {
  HRESULT hr = RegisterGraph();
  if (FAILED(hr)) return hr;
  hr = S_OK;
  auto* sink = new CCaptureSinkFilter(&hr);
  // The member takes its own counted reference here, given back in ReleaseFilters; the raw pointer
  // is not released separately.
  sink->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sink_));
  if (FAILED(hr) || FAILED(hr = AddFilter(sink_, L"Parser"))) return hr;
  auto* provider = new CNetworkProvider(&hr);
  provider->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&networkProvider_));
  if (FAILED(hr) || FAILED(hr = AddFilter(networkProvider_, L"Network Provider"))) return hr;
  char friendly[sizeof KXBDADeviceEntry::name];
  sourceType_ = GetTunerType(n, friendly, sizeof friendly, &tuner_);
  if (sourceType_ == kSourceFailure) return E_FAIL;
  if (!tuner_) return E_NOINTERFACE;  // a tuner of none of the four kinds
  // The list was made earlier: a tuner that is not the one listed under that number is not opened.
  if (name && *name && std::strcmp(name, friendly) != 0) return E_FAIL;
  if (FAILED(hr = AddFilter(tuner_, L"BDA Source"))) return hr;
  if (FAILED(hr = ConnectDirect(graph_, networkProvider_, tuner_))) return hr;
  if (FAILED(hr = ConnectReceiverComponent())) return hr;
  if (FAILED(FindControlNodes(tuner_))) return E_FAIL;
  if (FAILED(hr = OpenCommandChannel(tuner_))) return hr;
  if (FAILED(RunGraph())) return E_FAIL;
  return S_OK;
}

// Some tuners deliver the stream through a separate receiver component. Each one is added and
// tried against the tuner until one connects; if none does, the sink is connected to the tuner
// itself.
HRESULT CBdaGraphControl::ConnectReceiverComponent() {
  for (int i = 0; !receiver_; ++i) {
    IBaseFilter* candidate = NthFilter(KSCATEGORY_BDA_RECEIVER_COMPONENT, i, nullptr);
    if (!candidate) break;
    if (SUCCEEDED(AddFilter(candidate, L"bda"))) {
      if (SUCCEEDED(ConnectDirect(graph_, tuner_, candidate))) {
        // The reference moves to receiver_, so the Release below must be skipped; the loop then
        // ends on its own condition.
        receiver_ = candidate;
        continue;
      }
      graph_->RemoveFilter(candidate);
    }
    candidate->Release();
  }
  return ConnectDirect(graph_, receiver_ ? receiver_ : tuner_, sink_);
}

// The tuner must answer the channel: a tuner that does not is not the maker's,
// and every device command on it would fail.
HRESULT CBdaGraphControl::OpenCommandChannel(IBaseFilter* tuner) {
  // Pin and port are kept for SendDeviceCommand until CloseDevice. When any step fails, what was
  // taken so far is given back here.
  commandPin_ = CommandPinOf(tuner);
  if (!commandPin_) return E_FAIL;
  commandPort_ = PropertySetOf(commandPin_);
  if (!commandPort_) {
    Release(commandPin_);
    return E_FAIL;
  }
  const HRESULT hr = CheckInterface(commandPort_);
  if (SUCCEEDED(hr)) {
    TraceDebug("KXBDA_IOCTL_CHECK_INTERFACE success !! \n");
    return S_OK;
  }
  TraceError("KXBDA_IOCTL_CHECK_INTERFACE fail !! \n");
  Release(commandPort_);
  Release(commandPin_);
  return hr;
}

// Undoes BuildGraph from whatever point it reached, so it also serves half-built graphs and a
// closed object. Streaming is stopped before the filters leave the graph, and the table entry goes
// last. The result is 0 even if StopGraph gave up.
HRESULT CBdaGraphControl::CloseDevice() {
  StopGraph();
  RemoveAllFilters();
  ReleaseControlNodes();
  Release(commandPort_);
  Release(commandPin_);
  ReleaseFilters();
  RevokeGraph();
  sourceType_ = kSourceUnsupported;
  open_ = false;
  return 0;
}

// These are the members' own references; the graph dropped its share in RemoveAllFilters.
void CBdaGraphControl::ReleaseFilters() {
  Release(networkProvider_);
  Release(tuner_);
  Release(receiver_);
  Release(sink_);
}

// Asks for the state before each Stop, so a graph already at rest returns without delay. Each of
// the ten rounds waits up to 50 ms for the state and sleeps 150 ms, so giving up takes about two
// seconds.
HRESULT CBdaGraphControl::StopGraph() {
  if (!control_) return E_FAIL;
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Preset to running so that a state query that fails without storing a state does not pass for
    // a stopped graph.
    OAFilterState state = State_Running;
    control_->GetState(50, &state);
    if (state == State_Stopped) return 0;
    control_->Stop();
    Sleep(150);
  }
  return E_FAIL;
}

HRESULT CBdaGraphControl::RunGraph() {
  if (!control_) return E_FAIL;
  if (FAILED(control_->Run())) {
    // Some filters may have started before another one refused, so the whole graph is stopped
    // again.
    control_->Stop();
    return E_FAIL;
  }
  return S_OK;
}

// Without an open channel the answer is FALSE and nothing is sent, so the device commands below
// may be called at any time.
BOOL CBdaGraphControl::SendDeviceCommand(uint32_t code, const void* in, uint32_t inLength, void* out,
                                         uint32_t outLength, uint32_t* returned) {
  if (!commandPort_) return FALSE;
  return SUCCEEDED(devices::SendKxCommand(commandPort_, code, in, inLength, out, outLength, returned)) ? TRUE : FALSE;
}

namespace {

// Shared by the three device commands: it forwards to SendDeviceCommand and traces the command's
// name when that fails.
template <class Graph>
BOOL Send(Graph* graph, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
          const char* failure) {
  uint32_t returned = 0;
  if (graph->SendDeviceCommand(code, in, inLength, out, outLength, &returned)) return TRUE;
  TraceError("IOCTL Error: %s_Fun failed! \n", failure);
  return FALSE;
}

}  // namespace

BOOL CBdaGraphControl::GetDeviceInfo(kxsdk::DeviceInfo* info) {
  return Send(this, kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, info, sizeof *info, "KXBDA_IOCTL_GET_DEVICE_INFO");
}

BOOL CBdaGraphControl::GetDriverInfo(kxsdk::DriverInfo* info) {
  return Send(this, kxsdk::KXBDA_IOCTL_GET_DRIVER_INFO, nullptr, 0, info, sizeof *info, "KXBDA_IOCTL_GET_DRIVER_INFO");
}

BOOL CBdaGraphControl::SetLnbData(const kxsdk::LnbData* data) {
  return Send(this, kxsdk::KXBDA_IOCTL_SET_LNB_DATA, data, sizeof *data, nullptr, 0, "KXBDA_IOCTL_SET_LNB_DATA");
}
