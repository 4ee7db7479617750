// The user interface language: a setting of the process, and each thread's own.
#include <cstdlib>
#include <mutex>
#include <string>

#include "win32/codepage.h"
#include "win32/system.h"

namespace win32 {
namespace {

constexpr LANGID kEnglish = 0x0409;

std::mutex g_mutex;
LANGID g_language = 0;  // 0 until read
thread_local LANGID t_language = 0;

// A LANGID written as a number, or a locale name; 0 when neither.
LANGID ParseSetting(const char* s) {
  if (!s || !*s) return 0;
  char* end = nullptr;
  unsigned long v = std::strtoul(s, &end, 0);
  if (end != s && *end == 0) return v > 0 && v <= 0xFFFF ? static_cast<LANGID>(v) : 0;
  return LanguageFromLocaleName(s);
}

LANGID FromSettings() {
  if (LANGID l = ParseSetting(std::getenv("SARNOVITE_UI_LANGUAGE"))) return l;
  return LanguageOfVariables({"LC_ALL", "LC_MESSAGES", "LANG"});
}

}  // namespace

LANGID LanguageFromLocaleName(const std::string& name) {
  std::string base = name.substr(0, name.find_first_of(".@"));
  size_t sep = base.find_first_of("_-");
  std::string language = base.substr(0, sep);
  std::string country = sep == std::string::npos ? std::string() : base.substr(sep + 1);
  if (language.size() < 2 || language.size() > 3) return 0;  // also "C" and "POSIX"
  return static_cast<LANGID>(LocaleFromNames(language, country) & 0xFFFF);
}

LANGID LanguageOfVariables(std::initializer_list<const char*> vars) {
  // The first of these that is set names the locale of its category, as for every program.
  for (const char* var : vars) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    LANGID l = LanguageFromLocaleName(v);
    return l ? l : kEnglish;
  }
  return kEnglish;
}

LANGID UILanguage() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_language) g_language = FromSettings();
  return g_language;
}

void SetUILanguage(LANGID language) {
  LANGID now;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    now = g_language = language ? language : FromSettings();
  }
  // The ANSI page follows, as a system locale of the language would have it.
  if (!SetCodePage(CodePageOfLanguage(now))) SetCodePage(1252);
}

}  // namespace win32

LANGID GetUserDefaultUILanguage() { return win32::UILanguage(); }
LANGID GetSystemDefaultUILanguage() { return win32::UILanguage(); }
LANGID GetThreadUILanguage() { return win32::t_language ? win32::t_language : win32::UILanguage(); }

LANGID SetThreadUILanguage(LANGID language) {
  win32::t_language = language;
  return GetThreadUILanguage();
}
