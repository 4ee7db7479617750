/*
 * Checks how injected mouse, keyboard, wheel and raw input turns into window messages. Most tests
 * make windows through the fixture, inject input, pump the queue and then compare the fixture's
 * message log with the expected order and parameters. Injection and retrieval are separate steps,
 * so nothing is delivered until the pump runs. Accelerators, capture, cursors and the move and
 * size loop are checked along the way.
 */
#include "win32/input.h"

#include <gtest/gtest.h>

#include "win32/accel.h"
#include "win32/library.h"
#include "win32/menu.h"
#include "win32/metrics.h"
#include "win32/rawinput.h"
#include "win32/ui_test.h"
#include "wnd_fixture.h"

namespace {

using wtest::Make;
using InputTest = wtest::WndTest;
namespace t = win32::test;

TEST_F(InputTest, ClickReachesTheChildUnderThePointInClientCoordinates) {
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 500, 400});
  HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {600, 100, 800, 300});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {10, 10, 110, 60}, 5);
  // The window made last is active, so the click has to bring activation back to top.
  EXPECT_EQ(GetActiveWindow(), other);
  wtest::ClearLog();
  // The child is 100 by 50, so its centre is (50, 25) in its own client coordinates wherever top
  // stands.
  POINT c = t::Center(child);
  t::ClickAt(c);
  t::Pump();
  EXPECT_EQ(GetActiveWindow(), top);  // WM_MOUSEACTIVATE activated the top-level window
  auto seq = wtest::MessagesOf(child, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP});
  // Activation is settled before the press arrives, and the cursor is set both before and after
  // it.
  EXPECT_EQ(seq, (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  auto down = wtest::Entries(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 50);
  EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 25);
  // The button being pressed already counts as down in its own message.
  EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(win32::CurrentCursor(), LoadCursor(nullptr, IDC_ARROW));  // the class cursor

  wtest::ClearLog();
  RECT r;
  GetWindowRect(top, &r);
  t::ClickAt(POINT{r.left + 200, r.top + 10});  // on the caption: non-client messages
  t::Pump();
  auto nc = wtest::Entries(WM_NCLBUTTONDOWN);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(nc[0].wParam, static_cast<WPARAM>(HTCAPTION));
  EXPECT_TRUE(wtest::Entries(WM_LBUTTONDOWN).empty());
}

// While a window is disabled (a modal dialog owns it) its controls get no clicks.
TEST_F(InputTest, TheChildrenOfADisabledWindowGetNoClicks) {
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 500, 400});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {10, 10, 110, 60}, 5);
  // Only the parent is disabled; the child's own state stays enabled, so the check must look at
  // its ancestors.
  EnableWindow(top, FALSE);
  wtest::ClearLog();
  t::ClickAt(t::Center(child));
  t::Pump();
  EXPECT_TRUE(wtest::MessagesOf(child, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
  // The click is dropped and not handed to the parent instead.
  EXPECT_TRUE(wtest::MessagesOf(top, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
  // The same click now arrives, which shows that the silence before was not due to a wrong point.
  EnableWindow(top, TRUE);
  t::ClickAt(t::Center(child));
  t::Pump();
  EXPECT_EQ(wtest::MessagesOf(child, {WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyle) {
  HWND plain = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND dbl = Make(WS_POPUP | WS_VISIBLE, nullptr, {200, 0, 300, 100}, 0, {}, 0, wtest::kDblClass);
  t::DoubleClick(plain);
  t::DoubleClick(dbl);
  t::Pump();
  // Without the class style the second press is an ordinary WM_LBUTTONDOWN.
  EXPECT_EQ(wtest::MessagesOf(plain, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  EXPECT_EQ(wtest::MessagesOf(dbl, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
}

TEST_F(InputTest, DraggingTheCaptionMovesAndTheCornerSizes) {
  HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 500, 400});
  // The grip is 10 pixels below the top edge, on the caption. The offset is (50, 40), so the
  // corner goes from (100, 100) to (150, 140).
  t::Drag(POINT{300, 110}, POINT{350, 150});
  t::Pump();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 140);
  EXPECT_EQ(r.right - r.left, 400);
  auto seq = wtest::MessagesOf(h, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE});
  EXPECT_EQ(seq, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  EXPECT_FALSE(wtest::Entries(WM_MOVING).empty());
  // The move loop must give the capture back, or later mouse input would still go to this window.
  EXPECT_EQ(GetCapture(), nullptr);

  // The window is now 400 wide and the corner moves by (-599, 30). The width would turn negative
  // and is held at the minimum, while the height simply grows by 30.
  t::Drag(POINT{r.right - 1, r.bottom - 1}, POINT{r.right - 600, r.bottom + 29});  // past the minimum size
  t::Pump();
  RECT s;
  GetWindowRect(h, &s);
  // The edge opposite the dragged one stays where it was.
  EXPECT_EQ(s.left, r.left);
  EXPECT_EQ(s.right - s.left, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(s.bottom, r.bottom + 30);
  auto sizing = wtest::Entries(WM_SIZING);
  ASSERT_FALSE(sizing.empty());
  EXPECT_EQ(sizing.back().wParam, static_cast<WPARAM>(WMSZ_BOTTOMRIGHT));
}

TEST_F(InputTest, KeysGoToTheFocusAndKeyStateFollowsWhatWasRetrieved) {
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND focus = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10}, 1);
  SHORT ctrlInHandler = 0;
  wtest::Handlers()[focus] = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_KEYDOWN && w == 'S') ctrlInHandler = GetKeyState(VK_CONTROL);
    return std::nullopt;
  };
  SetFocus(focus);
  // All four key events are queued before the pump, so the asynchronous state already has Ctrl up
  // while GetKeyState still follows the message being handled.
  keybd_event(VK_CONTROL, 0, 0, 0);
  keybd_event('S', 0, 0, 0);
  keybd_event('S', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  EXPECT_FALSE(GetAsyncKeyState(VK_CONTROL) & 0x8000);  // all injected already
  t::Pump();
  EXPECT_TRUE(ctrlInHandler & 0x8000);  // but the handler saw the state of its own message
  EXPECT_EQ(wtest::MessagesOf(focus, {WM_KEYDOWN, WM_KEYUP}),
            (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_KEYUP}));
  auto up = wtest::Entries(WM_KEYUP);
  // Bit 31 of lParam is set when a key is being released.
  EXPECT_TRUE(static_cast<uint64_t>(up[0].lParam) & (1u << 31));
  wtest::ClearLog();
  t::Type("Hi! a\t");
  t::Pump();
  std::string chars;
  for (auto& e : wtest::Entries(WM_CHAR)) chars.push_back(static_cast<char>(e.wParam));
  EXPECT_EQ(chars, "Hi! a\t");
  // The focus is on the child, yet the close has to reach its top-level window.
  t::Key(VK_F4, false, false, true);  // Alt+F4 closes the top-level window
  t::Pump();
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(InputTest, AcceleratorsBecomeCommandsUnlessTheMenuItemIsDisabled) {
  bool disable = false;
  HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 300, 300}, 0,
                [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                  // Looking up an accelerator sends WM_INITMENUPOPUP, so the window can refresh
                  // the item before the command is made. The lambda holds disable by reference,
                  // and the test flips it later.
                  if (m == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(w), 300, disable ? MF_GRAYED : MF_ENABLED);
                  return std::nullopt;
                });
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 300, "&Record\tCtrl+R");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(h, bar);
  // One key with Ctrl, one bare virtual key and one character. The character entry matches
  // WM_CHAR, so it depends on the TranslateMessage call in run.
  ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'R', 300}, {FVIRTKEY, VK_F5, 301}, {0, '+', 302}};
  HACCEL acc = CreateAcceleratorTable(entries, 3);
  ASSERT_TRUE(acc);
  // Messages taken as accelerators are not dispatched a second time. The log is cleared at the end
  // so that the next call returns only its own commands.
  auto run = [&] {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (!TranslateAccelerator(h, acc, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    std::vector<WPARAM> cmds;
    for (auto& e : wtest::Entries(WM_COMMAND)) cmds.push_back(e.wParam);
    wtest::ClearLog();
    return cmds;
  };
  t::Key('R', true);
  t::Key('R');  // without Ctrl: no match
  t::Key(VK_F5);
  t::Type("+");
  // The 1 in the high word marks a command from an accelerator; one from a menu has 0 there.
  EXPECT_EQ(run(), (std::vector<WPARAM>{MAKEWPARAM(300, 1), MAKEWPARAM(301, 1), MAKEWPARAM(302, 1)}));
  disable = true;  // the update turns the item off: the key no longer makes the command
  t::Key('R', true);
  EXPECT_TRUE(run().empty());
  // With no buffer the call returns the number of entries.
  EXPECT_EQ(CopyAcceleratorTable(acc, nullptr, 0), 3);
  EXPECT_TRUE(DestroyAcceleratorTable(acc));
}

TEST_F(InputTest, WheelAndAppCommandBubbleToTheParent) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 300});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {10, 10, 100, 100}, 1);
  SetFocus(child);
  t::Wheel(child, -WHEEL_DELTA);
  win32::InjectAppCommand(APPCOMMAND_MEDIA_CHANNEL_UP);
  t::Pump();
  auto wheel = wtest::Entries(WM_MOUSEWHEEL);
  // The child gets the message first and its default handling passes it to the parent, so it is
  // logged twice.
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(wheel[0].hwnd, child);
  EXPECT_EQ(wheel[1].hwnd, top);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[1].wParam), -WHEEL_DELTA);
  auto app = wtest::Entries(WM_APPCOMMAND);
  ASSERT_EQ(app.size(), 2u);
  EXPECT_EQ(app[1].hwnd, top);
  EXPECT_EQ(GET_APPCOMMAND_LPARAM(app[1].lParam), APPCOMMAND_MEDIA_CHANNEL_UP);
}

TEST_F(InputTest, CaptureTakesMovesOutsideAndMouseLeaveIsTracked) {
  HWND a = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND b = Make(WS_POPUP | WS_VISIBLE, nullptr, {200, 0, 300, 100});
  // The pointer must be inside the window before leave tracking is asked for.
  win32::InjectMouseMove(50, 50);
  t::Pump();
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, a, 0};
  EXPECT_TRUE(TrackMouseEvent(&tme));
  win32::InjectMouseMove(250, 50);
  t::Pump();
  EXPECT_EQ(wtest::MessagesOf(a, {WM_MOUSELEAVE}).size(), 1u);
  SetCapture(a);
  wtest::ClearLog();
  win32::InjectMouseMove(260, 60);
  t::Pump();
  auto moves = wtest::Entries(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, a);
  // Window a starts at the screen's origin, so client and screen x agree, and 260 is well outside
  // its width of 100.
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 260);
  ReleaseCapture();
  win32::InjectMouseMove(270, 60);
  t::Pump();
  EXPECT_EQ(wtest::Entries(WM_MOUSEMOVE).back().hwnd, b);
  // Hover tracking is refused; only leave tracking is accepted here.
  tme.dwFlags = TME_HOVER;
  EXPECT_FALSE(TrackMouseEvent(&tme));
}

TEST_F(InputTest, RawHidReportsArriveAsWmInput) {
  HWND h = Make(WS_POPUP | WS_VISIBLE);
  RAWINPUTDEVICE dev{0x0C, 0x01, RIDEV_INPUTSINK, h};
  ASSERT_TRUE(RegisterRawInputDevices(&dev, 1, sizeof dev));
  // A structure size that does not match is refused.
  EXPECT_FALSE(RegisterRawInputDevices(&dev, 1, 3));
  // One registration matches this page and usage, so the result is 1.
  EXPECT_EQ(win32::InjectHidReport(0x0C, 0x01, {0x03, 0xE9, 0x00}), 1);
  EXPECT_EQ(win32::InjectHidReport(0x01, 0x06, {0x00}), 0);  // nobody registered the keyboard page
  t::Pump();
  auto in = wtest::Entries(WM_INPUT);
  ASSERT_EQ(in.size(), 1u);
  auto raw = reinterpret_cast<HRAWINPUT>(in[0].lParam);
  UINT size = 0;
  // Without a buffer the call returns 0 and stores the size needed, which then sizes buf.
  EXPECT_EQ(GetRawInputData(raw, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)), 0u);
  std::vector<BYTE> buf(size);
  // A buffer that is too small gives -1 as an unsigned value; on success the call returns the
  // number of bytes copied.
  UINT small = 8;
  EXPECT_EQ(GetRawInputData(raw, RID_INPUT, buf.data(), &small, sizeof(RAWINPUTHEADER)), static_cast<UINT>(-1));
  ASSERT_EQ(GetRawInputData(raw, RID_INPUT, buf.data(), &size, sizeof(RAWINPUTHEADER)), size);
  auto* ri = reinterpret_cast<RAWINPUT*>(buf.data());
  EXPECT_EQ(ri->header.dwType, static_cast<DWORD>(RIM_TYPEHID));
  // The three injected bytes arrive as one report of three bytes.
  EXPECT_EQ(ri->data.hid.dwSizeHid, 3u);
  EXPECT_EQ(ri->data.hid.dwCount, 1u);
  EXPECT_EQ(ri->data.hid.bRawData[1], 0xE9);
  dev.dwFlags = RIDEV_REMOVE;
  RegisterRawInputDevices(&dev, 1, sizeof dev);
  EXPECT_EQ(win32::InjectHidReport(0x0C, 0x01, {0x03}), 0);

  win32::RegisterRawInputLibrary();  // as code that looks the functions up finds them
  HMODULE user32 = LoadLibraryA("user32.dll");
  ASSERT_TRUE(user32);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(user32, "GetRawInputData")),
            reinterpret_cast<void*>(&GetRawInputData));
  FreeLibrary(user32);
}

TEST_F(InputTest, CursorsAreHandlesWithAShowCount) {
  // A system cursor is shared: loading it again gives the same handle.
  EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), LoadCursor(nullptr, IDC_WAIT));
  EXPECT_NE(LoadCursor(nullptr, IDC_WAIT), LoadCursor(nullptr, IDC_ARROW));
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  HCURSOR before = SetCursor(wait);
  // SetCursor returns the cursor it replaces, so this puts the old one back and checks the new one
  // in one step.
  EXPECT_EQ(SetCursor(before), wait);
  // The counts are compared with the starting value, and the last ShowCursor brings the count back
  // to it.
  int base = win32::CursorShowCount();
  EXPECT_EQ(ShowCursor(FALSE), base - 1);
  EXPECT_EQ(ShowCursor(FALSE), base - 2);
  EXPECT_EQ(ShowCursor(TRUE), base - 1);
  ShowCursor(TRUE);
  EXPECT_EQ(LoadCursorFromFile("C:\\Skins\\none.cur"), nullptr);
  home_.Write("Skins/hand.cur", "x");
  // The path differs in case from the file written above: the lookup ignores case, but the handle
  // keeps the name as it was passed.
  HCURSOR file = LoadCursorFromFile("C:\\skins\\HAND.cur");
  ASSERT_TRUE(file);
  EXPECT_EQ(win32::CursorFile(file), "C:\\skins\\HAND.cur");
  SetCursorPos(5000, 7);  // clipped to the desktop
  POINT p;
  GetCursorPos(&p);
  // The x of 5000 is held at the last column of a desktop 1920 pixels wide, while y is within
  // range and stays.
  EXPECT_EQ(p.x, 1919);
  EXPECT_EQ(p.y, 7);
}

}  // namespace
