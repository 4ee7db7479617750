/*
 * Converts GUIDs between their binary form and the 38-character braced text. Parsing and printing
 * work on narrow strings in GuidToString and ParseGuid; the wide-character functions wrap these
 * two and add their own buffer checks and error codes.
 */
#include "com/guid.h"

#include <cstdio>
#include <cstring>

#include "com/unknown.h"

namespace com {

std::string GuidToString(REFGUID g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes at most 8 digits, or the first ones would be shifted out of the 32 bits. "1F" gives 1,
// then 1 * 16 + 15 = 31.
bool Hex(const char* p, int digits, uint32_t* out) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    int d = HexDigit(p[i]);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  *out = v;
  return true;
}

}  // namespace

// Fills a local GUID first, so out stays unchanged when the text is malformed.
bool ParseGuid(const std::string& text, GUID* out) {
  if (text.size() != 38 || text[0] != '{' || text[37] != '}') return false;
  const char* p = text.c_str() + 1;
  if (p[8] != '-' || p[13] != '-' || p[18] != '-' || p[23] != '-') return false;
  GUID g{};
  uint32_t v;
  if (!Hex(p, 8, &v)) return false;
  g.Data1 = v;
  if (!Hex(p + 9, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!Hex(p + 14, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  // Offsets from the character after the brace; the step from 21 to 24 skips the dash at 23.
  static const int kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!Hex(p + kByteAt[i], 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *out = g;
  return true;
}

// Compares raw bytes, so on a little-endian host the order is consistent but not that of the
// printed text.
bool GuidLess::operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }

}  // namespace com

int StringFromGUID2(REFGUID guid, LPOLESTR lpsz, int cchMax) {
  if (!lpsz || cchMax < 39) return 0;
  std::string s = com::GuidToString(guid);
  for (size_t i = 0; i < s.size(); ++i) lpsz[i] = static_cast<OLECHAR>(s[i]);
  lpsz[s.size()] = 0;
  return static_cast<int>(s.size() + 1);
}

namespace {

bool NarrowGuidText(LPCOLESTR text, std::string* out) {
  if (!text) return false;
  out->clear();
  for (size_t i = 0; text[i]; ++i) {
    // Stops at a 39th character, and rejects non-ASCII ones because narrowing could turn them into
    // valid digits: 0x0130 would become 0x30, '0'.
    if (i >= 38 || text[i] > 0x7F) return false;
    out->push_back(static_cast<char>(text[i]));
  }
  return true;
}

}  // namespace

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (!pclsid) return E_INVALIDARG;
  std::string s;
  if (!NarrowGuidText(lpsz, &s) || !com::ParseGuid(s, pclsid)) return CO_E_CLASSSTRING;
  return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPGUID lpiid) {
  if (!lpiid) return E_INVALIDARG;
  std::string s;
  if (!NarrowGuidText(lpsz, &s) || !com::ParseGuid(s, lpiid)) return E_INVALIDARG;
  return S_OK;
}
