// A double click on a row plays its channel through the frame: what the frame
// is asked to stop, end and play in each device state, and what the user is
// asked first.
#include "ProgramListFixture.h"

namespace {

using namespace programlist;

// Double-clicks rows and checks the sequence of requests that reaches the frame. The test frame
// writes its requests as text into calls, the fixture keeps the questions put to the user in
// asked_, and Answer supplies the reply. The outcome depends on the device state, on the frame's
// current programme and on the row's kind, so the tests set these first and clear the record
// before the click. RowOf turns a channel number into a row, because the display order differs
// from the list order.
class ProgramListPlayTest : public listtest::ProgramListTest {
 protected:
  void SetUp() override {
    ProgramListTest::SetUp();
    // Zeta and Zeta Two share a transponder; Zeta plays.
    frame_->m_pFavoriteList = List({{5, "Zeta", kSourceSatellite, 101, 0, "News", 11000},
                                    {2, "alpha", kSourceCable, 0, 0, "Music", 300},
                                    {1, "Beta", kSourceSatellite, 102, 0, "Sport", 12000},
                                    {6, "Zeta Two", kSourceSatellite, 103, 0, "News", 11000}});
    frame_->m_bAnalogList = TRUE;
    frame_->m_pAnalogList = List({{3, "Ana3", kSourceAnalog, 1, 0, "", 0}});
    frame_->m_pFmList = List({{7, "Radio", kSourceFM, 0, 0, "", 98500000}});
    // Copies just the ProgramRecord part of the list's head node, so Zeta must stay first in the
    // list above. The later cases measure against its key 11000, which Zeta Two shares.
    static_cast<ProgramRecord&>(frame_->m_currentProgram) = *frame_->m_pFavoriteList;
    frame_->m_nBroadcastMode = 2;
    // A fatal failure in SetUp keeps the test body from running, so the tests can use panel_
    // without checking it.
    ASSERT_NE(Open(), nullptr);
  }
  int RowOf(const std::string& number) const {
    std::vector<std::string> numbers = Rows(1);
    for (size_t i = 0; i < numbers.size(); ++i)
      if (numbers[i] == number) return static_cast<int>(i);
    // A function that returns a value cannot use a fatal assertion, so the failure is recorded and
    // row 0 is returned to let the test go on.
    ADD_FAILURE() << "no row " << number;
    return 0;
  }
  using Calls = std::vector<std::string>;
};

TEST_F(ProgramListPlayTest, FavouriteRowsByDeviceState) {
  // Rows of category 2: 1 Beta, 2 alpha, 5 Zeta (playing), 6 Zeta Two (Zeta's transponder).
  struct Case {
    const char* what;
    // As the cases use them: 0 changing, 1 live, 2 idle, 4 recording, 5 file playback, 6 time
    // shift paused, 7 time shift playing.
    int state;
    const char* number;
    int answer;  // 0: no question expected
    // The order matters. After Yes during a recording, the recording is finished, the state goes
    // to 1 and only then is the new channel played. File playback and time shift need a stop
    // instead.
    Calls calls;
    const char* asked;
  } cases[] = {
      {"live", 1, "1", 0, {"play 1 Beta"}, ""},
      {"idle", 2, "2", 0, {"play 2 alpha"}, ""},
      {"changing", 0, "1", 0, {}, ""},
      {"file playback", 5, "1", 0, {"stop", "play 1 Beta"}, ""},
      {"recording, same transponder", 4, "6", 0, {"play 6 Zeta Two"}, ""},
      {"recording, the recorded channel", 4, "5", 0, {}, ""},
      {"recording, elsewhere, No", 4, "1", IDNO, {}, "Stop the recording? [No]"},
      {"recording, elsewhere, Yes", 4, "1", IDYES, {"finish -1", "state 1", "play 1 Beta"}, "Stop the recording? [No]"},
      {"time shift playing, No", 7, "1", IDNO, {}, "Leave time shift?"},
      {"time shift paused, Yes", 6, "1", IDYES, {"stop", "play 1 Beta"}, "Leave time shift?"},
  };
  // The frame is reused, so its state, record and flag are reset for each case. The recording
  // cases still compare with Zeta although earlier cases asked for other channels: number 6 shares
  // key 11000 and plays without a question, number 1 has 12000 and asks.
  for (const Case& c : cases) {
    frame_->calls.clear();
    frame_->state = c.state;
    frame_->m_bChannelChangeRunning = FALSE;
    asked_.clear();
    if (c.answer) Answer(c.answer);
    DoubleClick(RowOf(c.number));
    EXPECT_EQ(frame_->calls, c.calls) << c.what;
    EXPECT_EQ(asked_, c.asked[0] ? std::vector<std::string>{c.asked} : std::vector<std::string>{}) << c.what;
    // The flag must be down again on the paths that play nothing too, such as a refused question.
    EXPECT_FALSE(frame_->m_bChannelChangeRunning) << c.what;
    EXPECT_TRUE(frame_->m_bListSelection) << c.what;
    // The double click had selected Beta; after No during a recording the selection returns to the
    // channel that still plays.
    if (c.answer == IDNO && c.state == 4) {
      EXPECT_EQ(Rows(1)[static_cast<size_t>(Selected())], "5") << "the playing channel is selected again";
    }
  }
}

TEST_F(ProgramListPlayTest, APlayedRowIsStoredInTheFrame) {
  // Position, digit entry and preview start with values unlike the expected ones, so the checks
  // show that they were written. Number 5 is at row 2 of 1, 2, 5, 6.
  frame_->m_nProgramPosition = 0;
  frame_->m_strDigitEntry = "4";
  frame_->m_bPreview = TRUE;
  DoubleClick(RowOf("5"));
  EXPECT_EQ(frame_->calls, (Calls{"play 5 Zeta"}));
  EXPECT_EQ(frame_->m_nProgramPosition, RowOf("5"));
  EXPECT_EQ(frame_->m_nBroadcastMode, 2);
  EXPECT_TRUE(frame_->m_strDigitEntry.IsEmpty());
  EXPECT_FALSE(frame_->m_bPreview);
  EXPECT_EQ(panel_->GetCurrentRow(), RowOf("5"));
}

TEST_F(ProgramListPlayTest, ARowWithoutARecordLeavesTheDeviceAlone) {
  // The frame's lists change after the panel filled its rows: nothing has these numbers now.
  ProgramNode* others[3] = {List({{40, "Other", kSourceSatellite, 1, 0, "", 1}}),
                            List({{41, "Other", kSourceAnalog, 1, 0, "", 0}}),
                            List({{42, "Other", kSourceFM, 0, 0, "", 0}})};
  ProgramNode** lists[3] = {&frame_->m_pFavoriteList, &frame_->m_pAnalogList, &frame_->m_pFmList};
  for (UINT category : {kFreeToAir, kAnalog, kFm}) {
    // Fills the rows while the frame still has its own lists; the swap comes afterwards, so row 0
    // shows a number that no list contains.
    Command(category);
    for (int i = 0; i < 3; ++i) std::swap(*lists[i], others[i]);
    // State 5 would normally stop the playback and state 4 could end the recording. An empty
    // record shows that the channel is looked up before the device is touched.
    for (int state : {1, 4, 5}) {
      frame_->state = state;
      frame_->calls.clear();
      DoubleClick(0);
      EXPECT_EQ(frame_->calls, Calls{}) << category << " " << state;
    }
    // Swapping back lets the next category fill from the original lists and leaves the
    // replacements in others, where the loop at the end frees them.
    for (int i = 0; i < 3; ++i) std::swap(*lists[i], others[i]);
  }
  for (ProgramNode* list : others) CMainFrameLists::FreeProgramList(list);
}

TEST_F(ProgramListPlayTest, AnalogAndFmRows) {
  Command(kAnalog);
  // The current programme is Zeta, a digital channel, so an analog channel needs a stop even when
  // live. After a recording ends with Yes the state is 1, and the same stop follows the finish.
  // The AV input 999 plays without one when live, while 998 during file playback is preceded by
  // the stop of that playback.
  struct Case {
    const char* what;
    int state;
    const char* number;
    int answer;
    Calls calls;
  } cases[] = {
      {"live", 1, "3", 0, {"stop", "play 3 Ana3"}},  // a digital channel played: stop it first
      {"recording, No", 4, "3", IDNO, {}},
      {"recording, Yes", 4, "3", IDYES, {"finish -1", "state 1", "stop", "play 3 Ana3"}},
      {"file playback", 5, "998", 0, {"stop", "play 998 S-VIDEO"}},
      {"live, AV input", 1, "999", 0, {"play 999 Composite"}},
  };
  for (const Case& c : cases) {
    frame_->calls.clear();
    frame_->state = c.state;
    if (c.answer) Answer(c.answer);
    DoubleClick(RowOf(c.number));
    EXPECT_EQ(frame_->calls, c.calls) << c.what;
  }
  // Kind and number are both set, so that the current programme matches the row for number 3; a
  // click on it then asks nothing of the frame.
  frame_->m_currentProgram.kind = kSourceAnalog;
  frame_->m_currentProgram.number = 3;
  frame_->calls.clear();
  DoubleClick(RowOf("3"));
  EXPECT_EQ(frame_->calls, Calls{}) << "the channel already plays";

  Command(kFm);
  frame_->state = 1;
  frame_->calls.clear();
  DoubleClick(0);
  EXPECT_EQ(frame_->calls, (Calls{"stop", "play 7 Radio"}));
  EXPECT_EQ(frame_->m_nBroadcastMode, kFmCategory);
  // The same FM row needs a stop in live state but none when idle.
  frame_->state = 2;
  frame_->calls.clear();
  DoubleClick(0);
  EXPECT_EQ(frame_->calls, (Calls{"play 7 Radio"}));
}

TEST_F(ProgramListPlayTest, TheCloseButtonAsksTheFrameToHideThePanel) {
  panel_->SendMessage(WM_COMMAND, kClose, 0);
  MSG m;
  bool posted = false;
  // PeekMessage returns posted messages, so a command sent directly would not be found here.
  // PM_REMOVE takes out what was read; without it the loop would keep meeting the same message.
  while (PeekMessage(&m, frame_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
    if (LOWORD(m.wParam) == kFavoriteListCommand) posted = true;
  EXPECT_TRUE(posted);
}

}  // namespace
