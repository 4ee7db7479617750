// The number entry: digits build a channel number in the limited and the
// direct mode, the record found plays "RemoteControlDelay" seconds after the
// last digit on the virtual clock, and Esc, Delete and the five-second end
// abandon it.
#include "channel_keys_frame.h"

#include "skin/SkinDialog.h"
#include "win32/input.h"

namespace {

using apptest::ChannelKeysTest;
using Calls = std::vector<std::string>;

class NumberEntryTest : public ChannelKeysTest {
 protected:
  void SetUp() override {
    ChannelKeysTest::SetUp();
    frame_.m_pFavoriteList = List({{1, "One", kSourceTerrestrial},
                                   {12, "Twelve", kSourceTerrestrial},
                                   {3, "Three", kSourceCable},
                                   {99, "Last", kSourceSatellite}});
    frame_.m_pAnalogList = List({{1, "Ana1", kSourceAnalog}, {100, "Ana100", kSourceAnalog}});
    Playing(frame_.m_pFavoriteList, 3);
    frame_.m_nRemoteControlDelay = 2;
  }
};

TEST_F(NumberEntryTest, DigitsChooseANumberInEachMode) {
  const struct {
    const char* what;
    int lcn;
    int currentKind;  // of the program playing, the panel hidden
    const char* keys;
    std::vector<int> chosen;  // after each key
    std::vector<std::string> shown;
  } cases[] = {
      // Up to the highest favourite number 99 a number grows; above it a digit starts again.
      {"limited", 0, kSourceCable, "123", {1, 12, 3}, {"1", "12", "3"}},
      {"limited, keypad", 0, kSourceCable, "\x61\x62", {1, 12}, {"1", "12"}},
      // Analog or FM playing, or channel numbers of the names: up to 999.
      {"direct, analog playing", 0, kSourceAnalog, "1000", {1, 10, 100, 0}, {"1", "10", "100", "0"}},
      {"direct, FM playing", 0, kSourceFM, "9999", {9, 99, 999, 9}, {"9", "99", "999", "9"}},
      {"direct, channel numbers", 1, kSourceCable, "4567", {4, 45, 456, 7}, {"4", "45", "456", "7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame_.m_nLcnSelect = c.lcn;
    frame_.m_currentProgram.kind = c.currentKind;
    frame_.ProcessDigitKey(27);  // Esc: a fresh entry
    for (size_t i = 0; i < c.chosen.size(); ++i) {
      frame_.ProcessDigitKey(static_cast<UINT>(static_cast<unsigned char>(c.keys[i])));
      EXPECT_EQ(frame_.m_nChosenNumber, c.chosen[i]) << "key " << i;
      EXPECT_EQ(Message(), c.shown[i]) << "key " << i;
      EXPECT_TRUE(frame_.m_bDigitEntry);
    }
  }
}

TEST_F(NumberEntryTest, WithThePanelShownTheCategoryCountDecidesARestart) {
  ASSERT_NE(OpenPanel(2), nullptr);
  frame_.m_nFavoriteCount[4] = 3;  // three free programs
  Digits("6");
  EXPECT_EQ(frame_.m_nChosenNumber, 6);
  Digits("7");  // 67: within the highest favourite number 99
  EXPECT_EQ(frame_.m_nChosenNumber, 67);
  Digits("8");  // 678 is above 99 and 8 above the three free programs: 67 stays
  EXPECT_EQ(frame_.m_nChosenNumber, 67);
  EXPECT_EQ(Message(), "678");
  Digits("2");  // 6782: 2 is within the count, the entry starts again
  EXPECT_EQ(frame_.m_nChosenNumber, 2);
  EXPECT_EQ(Message(), "2");
  // Digits that cannot start the entry again: the typed number grows, but never wraps.
  frame_.m_nFavoriteCount[4] = 0;
  for (int i = 0; i < 12; ++i) {
    Digits("9");
    EXPECT_LE(frame_.m_uTypedNumber, 999999999u) << i;
    EXPECT_EQ(Message(), std::to_string(frame_.m_uTypedNumber)) << i;
    EXPECT_LE(frame_.m_nChosenNumber, 99) << i;
  }
}

TEST_F(NumberEntryTest, TheFoundRecordPlaysOnceAfterTheDelay) {
  Digits("1");
  mfc::test::AdvanceAndPump(1500, 100);
  Digits("2");  // restarts both timers
  mfc::test::AdvanceAndPump(1900, 100);
  EXPECT_TRUE(frame_.calls.empty());
  mfc::test::AdvanceAndPump(200, 100);
  EXPECT_EQ(frame_.calls, (Calls{"play 12 Twelve"}));
  EXPECT_FALSE(frame_.m_bDigitEntry);
  EXPECT_EQ(frame_.m_uTypedNumber, 0u);
  mfc::test::AdvanceAndPump(6000, 500);  // the entry's end has nothing left to do
  EXPECT_EQ(frame_.calls, (Calls{"play 12 Twelve"}));
}

TEST_F(NumberEntryTest, EntriesThatEndWithoutPlaying) {
  const struct {
    const char* what;
    int delay;          // "RemoteControlDelay"
    int state;          // of the current device
    const char* keys;   // digits, then Esc (\x1b) or Delete (.)
    Calls calls;        // after six seconds
    const char* shown;  // the message line then
  } cases[] = {
      // 1 is found, 19 is not: the delay ends the entry with a blank line instead of playing 1.
      {"number without a record", 2, 1, "19", {}, " "},
      {"Esc", 2, 1, "12\x1b", {}, " "},
      // Delete puts the playing channel back on the control panel at once.
      {"Delete", 2, 1, "12.", {"panel 3 Three"}, " "},
      // A delay beyond the entry's five seconds: the end restores the panel, the record still plays.
      {"end before the delay", 7, 1, "12", {"panel 3 Three", "play 12 Twelve"}, "12"},
      {"end during file playback", 7, 5, "3", {"play 3 Three"}, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame_.calls.clear();
    frame_.m_nRemoteControlDelay = c.delay;
    devices_.states[0] = c.state;
    for (const char* k = c.keys; *k; ++k) frame_.ProcessDigitKey(*k == '.' ? 46u : static_cast<UINT>(*k));
    mfc::test::AdvanceAndPump(8000, 250);
    EXPECT_EQ(frame_.calls, c.calls);
    EXPECT_EQ(Message(), c.shown);
    EXPECT_FALSE(frame_.m_bDigitEntry);
  }
}

TEST_F(NumberEntryTest, NoEntryDuringFilePlaybackOrAChange) {
  for (auto [state, mode] : {std::pair{0, 1}, {5, 3}, {3, 4}}) {
    devices_.states[0] = state;
    devices_.playModes[0] = mode;
    Digits("1");
    EXPECT_EQ(frame_.m_uTypedNumber, 0u) << state;
    EXPECT_FALSE(frame_.m_bDigitEntry) << state;
  }
}

TEST_F(NumberEntryTest, AnAnalogNumberLeavesTheTimeShiftFirst) {
  Playing(frame_.m_pAnalogList, 1);
  devices_.states[0] = 7;
  Digits("100");
  mfc::test::AdvanceAndPump(2100, 100);
  EXPECT_EQ(frame_.calls, (Calls{"stop", "play 100 Ana100"}));
}

TEST_F(NumberEntryTest, KeysOfTheFrameAndOfSkinnedWindowsReachTheEntry) {
  frame_.SendMessage(WM_KEYDOWN, VK_NUMPAD1, 0);
  frame_.SendMessage(WM_KEYDOWN, 'A', 0);  // not a digit: nothing
  ASSERT_TRUE(skin::Frame().processDigitKey);
  skin::Frame().processDigitKey('2');
  EXPECT_EQ(frame_.m_nChosenNumber, 12);
  mfc::test::AdvanceAndPump(2100, 100);
  EXPECT_EQ(frame_.calls, (Calls{"play 12 Twelve"}));
}

TEST_F(NumberEntryTest, TypedNumbersFindTheirRecords) {
  frame_.m_pFavoriteList->pNext->pNext->pNext->pNext = List({{7, "005 Cable", kSourceCable},
                                                             {8, "005 Heide", kSourceTerrestrial},
                                                             {9, "Sat News", kSourceSatellite, 101, 1}});
  const struct {
    const char* what;
    bool panel;
    int category;  // the panel's; hidden: the program playing decides
    int lcn;
    int number;
    const char* found;  // name, or null
  } cases[] = {
      {"favourite", false, 0, 0, 12, "Twelve"},
      {"analog playing", false, 0, 0, 100, "Ana100"},
      {"channel number of the name", false, 0, 1, 5, "005 Heide"},  // not the cable service
      {"no channel number on cable", false, 0, 1, 7, nullptr},
      {"the panel's pay category", true, 1, 0, 9, "Sat News"},
      {"not in the pay category", true, 1, 0, 12, nullptr},
      {"terrestrial category", true, 7, 0, 1, "One"},
      {"analog category", true, 8, 0, 100, "Ana100"},
      {"category 9", true, 9, 0, 12, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.panel && !panel_) {
      ASSERT_NE(OpenPanel(2), nullptr);
    }
    if (!c.panel) frame_.m_currentProgram.kind = c.number == 100 ? kSourceAnalog : kSourceCable;
    if (panel_) panel_->ShowWindow(c.panel ? SW_SHOW : SW_HIDE);
    frame_.m_nLcnSelect = c.lcn;
    ProgramRecord* found = frame_.FindTypedProgram(c.number, c.category);
    if (!c.found) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, c.found);
  }
  // The AV inputs of the analog category are records of their own for the caller.
  frame_.m_nAvDevice = 2;
  for (auto [number, name] : {std::pair{998, "S-VIDEO"}, {999, "Composite"}}) {
    std::unique_ptr<ProgramRecord> input(frame_.FindTypedProgram(number, 8));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->kind, kSourceAnalog);
    EXPECT_EQ(input->number, number);
    EXPECT_EQ(input->analogChannel, number);
    EXPECT_EQ(input->checked, 1);
    EXPECT_STREQ(input->name, name);
    EXPECT_EQ(input->deviceIndex, 2);
  }
}

}  // namespace
