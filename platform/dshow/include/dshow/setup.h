// Filter registration data (name, merit, pins, media types) and the
// registered-filter store that intelligent connect and the device enumerator read.
#pragma once

#include <string>
#include <vector>

#include "dshow/strmif.h"

#define MERIT_PREFERRED 0x800000
#define MERIT_NORMAL 0x600000
#define MERIT_UNLIKELY 0x400000
#define MERIT_DO_NOT_USE 0x200000
#define MERIT_SW_COMPRESSOR 0x100000
#define MERIT_HW_COMPRESSOR 0x100050

struct REGPINTYPES {
  const CLSID* clsMajorType;
  const CLSID* clsMinorType;
};

struct REGFILTERPINS {
  LPCWSTR strName;
  BOOL bRendered;
  BOOL bOutput;
  BOOL bZero;
  BOOL bMany;
  const CLSID* clsConnectsToFilter;
  LPCWSTR strConnectsToPin;
  UINT nMediaTypes;
  const REGPINTYPES* lpMediaType;
};

typedef REGPINTYPES AMOVIESETUP_MEDIATYPE;
typedef REGFILTERPINS AMOVIESETUP_PIN;

struct AMOVIESETUP_FILTER {
  const CLSID* clsID;
  LPCWSTR strName;
  DWORD dwMerit;
  UINT nPins;
  const AMOVIESETUP_PIN* lpPin;
};

namespace dshow {

// One media type of a registered pin; GUID_NULL matches any.
struct RegisteredType {
  GUID major;
  GUID minor;
};
struct RegisteredPin {
  std::wstring name;
  bool output = false;
  bool rendered = false;
  std::vector<RegisteredType> types;
};
struct RegisteredFilter {
  CLSID clsid;
  std::wstring name;
  DWORD merit = 0;
  std::vector<RegisteredPin> pins;
};

// Writes (or, with reg false, removes) a filter under a category's Instance
// key of HKEY_CLASSES_ROOT\CLSID; the class itself is registered apart.
HRESULT RegisterFilter(const AMOVIESETUP_FILTER& filter, bool reg, REFCLSID category = CLSID_LegacyAmFilterCategory);
// Adds a built-in filter's data to a category for this process (nothing is
// written); a registry entry of the same class takes its place.
void RegisterBuiltinFilter(const AMOVIESETUP_FILTER& filter, REFCLSID category = CLSID_LegacyAmFilterCategory);
// The filters of a category (registry and built-in), highest merit first.
std::vector<RegisteredFilter> RegisteredFilters(REFCLSID category = CLSID_LegacyAmFilterCategory);
// The registered name of a filter class in any category read; false when none.
bool RegisteredFilterName(REFCLSID clsid, std::wstring* name);
// A pin type list admits a type: GUID_NULL on either side is a wildcard.
bool TypeMatches(const RegisteredType& registered, const AM_MEDIA_TYPE& mt);

}  // namespace dshow
