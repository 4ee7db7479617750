// The status monitor's signal rounds reach the open terrestrial page on the
// interface thread: the frame posts the values to its own window and shows
// them on the page there; a page that has gone by then gets nothing.
#include <chrono>
#include <thread>

#include "app/FrameMessages.h"
#include "terrestrial_page_fixture.h"
#include "win32/clock.h"
#include "win32/message.h"

namespace scantest {
namespace {

class TerrestrialPageSignalThreadedTest : public TerrestrialPageTest {
 protected:
  void SetUp() override {
    win32::UseVirtualClock(true);
    TerrestrialPageTest::SetUp();
  }
  void TearDown() override {
    frame_.JoinMonitorThread(INFINITE);
    TerrestrialPageTest::TearDown();
    win32::UseVirtualClock(false);
  }
  // Handles what the monitor sends and posts until the strength label reads text (real time).
  bool PumpUntilStrength(const std::string& text) {
    for (int i = 0; i < 5000; ++i) {
      mfc::test::Pump();
      if (mfc::test::Text(&page_, kTerStrengthTextId) == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(TerrestrialPageSignalThreadedTest, TheMonitorsValuesReachThePageOnTheInterfaceThread) {
  devices_.signals[0] = {73, 41, 1};
  ASSERT_TRUE(Open());
  frame_.StartStatusMonitor();
  ASSERT_TRUE(PumpUntilStrength("73%"));
  EXPECT_EQ(mfc::test::Text(&page_, kTerQualityTextId), "41%");
  EXPECT_EQ(page_.m_bars.Strength()->GetLevel(), 73);
  EXPECT_EQ(page_.m_bars.Strength()->GetColor(), CSignalBars::kLockedColor);
  ASSERT_FALSE(frame_.levels.empty()) << "the control panel got the same round";
  EXPECT_EQ(frame_.levels.back().strength, 73);

  // The next round's values arrive after the page has left the frame: nothing touches it.
  bool monitorWaits = false;
  for (int i = 0; i < 5000 && !monitorWaits; ++i) {
    mfc::test::Pump();  // the round's CAM message
    monitorWaits = win32::WaitForClockIdle(1, 1);
  }
  ASSERT_TRUE(monitorWaits);
  devices_.signals[0] = {12, 9, 0};
  frame_.m_pTerrestrialSetupPage = nullptr;
  win32::AdvanceClock(2000);
  for (int i = 0; i < 200 && (frame_.levels.empty() || frame_.levels.back().strength != 12); ++i) {
    mfc::test::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  mfc::test::Pump();
  ASSERT_EQ(frame_.levels.back().strength, 12);
  EXPECT_EQ(mfc::test::Text(&page_, kTerStrengthTextId), "73%");
}

}  // namespace
}  // namespace scantest
