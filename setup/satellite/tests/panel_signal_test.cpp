// The panels' two level bars: clamped values, their percent texts, the
// colour of the frame's lock, and the DiSEqC 1.0 panel's own poll.
#include "panel_fixture.h"

namespace sattest {
namespace {

using PanelSignalTest = PanelTest;

// The panel is taken as Exposed so that its bars can be read. A failed ASSERT leaves only this
// helper, and the calling test goes on.
template <class Panel>
void ExpectBars(Exposed<Panel>* panel, int strength, int quality, COLORREF color) {
  ASSERT_NE(panel->m_bars.Strength(), nullptr);
  EXPECT_EQ(panel->m_bars.Strength()->GetLevel(), strength);
  EXPECT_EQ(panel->m_bars.Quality()->GetLevel(), quality);
  EXPECT_EQ(panel->m_bars.Strength()->GetColor(), color);
  EXPECT_EQ(mfc::test::Text(panel, kPanelStrengthTextId), std::to_string(strength) + "%");
  EXPECT_EQ(mfc::test::Text(panel, kPanelQualityTextId), std::to_string(quality) + "%");
}

// The lock is read from the frame at each ShowSignal and is not one of its arguments, so it is set
// before the call. In the first case 120/-5 becomes 100/0, in both the bars and the texts.
TEST_F(PanelSignalTest, TheBarsShowTheClampedValuesInTheColourOfTheLock) {
  frame_.m_nSignalStrength = 64;
  frame_.m_nSignalQuality = 32;
  auto* panel = Make<CToneSwitchPanel>();
  ASSERT_NE(panel, nullptr);
  ExpectBars(panel, 64, 32, CSignalBars::kUnlockedColor);  // the frame's values at opening

  const struct {
    int strength, quality;
    BYTE locked;
    int shownStrength, shownQuality;
  } cases[] = {{120, -5, 1, 100, 0}, {-1, 101, 0, 0, 100}, {50, 49, 1, 50, 49}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.strength) + "/" + std::to_string(c.quality));
    frame_.m_bSignalLocked = c.locked;
    panel->ShowSignal(c.strength, c.quality);
    mfc::test::Pump();
    ExpectBars(panel, c.shownStrength, c.shownQuality,
               c.locked ? CSignalBars::kLockedColor : CSignalBars::kUnlockedColor);
  }
  // Each bar fills its placeholder's rectangle in proportion.
  panel->ShowSignal(50, 0);
  RECT bar, spot;
  ::GetWindowRect(panel->m_bars.Strength()->m_hWnd, &bar);
  ::GetWindowRect(Control(kPanelStrengthBarId), &spot);
  // The bar's window spans the whole placeholder even at level 50, so the level does not change
  // the size of the window.
  EXPECT_EQ(bar.left, spot.left);
  EXPECT_EQ(bar.right, spot.right);
  EXPECT_TRUE(::IsWindowVisible(panel->m_bars.Strength()->m_hWnd));
}

// The new values are set after the panel has opened with 10/20. At 900 ms the old ones must still
// stand, and the next 100 ms complete the second and bring 70/60 with the lock's colour.
TEST_F(PanelSignalTest, TheDiseqc10PanelReadsTheFramesSignalEverySecond) {
  frame_.m_nSignalStrength = 10;
  frame_.m_nSignalQuality = 20;
  auto* diseqc = Make<CDiseqc10Panel>();
  ASSERT_NE(diseqc, nullptr);
  frame_.m_nSignalStrength = 70;
  frame_.m_nSignalQuality = 60;
  frame_.m_bSignalLocked = 1;
  mfc::test::AdvanceAndPump(900, 100);
  ExpectBars(diseqc, 10, 20, CSignalBars::kUnlockedColor);
  mfc::test::AdvanceAndPump(100);
  ExpectBars(diseqc, 70, 60, CSignalBars::kLockedColor);
  panel_->DestroyWindow();

  // The other panels show only what they are given.
  auto* single = Make<CSingleLnbPanel>();
  ASSERT_NE(single, nullptr);
  // The single panel opened with 70/60, so a strength of 5 would appear within the three seconds
  // if it polled too.
  frame_.m_nSignalStrength = 5;
  mfc::test::AdvanceAndPump(3000, 500);
  ExpectBars(single, 70, 60, CSignalBars::kLockedColor);
}

}  // namespace
}  // namespace sattest
