// File playback on the started frame over the default simulated air: a
// service recorded by the receiver plays on the file-playback receiver, the
// slider's seek moves it to the middle of the file and, at the end of the
// file, its second volume plays on.
#include <gtest/gtest.h>

#include "AirFrame.h"

#include <filesystem>
#include <string>

#include "app/MainFrame.h"
#include "app/ProgramList.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"

namespace {

using apptest::AirService;

class FilePlaybackAirThreadedTest : public apptest::AirFrameTest {
 protected:
  void SetUp() override {
    apptest::AirFrameTest::SetUp();
    home_.Write("Rec/.keep", "");
  }
  std::uintmax_t SizeOf(const std::string& name) const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(home_.Path() + "/Rec/" + name, error);
    return error ? 0 : size;
  }
};

TEST_F(FilePlaybackAirThreadedTest, ARecordingPlaysSeeksToItsMiddleAndGoesOnWithItsSecondVolume) {
  auto air = drivers::InstalledHardware();
  ASSERT_NE(air, nullptr);
  MakeStreams(*air, {"Valley 1"});
  const drivers::MuxDescription& mux = air->multiplexes.at("Valley 1");
  CMainFrame* frame = StartAndPlayFirst(AirService(mux, "Valley One", 1, AirService(mux, "Valley Two", 2, nullptr)),
                                        kListTerrestrial);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetDeviceState(FALSE, -1), kStateLive);
  CDeviceManager* devices = frame->GetDeviceManager();
  ASSERT_NE(devices, nullptr);

  // A recording of the service, made by the receiver as the record command has it made.
  const int live = devices->GetCurrentDevice();
  ASSERT_EQ(devices->StartSourceRecording("C:\\Rec\\Valley One.mpg", 1, 0, live), S_OK);
  ASSERT_TRUE(StepUntil([&] { return SizeOf("Valley One.mpg") > (std::uintmax_t{2} << 20); }, 3000));
  devices->StopSourceRecording(live);
  std::filesystem::copy_file(home_.Path() + "/Rec/Valley One.mpg", home_.Path() + "/Rec/Valley One.-volume-02.mpg");
  frame->StopAndReturnToLive();
  ASSERT_TRUE(StepUntil([&] { return frame->GetDeviceState(FALSE, -1) == kStateIdle; }, 300));

  ASSERT_TRUE(frame->PlayRecordedFile("C:\\Rec\\Valley One.mpg"));
  const int player = devices->GetPlaybackDeviceIndex();
  EXPECT_EQ(devices->GetCurrentDevice(), player);
  EXPECT_EQ(frame->GetDeviceState(FALSE, -1), kStateFilePlaying);
  EXPECT_EQ(devices->GetPlayMode(player), kPlayFileTv) << "the recording has its video";
  const int seconds = frame->m_nPlayFileSeconds;
  EXPECT_GT(seconds, 2) << "the playing time read from the recording";
  LONGLONG total = 0, played = 0;
  devices->GetTotalBytes(&total, -1);
  EXPECT_GT(total, 0);
  EXPECT_LE(static_cast<std::uintmax_t>(total), SizeOf("Valley One.mpg")) << "the part of the file the receiver plays";
  EXPECT_TRUE(StepUntil([&] { return devices->GetPlayedBytes(&played, -1), played > 0; }, 300)) << "the file plays";

  frame->SeekToPercent(50);
  devices->GetPlayedBytes(&played, -1);
  const LONGLONG middle = LONGLONG{seconds / 2} * total / seconds;  // the whole second of the middle
  EXPECT_GE(played, middle) << "the seek lands in the middle of the file";
  EXPECT_LT(played, total);
  EXPECT_EQ(frame->ActivityOf(player)->playSeconds, seconds / 2);

  // The rest of the file plays out; its end goes on with the second volume.
  ASSERT_TRUE(StepUntil(
      [&] { return std::string(frame->GetPlaybackFileName()).find(".-volume-02.mpg") != std::string::npos; },
      (seconds + 10) * 100));
  EXPECT_EQ(frame->m_nPlayVolume, 2);
  EXPECT_TRUE(StepUntil([&] { return frame->GetDeviceState(FALSE, -1) == kStateFilePlaying; }, 300));
  EXPECT_EQ(devices->GetPlayFileTitle(player), "Valley One.-volume-02");
}

}  // namespace
