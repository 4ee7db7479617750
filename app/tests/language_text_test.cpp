/*
 * Checks two readers of a language file: GetLanguageText looks up a single key, while
 * LoadDialogTexts gathers a dialog's caption and its control texts by id. The fixture writes a
 * file of awkward lines before each of its tests, and the two readers treat repeated keys
 * differently: the lookup takes the first match, the dialog loader the last. The final test runs
 * without the fixture and looks up keys in a copy of the program's English file.
 */
#include "app/LanguageText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/LanguageKeys.h"
#include "sarn/temp_home.h"

namespace {

const char kFile[] = "C:\\Language\\Test.txt";

class LanguageTextTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    home_.Write("Language/Test.txt",
                "String69=Stop the recording?\r\n"
                "string69=second line with the same key\r\n"
                "Empty=\r\n"
                "Empty=later value\r\n"
                "Blank =with a blank\r\n"
                "Two=a=b\r\n"
                "no equals sign\r\n"
                "Spaces=  kept  \r\n"
                "Dialog1=Caption one\r\n"
                "Dialog12=Caption twelve\r\n"
                "Dialog1 =Caption one again\r\n"
                "Ok=Fine\r\n"
                "Cancel2=Stop\r\n"
                "PageTitle=not a dialog text\r\n"
                "1001=First\r\n"
                "1001=First again\r\n"
                "1002=\r\n"
                "0=zero\r\n"
                "-5=negative\r\n"
                "Last=no line end");
  }
};

TEST_F(LanguageTextTest, FirstKeyThatMatchesWithoutRegardToCase) {
  const struct {
    const char* key;
    const char* want;
  } cases[] = {
      {"String69", "Stop the recording?"},
      {"STRING69", "Stop the recording?"},
      {"Empty", ""},  // the first match ends the search, even when empty
      {"Blank", ""},  // the key part keeps its blank
      {"Blank ", "with a blank"},
      {"Two", "a=b"},
      {"Spaces", "  kept  "},
      {"Last", "no line end"},
      {"Missing", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(GetLanguageText(kFile, c.key), c.want) << c.key;
  // A file that does not exist reads like a missing key, so the result alone cannot tell the two
  // apart.
  EXPECT_STREQ(GetLanguageText("C:\\Language\\None.txt", "String69"), "");
}

TEST_F(LanguageTextTest, DialogTextsTakeTheLastLineAndTheirOwnCaption) {
  // The winning caption line is "Dialog1 =", so the blank before the equals sign is ignored here,
  // although GetLanguageText treats "Blank" and "Blank " as different keys.
  DialogTexts one = LoadDialogTexts(kFile, "Dialog1");
  EXPECT_TRUE(one.hasCaption);
  EXPECT_STREQ(one.caption, "Caption one again");  // not "Dialog12"'s caption
  EXPECT_STREQ(one.controls[1], "Fine");
  EXPECT_STREQ(one.controls[2], "Stop");
  EXPECT_STREQ(one.controls[1001], "First again");
  EXPECT_EQ(one.controls.count(1002), 0u);  // empty values are skipped
  EXPECT_EQ(one.controls.count(0), 0u);
  // The three are 1 from "Ok", 2 from "Cancel2" and 1001; "-5" and "PageTitle" add no entry.
  EXPECT_EQ(one.controls.size(), 3u);

  EXPECT_STREQ(LoadDialogTexts(kFile, "Dialog12").caption, "Caption twelve");
  EXPECT_FALSE(LoadDialogTexts(kFile, "Dialog0").hasCaption);
  EXPECT_TRUE(LoadDialogTexts("C:\\Language\\None.txt", "Dialog0").controls.empty());
}

TEST_F(LanguageTextTest, ExitKeysSetCancelOnlyWhenAsked) {
  home_.Write("Language/Test.txt", "Cancel=Cancel\r\nExit=Close\r\nExitAll=Leave\r\n");
  // Without the third argument "Exit" and "ExitAll" are passed over, so id 2 keeps the text of
  // "Cancel".
  EXPECT_STREQ(LoadDialogTexts(kFile, "Dialog1").controls[2], "Cancel");
  EXPECT_STREQ(LoadDialogTexts(kFile, "Dialog1", true).controls[2], "Leave");  // the last line wins
}

TEST(EnglishLanguageFile, HoldsEveryKeyTheFrameAsksFor) {
  std::ifstream f(std::string(SARN_RESOURCE_DIR) + "/home/Language/English.txt", std::ios::binary);
  ASSERT_TRUE(f.good());
  std::stringstream text;
  text << f.rdbuf();
  sarn::test::TempHome home;
  // The lookup takes a "C:\\" path, which leads into the test's home, so the file is copied there
  // first.
  home.Write("Language/English.txt", text.str());
  const std::string file = "C:\\Language\\English.txt";
  std::vector<std::string> keys = {kLangAboutCaption, kLangWrongPassword, "Ok", "Cancel",
                                   std::to_string(kIdAboutProgramName)};
  for (int k = 1; k <= 12; ++k) keys.push_back(kLangClassPrefix + std::to_string(k));
  // An empty value fails just as a missing key does.
  for (const std::string& key : keys) EXPECT_FALSE(GetLanguageText(file.c_str(), key.c_str()).IsEmpty()) << key;
}

}  // namespace
