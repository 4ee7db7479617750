// The start-up splash: when it shows, where, what it paints, and how it goes.
#include <gtest/gtest.h>

#include "app/SplashWnd.h"
#include "sarn/temp_home.h"
#include "win32/metrics.h"

namespace {

// Checks the start-up splash through its static calls: a two-coloured picture is painted in
// set-up, then shown, refused or hidden, and the outcome is read back from the window itself. The
// splash and its switch are shared by the whole process, so tear-down hides the window and turns
// the switch off, which keeps one test's splash from blocking the next.
class SplashTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    CSplashWnd::EnableSplashScreen(TRUE);
    ASSERT_TRUE(picture_.CreateBitmap(40, 20, 1, 32, nullptr));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&picture_);
    dc.FillSolidRect(0, 0, 40, 20, RGB(200, 0, 0));
    dc.FillSolidRect(30, 10, 10, 10, RGB(0, 0, 200));
    // A bitmap can be selected into only one device context at a time, so it is let go here before
    // anything else draws from it.
    dc.SelectObject(old);
  }
  void TearDown() override {
    CSplashWnd::HideSplashScreen();
    CSplashWnd::EnableSplashScreen(FALSE);
  }
  CBitmap picture_;
};

TEST_F(SplashTest, ShowsTheBitmapCentredOnceAtATime) {
  ASSERT_TRUE(CSplashWnd::ShowSplashScreen(100, &picture_, nullptr));
  CSplashWnd* splash = CSplashWnd::CurrentSplash();
  ASSERT_NE(splash, nullptr);
  CRect r;
  splash->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(40, 20));
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 40) / 2);
  EXPECT_GT(r.top, 0);  // centred in the work area, below any bar
  EXPECT_TRUE(splash->IsWindowVisible());
  EXPECT_FALSE(CSplashWnd::ShowSplashScreen(100, &picture_, nullptr));  // one is showing

  CClientDC dc(splash);
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(200, 0, 0));
  // (35, 15) falls in the blue block, x 30 to 39 and y 10 to 19, so a shifted or flipped picture
  // fails here.
  EXPECT_EQ(dc.GetPixel(35, 15), RGB(0, 0, 200));

  HWND h = splash->m_hWnd;
  CSplashWnd::HideSplashScreen();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(CSplashWnd::CurrentSplash(), nullptr);
  EXPECT_TRUE(CSplashWnd::ShowSplashScreen(100, &picture_, nullptr));
}

TEST_F(SplashTest, RefusedWhenSwitchedOffOrGivenNothing) {
  CSplashWnd::EnableSplashScreen(FALSE);
  EXPECT_FALSE(CSplashWnd::ShowSplashScreen(100, &picture_, nullptr));
  CSplashWnd::EnableSplashScreen(TRUE);
  // The switch is on again, so only the missing picture can cause this refusal.
  EXPECT_FALSE(CSplashWnd::ShowSplashScreen(0, nullptr, nullptr));
  EXPECT_EQ(CSplashWnd::CurrentSplash(), nullptr);
}

TEST_F(SplashTest, ATimerMessageHidesIt) {
  ASSERT_TRUE(CSplashWnd::ShowSplashScreen(100, &picture_, nullptr));
  // Kept because CurrentSplash() is null once the timer message, sent directly without waiting,
  // has been handled.
  HWND h = CSplashWnd::CurrentSplash()->m_hWnd;
  ::SendMessage(h, WM_TIMER, 1, 0);
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(CSplashWnd::CurrentSplash(), nullptr);
}

}  // namespace
