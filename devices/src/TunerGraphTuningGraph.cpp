// CTunerGraph's BDA tuning graph: network provider, tuner, receiver component
// and "DVB TS Dump"; its build and teardown, run and stop, the device
// information that decides the network kind, and the topology walk that finds
// the tuner's control interfaces.
#include <cstring>
#include <new>
#include <string>

#include "DeviceEnumeration.h"
#include "TunerGraphInternal.h"
#include "devices/TuningMath.h"
#include "bda/bdaiface.h"
#include "bda/ks.h"
#include "com/moniker.h"
#include "com/objbase.h"
#include "com/variant.h"
#include "devices/NetworkProvider.h"
#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "dshow/uuids.h"

using devices::detail::EqualsIgnoringAsciiCase;
using devices::detail::ForEachDevice;
using devices::detail::LowerAscii;
using devices::detail::MatchesAny;
using devices::detail::RemoveFromGraph;
using devices::detail::SafeRelease;

namespace devices::tuning {

namespace {

// Pairs the match text of a tuner with the text that FindReceiverFilter looks for in the display
// names of receiver components.
struct ReceiverEntry {
  const char* tunerMatch;
  const char* receiverText;
};
// Tuners whose demodulator is a filter of its own; the 33-character entries
// are stored (and compared) as the device table keeps them.
constexpr ReceiverEntry kReceivers[] = {
    {"{8771b605-991e-415e-a8e3-9cd234520ba7}", "{603a0ce4-13f6-44a2-8480-9b6a63f1f903}"},
    {"{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", "{5eecc694-008f-4b4a-be7f-1b1a55c13e9b}"},
    {"{e5644cc4-17a1-4eed-bd90-74fda1d65423}", "{5297613a-d97d-47f4-af3c-af825d846701}"},
    {"{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", "{7a8092b0-3686-4db4-afcc-079cdfd28f16}"},
    {"{aabfa12a-baa7-4950-8ce0-5ab29a842500}", "{cc5f69ee-4c6f-484d-9d46-916edaa61500}"},
    {"{3ff44ee5-8547-402a-94f3-d447f4d7", "{5bb3dbd0-9e1e-424c-9281-6b5e7109"},
    {"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", "{5ea9c066-1dfe-41c5-a2de-bf766e83c98e}"},
    {"{856c93db-1ec7-4517-9ef7-6f92ed159300}", "{0a66f4e5-a043-4d40-912b-f02f78eefa00}"},
    {"{856c93db-1ec7-4517-9ef7-6f92ed159301}", "{0a66f4e5-a043-4d40-912b-f02f78eefa01}"},
    {"{4a1135b7-8b1b-4682-ba16-6926b97be002}", "{0a66f4e5-a043-4d40-912b-f02f78eefa02}"},
    {"{4a1135b7-8b1b-4682-ba16-6926b97be003}", "{0a66f4e5-a043-4d40-912b-f02f78eefa03}"},
    {"{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", "{074649fe-2dd8-4c12-8a23-bd828badfffa}"},
    {"{3702dfc8-81ee-4363-816c-f74675a3245c}", "{90506484-843f-4da4-9515-b6fc4ba2e6a3}"},
    {"{92ecc2e0-82a6-4095-8eff-379403a0", "{5bc822b1-2ba8-4bae-9ca3-169eed72"},
    {"{9878bb92-0ad3-4d5c-8d73-d703fb30fb46}", "{4efdbe46-e7f5-4bf5-b935-eae8e0c96540}"},
    {"{33f72cf2-94b5-49e1-bd17-01c00778", "{5bc822b1-2ba8-4bae-9ca3-169eed72"},
};

}  // namespace

// The whole text must be equal apart from ASCII case, so a shortened entry matches only a tuner
// text shortened in the same way. Null means that the tuner feeds the dump filter directly.
const char* ReceiverTextOf(const std::wstring& tunerMatch) {
  for (const ReceiverEntry& e : kReceivers)
    if (EqualsIgnoringAsciiCase(std::wstring_view(tunerMatch), std::string_view(e.tunerMatch))) return e.receiverText;
  return nullptr;
}

// For the tuners listed here BuildTuningGraph leaves out the fixed tune request it otherwise
// submits once the interfaces are found.
bool SkipsInitialTune(const std::wstring& tunerMatch) {
  return MatchesAny(tunerMatch,
                    {"{212f07d1-3a04-48d5-b8e3-f02ec4bb7628}", "{d98f682b-189f-43e1-9f68-d49453370db6}",
                     "{2598a28c-6899-4d04-918f-93310ed069d5}", "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}",
                     "{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}", "{92ecc2e0-82a6-4095-8eff-379403a0",
                     "{33f72cf2-94b5-49e1-bd17-01c00778", "{856c93db-1ec7-4517-9ef7-6f92ed159300}",
                     "{856c93db-1ec7-4517-9ef7-6f92ed159301}", "{4a1135b7-8b1b-4682-ba16-6926b97be002}",
                     "{4a1135b7-8b1b-4682-ba16-6926b97be003}"});
}

}  // namespace devices::tuning

namespace {

// The device's "FriendlyName"; the property bag's error when it cannot be read.
HRESULT ReadFriendlyName(IMoniker* device, std::wstring* name) {
  IPropertyBag* bag = nullptr;
  HRESULT hr = device->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag));
  if (FAILED(hr)) return hr;
  if (!bag) return E_FAIL;
  VARIANT value;
  VariantInit(&value);
  hr = bag->Read(L"FriendlyName", &value, nullptr);
  // A value that is not a string leaves the name untouched and still counts as success, so the
  // filter is then added under an empty name.
  if (SUCCEEDED(hr) && value.vt == VT_BSTR && value.bstrVal) *name = value.bstrVal;
  VariantClear(&value);
  bag->Release();
  return hr;
}

// Takes an interface of a node into an empty field.
template <class T>
bool Take(IUnknown* node, REFIID riid, T** field) {
  // The first node to offer an interface keeps the field. True is returned only when this call
  // filled it, which lets WalkTopology test a newly taken interface and leave an older one alone.
  if (*field) return false;
  return SUCCEEDED(node->QueryInterface(riid, reinterpret_cast<void**>(field))) && *field;
}

bool IsDemodulatorNode(const GUID& function) {
  return function == KSNODE_BDA_QPSK_DEMODULATOR || function == KSNODE_BDA_COFDM_DEMODULATOR ||
         function == KSNODE_BDA_QAM_DEMODULATOR || function == KSNODE_BDA_8VSB_DEMODULATOR;
}

// Walks the category for the ordinal-th device whose display name contains
// text, binds it and adds it to the tuning graph under its friendly name.
HRESULT FindOrdinalDevice(IGraphBuilder* graph, REFCLSID category, const std::wstring& text, int ordinal,
                          IBaseFilter** filter) {
  if (!filter) return E_POINTER;
  // An empty text is refused because it would be found in every display name and so match the
  // first device.
  if (!graph || text.empty()) return E_FAIL;
  int matched = 0;
  // This stays as the answer when the walk ends without a match.
  HRESULT result = E_FAIL;
  HRESULT hr = ForEachDevice(category, [&](IMoniker* device, const std::wstring& name, int) {
    std::wstring friendly;
    const HRESULT bag = ReadFriendlyName(device, &friendly);
    // The friendly name is read before the display name is compared, so an unreadable one ends the
    // walk with its error even on a device that would not match.
    if (FAILED(bag)) {
      result = bag;
      return true;
    }
    // The comparison is case-sensitive; both callers pass the text already lower-cased.
    if (name.find(text) == std::wstring::npos) return false;
    // Only matching devices are counted. With ordinal 1 the first match is passed over and the
    // second is bound, which tells identical devices apart.
    if (matched < ordinal) {
      ++matched;
      return false;
    }
    IBaseFilter* bound = nullptr;
    result = device->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&bound));
    if (SUCCEEDED(result) && !bound) result = E_FAIL;
    if (SUCCEEDED(result)) {
      // The reference from the bind goes to the caller only once the graph has accepted the
      // filter; otherwise it is released here and *filter stays as it was.
      result = graph->AddFilter(bound, friendly.c_str());
      if (FAILED(result))
        bound->Release();
      else
        *filter = bound;
    }
    return true;
  });
  if (FAILED(hr)) return E_UNEXPECTED;
  return result;
}

}  // namespace

// Builds from the provider downstream: provider, tuner, the receiver if the tuner needs one, then
// the dump filter. The control interfaces are collected in between, as the first tune request
// depends on them. The graph is left stopped; RunTuningGraph starts it.
HRESULT CTunerGraph::BuildTuningGraph() {
  // A failed build leaves nothing of the graph behind, whatever step it reached.
  auto fail = [this](HRESULT hr) {
    // ReleaseTuningFilters returns at once while the flag is set, so it is cleared for the
    // teardown and set again afterwards.
    tuningGraphReleased_ = false;
    ReleaseTuningGraph();
    tuningGraphReleased_ = true;
    // A call can succeed and still deliver a null pointer; that case must not come back as
    // success.
    return FAILED(hr) ? hr : E_FAIL;
  };
  HRESULT hr = S_OK;
  if (!networkProvider_) {
    // The graph can outlive the provider: ReleaseTuningFilters removes the provider but keeps the
    // graph, which is then used again.
    if (!tuningGraph_) {
      hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                            reinterpret_cast<void**>(&tuningGraph_));
      if (FAILED(hr) || !tuningGraph_) return fail(hr);
    }
    HRESULT created = S_OK;
    auto* provider = new (std::nothrow) CNetworkProvider(&created);
    if (!provider) return fail(E_OUTOFMEMORY);
    // The temporary reference keeps the provider alive during the query. After the release
    // networkProvider_ holds the remaining reference, or the object is gone if the query failed.
    provider->NonDelegatingAddRef();
    hr = provider->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&networkProvider_));
    provider->NonDelegatingRelease();
    // The constructor reports its error through this variable. It is checked after the release, so
    // the teardown only has networkProvider_ to let go of.
    if (FAILED(created)) return fail(created);
    if (FAILED(hr)) return fail(hr);
    hr = tuningGraph_->AddFilter(networkProvider_, L"Network Provider");
    if (FAILED(hr)) return fail(hr);
  }
  tuningGraphReleased_ = false;
  hr = FindTunerFilter(KSCATEGORY_BDA_NETWORK_TUNER, &tunerFilter_);
  if (FAILED(hr)) return fail(hr);
  if (const char* text = devices::tuning::ReceiverTextOf(tunerMatch_)) {
    hr = FindReceiverFilter(KSCATEGORY_BDA_RECEIVER_COMPONENT, text, &receiverFilter_);
    if (FAILED(hr)) return fail(hr);
  }
  hr = ConnectFilters(tuningGraph_, networkProvider_, tunerFilter_);
  if (FAILED(hr)) return fail(hr);
  if (receiverFilter_) {
    hr = ConnectFilters(tuningGraph_, tunerFilter_, receiverFilter_);
    if (FAILED(hr)) return fail(hr);
  }
  // The result is not checked: a tuner without these property sets still gets its graph.
  ConfigureTunerPins(tunerFilter_);
  // The order matters for the request below: the first call settles the network kind and device
  // type used in its conversions, the second finds the interfaces it is sent through.
  if (!ReadDeviceCapabilities() || !WalkTopology(tunerFilter_)) return fail(E_FAIL);
  // Sends frequency 53800 and rate 8 with the rest at 0. A failure is ignored and does not undo
  // the build.
  if (!devices::tuning::SkipsInitialTune(tunerMatch_)) SubmitTuneRequest(53800, 8, 0, 0, 0, 0);
  hr = AddTsDump();
  if (FAILED(hr)) return fail(hr);
  hr = ConnectTsDump();
  if (FAILED(hr)) return fail(hr);
  // Set only after the last connection, because this flag makes tuning, LNB and signal calls take
  // the BDA path.
  bdaActive_ = true;
  tuningGraphReleased_ = false;
  graphFlags_ |= 1;
  if (HasEventDevice() && deviceEvent_) CmdRegisterEvent(deviceEvent_);
  return S_OK;
}

HRESULT CTunerGraph::FindTunerFilter(REFCLSID category, IBaseFilter** filter) {
  return FindOrdinalDevice(tuningGraph_, category, LowerAscii(tunerMatch_), deviceRecord_.ordinal, filter);
}

// The receiver is searched with the tuner's ordinal, so the second of two identical tuners is
// paired with the second matching receiver.
HRESULT CTunerGraph::FindReceiverFilter(REFCLSID category, const char* text, IBaseFilter** filter) {
  if (!text) return E_POINTER;
  const std::wstring wide(text, text + std::strlen(text));
  return FindOrdinalDevice(tuningGraph_, category, LowerAscii(wide), deviceRecord_.ordinal, filter);
}

// Takes both property sets or neither. If one is missing, the one found is released and the fields
// keep their earlier values.
BOOL CTunerGraph::ConfigureTunerPins(IBaseFilter* tuner) {
  IPin* input = FindPinByName(tuner, "Input0", 0);
  if (!input) input = FindPinByName(tuner, "Antenna In Pin", 0);
  IPin* output = FindPinByName(tuner, "MPEG2", 1);
  IKsPropertySet* command = nullptr;
  IKsPropertySet* port = nullptr;
  if (input) input->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&command));
  if (output) output->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&port));
  // The pins are needed only for the queries; the property sets hold references of their own.
  SafeRelease(input);
  SafeRelease(output);
  if (!command || !port) {
    SafeRelease(command);
    SafeRelease(port);
    return FALSE;
  }
  SafeRelease(commandPort_);
  SafeRelease(outputPort_);
  commandPort_ = command;
  outputPort_ = port;
  return TRUE;
}

// FALSE means that the device reports no BDA tuning. Information that cannot be read or
// interpreted gives TRUE and changes nothing.
BOOL CTunerGraph::ReadDeviceCapabilities() {
  kxsdk::DeviceInfo info{};
  if (!CmdGetDeviceInfo(&info)) return TRUE;
  const auto kind = devices::tuning::KindOfDeviceInfo(info.tunerKind, info.bdaByte, info.ciSlot);
  if (!kind) return TRUE;
  deviceRecord_.networkKind = kind->networkKind;
  deviceRecord_.deviceType = kind->deviceType;
  // A byte of 0 or 1 leads to refusal. With another value the name decides: one containing "Y3J7"
  // is refused unless it contains "Y3J7A", and a name without either is accepted.
  if (info.bdaByte != 0 && info.bdaByte != 1) {
    // The length is bounded because a name that fills its field has no terminating zero.
    const std::string name(info.name, strnlen(info.name, sizeof info.name));
    if (name.find("Y3J7") == std::string::npos || name.find("Y3J7A") != std::string::npos) {
      // The kind the device reports replaces the first entry and becomes current, even over the
      // kind RestartTuningGraph has just set. A reported 0 keeps the listed entry.
      if (kind->networkKind != 0) networkKinds_[0] = kind->networkKind;
      currentNetworkKind_ = networkKinds_[0];
      return TRUE;
    }
  }
  // No BDA tuning on this device: its first network kind goes.
  int i = 0;
  // Moves the later entries down by one, so 2, 3, 0 becomes 3, 0, 0. If all 16 slots are in use
  // the loop stops at the last, which is then cleared so that its value does not appear twice.
  for (; i < 15 && networkKinds_[i] != 0; ++i) networkKinds_[i] = networkKinds_[i + 1];
  if (i == 15) networkKinds_[15] = 0;
  return FALSE;
}

// Fields that are already filled are kept. Success needs a frequency filter and a device control,
// without which SubmitTuneRequest cannot work; the LNB, demodulator and statistics interfaces are
// optional.
BOOL CTunerGraph::WalkTopology(IBaseFilter* tuner) {
  if (!tuner) return FALSE;
  if (!deviceControl_) tuner->QueryInterface(IID_IBDA_DeviceControl, reinterpret_cast<void**>(&deviceControl_));
  IBDA_Topology* topology = nullptr;
  if (SUCCEEDED(tuner->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topology))) && topology) {
    BDANODE_DESCRIPTOR nodes[20] = {};
    ULONG count = 0;
    if (SUCCEEDED(topology->GetNodeDescriptors(&count, 20, nodes))) {
      // Keeps the loop inside the array, whatever number the driver reports.
      if (count > 20) count = 20;
      for (ULONG n = 0; n < count; ++n) {
        IUnknown* node = nullptr;
        // A node that offers no control object is skipped and the walk goes on.
        if (FAILED(topology->GetControlNode(0, 1, n, &node)) || !node) continue;
        const GUID& function = nodes[n].guidFunction;
        if (function == KSNODE_BDA_RF_TUNER) {
          Take(node, IID_IBDA_DeviceControl, &deviceControl_);
          Take(node, IID_IBDA_FrequencyFilter, &frequencyFilter_);
          Take(node, IID_IBDA_LNBInfo, &lnbInfo_);
          if (Take(node, IID_IBDA_SignalStatistics, &signalStatistics_)) {
            BOOLEAN locked = 0;
            // Statistics of the RF tuner are kept only if they can answer a lock query. Otherwise
            // the field is emptied, so that a demodulator node later in the walk can fill it.
            if (FAILED(signalStatistics_->get_SignalLocked(&locked))) SafeRelease(signalStatistics_);
          }
        } else if (IsDemodulatorNode(function)) {
          Take(node, IID_IBDA_DigitalDemodulator, &demodulator_);
          Take(node, IID_IBDA_SignalStatistics, &signalStatistics_);
        }
        // The interfaces taken above have their own references, so the node itself can go.
        node->Release();
      }
    }
    topology->Release();
  }
  return frequencyFilter_ && deviceControl_ ? TRUE : FALSE;
}

HRESULT CTunerGraph::AddTsDump() {
  // A rebuild behind a new tuner keeps the dump filter the graph already holds.
  if (!tsDumpFilter_) {
    const HRESULT hr = AddFilterByClsid(tuningGraph_, CLSID_DvbTsDump, L"DVB TS Dump", &tsDumpFilter_);
    if (FAILED(hr)) return hr;
  }
  if (tsDumpControl_) return S_OK;
  const HRESULT hr = tsDumpFilter_->QueryInterface(IID_IDvbDumpControl, reinterpret_cast<void**>(&tsDumpControl_));
  // A query that succeeds without delivering an interface is turned into a failure.
  return FAILED(hr) ? hr : tsDumpControl_ ? S_OK : E_FAIL;
}

// The dump filter hangs on the last filter of the chain, which is the receiver component where
// there is one and the tuner otherwise.
HRESULT CTunerGraph::ConnectTsDump() {
  return ConnectFilters(tuningGraph_, receiverFilter_ ? receiverFilter_ : tunerFilter_, tsDumpFilter_);
}

// Hands the value held by the dump control on to the source's CI interface. With either side
// absent, or when the read fails, nothing is passed on.
void CTunerGraph::SyncDeviceKind() {
  if (!tsDumpControl_ || !sourceCiData_) return;
  LONG_PTR value = 0;
  if (SUCCEEDED(tsDumpControl_->GetValue(&value))) sourceCiData_->SetDumpValue(value);
}

HRESULT CTunerGraph::RunTuningGraph() {
  if (tuningGraphRunning_) return S_OK;
  if (!tuningGraph_) return E_FAIL;
  if (!tuningControl_) {
    const HRESULT hr = tuningGraph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&tuningControl_));
    if (FAILED(hr)) return hr;
    if (!tuningControl_) return E_FAIL;
  }
  const HRESULT hr = tuningControl_->Run();
  if (FAILED(hr)) {
    // A failed Run can leave some filters already started, so the graph is stopped again.
    tuningControl_->Stop();
    return hr;
  }
  tuningGraphRunning_ = true;
  return S_OK;
}

HRESULT CTunerGraph::StopTuningGraph() {
  if (!tuningGraphRunning_) return S_OK;
  if (!tuningControl_) {
    tuningGraphRunning_ = false;
    return S_OK;
  }
  tuningControl_->Pause();
  const HRESULT hr = tuningControl_->Stop();
  // The graph still counts as running after a failed stop, so the next call tries again instead of
  // returning early.
  tuningGraphRunning_ = FAILED(hr);
  return hr;
}

// Starts the graph if it is idle; a running one is not stopped. The capabilities are read again
// only when the kind changes, and without a graph the new kind is merely recorded.
void CTunerGraph::RestartTuningGraph(int networkKind) {
  if (networkKind != currentNetworkKind_) {
    currentNetworkKind_ = networkKind;
    if (!tuningGraph_) return;
    if (!ReadDeviceCapabilities()) {
      // Only the provider, tuner and receiver go here; the graph object and the dump filter stay
      // for a later build.
      ReleaseTuningFilters();
      tuningGraphReleased_ = true;
      return;
    }
  }
  // A failed start takes the whole graph down, but only once a build has completed.
  if (FAILED(RunTuningGraph()) && bdaActive_) {
    ReleaseTuningGraph();
    tuningGraphReleased_ = true;
  }
}

// The control interfaces belong to the tuner or its nodes, so they are given up before the filters
// leave the graph.
void CTunerGraph::ReleaseTunerFilters() {
  SafeRelease(deviceControl_);
  SafeRelease(frequencyFilter_);
  SafeRelease(lnbInfo_);
  SafeRelease(demodulator_);
  SafeRelease(signalStatistics_);
  SafeRelease(commandPort_);
  SafeRelease(outputPort_);
  RemoveFromGraph(tuningGraph_, receiverFilter_);
  RemoveFromGraph(tuningGraph_, tunerFilter_);
}

HRESULT CTunerGraph::ReleaseTuningFilters() {
  // The flag makes a repeated teardown do nothing, which also keeps the event from being
  // unregistered twice.
  if (tuningGraphReleased_ || !tuningGraph_) return S_OK;
  // The event goes through the command channel, so before the tuner is released.
  if (HasEventDevice() && deviceEvent_) CmdUnregisterEvent(deviceEvent_);
  // The graph is stopped before its filters are removed.
  StopTuningGraph();
  bdaActive_ = false;
  RemoveFromGraph(tuningGraph_, networkProvider_);
  ReleaseTunerFilters();
  tuningGraphReleased_ = true;
  return S_OK;
}

// Goes further than ReleaseTuningFilters: the dump filter, the media control and the graph object
// are released too. The graph comes last because the removals before it still need it.
HRESULT CTunerGraph::ReleaseTuningGraph() {
  SafeRelease(tsDumpControl_);
  RemoveFromGraph(tuningGraph_, tsDumpFilter_);
  SafeRelease(deviceEnum_);
  const HRESULT hr = ReleaseTuningFilters();
  // What a teardown of the filters alone left (a graph marked released) goes with the graph.
  if (tuningControl_ && tuningGraphRunning_) tuningControl_->Stop();
  RemoveFromGraph(tuningGraph_, networkProvider_);
  ReleaseTunerFilters();
  SafeRelease(tuningControl_);
  SafeRelease(tuningGraph_);
  bdaActive_ = false;
  tuningGraphRunning_ = false;
  return hr;
}

BOOL CTunerGraph::GetDeviceInfo(kxsdk::DeviceInfo* info) {
  if (!info) return FALSE;
  // Cleared first, so that the caller does not find old contents in the structure when the command
  // fails.
  std::memset(info, 0, sizeof *info);
  return CmdGetDeviceInfo(info);
}

BOOL CTunerGraph::GetDeviceInfo2(kxsdk::DriverInfo* info) {
  if (!info) return FALSE;
  std::memset(info, 0, sizeof *info);
  return CmdGetDriverInfo(info);
}
