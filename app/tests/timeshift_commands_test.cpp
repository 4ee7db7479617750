// Time Shifting and TimeShift Pause on the current receiver by its device
// state: the receiver's time-shift steps, the state it is left in, the
// on-screen text, the ring's timers and the analog sound line; a start the
// ring refuses is told, not shown as a time shift. The enabling of the
// time-shift and fast commands by state, play mode, analog flags and decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/cmdtarget.h"
#include "timeshift_frame.h"

namespace {

using apptest::TimeShiftTest;
using Calls = std::vector<std::string>;

// The receiver log writes its arguments in decimal, so the hexadecimal component number goes
// through to_string. One row expects this call: the analog start that mutes the AV line, where the
// mixer is opened before its mute is set.
const std::string kAvMixer = "OpenMixerForDevice(-1,-1," + std::to_string(0x50030001) + ",2,-1)";
// The calls of a start from live on a terrestrial channel, in order: folder, options and audio
// source are set before step 1 starts the ring. SetTimeShiftFolder stands without arguments
// because the fake notes it by name and keeps the path in timeShiftFolder, which Run checks apart.
// The analog rows, with AV input 2, expect 2 in place of both the 999 and the 0.
const Calls kLiveStart = {"SetTimeShiftFolder", "SetAnalogTimeShiftOptionsAll(999,100)",
                          "SetAudioSourceIndex(0,-1)", "ControlTimeShift(1,-1)"};

// The rows are filled by position, so a field added or moved in the middle shifts the values of
// the rows that go past it. The fields from playMode on have defaults: a row stops at its last
// unusual value, and one that needs a late field spells out those before it.
struct ShiftCase {
  const char* what;
  int state;
  // Empty when the state or a setting lets no step through.
  Calls calls;  // the time-shift and sound-line calls, in order
  int stateAfter;
  std::string osd;  // the message line afterwards
  int playMode = kPlayLiveTv;
  int kind = kSourceTerrestrial;
  // With 0 a start from live is refused, but a ring that already runs still pauses.
  int span = 10;
  // Bit 0, an analog recording, keeps an analog channel from starting a ring.
  int analogFlags = 0;
  int avInput = kNotChosen;
  bool muted = false;
  int otherDeviceState = kStateIdle;  // device 1
  const char* resumeText = nullptr;   // "String193" of the language file
};

// Run takes one row through a fresh frame and checks everything the handler can leave behind:
// calls, state, text, timers, the ring's counters and the mute flag.
class TimeShiftingTest : public TimeShiftTest {
 protected:
  void Run(const ShiftCase& c) {
    SCOPED_TRACE(c.what);
    // Nothing puts the old language file back afterwards, so the row that expects the built-in
    // "Play timeshift" has to come before the row that writes String193.
    if (c.resumeText) home_.Write("Language/English.txt", std::string("String193=") + c.resumeText + "\n");
    // Open replaces both the device manager and the frame, so the row's settings have to follow
    // it; set earlier, they would go to the objects it discards.
    ASSERT_NE(Open(c.state, c.playMode), nullptr);
    devices_->states[1] = c.otherDeviceState;
    devices_->analogFlags = c.analogFlags;
    frame_->m_currentProgram.kind = c.kind;
    frame_->m_nMaxTimeShiftSpan = c.span;
    frame_->m_nAvAudioInput = c.avInput;
    frame_->m_bMute = c.muted;
    DeviceActivity& block = frame_->m_deviceActivity[0];
    // Not zero on purpose: a start has to clear both, and the zeros checked below would prove
    // nothing on fresh counters.
    block.bufferPercent = block.progressTicks = 40;  // a time shift before this one
    // Called directly instead of as a command, so that rows whose command is greyed, such as idle
    // and recording, still reach the handler's own checks.
    frame_->OnTimeShifting();
    // Calls with other names are dropped, so a row need not list what else the frame asks of the
    // devices. The order across the listed names stays and is part of the check.
    EXPECT_EQ(Only({"ControlTimeShift(", "SetTimeShiftFolder", "SetAnalogTimeShiftOptionsAll(",
                    "SetAudioSourceIndex(", "OpenMixerForDevice(", "SetMixerControl("}),
              c.calls);
    // The fake moves the state as the steps do: 1 and 7 to paused, 6 to playing. A wrong step
    // therefore shows here as well as in the calls.
    EXPECT_EQ(devices_->states[0], c.stateAfter);
    EXPECT_EQ(Message(), c.osd);
    // Live to paused is a start. Playing to paused ends in the same state but belongs to a ring
    // already running, whose progress must not begin anew; a refused start stays live and is none
    // either.
    const bool started = c.state == kStateLive && c.stateAfter == kStateTimeShiftPaused;
    EXPECT_EQ(HadTimer(TIMER_PROGRESS_BASE), started) << "the ring's progress runs only for a started ring";
    if (started) {
      EXPECT_TRUE(HadTimer(TIMER_DISK_CHECK)) << "the disk is watched while the ring grows";
      // An exact comparison works because the virtual clock does not run on by itself between the
      // start and this check.
      EXPECT_EQ(block.playStart, win32::Time());
      EXPECT_EQ(block.bufferPercent, 0);
      EXPECT_EQ(block.progressTicks, 0);
      EXPECT_FALSE(devices_->timeShiftFolder.empty());
    }
    // The flag follows the start and the analog kind. It is expected in the row of the muted frame
    // too, although that row makes no mixer call.
    EXPECT_EQ(frame_->m_bAnalogLineMuted, started && c.kind == kSourceAnalog)
        << "the analog line is given back only by a time shift that muted it";
  }
};

// Three states have a step: live 1, paused 6, playing 7. The rows from the analog recording to the
// other receiver start live, where step 1 would be due, and each has one condition that stops it.
// The last four have a state without a step.
TEST_F(TimeShiftingTest, EachStateTakesItsStepOrNone) {
  const ShiftCase cases[] = {
      {"live pauses into the ring", kStateLive, kLiveStart, kStateTimeShiftPaused, "Time Shifting"},
      {"paused runs on", kStateTimeShiftPaused,
       {"SetAnalogTimeShiftOptionsAll(999,100)", "SetAudioSourceIndex(0,-1)", "ControlTimeShift(6,-1)"},
       kStateTimeShiftPlaying, "Play timeshift"},
      {"paused runs on, with the language's text", kStateTimeShiftPaused,
       {"SetAnalogTimeShiftOptionsAll(999,100)", "SetAudioSourceIndex(0,-1)", "ControlTimeShift(6,-1)"},
       kStateTimeShiftPlaying, "Resume", kPlayLiveTv, kSourceTerrestrial, 10, 0, kNotChosen, false, kStateIdle,
       "Resume"},
      {"playing pauses", kStateTimeShiftPlaying,
       {"SetAnalogTimeShiftOptionsAll(999,100)", "SetAudioSourceIndex(0,-1)", "ControlTimeShift(7,-1)"},
       kStateTimeShiftPaused, "Time Shifting"},
      {"a running time shift goes on without a span", kStateTimeShiftPlaying,
       {"SetAnalogTimeShiftOptionsAll(999,100)", "SetAudioSourceIndex(0,-1)", "ControlTimeShift(7,-1)"},
       kStateTimeShiftPaused, "Time Shifting", kPlayLiveTv, kSourceTerrestrial, 0},
      {"analog live mutes the AV line", kStateLive,
       {kAvMixer, "SetMixerControl(4,1,4,-1)", "SetTimeShiftFolder", "SetAnalogTimeShiftOptionsAll(2,100)",
        "SetAudioSourceIndex(2,-1)", "ControlTimeShift(1,-1)"},
       kStateTimeShiftPaused, "Time Shifting", kPlayLiveTv, kSourceAnalog, 10, 0, 2},
      {"analog live of a muted frame leaves the line", kStateLive,
       {"SetTimeShiftFolder", "SetAnalogTimeShiftOptionsAll(2,100)", "SetAudioSourceIndex(2,-1)",
        "ControlTimeShift(1,-1)"},
       kStateTimeShiftPaused, "Time Shifting", kPlayLiveTv, kSourceAnalog, 10, 0, 2, true},
      {"no ring while the analog recording runs", kStateLive, {}, kStateLive, "", kPlayLiveTv, kSourceAnalog, 10, 1},
      {"no ring without a span", kStateLive, {}, kStateLive, "", kPlayLiveTv, kSourceTerrestrial, 0},
      {"FM radio has no ring", kStateLive, {}, kStateLive, "", kPlayFm},
      {"another receiver holds the ring", kStateLive, {}, kStateLive, "", kPlayLiveTv, kSourceTerrestrial, 10, 0,
       kNotChosen, false, kStateTimeShiftPlaying},
      {"idle", kStateIdle, {}, kStateIdle, ""},
      {"recording", kStateRecording, {}, kStateRecording, ""},
      {"file playback", kStateFilePlaying, {}, kStateFilePlaying, ""},
      {"fast forward in the ring", kStateTimeShiftForward, {}, kStateTimeShiftForward, ""},
  };
  // A fatal failure inside Run leaves that row alone; the loop goes on with the next one on a new
  // frame.
  for (const ShiftCase& c : cases) Run(c);
}

TEST_F(TimeShiftingTest, ARefusedStartStaysLiveAndSaysSo) {
  // Both kinds are refused alike, but the analog one has already muted its line by the time the
  // ring says no, so it has something to undo.
  for (int kind : {kSourceTerrestrial, kSourceAnalog}) {
    SCOPED_TRACE(kind);
    ASSERT_NE(Open(kStateLive), nullptr);
    // With 0 the fake logs the step and returns before it touches the state, so device 0 stays
    // live.
    devices_->shiftResult = 0;  // the record folder's drive has no room for a ring
    frame_->m_currentProgram.kind = kind;
    frame_->m_nAvAudioInput = 2;
    frame_->OnTimeShifting();
    EXPECT_EQ(devices_->states[0], kStateLive);
    EXPECT_FALSE(HadTimer(TIMER_PROGRESS_BASE)) << "no progress of a ring that does not run";
    EXPECT_EQ(StatusText(), "Time shift could not start.");
    EXPECT_FALSE(frame_->m_bAnalogLineMuted);
    if (kind == kSourceAnalog) {
      // The second argument is the switch: 1 mutes, 0 gives the sound back. Exactly this pair is
      // expected, in this order.
      EXPECT_EQ(Only({"SetMixerControl("}), (Calls{"SetMixerControl(4,1,4,-1)", "SetMixerControl(4,0,4,-1)"}))
          << "the AV line muted for the ring has its sound back";
    }
  }
}

// One command, 32818, serves both uses. The time-shift rows expect the same steps as Time
// Shifting, live 1, playing 7, paused 6; the file rows must not touch the ring.
TEST_F(TimeShiftingTest, TimeShiftPauseIsPauseForAFileAndTimeShiftingOtherwise) {
  struct Case {
    int state;
    // When set, the press does nothing to the ring even though the receiver is live, where it
    // would otherwise start one.
    BOOL fmRecordingStopped;
    Calls calls;
  } cases[] = {
      {kStateLive, FALSE, {"ControlTimeShift(1,-1)"}},
      {kStateTimeShiftPlaying, FALSE, {"ControlTimeShift(7,-1)"}},
      {kStateTimeShiftPaused, FALSE, {"ControlTimeShift(6,-1)"}},
      {kStateFilePlaying, FALSE, {}},  // the file's Pause
      {kStateFilePaused, FALSE, {}},
      {kStateLive, TRUE, {}},  // an FM recording was just filed by Stop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ASSERT_NE(Open(c.state), nullptr);
    frame_->m_bFmRecordingStopped = c.fmRecordingStopped;
    mfc::test::Command(frame_, 32818);
    EXPECT_EQ(Only({"ControlTimeShift("}), c.calls);
  }
}

// The three answers differ by row. Fast needs a moving stream with a picture, so paused, radio and
// H.264 rows refuse it. A file allows Pause but no Time Shifting. On an analog channel flag 1
// greys both live commands, while flag 2, the running ring, greys just TimeShift Pause.
TEST_F(TimeShiftingTest, CommandsAreEnabledByStatePlayModeAndDecoder) {
  struct Case {
    const char* what;
    int state;
    int playMode;
    bool timeShifting, timeShiftPause, fast;
    int kind = kSourceTerrestrial;
    int analogFlags = 0;
    int h264 = 0;
  } cases[] = {
      {"live", kStateLive, kPlayLiveTv, true, true, false},
      {"idle", kStateIdle, kPlayNothing, false, false, false},
      {"recording", kStateRecording, kPlayLiveTv, false, false, false},
      {"time shift paused", kStateTimeShiftPaused, kPlayLiveTv, true, true, false},
      {"time shift playing", kStateTimeShiftPlaying, kPlayLiveTv, true, true, true},
      {"time shift of radio", kStateTimeShiftPlaying, kPlayLiveRadio, true, true, false},
      {"time-shift fast forward", kStateTimeShiftForward, kPlayLiveTv, false, false, true},
      {"time-shift fast backward", kStateTimeShiftBackward, kPlayLiveTv, false, false, true},
      {"file", kStateFilePlaying, kPlayFileTv, false, true, true},
      {"file paused", kStateFilePaused, kPlayFileTv, false, true, false},
      {"radio file", kStateFilePlaying, kPlayFileRadio, false, true, false},
      {"file fast forward", kStateFileForward, kPlayFileTv, false, false, true},
      {"file fast backward", kStateFileBackward, kPlayFileTv, false, false, true},
      {"live without signal", kStateLive, kPlayNoSignal, false, false, false},
      {"FM radio", kStateLive, kPlayFm, false, false, false},
      {"H.264 picture", kStateTimeShiftPlaying, kPlayLiveTv, true, true, false, kSourceTerrestrial, 0, 1},
      {"analog live while its recording runs", kStateLive, kPlayLiveTv, false, false, false, kSourceAnalog, 1},
      {"analog time shift while its ring runs", kStateTimeShiftPlaying, kPlayLiveTv, true, false, true,
       kSourceAnalog, 2},
      {"analog live, nothing analog runs", kStateLive, kPlayLiveTv, true, true, false, kSourceAnalog},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(c.state, c.playMode), nullptr);
    // Open sets the kind to terrestrial, so the row's kind has to be written after it.
    frame_->m_currentProgram.kind = c.kind;
    devices_->analogFlags = c.analogFlags;
    devices_->h264 = c.h264;
    EXPECT_EQ(mfc::IsCommandEnabled(frame_, 32874), c.timeShifting);
    EXPECT_EQ(mfc::IsCommandEnabled(frame_, 32818), c.timeShiftPause);
    // Forward and backward share one expected value: no row enables one direction without the
    // other.
    EXPECT_EQ(mfc::IsCommandEnabled(frame_, 32872), c.fast);
    EXPECT_EQ(mfc::IsCommandEnabled(frame_, 32873), c.fast);
  }
}

}  // namespace
