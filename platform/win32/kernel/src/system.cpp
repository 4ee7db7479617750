/*
 * Answers questions about the machine and its user: Windows version, locale, names, processors,
 * memory and environment variables. Version and locale are process-wide settings guarded by
 * g_mutex; they are worked out on first use and can be overridden or put back. Locale queries go
 * through FindLocale to a row of a fixed table, while names and memory figures come from the host
 * system. The environment functions share g_envMutex and look names up with FindEnv. Functions
 * that return text differ in whether the length they report counts the terminator.
 */
#include "win32/system.h"

#include <pwd.h>
#include <strings.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "win32/strings.h"

extern char** environ;

namespace win32 {
namespace {

struct LocaleRow {
  LCID lcid;
  int country;
  GEOID geoId;
  const char* language;
  const char* countryName;
  const char* iso639;
  const char* iso3166;
  int ansiPage;
};

// The order matters: LocaleFromNames falls back to the first row of a language, so English with an
// unlisted country means United States and Portuguese means Portugal.
const LocaleRow kLocales[] = {
    {0x0409, 1, 244, "English", "United States", "en", "US", 1252},
    {0x0809, 44, 242, "English", "United Kingdom", "en", "GB", 1252},
    {0x0C09, 61, 12, "English", "Australia", "en", "AU", 1252},
    {0x1009, 2, 39, "English", "Canada", "en", "CA", 1252},
    {0x0407, 49, 94, "German", "Germany", "de", "DE", 1252},
    {0x0C07, 43, 14, "German", "Austria", "de", "AT", 1252},
    {0x0807, 41, 223, "German", "Switzerland", "de", "CH", 1252},
    {0x040C, 33, 84, "French", "France", "fr", "FR", 1252},
    {0x0410, 39, 118, "Italian", "Italy", "it", "IT", 1252},
    {0x0C0A, 34, 217, "Spanish", "Spain", "es", "ES", 1252},
    {0x0413, 31, 176, "Dutch", "Netherlands", "nl", "NL", 1252},
    {0x0816, 351, 193, "Portuguese", "Portugal", "pt", "PT", 1252},
    {0x0416, 55, 32, "Portuguese", "Brazil", "pt", "BR", 1252},
    {0x041D, 46, 221, "Swedish", "Sweden", "sv", "SE", 1252},
    {0x0406, 45, 61, "Danish", "Denmark", "da", "DK", 1252},
    {0x0414, 47, 177, "Norwegian (Bokmal)", "Norway", "nb", "NO", 1252},
    {0x040B, 358, 77, "Finnish", "Finland", "fi", "FI", 1252},
    {0x0415, 48, 191, "Polish", "Poland", "pl", "PL", 1250},
    {0x0405, 420, 75, "Czech", "Czech Republic", "cs", "CZ", 1250},
    {0x040E, 36, 109, "Hungarian", "Hungary", "hu", "HU", 1250},
    {0x0419, 7, 203, "Russian", "Russia", "ru", "RU", 1251},
    {0x0408, 30, 98, "Greek", "Greece", "el", "GR", 1253},
    {0x041F, 90, 235, "Turkish", "Turkey", "tr", "TR", 1254},
    {0x0804, 86, 45, "Chinese", "People's Republic of China", "zh", "CN", 936},
    {0x0404, 886, 237, "Chinese", "Taiwan", "zh", "TW", 950},
    {0x0411, 81, 122, "Japanese", "Japan", "ja", "JP", 932},
    {0x0412, 82, 134, "Korean", "Korea", "ko", "KR", 949},
};

std::mutex g_mutex;
WindowsVersion g_version;
bool g_versionSet = false;
LCID g_locale = 0;  // 0 until read from the settings
// Held while the functions below read or change the environment, since setenv can invalidate text
// another thread is reading.
std::mutex g_envMutex;

// Takes exactly three numbers: 5.1.2600 gives major 5, minor 1 and build 2600. On failure *v stays
// as it was.
bool ParseVersion(const char* s, WindowsVersion* v) {
  unsigned a = 0, b = 0, c = 0;
  char extra = 0;
  // The last %c catches trailing text: 5.1.2600x converts four items and is refused, and so is 5.1
  // with two.
  if (!s || std::sscanf(s, "%u.%u.%u%c", &a, &b, &c, &extra) != 3) return false;
  v->major = a;
  v->minor = b;
  v->build = c;
  v->servicePack.clear();
  v->servicePackMajor = v->servicePackMinor = 0;
  return true;
}

WindowsVersion DefaultVersion() {
  WindowsVersion v;
  // If the variable is unset or malformed, v keeps the initial values of its type.
  ParseVersion(std::getenv("SARNOVITE_WINVER"), &v);
  return v;
}

// The locale of the user's settings: the first of LC_ALL, LC_TELEPHONE and
// LANG that is set names it ("de_DE.UTF-8"); English (United States) when
// none is, or for a name the table lacks ("C").
LCID LocaleFromSettings() { return LanguageOfVariables({"LC_ALL", "LC_TELEPHONE", "LANG"}); }

// The current locale; needs g_mutex held.
LCID LockedLocale() {
  if (!g_locale) g_locale = LocaleFromSettings();
  return g_locale;
}

const LocaleRow* FindLocale(LCID lcid) {
  // Drops the sort order in the upper bits, so only the language part is compared.
  lcid &= 0xFFFF;
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0) {
    // Callers must not hold g_mutex, as it isn't recursive.
    std::lock_guard<std::mutex> lock(g_mutex);
    lcid = LockedLocale();
  }
  for (const auto& row : kLocales)
    if (row.lcid == lcid) return &row;
  return nullptr;
}

// Answers text the Windows way into buf/size (sizes count the terminator).
int AnswerText(const std::string& text, LPSTR buf, int cch) {
  int need = static_cast<int>(text.size()) + 1;
  // The text 49 needs 3 bytes: size 0 returns 3 without touching buf, while size 2 fails with 0
  // and writes nothing.
  if (cch == 0) return need;
  if (!buf || cch < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buf, text.c_str(), text.size() + 1);
  return need;
}

// The environment entry for name: exact first, then without regard to case.
const char* FindEnv(const char* name, std::string* realName) {
  // The result points into the environment, so the caller keeps g_envMutex until it has copied the
  // text. realName gets the spelling in use and is left alone when nothing matches.
  if (const char* v = std::getenv(name)) {
    *realName = name;
    return v;
  }
  size_t len = std::strlen(name);
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // The equal length keeps PATH from matching PATHEXT.
    if (eq && static_cast<size_t>(eq - *e) == len && _strnicmp(*e, name, len) == 0) {
      realName->assign(*e, len);
      return eq + 1;
    }
  }
  return nullptr;
}

}  // namespace

void SetWindowsVersion(const WindowsVersion& v) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_version = v;
  g_versionSet = true;
}

void ResetWindowsVersion() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Reads the environment variable again, so a value changed since the first use takes effect.
  g_version = DefaultVersion();
  g_versionSet = true;
}

WindowsVersion CurrentWindowsVersion() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_versionSet) {
    g_version = DefaultVersion();
    g_versionSet = true;
  }
  return g_version;
}

bool SetLocale(LCID lcid) {
  // Zero drops the override, and the next reader works the locale out from the settings again.
  // Other values must equal a table row, so LOCALE_USER_DEFAULT is refused.
  if (!lcid) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_locale = 0;
    return true;
  }
  for (const auto& row : kLocales) {
    if (row.lcid == lcid) {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_locale = lcid;
      return true;
    }
  }
  return false;
}

// An exact pair wins: de with AT gives 0x0C07. With an unlisted country de gives 0x0407, its first
// row, and an unlisted language gives 0. Case is ignored in both names.
LCID LocaleFromNames(const std::string& iso639, const std::string& iso3166) {
  LCID first = 0;
  for (const auto& row : kLocales) {
    if (strcasecmp(row.iso639, iso639.c_str()) != 0) continue;
    if (strcasecmp(row.iso3166, iso3166.c_str()) == 0) return row.lcid;
    if (!first) first = row.lcid;
  }
  return first;
}

LCID CurrentLocale() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return LockedLocale();
}

}  // namespace win32

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  // The size filled in by the caller tells which of the two structures it passed, so it has to be
  // set before the call.
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  win32::WindowsVersion v = win32::CurrentWindowsVersion();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  win32::CopyField(info->szCSDVersion, v.servicePack);
  // Only the longer structure has these fields; writing them into the shorter one would overrun
  // the caller's memory.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = v.servicePackMajor;
    ex->wServicePackMinor = v.servicePackMinor;
    ex->wSuiteMask = 0x100;  // single user
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

DWORD GetVersion() {
  win32::WindowsVersion v = win32::CurrentWindowsVersion();
  // Major is in the low byte, minor in the next and build in the upper word: 5.1.2600 gives
  // 0x0A280105. The mask 0x7FFF keeps the top bit clear, which is how callers recognize the NT
  // family.
  return (v.major & 0xFF) | ((v.minor & 0xFF) << 8) | ((v.build & 0x7FFF) << 16);
}

LCID GetUserDefaultLCID() { return win32::CurrentLocale(); }
LCID GetSystemDefaultLCID() { return win32::CurrentLocale(); }
LANGID GetUserDefaultLangID() { return static_cast<LANGID>(win32::CurrentLocale() & 0xFFFF); }
LANGID GetSystemDefaultLangID() { return static_cast<LANGID>(win32::CurrentLocale() & 0xFFFF); }

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int cch) {
  const win32::LocaleRow* row = win32::FindLocale(locale);
  if (!row || cch < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string text;
  // The flag is masked out so that the cases match with or without it; the answer is the same.
  switch (type & ~LOCALE_NOUSEROVERRIDE) {
    case LOCALE_ICOUNTRY: text = std::to_string(row->country); break;
    case LOCALE_SENGLANGUAGE: text = row->language; break;
    case LOCALE_SENGCOUNTRY: text = row->countryName; break;
    case LOCALE_SISO639LANGNAME: text = row->iso639; break;
    case LOCALE_SISO3166CTRYNAME: text = row->iso3166; break;
    case LOCALE_IDEFAULTANSICODEPAGE: text = std::to_string(row->ansiPage); break;
    default:
      SetLastError(1004L);  // ERROR_INVALID_FLAGS
      return 0;
  }
  return win32::AnswerText(text, data, cch);
}

GEOID GetUserGeoID(GEOCLASS geoClass) {
  const win32::LocaleRow* row = geoClass == GEOCLASS_NATION ? win32::FindLocale(LOCALE_USER_DEFAULT) : nullptr;
  return row ? row->geoId : GEOID_NOT_AVAILABLE;
}

BOOL GetComputerNameA(LPSTR buf, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  // The last byte is withheld from gethostname, so the zeroed buffer stays terminated even if a
  // long name is cut.
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) win32::CopyField(host, "LOCALHOST");
  std::string name(host);
  // Keeps the part before the first dot, so alpha.lan ends up as ALPHA. Without a dot find returns
  // npos and the whole name is used, up to the length limit.
  name = name.substr(0, name.find('.')).substr(0, MAX_COMPUTERNAME_LENGTH);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // On failure *size is the room needed with the terminator, 6 for ALPHA; on success it is the
  // length without it, 5. GetUserNameA counts the terminator in both cases.
  if (!buf || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buf, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

BOOL GetUserNameA(LPSTR buf, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name;
  struct passwd pw;
  struct passwd* found = nullptr;
  char scratch[4096];
  // The account database comes first, then USER, and the numeric user id as a last resort.
  if (getpwuid_r(getuid(), &pw, scratch, sizeof scratch, &found) == 0 && found && found->pw_name)
    name = found->pw_name;
  else if (const char* u = std::getenv("USER"))
    name = u;
  else
    name = std::to_string(getuid());
  if (!buf || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buf, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size() + 1);
  return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 on failure, and the mask below needs a positive count.
  if (cpus < 1) cpus = 1;
  long page = sysconf(_SC_PAGESIZE);
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwPageSize = static_cast<DWORD>(page > 0 ? page : 4096);
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  info->dwNumberOfProcessors = static_cast<DWORD>(cpus);
  // One bit for each processor: 4 give 0xF. Shifting a 64-bit value by 64 is undefined, so from 64
  // processors on all bits are set directly.
  info->dwActiveProcessorMask = cpus >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << cpus) - 1;
  info->dwProcessorType = PROCESSOR_AMD_X8664;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
  if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct sysinfo si {};
  if (sysinfo(&si) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  // sysinfo counts memory in multiples of mem_unit; a unit of 0 is taken as single bytes.
  DWORDLONG unit = si.mem_unit ? si.mem_unit : 1;
  status->ullTotalPhys = si.totalram * unit;
  status->ullAvailPhys = (si.freeram + si.bufferram) * unit;
  status->ullTotalPageFile = (si.totalram + si.totalswap) * unit;
  status->ullAvailPageFile = (si.freeram + si.bufferram + si.freeswap) * unit;
  status->ullTotalVirtual = 0x7FFFFFFE0000ull;
  status->ullAvailVirtual = status->ullTotalVirtual;
  status->ullAvailExtendedVirtual = 0;
  // With 8000 in total and 2999 available, 37 percent is free after rounding down, so the load is
  // 63. Multiplying before dividing keeps the quotient from becoming 0.
  status->dwMemoryLoad = status->ullTotalPhys
                             ? static_cast<DWORD>(100 - status->ullAvailPhys * 100 / status->ullTotalPhys)
                             : 0;
  return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
  MEMORYSTATUSEX ex{};
  ex.dwLength = sizeof ex;
  // There is no return value to report a failure; the caller's structure is then left untouched
  // and the last error is set.
  if (!GlobalMemoryStatusEx(&ex)) return;
  status->dwLength = sizeof *status;
  status->dwMemoryLoad = ex.dwMemoryLoad;
  status->dwTotalPhys = ex.ullTotalPhys;
  status->dwAvailPhys = ex.ullAvailPhys;
  status->dwTotalPageFile = ex.ullTotalPageFile;
  status->dwAvailPageFile = ex.ullAvailPageFile;
  status->dwTotalVirtual = ex.ullTotalVirtual;
  status->dwAvailVirtual = ex.ullAvailVirtual;
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buf, DWORD size) {
  if (!name || !*name) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::string value;
  {
    std::lock_guard<std::mutex> lock(win32::g_envMutex);
    std::string realName;
    const char* v = win32::FindEnv(name, &realName);
    if (!v) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    // Copied under the lock, because the pointer may no longer be valid once another thread
    // changes the environment.
    value = v;
  }
  // For the value abc this returns 4 if the buffer is missing or too small, and 3 below once the
  // text is copied. A result of size or more therefore means nothing was written.
  if (!buf || size < value.size() + 1) return static_cast<DWORD>(value.size() + 1);
  std::memcpy(buf, value.c_str(), value.size() + 1);
  return static_cast<DWORD>(value.size());
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (!name || !*name || std::strchr(name, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(win32::g_envMutex);
  std::string realName;
  // If PATH exists, setting path changes PATH instead of adding a second entry that differs only
  // in case.
  if (!win32::FindEnv(name, &realName)) realName = name;
  // Null removes the variable, and removing one that isn't there succeeds. An empty value keeps
  // the variable with empty text.
  int r = value ? setenv(realName.c_str(), value, 1) : unsetenv(realName.c_str());
  if (r != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

DWORD ExpandEnvironmentStringsA(LPCSTR src, LPSTR dst, DWORD size) {
  if (!src) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string out;
  {
    std::lock_guard<std::mutex> lock(win32::g_envMutex);
    for (const char* p = src; *p;) {
      const char* end = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
      // A percent sign without a partner, or directly followed by another, is copied as plain
      // text. Inserted values aren't scanned again, so percent signs inside them stay.
      if (!end || end == p + 1) {
        out.push_back(*p++);
        continue;
      }
      std::string name(p + 1, end);
      std::string realName;
      if (const char* v = win32::FindEnv(name.c_str(), &realName)) {
        out += v;
        p = end + 1;
      } else {
        out.append(p, end);  // the closing % may open the next name
        // With A unset and HOME set to /u, %A%HOME% first copies %A, then starts again at the
        // second percent sign and ends as %A/u.
        p = end;
      }
    }
  }
  // Returned even if dst is missing or too small, in which case nothing is written; the caller
  // compares it with size.
  DWORD need = static_cast<DWORD>(out.size() + 1);
  if (dst && size >= need) std::memcpy(dst, out.c_str(), need);
  return need;
}
