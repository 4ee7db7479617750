/*
 * Joins the stored prefixes to the caller's section and key and passes the result to the profile
 * functions. Numeric reads go through ReadNumber and ParseBits, which yield 32 raw bits that each
 * getter casts to its own type. Writes format their value as text and end in WriteString, where
 * line breaks are removed. The read mode is stored but does not restrict either direction.
 */
#include "files/IniFile.h"

#include <vector>

#include "win32/profile.h"

namespace {

// atoi/atol over 32 bits: blanks, a sign, digits; the digits wrap modulo 2^32
// so a "%u" value above INT_MAX keeps its bits.
UINT ParseBits(const char* s) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  UINT n = 0;
  // Parsing stops at the first non-digit, so "12px" gives 12 and "abc" gives 0. Unsigned
  // arithmetic makes the wrap well defined.
  for (; *s >= '0' && *s <= '9'; ++s) n = n * 10u + static_cast<UINT>(*s - '0');
  // Negating in unsigned form gives the two's complement bits: "-1" becomes 0xFFFFFFFF, which
  // GetInt casts back to -1.
  return negative ? 0u - n : n;
}

LONG ParseLong(const CString& s) { return static_cast<LONG>(ParseBits(s)); }

}  // namespace

CIniFile::CIniFile(LPCSTR fileName, int readMode) : m_readMode(readMode), m_fileName(fileName) {}

CIniFile::~CIniFile() = default;

CString CIniFile::SetSectionPrefix(LPCSTR prefix) {
  CString old = m_sectionPrefix;
  m_sectionPrefix = prefix;
  return old;
}

CString CIniFile::SetKeyPrefix(LPCSTR prefix) {
  CString old = m_keyPrefix;
  m_keyPrefix = prefix;
  return old;
}

CString CIniFile::Section(LPCSTR part) const { return m_sectionPrefix + CString(part); }
CString CIniFile::Key(LPCSTR part) const { return m_keyPrefix + CString(part); }

int CIniFile::GetString(LPCSTR section, LPCSTR key, CString& value) const {
  CString s = Section(section), k = Key(key);
  // Grow the buffer until the value fits, so long paths read whole.
  std::vector<char> buf(256);
  DWORD n = 0;
  for (;;) {
    n = GetPrivateProfileStringA(s, k, "", buf.data(), static_cast<DWORD>(buf.size()), m_fileName);
    // A truncated read answers the buffer size less one, so that count means "perhaps cut". A
    // value of exactly 255 characters therefore costs a second read with 512 bytes. The cap of 16
    // MiB ends the doubling.
    if (n + 1 < buf.size() || buf.size() >= (1u << 24)) break;
    buf.resize(buf.size() * 2);
  }
  value = CString(buf.data(), static_cast<int>(n));
  return static_cast<int>(n);
}

int CIniFile::ReadNumber(LPCSTR section, LPCSTR key, UINT& bits) const {
  char buf[256];
  DWORD n = GetPrivateProfileStringA(Section(section), Key(key), "", buf, sizeof buf, m_fileName);
  // A missing key leaves the empty default in buf, which parses to 0, so the output is written in
  // that case too.
  bits = ParseBits(buf);
  return static_cast<int>(n);
}

int CIniFile::GetInt(LPCSTR section, LPCSTR key, int& value) const {
  UINT bits = 0;
  int n = ReadNumber(section, key, bits);
  value = static_cast<int>(bits);
  return n;
}

int CIniFile::GetUInt(LPCSTR section, LPCSTR key, UINT& value) const { return ReadNumber(section, key, value); }

int CIniFile::GetColor(LPCSTR section, LPCSTR key, COLORREF& value) const {
  UINT bits = 0;
  int n = ReadNumber(section, key, bits);
  value = bits;
  return n;
}

int CIniFile::GetNamedRect(LPCSTR section, LPCSTR key, NamedRect& value) const {
  CString text;
  int n = GetString(section, key, text);
  int bracket = text.Find('[');
  value.name = bracket < 0 ? CString() : text.Left(bracket);
  // Without a bracket the whole text is still parsed for numbers: "Logo" gives zeros, while
  // "1,2,3,4" fills the rectangle under an empty name.
  CString rest = bracket < 0 ? text : text.Mid(bracket + 1);
  LONG* fields[3] = {&value.rect.left, &value.rect.top, &value.rect.right};
  for (LONG* f : fields) {
    int comma = rest.Find(',');
    *f = ParseLong(comma < 0 ? rest : rest.Left(comma));
    // Once the commas run out, rest is empty and the remaining fields become 0. "Part[1,2]" gives
    // left 1, then top 2 from "2]", then right 0 and bottom 0.
    rest = comma < 0 ? CString() : rest.Mid(comma + 1);
  }
  int close = rest.Find(']');
  value.rect.bottom = ParseLong(close < 0 ? rest : rest.Left(close));
  return n;
}

BOOL CIniFile::WriteString(LPCSTR section, LPCSTR key, LPCSTR text) const {
  // A line break would end the value and start a line of its own, so a title
  // could add keys or sections to the file: each break becomes a space.
  CString value(text ? text : "");
  // The pair goes first; replacing the single characters first would turn one line break into two
  // spaces.
  value.Replace("\r\n", " ");
  value.Replace('\r', ' ');
  value.Replace('\n', ' ');
  return WritePrivateProfileStringA(Section(section), Key(key), value, m_fileName);
}

BOOL CIniFile::WriteInt(LPCSTR section, LPCSTR key, int value) const {
  CString text;
  text.Format("%d", value);
  return WriteString(section, key, text);
}

BOOL CIniFile::WriteUInt(LPCSTR section, LPCSTR key, UINT value) const {
  CString text;
  text.Format("%u", value);
  return WriteString(section, key, text);
}

BOOL CIniFile::WriteColor(LPCSTR section, LPCSTR key, COLORREF value) const { return WriteUInt(section, key, value); }

BOOL CIniFile::WriteNamedRect(LPCSTR section, LPCSTR key, const NamedRect& value) const {
  CString text;
  text.Format("%s[%d,%d,%d,%d]", (LPCSTR)value.name, static_cast<int>(value.rect.left),
              static_cast<int>(value.rect.top), static_cast<int>(value.rect.right),
              static_cast<int>(value.rect.bottom));
  return WriteString(section, key, text);
}
