// The work of the progress timers, the recording-length timer and the picture
// series, as tables of frame and device states.
#include <string>
#include <vector>

#include "TimerFrame.h"
#include "app/MultiCaptureDlg.h"

namespace apptest {
namespace {

using Calls = std::vector<std::string>;
constexpr int kDevice = 2;  // not the current device (0): the ring limit must be its own

// Each row is a single tick, made by calling OnProgressTimer directly, so no timer runs and the
// clock does not matter. The numbers of a row go in through the device block and the device
// manager, and the counters are read back from the block.
TEST_F(FrameTimersTest, AProgressTickMovesTheDevicesCountersByItsState) {
  const struct {
    // The ticks have two uses: mostly a position in percent, but in state 6 with the buffer above
    // 100 and no total they are the pause still left, counting down from 3 to 2.
    int state, buffer, ticks;
    // The position is played * 100 / total, so 250 of 1000 gives 25. States 8 and 9 scale it by
    // the fill before that grows: at 50 the result is 25 * 50 / 100 = 12, and at 99 it is 24,
    // where the new fill of 100 would give 25.
    LONGLONG total, played;
    int ticksAfter, bufferAfter;
    // The limit is the total plus 1 MiB, passed as a low and a high half and followed by the
    // device: 1000 + 1048576 = 1049576 with high half 0. A total of 0x100000000 gives low half
    // 1048576 and high half 1.
    Calls calls;  // LimitTimeShiftBuffer and ControlTimeShift
  } cases[] = {
      // File playback only counts.
      {5, 40, 10, 1000, 250, 11, 40, {}},
      // Time shift: the position from the bytes, the fill grows by one.
      {6, 50, 0, 1000, 250, 25, 51, {}},
      {8, 50, 0, 1000, 250, 12, 51, {}},   // 8 and 9 scale by the fill below 100
      {9, 120, 0, 1000, 250, 25, 121, {}},
      {7, 50, 0, 1000, 250, 26, 51, {}},   // playing before the ring is full also steps
      {7, 120, 0, 1000, 250, 25, 121, {}},
      {6, 50, 0, 1000, -5, 0, 51, {}},     // a negative position is taken as 0
      {6, 50, 7, 0, 250, 7, 51, {}},       // no total: the position stays
      {6, 10, 0, 8000000000LL, 6000000000LL, 75, 11, {}},  // 64-bit arithmetic
      // The ring reaches 100 %: this device's ring is held where it is.
      {8, 99, 0, 1000, 250, 24, 100, {"LimitTimeShiftBuffer(1049576,0,2)"}},
      {6, 99, 0, 0x100000000LL, 0, 0, 100, {"LimitTimeShiftBuffer(1048576,1,2)"}},
      // Paused past a full ring: the pause counts down, then ends by itself.
      {6, 120, 3, 0, 0, 2, 121, {}},
      {6, 120, 0, 0, 0, 0, 121, {"ControlTimeShift(6,2)"}},
      {7, 120, 0, 0, 0, 0, 121, {}},       // playing: nothing to resume
      // Recorded-file playback of states 10 and 11: the position only.
      {10, 50, 0, 1000, 500, 50, 50, {}},
      {11, 150, 0, 1000, 100, 10, 150, {}},
      // Live, idle, recording: nothing.
      {1, 50, 4, 1000, 250, 4, 50, {}},
      {4, 50, 4, 1000, 250, 4, 50, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " buffer " << c.buffer << " ticks " << c.ticks
                                    << " total " << c.total << " played " << c.played);
    devices_.states[kDevice] = c.state;
    devices_.totalBytes = c.total;
    devices_.playedBytes = c.played;
    DeviceActivity& activity = frame_->m_deviceActivity[kDevice];
    activity.bufferPercent = c.buffer;
    activity.progressTicks = c.ticks;
    // Lowered before the tick, so that a TRUE afterwards must come from this tick.
    frame_->m_bMainTickRefresh = FALSE;
    devices_.calls.clear();
    frame_->OnProgressTimer(kDevice);
    EXPECT_EQ(activity.progressTicks, c.ticksAfter);
    EXPECT_EQ(activity.bufferPercent, c.bufferAfter);
    // CallsOf takes one prefix, so the two kinds are gathered one after the other. Their order
    // relative to each other is not checked, and other calls are ignored.
    Calls calls = devices_.CallsOf("LimitTimeShiftBuffer");
    for (const auto& call : devices_.CallsOf("ControlTimeShift")) calls.push_back(call);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(frame_->m_bMainTickRefresh, !devices_.CallsOf("ControlTimeShift").empty())
        << "a pause that ends lays the video out again";
  }
}

TEST_F(FrameTimersTest, ProgressTimersRunPerDeviceAndOnlyForTheirDevice) {
  // In state 5 a tick just adds one, which makes progressTicks a plain count of how often each
  // timer fired.
  devices_.states[1] = 5;
  devices_.states[3] = 5;
  frame_->StartProgressTimer(1, 100);
  frame_->StartProgressTimer(3, 300);
  // The count is one past the last valid device index.
  frame_->StartProgressTimer(kDeviceActivityCount, 100);  // no block: nothing starts
  EXPECT_EQ(frame_->m_deviceActivity[1].progressTimer, TIMER_PROGRESS_BASE + 1);
  // 600 ms hold six periods of 100 and two of 300. After the first timer is killed, another 600 ms
  // add two to device 3 and nothing to device 1.
  Run(600);
  EXPECT_EQ(frame_->m_deviceActivity[1].progressTicks, 6);
  EXPECT_EQ(frame_->m_deviceActivity[3].progressTicks, 2);
  frame_->KillProgressTimer(1);
  Run(600);
  EXPECT_EQ(frame_->m_deviceActivity[1].progressTicks, 6);
  EXPECT_EQ(frame_->m_deviceActivity[3].progressTicks, 4);
}

// A recording is due once its seconds reach minutes * 60: 600 ends a ten-minute one, 599 does not.
// The current device is then stopped by returning to live and another one by StopDevice, while
// mode 0 finishes the recording but leaves the device running.
TEST_F(FrameTimersTest, RecordingsThatReachedTheirLengthEnd) {
  const struct {
    const char* name;
    int device, state, seconds, minutes, mode;
    BOOL stopAfter;
    Calls calls;
  } cases[] = {
      {"current device, stop after", 0, 4, 600, 10, 1, TRUE,
       {"FinishRecording(0)", "Wait(1000)", "StopAndReturnToLive()"}},
      {"other device, stop after", 3, 4, 601, 10, 5, TRUE, {"FinishRecording(3)", "Wait(1000)", "StopDevice(3)"}},
      {"no stop after", 3, 4, 600, 10, 1, FALSE, {"FinishRecording(3)", "Wait(1000)"}},
      {"until stopped keeps the device", 3, 4, 60000, 1000, 0, TRUE, {"FinishRecording(3)", "Wait(1000)"}},
      {"a second short", 3, 4, 599, 10, 1, TRUE, {}},
      {"not recording", 3, 1, 600, 10, 1, TRUE, {}},
      {"no length set", 3, 4, 5, 0, 1, TRUE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every device goes back to state 1, so that the one under test is the sole candidate for
    // recording.
    for (int& state : devices_.states) state = 1;
    devices_.states[c.device] = c.state;
    DeviceActivity& activity = frame_->m_deviceActivity[c.device];
    activity.recordSeconds = c.seconds;
    activity.recordMinutes = c.minutes;
    activity.recordMode = c.mode;
    frame_->m_bStopAfterLength = c.stopAfter;
    devices_.calls.clear();
    frame_->StopElapsedRecordings();
    Calls calls;
    // One pass over all calls keeps their order, so the table also checks that the recording is
    // finished first, then the wait comes, and the device stops last.
    for (const auto& call : devices_.calls)
      if (call.rfind("Finish", 0) == 0 || call.rfind("Wait", 0) == 0 || call.rfind("Stop", 0) == 0)
        calls.push_back(call);
    EXPECT_EQ(calls, c.calls);
    // The name is a reference, so this resets the frame's own block and no length is left over for
    // a later case on another device.
    activity = DeviceActivity{};
  }
}

TEST_F(FrameTimersTest, TheLengthTimerRunsWhileADeviceRecordsOrAChannelChanges) {
  const struct {
    int otherState, channelChange;
    // The first row shows that device 0, whose recording has just ended, does not keep the timer
    // going; another device in state 4 or a running channel change does.
    bool runs;
  } cases[] = {{1, 0, false}, {4, 0, true}, {1, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "other device " << c.otherState << " change " << c.channelChange);
    devices_.states[0] = 4;
    devices_.states[1] = c.otherState;
    devices_.channelChangeRunning = c.channelChange;
    frame_->m_deviceActivity[0].recordMinutes = 1;
    // One minute is already full, so the first tick finishes the recording of device 0.
    frame_->m_deviceActivity[0].recordSeconds = 60;
    frame_->StartFrameTimer(TIMER_RECORD_LENGTH, CMainFrame::kRecordLengthMs);
    Run(CMainFrame::kRecordLengthMs);
    EXPECT_TRUE(devices_.Called("FinishRecording(0)"));
    EXPECT_EQ(frame_->m_uTimerRecordLength != 0, c.runs);
    devices_.calls.clear();
    frame_->KillFrameTimers();
  }
}

// Starts a series through the frame's own fields rather than through its user interface, and reads
// the pictures back from the noted TakeSnapshot calls.
class MultiCaptureTest : public FrameTimersTest {
 protected:
  // A series of count pictures, one a second (ten ticks of 100 ms).
  void StartSeries(int count) {
    frame_->m_nEnableMultiCapture = 1;
    frame_->m_nMultiCaptureTime = 1;
    frame_->m_bMultiCaptureActive = TRUE;
    frame_->m_nMultiCaptureRemaining = count;
    // One short of the ten ticks that make a second, so the very first tick completes the count
    // and takes a picture.
    frame_->m_nMultiCaptureTicks = 9;
    frame_->StartFrameTimer(TIMER_MULTI_CAPTURE, 100);
  }
  Calls Pictures() const { return devices_.CallsOf("TakeSnapshot"); }
};

TEST_F(MultiCaptureTest, APictureComesOnTheFirstTickThenEveryTenthUntilTheSeriesEnds) {
  StartSeries(3);
  Run(100, 100);
  ASSERT_EQ(Pictures().size(), 1u) << "the first tick takes the first picture";
  ASSERT_NE(frame_->m_pMultiCaptureDlg, nullptr);
  // The first twelve characters are shared by the whole series and are followed by _1, _2 and so
  // on. Reading them from the frame keeps the test free of the actual name.
  const std::string base = static_cast<LPCSTR>(frame_->m_strSeriesPictureName.Left(12));
  EXPECT_EQ(Pictures()[0], "TakeSnapshot(1) " + base + "_1");
  // Kept for the checks while the series runs; it must not be used once the frame has dropped its
  // dialog on the tick after the last picture.
  CMultiCaptureDlg* dialog = frame_->m_pMultiCaptureDlg;
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_STREQ(dialog->m_intervalText, "Capture for every 1 seconds.");
  EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog->m_fileText)),
            "File Name:" + base + "_1.bmp\n\n\t- " + base + "_3.bmp");
  EXPECT_TRUE(frame_->m_bMultiCaptureRunning) << "the panel holds Stop while the dialog shows";

  // Nine ticks bring the count to 9 again, and the single tick after them takes the second
  // picture.
  Run(900, 100);
  EXPECT_EQ(Pictures().size(), 1u) << "nine ticks later";
  Run(100, 100);
  ASSERT_EQ(Pictures().size(), 2u);
  EXPECT_EQ(Pictures()[1], "TakeSnapshot(1) " + base + "_2");
  ASSERT_NE(dialog->m_progress.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dialog->m_progress.GetPos(), 2);
  Run(1000, 100);
  EXPECT_EQ(Pictures().size(), 3u);
  // Nothing is left to take, yet the dialog stays up until one more tick.
  EXPECT_EQ(frame_->m_nMultiCaptureRemaining, 0);

  Run(100, 100);  // the tick after the last picture ends the series
  EXPECT_EQ(frame_->m_pMultiCaptureDlg, nullptr);
  EXPECT_TRUE(frame_->m_bMultiCaptureClosed);
  EXPECT_FALSE(frame_->m_bMultiCaptureRunning);
  EXPECT_EQ(frame_->m_uTimerMultiCapture, 0u);
  Run(3000, 100);
  EXPECT_EQ(Pictures().size(), 3u);
}

TEST_F(MultiCaptureTest, NothingIsTakenWhileThePictureCannotBeCaptured) {
  const struct {
    int state, mode, enable;
    // The series runs in state 1 with mode 1, enabled and active. The last two rows keep that
    // state and mode and turn off one switch each.
    bool active;
  } cases[] = {{2, 1, 1, true}, {0, 1, 1, true}, {1, 2, 1, true}, {5, 4, 1, true},
               {7, 6, 1, true}, {1, 1, 0, true}, {1, 1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " mode " << c.mode << " enable " << c.enable);
    // Comes before the row's values are set, because it turns both switches on.
    StartSeries(2);
    frame_->m_bMultiCaptureActive = c.active;
    frame_->m_nEnableMultiCapture = c.enable;
    devices_.states[0] = c.state;
    devices_.playModes[0] = c.mode;
    devices_.calls.clear();
    // Twenty ticks would be enough for both pictures.
    Run(2000, 100);
    EXPECT_EQ(Pictures(), Calls{});
    // Staying at 9 means that a picture is due on the first tick at which capturing becomes
    // possible.
    EXPECT_EQ(frame_->m_nMultiCaptureTicks, 9) << "the count waits too";
    frame_->KillFrameTimers();
  }
}

TEST_F(MultiCaptureTest, CancelEndsTheSeriesAndTheFrameDeletesTheDialog) {
  StartSeries(5);
  Run(100, 100);
  ASSERT_NE(frame_->m_pMultiCaptureDlg, nullptr);
  // Sends the dialog the command that its Cancel button would.
  frame_->m_pMultiCaptureDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
  mfc::test::Pump();
  EXPECT_FALSE(frame_->m_bMultiCaptureActive);
  EXPECT_EQ(frame_->m_pMultiCaptureDlg, nullptr);
  // Four of the five pictures were still to come; the cancel drops them.
  EXPECT_EQ(frame_->m_nMultiCaptureRemaining, 0);
  Run(3000, 100);
  EXPECT_EQ(Pictures().size(), 1u);
}

}  // namespace
}  // namespace apptest
