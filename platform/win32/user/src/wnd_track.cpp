// The move and size loop DefWindowProc runs for a drag on the caption or a
// border: it follows the mouse until the button goes up (Esc puts it back).
#include <algorithm>

#include "win32/input.h"
#include "win32/metrics.h"
#include "wnd_internal.h"

using namespace win32::detail;

namespace win32::detail {

// Works from the starting rectangle and the total offset of the mouse from origin, so neither
// rounding nor clamping carries over from one move to the next. It runs its own message loop and
// returns only when the drag is over.
void TrackMoveSize(HWND h, int hit, POINT origin) {
  RECT start;
  if (!GetWindowRect(h, &start)) return;
  HWND parent = GetAncestor(h, GA_PARENT);
  // The rectangles are in screen coordinates, but SetWindowPos places a child in its parent's
  // client coordinates, so apply converts for a child.
  bool child = parent && parent != GetDesktopWindow();
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The window may change the limits in place. They are asked for once per drag, and a caption
  // move never reads them.
  if (hit != HTCAPTION) SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  SetCapture(h);
  SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
  auto apply = [&](RECT r) {
    POINT p{r.left, r.top};
    if (child) ScreenToClient(parent, &p);
    SetWindowPos(h, nullptr, p.x, p.y, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  auto follow = [&](POINT pt) {
    int dx = pt.x - origin.x, dy = pt.y - origin.y;
    RECT r = start;
    if (hit == HTCAPTION) {
      r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
      SendMessage(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
      bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
      bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
      bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
      bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
      // The dragged edge is held against the fixed one: with left 100, right 500, a minimum of 120
      // and dx 450, min(550, 380) leaves left at 380.
      if (left) r.left = std::min<LONG>(r.left + dx, r.right - mmi.ptMinTrackSize.x);
      if (right) r.right = std::max<LONG>(r.right + dx, r.left + mmi.ptMinTrackSize.x);
      if (top) r.top = std::min<LONG>(r.top + dy, r.bottom - mmi.ptMinTrackSize.y);
      if (bottom) r.bottom = std::max<LONG>(r.bottom + dy, r.top + mmi.ptMinTrackSize.y);
      if (r.right - r.left > mmi.ptMaxTrackSize.x) {
        if (left) r.left = r.right - mmi.ptMaxTrackSize.x;
        else r.right = r.left + mmi.ptMaxTrackSize.x;
      }
      if (r.bottom - r.top > mmi.ptMaxTrackSize.y) {
        if (top) r.top = r.bottom - mmi.ptMaxTrackSize.y;
        else r.bottom = r.top + mmi.ptMaxTrackSize.y;
      }
      // The HT and WMSZ codes list the edges in the same order, so HTBOTTOMRIGHT (17) becomes 17 -
      // 10 + 1 = 8, WMSZ_BOTTOMRIGHT.
      WPARAM edge = static_cast<WPARAM>(hit - HTLEFT + WMSZ_LEFT);
      SendMessage(h, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
    }
    apply(r);
  };
  MSG m;
  for (;;) {
    // A handler dispatched below may destroy the window or take the capture away.
    if (!IsWindow(h) || GetCapture() != h) break;
    // Injected drags arrive whole: once the queue is drained with the button up, the drag is over.
    if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) break;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // GetMessage has consumed the quit, so it is posted again for the outer loop.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == WM_MOUSEMOVE && m.hwnd == h) {
      follow(m.pt);
    } else if (m.message == WM_LBUTTONUP && m.hwnd == h) {
      follow(m.pt);
      break;
    } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      apply(start);
      break;
    } else if (m.message != WM_LBUTTONDOWN && m.message != WM_KEYUP && m.message != WM_CHAR) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  if (GetCapture() == h) ReleaseCapture();
  if (IsWindow(h)) SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace win32::detail
