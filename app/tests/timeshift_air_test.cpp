// Time shift and trick play on the started frame over the default simulated
// air, driven from the control panel's buttons as the user drives them: live
// TV pauses into the ring and runs on, each fast speed both ways and back to
// normal play, the other direction ending the running one, Stop back to live,
// the panel's extended shape; the Auto TimeShift of a channel change, which
// runs inside the receiver's report of the change, ends in a running time
// shift without holding the change.
#include <gtest/gtest.h>

#include "FrameHome.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrame.h"
#include "app/ProgramList.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "mfc/ui_test.h"
#include "panels/ControlPanel.h"
#include "skin/SkinSet.h"
#include "win32/clock.h"

namespace {

using apptest::AirService;
using apptest::SeedDword;

// Steps the virtual clock on its own thread, each step once the threads it woke wait again:
// the frame's waits and the graph's sleeps on the interface thread pass as the receivers'
// threads let them, whatever the machine's load. Free, it runs at most kSpeedUp times as
// fast as real time: a faster clock brings the frame's timers (the video windows' repaint
// each second) due again within each of their paints, and the interface thread's queue
// never runs dry. Held, it steps only while more threads wait on the clock than when it
// began (the interface thread sleeps), or once a second of real time passed without (the
// interface thread waits for a thread that sleeps; a loaded machine's slow interface thread
// does not move the clock).
class ClockStepper {
 public:
  static constexpr DWORD kSpeedUp = 5;
  ClockStepper(DWORD stepMs, bool held) {
    const size_t before = win32::ClockWaiterCount();
    thread_ = std::thread([this, stepMs, held, before] {
      int idle = 0;
      while (!stop_) {
        const size_t waiting = win32::ClockWaiterCount();
        if (held && waiting <= before && ++idle < 1000) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        idle = 0;
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(stepMs / kSpeedUp);
        win32::AdvanceClock(stepMs);
        win32::WaitForClockIdle(waiting, 200);
        if (!held) std::this_thread::sleep_until(next);
      }
    });
  }
  ~ClockStepper() {
    stop_ = true;
    thread_.join();
  }
  ClockStepper(const ClockStepper&) = delete;
  ClockStepper& operator=(const ClockStepper&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The started frame; once told, it notes its own waits instead of sleeping them, so that
// the clock can stand still between the fast presses: a fast run's push moves with the
// clock and would reach the ring's end on its own.
class ShiftFrame : public CMainFrame {
 public:
  bool noteWaits = false;
  std::vector<DWORD> waits;

 protected:
  void WaitMs(DWORD ms) override {
    if (!noteWaits) return CMainFrame::WaitMs(ms);
    waits.push_back(ms);
  }
};

class ShiftApp : public CViewerApp {
 protected:
  CMainFrame* NewFrame() override { return new ShiftFrame; }
};

class TimeShiftAirThreadedTest : public apptest::StartedAppTest<ShiftApp> {
 protected:
  void SetUp() override {
    StartedAppTest::SetUp();
    apptest::DropLeftQuit();
  }
  void TearDown() override {
    stepper_.emplace(kStepMs, false);
    StartedAppTest::TearDown();  // the receivers' teardown waits on the clock the stepper moves
    stepper_.reset();
    win32::UseVirtualClock(false);
  }
  // Scanned lists of two services of Valley 1, the stream made before the clock runs (its
  // making takes real time, not the receiver's); the frame started on the stepped virtual
  // clock, Channel Up then plays "Valley One" until the receiver is in the state given.
  ShiftFrame* StartAndPlay(int until = kStateLive) {
    auto air = drivers::InstalledHardware();
    if (!air) return nullptr;
    const drivers::MuxDescription& mux = air->multiplexes.at("Valley 1");
    std::string stream, error;
    EXPECT_TRUE(drivers::CachedTransportStream(mux, drivers::AirCacheFolder(), &stream, &error)) << error;
    WriteScannedLists(AirService(mux, "Valley One", 1, AirService(mux, "Valley Two", 2, nullptr)), kListTerrestrial);
    SeedDword("Play Start", 0);
    win32::UseVirtualClock(true);
    stepper_.emplace(kStepMs, false);
    frame_ = dynamic_cast<ShiftFrame*>(Start());
    if (!frame_) return nullptr;
    mfc::test::Command(frame_, 32870);  // Channel Up wraps to the first
    EXPECT_TRUE(PumpUntil([&] { return State() == until && frame_->m_bChannelReady; })) << State();
    return frame_;
  }
  // Runs the frame's queue until done() holds; false after 60 s of real time.
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      mfc::test::Pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Runs the frame's queue for seconds of the stepped clock.
  static void PumpFor(DWORD seconds) {
    const DWORD from = GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return GetTickCount() - from >= seconds * 1000; }));
  }
  // A press of the control panel's button of the command, as the mouse makes it. While the
  // clock stands it moves only while the press sleeps, in steps as long as the graph's sleeps
  // on the interface thread: a fast run's push (a block of the ring per millisecond of the
  // clock, the next one after each step) then takes a block or two, not the ring.
  void Press(int command) {
    CSkinObject* element = frame_->m_pControlPanel->GetSkinGroup()->FindObjectById(command);
    ASSERT_TRUE(element && element->GetWindow()) << command;
    ASSERT_TRUE(element->GetWindow()->IsWindowEnabled()) << command << " is greyed";
    const bool standing = !stepper_;
    if (standing) stepper_.emplace(kPressStepMs, true);
    element->GetWindow()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    element->GetWindow()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    if (standing) stepper_.reset();
    mfc::test::Pump();
  }
  int State() const { return frame_->GetDeviceState(FALSE, -1); }
  std::string Osd() const { return static_cast<LPCSTR>(frame_->m_osd[CMainFrame::kOsdMessage].GetText()); }
  LONGLONG Bytes(bool played) const {
    LONGLONG bytes = 0;
    if (played)
      frame_->GetDeviceManager()->GetPlayedBytes(&bytes, -1);
    else
      frame_->GetDeviceManager()->GetTotalBytes(&bytes, -1);
    return bytes;
  }
  // Presses a fast button five times: four speeds in the run's state, then normal play.
  void StepEachSpeed(int command, int run) {
    // The shipped language file's String153, which file playback also shows at its start.
    const char* shown[] = {"2 X", "4 X", "8 X", "16 X", "Normal play"};
    for (int press = 0; press < 5; ++press) {
      SCOPED_TRACE(press + 1);
      Press(command);
      if (HasFatalFailure()) return;
      EXPECT_EQ(Osd(), shown[press]);
      EXPECT_EQ(State(), press < 4 ? run : kStateTimeShiftPlaying);
      if (press < 4) {
        EXPECT_EQ(frame_->GetDeviceManager()->GetPlaybackRate(), 2 << press) << "the splitter runs at the speed";
      }
    }
  }

  static constexpr DWORD kStepMs = 100, kPressStepMs = 100;
  std::optional<ClockStepper> stepper_;
  ShiftFrame* frame_ = nullptr;
};

TEST_F(TimeShiftAirThreadedTest, LiveTvPausesRunsOnStepsEachSpeedAndStopsBackToLive) {
  ASSERT_NE(StartAndPlay(), nullptr);
  ASSERT_EQ(State(), kStateLive);
  frame_->noteWaits = true;

  Press(32874);  // Time Shifting
  ASSERT_EQ(State(), kStateTimeShiftPaused);
  EXPECT_EQ(Osd(), "Time Shifting");
  PumpFor(2);
  const LONGLONG standing = Bytes(true), filled = Bytes(false);
  PumpFor(13);
  EXPECT_GT(Bytes(false), filled) << "the ring fills while the picture stands";
  EXPECT_EQ(Bytes(true), standing) << "nothing is played from the paused ring";

  Press(32874);
  ASSERT_EQ(State(), kStateTimeShiftPlaying);
  EXPECT_EQ(Osd(), "Play timeshift");
  PumpFor(15);  // room behind and ahead for the fast runs: each takes a block or two of the ring
  EXPECT_GT(Bytes(true), standing) << "the ring plays on from the paused point";
  ASSERT_EQ(State(), kStateTimeShiftPlaying);

  stepper_.reset();  // the clock stands between the presses
  frame_->waits.clear();
  StepEachSpeed(32873, kStateTimeShiftBackward);  // Fast Backward
  if (HasFatalFailure()) return;
  StepEachSpeed(32872, kStateTimeShiftForward);  // Fast Forward
  if (HasFatalFailure()) return;
  EXPECT_EQ(frame_->waits, std::vector<DWORD>(8, 200)) << "a wait before each speed";

  // Backward while forward runs: the forward run ends first, the backward one starts slow.
  Press(32872);
  Press(32872);
  ASSERT_EQ(State(), kStateTimeShiftForward);
  Press(32873);
  EXPECT_EQ(State(), kStateTimeShiftBackward);
  EXPECT_EQ(Osd(), "2 X");
  EXPECT_EQ(frame_->GetDeviceManager()->GetPlaybackRate(), 2);

  Press(32773);  // Stop
  EXPECT_EQ(State(), kStateLive);
  EXPECT_EQ(frame_->GetPlayMode(FALSE, -1), kPlayLiveTv);

  ASSERT_EQ(frame_->GetPanelMode(), 0);
  Press(32882);  // Extend Panel
  EXPECT_EQ(frame_->GetPanelMode(), 1);
  Press(32882);
  EXPECT_EQ(frame_->GetPanelMode(), 0);
}

TEST_F(TimeShiftAirThreadedTest, AutoTimeShiftOfAChannelChangeRunsTheRingWithoutHoldingTheChange) {
  SeedDword("Auto TimeShift", 1);
  // The change's report runs the time shift's start and its run on, with the frame's own
  // waits of a second and half a second, before it returns.
  ASSERT_NE(StartAndPlay(kStateTimeShiftPlaying), nullptr);
  EXPECT_EQ(State(), kStateTimeShiftPlaying);
  EXPECT_FALSE(frame_->m_bChannelChangeRunning);
  EXPECT_TRUE(PumpUntil([&] { return frame_->GetDeviceManager()->IsChannelChangeRunning() == 0; }))
      << "the receiver's change thread ended";
  const LONGLONG played = Bytes(true);
  EXPECT_TRUE(PumpUntil([&] { return Bytes(true) > played; })) << "the ring plays";
}

}  // namespace
