// The user interface language from the settings, and each thread's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "win32/system.h"

namespace {

// Keeps the four variables as they were before the test, since setenv and unsetenv change them for
// the whole process and later tests would see the difference.
class UiLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // getenv answers null for an unset variable but a pointer for an empty one, so had_ tells
    // apart what has to be unset again and what goes back to "".
    for (int i = 0; i < 4; ++i)
      if (const char* v = std::getenv(kVars[i])) saved_[i] = v, had_[i] = true;
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) {
      if (had_[i])
        setenv(kVars[i], saved_[i].c_str(), 1);
      else
        unsetenv(kVars[i]);
    }
    // The variables are already restored here, so once both overrides are dropped the language
    // follows the original environment again.
    SetThreadUILanguage(0);
    win32::SetUILanguage(0);
  }
  static constexpr const char* kVars[] = {"SARNOVITE_UI_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved_[4];
  bool had_[4] = {};
};

TEST_F(UiLanguageTest, TheSettingThenTheLocaleVariablesThenEnglish) {
  // A number may be decimal or hex: 1031 is 0x0407. 70000 does not fit the 16 bits of a LANGID,
  // and with no locale variable set the answer is English, 0x0409.
  const struct {
    const char* values[4];  // as kVars, null for unset
    LANGID language;
  } cases[] = {
      {{"1031", nullptr, nullptr, "ru_RU.UTF-8"}, 0x0407},
      {{"0x0415", nullptr, nullptr, nullptr}, 0x0415},
      {{"tr_TR", nullptr, nullptr, nullptr}, 0x041F},
      {{"banana", nullptr, nullptr, "pl_PL.UTF-8"}, 0x0415},  // a bad setting is passed over
      {{"0", nullptr, nullptr, "pl_PL.UTF-8"}, 0x0415},
      {{"70000", nullptr, nullptr, nullptr}, 0x0409},
      {{nullptr, nullptr, "pt_PT.UTF-8", "de_DE.UTF-8"}, 0x0816},  // LC_MESSAGES before LANG
      {{nullptr, "ru_RU.UTF-8", "pt_PT.UTF-8", "de_DE.UTF-8"}, 0x0419},  // LC_ALL before both
      {{nullptr, "", "", "de_AT.UTF-8"}, 0x0C07},                          // empty ones are not set
      {{nullptr, nullptr, nullptr, "pt_BR"}, 0x0416},
      {{nullptr, nullptr, nullptr, "pt"}, 0x0816},
      {{nullptr, nullptr, nullptr, "de_LU@euro"}, 0x0407},  // a country the table lacks: the language's first
      {{nullptr, nullptr, "C", "de_DE.UTF-8"}, 0x0409},     // the messages' locale is C
      {{nullptr, nullptr, nullptr, "C.UTF-8"}, 0x0409},
      {{nullptr, nullptr, nullptr, "POSIX"}, 0x0409},
      {{nullptr, nullptr, nullptr, "xx_YY"}, 0x0409},
      {{nullptr, nullptr, nullptr, nullptr}, 0x0409},
  };
  const LANGID locale = GetUserDefaultLangID();
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) {
      if (c.values[i])
        setenv(kVars[i], c.values[i], 1);
      else
        unsetenv(kVars[i]);
    }
    // Zero drops the language in force, so the answer comes from the variables just set and not
    // from the previous case.
    win32::SetUILanguage(0);
    EXPECT_EQ(GetUserDefaultUILanguage(), c.language)
        << (c.values[0] ? c.values[0] : "-") << " " << (c.values[3] ? c.values[3] : "-");
    EXPECT_EQ(GetThreadUILanguage(), c.language);
  }
  EXPECT_EQ(GetUserDefaultLangID(), locale) << "the locale is a setting of its own";
}

TEST_F(UiLanguageTest, AThreadsLanguageIsItsOwn) {
  win32::SetUILanguage(0x0415);
  EXPECT_EQ(SetThreadUILanguage(0x0419), 0x0419);
  EXPECT_EQ(GetThreadUILanguage(), 0x0419);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0415);
  LANGID other = 0;
  // A new thread starts without a language of its own and gets the user's 0x0415, not its
  // creator's 0x0419. The join makes other readable without a race.
  std::thread([&] { other = GetThreadUILanguage(); }).join();
  EXPECT_EQ(other, 0x0415);
  // Zero removes the thread's own language, and the call answers the one now in force.
  EXPECT_EQ(SetThreadUILanguage(0), 0x0415);
  win32::SetUILanguage(0x0407);
  EXPECT_EQ(GetThreadUILanguage(), 0x0407) << "without its own it follows the user's";
}

}  // namespace
