// The end of a recording: the recorder stopped, the ".tmp" file renamed to
// "<channel>(<start>).mpg" and listed in "Record.rcd", unique against the list
// and the disk; renames that fail; a cancelled recording that is deleted.
#include <gtest/gtest.h>

#include "RecordingFrame.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "devices/DeviceStates.h"

namespace {

using apptest::RecordingFrameTest;
using Calls = std::vector<std::string>;

// Reads the whole file in binary, so that contents compare byte for byte. A file that cannot be
// opened gives an empty string, which then fails the comparison instead of throwing.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RecordingCloseTest : public RecordingFrameTest {
 protected:
  // A recording of the current program on device 0 from now, ended at once.
  void RecordAndFinish() {
    // A recording starts only from state 1, so the state is put back here whatever the test did
    // before.
    devices_.states[0] = 1;
    frame_->BeginRecording();
    // ASSERT in a helper leaves the helper alone: FinishRecording is skipped, but the calling test
    // runs on to its own checks.
    ASSERT_EQ(devices_.states[0], 4);
    // -1 means the current device, which is device 0 here.
    frame_->FinishRecording(-1);
  }
};

// The cases share one folder and one list that are not emptied between them, so the newest entry
// is the last one and three files must remain at the end. For FM the name comes from the
// frequency, not from the channel: 95500000 Hz becomes "95.50" and "Radio Hill" appears nowhere.
TEST_F(RecordingCloseTest, TheFileIsNamedByItsChannelAndStartAndListed) {
  struct Case {
    const char* what;
    int kind;
    const char* channel;
    int frequency;
    std::string name;
    const char* stop;
  } cases[] = {
      {"a broadcast name with a slash and a plus", kSourceTerrestrial, "A/B+C", 0, std::string("ABC") + kTimeText,
       "StopSourceRecording(0)"},
      {"FM on 95.5 MHz", kSourceFM, "Radio Hill", 95500000, std::string("FM Radio95.50 ") + kTimeText,
       "StopFmRecording(7)"},
      {"analog", kSourceAnalog, "Analog 5", 0, std::string("Analog 5") + kTimeText, "StopAnalogRecording(0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this a stop call of an earlier case could satisfy the check below.
    devices_.calls.clear();
    Tune(frame_->m_currentProgram, c.kind, 7, c.channel);
    // The FM case carries its frequency in hertz here; the other two leave it at 0.
    frame_->m_currentProgram.serviceKey1 = c.frequency;
    devices_.playing[0] = reinterpret_cast<GraphProgram*>(&frame_->m_currentProgram);  // the receiver's program
    RecordAndFinish();
    EXPECT_EQ(devices_.states[0], 1);
    EXPECT_TRUE(devices_.Called(c.stop));
    EXPECT_TRUE(std::filesystem::exists(RecordHost() + c.name + ".mpg")) << testing::PrintToString(RecordFolder());
    // back() and GetAt below need at least one entry, so an empty list has to end the test here.
    ASSERT_FALSE(Listed().empty());
    EXPECT_EQ(Listed().back(), c.name);
    const CRecordFile* entry = frame_->m_recordFileList.GetAt(frame_->m_recordFileList.GetCount() - 1);
    EXPECT_EQ(std::string(entry->GetFilePath()), "D:\\Rec\\" + c.name + ".mpg");
    EXPECT_EQ(entry->GetPlayingTime(), 0) << "no time stamps in the fake's bytes";
    EXPECT_NE(Slurp(home_.Path() + "/Record.rcd").find("D:\\Rec\\" + c.name + ".mpg"), std::string::npos)
        << "the list is saved";
    EXPECT_STREQ(frame_->m_deviceActivity[0].fileName, "");
  }
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(RecordFolder().size(), 3u) << "no .tmp left";
}

// Both receivers play the same channel and start in the same second, so they collide twice: on the
// temporary name, where the second gets "_2", and on the final name, where the second gets "_1".
TEST_F(RecordingCloseTest, TwoReceiversStartingInTheSameSecondWriteTwoFilesAndGetTwoNames) {
  devices_.states[1] = 1;
  frame_->BeginRecording();  // device 0
  // BeginRecording works on the current device, so switching it is what makes the second recording
  // run on device 1.
  devices_.current = 1;
  frame_->BeginRecording();
  ASSERT_EQ(devices_.recordedFiles.size(), 2u);
  EXPECT_EQ(devices_.recordedFiles[0], std::string("D:\\Rec\\") + kStamp + ".tmp");
  EXPECT_EQ(devices_.recordedFiles[1], std::string("D:\\Rec\\") + kStamp + "_2.tmp") << "the second carries its number";
  EXPECT_EQ(RecordFolder().size(), 2u);

  // Device 1 is still the current one, so both ends name their device; the one finished first gets
  // the plain name.
  frame_->FinishRecording(0);
  frame_->FinishRecording(1);
  const std::string name = std::string("Valley One") + kTimeText;
  EXPECT_EQ(Listed(), (Calls{name, name + "_1"}));
  EXPECT_EQ(RecordFolder(), (Calls{name + ".mpg", name + "_1.mpg"}));
  EXPECT_EQ(devices_.states[0], 1);
  EXPECT_EQ(devices_.states[1], 1);
}

// The plain name is taken on the disk alone and "_1" in the list alone, its path lying in another
// folder. Only a search that asks both places for each candidate arrives at "_2".
TEST_F(RecordingCloseTest, ANameTakenOnTheDiskOrInTheListIsNotReused) {
  const std::string name = std::string("Valley One") + kTimeText;
  home_.Write("d/Rec/" + name + ".mpg", "an older file of that name, not listed");
  auto listed = std::make_unique<CRecordFile>();
  listed->FileName((name + "_1").c_str());
  listed->FilePath("D:\\Elsewhere\\x.mpg");
  // release() hands the entry over to the list; the test keeps no pointer to it.
  ASSERT_TRUE(frame_->m_recordFileList.Add(listed.release()));
  RecordAndFinish();
  EXPECT_EQ(Listed().back(), name + "_2");
  EXPECT_EQ(Slurp(RecordHost() + name + ".mpg"), "an older file of that name, not listed");
  EXPECT_EQ(Slurp(RecordHost() + name + "_2.mpg"), "recorded");
}

// The first try uses the channel and the time, the second and third the time alone. Each try costs
// one wait of 1000 ms, so one failure gives two waits and two failures give three. Three failures
// also give three, as there is no fourth try; the file then stays a ".tmp", is not listed, and the
// user is told.
TEST_F(RecordingCloseTest, AFailedRenameTriesTheTimeTwiceAndAfterTheThirdTheFileKeepsItsTemporaryName) {
  struct Case {
    int failures;
    const char* file;  // what the record folder then holds
    bool listed;
    Calls waits;
  } cases[] = {
      {0, "", true, {"Wait(1000)"}},
      {1, "", true, {"Wait(1000)", "Wait(1000)"}},
      {2, "", true, {"Wait(1000)", "Wait(1000)", "Wait(1000)"}},
      {3, "", false, {"Wait(1000)", "Wait(1000)", "Wait(1000)"}},
  };
  // The stamps run day, month, year: "20-12-26" is 20 December 2026, and the temporary name holds
  // the same digits without separators.
  cases[0].file = "Valley One(20-12-26 10-15-00).mpg";
  cases[1].file = cases[2].file = "(20-12-26 10-15-00).mpg";
  cases[3].file = "(201226101500).tmp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    // This removes the folder itself as well; the next start makes it again.
    std::filesystem::remove_all(RecordHost());
    frame_->m_recordFileList.RemoveAll();
    devices_.calls.clear();
    shown_.clear();
    frame_->failRenames = c.failures;
    RecordAndFinish();
    EXPECT_EQ(RecordFolder(), Calls{c.file});
    EXPECT_EQ(Listed().size(), c.listed ? 1u : 0u);
    EXPECT_EQ(devices_.CallsOf("Wait("), c.waits);
    EXPECT_EQ(devices_.CallsOf("RenameFailed(").size(), size_t(c.failures));
    EXPECT_EQ(shown_, c.listed ? Calls{} : Calls{"not renamed"});
  }
}

TEST_F(RecordingCloseTest, ACancelledRecordingIsDeletedAndTheNextOneIsKept) {
  frame_->BeginRecording();
  // The flag has to be set after the start, because BeginRecording clears one left from earlier.
  frame_->m_bDiscardRecording = TRUE;  // the record-length dialog's Cancel
  frame_->FinishRecording(-1);
  EXPECT_TRUE(RecordFolder().empty());
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(frame_->m_bDiscardRecording);
  EXPECT_EQ(devices_.states[0], 1);
  // Discarding concerns the file only; the recorder is stopped as in an ordinary end.
  EXPECT_TRUE(devices_.Called("StopSourceRecording(0)"));

  // A flag that outlived the cancelled recording would delete this one too.
  RecordAndFinish();
  EXPECT_EQ(Listed().size(), 1u);
  EXPECT_EQ(RecordFolder().size(), 1u);
}

// Two ends that have no file to delete or rename. The flag must be cleared on these paths as well,
// or it would wait for the next recording and throw that away.
TEST_F(RecordingCloseTest, EveryWayOutOfTheCloseClearsTheCancel) {
  struct Case {
    const char* what;
    void (*prepare)(apptest::RecordingFrame&, apptest::RecordingDeviceManager&);
  } cases[] = {
      {"no file was written", [](apptest::RecordingFrame& f, apptest::RecordingDeviceManager& d) {
         // The device counts as recording and has a file name, but no such file exists on the
         // disk.
         d.states[0] = 4;
         std::snprintf(f.m_deviceActivity[0].fileName, 260, "D:\\Rec\\gone.tmp");
       }},
      {"nothing recorded at all", [](apptest::RecordingFrame&, apptest::RecordingDeviceManager& d) { d.states[0] = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare(*frame_, devices_);
    frame_->m_bDiscardRecording = TRUE;
    frame_->FinishRecording(0);
    EXPECT_FALSE(frame_->m_bDiscardRecording);
    EXPECT_STREQ(frame_->m_deviceActivity[0].fileName, "");
  }
  RecordAndFinish();
  EXPECT_EQ(Listed().size(), 1u) << "the next recording is kept";
}

}  // namespace
