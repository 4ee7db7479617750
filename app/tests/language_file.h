// The program's language file for one test: a file of the test's home with the
// test's own texts, chosen while the test runs; the earlier choice comes back
// when the fixture goes.
#pragma once

#include <string>

#include "app/AppGlobals.h"
#include "sarn/temp_home.h"

namespace apptest {

class TestLanguage {
 public:
  TestLanguage() : saved_(g_strLanguageFile) {}
  ~TestLanguage() { g_strLanguageFile = saved_; }
  TestLanguage(const TestLanguage&) = delete;
  TestLanguage& operator=(const TestLanguage&) = delete;

  // Writes "Language/<file>" of the home with the lines and chooses it.
  void Use(const sarn::test::TempHome& home, const std::string& lines, const std::string& file = "English.txt") {
    home.Write("Language/" + file, lines);
    g_strLanguageFile = ("C:\\Language\\" + file).c_str();
  }

 private:
  CString saved_;
};

}  // namespace apptest
