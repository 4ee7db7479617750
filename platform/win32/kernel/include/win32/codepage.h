// Code pages: the one 8-bit code page of the process (the ANSI page) and the
// conversions between 8-bit and wide (wchar_t, UTF-32) strings.
#pragma once

#include <string>

#include "win32/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

#define ERROR_INVALID_FLAGS 1004L
#define ERROR_NO_UNICODE_TRANSLATION 1113L

namespace win32 {

// Makes page the ANSI code page. Single-byte pages known to iconv and the
// double-byte pages 932, 936, 949 and 950 are accepted; false (and nothing
// changes) for any other. Until set, the page is the user-interface language's,
// as a system locale chooses it; SetUILanguage chooses it again.
bool SetCodePage(UINT page);
// The ANSI code page in use.
UINT CodePage();
// The ANSI page of a language, as a system locale of it has (1252 for the
// west-European languages and any not known).
UINT CodePageOfLanguage(LANGID language);
// The OEM page that goes with the ANSI page (437 for the Western pages).
UINT OemCodePage();
// True when b starts a two-byte character in the ANSI page.
bool IsLeadByte(unsigned char b);
// Upper/lower case of one byte of the ANSI page (bytes of other scripts and
// lead/trail bytes of double-byte pages stay as they are).
unsigned char ToUpperByte(unsigned char b);
unsigned char ToLowerByte(unsigned char b);

// Convenience wrappers: ANSI bytes to wide and back (unmappable characters
// become '?'), and UTF-8 of the ANSI bytes.
std::wstring ToWide(const std::string& s, UINT page = CP_ACP);
std::string FromWide(const std::wstring& s, UINT page = CP_ACP);

}  // namespace win32

// The ANSI and OEM code pages.
UINT GetACP();
UINT GetOEMCP();
// True when b is a lead byte of the ANSI page.
BOOL IsDBCSLeadByte(BYTE b);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b);

// 8-bit to wide. cbMultiByte -1 converts through the terminator (and counts it);
// cchWideChar 0 answers the size needed. 0 with ERROR_INSUFFICIENT_BUFFER when
// the output is too small, ERROR_INVALID_PARAMETER for an unknown page or bad
// arguments, ERROR_NO_UNICODE_TRANSLATION for an invalid byte under
// MB_ERR_INVALID_CHARS (else it becomes U+FFFD).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst,
                        int cchWideChar);
// Wide to 8-bit, with the same size conventions. Characters the page lacks
// become defaultChar (or '?') and set *usedDefaultChar; both must be null for
// CP_UTF8 (else ERROR_INVALID_PARAMETER).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);
