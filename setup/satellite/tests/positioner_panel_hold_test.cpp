// Press and hold of a drive button on the virtual clock: a step at the press,
// the worker's first step 200 ms later, then one every 750 ms, and the halt as
// the last command, also when the panel goes or the mouse is lost while the
// button is held.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "positioner_panel_fixture.h"
#include "sarn/clock_step.h"

namespace sattest {
namespace {

using Timed = std::vector<std::pair<std::string, uint64_t>>;

class PositionerHoldThreadedTest : public PositionerPanelTest {
 protected:
  void SetUp() override {
    PositionerPanelTest::SetUp();
    ASSERT_TRUE(Open());
    devices_.ClearCommands();
    start_ = win32::ClockMs();
  }
  // Moves the clock on in 50 ms steps, handling the panel's messages; while a
  // worker steps, each step lets it send and wait again before the next.
  void Advance(uint64_t ms, bool stepping = false) {
    for (uint64_t done = 0; done < ms; done += 50) {
      sarn::test::StepClockPumping(50, [] { mfc::test::Pump(); });
      if (stepping) ASSERT_TRUE(win32::WaitForClockWaiters(1)) << "the worker waits between its steps";
    }
  }
  // The commands with their times from the press.
  Timed Sent() const {
    Timed out;
    for (const auto& c : devices_.Commands()) out.emplace_back(c.call, c.at - start_);
    return out;
  }
  uint64_t start_ = 0;
};

TEST_F(PositionerHoldThreadedTest, HoldingStepsUntilTheReleaseWhoseHaltComesLast) {
  struct Case {
    int button;
    const char* step;
  } cases[] = {{kMotorDriveEastId, "DriveEast"}, {kMotorDriveWestId, "DriveWest"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    devices_.ClearCommands();
    start_ = win32::ClockMs();
    Press(c.button);
    Advance(150);
    Advance(1650, true);  // the worker from 200 ms on
    Release(c.button);
    Advance(1600);
    const std::string press = std::string(c.step) + "(1,0)", worker = std::string(c.step) + "(1,-1)";
    EXPECT_EQ(Sent(), (Timed{{press, 0}, {worker, 200}, {worker, 950}, {worker, 1700}, {"Halt(0)", 1800}}));
    EXPECT_TRUE(panel_->m_bMoved);
    EXPECT_EQ(frame_.m_nPositionerSlot, 0);
    EXPECT_TRUE(frame_.m_bMonitorEnabled);
  }
}

TEST_F(PositionerHoldThreadedTest, AClickShorterThanTheWaitSendsOneStepAndTheHalt) {
  frame_.m_nPositionerSlot = 4;
  Press(kMotorDriveWestId);
  EXPECT_FALSE(frame_.m_bMonitorEnabled) << "no signal polls while the dish moves";
  Advance(150);
  Release(kMotorDriveWestId);
  Advance(2000);
  EXPECT_EQ(Sent(), (Timed{{"DriveWest(1,0)", 0}, {"Halt(0)", 150}}));
  EXPECT_EQ(frame_.m_nPositionerSlot, 0);
}

TEST_F(PositionerHoldThreadedTest, AReleaseDuringAStepHaltsAfterIt) {
  devices_.workerStepMs = 100;
  Press(kMotorDriveEastId);
  Advance(150);
  win32::AdvanceClock(50);
  mfc::test::Pump();  // the wait ends: the worker starts and is in its first step
  for (int i = 0; i < 2000 && !devices_.inWorkerStep; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(devices_.inWorkerStep);
  Release(kMotorDriveEastId);
  EXPECT_EQ(devices_.CommandCalls(), (std::vector<std::string>{"DriveEast(1,0)", "DriveEast(1,-1)", "Halt(0)"}));
}

TEST_F(PositionerHoldThreadedTest, AHoldThatLosesTheMouseHaltsAfterTheLastStep) {
  Press(kMotorDriveWestId);
  Advance(150);
  Advance(850, true);
  ::SetCapture(page_.m_hWnd);  // say a message box comes up
  mfc::test::Pump();
  Advance(2000);
  ::ReleaseCapture();
  EXPECT_EQ(Sent(),
            (Timed{{"DriveWest(1,0)", 0}, {"DriveWest(1,-1)", 200}, {"DriveWest(1,-1)", 950}, {"Halt(0)", 1000}}));
  EXPECT_TRUE(panel_->m_bMoved);
  EXPECT_TRUE(frame_.m_bMonitorEnabled);
}

TEST_F(PositionerHoldThreadedTest, APanelThatGoesWhileHeldStopsTheStepping) {
  Press(kMotorDriveEastId);
  Advance(150);
  Advance(850, true);
  Close();
  const size_t sent = devices_.Commands().size();
  Advance(2000);
  const Timed got = Sent();
  EXPECT_EQ(got.size(), sent) << "no step after the panel went";
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), (std::pair<std::string, uint64_t>{"Halt(0)", 1000}));
  EXPECT_EQ(got.size(), 4u);  // the press, the worker's steps at 200 and 950, the halt
}

}  // namespace
}  // namespace sattest
