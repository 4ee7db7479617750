// The source switch steps digital, analog, S-VIDEO, Composite and FM in turn,
// asks before it ends a recording and leaves a time shift or fast play first.
#include "channel_keys_frame.h"
#include "language_file.h"

#include "win32/scripted.h"

namespace {

using apptest::ChannelKeysTest;
using apptest::EnableUi;
using Calls = std::vector<std::string>;

// Adds to the keys fixture what the switch needs beyond channels: an analog input, the text of the
// recording question, and message boxes answered by a script.
class SignalSourceTest : public ChannelKeysTest {
 protected:
  void SetUp() override {
    ChannelKeysTest::SetUp();
    languageFile_.Use(home_, "String93=Stop the recording?\r\n");
    // Without an analog device OnSignalSource does nothing, and the tables below would see empty
    // call lists.
    frame_.m_bAnalogDevice = TRUE;
    win32::SetModalRecording(true);
  }
  void TearDown() override {
    win32::SetModalRecording(false);
    ChannelKeysTest::TearDown();
  }
  // Two channels to a list, so that first and last can be told apart, and no number is used twice,
  // so the number played shows its list. It overwrites the heads: call FreeLists before filling a
  // list again.
  void Lists(bool favourites, bool analog, bool fm) {
    if (favourites) frame_.m_pFavoriteList = List({{4, "delta", kSourceTerrestrial}, {7, "charlie", kSourceCable}});
    if (analog) frame_.m_pAnalogList = List({{5, "Ana5", kSourceAnalog}, {6, "Ana6", kSourceAnalog}});
    if (fm) frame_.m_pFmList = List({{3, "Fm3", kSourceFM}, {9, "Fm9", kSourceFM}});
  }
  apptest::TestLanguage languageFile_;
};

// Each row starts at one source with some lists filled and some numbers remembered. A remembered
// number is preferred and 0 means the first entry; an empty list is passed over, so digital
// without analog channels goes to S-VIDEO. A number that is set but not in the list, 77, gives no
// call at all, not even the stop.
TEST_F(SignalSourceTest, EachSourceLeadsToTheNext) {
  const struct {
    const char* what;
    int source;  // 0 none, 1 digital, 2 analog, 3 S-VIDEO, 4 Composite, 5 FM
    bool favourites, analog, fm;
    int lastDigital, lastAnalog, lastFm;  // numbers remembered; 0 none
    Calls calls;  // from digital to analog the receivers are stopped as for setup first
  } cases[] = {
      {"digital to the last analog channel", 1, true, true, true, 4, 6, 0, {"stop", "play 6 Ana6"}},
      {"digital to the first analog channel", 1, true, true, true, 4, 0, 0, {"stop", "play 5 Ana5"}},
      {"digital without analog channels", 1, true, false, true, 4, 0, 0, {"stop", "play 998 S-VIDEO"}},
      {"analog to S-VIDEO", 2, true, true, true, 4, 6, 0, {"play 998 S-VIDEO"}},
      {"S-VIDEO to Composite", 3, true, true, true, 4, 6, 0, {"play 999 Composite"}},
      {"Composite to the last FM station", 4, true, true, true, 4, 6, 9, {"play 9 Fm9"}},
      {"Composite to the first FM station", 4, true, true, true, 4, 6, 0, {"play 3 Fm3"}},
      {"Composite without FM to digital", 4, true, true, false, 7, 6, 0, {"play 7 charlie"}},
      {"FM to the first digital program", 5, true, true, true, 0, 6, 0, {"play 4 delta"}},
      {"nothing yet, no digital programs", 0, false, true, false, 0, 6, 0, {"play 6 Ana6"}},
      {"nothing yet, no lists", 0, false, false, false, 0, 0, 0, {"play 998 S-VIDEO"}},
      {"a remembered number gone", 1, true, true, true, 4, 77, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreeLists();
    Lists(c.favourites, c.analog, c.fm);
    // Set anew for each row, so a row does not depend on where the switch before it ended.
    frame_.m_nCurrentSource = c.source;
    frame_.m_nLastDigitalNumber = c.lastDigital;
    frame_.m_nLastAnalogNumber = c.lastAnalog;
    frame_.m_lastFmProgram = ProgramRecord{};
    // FM is remembered as a whole record, not as a number: any nonzero lastFm takes the second
    // station, so only 9 fits the expected "play 9 Fm9".
    if (c.lastFm) frame_.m_lastFmProgram = *frame_.m_pFmList->pNext;
    frame_.calls.clear();
    frame_.OnSignalSource();
    EXPECT_EQ(frame_.calls, c.calls);
  }
  // With a second picture on, the receivers keep running.
  frame_.m_nCurrentSource = 1;
  // The lists of the last row are still in place; with no analog number remembered the switch
  // takes the first channel, 5, and no "stop" comes before it.
  frame_.m_nLastAnalogNumber = 0;
  frame_.m_bPipOn = TRUE;
  frame_.calls.clear();
  frame_.OnSignalSource();
  EXPECT_EQ(frame_.calls, (Calls{"play 5 Ana5"}));
  frame_.m_bPipOn = FALSE;
}

// Rows differ in the state of the current device, which the calls address as -1. Answering No must
// leave everything as it was, state 4 included, while Yes finishes the recording and puts the
// device back to state 1 before the stop and the play.
TEST_F(SignalSourceTest, WhatTheReceiverDoesIsEndedFirst) {
  const struct {
    const char* what;
    int state;
    int answer;  // to "Stop the recording?"; 0 none asked
    Calls calls;
    std::vector<std::string> deviceCalls;
    int stateAfter;
  } cases[] = {
      {"recording, No", 4, IDNO, {}, {}, 4},
      {"recording, Yes", 4, IDYES, {"finish -1", "stop", "play 6 Ana6"}, {"SetDeviceState(1,-1)"}, 1},
      {"time shift", 7, 0, {"stop", "play 6 Ana6"}, {"ControlTimeShift(2,-1)", "SetDeviceState(1,-1)"}, 1},
      {"live", 1, 0, {"stop", "play 6 Ana6"}, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreeLists();
    Lists(true, true, false);
    frame_.m_nCurrentSource = 1;
    frame_.m_nLastAnalogNumber = 6;
    frame_.m_bSourceChanged = FALSE;
    frame_.calls.clear();
    devices_.calls.clear();
    devices_.states[0] = c.state;
    std::vector<std::string> asked;
    // An answer is queued only where the question is expected; the lambda fills asked, which lives
    // until the end of the row.
    if (c.answer)
      win32::QueueModalScript(win32::kModalMessageBox, [&](const win32::ModalShown& shown) -> INT_PTR {
        // The mark is added when the second button is the default, so the comparison also checks
        // that pressing Enter alone means No.
        asked.push_back(shown.text + ((shown.flags & MB_DEFBUTTON2) ? " [No]" : ""));
        return c.answer;
      });
    frame_.OnSignalSource();
    EXPECT_EQ(frame_.calls, c.calls);
    std::vector<std::string> stateCalls;
    // Other calls to the device manager are left out; rfind with position 0 tests for a prefix.
    for (const std::string& call : devices_.calls)
      if (call.rfind("SetDeviceState", 0) == 0 || call.rfind("ControlTimeShift", 0) == 0) stateCalls.push_back(call);
    EXPECT_EQ(stateCalls, c.deviceCalls);
    EXPECT_EQ(devices_.states[0], c.stateAfter);
    EXPECT_EQ(asked, c.answer ? std::vector<std::string>{"Stop the recording? [No]"} : std::vector<std::string>{});
    // Among these rows only leaving the time shift, state 7, sets the flag.
    EXPECT_EQ(frame_.m_bSourceChanged != FALSE, c.state == 7);
  }
}

// The on-screen "Play" is the sign that fast play, state 8, was ended; the switch then goes on as
// from live.
TEST_F(SignalSourceTest, FastPlayIsEndedAsPlayEndsItBeforeTheSwitch) {
  Lists(true, true, false);
  frame_.m_nCurrentSource = 1;
  devices_.states[0] = 8;
  frame_.OnSignalSource();
  EXPECT_EQ(Message(), "Play");
  EXPECT_EQ(frame_.calls, (Calls{"stop", "play 5 Ana5"}));
}

TEST_F(SignalSourceTest, TheChannelListFollowsTheSource) {
  Lists(true, true, true);
  ASSERT_NE(OpenPanel(2), nullptr);
  // The rows run one after another on the same open panel; only the source and the recorded calls
  // are reset. A switch to analog or S-VIDEO asks for category 8 before it plays, while FM and the
  // free program leave the list alone.
  const struct {
    int source;
    Calls calls;
  } cases[] = {
      {1, {"stop", "recreate 8", "play 5 Ana5"}},
      {2, {"recreate 8", "play 998 S-VIDEO"}},  // the recording frame leaves the list on its category
      {4, {"play 3 Fm3"}},
      {5, {"play 4 delta"}},  // a free program: the free list stays
  };
  for (const auto& c : cases) {
    frame_.m_nCurrentSource = c.source;
    frame_.calls.clear();
    frame_.OnSignalSource();
    EXPECT_EQ(frame_.calls, c.calls) << c.source;
  }
}

// The command is enabled only in the row with an analog device, state 1 and play mode 1; changing
// the device, or the state with or without the mode, turns it off.
TEST_F(SignalSourceTest, WithoutAnalogInputsTheSwitchIsOff) {
  Lists(true, true, true);
  const struct {
    BOOL analog;
    int state, mode;
    bool enabled;
  } cases[] = {{TRUE, 1, 1, true}, {TRUE, 0, 1, false}, {TRUE, 12, 1, false}, {TRUE, 5, 3, false},
               {TRUE, 3, 4, false}, {FALSE, 1, 1, false}};
  for (const auto& c : cases) {
    frame_.m_bAnalogDevice = c.analog;
    devices_.states[0] = c.state;
    devices_.playModes[0] = c.mode;
    EnableUi ui;
    frame_.OnUpdateSignalSource(&ui);
    EXPECT_EQ(ui.enabled != FALSE, c.enabled) << c.state << " " << c.mode;
  }
  // The command is called directly here, past the disabled state, to show that the handler checks
  // the analog device itself.
  frame_.m_bAnalogDevice = FALSE;
  devices_.states[0] = 1;
  frame_.m_nCurrentSource = 1;
  frame_.OnSignalSource();
  EXPECT_TRUE(frame_.calls.empty());
}

}  // namespace
