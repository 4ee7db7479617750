// A dialog rendered headless matches its checked-in picture, tests/fixtures/dialog.png.
// After a deliberate change to the look, refresh the picture with
//   SARN_UPDATE_PICTURES=1 build/test/bin/display_tests --gtest_filter='Golden.*'
// and look at it before committing it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/display.h"
#include "gdi/gdi.h"
#include "sarn/temp_home.h"
#include "win32/message.h"
#include "win32/window.h"

namespace {

LRESULT CALLBACK DialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProc(h, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  gdi::DrawStaticFace(dc, RECT{8, 8, 230, 34}, "Scan the selected band for channels and keep what is found.", 0);
  gdi::DrawGroupFace(dc, RECT{8, 38, 112, 100}, "&Band", 0);
  gdi::DrawCheckFace(dc, RECT{16, 54, 108, 68}, "&Terrestrial", true, gdi::kFaceChecked);
  gdi::DrawCheckFace(dc, RECT{16, 72, 108, 86}, "&Cable", true, gdi::kFaceFocused);
  gdi::DrawCheckFace(dc, RECT{120, 40, 232, 54}, "&Keep the old", false, gdi::kFaceChecked);
  gdi::DrawEditFace(dc, RECT{120, 58, 232, 78}, "522 MHz", 0);
  gdi::DrawListRow(dc, RECT{120, 82, 232, 96}, "Channel 21", gdi::kFaceSelected);
  gdi::DrawListRow(dc, RECT{120, 96, 232, 110}, "Channel 22 (a long name)", 0);
  gdi::DrawButtonFace(dc, RECT{92, 116, 160, 138}, "OK", gdi::kFaceDefault);
  gdi::DrawButtonFace(dc, RECT{164, 116, 232, 138}, "Cancel", gdi::kFaceDisabled);
  EndPaint(h, &ps);
  return 0;
}

class Golden : public sarn::test::HomeTest {};

TEST_F(Golden, DialogLooksAsItsPicture) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DialogProc;
  wc.lpszClassName = "GoldenDialog";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  ASSERT_TRUE(RegisterClass(&wc));
  RECT r{0, 0, 240, 146};
  AdjustWindowRect(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
  HWND w = CreateWindowEx(WS_EX_DLGMODALFRAME, "GoldenDialog", "Channel scan", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                          40, 40, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  SetActiveWindow(w);
  gdi::Frame frame;
  gdi::ComposeWindow(w, &frame);
  std::string expected = std::string(SARN_FIXTURE_DIR) + "/dialog.png";
  const char* update = std::getenv("SARN_UPDATE_PICTURES");
  if (update && *update == '1') {
    ASSERT_TRUE(display::SavePng(frame, expected));
    GTEST_SKIP() << "picture written to " << expected;
  }
  gdi::Frame want;
  ASSERT_TRUE(display::LoadPng(expected, &want)) << expected;
  ASSERT_EQ(frame.width, want.width);
  ASSERT_EQ(frame.height, want.height);
  int differ = 0;
  for (size_t i = 0; i < want.pixels.size(); ++i) differ += want.pixels[i] != frame.pixels[i];
  if (differ) display::SavePng(frame, home_.File("dialog-actual.png"));
  EXPECT_EQ(differ, 0) << "pixels differ; the picture made is in " << home_.File("dialog-actual.png");
  DestroyWindow(w);
  UnregisterClass("GoldenDialog", nullptr);
}

}  // namespace
