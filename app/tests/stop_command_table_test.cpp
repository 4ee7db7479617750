// The Stop command on the current receiver: by the kind of the program played
// last and the device state, which receiver operations run and what state the
// receiver is left in; the question before a recording ends, the capture
// folder that stops the command, the power policy and the frame without a panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StopFrame.h"
#include "app/PowerManager.h"
#include "app/ProgramRecord.h"
#include "win32/folders.h"
#include "win32/msgbox.h"
#include "win32/powrprof.h"
#include "SettingsSeed.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace {

using apptest::AnswerMessageBoxes;
using apptest::StopCalls;
using apptest::StopDeviceManager;
using apptest::StopFrame;
using Calls = std::vector<std::string>;

// The digital rows all use the terrestrial kind.
constexpr int kDigital = kSourceTerrestrial;
constexpr int kVolumeControl = 0x50030001;
// Only the front of the call text: the rows append the input, the device and the closing bracket,
// as in ",2,-1)".
const std::string kMixer = "OpenMixerForDevice(-1,-1," + std::to_string(kVolumeControl);

// One row of the table. The members with defaults come last, so a row spells out values just as
// far as the last one it changes; a new member belongs at the end, or the positional rows shift.
struct StopCase {
  const char* what;
  int kind;
  int state;
  Calls calls;
  int stateAfter;
  // 5 means no signal and puts SetPlayMode(7,-1) in front of the stop; the live FM row uses 6.
  int playMode = 1;
  bool muted = false;
  bool captions = false;
  // Either this or subtitleMemory brings one SubTitle call after the stop of trick play, and both
  // together still bring one.
  bool trickMemory = false;
  bool subtitleMemory = false;
  // Left unchosen, the mixer is opened with 999 in place of the input; with 2 chosen it is opened
  // with 2.
  int avInput = kNotChosen;
  // Decides the line index in SetMixerControl(24,...): with 6 lines it is 5, the last one, and
  // with 5 lines it is 3, the last but one.
  int mixerLines = 0;
};

// Holds the steps shared by the table rows; tests that need a question or a second receiver build
// their own frame.
class StopCommandTest : public apptest::StopTest {
 protected:
  // Runs Stop on a frame whose current device 0 (also the main device) is in the case's state.
  void Run(const StopCase& c) {
    StopDeviceManager devices;
    devices.states[0] = c.state;
    devices.playModes[0] = c.playMode;
    devices.mixerLines = c.mixerLines;
    StopFrame frame(&devices);
    // The kind of the program played last chooses the branch of the stop; the tests below that set
    // just this one rely on it.
    frame.m_lastProgram.kind = c.kind;
    frame.m_currentProgram.kind = c.kind;
    std::strcpy(frame.m_currentProgram.name, "Channel Two");
    frame.m_bSilentStop = TRUE;  // the question has tests of its own
    frame.m_bMute = c.muted;
    frame.m_bClosedCaptions = c.captions;
    frame.m_bSubtitleOffForTrickPlay = c.trickMemory;
    frame.m_bSubtitleRestore = c.subtitleMemory;
    frame.m_nAvAudioInput = c.avInput;
    // Device 0 has the base itself as its timer id.
    frame.m_deviceActivity[0].progressTimer = TIMER_PROGRESS_BASE;
    // Play-list mode and index start set so that the checks below can see the stop reset both,
    // whatever the program kind or state.
    frame.m_bPlayListMode = TRUE;
    frame.m_nPlayListIndex = 3;
    frame.OnStop();
    const Calls all = devices.calls;
    // An ASSERT, because front() on an empty list is undefined; it ends this row and the loop goes
    // on with the next.
    ASSERT_FALSE(all.empty()) << c.what;
    // This call opens each stop. StopCalls leaves it out, which is why the rows do not list it.
    EXPECT_EQ(all.front(), "SetReleaseOnFmStopAll(1)") << c.what;
    EXPECT_EQ(StopCalls(devices), c.calls) << c.what;
    EXPECT_EQ(devices.states[0], c.stateAfter) << c.what;
    EXPECT_FALSE(frame.m_bPlayListMode) << c.what;
    EXPECT_EQ(frame.m_nPlayListIndex, 0) << c.what;
    // States 3 and 5 to 11 play from a file or a time-shift ring, and for digital programs the
    // stop must end their progress timer.
    const bool playedStream = c.state == 3 || (c.state >= 5 && c.state <= 11);
    if (playedStream && c.kind == kDigital) {
      EXPECT_EQ(frame.m_deviceActivity[0].progressTimer, 0u) << c.what << ": the progress timer ends";
    }
    // A receiver that goes idle leaves its channel name as the last channel. Live play going from
    // 1 to 2 is checked; plain file playback and pause, states 5 and 3, are not.
    if (c.stateAfter == 2 && c.state != 5 && c.state != 3) {
      EXPECT_STREQ(frame.m_strLastChannel, "Channel Two") << c.what;
    }
  }
};

// Time shifts and recordings end in live play, state 1, and the rest in idle, state 2. Fast play
// is ended first: state 8 gives EndFastForward, then ControlTimeShift(2,-1), while state 10 gives
// EndFastForward and later StopDevice. Device -1 is the current receiver.
TEST_F(StopCommandTest, EachPlayModeEndsInLivePlayOrIdle) {
  const std::string mixerAv = kMixer + ",2,-1)";
  const StopCase cases[] = {
      {"digital live", kDigital, 1, {"StopDevice(-1)"}, 2},
      {"digital file", kDigital, 5, {"StopDevice(-1)"}, 2},
      {"digital file paused", kDigital, 3, {"StopDevice(-1)"}, 2},
      {"digital file with captions", kDigital, 5, {"SetClosedCaptions(0,0)", "StopDevice(-1)"}, 2, 1, false, true},
      {"digital time shift", kDigital, 7, {"ControlTimeShift(2,-1)", "SetClosedCaptions(0,0)", "SetDeviceState(1,-1)"},
       1},
      {"digital time shift paused, subtitles were on", kDigital, 6,
       {"ControlTimeShift(2,-1)", "SetClosedCaptions(1,0)", "SetDeviceState(1,-1)", "SubTitle()"}, 1, 1, false, true,
       false, true},
      {"digital recording", kDigital, 4, {"FinishRecording(-1)", "SetDeviceState(1,-1)"}, 1},
      {"time-shift fast forward", kDigital, 8,
       {"EndFastForward(0,-1)", "ControlTimeShift(2,-1)", "SetClosedCaptions(0,0)"}, 1},
      {"time-shift fast backward muted", kDigital, 9,
       {"EndFastBackward(0,-1)", "ControlTimeShift(2,-1)", "ControlAudio(1,1,0,-1)", "SetClosedCaptions(0,0)"}, 1, 1,
       true},
      // Both memories switch the subtitles on once: a second SubTitle would move to the next stream.
      {"time-shift fast forward, both memories", kDigital, 8,
       {"EndFastForward(0,-1)", "ControlTimeShift(2,-1)", "SetClosedCaptions(1,0)", "SubTitle()"}, 1, 1, false, true,
       true, true},
      {"file fast forward", kDigital, 10, {"EndFastForward(0,-1)", "SetClosedCaptions(0,0)", "StopDevice(-1)"}, 2},
      {"file fast backward, trick-play memory", kDigital, 11,
       {"EndFastBackward(0,-1)", "SetClosedCaptions(0,0)", "SubTitle()", "StopDevice(-1)"}, 2, 1, false, false, true},
      {"digital without signal", kDigital, 1, {"SetPlayMode(7,-1)", "StopDevice(-1)"}, 2, 5},
      {"analog live", kSourceAnalog, 1, {"StopAnalogPlayback(-1)", kMixer + ",999,-1)"}, 2},
      {"analog live, AV sound line", kSourceAnalog, 1,
       {"StopAnalogPlayback(-1)", mixerAv, "SetMixerControl(24,5,0,-1)", mixerAv, "SetMixerControl(4,1,4,-1)"}, 2, 1,
       false, false, false, false, 2, 6},
      {"analog live, AV line is the last but one", kSourceAnalog, 1,
       {"StopAnalogPlayback(-1)", mixerAv, "SetMixerControl(24,3,0,-1)", mixerAv, "SetMixerControl(4,1,4,-1)"}, 2, 1,
       false, false, false, false, 2, 5},
      {"analog live, muted", kSourceAnalog, 1, {"StopAnalogPlayback(-1)", mixerAv}, 2, 1, true, false, false, false, 2},
      {"analog file", kSourceAnalog, 5, {"StopDevice(-1)"}, 2},
      {"analog time shift", kSourceAnalog, 7, {"ControlTimeShift(2,-1)", "SetDeviceState(1,-1)"}, 1},
      {"analog recording takes the general stop", kSourceAnalog, 4, {"FinishRecording(-1)", "SetDeviceState(1,-1)"},
       1},
      {"FM live", kSourceFM, 1, {"StopFmDevice(1,-1)"}, 2, 6},
      {"FM file", kSourceFM, 5, {"StopDevice(-1)"}, 2},
      {"FM time shift, subtitles were on", kSourceFM, 6, {"ControlTimeShift(2,-1)", "SetDeviceState(1,-1)", "SubTitle()"},
       1, 6, false, false, false, true},
      {"FM recording", kSourceFM, 4, {"FinishRecording(-1)", "SetDeviceState(1,-1)"}, 1, 6},
  };
  // Run puts the row's name into its messages, so a failure can be traced without SCOPED_TRACE.
  for (const StopCase& c : cases) Run(c);
}

// The FM branch has its own flag, m_bFmRecordingStopped, which must be set after Yes and stay
// clear after No.
TEST_F(StopCommandTest, FmRecordingAsksAndOnlyYesFilesIt) {
  for (INT_PTR answer : {IDNO, IDYES}) {
    StopDeviceManager devices;
    devices.states[0] = 4;
    devices.playModes[0] = 6;
    StopFrame frame(&devices);
    frame.m_lastProgram.kind = kSourceFM;
    std::vector<std::string> shown;
    UINT flags = 0;
    AnswerMessageBoxes(&shown, 1, answer, &flags);
    frame.OnStop();
    EXPECT_EQ(shown, (std::vector<std::string>{"Stop the recording?"})) << answer;
    // Masking with the same three flags lets other style bits vary. MB_DEFBUTTON2 makes No the
    // default, so a stray Enter does not end a recording.
    EXPECT_EQ(flags & (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    if (answer == IDNO) {
      EXPECT_EQ(StopCalls(devices), Calls{});
      EXPECT_EQ(devices.states[0], 4);
      EXPECT_FALSE(frame.m_bFmRecordingStopped);
    } else {
      EXPECT_EQ(StopCalls(devices), (Calls{"FinishRecording(-1)", "SetDeviceState(1,-1)"}));
      EXPECT_EQ(devices.states[0], 1);  // FM plays live again
      EXPECT_TRUE(frame.m_bFmRecordingStopped);
    }
  }
}

// Two stops run on the same frame: the first is answered No and must leave state and subtitle
// count alone, the second is silent and goes through. The number of boxes shown stays at 1 across
// both.
TEST_F(StopCommandTest, DigitalRecordingAsksUnlessToldNotTo) {
  StopDeviceManager devices;
  devices.states[0] = 4;
  StopFrame frame(&devices);
  frame.m_lastProgram.kind = kDigital;
  // Nonzero so that the reset to 0 by a completed stop can be told from a refused one.
  frame.m_nSubtitleAvailable = 2;
  std::vector<std::string> shown;
  AnswerMessageBoxes(&shown, 1, IDNO);
  frame.OnStop();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(devices.states[0], 4);
  EXPECT_EQ(frame.m_nSubtitleAvailable, 2) << "No changes nothing";
  frame.m_bSilentStop = TRUE;
  frame.OnStop();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(devices.states[0], 1);
  EXPECT_EQ(frame.m_nSubtitleAvailable, 0);
}

TEST_F(StopCommandTest, ACaptureFolderThatCannotBeMadeStopsNothing) {
  // A plain file now has the name of the parent folder, so the capture folder below it cannot be
  // created.
  home_.Write("Busy", "a file where the folder would go");
  // Live, paused and file playback: the folder is checked ahead of the receiver operations in
  // each, so the state must stay as it was.
  for (int state : {1, 3, 5}) {
    StopDeviceManager devices;
    devices.states[0] = state;
    StopFrame frame(&devices);
    frame.m_lastProgram.kind = kDigital;
    frame.m_strCapturePath = "C:\\Busy\\Capture";
    std::vector<std::string> shown;
    AnswerMessageBoxes(&shown, 1, IDOK);
    frame.OnStop();
    EXPECT_EQ(shown, (std::vector<std::string>{"No capture folder"})) << state;
    EXPECT_EQ(StopCalls(devices), Calls{}) << state;
    EXPECT_EQ(devices.states[0], state);
  }
  // A missing folder that can be made is made, and the stop goes on.
  StopDeviceManager devices;
  devices.states[0] = 1;
  StopFrame frame(&devices);
  frame.m_strCapturePath = "C:\\Pictures\\Captured";
  frame.OnStop();
  EXPECT_EQ(devices.states[0], 2);
  EXPECT_EQ(GetFileAttributesA("C:\\Pictures\\Captured") & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(StopCommandTest, WithoutAControlPanelOnlyTheProgramIsSaved) {
  StopDeviceManager devices;
  devices.states[0] = 1;
  // The second argument leaves the control panel out.
  StopFrame frame(&devices, false);
  frame.m_lastProgram.kind = kDigital;
  frame.m_currentProgram.number = 42;
  frame.OnStop();
  EXPECT_EQ(StopCalls(devices), Calls{});
  EXPECT_EQ(devices.states[0], 1);
  ProgramRecord saved{};
  // Read back from the file to show that the stop saved the program though it touched no receiver.
  // An ASSERT, as the number means nothing if loading failed.
  ASSERT_EQ(frame.LoadCurrentProgram(nullptr, &saved), CurrentProgramSource::kFile);
  EXPECT_EQ(saved.number, 42);
}

// The policy is restored when the last playing receiver goes idle. With device 2 still in state 1,
// stopping device 0 must leave both the policy and m_nPowerMgr alone.
TEST_F(StopCommandTest, ThePowerPolicyComesBackOnceWhenEveryReceiverIsIdle) {
  for (bool otherPlays : {false, true}) {
    StopDeviceManager devices;
    devices.states[0] = 1;
    devices.playModes[0] = 5;  // no signal: the stop runs again inside itself
    devices.states[2] = otherPlays ? 1 : 2;
    StopFrame frame(&devices);
    frame.m_lastProgram.kind = kDigital;
    frame.m_nPowerMgr = 1;
    frame.OnStop();
    EXPECT_EQ(devices.states[0], 2);
    // An exact count, since the stop that runs inside itself could restore the policy a second
    // time.
    EXPECT_EQ(devices.CallsOf("RestorePower").size(), otherPlays ? 0u : 1u) << otherPlays;
    EXPECT_EQ(frame.m_nPowerMgr, otherPlays ? 1 : 0);
    if (!otherPlays) {
      EXPECT_EQ(apptest::StoredDword("PowerMgr"), 0u) << "the settings are written";
    }
  }
}

}  // namespace

namespace {

// The active scheme's processor policy, as bytes to compare.
std::string ProcessorPolicy() {
  // The policy starts zeroed and is returned as raw bytes, so two schemes compare with one string
  // comparison. A failed read gives "none".
  UINT id = 0;
  MACHINE_PROCESSOR_POWER_POLICY policy{};
  if (!GetActivePwrScheme(&id) || !ReadProcessorPwrScheme(id, &policy)) return "none";
  return std::string(reinterpret_cast<const char*>(&policy), sizeof policy);
}

// Going by the rows, the stop gives the scheme back on 5.1 and 6.0 when m_nMaxCpuPlayBack is 1. On
// 6.1, or with the value 0, the playback policy must still be in force afterwards.
TEST_F(StopCommandTest, FilePlaybackGivesTheProcessorSchemeBackOnTheVersionsThatHaveOne) {
  const struct {
    const char* what;
    DWORD major, minor;
    int maxCpu;
    bool restored;
  } cases[] = {
      {"XP", 5, 1, 1, true},
      {"Vista", 6, 0, 1, true},
      {"a version without the code", 6, 1, 1, false},
      {"not taken for playback", 5, 1, 0, false},
  };
  win32::RegisterPowerLibrary();  // as the program does at start
  for (const auto& c : cases) {
    win32::WindowsVersion version;
    version.major = c.major;
    version.minor = c.minor;
    // Set before the policy is read and taken, so that the whole row runs under one version.
    win32::SetWindowsVersion(version);
    const std::string before = ProcessorPolicy();
    ASSERT_TRUE(CPowerManager().SetProcessorPowerScheme(TRUE)) << c.what;
    const std::string taken = ProcessorPolicy();
    // If taking the scheme changed nothing, or both reads failed, the final comparison would hold
    // either way and prove nothing.
    ASSERT_NE(taken, before) << c.what;
    StopDeviceManager devices;
    devices.states[0] = 5;
    StopFrame frame(&devices);
    frame.m_nMaxCpuPlayBack = c.maxCpu;
    frame.OnStop();
    EXPECT_EQ(ProcessorPolicy(), c.restored ? before : taken) << c.what;
    // Gives the scheme back for the rows where the stop left it in place; otherwise the next row
    // would take the playback policy as its starting point.
    CPowerManager().SetProcessorPowerScheme(FALSE);
  }
  // The version is shared by the whole process, so it is put back for the tests that follow.
  win32::ResetWindowsVersion();
}

}  // namespace
