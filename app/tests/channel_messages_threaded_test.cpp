// The channel change's messages sent from other threads, as the receiver layer
// sends them, while the frame runs its queue: handled on the interface thread,
// and the scheduled-recording starter waiting on the channel-ready flag that
// PlayChannel clears until the change has ended. Once with a plain worker on
// the recording device manager, once with the receiver's own channel-change
// thread on the simulated air.
#include <gtest/gtest.h>

#include "AirFrame.h"
#include "channel_messages_frame.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/ProgramList.h"
#include "devices/DeviceManager.h"
#include "drivers/air_start.h"
#include "drivers/ts_generator.h"
#include "win32/clock.h"

namespace {

using apptest::ChannelMessagesTest;

// The position of a message among those the frame received; -1 when it did not come.
long IndexOf(const std::vector<UINT>& messages, UINT message) {
  auto at = std::find(messages.begin(), messages.end(), message);
  return at == messages.end() ? -1 : static_cast<long>(at - messages.begin());
}

class ChannelMessagesThreadedTest : public ChannelMessagesTest {
 protected:
  void TearDown() override {
    ChannelMessagesTest::TearDown();
    win32::UseVirtualClock(false);
  }
  // Runs the queue until done() holds, in real time (the clock may be virtual).
  template <class Done>
  static bool PumpUntil(Done done) {
    for (int i = 0; i < 5000; ++i) {
      mfc::test::Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(ChannelMessagesThreadedTest, AWorkersMessagesReachTheFrameAndReleaseTheScheduledStart) {
  win32::UseVirtualClock(true);
  ASSERT_NE(Open({1, 2, 2, 2, 2}), nullptr);
  devices_.channelChangeRunning = 1;
  frame_->m_bLastSwitchFailed = TRUE;  // past the busy check: the change starts
  ProgramRecord record{};
  record.kind = kSourceTerrestrial;
  record.number = 5;
  record.tv = 1;
  record.serviceKey1 = 5;
  std::strcpy(record.name, "Valley One");
  devices_.playing[0] = reinterpret_cast<GraphProgram*>(&record);
  frame_->PlayChannel(&record);
  ASSERT_FALSE(frame_->m_bChannelReady) << "the receiver's change runs";
  devices_.State(0) = 1;  // the receiver plays the channel before it reports it

  ASSERT_TRUE(frame_->StartScheduledRecordThread(0));
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  for (int poll = 0; poll < 3; ++poll) {
    win32::AdvanceClock(100);
    ASSERT_TRUE(win32::WaitForClockIdle(1));
    mfc::test::Pump();
  }
  EXPECT_EQ(IndexOf(frame_->messages, WM_SCHEDULED_RECORD_READY), -1) << "the starter waits for the change";

  const HWND window = window_;
  std::atomic<bool> sent{false};
  std::vector<LRESULT> answers;
  std::thread worker([&] {
    answers.push_back(::SendMessage(window, WM_CHANNEL_VIDEO_READY, 0, 0));
    answers.push_back(::SendMessage(window, WM_CHANNEL_CHANGED, 0, 0));
    sent = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return sent.load(); }));
  worker.join();
  EXPECT_EQ(answers, (std::vector<LRESULT>{0, 1}));
  EXPECT_TRUE(frame_->m_bChannelReady);
  EXPECT_FALSE(frame_->m_bChannelChangeRunning);
  EXPECT_EQ(frame_->m_nChannelSettle, 1);
  EXPECT_STREQ(frame_->m_pendingProgram.name, "Valley One");
  EXPECT_TRUE(HadTimer(TIMER_PROGRAM_INFO));

  // The starter's next poll sees the flag and hands the start to the interface thread.
  win32::AdvanceClock(100);
  EXPECT_TRUE(PumpUntil([&] { return frame_->m_workers.Running() == 0; }));
  EXPECT_TRUE(devices_.Called("frame.BeginRecording()"));
  EXPECT_EQ(frame_->recordingThread, GetCurrentThreadId());
  const long changed = IndexOf(frame_->messages, WM_CHANNEL_CHANGED);
  EXPECT_LT(IndexOf(frame_->messages, WM_CHANNEL_VIDEO_READY), changed);
  EXPECT_LT(changed, IndexOf(frame_->messages, WM_SCHEDULED_RECORD_READY));
}

// The started program on the default air, with a frame that notes the
// recording's start and the messages of the change.
class AirFrame : public CMainFrame {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHANNEL_CHANGED || message == WM_CHANNEL_VIDEO_READY || message == WM_CHANNEL_STATUS ||
        message == WM_SCHEDULED_RECORD_READY)
      messages.push_back(message);
    return CMainFrame::WindowProc(message, wParam, lParam);
  }
  void BeginRecording() override {
    ++recordingsBegun;
    recordingThread = GetCurrentThreadId();
  }
  std::vector<UINT> messages;
  int recordingsBegun = 0;
  DWORD recordingThread = 0;
};

class AirApp : public CViewerApp {
 protected:
  CMainFrame* NewFrame() override { return new AirFrame; }
};

class ChannelMessagesAirThreadedTest : public apptest::AirAppTest<AirApp> {};

TEST_F(ChannelMessagesAirThreadedTest, TheReceiversChangeEndsTheWaitOfTheScheduledStart) {
  auto air = drivers::InstalledHardware();
  ASSERT_NE(air, nullptr);
  ASSERT_NO_FATAL_FAILURE(MakeStreams(*air, {"Valley 1"}));
  const drivers::MuxDescription& mux = air->multiplexes.at("Valley 1");
  ProgramNode* list = apptest::AirService(mux, "Valley One", 1, apptest::AirService(mux, "Valley Two", 2, nullptr));
  home_.Write("List/Terrestrial.lst", SerializeProgramList(list, kListTerrestrial, false));
  home_.Write("Favorite List/MyFavorite.lst", SerializeProgramList(list, kListFavorite, false));
  ProgramRecord wanted = *list;
  wanted.next = 0;
  CMainFrameLists::FreeProgramList(list);
  apptest::SeedDword("Play Start", 0);

  win32::UseVirtualClock(true);
  auto* frame = dynamic_cast<AirFrame*>(Start());
  ASSERT_NE(frame, nullptr);
  frame->PlayChannel(&wanted);
  EXPECT_FALSE(frame->m_bChannelReady) << "the receiver's change thread runs";
  const int device = frame->GetDeviceManager()->GetCurrentDevice();
  ASSERT_TRUE(frame->StartScheduledRecordThread(device));

  StepUntil([&] { return frame->recordingsBegun != 0; }, 2000);
  EXPECT_EQ(frame->recordingsBegun, 1);
  EXPECT_EQ(frame->recordingThread, GetCurrentThreadId());
  EXPECT_EQ(frame->messages,
            (std::vector<UINT>{WM_CHANNEL_VIDEO_READY, WM_CHANNEL_CHANGED, WM_SCHEDULED_RECORD_READY}));
  EXPECT_TRUE(frame->m_bChannelReady);
  EXPECT_FALSE(frame->m_bChannelChangeRunning);
  EXPECT_FALSE(frame->m_bNoSignal);
  EXPECT_EQ(frame->m_nEpgRecordDevice, device);
  EXPECT_STREQ(frame->m_pendingProgram.name, "Valley One");
  EXPECT_EQ(frame->GetDeviceState(FALSE, device), 1);
}

}  // namespace
