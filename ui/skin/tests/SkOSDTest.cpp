/*
 * Checks an on-screen text window laid over a video window: its creation, its hide and follow
 * timers, its placement, and how its background is made to vanish. Each test creates the display
 * with the fixture's video window as parent or owner, shows a text and reads back the window
 * rectangle, the region or the composed pixels. Time is moved on by hand with AdvanceAndPump, so
 * timer limits can be tested closely on both sides. The last test also hides a system function,
 * which TearDown brings back.
 */
#include "skin/SkOSD.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "gdi/gdi.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"
#include "win32/library.h"
#include "win32/metrics.h"
#include "win32/rawinput.h"

namespace {

// The tests set no text colour where they look for this one, so it stands for the default, in
// 0xRRGGBB order.
constexpr uint32_t kGreen = 0x00FF00;

// The video window: 640 x 480 at (100, 100), so the shrunk rectangle R is
// (115, 115, 725, 565): 610 x 450, and the fit font is 450 / 16 = 28 pixels high.
constexpr RECT kR{115, 115, 725, 565};
constexpr int kH = 28;

class SkOSDTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::RegisterRawInputLibrary();
    ASSERT_TRUE(video_.CreateEx(0, AfxRegisterWndClass(0), "video", WS_POPUP | WS_VISIBLE, 100, 100, 640, 480, nullptr,
                                nullptr));
  }
  // Runs even after a failed assertion, so a function marked absent in one test does not stay
  // absent for the next.
  void TearDown() override { win32::ResetBuiltinAbsence(); }

  static CRect WindowRect(const CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r;
  }
  // The window region's box; empty when the region is empty, {-1...} without a region.
  static RECT RegionBox(const CWnd& w) {
    // GetWindowRgn copies into a region that must already exist. Its box is relative to the
    // window's own corner, not to the screen.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    RECT box{-1, -1, -1, -1};
    if (GetWindowRgn(w.m_hWnd, rgn) != ERROR) GetRgnBox(rgn, &box);
    DeleteObject(rgn);
    return box;
  }
  static int TextWidth(const char* text) {  // extent plus one average character of the fit font
    // Takes face and weight from a fresh object's default description and replaces the height
    // alone, so the measured font matches the one used in fit mode.
    LOGFONT lf = CSkOSD().GetFontDesc();
    lf.lfHeight = kH;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE ext{};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &ext);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return ext.cx + tm.tmAveCharWidth;
  }
  CWnd video_;
};

TEST_F(SkOSDTest, CreateMakesABlankToolWindowOverTheVideo) {
  CSkOSD osd;
  // The defaults follow the screen: at a height of 1080 the font would be -54 and the top of the
  // rectangle 918.
  EXPECT_EQ(osd.GetFontDesc().lfHeight, -(GetSystemMetrics(SM_CYSCREEN) / 20));
  EXPECT_EQ(osd.GetStoredRect().left, static_cast<int>(GetSystemMetrics(SM_CXSCREEN) * 0.05));
  EXPECT_EQ(osd.GetStoredRect().top, static_cast<int>(GetSystemMetrics(SM_CYSCREEN) * 0.85));
  // After the video window come the switches for fit mode, auto-hide and child window, then the
  // horizontal alignment and the vertical position.
  ASSERT_TRUE(osd.Create(CRect(120, 400, 620, 460), &video_, FALSE, TRUE, FALSE, 0, 0));
  EXPECT_EQ(win32::WindowText(osd.m_hWnd), "CSkOSD");
  EXPECT_TRUE(osd.GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(osd.GetStyle() & WS_POPUP);
  EXPECT_EQ(osd.GetOwner(), &video_);
  EXPECT_EQ(osd.GetDlgCtrlID(), 0);
  EXPECT_TRUE(osd.IsWindowVisible());
  RECT box = RegionBox(osd);
  EXPECT_TRUE(IsRectEmpty(&box)) << "the empty text leaves an empty region";
  // Creation already shows the blank text, so both timers run before any ShowText.
  EXPECT_EQ(osd.GetHideTimer(), CSkOSD::kHideTimer);
  EXPECT_EQ(osd.GetFollowTimer(), CSkOSD::kFollowTimer);

  CSkOSD child;
  ASSERT_TRUE(child.Create(CRect(10, 10, 200, 50), &video_, FALSE, TRUE, TRUE, 0, 0));
  EXPECT_TRUE(child.GetStyle() & WS_CHILD);
  EXPECT_EQ(child.GetParent(), &video_);
}

TEST_F(SkOSDTest, TextHidesAfterItsDisplayTimeOnItsOwnTimer) {
  struct Case {
    // Zero and negative times fall back to 3000 ms; a short positive time such as 999 is kept.
    int set, expect;
  } cases[] = {{0, 3000}, {-5, 3000}, {999, 999}, {1500, 1500}};
  for (const Case& c : cases) {
    CSkOSD osd;
    ASSERT_TRUE(osd.Create(CRect(120, 400, 620, 460), &video_, FALSE, TRUE, FALSE, 0, 0));
    osd.SetDisplayTime(c.set);
    EXPECT_EQ(osd.GetDisplayTime(), c.expect);
    osd.ShowText("News");
    EXPECT_NE(osd.GetHideTimer(), osd.GetFollowTimer());
    // Stops 10 ms before the limit, and the next step ends 10 ms after it: 2990 and 3010 for the
    // default.
    mfc::test::AdvanceAndPump(c.expect - 10, 10);
    EXPECT_TRUE(osd.IsWindowVisible()) << c.set;
    EXPECT_EQ(osd.GetText(), "News");
    mfc::test::AdvanceAndPump(20, 10);
    EXPECT_FALSE(osd.IsWindowVisible()) << c.set;
    EXPECT_EQ(osd.GetText(), "  ");
    // Hiding stops the follow timer as well, and the text becomes two spaces, not an empty string.
    EXPECT_EQ(osd.GetHideTimer(), 0u);
    EXPECT_EQ(osd.GetFollowTimer(), 0u);
  }
}

TEST_F(SkOSDTest, HoldKeepsTheTextAndReleasingItBlanksAtOnce) {
  CSkOSD osd;
  ASSERT_TRUE(osd.Create(CRect(120, 400, 620, 460), &video_, FALSE, TRUE, FALSE, 0, 0));
  osd.SetHold(TRUE);
  osd.ShowText("Recording");
  // Runs well past the default 3000 ms. The hide timer keeps running while the text is held, and
  // since the time is already over, releasing the hold blanks at once.
  mfc::test::AdvanceAndPump(5000, 100);
  EXPECT_TRUE(osd.IsWindowVisible());
  EXPECT_EQ(osd.GetText(), "Recording");
  EXPECT_EQ(osd.GetHideTimer(), CSkOSD::kHideTimer);
  osd.SetHold(FALSE);
  EXPECT_FALSE(osd.IsWindowVisible());
  EXPECT_EQ(osd.GetText(), "  ");
  EXPECT_EQ(osd.GetHideTimer(), 0u);

  CSkOSD manual;  // without auto-hide the text stays and no hide timer runs
  ASSERT_TRUE(manual.Create(CRect(120, 300, 620, 360), &video_, FALSE, FALSE, FALSE, 0, 0));
  manual.ShowText("Channel 5");
  mfc::test::AdvanceAndPump(10000, 500);
  EXPECT_TRUE(manual.IsWindowVisible());
  EXPECT_EQ(manual.GetHideTimer(), 0u);
}

TEST_F(SkOSDTest, RegionKeepsTheDrawnTextAlignedAsAsked) {
  struct Case {
    int align;
    // The bounds cut the 480 pixels into thirds of 160; the text is short enough to fit into one.
    int minLeft, maxRight;  // where the region's box must lie in a 480-pixel window
  } cases[] = {{0, 0, 160}, {1, 160, 320}, {2, 320, 480}};
  for (const Case& c : cases) {
    CSkOSD osd;
    ASSERT_TRUE(osd.Create(CRect(0, 0, 480, 60), &video_, FALSE, TRUE, FALSE, c.align, 0));
    osd.ShowText("OSD");
    RECT box = RegionBox(osd);
    ASSERT_FALSE(IsRectEmpty(&box)) << c.align;
    EXPECT_GE(box.left, c.minLeft) << c.align;
    EXPECT_LE(box.right, c.maxRight) << c.align;
    gdi::Frame shot;
    gdi::ComposeWindow(osd.m_hWnd, &shot);
    // Inside the region's box each pixel must be either text or desktop. The sum below equals the
    // box area only if no background pixel is left.
    int green = 0, holes = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        green += shot.At(x, y) == kGreen;
        holes += shot.At(x, y) == gdi::kDesktopColor;
      }
    EXPECT_GT(green, 0) << "the glyphs show in the text colour";
    EXPECT_GT(holes, 0) << "the spaces between strokes are cut out";
    EXPECT_EQ(green + holes, (box.right - box.left) * (box.bottom - box.top));
  }
  // The colour is set before Create, and the window stays visible although its region is empty.
  CSkOSD black;
  black.SetTextColor(RGB(0, 0, 0));
  ASSERT_TRUE(black.Create(CRect(0, 0, 300, 60), &video_, FALSE, TRUE, FALSE, 0, 0));
  black.ShowText("OSD");
  RECT box = RegionBox(black);
  EXPECT_TRUE(IsRectEmpty(&box)) << "black text is cut away with the background";
  EXPECT_TRUE(black.IsWindowVisible());
}

TEST_F(SkOSDTest, FitModePlacesTheTextAtItsPositionAndAlignment) {
  const int w = TextWidth("News");
  // Expected rectangles by vertical position: 0 is the top, 2 the bottom, 1 the middle less 4, and
  // 3, 4 and 5 are a quarter, three quarters and an eighth of the 450 pixels plus 4. Position 3
  // starts at 115 + 112 + 4 = 231 and, at 28 + 2 pixels high, ends at 261.
  struct Case {
    int vPos, hAlign;
    RECT want;
  } cases[] = {
      {0, 0, {kR.left, kR.top, kR.left + w, kR.top + kH + 2}},
      {1, 0, {kR.left, kR.top + 225 - 4, kR.left + w, kR.top + 225 - 4 + kH + 2}},
      {2, 0, {kR.left, kR.bottom - kH - 2, kR.left + w, kR.bottom}},
      {3, 0, {kR.left, kR.top + 112 + 4, kR.left + w, kR.top + 112 + 4 + kH + 2}},
      {4, 0, {kR.left, kR.top + 337 + 4, kR.left + w, kR.top + 337 + 4 + kH + 2}},
      {5, 0, {kR.left, kR.top + 56 + 4, kR.left + w, kR.top + 56 + 4 + kH + 2}},
      {2, 1, {kR.left + (610 - w) / 2, kR.bottom - kH - 2, kR.left + (610 - w) / 2 + w, kR.bottom}},
      {2, 2, {kR.right - w, kR.bottom - kH - 2, kR.right, kR.bottom}},
  };
  for (const Case& c : cases) {
    CSkOSD osd;
    // The 10 x 10 rectangle has no influence here, because fit mode derives size and place from
    // the video window.
    ASSERT_TRUE(osd.Create(CRect(0, 0, 10, 10), &video_, TRUE, TRUE, FALSE, c.hAlign, c.vPos));
    osd.ShowText("News");
    EXPECT_EQ(osd.GetFontDesc().lfHeight, kH);
    EXPECT_EQ(WindowRect(osd), CRect(c.want)) << "position " << c.vPos << " alignment " << c.hAlign;
    EXPECT_TRUE(osd.IsWindowVisible());
    // Showing the text must not take the keyboard away from the video window.
    EXPECT_EQ(CWnd::GetFocus(), &video_);
  }
  CSkOSD wide;
  ASSERT_TRUE(wide.Create(CRect(0, 0, 10, 10), &video_, TRUE, TRUE, FALSE, 0, 0));
  wide.ShowText(CString(std::string(120, 'W').c_str()));
  EXPECT_EQ(WindowRect(wide).Width(), 610 - 5) << "too wide: the shrunk video width less the margin";
}

TEST_F(SkOSDTest, FitModeFollowsTheVideoWindowBeyondThreePixels) {
  CSkOSD osd;
  ASSERT_TRUE(osd.Create(CRect(0, 0, 10, 10), &video_, TRUE, FALSE, FALSE, 0, 0));
  osd.ShowText("Follow");
  CRect before = WindowRect(osd);
  video_.MoveWindow(103, 100, 640, 480);
  mfc::test::AdvanceAndPump(40, 20);
  EXPECT_EQ(WindowRect(osd), before) << "3 pixels: stays";
  // Just 1 pixel from the last place but 4 from where the text was positioned: the distance counts
  // from the last followed position, so slow drifting adds up.
  video_.MoveWindow(104, 100, 640, 480);
  mfc::test::AdvanceAndPump(20, 20);
  CRect moved = before;
  moved.OffsetRect(4, 0);
  EXPECT_EQ(WindowRect(osd), moved) << "4 pixels: follows within 20 ms";
}

TEST_F(SkOSDTest, TextLinesSizeTheBlockAndASingleLineGoesBackToOne) {
  CSkOSD osd;
  ASSERT_TRUE(osd.Create(CRect(0, 0, 10, 10), &video_, TRUE, FALSE, FALSE, 0, 0));
  osd.ShowTextLines("one\ntwo\nthree", 3);
  EXPECT_TRUE(osd.IsMultiLine());
  EXPECT_EQ(osd.GetLineCount(), 3);
  // Three lines of 28 pixels plus 2 make 86; a single line is 30 high.
  EXPECT_EQ(WindowRect(osd).Height(), 3 * kH + 2);
  EXPECT_TRUE(osd.IsWindowVisible());

  CRect block = WindowRect(osd);
  osd.ShowTextLines("ignored", 0);
  EXPECT_EQ(osd.GetText(), "ignored");
  EXPECT_EQ(WindowRect(osd), block) << "no lines: only the text is stored";

  osd.ShowText("one");
  EXPECT_FALSE(osd.IsMultiLine());
  // The 10 pixels exceed the follow threshold, so the next 20 ms tick places the window anew with
  // the height of one line.
  video_.MoveWindow(110, 100, 640, 480);
  mfc::test::AdvanceAndPump(20, 20);
  EXPECT_EQ(WindowRect(osd).Height(), kH + 2) << "the follow timer sizes the single line";

  CSkOSD centred;
  ASSERT_TRUE(centred.Create(CRect(0, 0, 10, 10), &video_, TRUE, FALSE, FALSE, 1, 1));
  centred.ShowTextLines("a\nb", 2);
  CRect v = WindowRect(video_), c = WindowRect(centred);
  // Halving odd sizes can shift the centre by a pixel, hence the tolerance of 1.
  EXPECT_NEAR(c.CenterPoint().x, v.CenterPoint().x, 1);
  EXPECT_NEAR(c.CenterPoint().y, v.CenterPoint().y, 1);
}

TEST_F(SkOSDTest, ColorKeyModeMakesALayeredWindowKeyedOnTheBackground) {
  CSkOSD osd;
  ASSERT_TRUE(osd.Create(CRect(0, 0, 300, 60), &video_, FALSE, TRUE, FALSE, 0, 0));
  osd.SetColorKeyMode(TRUE);
  EXPECT_TRUE(osd.GetExStyle() & WS_EX_LAYERED);
  COLORREF key = 0;
  // Starts at 1 so that the 0 expected below must come from the window. With LWA_COLORKEY as the
  // sole flag, alpha has no effect on the picture.
  BYTE alpha = 1;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(osd.m_hWnd, &key, &alpha, &flags));
  EXPECT_EQ(key, RGB(0, 0, 10));
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
  osd.ShowText("Keyed");
  gdi::Frame shot;
  gdi::ComposeWindow(osd.m_hWnd, &shot);
  int green = 0, other = 0;
  for (uint32_t p : shot.pixels) {
    green += p == kGreen;
    other += p != kGreen && p != gdi::kDesktopColor;
  }
  EXPECT_GT(green, 0);
  EXPECT_EQ(other, 0) << "the background is keyed out";
  osd.SetColorKeyMode(FALSE);
  EXPECT_FALSE(osd.GetExStyle() & WS_EX_LAYERED);
  // The text was not shown again after the switch, so the region must have been rebuilt by
  // SetColorKeyMode itself.
  gdi::ComposeWindow(osd.m_hWnd, &shot);
  int holes = 0;
  green = 0;
  for (uint32_t p : shot.pixels) {
    green += p == kGreen;
    holes += p == gdi::kDesktopColor;
  }
  EXPECT_GT(green, 0);
  EXPECT_GT(holes, 0) << "the text up is cut to its glyphs again, not shown as a solid box";

  // From here on the function counts as absent, so the colour key cannot be applied and the mode
  // has to do without a layered window.
  win32::SetBuiltinFunctionAbsent("User32.dll", "SetLayeredWindowAttributes", true);
  CSkOSD plain;
  ASSERT_TRUE(plain.Create(CRect(0, 100, 300, 160), &video_, FALSE, TRUE, FALSE, 0, 0));
  plain.SetColorKeyMode(TRUE);
  EXPECT_FALSE(plain.GetExStyle() & WS_EX_LAYERED) << "without the function the window stays opaque";
  plain.ShowText("Keyed");
  gdi::ComposeWindow(plain.m_hWnd, &shot);
  int back = 0;
  green = 0;
  for (uint32_t p : shot.pixels) {
    green += p == kGreen;
    // The background colour RGB(0, 0, 10) as a composed pixel.
    back += p == 0x00000A;
  }
  EXPECT_GT(green, 0) << "the text shows";
  // All 18000 pixels are text or background, so no region cuts the window.
  EXPECT_EQ(green + back, 300 * 60) << "on a dark blue box, not cut to the blank text shown at creation";
}

}  // namespace
