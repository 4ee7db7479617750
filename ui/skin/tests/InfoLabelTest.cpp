/*
 * Checks a caption label that composes its text over a stretched background, mirrors the caption
 * in a tooltip and passes left-button messages to its parent. Each test creates its labels under
 * the fixture's parent window and looks at the window properties, at the recorded clicks or at the
 * pixels the composed window shows. The labels are locals of the tests, so they go before the
 * parent and the background they were given.
 */
#include "skin/InfoLabel.h"

#include <gtest/gtest.h>

#include <vector>

#include "gdi/gdi.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"

namespace {

// Composed pixels are compared as 0xRRGGBB, whereas a COLORREF from RGB() keeps red in the low
// byte.
constexpr uint32_t kBlue = 0x0000FF;

class ClickParent : public CWnd {
 public:
  std::vector<std::pair<UINT, LPARAM>> clicks;
  // Packs the point back into an LPARAM, so a test can compare it with the value it posted.
  void OnLButtonDown(UINT, CPoint p) { clicks.push_back({WM_LBUTTONDOWN, MAKELPARAM(p.x, p.y)}); }
  void OnLButtonUp(UINT, CPoint p) { clicks.push_back({WM_LBUTTONUP, MAKELPARAM(p.x, p.y)}); }

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClickParent, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class InfoLabelTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                                 nullptr));
    // A 10 x 5 blue skin piece, stretched over the label.
    std::vector<uint32_t> blue(50, 0x000000FF);
    // The 50 pixels are the 10 x 5 of the bitmap. The fixture owns it and hands its address to the
    // labels.
    background_.CreateBitmap(10, 5, 1, 32, blue.data());
  }

  static LOGFONT FontOf(const CDspInfoWnd& label) {
    LOGFONT lf{};
    label.GetFont()->GetLogFont(&lf);
    return lf;
  }
  // Pixels of the label as it shows: how many are of colour c.
  static int Shown(const CDspInfoWnd& label, uint32_t c) {
    gdi::Frame shot;
    gdi::ComposeWindow(label.m_hWnd, &shot);
    int n = 0;
    for (uint32_t p : shot.pixels) n += p == c;
    return n;
  }
  ClickParent parent_;
  CBitmap background_;
};

TEST_F(InfoLabelTest, CreatesADisabledChildWithAFontTwoPixelsLessThanItsHeight) {
  // Without a parent, creation fails and the label has no window; a caption set then is refused
  // and reads back empty.
  CDspInfoWnd orphan;
  EXPECT_FALSE(orphan.Create(nullptr, CRect(0, 0, 100, 20), 0, &background_, 0, nullptr));
  EXPECT_EQ(orphan.m_hWnd, nullptr);
  EXPECT_FALSE(orphan.SetCaption("lost"));
  EXPECT_EQ(orphan.GetCaption(), "");

  CDspInfoWnd label;
  // An empty face name selects the default face, as the font created below confirms.
  label.SetFontFace("");
  EXPECT_EQ(label.GetFontFace(), "System");
  ASSERT_TRUE(label.Create(&parent_, CRect(10, 10, 110, 30), 0, &background_, 0, nullptr));
  EXPECT_EQ(win32::WindowText(label.m_hWnd), "CDspInfoWnd");
  EXPECT_EQ(label.GetStyle() & (WS_CHILD | WS_VISIBLE | WS_DISABLED), static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_DISABLED));
  EXPECT_TRUE(label.GetExStyle() & WS_EX_TOOLWINDOW);
  LOGFONT lf = FontOf(label);
  // The label is 30 - 10 = 20 pixels high, less 2. A negative lfHeight asks for a character
  // height, not a cell height.
  EXPECT_EQ(lf.lfHeight, -18);
  EXPECT_STREQ(lf.lfFaceName, "System");

  CDspInfoWnd other;
  other.SetFontFace("Arial");
  ASSERT_TRUE(other.Create(&parent_, CRect(10, 40, 110, 80), 0, &background_, 0, nullptr));
  EXPECT_STREQ(FontOf(other).lfFaceName, "Arial");
  EXPECT_EQ(FontOf(other).lfHeight, -38);
}

TEST_F(InfoLabelTest, CaptionShowsOverTheStretchedBackgroundAndInTheTooltip) {
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&parent_));
  CDspInfoWnd label;
  ASSERT_TRUE(label.Create(&parent_, CRect(10, 10, 110, 30), 0, &background_, 0, &tips));
  label.SetLabelColor(RGB(255, 255, 255));
  ASSERT_TRUE(label.SetCaption("BBC One"));
  EXPECT_EQ(label.GetCaption(), "BBC One");
  EXPECT_GT(Shown(label, 0xFFFFFF), 0);
  EXPECT_GT(Shown(label, kBlue), 0);
  gdi::Frame shot;
  gdi::ComposeWindow(label.m_hWnd, &shot);
  int overBlue = 0;  // the blue, the white, and the white's edges blended with the blue
  // Accepts a pixel with full blue and equal red and green: 0x0000FF, 0xFFFFFF or a blend such as
  // 0x8080FF. A spot the background did not reach would have to match this by chance.
  for (uint32_t p : shot.pixels) overBlue += (p & 0xFF) == 0xFF && ((p >> 16) & 0xFF) == ((p >> 8) & 0xFF);
  EXPECT_EQ(overBlue, 100 * 20) << "the background covers the whole label";
  CString tip;
  tips.GetText(tip, &label);
  EXPECT_EQ(tip, "BBC One");

  // Without a background the caption is still stored and still reaches the tooltip.
  CDspInfoWnd bare;
  ASSERT_TRUE(bare.Create(&parent_, CRect(10, 40, 110, 60), 0, nullptr, 0, &tips));
  EXPECT_TRUE(bare.SetCaption("No picture"));
  EXPECT_EQ(bare.GetComposed().GetSafeHandle(), nullptr) << "nothing is composed without a background";
  tips.GetText(tip, &bare);
  EXPECT_EQ(tip, "No picture");
}

TEST_F(InfoLabelTest, DisabledColourOnlyWhenInUse) {
  const uint32_t red = 0xFF0000, white = 0xFFFFFF;
  struct Case {
    BOOL use;
    bool enabled;
    uint32_t want, not_;
  } cases[] = {
      {FALSE, false, white, red},  // created disabled, but the disabled colour is not in use
      {TRUE, false, red, white},
      {TRUE, true, white, red},  // enabling composes again in the text colour
  };
  for (const Case& c : cases) {
    CDspInfoWnd label;
    ASSERT_TRUE(label.Create(&parent_, CRect(10, 10, 110, 30), 0, &background_, 0, nullptr));
    label.SetLabelColor(RGB(255, 255, 255));
    label.SetDisabledColor(RGB(255, 0, 0), c.use);
    label.SetCaption("Text");
    // The caption is already composed at this point, so the third case passes only if enabling the
    // label composes it again.
    if (c.enabled) label.EnableWindow(TRUE);
    EXPECT_GT(Shown(label, c.want), 0) << c.use << c.enabled;
    // Not one pixel of the other colour may remain, so a partly recoloured text fails too.
    EXPECT_EQ(Shown(label, c.not_), 0) << c.use << c.enabled;
  }
}

TEST_F(InfoLabelTest, LeftButtonReachesTheParentWithLabelCoordinates) {
  CDspInfoWnd label;
  ASSERT_TRUE(label.Create(&parent_, CRect(10, 10, 110, 30), 0, &background_, 0, nullptr));
  // The messages are posted straight to the label because the system gives a disabled window no
  // mouse input. In the parent's coordinates (4, 6) would be (14, 16), so the test tells the two
  // apart.
  label.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 6));
  label.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 6));
  label.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
  mfc::test::Pump();
  ASSERT_EQ(parent_.clicks.size(), 2u);
  EXPECT_EQ(parent_.clicks[0].first, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(parent_.clicks[0].second, MAKELPARAM(4, 6));
  EXPECT_EQ(parent_.clicks[1].first, static_cast<UINT>(WM_LBUTTONUP));
}

}  // namespace
