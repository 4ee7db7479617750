/*
 * Provides string comparison, case change, stepping, bounded copying and number conversion for
 * text that may mix one-byte and two-byte characters. The functions walk from the start of a
 * string, because only the bytes before it tell whether a byte is a lead or a trail byte. The
 * public functions are mostly thin wrappers: comparisons end in CompareFolded, case changes in
 * ChangeCase, and number output in UnsignedToText.
 */
#include "win32/strings.h"

#include <cstdint>
#include <cstring>

#include "win32/codepage.h"

namespace {

unsigned char Fold(unsigned char c) { return win32::ToLowerByte(c); }

// Compares up to limit bytes, folding single-byte characters only.
int CompareFolded(const unsigned char* a, const unsigned char* b, size_t limit) {
  bool trail = false;  // the previous byte of a was a lead byte
  for (size_t i = 0; i < limit; ++i) {
    unsigned char x = a[i], y = b[i];
    // A trail byte is compared as it is. If 0x83 is a lead byte, 83 41 and 83 61 stay different,
    // although 41 and 61 alone would fold together.
    if (!trail) {
      x = Fold(x);
      y = Fold(y);
    }
    // Bytes are compared after folding to lower case, so an underscore (0x5F) sorts before A,
    // which counts as 0x61.
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
    trail = !trail && win32::IsLeadByte(a[i]);
  }
  return 0;
}

void ChangeCase(char* s, bool upper) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p) {
    if (win32::IsLeadByte(*p)) {
      // A lead byte right before the terminator has no trail byte; skipping two bytes here would
      // run past the end.
      if (!p[1]) break;
      ++p;
      continue;
    }
    *p = upper ? win32::ToUpperByte(*p) : win32::ToLowerByte(*p);
  }
}

// Stays put on the terminator, so repeated calls can't leave the string.
unsigned char* Next(const unsigned char* p) {
  if (!*p) return const_cast<unsigned char*>(p);
  if (win32::IsLeadByte(*p) && p[1]) return const_cast<unsigned char*>(p + 2);
  return const_cast<unsigned char*>(p + 1);
}

// Code of the character at p (two-byte codes as lead << 8 | trail).
unsigned int CodeAt(const unsigned char* p) {
  if (win32::IsLeadByte(*p) && p[1]) return (static_cast<unsigned>(p[0]) << 8) | p[1];
  return *p;
}

char* UnsignedToText(unsigned long long v, char* buf, int radix, bool negative) {
  if (!buf) return buf;
  if (radix < 2 || radix > 36) {
    buf[0] = 0;
    return buf;
  }
  // Room for 64 digits, the longest case: a 64-bit value in radix 2.
  char tmp[72];
  int n = 0;
  // Digits come out lowest first and are reversed below: 26 in radix 16 gives a, then 1, and ends
  // as 1a. The do loop makes 0 come out as one digit.
  do {
    int d = static_cast<int>(v % static_cast<unsigned>(radix));
    tmp[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    v /= static_cast<unsigned>(radix);
  } while (v);
  char* o = buf;
  if (negative) *o++ = '-';
  while (n) *o++ = tmp[--n];
  *o = 0;
  return buf;
}

// Only radix 10 shows a sign. For other radixes the caller passes the bits at the width of its own
// type, so -1 from _itoa in radix 16 is ffffffff and not sixteen digits. Negating as unsigned also
// works for the lowest value.
char* SignedToText(long long v, char* buf, int radix, unsigned long long unsignedForm) {
  if (radix == 10 && v < 0)
    return UnsignedToText(0ull - static_cast<unsigned long long>(v), buf, radix, true);
  return UnsignedToText(radix == 10 ? static_cast<unsigned long long>(v) : unsignedForm, buf, radix, false);
}

}  // namespace

namespace win32 {

// True if all of src fitted. Otherwise the text is cut and still terminated: abcd into 4 bytes
// gives abc and false.
bool CopyString(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return !src || !*src;
  if (!src) src = "";
  size_t i = 0;
  while (src[i] && i + 1 < size) {
    if (IsLeadByte(static_cast<unsigned char>(src[i])) && src[i + 1]) {
      // A two-byte character is copied whole or not at all, as half of one would swallow whatever
      // is appended later.
      if (i + 2 >= size) break;
      dst[i] = src[i];
      dst[i + 1] = src[i + 1];
      i += 2;
    } else {
      dst[i] = src[i];
      ++i;
    }
  }
  dst[i] = 0;
  return src[i] == 0;
}

}  // namespace win32

int _stricmp(const char* a, const char* b) {
  return CompareFolded(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b),
                       SIZE_MAX);
}

int _strnicmp(const char* a, const char* b, size_t count) {
  return CompareFolded(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b), count);
}

int _mbsicmp(const unsigned char* a, const unsigned char* b) { return CompareFolded(a, b, SIZE_MAX); }
// The count is in bytes, not characters.
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t count) { return CompareFolded(a, b, count); }

// Unlike Next, this also steps over the terminator, so the caller has to test for the end first.
unsigned char* _mbsinc(const unsigned char* p) {
  if (win32::IsLeadByte(*p) && p[1]) return const_cast<unsigned char*>(p + 2);
  return const_cast<unsigned char*>(p + 1);
}

unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current) {
  if (!start || !current || current <= start) return nullptr;
  // Walk from the start: a byte before current may be a lead or a trail byte.
  const unsigned char* p = start;
  const unsigned char* prev = start;
  while (p < current) {
    prev = p;
    p = Next(p);
    // Next doesn't move on a zero byte; without this step the loop would never end when current
    // lies beyond one.
    if (p == prev) ++p;
  }
  return const_cast<unsigned char*>(prev);
}

unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
  for (const unsigned char* p = s;; p = Next(p)) {
    // Tested before the end check, so searching for 0 finds the terminator.
    if (CodeAt(p) == c) return const_cast<unsigned char*>(p);
    if (!*p) return nullptr;
  }
}

unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
  const unsigned char* found = nullptr;
  for (const unsigned char* p = s;; p = Next(p)) {
    if (CodeAt(p) == c) found = p;
    if (!*p) return const_cast<unsigned char*>(found);
  }
}

size_t _mbslen(const unsigned char* s) {
  size_t n = 0;
  for (const unsigned char* p = s; *p; p = Next(p)) ++n;
  return n;
}

char* _strupr(char* s) {
  if (s) ChangeCase(s, true);
  return s;
}

char* _strlwr(char* s) {
  if (s) ChangeCase(s, false);
  return s;
}

LPSTR CharUpperA(LPSTR s) {
  auto v = reinterpret_cast<uintptr_t>(s);
  // A value below 0x10000 is a single character passed in place of a pointer, and the result comes
  // back the same way.
  if ((v >> 16) == 0) return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(win32::ToUpperByte(v & 0xFF)));
  return _strupr(s);
}

LPSTR CharLowerA(LPSTR s) {
  auto v = reinterpret_cast<uintptr_t>(s);
  if ((v >> 16) == 0) return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(win32::ToLowerByte(v & 0xFF)));
  return _strlwr(s);
}

LPSTR CharNextA(LPCSTR p) {
  if (!p) return nullptr;
  return reinterpret_cast<LPSTR>(Next(reinterpret_cast<const unsigned char*>(p)));
}

LPSTR CharPrevA(LPCSTR start, LPCSTR p) {
  unsigned char* prev =
      _mbsdec(reinterpret_cast<const unsigned char*>(start), reinterpret_cast<const unsigned char*>(p));
  // At the start of the string _mbsdec gives null, but here the caller gets start back.
  return prev ? reinterpret_cast<LPSTR>(prev) : const_cast<LPSTR>(start);
}

LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int n) {
  if (!dst || n <= 0) return dst;
  win32::CopyString(dst, static_cast<size_t>(n), src);
  return dst;
}

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

int lstrcmpA(LPCSTR a, LPCSTR b) {
  // Null sorts before a string, and two nulls are equal.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  int r = std::strcmp(a, b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return _stricmp(a, b);
}

char* _itoa(int value, char* buf, int radix) {
  return SignedToText(value, buf, radix, static_cast<uint32_t>(value));
}
char* _ltoa(long value, char* buf, int radix) {
  // long is 32-bit where the calling code was written.
  return SignedToText(static_cast<int32_t>(value), buf, radix, static_cast<uint32_t>(value));
}
char* _ultoa(unsigned long value, char* buf, int radix) {
  return UnsignedToText(static_cast<uint32_t>(value), buf, radix, false);
}
char* _i64toa(long long value, char* buf, int radix) {
  return SignedToText(value, buf, radix, static_cast<unsigned long long>(value));
}
char* _ui64toa(unsigned long long value, char* buf, int radix) { return UnsignedToText(value, buf, radix, false); }

long long _atoi64(const char* s) {
  if (!s) return 0;
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') ++s;
  bool neg = false;
  if (*s == '-' || *s == '+') neg = *s++ == '-';
  unsigned long long v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10 + static_cast<unsigned>(*s++ - '0');
  // Negated as unsigned, so the lowest 64-bit value needs no signed overflow. Longer numbers wrap:
  // 18446744073709551615 gives -1.
  return neg ? static_cast<long long>(0ull - v) : static_cast<long long>(v);
}
