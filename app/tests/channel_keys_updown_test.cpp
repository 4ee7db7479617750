// Channel Up and Down step through the list the user sees into the pending
// program, wrapping at its ends, and the change timer plays only the last
// press's program; the arrow keys move the channel list's selection.
#include "channel_keys_frame.h"

namespace {

using apptest::ChannelKeysTest;
using apptest::EnableUi;
using apptest::Row;
using Calls = std::vector<std::string>;

struct Step {
  const char* what;
  int kind;  // of the program playing
  int playing;
  bool up;
  int next;  // 0: nothing plays
};

class ChannelUpDownTest : public ChannelKeysTest {
 protected:
  void SetUp() override {
    ChannelKeysTest::SetUp();
    // Number order differs from list order and from name order.
    frame_.m_pFavoriteList = List({{4, "delta", kSourceTerrestrial},
                                   {1, "Alpha", kSourceTerrestrial},
                                   {7, "charlie", kSourceTerrestrial},
                                   {2, "Bravo", kSourceCable, 0}});
    frame_.m_bAnalogList = TRUE;
    frame_.m_pAnalogList = List({{5, "Ana5", kSourceAnalog}, {6, "Ana6", kSourceAnalog}, {8, "Ana8", kSourceAnalog}});
    frame_.m_pFmList = List({{3, "Fm3", kSourceFM}, {9, "Fm9", kSourceFM}});
  }
  // Presses a key and lets the change timer play; the number played, or 0.
  int Press(bool up) {
    frame_.calls.clear();
    if (up) frame_.OnChannelUp();
    else frame_.OnChannelDown();
    mfc::test::AdvanceAndPump(1000, 100);
    return frame_.calls.empty() ? 0 : frame_.m_pendingProgram.number;
  }
  template <size_t N>
  void ExpectSteps(const Step (&cases)[N]) {
    for (const Step& c : cases) {
      SCOPED_TRACE(c.what);
      Playing(ListOf(c.kind), c.playing);
      EXPECT_EQ(Press(c.up), c.next);
    }
  }
  ProgramNode* ListOf(int kind) {
    return kind == kSourceAnalog ? frame_.m_pAnalogList : kind == kSourceFM ? frame_.m_pFmList : frame_.m_pFavoriteList;
  }
};

TEST_F(ChannelUpDownTest, WithoutTheChannelListTheKeysFollowTheListOrder) {
  const Step cases[] = {
      {"favourites, up", kSourceTerrestrial, 1, true, 7},
      {"favourites, up from the last", kSourceCable, 2, true, 4},
      {"favourites, down from the first", kSourceTerrestrial, 4, false, 2},
      {"analog, up from the last", kSourceAnalog, 8, true, 5},
      {"analog, down from the first", kSourceAnalog, 5, false, 8},
      {"FM, up from the last", kSourceFM, 9, true, 3},
      {"FM, down", kSourceFM, 9, false, 3},
  };
  ExpectSteps(cases);
}

TEST_F(ChannelUpDownTest, TerrestrialProgramsStepByNameWhenTheListIsSortedSo) {
  frame_.m_nAscendTimes = 2;
  // Names: Alpha 1, Bravo 2 (cable), charlie 7, delta 4 - compared without case.
  const Step cases[] = {
      {"up", kSourceTerrestrial, 1, true, 2},
      {"up from the last name", kSourceTerrestrial, 4, true, 1},
      {"down", kSourceTerrestrial, 7, false, 2},
      {"down from the first name", kSourceTerrestrial, 1, false, 4},
  };
  ExpectSteps(cases);
  // Cable programs keep the list order.
  Playing(frame_.m_pFavoriteList, 2);
  EXPECT_EQ(Press(true), 4);
}

TEST_F(ChannelUpDownTest, WithTheChannelListTheKeysFollowItsRows) {
  const struct {
    const char* what;
    int category;
    int kind;
    int playing;
    bool up;
    int next;
  } cases[] = {
      // Rows in number order: 1, 4, 7 (terrestrial), 1, 2, 4, 7 (free).
      {"terrestrial, up from the last row", 7, kSourceTerrestrial, 7, true, 1},
      {"terrestrial, down from the first row", 7, kSourceTerrestrial, 1, false, 7},
      {"free, up", 2, kSourceTerrestrial, 1, true, 2},
      // Analog rows 5, 6, 8, then S-VIDEO 998 and Composite 999.
      {"analog, up from the last channel skips the AV inputs", 8, kSourceAnalog, 8, true, 5},
      {"analog, down from the first row skips them too", 8, kSourceAnalog, 5, false, 8},
      {"analog, up", 8, kSourceAnalog, 5, true, 6},
      // FM rows 3, 9.
      {"FM, up from the last row", 10, kSourceFM, 9, true, 3},
      {"FM, down from the first row", 10, kSourceFM, 3, false, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(OpenPanel(c.category), nullptr);
    Playing(ListOf(c.kind), c.playing);
    EXPECT_EQ(Press(c.up), c.next);
    EXPECT_EQ(frame_.calls, (Calls{"play " + std::to_string(c.next) + " " + frame_.m_pendingProgram.name}));
    CProgramListCtrl* list = panel_->GetVisibleList();
    ASSERT_NE(list, nullptr);
    if (c.category != 10) {
      EXPECT_EQ(std::atoi(list->GetItemText(SelectedRow(), 1)), c.next) << "the row follows";
    }
    panel_->DestroyWindow();
  }
}

TEST_F(ChannelUpDownTest, TheListOfTheDevicesCategoryIsBroughtBackFirst) {
  ASSERT_NE(OpenPanel(2), nullptr);
  devices_.deviceProgramIndex = 7;  // the program was started from the terrestrial list
  Playing(frame_.m_pFavoriteList, 7);
  // The re-creation is only recorded: the terrestrial rows stay as filled, 4, 1, 7.
  EXPECT_EQ(Press(true), 4);
  EXPECT_EQ(frame_.calls, (Calls{"recreate 7", "play 4 delta"}));
  EXPECT_EQ(frame_.m_nBroadcastMode, 7);
  EXPECT_EQ(Press(false), 7);
  EXPECT_EQ(frame_.calls, (Calls{"recreate 7", "play 7 charlie"}));
}

ProgramRecord Gone() {
  ProgramRecord r{};
  r.number = 50;
  r.kind = kSourceTerrestrial;
  return r;
}

TEST_F(ChannelUpDownTest, KeysThatFindNothingPlayNothing) {
  const struct {
    const char* what;
    ProgramRecord playing;
  } cases[] = {
      {"S-VIDEO", programlist::AvInputRecord(998, 0, 1, 0)},
      {"Composite", programlist::AvInputRecord(999, 0, 1, 0)},
      {"a number in no list", Gone()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame_.m_currentProgram = c.playing;
    frame_.m_pendingProgram = c.playing;
    EXPECT_EQ(Press(true), 0);
    EXPECT_EQ(Press(false), 0);
  }
  // An analog channel never steps into a digital one.
  ASSERT_NE(OpenPanel(2), nullptr);
  Playing(frame_.m_pAnalogList, 5);
  frame_.m_pendingProgram.number = 4;
  EXPECT_EQ(Press(true), 0);
}

TEST_F(ChannelUpDownTest, RepeatedPressesPlayOnlyTheLastProgramOnce) {
  Playing(frame_.m_pFavoriteList, 4);
  for (int press = 0; press < 5; ++press) {
    frame_.OnChannelUp();
    mfc::test::AdvanceAndPump(200, 100);
  }
  EXPECT_TRUE(frame_.calls.empty());
  EXPECT_EQ(frame_.m_pendingProgram.number, 1);  // 4 -> 1 -> 7 -> 2 -> 4 -> 1
  mfc::test::AdvanceAndPump(700, 100);
  EXPECT_TRUE(frame_.calls.empty());
  mfc::test::AdvanceAndPump(100, 100);
  EXPECT_EQ(frame_.calls, (Calls{"play 1 Alpha"}));
  mfc::test::AdvanceAndPump(3000, 500);
  EXPECT_EQ(frame_.calls.size(), 1u);
}

TEST_F(ChannelUpDownTest, ArrowKeysMoveTheChannelListsSelection) {
  ASSERT_NE(OpenPanel(2), nullptr);  // rows 1, 2, 4, 7
  const struct {
    UINT command;
    int row;
  } steps[] = {{32840, 1}, {32840, 2}, {32839, 1}, {32839, 0}, {32839, 3}, {32837, 3}, {32838, 3}, {32840, 0}};
  for (const auto& s : steps) {
    frame_.SendMessage(WM_COMMAND, s.command, 0);
    EXPECT_EQ(SelectedRow(), s.row) << s.command;
  }
  panel_->ShowWindow(SW_HIDE);  // a hidden list keeps its selection
  frame_.SendMessage(WM_COMMAND, 32840, 0);
  EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(ChannelUpDownTest, ChannelKeysAreOffWhileAFileOrTimeShiftPlays) {
  for (int state = 0; state <= 12; ++state) {
    devices_.states[0] = state;
    EnableUi upDown, last;
    frame_.OnUpdateChannelUpDown(&upDown);
    frame_.OnUpdateLastChannel(&last);
    EXPECT_EQ(upDown.enabled == FALSE, state >= 3 && state <= 11) << state;
    EXPECT_FALSE(last.enabled) << "five receivers: Last Channel is off in every state";
  }
  frame_.m_pDeviceManager = nullptr;  // no receivers yet: idle
  EnableUi last;
  frame_.OnUpdateLastChannel(&last);
  EXPECT_TRUE(last.enabled);
}

}  // namespace
