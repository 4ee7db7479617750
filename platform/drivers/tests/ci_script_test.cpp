// The CI module script of hardware.ini: what is refused, and a module driven through its pages.
#include <cstring>

#include <gtest/gtest.h>

#include "ci_fixture.h"
#include "drivers/hardware_config.h"
#include "drivers/receiver_state.h"

namespace {

using namespace drivers;

// Six lines long, and the line numbers expected below count from that: a line added here shifts
// them all. CiModule=Test CAM refers to the section [CI Test CAM], and CiSlot=yes has to be there
// for a module to be accepted.
const std::string kReceiver = "[Receiver 1]\nName=Cable CI\nRow=21\nPath=bda\nCiSlot=yes\nCiModule=Test CAM\n";

TEST(CiScriptTest, MalformedScriptsAreRefusedWithLineAndKey) {
  struct Case {
    std::string text;
    int line;
    const char* key;
    const char* words;
  };
  const std::string head = kReceiver + "[CI Test CAM]\n";  // the section starts on line 7
  const Case cases[] = {
      {head + "PIN=12a4\nPage=m Kind=menu\n", 8, "PIN", "digits"},
      {head + "Slot=7\nPage=m Kind=menu\n", 8, "Slot", "1..4"},
      {head + "Page=m Kind=wheel\n", 8, "Page", "menu, list or enquiry"},
      {head + "Page=m Title=\"x\"\n", 8, "Page", "no Kind"},
      {head + "Page=m Kind=menu Items=\"a|b\" Next=x\n", 8, "Page", "unknown page \"x\""},
      {head + "Page=m Kind=menu\nPage=m Kind=list\n", 9, "Page", "given twice"},
      {head + "Page=p Kind=enquiry Accept=p Refuse=p\n", 8, "Page", "PIN="},
      {head + "PIN=1\nPage=p Kind=enquiry Accept=p\n", 9, "Page", "Accept and Refuse"},
      {head + "Colour=red\nPage=m Kind=menu\n", 8, "Colour", "unknown key"},
      {head, 7, "Page", "needs a page"},
      {kReceiver + "[CI Other]\nPage=m Kind=menu\n", 6, "CiModule", "no section [CI Test CAM]"},
      {"[Receiver 1]\nName=T\nRow=21\nPath=bda\nCiModule=Test CAM\n" + std::string(kTestCiModule), 5, "CiModule",
       "no CI slot"},
  };
  for (const auto& c : cases) {
    HardwareConfig cfg;
    ConfigError err;
    ASSERT_FALSE(ParseHardwareConfig(c.text, "hardware.ini", &cfg, &err)) << c.text;
    EXPECT_EQ(err.line, c.line) << err.Text();
    EXPECT_EQ(err.key, c.key) << err.Text();
    // Only a fragment of the message is compared, so its wording may change around these words.
    EXPECT_NE(err.message.find(c.words), std::string::npos) << err.Text();
    EXPECT_EQ(err.file, "hardware.ini");
  }
}

class CiModuleTest : public ::testing::Test {
 protected:
  // Index 0 picks the only receiver in the text. The parse is checked with EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  ReceiverState Make(const std::string& module) {
    auto cfg = std::make_shared<HardwareConfig>();
    ConfigError err;
    EXPECT_TRUE(ParseHardwareConfig(kReceiver + module, "hardware.ini", cfg.get(), &err)) << err.Text();
    return ReceiverState(cfg, 0);
  }
  // The block travels both ways: it carries the choice and the answer in, and AnswerCiMenu
  // replaces them with the page shown next. The call has to succeed even when the answer closes
  // the menu.
  static kxsdk::CiMenuBlock Choose(ReceiverState& s, uint32_t choice, const char* answer = "", uint32_t extra = 1) {
    kxsdk::CiMenuBlock b{};
    b.choice = choice;
    std::snprintf(b.answer, sizeof b.answer, "%s", answer);
    b.extra = extra;
    EXPECT_TRUE(s.AnswerCiMenu(&b));
    return b;
  }
};

TEST_F(CiModuleTest, TheScriptedPagesAnswersAndPinDriveTheModule) {
  ReceiverState s = Make(kTestCiModule);
  kxsdk::CiInfo info;
  ASSERT_TRUE(s.CiInfo(&info));
  EXPECT_STREQ(info.menuString, "Sarno CAM");
  ASSERT_TRUE(s.EnterCiMenu());
  kxsdk::CiMenuBlock b{};
  ASSERT_TRUE(s.ReadCiMenu(&b));
  EXPECT_EQ(b.kind, kxsdk::kCiShowMenu);
  EXPECT_EQ(b.itemCount, 3u);
  EXPECT_STREQ(b.items[2], "Parental PIN");
  EXPECT_STREQ(Choose(s, 1).title, "Module information");
  EXPECT_STREQ(Choose(s, 0).title, "Sarno CAM") << "a list goes back to the main menu";
  EXPECT_STREQ(Choose(s, 7).title, "Sarno CAM") << "an item the menu lacks leaves it shown";
  // Choices count from 1 and items from 0, so choice 3 is items[2], "Parental PIN".
  b = Choose(s, 3);
  EXPECT_EQ(b.kind, kxsdk::kCiShowEnquiry);
  EXPECT_STREQ(b.prompt, "Enter your PIN");
  EXPECT_EQ(b.answerLength, 4u);
  // On an enquiry the text counts and not the choice: 9999 differs from the script's 1234 and
  // leads to the Refuse page.
  EXPECT_STREQ(Choose(s, 0, "9999").subtitle, "Wrong PIN");
  Choose(s, 0);
  Choose(s, 3);
  EXPECT_STREQ(Choose(s, 0, "1234").subtitle, "PIN accepted");
  Choose(s, 0);
  Choose(s, 0);  // back on the main menu closes the dialogue
  EXPECT_FALSE(s.Ci().menuOpen);
  // Menu and list choices are logged as "item N" and enquiry answers as their bare text. Item 7 is
  // logged too, although the menu has no such item.
  EXPECT_EQ(s.Ci().answers, (std::vector<std::string>{"item 1", "item 0", "item 7", "item 3", "9999", "item 0",
                                                       "item 3", "1234", "item 0", "item 0"}));
}

TEST_F(CiModuleTest, ATestSetsItsOwnScriptAndAnEmptySlotHasNoModule) {
  ReceiverState s = Make(kTestCiModule);
  CiModuleState ci = s.Ci();
  // The edits go into a copy of the script, which takes effect only with SetCi.
  auto script = std::make_shared<CiScript>(*ci.script);
  script->name = "Other CAM";
  script->pin = "0000";
  // Only the main menu is kept, so its links to the dropped pages must be replaced as well.
  script->pages.resize(1);
  script->pages[0].items = {"Enter PIN"};
  script->pages[0].next = {"pin"};
  CiScriptPage pin;
  pin.id = "pin";
  pin.kind = CiScriptPage::kEnquiry;
  // "close" names no page of this script and ends the dialogue, while refuse points back to the
  // enquiry itself, so a wrong PIN simply asks again.
  pin.accept = "close";
  pin.refuse = "pin";
  script->pages.push_back(pin);
  ci.script = script;
  s.SetCi(ci);
  kxsdk::CiInfo info;
  ASSERT_TRUE(s.CiInfo(&info));
  EXPECT_STREQ(info.menuString, "Other CAM");
  ASSERT_TRUE(s.EnterCiMenu());
  EXPECT_EQ(Choose(s, 1).kind, kxsdk::kCiShowEnquiry);
  EXPECT_EQ(Choose(s, 0, "1234").kind, kxsdk::kCiShowEnquiry) << "the built-in PIN means nothing to this module";
  Choose(s, 0, "0000");
  EXPECT_FALSE(s.Ci().menuOpen);

  // A slot without a CiModule line is a valid configuration: it parses, reports that no module is
  // present and opens no menu.
  auto cfg = std::make_shared<HardwareConfig>();
  ConfigError err;
  ASSERT_TRUE(ParseHardwareConfig("[Receiver 1]\nName=T\nRow=21\nPath=bda\nCiSlot=yes\n", "h", cfg.get(), &err));
  ReceiverState empty(cfg, 0);
  EXPECT_EQ(empty.CiStatus(), kxsdk::kCiNoModule);
  EXPECT_FALSE(empty.EnterCiMenu());
}

}  // namespace
