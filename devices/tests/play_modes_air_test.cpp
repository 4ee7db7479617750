// Play modes on the default air: live TV paused into the time-shift ring and
// resumed, a pause refused on a drive without room for a ring, a service
// recorded by the source filter to a file other tools read, and that file
// played back through the receive filter with seeking and trick play.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "channel_air_fixture.h"
#include "receive/ReceiveInterfaces.h"
#include "timeshift/TimeShiftControl.h"
#include "win32/path.h"

namespace {

using Access = TunerGraphTestAccess;
using devicetest::FramesOf;
using devicetest::SentToSink;

OAFilterState GraphState(CTunerGraph& g) {
  OAFilterState state = -1;
  Access::Control(g)->GetState(0, &state);
  return state;
}

template <class T>
T* FilterInterface(CTunerGraph& g, const wchar_t* filter, REFIID iid) {
  IBaseFilter* f = nullptr;
  T* out = nullptr;
  if (SUCCEEDED(Access::PlaybackGraph(g)->FindFilterByName(filter, &f)) && f) {
    f->QueryInterface(iid, reinterpret_cast<void**>(&out));
    f->Release();
  }
  return out;
}

bool RingFilesIn(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("ring.", 0) == 0) return true;
  return false;
}

// The kinds of the streams ffprobe finds in the file ("video\naudio\n"); empty when it refuses the file.
std::string ProbedStreams(const std::string& path) {
  // The stand-in pictures are no real MPEG-2 frames: the decoder's complaints about them are not shown.
  const std::string command = "ffprobe -v quiet -show_entries stream=codec_type -of default=noprint_wrappers=1:nokey=1 '" +
                              path + "'";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  return pclose(p) == 0 ? out : "";
}

class PlayModesAirTest : public devicetest::ChannelAirTest {
 protected:
  // A playing graph's state monitor polls the clock all the time and the live feed's
  // reader waits on it once it has taken what is due. Stepping on the monitor alone
  // ran the clock far ahead of a busy reader, and the paced sound device then had to
  // play every second skipped: the feed was bound by the machine's speed, not the clock.
  size_t ClockThreads() const override { return 2; }
  void TearDown() override {
    win32::UnmapDrive('D');
    ChannelAirTest::TearDown();
  }
  // Drive D: in a folder of the home, reporting the free space given; its host folder.
  std::string MapRingDrive(int64_t freeBytes) {
    const std::string root = home_.Path() + "/d";
    std::filesystem::create_directories(root);
    win32::DriveInfo drive;
    drive.letter = 'D';
    drive.hostRoot = root;
    drive.freeBytes = freeBytes;
    drive.totalBytes = int64_t{8} << 30;
    win32::MapDrive(drive);
    return root;
  }
};

TEST_F(PlayModesAirTest, LiveTvPausesIntoTheRingAndResumes) {
  auto graph = StartReceiver(devicetest::kHybridRow);
  GraphProgram program;
  PlayLive(*graph, "Valley One", &program);
  if (HasFatalFailure()) return;
  IGraphBuilder* playback = Access::PlaybackGraph(*graph);
  const std::string folder = MapRingDrive(int64_t{2} << 30);
  graph->SetTimeShiftFolder("D:\\ring");

  ASSERT_EQ(graph->ControlTimeShift(1), 1);
  EXPECT_EQ(graph->GetDeviceState(), kStateTimeShiftPaused);
  EXPECT_EQ(GraphState(*graph), State_Paused);
  ITimeShiftControl* ring = FilterInterface<ITimeShiftControl>(*graph, L"DVB Time-Shift", IID_ITimeShiftControl);
  ASSERT_TRUE(ring);
  LONG shifting = 0;
  EXPECT_TRUE(PumpUntil([&] { return SUCCEEDED(ring->GetState(&shifting)) && shifting == 1; }))
      << "the filter writes its ring";
  EXPECT_TRUE(PumpUntil([&] { return RingFilesIn(folder); })) << "the ring's files lie in the folder set";
  LONGLONG capacity = 0;
  ring->GetBufferSize(&capacity);
  EXPECT_EQ(capacity, (int64_t{2} << 30) - (int64_t{100} << 20)) << "the drive's free space less 100 MB";

  struct Step {
    int operation, state;
    OAFilterState graphState;
  } steps[] = {
      {6, kStateTimeShiftPlaying, State_Running},
      {7, kStateTimeShiftPaused, State_Paused},
      {6, kStateTimeShiftPlaying, State_Running},
      {2, kStateLive, State_Running},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.operation);
    ASSERT_EQ(graph->ControlTimeShift(s.operation), 1);
    EXPECT_EQ(graph->GetDeviceState(), s.state);
    EXPECT_EQ(GraphState(*graph), s.graphState);
    if (s.graphState == State_Running) {
      const LONG before = FramesOf(playback, L"Video Decoder");
      EXPECT_TRUE(PumpUntil([&] { return FramesOf(playback, L"Video Decoder") > before; })) << "pictures come again";
    }
  }
  EXPECT_TRUE(PumpUntil([&] { return SUCCEEDED(ring->GetState(&shifting)) && shifting == 0; })) << "back to live";
  ring->Release();
  EXPECT_EQ(graph->ControlTimeShift(3), 0) << "not an operation of the time shift";
  graph->Stop();
}

TEST_F(PlayModesAirTest, NoPauseWithoutRoomForARing) {
  auto graph = StartReceiver(devicetest::kHybridRow);
  GraphProgram program;
  PlayLive(*graph, "Valley One", &program);
  if (HasFatalFailure()) return;
  const std::string folder = MapRingDrive(int64_t{250} << 20);
  graph->SetTimeShiftFolder("D:\\ring");
  EXPECT_EQ(graph->ControlTimeShift(1), 0) << "250 MB free leaves no room for a ring";
  EXPECT_EQ(graph->GetDeviceState(), kStateLive);
  EXPECT_EQ(GraphState(*graph), State_Running) << "live TV goes on";
  EXPECT_FALSE(RingFilesIn(folder));
  graph->Stop();
}

TEST_F(PlayModesAirTest, ARecordedServicePlaysBackWithSeekAndTrickPlay) {
  const std::string file = home_.Path() + "/valley.ts";
  auto graph = StartReceiver(devicetest::kHybridRow);
  GraphProgram program;
  PlayLive(*graph, "Valley One", &program);
  if (HasFatalFailure()) return;

  ASSERT_EQ(graph->StartSourceRecording("C:\\valley.ts", program.tv, 0), S_OK);
  constexpr std::uintmax_t kRecorded = 3 << 20;
  ASSERT_TRUE(PumpUntil([&] {
    std::error_code e;
    return std::filesystem::file_size(file, e) > kRecorded;
  }));
  EXPECT_EQ(graph->StopSourceRecording(), S_OK);
  EXPECT_EQ(graph->StopSourceRecording(), S_FALSE) << "nothing records any more";
  const std::string streams = ProbedStreams(file);
  EXPECT_NE(streams.find("video\n"), std::string::npos) << "the file is a transport stream of the service: " << streams;
  EXPECT_NE(streams.find("audio\n"), std::string::npos) << streams;

  graph->StopPlayback();
  graph->SetPlayMode(kPlayFileTv);
  graph->SetDeviceState(kStateFilePlaying);
  SentToSink().clear();
  ASSERT_EQ(graph->PlayFile("C:\\valley.ts", 1, 0), 1);
  EXPECT_EQ(devicetest::SentToSink(), (std::vector<devicetest::Message>{{WM_CHANNEL_VIDEO_READY, 0, kIndex}}));
  IGraphBuilder* playback = Access::PlaybackGraph(*graph);
  auto picturesComeOut = [&] {
    const LONG before = FramesOf(playback, L"Video Decoder");
    return PumpUntil([&] { return FramesOf(playback, L"Video Decoder") > before; });
  };
  EXPECT_TRUE(picturesComeOut()) << "the recording plays";

  IReceiveControl* receive = FilterInterface<IReceiveControl>(*graph, L"DVB Receive Filter", IID_IReceiveControl);
  ASSERT_TRUE(receive);
  auto position = [&] {
    LONGLONG p = 0;
    receive->GetPosition(&p);
    return p;
  };
  LONGLONG length = 0;
  ASSERT_EQ(receive->GetLength(&length), S_OK);
  const LONGLONG middle = length / 2;
  ASSERT_TRUE(graph->Seek(static_cast<DWORD>(middle & 0xFFFFFFFF), static_cast<DWORD>(middle >> 32)));
  EXPECT_GE(position(), middle);
  EXPECT_TRUE(picturesComeOut()) << "after the seek";

  graph->StartFastForward();
  const LONGLONG forwardFrom = position();
  EXPECT_TRUE(PumpUntil([&] { return position() > forwardFrom + (256 << 10); })) << "the fast forward moves on";
  graph->EndFastForward(0);
  EXPECT_TRUE(picturesComeOut()) << "after the fast forward";

  graph->StartFastBackward();
  const LONGLONG backwardFrom = position();
  EXPECT_TRUE(PumpUntil([&] { return position() < backwardFrom - (256 << 10); })) << "the fast backward goes back";
  graph->EndFastBackward(0);
  EXPECT_TRUE(picturesComeOut()) << "after the fast backward";

  graph->StopPlayback();
  LONGLONG closed = -1;
  EXPECT_EQ(receive->GetLength(&closed), E_FAIL) << "the stop closes the file";
  receive->Release();
  graph->Stop();
}

TEST_F(PlayModesAirTest, AFileThatCannotBeLoadedIsNotPlayed) {
  home_.Write("short.ts", std::string(16 << 10, '\x47'));  // the receive filter takes only files above 64 KiB
  auto graph = StartReceiver(devicetest::kHybridRow);
  SentToSink().clear();
  for (const char* name : {"C:\\missing.ts", "C:\\short.ts", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(graph->PlayFile(name, 1, 0), 0);
    EXPECT_EQ(GraphState(*graph), State_Stopped);
  }
  EXPECT_EQ(graph->PlayFile(nullptr, 1, 0), 0);
  EXPECT_TRUE(SentToSink().empty()) << "nothing was said to play";
  graph->Stop();
}

}  // namespace
