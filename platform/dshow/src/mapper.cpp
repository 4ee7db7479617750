// The filter mapper: registration into the store and matching by pin types.
#include <string>
#include <vector>

#include "com/cunknown.h"
#include "com/objbase.h"
#include "dshow/mapper.h"
#include "dshow/wstr.h"
#include "renderers.h"

namespace dshow {

namespace {

// Builds a moniker whose properties carry the filter's name and class id, and whose binding
// creates the filter. The caller owns the returned reference; null means that creation failed.
IMoniker* MonikerFor(const RegisteredFilter& f) {
  std::vector<com::NamedProperty> props = {com::StringProperty(L"FriendlyName", f.name),
                                           com::StringProperty(L"CLSID", Widen(com::GuidToString(f.clsid)))};
  // The callback can run long after f is gone, so it captures this copy by value.
  CLSID clsid = f.clsid;
  IMoniker* m = nullptr;
  com::CreatePropertyMoniker(L"@device:sw:" + Widen(com::GuidToString(CLSID_LegacyAmFilterCategory)) + L"\\" +
                                 Widen(com::GuidToString(clsid)),
                             props,
                             [clsid](REFIID riid, void** ppv) {
                               return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
                             },
                             &m);
  return m;
}

// Reads types as count pairs of major type and subtype: with count 2, types[0] and types[1] form
// the first pair, types[2] and types[3] the second. One match with one of the pin's types is
// enough. A count of zero sets no condition, and types may then be null.
bool PinTakes(const RegisteredPin& pin, DWORD count, const GUID* types) {
  if (count == 0) return true;
  for (DWORD i = 0; i < count; ++i) {
    AM_MEDIA_TYPE mt{};
    mt.majortype = types[2 * i];
    mt.subtype = types[2 * i + 1];
    for (const auto& t : pin.types)
      if (TypeMatches(t, mt)) return true;
  }
  return false;
}

// Serves IFilterMapper2 on top of the registration store. It keeps no list of its own: each search
// or removal reads the store afresh.
class CFilterMapper final : public CUnknown, public IFilterMapper2 {
 public:
  explicit CFilterMapper(LPUNKNOWN outer) : CUnknown("Filter mapper", outer) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IFilterMapper2) return GetInterface(static_cast<IFilterMapper2*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  // Categories are keys that exist once a filter is registered in them.
  STDMETHODIMP CreateCategory(REFCLSID, DWORD, LPCWSTR) override { return S_OK; }

  STDMETHODIMP UnregisterFilter(const CLSID* category, LPCOLESTR, REFCLSID filter) override {
    REFCLSID cat = category ? *category : CLSID_LegacyAmFilterCategory;
    bool found = false;
    // Looked up first so that an unknown filter is reported as VFW_E_NOT_FOUND. Only the class id
    // identifies it.
    for (const auto& f : RegisteredFilters(cat)) found = found || f.clsid == filter;
    if (!found) return VFW_E_NOT_FOUND;
    AMOVIESETUP_FILTER setup{&filter, L"", 0, 0, nullptr};
    return dshow::RegisterFilter(setup, false, cat);
  }

  // Brings both data versions to one list of version 1 pins, stores the filter, and returns a
  // moniker if the caller asked for one.
  STDMETHODIMP RegisterFilter(REFCLSID filter, LPCWSTR name, IMoniker** moniker, const CLSID* category, LPCOLESTR,
                              const REGFILTER2* data) override {
    if (!name || !data) return E_POINTER;
    if (data->dwVersion != 1 && data->dwVersion != 2) return E_INVALIDARG;
    // Version 2 pins are kept as version 1 pins (name by position, types, flags).
    std::vector<REGFILTERPINS> pins;
    std::vector<std::wstring> names;
    ULONG count = data->dwVersion == 1 ? data->cPins : data->cPins2;
    // The pins keep c_str() pointers into these strings. Without the reserve, push_back could
    // reallocate and move short strings, leaving earlier pointers dangling.
    names.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
      if (data->dwVersion == 1) {
        pins.push_back(data->rgPins[i]);
        continue;
      }
      const REGFILTERPINS2& p = data->rgPins2[i];
      // Numbered by position among all pins, not per direction: an input followed by an output
      // become Input0 and Output1.
      names.push_back((p.dwFlags & REG_PINFLAG_B_OUTPUT ? L"Output" : L"Input") + std::to_wstring(i));
      // The two nulls are the connects-to filter and pin. Mediums and the pin category have no
      // place in a version 1 pin and are dropped.
      pins.push_back({names.back().c_str(), (p.dwFlags & REG_PINFLAG_B_RENDERER) != 0,
                      (p.dwFlags & REG_PINFLAG_B_OUTPUT) != 0, (p.dwFlags & REG_PINFLAG_B_ZERO) != 0,
                      (p.dwFlags & REG_PINFLAG_B_MANY) != 0, nullptr, nullptr, p.nMediaTypes, p.lpMediaType});
    }
    AMOVIESETUP_FILTER setup{&filter, name, data->dwMerit, static_cast<UINT>(pins.size()), pins.data()};
    REFCLSID cat = category ? *category : CLSID_LegacyAmFilterCategory;
    HRESULT hr = dshow::RegisterFilter(setup, true, cat);
    if (FAILED(hr) || !moniker) return hr;
    *moniker = nullptr;
    // The entry is read back from the store, so the moniker describes the filter as registered.
    for (const auto& f : RegisteredFilters(cat))
      if (f.clsid == filter) *moniker = MonikerFor(f);
    return *moniker ? S_OK : E_OUTOFMEMORY;
  }

  // Returns the filters that pass the merit, input and output tests, in the order the store lists
  // them; nothing is sorted here. The exact-match flag, mediums and pin categories take no part in
  // the choice.
  STDMETHODIMP EnumMatchingFilters(IEnumMoniker** out, DWORD, BOOL, DWORD merit, BOOL inputNeeded,
                                   DWORD inputTypeCount, const GUID* inputTypes, const REGPINMEDIUM*, const CLSID*,
                                   BOOL render, BOOL outputNeeded, DWORD outputTypeCount, const GUID* outputTypes,
                                   const REGPINMEDIUM*, const CLSID*) override {
    if (!out) return E_POINTER;
    if ((inputTypeCount && !inputTypes) || (outputTypeCount && !outputTypes)) return E_POINTER;
    std::vector<IMoniker*> found;
    for (const auto& f : RegisteredFilters()) {
      // The limit is inclusive: a filter with exactly the requested merit stays.
      if (f.merit < merit) continue;
      bool in = false, out2 = false, hasIn = false, hasOut = false;
      // One input pin must meet both the render and type conditions. If one pin is rendered and
      // only another takes the type, a render search fails. Input and output are judged
      // separately, so no link between the two pins is checked.
      for (const auto& p : f.pins) {
        if (p.output) {
          hasOut = true;
          out2 = out2 || PinTakes(p, outputTypeCount, outputTypes);
        } else {
          hasIn = true;
          in = in || ((!render || p.rendered) && PinTakes(p, inputTypeCount, inputTypes));
        }
      }
      // Giving types implies that a pin is needed, even with inputNeeded false. With neither
      // given, the input side is not tested and render has no effect.
      if ((inputNeeded || inputTypeCount) && !(hasIn && in)) continue;
      if ((outputNeeded || outputTypeCount) && !(hasOut && out2)) continue;
      if (IMoniker* m = MonikerFor(f)) found.push_back(m);
    }
    HRESULT hr = com::CreateMonikerEnum(found, out);
    // These are the references MonikerFor returned, dropped whether or not the enumerator was
    // created.
    for (auto* m : found) m->Release();
    return hr;
  }
};

}  // namespace

HRESULT CreateFilterMapper(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* m = new (std::nothrow) CFilterMapper(outer);
  if (!m) return E_OUTOFMEMORY;
  // Holds the object during the query. If the query fails, the release below destroys it; if it
  // succeeds, the caller's reference remains. The non-delegating calls count on the object itself,
  // not on an outer one.
  m->NonDelegatingAddRef();
  HRESULT hr = m->NonDelegatingQueryInterface(riid, ppv);
  m->NonDelegatingRelease();
  return hr;
}

}  // namespace dshow
