// The graph object's filter and pin utilities: devices of a category bound
// from the system device enumerator, pins found by name, direction or position.
#include <functional>
#include <string>

#include "DeviceEnumeration.h"
#include "TunerGraphInternal.h"
#include "com/moniker.h"
#include "com/objbase.h"
#include "com/variant.h"
#include "devices/TunerGraph.h"
#include "dshow/errors.h"
#include "dshow/uuids.h"

namespace {

using devices::detail::ForEachDevice;
using devices::detail::LowerAscii;

// Case counts here, which is why wanted strings pass through LowerAscii before they meet device
// names. An empty part is found in any text.
bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// The device's "FriendlyName"; empty when it has none.
std::wstring FriendlyName(IMoniker* device) {
  IPropertyBag* bag = nullptr;
  if (FAILED(device->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) || !bag)
    return {};
  VARIANT value;
  VariantInit(&value);
  std::wstring name;
  if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
    name = value.bstrVal;
  // Clearing frees the BSTR, so it has to follow the copy into name.
  VariantClear(&value);
  bag->Release();
  return name;
}

// Writes *filter on success alone, and the reference from BindToObject passes to the caller.
bool Bind(IMoniker* device, IBaseFilter** filter) {
  IBaseFilter* bound = nullptr;
  if (FAILED(device->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&bound))) || !bound)
    return false;
  *filter = bound;
  return true;
}

// Visits the filter's pins with their information; true from visit stops (the
// pin's reference is the caller's then). The EnumPins error, else S_OK.
HRESULT ForEachPin(IBaseFilter* filter, const std::function<bool(IPin*, const PIN_INFO&)>& visit) {
  IEnumPins* pins = nullptr;
  HRESULT hr = filter->EnumPins(&pins);
  if (FAILED(hr)) return hr;
  if (!pins) return E_FAIL;
  IPin* pin = nullptr;
  bool stop = false;
  while (!stop && pins->Next(1, &pin, nullptr) == S_OK && pin) {
    PIN_INFO info{};
    if (SUCCEEDED(pin->QueryPinInfo(&info))) {
      // QueryPinInfo adds a reference to the filter it reports. It is dropped before the visit, so
      // a visitor must not release info.pFilter itself.
      if (info.pFilter) info.pFilter->Release();
      stop = visit(pin, info);
    }
    // The enumerator's reference goes even when visit stopped the loop. A visitor that wants a
    // reference of its own has to call AddRef, as FindPinByName does; FindPin and FindNthPin hand
    // out a pointer without one.
    pin->Release();
    pin = nullptr;
  }
  pins->Release();
  return S_OK;
}

// Any failure of ConnectedTo counts as unconnected here, whereas IsFree accepts just the one error
// that says so.
bool IsConnected(IPin* pin) {
  IPin* peer = nullptr;
  if (FAILED(pin->ConnectedTo(&peer)) || !peer) return false;
  peer->Release();
  return true;
}

// Devices of the capture kinds whose crossbar, tuner and TV audio are found
// by the GUIDs of their own device paths, not by the capture match string.
struct ChainGroup {
  // Lower-case parts of a device name; finding one of the three is enough to place a device in the
  // group.
  const wchar_t* references[3];
  // What the caller's match string must equal, once lowered, to select this group.
  const wchar_t* captureMatch;
  // Whether captureRecord_.ordinal picks among the group's devices; when false, the first one that
  // binds is taken.
  bool byOrdinal;
};
constexpr ChainGroup kChainGroups[] = {
    {{L"{ef81cb4f-885e-462b-872a-84381083ce00}", L"{875ddb77-1ef2-4038-9b6d-624c76868200}",
      L"{9c9c604c-a525-40aa-8c51-f9daed528300}"},
     L"{31706cfd-d107-48df-aeb7-b49d1656ea00}", false},
    {{L"{ef81cb4f-885e-462b-872a-84381083ce01}", L"{875ddb77-1ef2-4038-9b6d-624c76868201}",
      L"{9c9c604c-a525-40aa-8c51-f9daed528301}"},
     L"{31706cfd-d107-48df-aeb7-b49d1656ea01}", false},
    {{L"{05aa52c8-2f7f-42a8-a5a2-c46ef655e952}", L"{4297e173-30a3-4d86-9bc0-b604f3e0e18e}",
      L"{15337452-4410-4320-aa2f-f8050fd3882e}"},
     L"{7044f869-596b-4ba0-a29f-84414fd30ec8}", true},
    {{L"{669179de-ddf9-49dd-944d-21f1b78f9816}", L"{8fd76998-eb5f-49c4-8724-f53aa50f706d}",
      L"{d0c04ea2-21e9-4007-a531-f0fb398525a9}"},
     L"{7e31303f-ddef-433d-9d2e-81be65655ffc}", true},
};

// The references are in lower case, so the name has to be lowered before the call. Null means the
// device belongs to no group.
const ChainGroup* GroupOf(const std::wstring& lowerDisplayName) {
  for (const ChainGroup& g : kChainGroups)
    for (const wchar_t* ref : g.references)
      if (Contains(lowerDisplayName, ref)) return &g;
  return nullptr;
}

}  // namespace

// Binds the first device whose name contains id and, if friendlyPart is given, whose friendly name
// contains that as well. With a null id the first device that binds is taken and friendlyPart is
// not looked at. The id is lowered before comparing, but friendlyPart is compared as it stands.
HRESULT CTunerGraph::FindDeviceFilter(IBaseFilter** filter, LPCWSTR id, REFCLSID category, LPCWSTR friendlyPart) {
  if (!filter) return E_POINTER;
  const std::wstring wanted = id ? LowerAscii(id) : std::wstring();
  bool found = false;
  HRESULT hr = ForEachDevice(category, [&](IMoniker* device, const std::wstring& name, int) {
    if (id) {
      if (!Contains(name, wanted)) return false;
      if (friendlyPart && !Contains(FriendlyName(device), friendlyPart)) return false;
    }
    // A device that matches but cannot be bound does not end the search; the next match gets its
    // turn.
    found = Bind(device, filter);
    return found;
  });
  if (FAILED(hr)) return hr;
  return found ? S_OK : E_FAIL;
}

HRESULT CTunerGraph::FindCaptureFilter(REFCLSID category, IBaseFilter** filter, LPCWSTR match) {
  if (!filter) return E_POINTER;
  const std::wstring ownMatch = LowerAscii(captureRecord_.matchString);
  const std::wstring kindMatch = match ? LowerAscii(match) : std::wstring();
  int skipped = 0;
  bool found = false;
  HRESULT hr = ForEachDevice(category, [&](IMoniker* device, const std::wstring& name, int) {
    bool byOrdinal = true;
    // Without a match string the record's own string selects devices. With one, the device must
    // belong to the chain group whose captureMatch equals it in full.
    if (kindMatch.empty()) {
      // An unused record has no devices: an empty string would match them all.
      if (ownMatch.empty() || !Contains(name, ownMatch)) return false;
    } else {
      const ChainGroup* group = GroupOf(name);
      if (!group || kindMatch != group->captureMatch) return false;
      byOrdinal = group->byOrdinal;
    }
    // Steps over as many matches as the ordinal says, for several identical devices. With ordinal
    // 1 the first match raises skipped to 1 and the second is bound; should that bind fail, the
    // third is tried.
    if (byOrdinal && skipped < captureRecord_.ordinal) {
      ++skipped;
      return false;
    }
    found = Bind(device, filter);
    return found;
  });
  if (FAILED(hr)) return hr;
  return found ? S_OK : E_FAIL;
}

// On success the caller owns one reference besides the graph's own. On failure *filter is null and
// nothing stays in the graph.
HRESULT CTunerGraph::AddFilterByClsid(IGraphBuilder* graph, REFCLSID clsid, LPCWSTR name, IBaseFilter** filter) {
  if (!graph || !filter) return E_POINTER;
  *filter = nullptr;
  IBaseFilter* created = nullptr;
  HRESULT hr =
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&created));
  if (FAILED(hr)) return hr;
  if (!created) return E_FAIL;
  hr = graph->AddFilter(created, name);
  if (FAILED(hr)) {
    created->Release();
    return hr;
  }
  *filter = created;
  // May be a success code other than S_OK, such as the one AddFilter gives for a duplicate name,
  // so callers should test with FAILED.
  return hr;
}

HRESULT CTunerGraph::FindPin(IBaseFilter* filter, LPCWSTR namePart, PIN_DIRECTION direction, IPin** pin) {
  if (!filter || !pin) return E_POINTER;
  *pin = nullptr;
  HRESULT hr = ForEachPin(filter, [&](IPin* p, const PIN_INFO& info) {
    // A name part decides alone, whatever the pin's direction or connection. Without one, the
    // first unconnected pin of the direction fits.
    const bool fits = namePart ? Contains(info.achName, namePart) : info.dir == direction && !IsConnected(p);
    if (fits) *pin = p;
    return fits;
  });
  if (FAILED(hr)) return hr;
  // A search by name answers S_OK even when no pin fits, so callers have to test *pin, as the two
  // connect methods below do.
  return *pin || namePart ? S_OK : E_FAIL;
}

// An id goes straight to the filter's own FindPin, and direction and n are then ignored. Otherwise
// n counts from 1 among the pins of the direction.
HRESULT CTunerGraph::FindNthPin(IBaseFilter* filter, LPCWSTR id, PIN_DIRECTION direction, IPin** pin, int n) {
  if (!filter || !pin) return E_POINTER;
  *pin = nullptr;
  if (id) {
    IPin* found = nullptr;
    HRESULT hr = filter->FindPin(id, &found);
    if (FAILED(hr)) return hr;
    if (!found) return E_FAIL;
    // Leaves *pin without a reference of its own, the same as the search by position below, so
    // callers treat both results alike.
    found->Release();
    *pin = found;
    return S_OK;
  }
  int seen = 0;
  HRESULT hr = ForEachPin(filter, [&](IPin* p, const PIN_INFO& info) {
    // The direction is tested first, so other pins do not advance seen: among input, output,
    // output, n = 2 stops at the third pin.
    if (info.dir != direction || ++seen != n) return false;
    *pin = p;
    return true;
  });
  if (FAILED(hr)) return hr;
  return *pin ? S_OK : E_FAIL;
}

HRESULT CTunerGraph::ConnectPinsByName(IGraphBuilder* graph, IBaseFilter* source, LPCWSTR outputPart,
                                       IBaseFilter* target, LPCWSTR inputPart) {
  if (!graph || !source || !target) return E_POINTER;
  IPin* output = nullptr;
  FindPin(source, outputPart, PINDIR_OUTPUT, &output);
  if (!output) return E_POINTER;
  return ConnectPinToFilter(graph, output, target, inputPart);
}

HRESULT CTunerGraph::ConnectPinToFilter(IGraphBuilder* graph, IPin* output, IBaseFilter* target, LPCWSTR inputPart) {
  if (!graph || !output || !target) return E_POINTER;
  IPin* input = nullptr;
  FindPin(target, inputPart, PINDIR_INPUT, &input);
  if (!input) return E_POINTER;
  // Connect may insert further filters between the two pins when they do not agree on a type
  // directly.
  return graph->Connect(output, input);
}

HRESULT CTunerGraph::FindFilterByFriendlyName(REFCLSID category, LPCWSTR name, IBaseFilter** filter) {
  if (!name || !filter) return E_POINTER;
  const std::wstring prefix = name;
  bool found = false;
  HRESULT hr = ForEachDevice(category, [&](IMoniker* device, const std::wstring&, int) {
    // Compares the start of the name, with case counting, so a device whose name goes on after the
    // prefix still fits.
    if (FriendlyName(device).compare(0, prefix.size(), prefix) != 0) return false;
    found = Bind(device, filter);
    return found;
  });
  return SUCCEEDED(hr) && found ? S_OK : E_FAIL;
}

// The pin comes back with a reference the caller must release. Mode 0 asks for a name that starts
// with text; any other mode accepts text anywhere in it.
IPin* CTunerGraph::FindPinByName(IBaseFilter* filter, const char* text, int mode) {
  if (!filter || !text) return nullptr;
  // Widens char by char without a code page, so text should be plain ASCII.
  const std::wstring wanted(text, text + std::char_traits<char>::length(text));
  IPin* found = nullptr;
  ForEachPin(filter, [&](IPin* p, const PIN_INFO& info) {
    // Only the first 80 characters take part, so a longer text matches nothing.
    const std::wstring name = std::wstring(info.achName).substr(0, 80);
    const bool fits = mode == 0 ? name.compare(0, wanted.size(), wanted) == 0 : Contains(name, wanted);
    if (fits) {
      p->AddRef();
      found = p;
    }
    return fits;
  });
  return found;
}

namespace {

// Free for a connection: ConnectedTo answers "not connected"; a pin whose
// state cannot be read is not tried.
bool IsFree(IPin* pin) {
  IPin* peer = nullptr;
  const HRESULT hr = pin->ConnectedTo(&peer);
  if (SUCCEEDED(hr)) {
    if (peer) peer->Release();
    return false;
  }
  return hr == VFW_E_NOT_CONNECTED;
}

}  // namespace

// Tries the free outputs of up against the free inputs of down until one pair connects. That
// success ends both loops, so one call makes at most one connection between the pair.
HRESULT CTunerGraph::ConnectFilters(IGraphBuilder* graph, IBaseFilter* up, IBaseFilter* down) {
  if (!graph || !up || !down) return E_POINTER;
  bool connected = false;
  ForEachPin(up, [&](IPin* out, const PIN_INFO& outInfo) {
    if (outInfo.dir != PINDIR_OUTPUT || !IsFree(out)) return false;
    ForEachPin(down, [&](IPin* in, const PIN_INFO& inInfo) {
      if (inInfo.dir != PINDIR_INPUT || !IsFree(in)) return false;
      connected = SUCCEEDED(graph->Connect(out, in));
      return connected;
    });
    return connected;
  });
  return connected ? S_OK : E_FAIL;
}

namespace devices::detail {

void RemoveFromGraph(IGraphBuilder* graph, IBaseFilter*& filter) {
  // The graph is told first, while the caller's reference still keeps the filter alive.
  if (filter && graph) graph->RemoveFilter(filter);
  SafeRelease(filter);
}

}  // namespace devices::detail
