// 8-bit strings of the ANSI code page (see codepage.h): case-insensitive
// compares, character stepping, number formatting and printf with the
// Windows argument sizes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "win32/types.h"

namespace win32 {

// Copies src into dst[0..size) and always terminates (an empty string for a
// null src). A double-byte character that does not fit whole is dropped.
// False when src was cut.
bool CopyString(char* dst, size_t size, const char* src);
// CopyString into a fixed char field.
template <size_t N>
bool CopyField(char (&dst)[N], const char* src) {
  return CopyString(dst, N, src);
}
template <size_t N>
bool CopyField(char (&dst)[N], const std::string& src) {
  return CopyString(dst, N, src.c_str());
}

// printf formatting with the Windows sizes: "l" is 32-bit, "I64"/"ll" 64-bit,
// "I" pointer-sized, "h" 16-bit; "%S"/"%ls" take a wide string and "%C"/"%lc"
// a wide character, converted to the ANSI page.
std::string FormatV(const char* fmt, va_list ap);
std::string Format(const char* fmt, ...);

}  // namespace win32

// Case-insensitive compares of the ANSI page: <0, 0, >0 as the lower-case
// forms compare (bytes unsigned). Trail bytes of double-byte characters are
// compared as they are.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
int _mbsicmp(const unsigned char* a, const unsigned char* b);
// Compares at most count bytes.
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t count);
// The next character (two bytes for a lead byte; a NUL is never skipped).
unsigned char* _mbsinc(const unsigned char* p);
// The character before current, or null when current is at or before start.
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
// First / last character c (a one- or two-byte code) of s, or null. c 0
// finds the terminator.
unsigned char* _mbschr(const unsigned char* s, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c);
// Number of characters (not bytes).
size_t _mbslen(const unsigned char* s);
// In-place case changes of the ANSI page; answer s.
char* _strupr(char* s);
char* _strlwr(char* s);

// Like Windows: a pointer whose high bits are zero is one character, which is
// converted and answered in the low byte; else the string is changed in place.
LPSTR CharUpperA(LPSTR s);
LPSTR CharLowerA(LPSTR s);
// The next character; stays on the terminator.
LPSTR CharNextA(LPCSTR p);
// The character before p, or start when p is at start.
LPSTR CharPrevA(LPCSTR start, LPCSTR p);

// Copies at most n-1 characters and terminates (n 0: nothing); answers dst.
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int n);
// Length in bytes; 0 for null.
int lstrlenA(LPCSTR s);
// Byte-wise and case-insensitive compares; a null string sorts first.
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);

// Number to text in radix 2..36; negative numbers get a minus sign only in
// radix 10 (else they are shown as unsigned 32/64-bit). Answer buf.
char* _itoa(int value, char* buf, int radix);
char* _ltoa(long value, char* buf, int radix);
char* _ultoa(unsigned long value, char* buf, int radix);
char* _i64toa(long long value, char* buf, int radix);
char* _ui64toa(unsigned long long value, char* buf, int radix);
// Leading blanks, a sign and decimal digits; 0 when there are none.
long long _atoi64(const char* s);

// Formats into buf (at most 1024 bytes with the terminator); the length
// written without the terminator.
int wsprintfA(LPSTR buf, LPCSTR fmt, ...);
int wvsprintfA(LPSTR buf, LPCSTR fmt, va_list ap);
// The Windows answers: the length when it fits with the terminator; when it
// fits only without one, count bytes and no terminator, answering count;
// longer, count bytes, no terminator and -1.
int _snprintf(char* buf, size_t count, const char* fmt, ...);
int _vsnprintf(char* buf, size_t count, const char* fmt, va_list ap);
