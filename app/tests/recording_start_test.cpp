// The start of a recording on the current receiver: the recorder of the
// program's kind, the file it writes, the disk check that then runs, and what
// a start that cannot record leaves behind (nothing but the message).
#include <gtest/gtest.h>

#include "RecordingFrame.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "devices/DeviceStates.h"

namespace {

class RecordingStartTest : public apptest::RecordingFrameTest {};
using Calls = std::vector<std::string>;

// The calls that show a start's course. SetDeviceState is among them so that the lists tell
// whether the state changed before or after the recorder was asked.
const std::set<std::string> kRecorderCalls = {"StartSourceRecording", "StartAnalogRecording", "StartFmRecording",
                                              "SetAudioSourceIndex",  "SetDeviceState",       "SetMixerControl"};

// A digital receiver goes to state 4 only once its recorder has accepted, while analog and FM go
// there first and then start. So a refusal has to undo the state for those two; for the digital
// one, state 1 is set as well. The reason for a refusal makes no difference: a full disk and a bad
// name end like any failure.
TEST_F(RecordingStartTest, EachKindStartsItsRecorderAndAFailedStartGoesBackToLiveAndSaysSo) {
  struct Case {
    const char* what;
    int kind;
    // 0 means that the schedule chose none, and the program's own 257 is recorded; 0x202 is 514
    // and takes its place in the call.
    int scheduledAudioPid;
    HRESULT result;
    Calls calls;
    int state;
  } cases[] = {
      {"digital", kSourceTerrestrial, 0, S_OK, {"StartSourceRecording(1,257,-1)", "SetDeviceState(4,-1)"}, 4},
      {"digital with the schedule's audio PID", kSourceTerrestrial, 0x202, S_OK,
       {"StartSourceRecording(1,514,-1)", "SetDeviceState(4,-1)"}, 4},
      {"digital refused", kSourceTerrestrial, 0, E_FAIL, {"StartSourceRecording(1,257,-1)", "SetDeviceState(1,0)"}, 1},
      {"digital refused for a full disk", kSourceTerrestrial, 0, HRESULT_FROM_WIN32(ERROR_DISK_FULL),
       {"StartSourceRecording(1,257,-1)", "SetDeviceState(1,0)"}, 1},
      {"digital refused a name", kSourceTerrestrial, 0, E_INVALIDARG,
       {"StartSourceRecording(1,257,-1)", "SetDeviceState(1,0)"}, 1},
      {"analog", kSourceAnalog, 0, S_OK,
       {"SetDeviceState(4,-1)", "SetAudioSourceIndex(0,-1)", "StartAnalogRecording(7,3,-1)"}, 4},
      {"analog refused", kSourceAnalog, 0, E_FAIL,
       {"SetDeviceState(4,-1)", "SetAudioSourceIndex(0,-1)", "StartAnalogRecording(7,3,-1)", "SetDeviceState(1,0)"}, 1},
      {"FM", kSourceFM, 0, S_OK,
       {"SetAudioSourceIndex(2,-1)", "SetDeviceState(4,-1)", "StartFmRecording(7)", "SetMixerControl(24,5,0,-1)",
        "SetMixerControl(4,1,5,-1)"},
       4},
      {"FM refused", kSourceFM, 0, E_FAIL,
       {"SetAudioSourceIndex(2,-1)", "SetDeviceState(4,-1)", "StartFmRecording(7)", "SetDeviceState(1,0)"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed start must leave the folder empty, which shows only if the earlier cases' files are
    // gone.
    std::filesystem::remove_all(RecordHost());
    shown_.clear();
    devices_.calls.clear();
    devices_.states[0] = 1;
    // One result serves all three recorders, as a case calls only the one of its kind.
    devices_.sourceRecordResult = devices_.analogRecordResult = devices_.fmRecordResult = c.result;
    // A successful case leaves the check running, which would make a failed one after it look
    // wrong.
    frame_->StopFrameTimer(TIMER_DISK_CHECK);
    Tune(frame_->m_currentProgram, c.kind, 7, "Valley One");
    frame_->m_nAvAudioInput = kNotChosen;  // passed on as 0
    // The numbers differ so that they can be told apart in the calls: FM asks for sound card 2 in
    // SetAudioSourceIndex(2,-1), analog records with quality 3 in StartAnalogRecording(7,3,-1),
    // and 7 is the number given to Tune.
    frame_->m_nFmAudioCardId = 2;
    frame_->m_nFmAudioSelect = 5;
    frame_->m_nAnalogRecordQuality = 3;
    frame_->m_nScheduledAudioPid = c.scheduledAudioPid;

    frame_->BeginRecording();

    EXPECT_EQ(devices_.CallsOfAny(kRecorderCalls), c.calls);
    EXPECT_EQ(devices_.states[0], c.state);
    const DeviceActivity& block = frame_->m_deviceActivity[0];
    if (c.state == 4) {
      EXPECT_TRUE(DiskCheckRuns());
      EXPECT_TRUE(shown_.empty());
      EXPECT_EQ(std::string(block.fileName), std::string("D:\\Rec\\") + kStamp + ".tmp");
      EXPECT_EQ(RecordFolder(), Calls{std::string(kStamp) + ".tmp"}) << "the recorder writes it";
      EXPECT_STREQ(block.channelName, "Valley One");
      EXPECT_EQ(block.playStart, kNow);
      EXPECT_EQ(block.audioPidOverride, c.scheduledAudioPid);
    } else {
      EXPECT_FALSE(DiskCheckRuns()) << "nothing to check";
      EXPECT_EQ(shown_, Calls{"not started"});
      // An emptied name shows that the device has no file left to finish.
      EXPECT_STREQ(block.fileName, "");
      EXPECT_TRUE(RecordFolder().empty());
    }
    // Checked after failed starts too: a PID left over would be recorded with the next program.
    EXPECT_EQ(frame_->m_nScheduledAudioPid, 0) << "the schedule's PID is used once";
  }
}

// More than 800 MiB must be free, so 800 MiB is refused and one byte more is enough. The low 32
// bits of 4 GiB and 100 MiB are just 100 MiB, so a size cut to 32 bits would be refused wrongly. A
// folder that is missing is made; one that cannot be made ends the start with its own message.
TEST_F(RecordingStartTest, NoRecordingStartsWithoutAFolderOrWithoutRoomOnItsDrive) {
  const int64_t MiB = int64_t{1} << 20;
  struct Case {
    const char* what;
    const char* folder;
    int64_t freeBytes;
    const char* message;  // null: the recording starts
  } cases[] = {
      {"800 MiB free is not enough", "D:\\Rec", 800 * MiB, "disk too full to start"},
      {"800 MiB and a byte", "D:\\Rec", 800 * MiB + 1, nullptr},
      {"4 GiB and 100 MiB: the whole 64 bits count", "D:\\Rec", (int64_t{4} << 30) + 100 * MiB, nullptr},
      {"a folder is made with its parents", "D:\\Rec\\New\\Deeper", 20000 * MiB, nullptr},
      {"a file where a folder should be", "D:\\Rec\\taken.bin\\Sub\\", 20000 * MiB, "no folder"},
      {"a folder part of blanks", "D:\\Rec\\  \\Sub\\", 20000 * MiB, "no folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(RecordHost());
    // The folder is made anew, so that a subfolder of an earlier case does not help this one.
    std::filesystem::create_directories(RecordHost());
    // An ordinary file that one case then uses as a folder in its path.
    home_.Write("d/Rec/taken.bin", "x");
    MapRecordDrive("NTFS", c.freeBytes);
    shown_.clear();
    devices_.calls.clear();
    devices_.states[0] = 1;
    frame_->StopFrameTimer(TIMER_DISK_CHECK);
    frame_->m_strRecordDirectory = c.folder;

    frame_->BeginRecording();

    if (c.message) {
      EXPECT_EQ(shown_, Calls{c.message});
      EXPECT_EQ(devices_.states[0], 1);
      // Both checks come before the recorder is asked, so a refusal here has no recorder to stop.
      EXPECT_TRUE(devices_.CallsOf("StartSourceRecording").empty());
      EXPECT_FALSE(DiskCheckRuns());
    } else {
      EXPECT_TRUE(shown_.empty()) << shown_.front();
      EXPECT_EQ(devices_.states[0], 4);
      // Each case clears this list at its end, so the one file is its own.
      ASSERT_EQ(devices_.recordedFiles.size(), 1u);
      // rfind from position 0 can match only at the start, so this asks whether the path begins
      // with the record folder.
      EXPECT_EQ(devices_.recordedFiles.back().rfind(frame_->GetRecordFolder(), 0), 0u) << devices_.recordedFiles.back();
      EXPECT_EQ(frame_->m_ullRecordDriveFreeBytes, static_cast<ULONGLONG>(c.freeBytes));
      // Whole MiB, rounded down: 800 MiB and a byte show "800", 4 GiB and 100 MiB show "4196".
      EXPECT_EQ(std::string(frame_->m_strRecordDriveFreeText), std::to_string(c.freeBytes / MiB));
    }
    devices_.recordedFiles.clear();
  }
  // A folder that could not be made is still the user's setting; the start does not change it.
  EXPECT_EQ(std::string(frame_->m_strRecordDirectory), "D:\\Rec\\  \\Sub\\");
  frame_->m_strRecordDirectory = "D:\\Rec\\New\\Deeper";
  EXPECT_EQ(std::string(frame_->GetRecordFolder()), "D:\\Rec\\New\\Deeper\\") << "the setting gains its backslash";
  frame_->m_strRecordDirectory = "";
  // An empty setting falls back to the default folder.
  EXPECT_EQ(std::string(frame_->GetRecordFolder()), "C:\\Gallery\\");
}

// Everything the schedule and the length dialog left is used up by the first start, even though it
// fails. Otherwise a recording that the user starts later would end at the schedule's time.
TEST_F(RecordingStartTest, TheStartTakesTheLengthAndTheScheduleOnceAndClearsAnEarlierCancel) {
  frame_->m_bDiscardRecording = TRUE;  // left by a cancelled record-length dialog
  frame_->m_bSilentStop = TRUE;
  frame_->m_nRecordLengthMinutes = 90;
  frame_->m_nRecSetTime = 10;
  frame_->m_scheduledStopTime = CTime(kNow + 3600);
  frame_->m_scheduledEndTime = CTime(kNow + 3000);
  // The first start is made to fail, since that is the path on which leftovers could survive.
  devices_.sourceRecordResult = E_FAIL;

  frame_->BeginRecording();

  EXPECT_FALSE(frame_->m_bDiscardRecording);
  EXPECT_FALSE(frame_->m_bSilentStop);
  // A reference, so the checks after the second start read that recording's values.
  DeviceActivity& block = frame_->m_deviceActivity[0];
  // The length and the mode reach the device's block although the recorder refused.
  EXPECT_EQ(block.recordMinutes, 90);
  EXPECT_EQ(block.recordMode, 10);
  EXPECT_EQ(frame_->m_recordStartTime.GetTime(), kNow);
  EXPECT_EQ(frame_->m_scheduledStopTime.GetTime(), 0) << "a failed start hands nothing to the next recording";
  EXPECT_EQ(frame_->m_scheduledEndTime.GetTime(), 0);

  devices_.sourceRecordResult = S_OK;
  frame_->BeginRecording();  // the user's own recording afterwards
  EXPECT_EQ(devices_.states[0], 4);
  // 0 means that no end is set; the recording runs until it is stopped.
  EXPECT_EQ(block.recordEnd, 0) << "no stop of the schedule for it";
  EXPECT_EQ(block.scheduledEnd, 0);
  // The message of the failed start alone; the second start adds none.
  EXPECT_EQ(shown_, Calls{"not started"});
}

// Each case breaks one condition and leaves the others met: a target, an analog device free of
// recording (flag 1) and time shift (flag 2), a receiver in state 1. Unlike a refused recorder or
// a full disk, these starts end without a message.
TEST_F(RecordingStartTest, NothingStartsWithoutATargetOrWhileTheAnalogDeviceIsBusyOrTheReceiverIsNotLive) {
  struct Case {
    const char* what;
    int toHd, toDisc, kind, flags, state;
  } cases[] = {
      {"neither the disk nor a disc", 0, 0, kSourceTerrestrial, 0, 1},
      {"an analog recording runs", 1, 0, kSourceAnalog, 1, 1},
      {"an analog time shift runs", 1, 0, kSourceAnalog, 2, 1},
      {"the receiver plays a file", 1, 0, kSourceTerrestrial, 0, 5},
      {"the receiver records", 1, 0, kSourceTerrestrial, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.calls.clear();
    frame_->m_nRecordToHD = c.toHd;
    frame_->m_nRecordToDvdBurn = c.toDisc;
    devices_.flags = c.flags;
    // The device is put in its state without a start, so there is no file and the folder must
    // still be empty at the end.
    devices_.states[0] = c.state;
    Tune(frame_->m_currentProgram, c.kind, 7, "Valley One");
    frame_->BeginRecording();
    // Not even SetDeviceState may appear: the start has to turn back before it touches the device.
    EXPECT_EQ(devices_.CallsOfAny(kRecorderCalls), Calls{});
    EXPECT_EQ(devices_.states[0], c.state);
  }
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(RecordFolder().empty());
}

}  // namespace
