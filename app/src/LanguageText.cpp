/*
 * Looks up texts in a language file of "key=text" lines. GetLanguageText fetches one key and stops
 * at its first match, while LoadDialogTexts goes through the whole file once and collects a
 * dialog's caption and control texts, a later line replacing an earlier one. Both open the file
 * anew on each call and give an empty result when it cannot be opened. Keys are compared without
 * regard to case, by multibyte rules.
 */
#include "app/LanguageText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/stdio_file.h"
#include "win32/strings.h"

namespace {

// The Windows ids IDOK and IDCANCEL, under which the "Ok" and "Cancel" texts are stored.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Reads one line without its line end ("\n" or "\r\n"); false at the end of
// the file or on a read error.
bool ReadLine(FILE* f, std::string* line) {
  // The flag any tells an empty line, which is returned as such, from the end of the file; a last
  // line without a line end still counts.
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = std::strlen(prefix);
  return text.size() >= n &&
         _mbsnbicmp(reinterpret_cast<const unsigned char*>(text.c_str()),
                    reinterpret_cast<const unsigned char*>(prefix), n) == 0;
}

// "Dialog1" must not take the caption of "Dialog12": the key matches when it
// equals the dialog's key or goes on with something other than a digit.
bool IsDialogKey(const std::string& key, const CString& dialogKey) {
  if (!StartsWithNoCase(key, dialogKey)) return false;
  size_t n = static_cast<size_t>(dialogKey.GetLength());
  return key.size() == n || !(key[n] >= '0' && key[n] <= '9');
}

}  // namespace

CString GetLanguageText(CString file, CString key) {
  FILE* f = win32::OpenStdio(file, "rt");
  if (!f) return CString();
  CString result;
  if (!key.IsEmpty()) {
    std::string line;
    while (ReadLine(f, &line)) {
      size_t eq = line.find('=');
      // A line without '=' compares as an empty name. The key is not empty here, so a match means
      // eq is a real position and the text after it can be taken.
      std::string part = eq == std::string::npos ? std::string() : line.substr(0, eq);
      if (_mbsicmp(reinterpret_cast<const unsigned char*>(part.c_str()),
                   reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(key))) == 0) {
        result = CString(line.c_str() + eq + 1, static_cast<int>(line.size() - eq - 1));
        break;
      }
    }
  }
  std::fclose(f);
  return result;
}

// With "C:\Viewer" and "English" the result is "C:\Viewer\Language\English.txt".
CString LanguageFilePath(const CString& installPath, const CString& language) {
  CString path;
  path.Format("%s\\Language\\%s.txt", installPath, language);
  return path;
}

DialogTexts LoadDialogTexts(const CString& file, const CString& dialogKey, bool exitIsCancel) {
  DialogTexts texts;
  FILE* f = win32::OpenStdio(file, "rt");
  if (!f) return texts;
  std::string line;
  while (ReadLine(f, &line)) {
    size_t eq = line.find('=');
    std::string key = eq == std::string::npos ? line : line.substr(0, eq);
    // A key with no text is skipped, so the control keeps the text it already has.
    if (eq == std::string::npos || eq + 1 == line.size()) continue;
    CString value(line.c_str() + eq + 1, static_cast<int>(line.size() - eq - 1));
    if (StartsWithNoCase(key, "Page")) continue;
    if (StartsWithNoCase(key, "Dialog")) {
      if (IsDialogKey(key, dialogKey)) {
        texts.hasCaption = true;
        texts.caption = value;
      }
    } else if (StartsWithNoCase(key, "Ok")) {
      // The named keys match by their beginning only, so "OkButton" counts as "Ok" too.
      texts.controls[kIdOk] = value;
    } else if (StartsWithNoCase(key, "Cancel") || (exitIsCancel && StartsWithNoCase(key, "Exit"))) {
      texts.controls[kIdCancel] = value;
    } else {
      // strtol reads the leading digits: "1977" gives control 1977, while a key that starts with a
      // letter gives 0 and is dropped.
      long id = std::strtol(key.c_str(), nullptr, 10);
      if (id > 0 && id <= 0xFFFF) texts.controls[static_cast<int>(id)] = value;
    }
  }
  std::fclose(f);
  return texts;
}
