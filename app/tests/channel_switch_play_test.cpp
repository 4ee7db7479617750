// PlayChannel on the main picture: by the current device's state, the record's
// kind, its parental lock and a running recording or time shift, which
// questions it asks and what it asks of the device manager and the frame.
#include "SwitchFrame.h"

namespace apptest {
namespace {

// What PlayChannel decides on: the plays, the state handling, the frame's stops and the waits.
const std::set<std::string> kDecisions = {"PlayProgram", "PlayAnalogProgram", "PlayFmProgram", "ControlTimeShift",
                                          "PauseOrRun", "SetDeviceState", "SetPlayMode", "frame."};

// One row of the table: the situation before PlayChannel, the answer the user gives, and the
// questions and calls that must follow. The requested program has number 7 in each row.
struct SwitchCase {
  // Also becomes the name of the generated test, so it must be unique and made of letters, digits
  // or underscores.
  const char* name;
  int state;           // of the current device
  int kind;            // of the record
  bool locked;         // the record's parental lock
  bool password;       // a parental password is stored
  // Matters only where the dialog comes up, that is with a lock, a stored password and a digital
  // program.
  bool passwordRight;  // the dialog is given the right one
  int current;         // 0: the current program is another one; 1 the same; 2 another on its transponder
  int answer;          // to the question asked, 0 none asked
  // String70 is the question during a time shift, String93 the one during a recording. Empty means
  // that no box may come up.
  std::vector<std::string> questions;
  // In the order made, filtered by kDecisions; other calls to the device manager do not count
  // here.
  std::vector<std::string> calls;
};

// SwitchTest is a gtest fixture already, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PlayChannelTableTest : public SwitchTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(PlayChannelTableTest, AsksAndCallsByStateKindLockAndActivity) {
  const SwitchCase& c = GetParam();
  SwitchFrame frame(&devices_);
  devices_.states[0] = c.state;
  frame.passwordRight = c.passwordRight;
  // The lock works only with a stored password: in LockedWithoutPasswordPlays the locked program
  // starts without a dialog.
  if (c.password) {
    ASSERT_TRUE(frame.SetRecordPassword("1234"));
  }
  ProgramRecord record = Record(c.kind, 7);
  record.parentalLock = c.locked ? 1 : 0;
  // The current program gets number 7 for the same program and 3 for another. Only with current at
  // 0 is its frequency changed as well, which puts it on another transponder; with 2 it stays on
  // the record's own, so a recording can go on during the change.
  frame.m_currentProgram = Record(kSourceSatellite, c.current == 1 ? 7 : 3);
  if (c.current == 0) frame.m_currentProgram.tuning.frequency = 12000;
  frame.m_lastProgram = frame.m_currentProgram;
  // The answer has to be queued before the call, because the box opens inside PlayChannel. With 0
  // nothing is queued, as no question is expected.
  if (c.answer) win32::QueueModalAnswer(win32::kModalMessageBox, c.answer);

  frame.PlayChannel(&record);

  EXPECT_EQ(MessageBoxTexts(), c.questions);
  EXPECT_EQ(Only(devices_, kDecisions), c.calls);
  // This holds for refused and ignored requests too: the request is stored even when nothing is
  // played.
  EXPECT_EQ(frame.m_pendingProgram.number, 7) << "the pending program keeps the request";
  // The prefix takes in PlayProgram, PlayAnalogProgram and PlayFmProgram. Without one of them the
  // program from before must stay: 7 where it was the same one, otherwise 3.
  const bool played = devices_.CallsOf("Play").size() > 0;
  EXPECT_EQ(frame.m_currentProgram.number, played ? 7 : (c.current == 1 ? 7 : 3));
}

using V = std::vector<std::string>;
constexpr int kSat = kSourceSatellite;
constexpr int kAna = kSourceAnalog;
constexpr int kFm = kSourceFM;

// The states in the second column, as the rows use them: 0 in transition, 1 live, 2 idle, 3 paused
// file, 4 recording, 5 playing file, 6 paused time shift, 7 time shift, 8 fast forward in the time
// shift, 11 fast backward in a file, 12 scanning. Ending a fast push goes back to its normal
// state, so 8 gives SetDeviceState(7,-1) and 11 gives SetDeviceState(5,-1). Digital starts pass -1
// as the last argument where analog and FM starts pass 0. A TV start sets play mode 1, an FM start
// 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayChannelTableTest,
    ::testing::Values(
        // Idle and live.
        SwitchCase{"IdleDigitalPlays", 2, kSat, false, false, false, 0, 0, {},
                   {"PlayProgram(7)", "SetPlayMode(1,-1)"}},
        SwitchCase{"LiveDigitalStopsTheOldFirst", 1, kSat, false, false, false, 0, 0, {},
                   {"frame.StopAndReturnToLive", "PlayProgram(7)", "SetPlayMode(1,-1)"}},
        SwitchCase{"LiveSameProgramChangesNothing", 1, kSat, false, false, false, 1, 0, {}, {}},
        SwitchCase{"IdleFmPlaysOnItsDevice", 2, kFm, false, false, false, 0, 0, {},
                   {"PlayFmProgram(7)", "SetDeviceState(1,0)", "SetPlayMode(6,0)"}},
        SwitchCase{"IdleAnalogPlays", 2, kAna, false, false, false, 0, 0, {},
                   {"PlayAnalogProgram(7,0)", "SetDeviceState(1,0)", "SetDeviceState(1,0)", "SetPlayMode(1,0)"}},
        // The parental lock.
        SwitchCase{"LockedWithRightPassword", 2, kSat, true, true, true, 0, 0, {},
                   {"frame.PasswordDialog", "PlayProgram(7)", "SetPlayMode(1,-1)"}},
        SwitchCase{"LockedWithWrongPasswordIsDropped", 2, kSat, true, true, false, 0, 0, {}, {"frame.PasswordDialog"}},
        SwitchCase{"LockedLiveWrongPasswordKeepsTheOld", 1, kSat, true, true, false, 0, 0, {}, {"frame.PasswordDialog"}},
        SwitchCase{"LockedWithoutPasswordPlays", 2, kSat, true, false, false, 0, 0, {},
                   {"PlayProgram(7)", "SetPlayMode(1,-1)"}},
        SwitchCase{"LockedAnalogIsNotAsked", 2, kAna, true, true, false, 0, 0, {},
                   {"PlayAnalogProgram(7,0)", "SetDeviceState(1,0)", "SetDeviceState(1,0)", "SetPlayMode(1,0)"}},
        SwitchCase{"LockedDuringTimeShiftAsksOnlyTheTimeShift", 7, kSat, true, true, false, 0, IDNO, {"String70"}, {}},
        // Time shift: yes ends it and keeps the old channel.
        SwitchCase{"TimeShiftYesEndsItOnly", 7, kSat, false, false, false, 0, IDYES, {"String70"},
                   {"ControlTimeShift(2,-1)", "SetDeviceState(1,-1)"}},
        SwitchCase{"TimeShiftPausedNoKeepsAll", 6, kSat, false, false, false, 0, IDNO, {"String70"}, {}},
        SwitchCase{"TimeShiftAnalogAsksToo", 7, kAna, false, false, false, 0, IDNO, {"String70"}, {}},
        // Fast pushes only end; a paused file resumes; a playing file, a scan and a change ignore the key.
        SwitchCase{"TimeShiftFastForwardEndsThePush", 8, kSat, false, false, false, 0, 0, {}, {"SetDeviceState(7,-1)"}},
        SwitchCase{"FileFastBackwardEndsThePush", 11, kSat, false, false, false, 0, 0, {}, {"SetDeviceState(5,-1)"}},
        SwitchCase{"PausedFileResumes", 3, kSat, false, false, false, 0, 0, {}, {"PauseOrRun()", "SetDeviceState(5,-1)"}},
        SwitchCase{"PlayingFileIgnores", 5, kSat, false, false, false, 0, 0, {}, {}},
        SwitchCase{"ScanningIgnores", 12, kFm, false, false, false, 0, 0, {}, {}},
        SwitchCase{"InTransitionIgnores", 0, kSat, false, false, false, 0, 0, {}, {}},
        // Recording.
        SwitchCase{"RecordingOtherTransponderNoKeepsBoth", 4, kSat, false, false, false, 0, IDNO, {"String93"}, {}},
        SwitchCase{"RecordingOtherTransponderYesEndsIt", 4, kSat, false, false, false, 0, IDYES, {"String93"},
                   {"frame.FinishRecording(-1)", "frame.StopAndReturnToLive", "PlayProgram(7)", "SetPlayMode(1,-1)"}},
        SwitchCase{"RecordingSameTransponderPlaysUnasked", 4, kSat, false, false, false, 2, 0, {},
                   {"PlayProgram(7)", "SetPlayMode(1,-1)"}},
        SwitchCase{"RecordingSameProgramChangesNothing", 4, kSat, false, false, false, 1, 0, {}, {}},
        SwitchCase{"RecordingLockedRightPasswordThenAsks", 4, kSat, true, true, true, 0, IDNO, {"String93"},
                   {"frame.PasswordDialog"}},
        SwitchCase{"RecordingAnalogNoKeepsIt", 4, kAna, false, false, false, 0, IDNO, {"String93"}, {}},
        SwitchCase{"RecordingAnalogYesEndsIt", 4, kAna, false, false, false, 0, IDYES, {"String93"},
                   {"frame.FinishRecording(0)", "SetDeviceState(1,0)", "frame.StopAndReturnToLive", "frame.Wait(100)",
                    "PlayAnalogProgram(7,0)", "SetDeviceState(1,0)", "SetDeviceState(1,0)", "SetPlayMode(1,0)"}},
        SwitchCase{"RecordingFmNoKeepsIt", 4, kFm, false, false, false, 0, IDNO, {"String93"}, {}},
        SwitchCase{"RecordingFmYesEndsIt", 4, kFm, false, false, false, 0, IDYES, {"String93"},
                   {"frame.FinishRecording(0)", "SetDeviceState(1,0)", "frame.StopAndReturnToLive", "PlayFmProgram(7)",
                    "SetDeviceState(1,0)", "SetPlayMode(6,0)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitchTest, RecordingOnTheSameTransponderReturnsToRecordingAfterTheChange) {
  SwitchFrame frame(&devices_);
  devices_.states[0] = 4;
  frame.m_currentProgram = Record(kSourceSatellite, 3);
  ProgramRecord record = Record(kSourceSatellite, 7);
  frame.PlayChannel(&record);
  // The phase takes the number of the recording state, 4, and the change still counts as running
  // when PlayChannel returns; the recording is not finished on the way.
  EXPECT_EQ(frame.m_nChannelChangePhase, 4);
  EXPECT_TRUE(frame.m_bChannelChangeRunning);
  EXPECT_FALSE(devices_.CallsOf("frame.FinishRecording").size());
}

TEST_F(SwitchTest, WithoutARecordOnlyTheStateIsHandled) {
  SwitchFrame frame(&devices_);
  // Only the first element names its type; the braces after it are converted to the same pair. A
  // paused file resumes even without a record, while live and idle stay as they are.
  for (auto [state, calls] : {std::pair{3, V{"PauseOrRun()", "SetDeviceState(5,-1)"}}, {1, V{}}, {2, V{}}}) {
    devices_.calls.clear();
    devices_.states[0] = state;
    frame.PlayChannel(nullptr);
    EXPECT_EQ(Only(devices_, kDecisions), calls) << state;
  }
  // The log is cleared in each round, so these two checks speak for the last one, the idle device.
  EXPECT_TRUE(devices_.Called("StopAutoScanAll()"));
  EXPECT_TRUE(devices_.Called("SetAutoScanFlagAll(0)"));
}

TEST_F(SwitchTest, WithoutADeviceManagerNothingHappens) {
  SwitchFrame frame(&devices_);
  // Both ways in must return before they store the request, so the pending number is still 0 at
  // the end.
  frame.m_pDeviceManager = nullptr;
  ProgramRecord record = Record(kSourceSatellite, 7);
  frame.PlayChannel(&record);
  frame.PlayChannelInWindow(&record);
  EXPECT_TRUE(devices_.calls.empty());
  EXPECT_EQ(frame.m_pendingProgram.number, 0);
}

TEST_F(SwitchTest, TheParentalQuestionIsArmedAgainAfterADisarmedSwitch) {
  SwitchFrame frame(&devices_);
  ASSERT_TRUE(frame.SetRecordPassword("1234"));
  ProgramRecord record = Record(kSourceSatellite, 7);
  record.parentalLock = 1;
  // The flag holds for one switch only: PlayChannel sets it again, so program 7 plays unasked and
  // program 8 is stopped at the dialog.
  frame.m_bParentalQuestion = FALSE;  // a scheduled recording's switch does not ask
  frame.PlayChannel(&record);
  EXPECT_FALSE(devices_.Called("frame.PasswordDialog"));
  EXPECT_TRUE(devices_.Called("PlayProgram(7)"));
  ProgramRecord other = Record(kSourceSatellite, 8);
  other.parentalLock = 1;
  frame.PlayChannel(&other);
  EXPECT_TRUE(devices_.Called("frame.PasswordDialog"));
  EXPECT_FALSE(devices_.Called("PlayProgram(8)"));
}

TEST_F(SwitchTest, DigitalStartFailureIdlesTheDeviceAndSkipsTheNextBusyCheck) {
  SwitchFrame frame(&devices_);
  devices_.playResult = FALSE;
  ProgramRecord record = Record(kSourceSatellite, 7);
  frame.PlayChannel(&record);
  // A failed digital start puts the device back to idle, state 2, and sets play mode 7.
  EXPECT_EQ(Only(devices_, {"PlayProgram", "SetDeviceState", "SetPlayMode"}),
            (V{"PlayProgram(7)", "SetDeviceState(2,-1)", "SetPlayMode(7,-1)"}));
  EXPECT_TRUE(frame.m_bLastSwitchFailed);
  EXPECT_EQ(frame.m_currentProgram.number, 7);  // kept as what was tried, for the retry keys
  devices_.playResult = TRUE;
  devices_.channelChangeRunning = 1;  // the failed change's thread has not ended yet
  ProgramRecord next = Record(kSourceSatellite, 8);
  // The failure flag lets this request past the busy check although a change still runs; otherwise
  // a failed start would block the next one. The start that succeeds clears the flag again.
  frame.PlayChannel(&next);
  EXPECT_TRUE(devices_.Called("PlayProgram(8)"));
  EXPECT_FALSE(frame.m_bLastSwitchFailed);
}

TEST_F(SwitchTest, WhileAChannelChangeRunsEveryRequestWaitsAndTheLatestPlaysAfterIt) {
  SwitchFrame frame(&devices_);
  devices_.channelChangeRunning = 1;
  // Each record ends with its round, so what waits is the copy in m_pendingProgram. Six requests
  // overwrite it in turn and 16 remains, while the busy count stops at 3.
  for (int number = 11; number <= 16; ++number) {  // more than three in a row
    ProgramRecord record = Record(kSourceSatellite, number);
    frame.PlayChannel(&record);
  }
  EXPECT_TRUE(devices_.CallsOf("PlayProgram").empty()) << "no request goes through while the change runs";
  EXPECT_EQ(frame.m_nBusyCount, 3);
  EXPECT_EQ(frame.m_pendingProgram.number, 16);
  EXPECT_EQ(frame.m_currentProgram.number, 0);
  devices_.channelChangeRunning = 0;
  // The argument is the frame's own pending program, so PlayChannel has to cope with storing a
  // request onto itself.
  frame.PlayChannel(&frame.m_pendingProgram);  // what the channel-change timer plays
  EXPECT_EQ(devices_.CallsOf("PlayProgram"), (V{"PlayProgram(16)"}));
  EXPECT_EQ(frame.m_nBusyCount, 0);
  EXPECT_EQ(frame.m_currentProgram.number, 16);
}

TEST_F(SwitchTest, WithoutSoundOutputDigitalAndFmAreDroppedAndAnalogGoesOn) {
  for (int kind : {kSourceSatellite, kSourceFM, kSourceAnalog}) {
    devices_.calls.clear();
    devices_.audioOutput = 0;
    devices_.states[0] = 2;
    // A new frame for each kind, so that no current program carries over from the round before.
    SwitchFrame frame(&devices_);
    ProgramRecord record = Record(kind, 7);
    frame.PlayChannel(&record);
    const bool played = !devices_.CallsOf("Play").empty();
    EXPECT_EQ(played, kind == kSourceAnalog) << kind;
    if (kind != kSourceAnalog) {
      // The stop is made although the device was idle already, and the dropped program does not
      // become the current one.
      EXPECT_TRUE(devices_.Called("frame.StopAndReturnToLive")) << kind;
      EXPECT_EQ(frame.m_currentProgram.number, 0) << kind;
    }
  }
}

TEST_F(SwitchTest, PositionerMovesOnlyToANewSlot) {
  SwitchFrame frame(&devices_);
  frame.m_bDiseqcPositioner = TRUE;
  devices_.deviceType = 1;
  // Slots count from 1 and the table from 0, so slot 2 reads entry 1. The way from 192 to 130 is
  // 62 degrees, which is the distance checked below.
  frame.m_nSatDegree[1] = 130;
  frame.m_nLastSatDegree = 192;
  ProgramRecord record = Record(kSourceSatellite, 7);
  record.tuning.positionerSlot = 2;
  record.deviceIndex = 3;
  frame.PlayChannel(&record);
  ProgramRecord second = Record(kSourceSatellite, 8);
  second.tuning.positionerSlot = 2;
  frame.PlayChannel(&second);
  // The second program uses slot 2 as well, so the dish stays where it is; the tune retry is still
  // set for both programs. The call carries the slot and the record's device index 3.
  EXPECT_EQ(devices_.CallsOf("Positioner"), (V{"PositionerGotoPosition(2,3)"}));
  EXPECT_EQ(devices_.CallsOf("frame.DrivingMotorDialog"), (V{"frame.DrivingMotorDialog(62,7)"}))
      << "the count-down for the move, once";
  EXPECT_EQ(devices_.CallsOf("SetTuneRetry"), (V{"SetTuneRetry(1)", "SetTuneRetry(1)"}));
  EXPECT_EQ(frame.m_nPositionerDistance, 62);
  EXPECT_EQ(frame.m_nLastSatDegree, 130);
  EXPECT_TRUE(frame.m_bMonitorEnabled);
  // Not a satellite receiver, or no positioner set up: no move.
  devices_.calls.clear();
  // Slot 3 would be a new position, so only the device type can be what holds back the move and
  // the retry.
  devices_.deviceType = 4;
  ProgramRecord third = Record(kSourceSatellite, 9);
  third.tuning.positionerSlot = 3;
  frame.PlayChannel(&third);
  EXPECT_TRUE(devices_.CallsOf("Positioner").empty());
  EXPECT_TRUE(devices_.CallsOf("SetTuneRetry").empty());
}

TEST_F(SwitchTest, AutomaticTimeShiftStartsAfterTheAnalogStart) {
  SwitchFrame frame(&devices_);
  frame.m_nAutoTimeShift = 1;
  ProgramRecord record = Record(kSourceAnalog, 5);
  frame.PlayChannel(&record);
  // The time shift is asked for twice with a wait before each call, 1000 and then 500, all inside
  // PlayChannel.
  EXPECT_EQ(Only(devices_, {"frame.Wait", "frame.OnTimeShifting"}),
            (V{"frame.Wait(1000)", "frame.OnTimeShifting()", "frame.Wait(500)", "frame.OnTimeShifting()"}));
}

TEST_F(SwitchTest, FmStationAlreadyTunedIsNotRestarted) {
  SwitchFrame frame(&devices_);
  devices_.states[0] = 1;
  frame.m_currentProgram = Record(kSourceFM, 3, 98500000);
  // The number differs but the frequency is the same, and the frequency decides. The station at
  // 101200000 then does start and becomes the last FM program.
  ProgramRecord same = Record(kSourceFM, 4, 98500000);
  frame.PlayChannel(&same);
  EXPECT_TRUE(devices_.CallsOf("PlayFmProgram").empty());
  ProgramRecord other = Record(kSourceFM, 5, 101200000);
  frame.PlayChannel(&other);
  EXPECT_EQ(devices_.CallsOf("PlayFmProgram"), (V{"PlayFmProgram(5)"}));
  EXPECT_EQ(frame.m_lastFmProgram.number, 5);
  EXPECT_EQ(frame.m_uFmCurrentFrequency, 101200000u);
}

// As with an analog start, a failure leaves the old program current; only a failed digital start
// keeps the tried one.
TEST_F(SwitchTest, FmStartFailureKeepsTheCurrentProgram) {
  SwitchFrame frame(&devices_);
  devices_.playResult = FALSE;
  frame.m_currentProgram = Record(kSourceSatellite, 3);
  ProgramRecord record = Record(kSourceFM, 5, 101200000);
  frame.PlayChannel(&record);
  EXPECT_EQ(frame.m_currentProgram.number, 3);
  EXPECT_FALSE(frame.m_bFmText);
  EXPECT_TRUE(devices_.CallsOf("SetPlayMode").empty());
}

}  // namespace
}  // namespace apptest
