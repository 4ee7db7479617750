/*
 * Keeps text in one heap block, a Data header followed by the characters and a NUL, with m_pchData
 * pointing at the characters so that it serves as a C string. New and emptied strings point at the
 * static g_empty, which costs no allocation but must be neither freed nor written. Growth goes
 * through Reserve, and SetLength then records the length and places the NUL. Copies duplicate the
 * characters, while moves hand over the block.
 */
#include "mfc/cstring.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "win32/resource.h"
#include "win32/strings.h"

// Lies directly before the characters, so GetData finds it by stepping back sizeof(Data) bytes
// from m_pchData.
struct CString::Data {
  int length;
  int alloc;  // characters the buffer holds, not counting the NUL
};

namespace {

// The shared empty string: a header like Data followed by NULs; never written.
struct {
  // These two fields must match Data in type and order, because GetData reads them as one.
  int length = 0;
  // Zero room makes Reserve allocate a real block for any positive length.
  int alloc = 0;
  char nul[8] = {};
} g_empty;

char* EmptyChars() { return g_empty.nul; }

// The range covers tab, line feed, vertical tab, form feed and carriage return. It does not depend
// on the locale, and bytes above 127 are not blank.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

CString::Data* CString::GetData() const {
  return reinterpret_cast<Data*>(m_pchData - sizeof(Data));
}

CString::CString() : m_pchData(EmptyChars()) {}

CString::CString(const CString& s) : m_pchData(EmptyChars()) { Assign(s.m_pchData, s.GetLength()); }

// The source is left as a valid empty string, so the block has one owner.
CString::CString(CString&& s) noexcept : m_pchData(s.m_pchData) { s.m_pchData = EmptyChars(); }

CString::CString(LPCTSTR s) : m_pchData(EmptyChars()) {
  // MAKEINTRESOURCE packs a resource number into a pointer; such a value must be looked up and not
  // read as text. If it is not found, the string stays empty.
  if (s && IS_INTRESOURCE(s)) {
    LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(s)));
    return;
  }
  if (s) Assign(s, static_cast<int>(strlen(s)));
}

CString::CString(const unsigned char* s) : CString(reinterpret_cast<LPCTSTR>(s)) {}

CString::CString(LPCTSTR s, int count) : m_pchData(EmptyChars()) {
  if (!s || count <= 0) return;
  // Stops at a NUL before count, so a count larger than the text is allowed.
  Assign(s, static_cast<int>(strnlen(s, static_cast<size_t>(count))));
}

CString::CString(char ch, int repeat) : m_pchData(EmptyChars()) {
  if (repeat <= 0) return;
  Reserve(repeat);
  memset(m_pchData, ch, static_cast<size_t>(repeat));
  SetLength(repeat);
}

CString::CString(const std::string& s) : m_pchData(EmptyChars()) {
  Assign(s.c_str(), static_cast<int>(strlen(s.c_str())));
}

CString::~CString() { Empty(); }

CString& CString::operator=(const CString& s) {
  if (this != &s) Assign(s.m_pchData, s.GetLength());
  return *this;
}

CString& CString::operator=(CString&& s) noexcept {
  if (this != &s) {
    Empty();
    m_pchData = s.m_pchData;
    s.m_pchData = EmptyChars();
  }
  return *this;
}

CString& CString::operator=(LPCTSTR s) {
  if (!s) {
    // Clears the text but keeps the buffer for later use, where Empty would free it.
    SetLength(0);
    return *this;
  }
  // s may point into this string.
  std::string copy(s);
  Assign(copy.data(), static_cast<int>(copy.size()));
  return *this;
}

CString& CString::operator=(char ch) {
  Assign(&ch, 1);
  return *this;
}

CString& CString::operator+=(const CString& s) {
  Append(s.m_pchData, s.GetLength());
  return *this;
}

CString& CString::operator+=(LPCTSTR s) {
  if (s) Append(s, static_cast<int>(strlen(s)));
  return *this;
}

CString& CString::operator+=(char ch) {
  Append(&ch, 1);
  return *this;
}

void CString::Reserve(int n) {
  // Never shrinks, so a string that is cleared and refilled reuses its block.
  if (n <= GetData()->alloc) return;
  // Grows by at least half, so adding characters one at a time does not copy the text each time:
  // from 100, asking for 101 gives 150 and asking for 400 gives 400.
  int alloc = std::max(n, GetData()->alloc + GetData()->alloc / 2);
  auto* d = static_cast<Data*>(malloc(sizeof(Data) + static_cast<size_t>(alloc) + 1));
  // Running out of memory ends the program, so callers need no check.
  if (!d) std::abort();
  d->length = GetLength();
  d->alloc = alloc;
  char* chars = reinterpret_cast<char*>(d + 1);
  // One more than the length takes the NUL along. The old block is freed next, so pointers into it
  // from before the call are invalid.
  memcpy(chars, m_pchData, static_cast<size_t>(d->length) + 1);
  if (m_pchData != EmptyChars()) free(GetData());
  m_pchData = chars;
}

void CString::SetLength(int n) {
  // The shared empty string must not be written. A caller that wants a positive length has to call
  // Reserve first, which leaves the shared one.
  if (m_pchData == EmptyChars()) return;  // n is 0 here
  GetData()->length = n;
  m_pchData[n] = 0;
}

void CString::Assign(const char* s, int n) {
  if (n == 0) {
    SetLength(0);
    return;
  }
  // Reserve could free the source and memcpy forbids overlap, so the text goes through a
  // temporary; the second call sees outside memory and does not come back here.
  if (s >= m_pchData && s <= m_pchData + GetLength()) {  // a part of this string
    std::string copy(s, static_cast<size_t>(n));
    Assign(copy.data(), n);
    return;
  }
  Reserve(n);
  memcpy(m_pchData, s, static_cast<size_t>(n));
  SetLength(n);
}

void CString::Append(const char* s, int n) {
  if (n <= 0) return;
  // Needed for s += s, where Reserve could free the source before it is copied.
  if (s >= m_pchData && s <= m_pchData + GetLength()) {
    std::string copy(s, static_cast<size_t>(n));
    Append(copy.data(), n);
    return;
  }
  int len = GetLength();
  Reserve(len + n);
  memcpy(m_pchData + len, s, static_cast<size_t>(n));
  SetLength(len + n);
}

int CString::GetLength() const { return GetData()->length; }
BOOL CString::IsEmpty() const { return GetLength() == 0; }

void CString::Empty() {
  if (m_pchData != EmptyChars()) free(GetData());
  m_pchData = EmptyChars();
}

char CString::GetAt(int i) const {
  assert(i >= 0 && i < GetLength());
  return m_pchData[i];
}

void CString::SetAt(int i, char ch) {
  assert(i >= 0 && i < GetLength());
  m_pchData[i] = ch;
}

int CString::Compare(LPCTSTR s) const { return strcmp(m_pchData, s ? s : ""); }
int CString::CompareNoCase(LPCTSTR s) const {
  return _mbsicmp(reinterpret_cast<const unsigned char*>(m_pchData), reinterpret_cast<const unsigned char*>(s ? s : ""));
}
int CString::Collate(LPCTSTR s) const { return strcoll(m_pchData, s ? s : ""); }

int CString::CollateNoCase(LPCTSTR s) const {
  // Lower-cases two copies, so neither operand changes; a null s compares as empty.
  CString a(*this), b(s);
  return strcoll(a.MakeLower(), b.MakeLower());
}

// Both format into a separate buffer first: an argument may be this string.
void CString::FormatV(LPCTSTR format, va_list args) {
  CString out;
  // With a null format nothing is appended to out, so FormatV clears the string while
  // AppendFormatV leaves it as it was.
  out.AppendFormatV(format, args);
  *this = std::move(out);
}

void CString::AppendFormatV(LPCTSTR format, va_list args) {
  if (!format) return;
  std::string text = win32::FormatV(format, args);
  Append(text.data(), static_cast<int>(text.size()));
}

void CString::FormatRaw(LPCTSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormatRaw(LPCTSTR format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

int CString::Find(char ch, int start) const {
  // A start at the very end finds no character, while the substring search below accepts it: in
  // "abc", Find("", 3) gives 3 but Find('c', 3) gives -1.
  if (start < 0 || start >= GetLength()) return -1;
  const char* p = static_cast<const char*>(memchr(m_pchData + start, ch, static_cast<size_t>(GetLength() - start)));
  return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::Find(LPCTSTR sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  const char* p = strstr(m_pchData + start, sub);
  return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (m_pchData[i] == ch) return i;
  return -1;
}

int CString::FindOneOf(LPCTSTR set) const {
  if (!set) return -1;
  size_t n = strcspn(m_pchData, set);
  // strcspn returns the full length when nothing matches, which is turned into -1.
  return static_cast<int>(n) < GetLength() ? static_cast<int>(n) : -1;
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  int len = GetLength();
  // first is clamped before count, so len - first cannot be negative. In "hello", Mid(3, 10) gives
  // "lo" and Mid(-2, 2) gives "he".
  first = std::clamp(first, 0, len);
  count = std::clamp(count, 0, len - first);
  return CString(m_pchData + first, count);
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  // Clamped before the subtraction, so asking for more than there is gives the whole string.
  count = std::clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(LPCTSTR set) const {
  return Left(set ? static_cast<int>(strspn(m_pchData, set)) : 0);
}

CString CString::SpanExcluding(LPCTSTR set) const {
  return Left(set ? static_cast<int>(strcspn(m_pchData, set)) : GetLength());
}

namespace {
template <class Pred>
void TrimEnds(CString& s, bool left, bool right, Pred trim) {
  int len = s.GetLength();
  const char* p = s;
  int b = 0, e = len;
  if (left)
    while (b < e && trim(p[b])) ++b;
  if (right)
    while (e > b && trim(p[e - 1])) --e;
  // Both ends are found first and the string is rebuilt at most once: trimming "  ab " on both
  // sides gives b 2 and e 4. Text with nothing to trim keeps its buffer.
  if (b != 0 || e != len) s = s.Mid(b, e - b);
}
auto InSet(LPCTSTR set) {
  // strchr also matches the closing NUL, so without the test on c a zero byte would count as part
  // of the set. Only the pointer is captured, so set must live as long as the function does.
  return [set](char c) { return set && c && strchr(set, c); };
}
}  // namespace

CString& CString::Trim() { return TrimLeft().TrimRight(); }
CString& CString::Trim(char ch) { return TrimLeft(ch).TrimRight(ch); }
CString& CString::Trim(LPCTSTR set) { return TrimLeft(set).TrimRight(set); }
CString& CString::TrimLeft() { return TrimEnds(*this, true, false, IsBlank), *this; }
CString& CString::TrimLeft(char ch) {
  return TrimEnds(*this, true, false, [ch](char c) { return c == ch; }), *this;
}
CString& CString::TrimLeft(LPCTSTR set) { return TrimEnds(*this, true, false, InSet(set)), *this; }
CString& CString::TrimRight() { return TrimEnds(*this, false, true, IsBlank), *this; }
CString& CString::TrimRight(char ch) {
  return TrimEnds(*this, false, true, [ch](char c) { return c == ch; }), *this;
}
CString& CString::TrimRight(LPCTSTR set) { return TrimEnds(*this, false, true, InSet(set)), *this; }

CString& CString::MakeUpper() {
  // An empty string may be the shared one, which must not be written.
  if (GetLength()) _strupr(m_pchData);
  return *this;
}

CString& CString::MakeLower() {
  if (GetLength()) _strlwr(m_pchData);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_pchData, m_pchData + GetLength());
  return *this;
}

int CString::Replace(char from, char to) {
  int n = 0;
  for (int i = 0; i < GetLength(); ++i)
    if (m_pchData[i] == from) {
      m_pchData[i] = to;
      ++n;
    }
  return n;
}

int CString::Replace(LPCTSTR from, LPCTSTR to) {
  // An empty search text would match at the same place for ever.
  if (!from || !*from) return 0;
  if (!to) to = "";
  size_t flen = strlen(from);
  std::string out;
  int n = 0;
  const char* p = m_pchData;
  // The search goes on after each match, so matches do not overlap and replaced text is not
  // searched again: "aaa" with "aa" to "b" gives "ba" and returns 1. The result is built apart, so
  // from and to may lie in this string.
  for (const char* q; (q = strstr(p, from)) != nullptr; p = q + flen, ++n) {
    out.append(p, q);
    out += to;
  }
  if (n == 0) return 0;
  out += p;
  Assign(out.data(), static_cast<int>(out.size()));
  return n;
}

int CString::Remove(char ch) {
  int len = GetLength();
  // std::remove moves the kept characters forward and returns their end; SetLength then cuts the
  // rest. "banana" without 'a' becomes "bnn" and 3 is returned.
  char* end = std::remove(m_pchData, m_pchData + len, ch);
  int n = static_cast<int>(m_pchData + len - end);
  if (n) SetLength(len - n);
  return n;
}

int CString::Insert(int index, char ch) { return Insert(index, CString(ch)); }

int CString::Insert(int index, LPCTSTR s) {
  if (!s || !*s) return GetLength();
  // A negative index inserts at the front, and one past the end appends.
  index = std::clamp(index, 0, GetLength());
  // The result is built apart, so s may be part of this string.
  CString out = Left(index);
  out += s;
  out += m_pchData + index;
  *this = std::move(out);
  return GetLength();
}

int CString::Delete(int index, int count) {
  int len = GetLength();
  if (index < 0) index = 0;
  if (count <= 0 || index >= len) return len;
  count = std::min(count, len - index);
  // The ranges can overlap, hence memmove. Delete(1, 2) on "abcdef" moves "def" to index 1, and
  // SetLength(4) leaves "adef".
  memmove(m_pchData + index, m_pchData + index + count, static_cast<size_t>(len - index - count));
  SetLength(len - count);
  return len - count;
}

LPTSTR CString::GetBuffer(int minLength) {
  // Always a heap buffer, so the caller may write even into an empty string.
  Reserve(std::max(minLength, 1));
  // The caller may write up to the reserved length and must then call ReleaseBuffer, as the stored
  // length is still the old one. The pointer holds until the string next changes its block.
  return m_pchData;
}

LPTSTR CString::GetBufferSetLength(int length) {
  if (length < 0) length = 0;
  GetBuffer(length);
  // Only the NUL is written, so characters beyond the old text are undefined until the caller
  // fills them.
  SetLength(length);
  return m_pchData;
}

void CString::ReleaseBuffer(int newLength) {
  if (m_pchData == EmptyChars()) return;
  int alloc = GetData()->alloc;
  // A negative length means that the caller wrote a NUL-terminated text; the search stops at the
  // end of the buffer if no NUL is there.
  if (newLength < 0) newLength = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(alloc)));
  SetLength(std::min(newLength, alloc));
}

void CString::FreeExtra() {
  if (GetLength() == 0) {
    Empty();
    return;
  }
  if (GetData()->alloc == GetLength()) return;
  // A fresh copy starts from no room and so gets exactly its length; moving it back frees the
  // larger block.
  CString copy(*this);
  *this = std::move(copy);
}

int CString::GetAllocLength() const { return GetData()->alloc; }

void CString::Preallocate(int length) { Reserve(length); }

BOOL CString::LoadString(UINT id) {
  std::string s;
  // If the string is not found, the current text stays as it is.
  if (!win32::FindResourceString(nullptr, id, &s)) return FALSE;
  *this = s;
  return TRUE;
}

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  return r += b;
}
CString operator+(const CString& a, LPCTSTR b) {
  CString r(a);
  return r += b;
}
CString operator+(LPCTSTR a, const CString& b) {
  CString r(a);
  return r += b;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  return r += b;
}
CString operator+(char a, const CString& b) {
  CString r(a);
  return r += b;
}

size_t std::hash<CString>::operator()(const CString& s) const noexcept {
  // Hashes the characters and not the pointer, so equal texts in different blocks get the same
  // hash.
  return std::hash<std::string_view>()(std::string_view(s, static_cast<size_t>(s.GetLength())));
}
