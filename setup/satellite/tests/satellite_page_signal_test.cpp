// The signal reaches the satellite page's panels on the interface thread:
// from the frame's poll, and from another thread, whose values the page
// posts to itself; a page that has gone gets nothing.
#include <thread>

#include "app/FrameMessages.h"
#include "satellite_page_fixture.h"

namespace sattest {
namespace {

class SatellitePageSignalThreadedTest : public SatellitePageTest {};

TEST_F(SatellitePageSignalThreadedTest, EveryPanelShowsTheSignalOnTheInterfaceThread) {
  frame_.m_nSatSwitchMode = 3;
  ASSERT_TRUE(Open());
  frame_.SendMessage(WM_SETUP_PAGE_SIGNAL, 40, 50);
  for (int mode = 0; mode < 5; ++mode) {
    EXPECT_EQ(PanelText(mode, kPanelStrengthTextId), "40%") << mode;
    EXPECT_EQ(PanelText(mode, kPanelQualityTextId), "50%") << mode;
  }

  std::thread poll([this] { page_.ShowSignal(55, 66); });
  poll.join();
  EXPECT_EQ(PanelText(3, kPanelStrengthTextId), "40%") << "not shown from the other thread";
  mfc::test::Pump();
  for (int mode = 0; mode < 5; ++mode) {
    EXPECT_EQ(PanelText(mode, kPanelStrengthTextId), "55%") << mode;
    EXPECT_EQ(PanelText(mode, kPanelQualityTextId), "66%") << mode;
  }

  Close();
  std::thread late([this] { page_.ShowSignal(1, 2); });
  late.join();
  mfc::test::Pump();
  frame_.SendMessage(WM_SETUP_PAGE_SIGNAL, 3, 4);
}

}  // namespace
}  // namespace sattest
