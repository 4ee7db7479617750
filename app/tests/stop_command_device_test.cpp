// The stop of one given receiver, the stop before a setup page changes the
// receivers, whether a time shift may start, the end of trick play, the
// release of the receivers at close, and the bounded wait for a channel change.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "StopFrame.h"
#include "win32/clock.h"
#include "win32/msgbox.h"

namespace {

using apptest::AnswerMessageBoxes;
using apptest::StopCalls;
using apptest::StopDeviceManager;
using apptest::StopFrame;
using Calls = std::vector<std::string>;

// The device class picks the stop operation for a live receiver: StopDevice for 1,
// StopAnalogPlayback for 2 and StopFmDevice for 4.
constexpr int kTuner = 1, kAnalog = 2, kFm = 4;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class StopDeviceTest : public apptest::StopTest {};

// Device 2 is stopped while device 0 is the current one, so the calls must carry index 2 and not
// -1, which stands for the current device. A recording or time shift falls back to live play,
// state 1; the other states end idle, state 2.
TEST_F(StopDeviceTest, TheGivenReceiverStopsByItsState) {
  const struct {
    const char* what;
    int state;
    int deviceClass;
    Calls calls;
    int stateAfter;
  } cases[] = {
      {"file playback", 5, kTuner, {"StopDevice(2)", "SetDeviceState(2,2)", "SetPlayMode(7,2)"}, 2},
      {"file paused", 3, kTuner, {"StopDevice(2)", "SetDeviceState(2,2)", "SetPlayMode(7,2)"}, 2},
      {"recording", 4, kTuner, {"FinishRecording(2)", "SetDeviceState(1,2)"}, 1},
      // The current device 0 is the main one: its captions go back to the setting.
      {"time shift", 7, kTuner, {"ControlTimeShift(2,2)", "SetDeviceState(1,2)", "SetClosedCaptions(0,0)"}, 1},
      {"time-shift fast forward", 8, kTuner, {"EndFastForward(0,2)", "ControlTimeShift(2,2)"}, 1},
      {"time-shift fast backward", 9, kTuner, {"EndFastBackward(0,2)", "ControlTimeShift(2,2)"}, 1},
      {"file fast forward", 10, kTuner, {"EndFastForward(0,2)", "StopDevice(2)", "SetDeviceState(2,2)", "SetPlayMode(7,2)"},
       2},
      // Not the current device: the captions of the current one go off.
      {"file fast backward", 11, kTuner,
       {"EndFastBackward(0,2)", "SetClosedCaptions(0,0)", "StopDevice(2)", "SetDeviceState(2,2)", "SetPlayMode(7,2)"}, 2},
      {"live digital", 1, kTuner, {"StopDevice(2)", "SetDeviceState(2,2)", "SetPlayMode(7,2)"}, 2},
      {"live analog", 1, kAnalog, {"StopAnalogPlayback(2)", "SetDeviceState(2,2)", "SetPlayMode(7,2)"}, 2},
      // The FM receiver asked for stops, not whichever device holds the FM role.
      {"live FM", 1, kFm, {"StopFmDevice(0,2)", "SetDeviceState(2,2)", "SetPlayMode(7,2)"}, 2},
      {"scanning", 12, kTuner, {"StopDevice(2)", "SetDeviceState(2,2)", "SetPlayMode(7,2)"}, 2},
      {"already idle", 2, kTuner, {"SetDeviceState(2,2)", "SetPlayMode(7,2)"}, 2},
  };
  for (const auto& c : cases) {
    StopDeviceManager devices;
    devices.states[0] = 1;
    devices.states[2] = c.state;
    devices.deviceClass = c.deviceClass;
    StopFrame frame(&devices);
    // Keeps the recording row from asking its question.
    frame.m_bSilentStop = TRUE;
    // The timer id is the base plus the device index. A nonzero id is needed here for the check
    // below to show that the stop cleared it.
    frame.m_deviceActivity[2].progressTimer = TIMER_PROGRESS_BASE + 2;
    frame.StopDevice(2);
    EXPECT_EQ(StopCalls(devices), c.calls) << c.what;
    EXPECT_EQ(devices.states[2], c.stateAfter) << c.what;
    EXPECT_EQ(devices.states[0], 1) << c.what << ": the current device plays on";
    // The states left out are live, idle, recording and scanning; in the remaining rows a file or
    // time shift was playing, and its progress timer must be gone.
    if (c.state != 1 && c.state != 2 && c.state != 4 && c.state != 12) {
      EXPECT_EQ(frame.m_deviceActivity[2].progressTimer, 0u) << c.what;
    }
  }
}

// Play mode 5 has to be cleared first, hence SetPlayMode(7,1) ahead of StopDevice(1). The closing
// pair of state and mode calls is expected twice, so the repetition is part of the checked order
// and not a slip in the list.
TEST_F(StopDeviceTest, AReceiverWithoutSignalStopsOnceItsModeIsCleared) {
  StopDeviceManager devices;
  devices.states[1] = 1;
  devices.playModes[1] = 5;
  StopFrame frame(&devices);
  frame.StopDevice(1);
  EXPECT_EQ(StopCalls(devices), (Calls{"SetPlayMode(7,1)", "StopDevice(1)", "SetDeviceState(2,1)", "SetPlayMode(7,1)",
                                       "SetDeviceState(2,1)", "SetPlayMode(7,1)"}));
  EXPECT_EQ(devices.states[1], 2);
}

// Without m_bSilentStop the question comes up. No leaves the receiver in state 4 with no
// FinishRecording; Yes files the recording and returns it to live play, state 1.
TEST_F(StopDeviceTest, ARecordingReceiverStopsOnlyOnYes) {
  for (INT_PTR answer : {IDNO, IDYES}) {
    StopDeviceManager devices;
    devices.states[3] = 4;
    StopFrame frame(&devices);
    std::vector<std::string> shown;
    AnswerMessageBoxes(&shown, 1, answer);
    frame.StopDevice(3);
    EXPECT_EQ(shown, (std::vector<std::string>{"Stop the recording?"}));
    EXPECT_EQ(devices.states[3], answer == IDYES ? 1 : 4);
    EXPECT_EQ(devices.Called("FinishRecording(3)"), answer == IDYES);
  }
}

// A recording on any receiver, current or not, brings up one question that covers the whole setup
// stop. No leaves the current receiver playing; Yes files the recording first and then stops the
// current receiver.
TEST_F(StopDeviceTest, SetupStopsTheCurrentReceiverAfterOneQuestion) {
  const struct {
    const char* what;
    int currentState;
    int otherState;
    INT_PTR answer;  // 0: no question
    Calls calls;
    int currentAfter;
  } cases[] = {
      {"every receiver idle", 2, 2, 0, {}, 2},
      {"the current one plays", 1, 2, 0, {"StopDevice(-1)"}, 2},
      {"another records, No", 1, 4, IDNO, {}, 1},
      {"another records, Yes", 1, 4, IDYES, {"FinishRecording(3)", "SetDeviceState(1,3)", "StopDevice(-1)"}, 2},
      // Asked once: the recording filed is live again, so the stop does not file it twice.
      {"the current one records, Yes", 4, 2, IDYES, {"FinishRecording(0)", "SetDeviceState(1,0)", "StopDevice(-1)"}, 2},
  };
  for (const auto& c : cases) {
    StopDeviceManager devices;
    devices.states[0] = c.currentState;
    devices.states[3] = c.otherState;
    StopFrame frame(&devices);
    std::vector<std::string> shown;
    // An answer is prepared just for the rows that expect a question; the size check then confirms
    // whether one was shown.
    if (c.answer) AnswerMessageBoxes(&shown, 1, c.answer);
    frame.StopDevicesForSetup();
    EXPECT_EQ(shown.size(), c.answer ? 1u : 0u) << c.what;
    EXPECT_EQ(StopCalls(devices), c.calls) << c.what;
    EXPECT_EQ(devices.states[0], c.currentAfter) << c.what;
    // The flag must be down again on each way out, also after No and when there was nothing to
    // stop.
    EXPECT_FALSE(frame.m_bStopping) << c.what;
  }
}

// A receiver already shifting may go on even with span 0 or another one shifting. A live one needs
// a span above 0, a play mode other than 6, and no other receiver in a time-shift state: 6 and 9
// block it, while 10 is fast play of a file and does not.
TEST_F(StopDeviceTest, ATimeShiftStartsOnlyWhereNoOtherReceiverShifts) {
  const struct {
    const char* what;
    int state, playMode, span, otherState;
    BOOL can;
  } cases[] = {
      {"live, nothing shifts", 1, 1, 10, 2, TRUE},
      {"live without a ring", 1, 1, 0, 2, FALSE},
      {"already shifting, no ring set", 7, 1, 0, 2, TRUE},
      {"analog FM radio", 1, 6, 10, 2, FALSE},
      {"another receiver shifts", 1, 1, 10, 6, FALSE},
      {"another runs fast in its ring", 1, 1, 10, 9, FALSE},
      {"another plays a file fast", 1, 1, 10, 10, TRUE},
      {"this one and another shift", 8, 1, 10, 7, TRUE},
  };
  for (const auto& c : cases) {
    StopDeviceManager devices;
    devices.states[1] = c.state;
    devices.playModes[1] = c.playMode;
    devices.states[3] = c.otherState;
    StopFrame frame(&devices);
    frame.m_nMaxTimeShiftSpan = c.span;
    EXPECT_EQ(frame.CanStartTimeShift(1), c.can) << c.what;
  }
  // A frame with no device manager must answer FALSE instead of reaching through the null pointer.
  CMainFrame bare;
  EXPECT_FALSE(bare.CanStartTimeShift(0)) << "no receivers";
}

// The slider lands at played / total in percent, scaled for a ring by how full it is: 400 of 1000
// is 40, and in a half-full ring 20. A fill of 150 counts as 100, giving 40. A negative position
// gives 0.
TEST_F(StopDeviceTest, TrickPlayEndsAtThePositionPlayed) {
  const struct {
    const char* what;
    int state, bufferPercent;
    // 64-bit on purpose: 4500000000 of 6000000000 must give 75, and neither number fits in 32
    // bits.
    LONGLONG total, played;
    bool muted;
    Calls calls;
    int stateAfter, ticks;
  } cases[] = {
      {"ring half full", 8, 50, 1000, 400, false, {"EndFastForward(0,-1)", "SetDeviceState(7,-1)", "SetClosedCaptions(0,0)"},
       7, 20},
      {"wrapped ring counts as full", 9, 150, 1000, 400, false,
       {"EndFastBackward(0,-1)", "SetDeviceState(7,-1)", "SetClosedCaptions(0,0)"}, 7, 40},
      {"file past four gigabytes", 10, 50, 6000000000LL, 4500000000LL, false,
       {"EndFastForward(0,-1)", "SetDeviceState(5,-1)", "SetClosedCaptions(0,0)"}, 5, 75},
      {"played part negative", 11, 0, 1000, -30, false,
       {"EndFastBackward(0,-1)", "SetDeviceState(5,-1)", "SetClosedCaptions(0,0)"}, 5, 0},
      {"muted stays muted", 10, 0, 1000, 1000, true,
       {"EndFastForward(0,-1)", "SetDeviceState(5,-1)", "SetClosedCaptions(0,0)", "ControlAudio(1,1,0,-1)"}, 5, 100},
      {"empty file keeps the slider", 10, 0, 0, 0, false,
       {"EndFastForward(0,-1)", "SetDeviceState(5,-1)", "SetClosedCaptions(0,0)"}, 5, 33},
      {"no trick play runs", 5, 0, 1000, 500, false, {}, 5, 33},
  };
  for (const auto& c : cases) {
    StopDeviceManager devices;
    devices.states[0] = c.state;
    devices.totalBytes = c.total;
    devices.playedBytes = c.played;
    StopFrame frame(&devices);
    frame.m_bMute = c.muted;
    frame.m_deviceActivity[0].bufferPercent = c.bufferPercent;
    // None of the calculated positions is 33, so finding it afterwards shows the slider was left
    // alone, as with a total of 0, which cannot be divided by.
    frame.m_deviceActivity[0].progressTicks = 33;
    frame.EndTrickPlay();
    EXPECT_EQ(StopCalls(devices), c.calls) << c.what;
    EXPECT_EQ(devices.states[0], c.stateAfter) << c.what;
    EXPECT_EQ(frame.m_deviceActivity[0].progressTicks, c.ticks) << c.what;
  }
}

// Keeps the device manager's calls past its deletion by the release.
class KeptCalls : public apptest::RecordingDeviceManager {
 public:
  explicit KeptCalls(Calls* out) : out_(out) {}
  // The release deletes the manager, so its call list is copied out at the last moment it exists.
  ~KeptCalls() override { *out_ = calls; }

 private:
  // Not owned; the list it points to must outlive the manager.
  Calls* out_;
};

// Speaker levels and mute are undone first, because those calls need the mixer and receivers that
// CloseMixer and ReleaseDevices then take away.
TEST_F(StopDeviceTest, CloseGivesTheSoundBackBeforeTheReceiversGo) {
  // Computed from the same 15 that goes into m_nVolume, so the expected strings follow the
  // program's own volume scale.
  const int level = CMainFrame::VolumeChannelLevel(15);
  const struct {
    const char* what;
    int left, right;
    BOOL muted;
    Calls calls;
  } cases[] = {
      {"as found", 0, 0, FALSE, {"CloseMixer()", "ReleaseDevices()"}},
      {"muted", 0, 0, TRUE, {"ControlAudio(1,0,0,-1)", "CloseMixer()", "ReleaseDevices()"}},
      {"left speaker off, right swapped, muted", 1, 2, TRUE,
       {"ControlAudio(2," + std::to_string(level) + ",0,-1)", "ControlAudio(5," + std::to_string(level) + ",0,-1)",
        "ControlAudio(1,0,0,-1)", "CloseMixer()", "ReleaseDevices()"}},
  };
  for (const auto& c : cases) {
    Calls calls;
    CMainFrame frame;
    // The frame takes ownership; ReleaseDeviceManager deletes it.
    frame.m_pDeviceManager = new KeptCalls(&calls);
    frame.m_nVolume = 15;
    frame.m_nLeftSpeakerMode = c.left;
    frame.m_nRightSpeakerMode = c.right;
    frame.m_bMute = c.muted;
    frame.ReleaseDeviceManager();
    // The list is filled by the destructor alone, so a match also proves that the manager was
    // deleted.
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(frame.m_pDeviceManager, nullptr);
    EXPECT_EQ(frame.m_bMute, c.muted) << c.what << ": the frame's own state stays";
    EXPECT_EQ(frame.m_nLeftSpeakerMode, c.left) << c.what;
    EXPECT_EQ(frame.m_nRightSpeakerMode, c.right) << c.what;
  }
}

// A channel-change thread that never ends.
class StuckChannelChange : public StopDeviceManager {
 public:
  // Counts the question and then answers that the change is still running, so the wait can end
  // just by its own limit. The counter is mutable because the override is const.
  int IsChannelChangeRunning() const override { return ++polls, 1; }
  mutable std::atomic<int> polls{0};
};

// The stop waits on the virtual clock; a helper thread moves it on whenever the stop sleeps.
TEST_F(StopDeviceTest, AStuckChannelChangeHoldsTheStopAboutTenSeconds) {
  StuckChannelChange devices;
  devices.states[0] = 1;
  StopFrame frame(&devices);
  win32::UseVirtualClock(true);
  const ULONGLONG start = GetTickCount64();
  std::atomic<bool> done{false};
  // Time moves 10 ms whenever the stop is found sleeping, so the elapsed time measures the stop's
  // own waits and not the speed of this thread.
  std::thread clock([&] {
    while (!done)
      if (win32::WaitForClockIdle(1, 50)) win32::AdvanceClock(10);
  });
  frame.OnStop();
  // Must be set before the join, or the helper would loop on and the join would hang.
  done = true;
  clock.join();
  const ULONGLONG waited = GetTickCount64() - start;
  win32::UseVirtualClock(false);
  EXPECT_EQ(devices.polls, CMainFrame::kStopWaitPolls + 1);
  EXPECT_GE(waited, 10000u);
  // Leaves room for two extra 10 ms steps of the helper.
  EXPECT_LE(waited, 10020u);
  EXPECT_EQ(devices.states[0], 2) << "the stop goes on after the wait";
}

}  // namespace
