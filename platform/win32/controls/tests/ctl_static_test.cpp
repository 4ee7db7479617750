#include <gtest/gtest.h>

#include "ctl_fixture.h"

namespace {

using StaticTest = ctest::CtlTest;
using win32::test::Pump;

TEST_F(StaticTest, ImagesKeepTheirHandleAndSizeUnlessCentred) {
  win32::ControlDrawHooks hooks;
  hooks.imageSize = [](HANDLE, UINT, SIZE* s) {
    *s = SIZE{48, 24};
    return true;
  };
  win32::SetControlDrawHooks(hooks);
  HWND plain = Make(WC_STATIC, "", SS_BITMAP, {10, 10, 110, 110}, 1);
  HWND centred = Make(WC_STATIC, "", SS_BITMAP | SS_CENTERIMAGE, {120, 10, 220, 110}, 2);
  HWND text = Make(WC_STATIC, "t", SS_LEFT, {230, 10, 330, 30}, 3);
  auto bmp = reinterpret_cast<HBITMAP>(0x4242);
  for (HWND h : {plain, centred}) {
    EXPECT_EQ(SendMessage(h, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(SendMessage(h, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    EXPECT_EQ(SendMessage(h, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  }
  RECT r;
  GetClientRect(plain, &r);
  EXPECT_EQ(r.right, 48);
  EXPECT_EQ(r.bottom, 24);
  GetClientRect(centred, &r);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(SendMessage(text, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
  EXPECT_EQ(SendMessage(text, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  win32::SetControlDrawHooks({});
}

TEST_F(StaticTest, OnlyNotifyingStaticsTakeClicks) {
  HWND quiet = Make(WC_STATIC, "quiet", SS_LEFT, {10, 10, 110, 30}, 1);
  HWND loud = Make(WC_STATIC, "loud", SS_LEFT | SS_NOTIFY, {10, 40, 110, 60}, 2);
  ClearRecords();
  win32::test::Click(quiet);
  win32::test::Click(loud);
  Pump();
  EXPECT_TRUE(Commands(1).empty());
  EXPECT_EQ(Commands(2), std::vector<int>{STN_CLICKED});
  // The click on the quiet one went through to the window below it.
  EXPECT_EQ(wtest::MessagesOf(parent_, {WM_LBUTTONDOWN}).size(), 1u);
}

}  // namespace
