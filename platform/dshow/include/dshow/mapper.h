// IFilterMapper2 over the registered-filter store (registry and built-ins).
#pragma once

#include "dshow/setup.h"

struct REGPINMEDIUM {
  GUID clsMedium;
  DWORD dw1;
  DWORD dw2;
};

#define REG_PINFLAG_B_ZERO 0x1
#define REG_PINFLAG_B_RENDERER 0x2
#define REG_PINFLAG_B_MANY 0x4
#define REG_PINFLAG_B_OUTPUT 0x8

struct REGFILTERPINS2 {
  DWORD dwFlags;  // REG_PINFLAG_B_*
  UINT cInstances;
  UINT nMediaTypes;
  const REGPINTYPES* lpMediaType;
  UINT nMediums;
  const REGPINMEDIUM* lpMedium;
  const CLSID* clsPinCategory;
};

// Version 1 lists REGFILTERPINS, version 2 REGFILTERPINS2.
struct REGFILTER2 {
  DWORD dwVersion;
  DWORD dwMerit;
  union {
    struct {
      ULONG cPins;
      const REGFILTERPINS* rgPins;
    };
    struct {
      ULONG cPins2;
      const REGFILTERPINS2* rgPins2;
    };
  };
};

#define MERIT_NONE 0

struct IFilterMapper2 : public IUnknown {
  STDMETHOD(CreateCategory)(REFCLSID category, DWORD merit, LPCWSTR description) PURE;
  // S_OK; VFW_E_NOT_FOUND when the filter was not in the category.
  STDMETHOD(UnregisterFilter)(const CLSID* category, LPCOLESTR instance, REFCLSID filter) PURE;
  // Into the category (default: the legacy filters); a moniker of the entry when asked.
  STDMETHOD(RegisterFilter)(REFCLSID filter, LPCWSTR name, IMoniker** moniker, const CLSID* category,
                            LPCOLESTR instance, const REGFILTER2* data) PURE;
  // Monikers of the legacy filters of at least the merit with an input (and an
  // output) admitting one of the major/minor pairs, highest merit first.
  STDMETHOD(EnumMatchingFilters)(IEnumMoniker** out, DWORD flags, BOOL exactMatch, DWORD merit, BOOL inputNeeded,
                                 DWORD inputTypeCount, const GUID* inputTypes, const REGPINMEDIUM* inputMedium,
                                 const CLSID* inputCategory, BOOL render, BOOL outputNeeded, DWORD outputTypeCount,
                                 const GUID* outputTypes, const REGPINMEDIUM* outputMedium,
                                 const CLSID* outputCategory) PURE;
};
