// PlayProgram on fixture device sets: the choice of device and input, the busy
// rule, and the release handshake with the frame.
#include <gtest/gtest.h>

#include "selection_fixture.h"

namespace {

using devicetest::Current;
using devicetest::DigitalProgram;
using devicetest::FrameMessage;
using devicetest::Release;
using devicetest::Started;

class DeviceManagerSelectionTest : public devicetest::SelectionTest {};

// Runs PlayProgram over a table of device sets and checks which index it settles on. The inputs
// list holds two numbers per device, where n stands for tuner input n - 1 and 0 for none: with {1,
// 0, 2, 0} a program on input 0 fits device 0 alone, so its own device 1 is passed over. In the
// states 2 is a free device, 1 a busy one and 4 a recording one.
TEST_F(DeviceManagerSelectionTest, ChoiceOfDevice) {
  constexpr int kNone = -1;
  struct Case {
    const char* what;
    std::vector<int> rows, inputs, states;
    int current, kind, deviceIndex, tunerInput, chosen;
  } cases[] = {
      {"all idle: the program's own device", {18, 18}, {1, 0, 1, 0}, {}, 0, 1, 1, 0, 1},
      {"its own device lacks the input: the first that serves it", {18, 18}, {1, 0, 2, 0}, {}, 0, 1, 1, 0, 0},
      {"the current device while another plays", {18, 18, 18}, {1, 0, 1, 0, 1, 0}, {4, 2, 2}, 1, 1, 2, 0, 1},
      {"a busy choice gives way to a free one", {18, 18, 18}, {1, 0, 1, 0, 1, 0}, {1, 2, 2}, 0, 1, 0, 0, 1},
      {"the recording current device gives way to one without a recording", {18, 18, 18}, {2, 0, 2, 0, 2, 0},
       {4, 1, 1}, 0, 1, 0, 1, 1},
      {"... and that one to a free one further on", {18, 18, 18}, {2, 0, 2, 0, 2, 0}, {4, 1, 2}, 0, 1, 0, 1, 2},
      {"on input 0 a satellite program stays on the recording device", {18, 18}, {1, 0, 1, 0}, {4, 1}, 0, 1, 0, 0,
       0},
      {"terrestrial needs no input: the busy card yields to its idle twin", {14, 14}, {}, {1, 2}, 0, 3, 0, 0, 1},
      {"cable: a busy choice gives way only to a free twin of its card", {20, 21, 20}, {1, 0, 1, 0, 1, 0}, {1, 2, 2},
       0, 2, 0, 0, 2},
      {"no input fits: its own device of the family, busy or not", {18, 18}, {}, {2, 1}, 0, 1, 1, 0, 1},
      // Rows 18 to 24 are placed in the reverse order of their enumeration: the cable card comes last.
      {"its finder is of another family: the family's first free device", {20, 18, 18, 18}, {}, {1, 2, 2}, 0, 1, 3,
       0, 1},
      {"... else the family's last device", {20, 18, 18, 18}, {}, {1, 1, 1}, 0, 1, 3, 0, 2},
      {"cable: the cable device at the finder's position", {20, 18, 21}, {}, {}, 0, 2, 1, 0, 2},
      {"a finder without a graph now: the first device that serves it", {18, 18}, {1, 0, 1, 0}, {}, 0, 1, 3, 0, 0},
      {"no device of the family", {18}, {}, {}, 0, 2, 0, 0, kNone},
      {"not a digital kind", {18}, {}, {}, 0, 4, 0, 0, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one manager, so the devices of the previous case must go before new ones are
    // started.
    m_.ReleaseDevices();
    Start(c.rows, c.inputs);
    // The expected indexes count on the reversed placement, where the first row listed holds the
    // last record. For {20, 18, 18, 18} the cable card of row 20 is thus device 3, and a satellite
    // program whose finder is 3 names a device outside its family.
    ASSERT_EQ(DeviceTableRowOf(m_.TunerRecord(c.rows.size() - 1).matchString), c.rows.front());
    States(c.states, c.current);
    GraphProgram program = DigitalProgram(c.kind, c.deviceIndex, c.tunerInput);
    m_.PlayProgram(&program);
    // A program that no device can serve must leave no trace, neither a message to the frame nor a
    // play mode. Skipping the remaining checks also keeps -1 from being used as a device index.
    if (c.chosen == kNone) {
      EXPECT_TRUE(received_.empty()) << "nothing is stopped";
      for (int i = 0; i <= m_.GetLastDeviceIndex(); ++i) EXPECT_EQ(m_.GetPlayMode(i), kPlayNothing) << i;
      continue;
    }
    EXPECT_EQ(m_.GetLastStartedDevice(), c.chosen);
    EXPECT_EQ(m_.GetPlayMode(c.chosen), kPlayLiveTv);
    EXPECT_EQ(m_.GetPreferredDevice(), c.chosen) << "the input is assigned on the chosen device";
    // An assertion rather than an expectation, because the next check reads the first element.
    ASSERT_FALSE(Messages(WM_DEVICE_RELEASE).empty());
    EXPECT_EQ(Messages(WM_DEVICE_RELEASE)[0], Release(c.chosen, 0)) << "asked before it is taken";
  }
  EXPECT_FALSE(m_.PlayProgram(nullptr));
}

TEST_F(DeviceManagerSelectionTest, AnIdleMachineHandsTheDeviceOverInOrder) {
  Start({18, 18}, {1, 0, 1, 0});
  GraphProgram program = DigitalProgram(1, 1, 0, 7);
  m_.PlayProgram(&program);
  // The whole list is compared, so an extra, missing or swapped message fails. The question
  // whether the device may be taken, Release(1, 0), comes before the device becomes current, and
  // the program is announced only after Release(1, 1).
  EXPECT_EQ(received_, (std::vector<FrameMessage>{Release(1, 0), Current(1), Release(1, 1), Started()}));
  EXPECT_EQ(m_.GetCurrentDevice(), 1);
  EXPECT_EQ(m_.GetMainDeviceIndex(), 1);
  EXPECT_STREQ(started_.name, "Service 7");
  EXPECT_EQ(m_.GetDeviceState(1), kStateTransition) << "the frame marks the device in use";

  program = DigitalProgram(1, 1, 0, 8);
  // Service 8 already makes this a different program from the one just played; tv at 0 is what
  // turns the play mode from TV to radio.
  program.tv = 0;
  m_.PlayProgram(&program);
  EXPECT_EQ(m_.GetPlayMode(1), kPlayLiveRadio);
}

TEST_F(DeviceManagerSelectionTest, TheFrameKeepsADeviceAskedFor) {
  Start({18});
  States({kStateLive});
  // The frame now refuses to give the device up. PlayProgram's TRUE therefore does not mean that
  // the program plays: one question is sent, and state and play mode stay as they were.
  releases_ = false;
  GraphProgram program = DigitalProgram(1, 0, 0);
  EXPECT_TRUE(m_.PlayProgram(&program)) << "the frame kept the device: nothing more to do";
  EXPECT_EQ(received_, (std::vector<FrameMessage>{Release(0, 0)}));
  EXPECT_EQ(m_.GetDeviceState(0), kStateLive);
  EXPECT_EQ(m_.GetPlayMode(0), kPlayNothing);
}

TEST_F(DeviceManagerSelectionTest, ASecondDeviceStartsMutedBesideThePlayingOne) {
  Start({18, 18}, {1, 0, 1, 0});
  // Device 0 is live and current. The program belongs to device 1, which has the same input and is
  // free, so both can run side by side.
  States({kStateLive});
  GraphProgram program = DigitalProgram(1, 1, 0);
  m_.PlayProgram(&program);
  EXPECT_EQ(received_, (std::vector<FrameMessage>{Release(1, 0)})) << "neither current nor announced";
  EXPECT_EQ(m_.GetCurrentDevice(), 0);
  EXPECT_EQ(m_.GetDeviceState(1), kStateLive);
  EXPECT_EQ(m_.GetLastStartedDevice(), 1);
}

TEST_F(DeviceManagerSelectionTest, TheSameProgramAgain) {
  Start({18});
  GraphProgram program = DigitalProgram(1, 0, 0, 5);
  // Played once in full, so that the manager has a program to compare the repeated request with.
  m_.PlayProgram(&program);
  GraphProgram again = program;
  std::strcpy(again.name, "SERVICE 5");  // names compare without case
  struct Case {
    int state;
    std::vector<FrameMessage> messages;
  } cases[] = {
      {kStateLive, {}},                               // plays already: nothing is re-tuned
      {kStateTimeShiftPaused, {Release(0, 3)}},       // the frame offers to end the time shift
      {kStateTimeShiftPlaying, {Release(0, 3)}},
  };
  for (const Case& c : cases) {
    // Sets the state of the case and also empties the message list, so that the comparison below
    // sees only what the repeated request sent.
    States({c.state});
    EXPECT_TRUE(m_.PlayProgram(&again)) << c.state;
    EXPECT_EQ(received_, c.messages) << c.state;
  }
}

TEST_F(DeviceManagerSelectionTest, AnotherProgramDuringTimeShiftAsksTheUserFirst) {
  Start({18});
  GraphProgram first = DigitalProgram(1, 0, 0, 1), second = DigitalProgram(1, 0, 0, 2);
  m_.PlayProgram(&first);
  States({kStateTimeShiftPlaying});
  // The user's answer to the time-shift question, Release(0, 3). With No the second program is
  // dropped before the device itself is asked for.
  endTimeShift_ = false;
  EXPECT_TRUE(m_.PlayProgram(&second));
  EXPECT_EQ(received_, (std::vector<FrameMessage>{Release(0, 3)})) << "No keeps the time shift";
  EXPECT_EQ(m_.GetDeviceState(0), kStateTimeShiftPlaying);

  endTimeShift_ = true;
  States({kStateTimeShiftPlaying});
  m_.PlayProgram(&second);
  // A Yes does not replace the usual question: Release(0, 0) still has to be granted before the
  // hand-over.
  EXPECT_EQ(received_, (std::vector<FrameMessage>{Release(0, 3), Release(0, 0), Current(0), Release(0, 1), Started()}));
}

TEST_F(DeviceManagerSelectionTest, ARecordingDeviceChangesServiceOnItsTransponder) {
  Start({18});
  // The last argument decides. The first two programs share 11700, so the second is reached
  // without taking the device from the recording; 12100 differs and needs the device.
  GraphProgram recorded = DigitalProgram(1, 0, 0, 1, 11700), neighbour = DigitalProgram(1, 0, 0, 2, 11700),
               elsewhere = DigitalProgram(1, 0, 0, 3, 12100);
  m_.PlayProgram(&recorded);
  States({kStateRecording});
  m_.PlayProgram(&neighbour);
  EXPECT_EQ(received_, (std::vector<FrameMessage>{Started()})) << "the recording is not asked to end";
  EXPECT_EQ(m_.GetDeviceState(0), kStateRecording);

  States({kStateRecording});
  // The refusal ends the play at its first question, which leaves exactly one message to compare.
  releases_ = false;
  m_.PlayProgram(&elsewhere);
  EXPECT_EQ(received_, (std::vector<FrameMessage>{Release(0, 0)})) << "another transponder needs the device";
}

TEST_F(DeviceManagerSelectionTest, ACaptureUseEndsBeforeTheTunerPlays) {
  Start({18});
  struct Case {
    int use, state;
    bool releases;
    std::vector<FrameMessage> first;  // what comes before the hand-over
    bool played;
  } cases[] = {
      {2, kStateLive, true, {Release(0, 2), Release(0, 0)}, true},  // analog preview stopped, then told
      {4, kStateLive, true, {Release(0, 0)}, true},                 // FM stopped without a word
      {4, kStateRecording, false, {Release(0, 0)}, false},          // an FM recording the frame keeps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use);
    States({c.state});
    // The use must be in place before PlayProgram looks at the device, as it decides whether
    // Release(0, 2) precedes the usual question.
    m_.GetGraph(0)->SetGraphUse(c.use);
    releases_ = c.releases;
    GraphProgram program = DigitalProgram(1, 0, 0, 9);
    const BOOL result = m_.PlayProgram(&program);
    if (!c.played) {
      EXPECT_TRUE(result) << "the frame kept the device";
    }
    // Guards the iterator range below, which would run past the end of a shorter list. Only the
    // opening messages are compared, since a play that goes through adds its hand-over after them.
    ASSERT_GE(received_.size(), c.first.size());
    EXPECT_EQ(std::vector<FrameMessage>(received_.begin(), received_.begin() + c.first.size()), c.first);
    EXPECT_EQ(m_.GetPlayMode(0), c.played ? kPlayLiveTv : kPlayNothing);
  }
}

}  // namespace
