// The five panels of the satellite page keep the signal bars, their percent
// texts and the receiver chooser in one place, so nothing jumps when the user
// switches the mode; the positioner panel's controls lie inside it without
// covering each other. With SARN_SHOT_DIR set, a picture of the page in each
// mode is kept there for a look.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "satellite_page_fixture.h"
#include "tidy_layout.h"

namespace sattest {
namespace {

TEST_F(SatellitePageTest, EveryModeShowsTheSignalAndTheReceiverInOnePlace) {
  // Each panel's device label and combo, mode by mode.
  const std::pair<int, int> devices[5] = {{2322, 2321}, {2326, 2325}, {2337, 2338}, {2329, 2330}, {2333, 2334}};
  ASSERT_TRUE(Open());
  std::vector<CRect> first;
  for (int mode = 0; mode < 5; ++mode) {
    SCOPED_TRACE(mode);
    mfc::test::Click(&page_, kSatModeNoneId + mode);
    ASSERT_EQ(ShownMode(), mode);
    CSatellitePanel* panel = page_.GetPanel(mode);
    std::vector<CRect> places;
    for (int id : {kPanelStrengthBarId, kPanelQualityBarId, kPanelStrengthTextId, kPanelQualityTextId,
                   devices[mode].first, devices[mode].second}) {
      HWND control = PanelControl(mode, id);
      ASSERT_NE(control, nullptr) << id;
      places.push_back(ClientRectOf(panel, control));
    }
    if (mode == 0)
      first = places;
    else
      EXPECT_EQ(places, first);
    if (const char* folder = std::getenv("SARN_SHOT_DIR")) {
      mfc::test::Pump();
      display::ScreenshotWindow(sheet_.m_hWnd, std::string(folder) + "/satellite_page_mode" +
                                                   std::to_string(mode) + ".png");
    }
  }
}

TEST_F(SatellitePageTest, ThePositionersControlsLieInsideItsPanelWithoutOverlapping) {
  ASSERT_TRUE(Open());
  mfc::test::Click(&page_, kSatModeNoneId + 4);
  CSatellitePanel* panel = page_.GetPanel(4);
  std::vector<std::pair<int, CRect>> controls;
  for (HWND child = ::GetWindow(panel->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = ::GetWindowLong(child, GWL_STYLE);
    if (!(style & WS_VISIBLE)) continue;
    char cls[32] = {};
    ::GetClassName(child, cls, sizeof cls);
    if (std::string(cls) == "Button" && (style & BS_TYPEMASK) == BS_GROUPBOX) continue;
    controls.emplace_back(::GetDlgCtrlID(child), ClientRectOf(panel, child));
  }
  ASSERT_FALSE(controls.empty());
  ExpectInsideWithoutOverlap(panel, controls);
}

}  // namespace
}  // namespace sattest
