// A recording on the started frame over the default simulated air: a service
// recorded for a minute of virtual time and stopped with Stop lies in the
// record folder under its channel's name and start, is listed in "Record.rcd"
// with its length and kind, and ffprobe reads it as a minute of video and sound.
#include <gtest/gtest.h>

#include "AirFrame.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/ProgramList.h"
#include "app/RecordingNames.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "files/IniFile.h"
#include "mfc/ui_test.h"
#include "sarn/clock_step.h"
#include "sarn/run_command.h"
#include "win32/clock.h"
#include "win32/scripted.h"

namespace {

using apptest::AirService;

// The frame's waits pass on the virtual clock, as they would in real time.
class AirRecordingFrame : public CMainFrame {
 protected:
  void WaitMs(DWORD ms) override {
    for (DWORD waited = 0; waited < ms; waited += 10) sarn::test::StepClock(10, 200);
  }
};

class AirRecordingApp : public CViewerApp {
 protected:
  CMainFrame* NewFrame() override { return new AirRecordingFrame; }
};

class RecordingAirThreadedTest : public apptest::AirAppTest<AirRecordingApp> {
 protected:
  void TearDown() override {
    AirAppTest::TearDown();
    win32::ClearModalScripts();
  }
  // A loaded machine slows the receiver's threads, never the virtual time they see: the feed
  // gets twenty times a step's time of real time to write the step's stream.
  static void Step(DWORD ms) { AirAppTest::Step(ms, 20 * ms); }
};

// What ffprobe reads of a file: its streams' kinds and its duration in seconds ("" when it refuses it).
std::string Probe(const std::string& path, const char* entries) {
  int status = 0;
  const std::string out = sarn::test::RunCommand(
      "ffprobe -v quiet -show_entries " + std::string(entries) + " -of default=noprint_wrappers=1:nokey=1 '" + path + "'",
      &status);
  return status == 0 ? out : "";
}

TEST_F(RecordingAirThreadedTest, AServiceRecordedForAMinuteIsFiledUnderItsNameAndReadsAsAMinute) {
  ASSERT_TRUE(sarn::test::ToolInstalled("ffprobe"));
  auto air = drivers::InstalledHardware();
  ASSERT_NE(air, nullptr);
  ASSERT_NO_FATAL_FAILURE(MakeStreams(*air, {"Valley 1"}));
  const drivers::MuxDescription& mux = air->multiplexes.at("Valley 1");
  // Channel Up plays "Valley One".
  CMainFrame* frame = StartAndPlayFirst(AirService(mux, "Valley One", 1, AirService(mux, "Valley Two", 2, nullptr)),
                                        kListTerrestrial);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->GetDeviceState(FALSE, -1) == kStateLive && frame->m_bChannelReady);
  ASSERT_STREQ(frame->GetCurrentProgram()->name, "Valley One");

  frame->BeginRecording();
  ASSERT_EQ(frame->GetDeviceState(FALSE, -1), kStateRecording);
  const DeviceActivity& block = frame->m_deviceActivity[frame->GetDeviceManager()->GetCurrentDevice()];
  const time_t start = block.playStart;
  const std::string folder = home_.Path() + "/Gallery/";
  EXPECT_EQ(std::string(block.fileName), "C:\\Gallery\\" + std::string(RecordingTempStamp(start)) + ".tmp");
  for (int step = 0; step < 3000; ++step) Step(20);  // a minute

  win32::QueueModalAnswer(win32::kModalMessageBox, IDYES);  // "Stop the recording?"
  mfc::test::Command(frame, ID_STOP);
  EXPECT_EQ(frame->GetDeviceState(FALSE, -1), kStateLive);

  const std::string name = "Valley One" + std::string(RecordingTimeText(start));
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{name + ".mpg"});
  ASSERT_EQ(frame->m_recordFileList.GetCount(), 1);
  const CRecordFile* entry = frame->m_recordFileList.GetAt(0);
  EXPECT_EQ(std::string(entry->GetFileName()), name);
  EXPECT_EQ(std::string(entry->GetFilePath()), "C:\\Gallery\\" + name + ".mpg");
  EXPECT_NEAR(entry->GetPlayingTime(), 60, 2);

  const CIniFile list(frame->GetInstallPath() + "\\Record.rcd", 1);
  CString listedPath, listedType;
  int listedLength = 0;
  list.GetString("File_0", "FilePath", listedPath);
  list.GetInt("File_0", "FileLength", listedLength);
  list.GetString("File_0", "FileType", listedType);
  EXPECT_EQ(std::string(listedPath), "C:\\Gallery\\" + name + ".mpg");
  EXPECT_NEAR(listedLength, 60, 2);
  EXPECT_EQ(std::string(listedType), "TV");

  const std::string path = folder + name + ".mpg";
  const std::string streams = Probe(path, "stream=codec_type");
  EXPECT_NE(streams.find("video\n"), std::string::npos) << streams;
  EXPECT_NE(streams.find("audio\n"), std::string::npos) << streams;
  EXPECT_NEAR(std::atof(Probe(path, "format=duration").c_str()), 60.0, 2.0);
}

}  // namespace
