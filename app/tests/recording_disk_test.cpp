// The disk check of a running recording or time shift: a file that reaches
// 4000 MiB off NTFS goes on in a new volume (sparse files stand for the big
// ones), a drive below the free-space limit ends the recording or the time
// shift with the user told, and the check stops once nothing needs it.
#include <gtest/gtest.h>

#include "RecordingFrame.h"

#include <filesystem>
#include <string>
#include <vector>

#include "devices/DeviceStates.h"

namespace {

using Calls = std::vector<std::string>;
// 64 bits wide, because the sizes here pass what 32 bits hold: 4.5 GiB is 4831838208 bytes, above
// 4294967295.
constexpr uint64_t kMiB = uint64_t{1} << 20;

class RecordingDiskTest : public apptest::RecordingFrameTest {
 protected:
  // The file device 0 writes, grown (sparse) to bytes.
  void GrowRecording(uint64_t bytes) {
    // substr(7) cuts off "D:\Rec\", which is seven characters, and leaves the name to be joined to
    // the host's folder. The device must have a file in just that folder: a shorter name or a
    // missing file throws.
    std::filesystem::resize_file(RecordHost() + std::string(frame_->m_deviceActivity[0].fileName).substr(7), bytes);
  }
};

// The limit itself already splits: 4000 MiB less one byte goes on in the same file, 4000 MiB does
// not. On NTFS even 4.5 GiB stays in one file.
TEST_F(RecordingDiskTest, AFileOf4000MiBOffNtfsGoesOnInANewVolumeAndTheWholeSizeCounts) {
  struct Case {
    const char* fs;
    uint64_t size;
    bool split;
  } cases[] = {
      {"FAT32", 4000 * kMiB - 1, false},
      {"FAT32", 4000 * kMiB, true},
      {"FAT32", (uint64_t{9} << 30) / 2, true},  // 4.5 GiB: its low 32 bits are half a GiB
      {"NTFS", (uint64_t{9} << 30) / 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fs) + " " + std::to_string(c.size));
    std::filesystem::remove_all(RecordHost());
    // 20 GiB free keeps the free-space limit out of this test.
    MapRecordDrive(c.fs, int64_t{20} << 30);
    // Clears the volumes of an earlier case, which would be counted with this one's.
    frame_->m_deviceActivity[0] = DeviceActivity{};
    devices_.states[0] = 1;
    frame_->BeginRecording();
    GrowRecording(c.size);
    // Cleared after the start, so that a StartSourceRecording seen below belongs to the new
    // volume.
    devices_.calls.clear();

    frame_->CheckRecordDisk();

    const DeviceActivity& block = frame_->m_deviceActivity[0];
    EXPECT_EQ(block.fileSize, c.size);
    // Whole MiB, rounded down: the first case shows "3999", the cases of 4.5 GiB show "4608".
    EXPECT_EQ(std::string(block.sizeText), std::to_string(c.size / kMiB));
    const std::string first = std::string("D:\\Rec\\") + kStamp + ".tmp";
    if (c.split) {
      // The old file is closed before the new one is opened, with a short wait between. The
      // restart names device 0, where a user's start passes -1.
      EXPECT_EQ(devices_.CallsOfAny({"StopSourceRecording", "StartSourceRecording", "Wait"}),
                (Calls{"StopSourceRecording(0)", "Wait(100)", "StartSourceRecording(1,257,0)"}));
      // The finished file moves to the list of volumes, and fileName then names the one being
      // written.
      EXPECT_EQ(block.volumes, std::vector<CString>{CString(first.c_str())});
      EXPECT_EQ(std::string(block.fileName), std::string("D:\\Rec\\") + kStamp + "_1.tmp");
    } else {
      EXPECT_TRUE(devices_.CallsOf("StopSourceRecording").empty());
      EXPECT_TRUE(block.volumes.empty());
      EXPECT_EQ(std::string(block.fileName), first);
    }
    EXPECT_EQ(devices_.states[0], 4);
    frame_->m_bDiscardRecording = TRUE;  // nothing of it is to be kept
    frame_->FinishRecording(0);
  }
  EXPECT_TRUE(shown_.empty());
}

TEST_F(RecordingDiskTest, ARecordingOfThreeVolumesIsFiledAsTheFileAndItsVolumesEachListed) {
  MapRecordDrive("FAT32", int64_t{20} << 30);
  Tune(frame_->m_currentProgram, kSourceTerrestrial, 7, "A/B+C");
  frame_->BeginRecording();
  // Two splits make three files: two in volumes and the third in fileName.
  for (int volume = 0; volume < 2; ++volume) {
    GrowRecording(4000 * kMiB);
    frame_->CheckRecordDisk();
  }
  ASSERT_EQ(frame_->m_deviceActivity[0].volumes.size(), 2u);
  frame_->FinishRecording(-1);
  const std::string name = std::string("ABC") + kTimeText;
  // The first file keeps the plain name, so the numbering of the others begins at 02.
  EXPECT_EQ(Listed(), (Calls{name, name + ".-volume-02", name + ".-volume-03"}));
  // By name the volumes come before the first file, as "-" sorts before "m".
  EXPECT_EQ(RecordFolder(), (Calls{name + ".-volume-02.mpg", name + ".-volume-03.mpg", name + ".mpg"}));
  // The full size under the plain name shows that the first file written got it, not a later
  // volume.
  EXPECT_EQ(std::filesystem::file_size(RecordHost() + name + ".mpg"), 4000 * kMiB);
  EXPECT_EQ(std::filesystem::file_size(RecordHost() + name + ".-volume-03.mpg"), 8u) << "the last volume as written";
  EXPECT_TRUE(shown_.empty());
}

// Both "-volume-02" and "-volume-02(2)" are taken, so the volume becomes "-volume-02(3)". The
// first file is not affected and keeps its plain name.
TEST_F(RecordingDiskTest, AVolumeWhoseNameIsTakenTakesTheNextFreeOneAndNeverOverwrites) {
  MapRecordDrive("FAT32", int64_t{20} << 30);
  const std::string name = std::string("Valley One") + kTimeText;
  home_.Write("d/Rec/" + name + ".-volume-02.mpg", "older");
  home_.Write("d/Rec/" + name + ".-volume-02(2).mpg", "older too");
  frame_->BeginRecording();
  GrowRecording(4000 * kMiB);
  frame_->CheckRecordDisk();
  frame_->FinishRecording(-1);
  EXPECT_EQ(Listed(), (Calls{name, name + ".-volume-02(3)"}));
  // Two older files and the two of this recording.
  EXPECT_EQ(RecordFolder().size(), 4u);
}

TEST_F(RecordingDiskTest, AVolumeThatCannotStartEndsTheRecordingWithWhatWasRecordedFiled) {
  MapRecordDrive("FAT32", int64_t{20} << 30);
  frame_->BeginRecording();
  GrowRecording(4000 * kMiB);
  // Set after the first start, so that the recording runs and only its continuation is refused.
  devices_.sourceRecordResult = E_FAIL;
  frame_->CheckRecordDisk();
  EXPECT_EQ(devices_.states[0], 1);
  EXPECT_EQ(shown_, Calls{"not continued"});
  // With no second volume there is a single entry, without a suffix.
  EXPECT_EQ(Listed(), Calls{std::string("Valley One") + kTimeText});
  EXPECT_FALSE(DiskCheckRuns());
}

// Exactly 800 MiB free already ends it, 801 MiB does not. State 4 is a recording, which is stopped
// and filed; states 7 and 6 are a time shift running and paused, which is ended through
// ControlTimeShift.
TEST_F(RecordingDiskTest, ADriveBelowTheLimitEndsTheRecordingOrTheTimeShiftAndSaysSo) {
  struct Case {
    const char* what;
    int state;
    int64_t freeBytes;
    Calls calls;
    Calls shown;
    int stateAfter;
  } cases[] = {
      {"recording, enough room", 4, int64_t{801} << 20, {}, {}, 4},
      {"recording, 800 MiB left", 4, int64_t{800} << 20,
       {"StopSourceRecording(0)", "SetDeviceState(1,0)", "SetDeviceState(1,0)"},
       {"disk full, recording stopped"}, 1},
      {"time shift, 800 MiB left", 7, int64_t{800} << 20, {"ControlTimeShift(2,0)", "SetDeviceState(1,0)"},
       {"disk full, time shift stopped"}, 1},
      {"paused time shift, 10 MiB left", 6, int64_t{10} << 20, {"ControlTimeShift(2,0)", "SetDeviceState(1,0)"},
       {"disk full, time shift stopped"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame_->m_recordFileList.RemoveAll();
    // Room enough at first, since a recording would not start on a drive at the limit; the case's
    // own free space is mapped after the start.
    MapRecordDrive("NTFS", int64_t{20} << 30);
    devices_.states[0] = 1;
    if (c.state == 4) frame_->BeginRecording();
    // The time shifts are set up by their state alone, without a start.
    devices_.states[0] = c.state;
    // A time shift set by hand has not started the check, so the timer is started here for each
    // case.
    frame_->StartFrameTimer(TIMER_DISK_CHECK, CMainFrame::kDiskCheckMs);
    MapRecordDrive("NTFS", c.freeBytes);
    devices_.calls.clear();
    shown_.clear();

    frame_->CheckRecordDisk();

    EXPECT_EQ(devices_.CallsOfAny({"StopSourceRecording", "ControlTimeShift", "SetDeviceState"}), c.calls);
    EXPECT_EQ(shown_, c.shown);
    EXPECT_EQ(devices_.states[0], c.stateAfter);
    EXPECT_EQ(DiskCheckRuns(), c.stateAfter != 1) << "the check ends with the last receiver it watched";
    // The free space is noted even when the check ends what it watched.
    EXPECT_EQ(frame_->m_ullRecordDriveFreeBytes, static_cast<ULONGLONG>(c.freeBytes));
    if (c.state == 4 && c.stateAfter == 1) {
      EXPECT_EQ(Listed().size(), 1u) << "what was recorded is kept";
    }
    // Only the case with enough room still records; its file is discarded so that the next case
    // begins without it.
    if (c.stateAfter == 4) {
      frame_->m_bDiscardRecording = TRUE;
      frame_->FinishRecording(0);
    }
  }
}

}  // namespace
