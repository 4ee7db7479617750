// System facts: the configured Windows version and locale, machine and user
// names, processors, memory and the environment.
#pragma once

#include <initializer_list>
#include <string>

#include "win32/types.h"

#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1
#define ERROR_BUFFER_OVERFLOW 111L
#define MAX_COMPUTERNAME_LENGTH 15

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
typedef OSVERSIONINFOA* LPOSVERSIONINFO;
typedef OSVERSIONINFOEXA OSVERSIONINFOEX;

typedef DWORD LCTYPE;
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(l) (static_cast<WORD>(l) & 0x3ff)
#define SUBLANGID(l) (static_cast<WORD>(l) >> 10)
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_ICOUNTRY 0x00000005
#define LOCALE_SENGLANGUAGE 0x00001001
#define LOCALE_SENGCOUNTRY 0x00001002
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004
#define LOCALE_SISO639LANGNAME 0x00000059
#define LOCALE_SISO3166CTRYNAME 0x0000005A

typedef LONG GEOID;
typedef DWORD GEOCLASS;
#define GEOCLASS_NATION 16
#define GEOID_NOT_AVAILABLE (-1)

#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_AMD_X8664 8664
struct SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    };
  };
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;
struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORDLONG ullTotalPhys;
  DWORDLONG ullAvailPhys;
  DWORDLONG ullTotalPageFile;
  DWORDLONG ullAvailPageFile;
  DWORDLONG ullTotalVirtual;
  DWORDLONG ullAvailVirtual;
  DWORDLONG ullAvailExtendedVirtual;
};
typedef MEMORYSTATUSEX* LPMEMORYSTATUSEX;

namespace win32 {

// The version GetVersionEx answers.
struct WindowsVersion {
  DWORD major = 5;
  DWORD minor = 1;
  DWORD build = 2600;
  std::string servicePack = "Service Pack 3";
  WORD servicePackMajor = 3;
  WORD servicePackMinor = 0;
};
// Sets the answered version (tests).
void SetWindowsVersion(const WindowsVersion& v);
// Back to the default, or to $SARNOVITE_WINVER ("major.minor.build", no
// service pack) when it is set and well formed.
void ResetWindowsVersion();
WindowsVersion CurrentWindowsVersion();

// Makes lcid (a locale of the built-in table: 0x0409, 0x0809, 0x0407,
// 0x040C, 0x0410, 0x0C0A, 0x0413, 0x0419, 0x0804, 0x0404, 0x0411, 0x0412 ...)
// the user and system locale; false for one it does not know. 0 goes back to
// the settings, read again at the next use.
bool SetLocale(LCID lcid);
// The user and system locale: the one set, else from the first of LC_ALL,
// LC_TELEPHONE and LANG that is set ("de_DE.UTF-8"), else 0x0409. Read at first use.
LCID CurrentLocale();
// The locale of the table for a language ("de") and country ("AT", may be
// empty), else the language's first locale there; 0 when the language is not in it.
LCID LocaleFromNames(const std::string& iso639, const std::string& iso3166);

// The user interface language: $SARNOVITE_UI_LANGUAGE (a LANGID such as 1031
// or 0x0407, or a name as in LANG), else from LC_ALL, LC_MESSAGES or LANG
// ("de_DE.UTF-8"), else English (0x0409). Read at first use.
LANGID UILanguage();
// Sets the user interface language (tests); 0 goes back to the settings above, read again.
// The ANSI code page becomes the language's (CodePageOfLanguage).
void SetUILanguage(LANGID language);
// The LANGID of a locale name as LANG writes it ("pt_PT.UTF-8", "ru", "de-AT");
// 0 for "C", "POSIX", an empty name or a language the table lacks.
LANGID LanguageFromLocaleName(const std::string& name);
// The LANGID of the first of vars that is set and not empty, a locale name as
// LANG writes it; English (0x0409) when none is or for a name the table lacks.
LANGID LanguageOfVariables(std::initializer_list<const char*> vars);

}  // namespace win32

// Fills a version structure chosen by dwOSVersionInfoSize; FALSE with
// ERROR_INSUFFICIENT_BUFFER for any other size.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
// major | minor << 8 | build << 16.
DWORD GetVersion();

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
// The user interface language (win32::UILanguage); the locale's language stays GetUserDefaultLangID.
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();
// The calling thread's user interface language, which resource lookups take:
// the one SetThreadUILanguage gave it, else the user's.
LANGID GetThreadUILanguage();
// Sets the thread's user interface language (0: the user's again); answers the
// language now in force.
LANGID SetThreadUILanguage(LANGID language);
// One fact of the configured locale (or a locale of the table). Characters
// written with the terminator; cch 0 answers the size; 0 with
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER (unknown locale) or
// ERROR_INVALID_FLAGS (a type it does not answer).
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int cch);
// The user's nation (GEOCLASS_NATION): the geographical id of the user locale's country.
GEOID GetUserGeoID(GEOCLASS geoClass);

// The host name, upper case, at most 15 characters. *size: in, the buffer;
// out, the length (or the size needed with ERROR_BUFFER_OVERFLOW).
BOOL GetComputerNameA(LPSTR buf, LPDWORD size);
// The login name. *size: out, the length with the terminator (or the size
// needed with ERROR_INSUFFICIENT_BUFFER).
BOOL GetUserNameA(LPSTR buf, LPDWORD size);
// Processor count, page size and address range of this machine.
void GetSystemInfo(LPSYSTEM_INFO info);
// Physical memory and swap of this machine.
void GlobalMemoryStatus(LPMEMORYSTATUS status);
// FALSE with ERROR_INVALID_PARAMETER unless dwLength is sizeof(MEMORYSTATUSEX).
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

// Names match the process environment exactly, else without regard to case.
// The length without the terminator; the size needed (with it) when size is
// too small; 0 with ERROR_ENVVAR_NOT_FOUND when it is not set.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buf, DWORD size);
// Sets, or with a null value removes, a variable.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
// Replaces each %NAME% that is set; the size needed with the terminator
// (nothing but that answer when it exceeds size).
DWORD ExpandEnvironmentStringsA(LPCSTR src, LPSTR dst, DWORD size);
