// The user's locale from the settings and what the user's hive shows of it:
// the country's telephone code ("iCountry") and the nation ("Geo" "Nation").
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "sarn/temp_home.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace {

// Listed from strongest to weakest, which is the order the cases below expect. The fixture's
// arrays and the values in the cases use the same indexes, so a change here must be made there
// too.
constexpr const char* kVars[] = {"LC_ALL", "LC_TELEPHONE", "LANG"};
constexpr char kInternational[] = "Control Panel\\International";
constexpr char kGeo[] = "Control Panel\\International\\Geo";

// Environment variables and the chosen locale belong to the whole process, so the fixture puts
// both back after each test.
class RegionalSettingsTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    // The text is copied because a later setenv may invalidate the pointer from getenv. had_ keeps
    // a variable that was set to nothing apart from one that was not set.
    for (int i = 0; i < 3; ++i)
      if (const char* v = std::getenv(kVars[i])) saved_[i] = v, had_[i] = true;
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      if (had_[i])
        setenv(kVars[i], saved_[i].c_str(), 1);
      else
        unsetenv(kVars[i]);
    }
    // Returns to the locale of the variables, so it has to follow their restoring; the reload then
    // lets the hive show that locale.
    win32::SetLocale(0);
    win32::ReloadRegistry();
  }
  // A string value of HKEY_CURRENT_USER, or "<error N>".
  static std::string UserString(const char* key, const char* name) {
    HKEY k = nullptr;
    LSTATUS e = RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k);
    if (e != ERROR_SUCCESS) return "<error " + std::to_string(e) + ">";
    // Zeroed, so a value stored without a NUL still ends inside the buffer if it is shorter than
    // that.
    char buf[32] = {};
    DWORD size = sizeof buf, type = 0;
    e = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    if (e != ERROR_SUCCESS) return "<error " + std::to_string(e) + ">";
    return type == REG_SZ ? std::string(buf) : "<type " + std::to_string(type) + ">";
  }
  std::string saved_[3];
  bool had_[3] = {};
};

TEST_F(RegionalSettingsTest, TheUsersHiveShowsTheCountryOfTheLocaleVariables) {
  const struct {
    const char* values[3];  // as kVars, null for unset
    LCID locale;
    const char *code, *nation;
  } cases[] = {
      {{nullptr, nullptr, "de_DE.UTF-8"}, 0x0407, "49", "94"},
      {{nullptr, "en_GB.UTF-8", "de_DE.UTF-8"}, 0x0809, "44", "242"},  // LC_TELEPHONE before LANG
      {{"fr_FR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}, 0x040C, "33", "84"},  // LC_ALL before both
      {{"", "", "en_CA.UTF-8"}, 0x1009, "2", "39"},                           // empty ones are not set
      {{nullptr, nullptr, "C.UTF-8"}, 0x0409, "1", "244"},
      {{nullptr, nullptr, nullptr}, 0x0409, "1", "244"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values[2] ? c.values[2] : "-");
    for (int i = 0; i < 3; ++i) {
      if (c.values[i])
        setenv(kVars[i], c.values[i], 1);
      else
        unsetenv(kVars[i]);
    }
    // Both calls are needed after the variables change: the first drops the locale in force, the
    // second lets the hive take its values from the new one.
    win32::SetLocale(0);
    win32::ReloadRegistry();
    EXPECT_EQ(GetUserDefaultLCID(), c.locale);
    EXPECT_EQ(UserString(kInternational, "iCountry"), c.code);
    EXPECT_EQ(UserString(kGeo, "Nation"), c.nation);
  }
}

TEST_F(RegionalSettingsTest, AValueOfTheHivesOwnStandsAndTheLocalesAreNeverSaved) {
  ASSERT_TRUE(win32::SetLocale(0x0413));
  win32::ReloadRegistry();
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kInternational, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const char own[] = "358";
  // Written in other case than it is read, and it must still hide the country code that the locale
  // would supply. The nation next to it keeps following the locale.
  ASSERT_EQ(RegSetValueExA(k, "ICOUNTRY", 0, REG_SZ, reinterpret_cast<const BYTE*>(own), sizeof own), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(UserString(kInternational, "iCountry"), "358");
  EXPECT_EQ(UserString(kGeo, "Nation"), "176");

  // Reads the saved file itself: what was set by hand must be in it, while the nation, which only
  // comes from the locale, must not. Once saved, it would no longer change with the locale.
  std::ifstream in(win32::RegistryHivePath(HKEY_CURRENT_USER));
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("358"), std::string::npos);
  EXPECT_EQ(saved.find("Nation"), std::string::npos) << saved;

  // Read again under another locale: the value of its own stays, the nation follows.
  ASSERT_TRUE(win32::SetLocale(0x0407));
  win32::ReloadRegistry();
  EXPECT_EQ(UserString(kInternational, "iCountry"), "358");
  EXPECT_EQ(UserString(kGeo, "Nation"), "94");
}

}  // namespace
