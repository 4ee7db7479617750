// Windows rendered headless match their checked-in pictures in tests/fixtures (within
// the text tolerance of sarn/pictures.h): a dialog's faces, a message box, an open
// popup menu with its sub-menu.
// After a deliberate change to the look, refresh the picture with
//   SARN_UPDATE_PICTURES=1 build/test/bin/display_tests --gtest_filter='Golden.*'
// and look at it before committing it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <functional>
#include <vector>

#include "display/display.h"
#include "gdi/gdi.h"
#include "sarn/pictures.h"
#include "sarn/temp_home.h"
#include "win32/input.h"
#include "win32/menu.h"
#include "win32/rect.h"
#include "win32/message.h"
#include "win32/msgbox.h"
#include "win32/window.h"

namespace {

// Draws every face straight into one client area, without child controls, so a single picture
// covers the checked, focused, selected, default and disabled looks. The rectangles end at 232 and
// 138, which leaves a margin of 8 in the 240 by 146 client area the dialog test asks for.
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

class Golden : public sarn::test::HomeTest {
 protected:
  // Compares a frame with fixtures/NAME; SARN_UPDATE_PICTURES=1 writes it instead.
  void ExpectLooksAs(const gdi::Frame& frame, const std::string& name) {
    std::string expected = std::string(SARN_FIXTURE_DIR) + "/" + name;
    const char* update = std::getenv("SARN_UPDATE_PICTURES");
    // Only the first character counts: unset, empty or "0" compares, "1" rewrites the fixture and
    // compares nothing.
    if (update && *update == '1') {
      // A failed ASSERT leaves only this helper, so the calling test still goes on to its
      // clean-up.
      ASSERT_TRUE(display::SavePng(frame, expected));
      std::printf("picture written to %s\n", expected.c_str());
      return;
    }
    gdi::Frame want;
    ASSERT_TRUE(display::LoadPng(expected, &want)) << expected;
    // Drops the four characters of ".png", so "dialog.png" gives "dialog-actual.png"; a name must
    // have such an ending.
    std::string actual = home_.File(name.substr(0, name.size() - 4) + "-actual.png");
    // Saved before the asserts, which return at once on a mismatch. The sizes must agree before
    // the pixels are compared, as DifferingPixels gets only the two pixel lists and no width.
    if (frame.width != want.width || frame.height != want.height) display::SavePng(frame, actual);
    ASSERT_EQ(frame.width, want.width) << actual;
    ASSERT_EQ(frame.height, want.height) << actual;
    int differ = sarn::test::DifferingPixels(want.pixels, frame.pixels);
    if (differ) display::SavePng(frame, actual);
    EXPECT_EQ(differ, 0) << "pixels differ; the picture made is in " << actual;
  }
};

// A hidden owner whose handler runs at each WM_ENTERIDLE of a modal loop it owns.
struct IdleOwner {
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<IdleOwner*>(GetWindowLongPtr(h, GWLP_USERDATA));
    // self is null for messages sent during CreateWindowEx, before the constructor stores the
    // pointer. The handler gets the count before it is raised, so its first call sees 0.
    if (msg == WM_ENTERIDLE && self) self->onIdle(reinterpret_cast<HWND>(lp), self->idles++);
    return DefWindowProc(h, msg, wp, lp);
  }
  explicit IdleOwner(std::function<void(HWND modal, int count)> f) : onIdle(std::move(f)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "GoldenOwner";
    RegisterClass(&wc);
    hwnd = CreateWindowEx(0, "GoldenOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    // The window keeps this object's address, so the object must stay in place for as long as the
    // window lives.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~IdleOwner() {
    // The window goes first, as a class with a window still open cannot be unregistered.
    DestroyWindow(hwnd);
    UnregisterClass("GoldenOwner", nullptr);
  }
  std::function<void(HWND, int)> onIdle;
  int idles = 0;
  HWND hwnd = nullptr;
};

void Key(UINT vk) {
  win32::InjectKey(vk, true);
  win32::InjectKey(vk, false);
}

TEST_F(Golden, AMessageBoxLooksAsItsPicture) {
  gdi::Frame frame;
  // MessageBox does not return until the box is answered, so the picture has to be taken from
  // inside its loop. The first idle composes the box and only then presses Return, which would
  // close it; later idles must not touch the frame.
  IdleOwner owner([&](HWND box, int count) {
    if (count) return;
    gdi::ComposeWindow(box, &frame);
    Key(VK_RETURN);
  });
  EXPECT_EQ(MessageBox(owner.hwnd, "The recording could not be started: the disc is full.\nDelete old recordings and try again?",
                       "Recorder", MB_YESNO | MB_ICONQUESTION),
            IDYES);
  // Return gives IDYES because Yes is the first button and no other default was asked for.
  ExpectLooksAs(frame, "messagebox.png");
}

TEST_F(Golden, AnOpenPopupMenuLooksAsItsPicture) {
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 10, "&Left");
  AppendMenu(sub, MF_STRING | MF_CHECKED | MFT_RADIOCHECK, 11, "&Both");
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING | MF_CHECKED, 1, "&Mute");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING | MF_GRAYED, 2, "&Record");
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Audio");
  AppendMenu(m, MF_STRING, 3, "&Stop\tCtrl+S");
  gdi::Frame frame;
  IdleOwner owner([&](HWND, int count) {
    // The work is split over two idles: the keys of the first have to be handled by the menu loop
    // before the second can find the sub-menu on the desktop.
    if (count == 0) {
      // With nothing hot yet, the first Up goes to the last item, Stop, and the second to Audio,
      // whose sub-menu Right opens.
      Key(VK_UP);
      Key(VK_UP);
      Key(VK_RIGHT);  // the sub-menu opens with its first item hot
      return;
    }
    if (count != 1) return;
    gdi::Frame desk;
    // The menu and its sub-menu are separate top-level windows, so the desktop is composed and the
    // part around both is cut out.
    gdi::ComposeDesktop(&desk);
    std::vector<HWND> tops;
    EnumWindows([](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
                reinterpret_cast<LPARAM>(&tops));
    RECT b{};
    for (HWND w : tops) {
      RECT r;
      // "#32768" is the window class of popup menus; the hidden owner and other windows are passed
      // over.
      if (win32::ClassNameOf(w) != "#32768" || !IsWindowVisible(w) || !GetWindowRect(w, &r)) continue;
      if (IsRectEmpty(&b)) b = r;
      else UnionRect(&b, &b, &r);
    }
    // b spans both menus: 100 to 180 and 177 to 240 across would give a width of 140. If no menu
    // was found it stays empty, and the 0 by 0 frame then fails the size check.
    frame.width = b.right - b.left;
    frame.height = b.bottom - b.top;
    frame.pixels.resize(size_t(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) frame.pixels[size_t(y) * frame.width + x] = desk.At(b.left + x, b.top + y);
    // One Escape for each open level: the sub-menu, then the menu itself, which ends
    // TrackPopupMenu with 0, no command chosen.
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner.hwnd, nullptr), 0);
  ExpectLooksAs(frame, "popupmenu.png");
  // Destroys the attached sub-menu too, so sub needs no call of its own.
  DestroyMenu(m);
}

TEST_F(Golden, DialogLooksAsItsPicture) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DialogProc;
  wc.lpszClassName = "GoldenDialog";
  // A class brush may be a system colour index plus one; the one keeps index 0 from reading as no
  // brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  ASSERT_TRUE(RegisterClass(&wc));
  // This is the client size the faces are laid out for. AdjustWindowRect grows it outwards, making
  // left and top negative, so the window size is taken as differences.
  RECT r{0, 0, 240, 146};
  AdjustWindowRect(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
  HWND w = CreateWindowEx(WS_EX_DLGMODALFRAME, "GoldenDialog", "Channel scan", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                          40, 40, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  // The caption is drawn differently when inactive, so the window is made active before the
  // picture is taken.
  SetActiveWindow(w);
  gdi::Frame frame;
  gdi::ComposeWindow(w, &frame);
  ExpectLooksAs(frame, "dialog.png");
  DestroyWindow(w);
  UnregisterClass("GoldenDialog", nullptr);
}

}  // namespace
