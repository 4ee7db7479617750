// GUIDs: declaring them once, printing and parsing their registry form.
#pragma once

#include <string>

#include "win32/types.h"

// Declares a GUID constant with its value; one definition in every program.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

DEFINE_GUID(GUID_NULL, 0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00);
#define CLSID_NULL GUID_NULL
#define IID_NULL GUID_NULL

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with its NUL; answers the
// characters written including the NUL, or 0 when cchMax is below 39.
int StringFromGUID2(REFGUID guid, LPOLESTR lpsz, int cchMax);
// Parses the braced form (any case); CO_E_CLASSSTRING when it is malformed.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
// As CLSIDFromString, for interface ids; E_INVALIDARG when malformed.
HRESULT IIDFromString(LPCOLESTR lpsz, LPGUID lpiid);

namespace com {

// Upper-case braced form of a GUID, as the registry keys hold it.
std::string GuidToString(REFGUID guid);
// Parses the braced form ("{...}", any case); false when malformed.
bool ParseGuid(const std::string& text, GUID* out);
// std::map/std::set order for GUIDs.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const;
};

}  // namespace com
