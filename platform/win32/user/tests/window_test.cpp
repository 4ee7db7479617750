/*
 * Exercises the window layer through its public calls: creation and destruction, the window tree,
 * coordinates, frames, show states, z-order, hit testing, focus, capture, text and lookup. Most
 * tests build windows with the fixture's Make, act on them, and then compare the state the calls
 * report or the messages the fixture logged. The log gathers messages from every step, so a test
 * clears it first where only the later ones matter. A handler passed to Make can answer a message
 * itself, or return nullopt to leave it to the usual handling.
 */
#include "win32/window.h"

#include <gtest/gtest.h>

#include "win32/menu.h"
#include "win32/metrics.h"
#include "wnd_fixture.h"

namespace {

using wtest::Make;
using wtest::MessagesOf;
using WindowTest = wtest::WndTest;

TEST_F(WindowTest, CreationSendsTheMessagesInOrderAndSizesTheClientArea) {
  HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 500, 400});
  ASSERT_TRUE(h);
  auto seq = MessagesOf(h, {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_MOVE, WM_SIZE, WM_SHOWWINDOW, WM_ACTIVATE});
  std::vector<UINT> want{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_MOVE, WM_SIZE, WM_SHOWWINDOW, WM_ACTIVATE};
  EXPECT_EQ(seq, want);
  RECT c;
  GetClientRect(h, &c);
  int f = GetSystemMetrics(SM_CXFRAME);
  // The window is 400 by 300, and its client area starts at 0,0, so right and bottom are its size:
  // the frame comes off both sides, the caption only off the height.
  EXPECT_EQ(c.right, 400 - 2 * f);
  EXPECT_EQ(c.bottom, 300 - 2 * f - GetSystemMetrics(SM_CYCAPTION));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
}

TEST_F(WindowTest, CreationFailures) {
  // The fixture's class is registered already, so a second registration under the same name must
  // fail.
  WNDCLASS wc{0, wtest::TestProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, wtest::kClass};
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  HWND refused = Make(WS_OVERLAPPED, nullptr, {0, 0, 10, 10}, 0, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Returning -1 from WM_CREATE refuses the window. The caller gets null, but the half-made
    // window is still torn down, which the single WM_NCDESTROY shows.
    if (m == WM_CREATE) return -1;
    return std::nullopt;
  });
  EXPECT_EQ(refused, nullptr);
  auto destroyed = wtest::Entries(WM_NCDESTROY);
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_FALSE(IsWindow(destroyed[0].hwnd));
  EXPECT_EQ(Make(WS_CHILD, nullptr), nullptr);  // a child needs a parent
  EXPECT_FALSE(UnregisterClass("NoSuchClass", nullptr));
}

TEST_F(WindowTest, TreeOrderAndDestruction) {
  HWND top = Make(WS_OVERLAPPEDWINDOW);
  HWND a = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10}, 1);
  HWND b = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10}, 2);
  HWND a1 = Make(WS_CHILD, a, {0, 0, 5, 5}, 3);
  HWND popup = Make(WS_POPUP, a);  // owned by the top-level ancestor
  EXPECT_EQ(GetParent(a), top);
  EXPECT_EQ(GetParent(popup), top);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  EXPECT_EQ(GetAncestor(a1, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(a1, GA_PARENT), a);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // children keep creation order
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_TRUE(IsChild(top, a1));
  // Ownership is not parenthood: the popup is destroyed with top but is no descendant of it.
  EXPECT_FALSE(IsChild(top, popup));

  std::vector<HWND> seen;
  // The callback can capture nothing, so the vector travels through the LPARAM. Returning TRUE
  // keeps the enumeration going, which visits a child's own children before its next sibling.
  EnumChildWindows(top, [](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
                   reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b}));

  wtest::ClearLog();
  ASSERT_TRUE(DestroyWindow(top));
  for (HWND h : {top, a, b, a1, popup}) EXPECT_FALSE(IsWindow(h));
  std::vector<HWND> destroyOrder, ncOrder;
  for (auto& e : wtest::Entries(WM_DESTROY)) destroyOrder.push_back(e.hwnd);
  for (auto& e : wtest::Entries(WM_NCDESTROY)) ncOrder.push_back(e.hwnd);
  // Owned windows go first; then the window before its children, and the reverse for WM_NCDESTROY.
  EXPECT_EQ(destroyOrder, (std::vector<HWND>{popup, top, a, a1, b}));
  EXPECT_EQ(ncOrder, (std::vector<HWND>{popup, a1, a, b, top}));
}

TEST_F(WindowTest, CoordinatesThroughNestedChildren) {
  HWND top = Make(WS_POPUP, nullptr, {100, 50, 600, 450});
  HWND child = Make(WS_CHILD | WS_BORDER, top, {10, 20, 110, 120});
  HWND inner = Make(WS_CHILD, child, {5, 5, 25, 25});
  RECT r;
  GetWindowRect(inner, &r);
  // 100+10 + 1 (border) + 5
  EXPECT_EQ(r.left, 116);
  // Down the same chain: 50 + 20 + 1 for the border + 5.
  EXPECT_EQ(r.top, 76);
  POINT p{0, 0};
  ClientToScreen(inner, &p);
  EXPECT_EQ(p.x, 116);
  // The popup has no frame, so its client area starts at its corner: 116 - 100 = 16 across and 76
  // - 50 = 26 down.
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 16);
  EXPECT_EQ(p.y, 26);
  POINT pts[2] = {{0, 0}, {1, 1}};
  MapWindowPoints(inner, top, pts, 2);
  EXPECT_EQ(pts[1].x, 17);
  MoveWindow(top, 0, 0, 500, 400, TRUE);
  GetWindowRect(inner, &r);
  EXPECT_EQ(r.left, 16);  // children move with their parent
}

// One style combination and the window rectangle expected around a client area of 100 by 100.
struct AdjustCase {
  DWORD style, ex;
  BOOL menu;
  RECT out;
};

TEST_F(WindowTest, AdjustWindowRectAddsTheFrame) {
  int f = GetSystemMetrics(SM_CXFRAME), d = GetSystemMetrics(SM_CXDLGFRAME), c = GetSystemMetrics(SM_CYCAPTION);
  int m = GetSystemMetrics(SM_CYMENU), e = GetSystemMetrics(SM_CXEDGE);
  // The frame's width depends on the style: 1 for a plain border, the sizing frame for an
  // overlapped window, the dialog frame for a caption without a sizing border. Caption and menu
  // add height at the top only, so they move top and leave bottom alone.
  const AdjustCase cases[] = {
      {WS_POPUP, 0, FALSE, {0, 0, 100, 100}},
      {WS_POPUP | WS_BORDER, 0, FALSE, {-1, -1, 101, 101}},
      {WS_OVERLAPPEDWINDOW, 0, FALSE, {-f, -f - c, 100 + f, 100 + f}},
      {WS_OVERLAPPEDWINDOW, 0, TRUE, {-f, -f - c - m, 100 + f, 100 + f}},
      {WS_CAPTION | WS_SYSMENU, 0, FALSE, {-d, -d - c, 100 + d, 100 + d}},
      {WS_CHILD, WS_EX_CLIENTEDGE, TRUE, {-e, -e, 100 + e, 100 + e}},  // children have no menu bar
  };
  for (const auto& k : cases) {
    RECT r{0, 0, 100, 100};
    AdjustWindowRectEx(&r, k.style, k.menu, k.ex);
    EXPECT_EQ(r.left, k.out.left) << std::hex << k.style;
    EXPECT_EQ(r.top, k.out.top) << std::hex << k.style;
    EXPECT_EQ(r.right, k.out.right) << std::hex << k.style;
    EXPECT_EQ(r.bottom, k.out.bottom) << std::hex << k.style;
  }
}

TEST_F(WindowTest, MinimiseMaximiseRestore) {
  HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 500, 400});
  wtest::ClearLog();
  ShowWindow(h, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(h));
  RECT r;
  GetWindowRect(h, &r);
  RECT work = win32::WorkArea();
  int f = GetSystemMetrics(SM_CXFRAME);
  // A maximised window overhangs the work area by its frame, so that the client area and not the
  // border reaches the edges.
  EXPECT_EQ(r.left, work.left - f);
  EXPECT_EQ(r.right, work.right + f);
  EXPECT_EQ(r.bottom, work.bottom + f);
  auto sizes = wtest::Entries(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));

  SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_FALSE(IsZoomed(h));
  EXPECT_EQ(wtest::Entries(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));

  ShowWindow(h, SW_RESTORE);  // back to maximised, as it was before
  EXPECT_TRUE(IsZoomed(h));
  // The first restore only undid the minimising. This second one leaves the maximised state and
  // brings back the rectangle from before it, 100 to 500 across.
  SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(h));
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 500);
  EXPECT_EQ(wtest::Entries(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_RESTORED));

  WINDOWPLACEMENT wp{};
  // The caller has to fill in the structure's length before GetWindowPlacement.
  wp.length = sizeof wp;
  ShowWindow(h, SW_MAXIMIZE);
  GetWindowPlacement(h, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // While maximised, the window still reports the place it will return to, not the one it has now.
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
}

TEST_F(WindowTest, MaxInfoFromTheWindowIsUsed) {
  HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {0, 0, 100, 100}, 0,
                [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
                  if (m != WM_GETMINMAXINFO) return std::nullopt;
                  // The LPARAM points to the caller's structure, so what is written here becomes
                  // the maximised position and size in place of the work area.
                  auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
                  mmi->ptMaxPosition = POINT{10, 20};
                  mmi->ptMaxSize = POINT{300, 200};
                  return 0;
                });
  ShowWindow(h, SW_SHOWMAXIMIZED);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(WindowTest, SysCloseClosesUnlessTheWindowRefuses) {
  bool allow = false;
  HWND h = Make(WS_OVERLAPPEDWINDOW, nullptr, {0, 0, 100, 100}, 0,
                [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                  // Answering WM_CLOSE here keeps it from the default handling, which destroys the
                  // window. The flag is captured by reference, so the test can change the answer
                  // later.
                  if (m == WM_CLOSE && !allow) return 0;
                  return std::nullopt;
                });
  SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(h));
  allow = true;
  SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, ZOrderAndWindowFromPoint) {
  HWND back = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 200});
  HWND front = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 100, 300, 300});
  HWND topmost = Make(WS_POPUP | WS_VISIBLE, nullptr, {150, 150, 250, 250}, 0, {}, WS_EX_TOPMOST);
  // The three windows overlap in steps: 50,50 lies in back alone, 120,120 in back and front, and
  // 160,160 in all of them.
  EXPECT_EQ(WindowFromPoint(POINT{50, 50}), back);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), front);
  EXPECT_EQ(WindowFromPoint(POINT{160, 160}), topmost);
  // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored and only the order changes.
  SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), back);
  EXPECT_EQ(WindowFromPoint(POINT{160, 160}), topmost);  // topmost stays above
  // First the window leaves the topmost band, then it goes below the ordinary ones, so that back,
  // raised earlier, is found at 160,160.
  SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(topmost, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{160, 160}), back);

  // The parent's corner is at 0,0 and it has no frame, so the children's coordinates are also
  // screen coordinates.
  HWND child = Make(WS_CHILD | WS_VISIBLE, back, {10, 10, 50, 50});
  HWND hidden = Make(WS_CHILD, back, {60, 10, 90, 50});
  HWND disabled = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, back, {100, 10, 140, 50});
  HWND glass = Make(WS_CHILD | WS_VISIBLE, back, {10, 60, 50, 90}, 0, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_NCHITTEST) return HTTRANSPARENT;
    return std::nullopt;
  });
  // A control on a transparent window (a picture static, a group box) is found before it.
  HWND onGlass = Make(WS_CHILD | WS_VISIBLE, glass, {20, 5, 30, 15});
  // On the screen this covers 40 to 48 across and 75 to 88 down, since glass starts at 10,60. The
  // point 44,80 below therefore falls on it, and 35,70 on onGlass.
  HWND offGlass = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, glass, {30, 15, 38, 28});
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), child);
  EXPECT_EQ(WindowFromPoint(POINT{35, 70}), onGlass);
  EXPECT_EQ(WindowFromPoint(POINT{44, 80}), back);  // a disabled one: the transparent window lets it through too
  // Unlike WindowFromPoint, this call takes client coordinates of the given parent and also finds
  // disabled and hidden children, unless the Ex form is told to skip them.
  EXPECT_EQ(ChildWindowFromPoint(glass, POINT{35, 20}), offGlass);
  EXPECT_EQ(WindowFromPoint(POINT{70, 20}), back);
  EXPECT_EQ(WindowFromPoint(POINT{110, 20}), back);
  EXPECT_EQ(WindowFromPoint(POINT{20, 70}), back);
  EXPECT_EQ(ChildWindowFromPoint(back, POINT{110, 20}), disabled);
  // With the hidden child skipped, the point is still inside the parent, so the parent itself is
  // the answer.
  EXPECT_EQ(ChildWindowFromPointEx(back, POINT{70, 20}, CWP_SKIPINVISIBLE), back);
  EXPECT_EQ(ChildWindowFromPoint(back, POINT{70, 20}), hidden);
}

// The topmost band is SetWindowPos's alone: the style bit set or cleared by
// hand neither lifts a window over the topmost ones nor drops it out of them.
TEST_F(WindowTest, TheTopmostBitFollowsSetWindowPosNotSetWindowLong) {
  HWND pinned = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100}, 0, {}, WS_EX_TOPMOST);
  HWND frame = Make(WS_POPUP | WS_VISIBLE, nullptr, {50, 50, 200, 200});
  auto ex = [](HWND h) { return GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_TOPMOST; };

  SetWindowLongPtr(frame, GWL_EXSTYLE, GetWindowLongPtr(frame, GWL_EXSTYLE) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
  EXPECT_FALSE(ex(frame));
  EXPECT_TRUE(GetWindowLongPtr(frame, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);  // the other bits change
  // HWND_TOP raises a window only within its own band. At 70,70 the two windows overlap, so the
  // hit test tells which one is above.
  SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{70, 70}), pinned);  // the top of the ordinary windows only

  SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(ex(frame));
  EXPECT_EQ(WindowFromPoint(POINT{70, 70}), frame);
  // Clearing the bit by hand is ignored just as setting it was; only HWND_NOTOPMOST below takes
  // the window out of the band.
  SetWindowLongPtr(frame, GWL_EXSTYLE, GetWindowLongPtr(frame, GWL_EXSTYLE) & ~WS_EX_TOPMOST);
  EXPECT_TRUE(ex(frame));
  SetWindowPos(frame, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(ex(frame));
  EXPECT_EQ(WindowFromPoint(POINT{70, 70}), pinned);
}

TEST_F(WindowTest, RegionsNarrowTheHitTestThroughTheHook) {
  // A made-up handle is enough, because the hooks below decide what the region covers and never
  // look into it.
  HRGN rgn = reinterpret_cast<HRGN>(static_cast<uintptr_t>(0x1234));
  std::vector<HRGN> deleted;
  // The first hook says whether a point is in the region, here the left 50 columns, and the last
  // one records each region that is deleted.
  win32::SetRegionHooks({[](HRGN, int x, int) { return x < 50; }, nullptr, [&](HRGN r) { deleted.push_back(r); }});
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  SetWindowRgn(h, rgn, FALSE);
  EXPECT_EQ(win32::WindowRegion(h), rgn);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), h);
  EXPECT_NE(WindowFromPoint(POINT{70, 20}), h);
  DestroyWindow(h);
  EXPECT_EQ(deleted, std::vector<HRGN>{rgn});  // the window owned it
  // The delete hook refers to the local vector, so the hooks have to go before the test returns.
  win32::SetRegionHooks({});
}

struct HitCase {
  POINT pt;  // relative to the window's corner
  int code;
};

TEST_F(WindowTest, HitTestCodesOfAFramedWindow) {
  HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 500, 400});
  // The menu bar takes a row below the caption, which moves the client area down by SM_CYMENU.
  SetMenu(h, CreateMenu());
  int f = GetSystemMetrics(SM_CXFRAME), c = GetSystemMetrics(SM_CYCAPTION), b = GetSystemMetrics(SM_CXSIZE);
  // The window is 400 by 300. The caption buttons are counted from the right edge inwards, past
  // the frame: close, then maximise and minimise, each SM_CXSIZE further left. The last point lies
  // outside the window altogether.
  const HitCase cases[] = {
      {{200, f + c + GetSystemMetrics(SM_CYMENU) + 10}, HTCLIENT},
      {{200, f + 5}, HTCAPTION},
      {{400 - f - 5, f + 5}, HTCLOSE},
      {{400 - f - b - 5, f + 5}, HTMAXBUTTON},
      {{400 - f - 2 * b - 5, f + 5}, HTMINBUTTON},
      {{f + 2, f + 5}, HTSYSMENU},
      {{200, f + c + 5}, HTMENU},
      {{1, 150}, HTLEFT},
      {{399, 150}, HTRIGHT},
      {{200, 299}, HTBOTTOM},
      {{399, 299}, HTBOTTOMRIGHT},
      {{1, 1}, HTTOPLEFT},
      {{500, 500}, HTNOWHERE},
  };
  for (const auto& k : cases) {
    // WM_NCHITTEST carries screen coordinates, so the window's corner at 100,100 is added to each
    // point.
    LRESULT code = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(100 + k.pt.x, 100 + k.pt.y));
    EXPECT_EQ(code, k.code) << k.pt.x << "," << k.pt.y;
  }
}

TEST_F(WindowTest, FocusAndActivationMessages) {
  HWND one = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = Make(WS_CHILD | WS_VISIBLE, one, {0, 0, 10, 10}, 1);
  HWND two = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_EQ(GetActiveWindow(), two);
  wtest::ClearLog();
  // SetFocus returns the window that had the focus before, which was two since its creation
  // activated it.
  EXPECT_EQ(SetFocus(edit), two);
  EXPECT_EQ(GetActiveWindow(), one);  // focusing a child activates its top-level window
  EXPECT_EQ(GetForegroundWindow(), one);
  auto deact = wtest::Entries(WM_ACTIVATE);
  ASSERT_GE(deact.size(), 2u);
  EXPECT_EQ(deact[0].hwnd, two);
  // Only the low word of WM_ACTIVATE's wParam holds the activation state; the high word tells
  // whether the window is minimised.
  EXPECT_EQ(LOWORD(deact[0].wParam), WA_INACTIVE);
  EXPECT_EQ(deact[1].hwnd, one);
  auto kill = wtest::Entries(WM_KILLFOCUS);
  auto set = wtest::Entries(WM_SETFOCUS);
  ASSERT_FALSE(set.empty());
  EXPECT_EQ(set.back().hwnd, edit);
  EXPECT_EQ(GetFocus(), edit);
  ASSERT_FALSE(kill.empty());
  // WM_KILLFOCUS names in its wParam the window that receives the focus.
  EXPECT_EQ(reinterpret_cast<HWND>(kill.back().wParam), edit);

  EnableWindow(edit, FALSE);  // a disabled window loses the focus
  EXPECT_EQ(GetFocus(), nullptr);
  EnableWindow(edit, TRUE);
  SetFocus(edit);
  // The focus is not handed on when its window is destroyed: it ends up nowhere, while one stays
  // the active window until it is destroyed too.
  DestroyWindow(edit);
  EXPECT_EQ(GetFocus(), nullptr);
  DestroyWindow(one);  // the next window becomes active
  EXPECT_EQ(GetActiveWindow(), two);
}

TEST_F(WindowTest, CaptureAndItsChange) {
  HWND a = Make(WS_POPUP | WS_VISIBLE);
  HWND b = Make(WS_POPUP | WS_VISIBLE);
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  SetCapture(b);
  // Taking the capture when nobody has it notifies no one, so the single message is the one that
  // tells a of its loss to b.
  auto changed = wtest::Entries(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, a);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(wtest::Entries(WM_CAPTURECHANGED).back().hwnd, b);
}

TEST_F(WindowTest, TextLongsStylesAndProperties) {
  HWND h = Make(WS_OVERLAPPED, nullptr, {0, 0, 10, 10}, 0, {}, 0, wtest::kClass, "Main");
  EXPECT_EQ(win32::WindowText(h), "Main");
  SetWindowText(h, "Renamed");
  char small[4];
  // Four bytes hold three characters and the closing NUL. The returned count leaves out the NUL,
  // while GetWindowTextLength gives the full seven.
  EXPECT_EQ(GetWindowText(h, small, sizeof small), 3);
  EXPECT_STREQ(small, "Ren");
  EXPECT_EQ(GetWindowTextLength(h), 7);
  // A non-negative index is a byte offset into the window's extra bytes. Offset 8 is within them;
  // 64 lies past their end, so reading there gives 0 and an error.
  SetWindowLongPtr(h, 8, 0x1122334455667788LL);  // class extra bytes
  EXPECT_EQ(GetWindowLongPtr(h, 8), 0x1122334455667788LL);
  EXPECT_EQ(GetWindowLongPtr(h, 64), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  wtest::ClearLog();
  EXPECT_TRUE(win32::ModifyStyle(h, 0, WS_THICKFRAME));
  EXPECT_EQ(MessagesOf(h, {WM_STYLECHANGING, WM_STYLECHANGED}), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_THICKFRAME);
  SetProp(h, "tag", reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(GetProp(h, "tag"), reinterpret_cast<HANDLE>(5));
  char cls[32];
  GetClassName(h, cls, sizeof cls);
  EXPECT_STREQ(cls, wtest::kClass);
}

TEST_F(WindowTest, FindWindowByClassAndTitle) {
  HWND a = Make(WS_OVERLAPPED, nullptr, {0, 0, 10, 10}, 0, {}, 0, wtest::kClass, "Alpha");
  HWND b = Make(WS_OVERLAPPED, nullptr, {0, 0, 10, 10}, 0, {}, 0, wtest::kClass, "Beta");
  EXPECT_EQ(FindWindow(nullptr, "Alpha"), a);
  EXPECT_EQ(FindWindow("sarntestwnd", "Beta"), b);  // class names without regard to case
  EXPECT_EQ(FindWindow(wtest::kClass, "Gamma"), nullptr);
  HWND first = FindWindowEx(nullptr, nullptr, wtest::kClass, nullptr);
  HWND second = FindWindowEx(nullptr, first, wtest::kClass, nullptr);
  // Each call goes on after the window passed to it. Either order is accepted, but both windows
  // must turn up, once each.
  EXPECT_TRUE((first == a && second == b) || (first == b && second == a));
  HWND kid = Make(WS_CHILD, a, {0, 0, 1, 1}, 7, {}, 0, wtest::kClass, "kid");
  // A null class matches any class, so the title alone picks out the child, searched for under its
  // parent.
  EXPECT_EQ(FindWindowEx(a, nullptr, nullptr, "kid"), kid);
}

}  // namespace
