// DefWindowProc: the default behaviour of the window messages.
#include <cstring>

#include "modal_internal.h"
#include "win32/input.h"
#include "win32/menu.h"
#include "win32/metrics.h"
#include "wnd_internal.h"

using namespace win32::detail;

namespace {

// A press on a caption button waits here for its release: WM_NCLBUTTONDOWN stores the window and
// hit code, and WM_NCLBUTTONUP acts only if both match.
thread_local HWND t_ncPressed = nullptr;
thread_local int t_ncPressedHit = 0;
thread_local HWND t_altAlone = nullptr;  // Alt went down with no other key since

// Right and bottom edges are excluded, so a rectangle from 0 to 10 holds 9 but not 10, and two
// that touch never claim the same pixel.
bool In(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Works in screen coordinates and by elimination: client area, sizing frame, caption, menu bar,
// scroll bars, and whatever is left is border. The lock is held throughout because w is a raw
// pointer into the window table.
LRESULT HitTest(HWND h, int x, int y) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) return HTNOWHERE;
  RECT r = ScreenRect(w);
  if (!In(r, x, y)) return HTNOWHERE;
  RECT c = ClientScreenRect(w);
  if (In(c, x, y)) return HTCLIENT;
  DWORD s = w->style;
  // Scroll bar and edge styles are masked out so they add nothing to the inset; its left value
  // then serves as the frame thickness on all four sides.
  RECT in = NonClientInsets(s & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false);
  int b = in.left;
  if ((s & WS_THICKFRAME) && !(s & (WS_MAXIMIZE | WS_MINIMIZE))) {
    // Corner zones run further along the edge than the frame is thick, which makes diagonal sizing
    // easier to grab. With a corner of 9, a point in the top strip less than 9 pixels from the
    // left gives HTTOPLEFT.
    int corner = GetSystemMetrics(SM_CXSIZE) / 2;
    bool left = x < r.left + b, right = x >= r.right - b, top = y < r.top + b, bottom = y >= r.bottom - b;
    bool nearLeft = x < r.left + corner, nearRight = x >= r.right - corner;
    bool nearTop = y < r.top + corner, nearBottom = y >= r.bottom - corner;
    if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
    if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
    if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  int top = r.top + b;
  // WS_CAPTION is made of two bits, so both are compared; testing for nonzero would give a title
  // bar to a window that only has a border.
  if ((s & WS_CAPTION) == WS_CAPTION) {
    int cap = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (y >= top && y < top + cap) {
      int bw = GetSystemMetrics(SM_CXSIZE);
      int right = r.right - b;
      // Buttons are carved off from the right, each bw wide. With right at 200 and bw at 18, close
      // starts at 182, maximize at 164 and minimize at 146. Either box style reserves both slots.
      if (s & WS_SYSMENU) {
        if (x >= right - bw) return HTCLOSE;
        right -= bw;
        if (s & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
          if (x >= right - bw) return HTMAXBUTTON;
          right -= bw;
          if (x >= right - bw) return HTMINBUTTON;
        }
        if (x < r.left + b + GetSystemMetrics(SM_CXSMICON) + 4) return HTSYSMENU;
      }
      return HTCAPTION;
    }
    top += cap;
  }
  if (HasMenuBar(w) && y >= top && y < top + GetSystemMetrics(SM_CYMENU)) return HTMENU;
  // The bars lie just outside the client rectangle and span only its length, so the corner between
  // two bars falls through to HTBORDER.
  if ((s & WS_VSCROLL) && x >= c.right && y >= c.top && y < c.bottom) return HTVSCROLL;
  if ((s & WS_HSCROLL) && y >= c.bottom && x >= c.left && x < c.right) return HTHSCROLL;
  return HTBORDER;
}

// Gives null for a window without WS_CHILD even if its parent field is set, which stops messages
// passed upward at the top-level window.
HWND ParentOf(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  return w && (w->style & WS_CHILD) ? w->parent : nullptr;
}

LRESULT SysCommand(HWND h, WPARAM wp, LPARAM lp) {
  // A zero lp means no position was supplied, so the cursor's is used. The SHORT casts keep the
  // sign: a low word of 0xFFF6 is -10, a point left of the primary monitor.
  POINT at = lp ? POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))} : CursorPos();
  // The low four bits carry a hit code or sizing edge, so they are masked off before comparing:
  // SC_MOVE | HTCAPTION is 0xF012 and must still match 0xF010.
  switch (wp & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(h, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(h, SW_RESTORE); return 0;
    case SC_CLOSE: {
      bool noClose;
      {
        Guard g(Mutex());
        Wnd* w = Find(h);
        // A window that is gone counts as not closable. The lock ends before WM_CLOSE is sent,
        // since the handler may destroy the window.
        noClose = !w || (w->cls->style & CS_NOCLOSE);
      }
      if (!noClose) SendMessage(h, WM_CLOSE, 0, 0);
      return 0;
    }
    case SC_MOVE:
      if (!IsZoomed(h)) TrackMoveSize(h, HTCAPTION, at);
      return 0;
    case SC_MOUSEMENU:
      TrackMenuBar(h, MenuBarItemAt(h, at), false);
      return 0;
    case SC_KEYMENU:
      if (GetMenu(h)) TrackMenuBar(h, lp ? MenuBarItemOf(h, static_cast<char>(lp)) : 0, true);
      return 0;
    case SC_SIZE: {
      int edge = static_cast<int>(wp & 0x000F);
      // The WMSZ and HT codes list the edges in the same order, so an offset converts them:
      // WMSZ_TOP is 3, and 10 + 3 - 1 gives 12, HTTOP. An edge of 0 names no side and is ignored.
      if (edge >= WMSZ_LEFT && edge <= WMSZ_BOTTOMRIGHT && !IsZoomed(h))
        TrackMoveSize(h, HTLEFT + edge - WMSZ_LEFT, at);
      return 0;
    }
  }
  return 0;
}

}  // namespace

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
      Guard g(Mutex());
      // An ordinal is a small integer stored in the pointer, so copying it as a string would read
      // an invalid address.
      if (Wnd* w = Find(h); w && cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCHITTEST:
      return HitTest(h, static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp)));
    case WM_SETTEXT: {
      bool top;
      {
        Guard g(Mutex());
        Wnd* w = Find(h);
        if (!w) return FALSE;
        w->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        top = !(w->style & WS_CHILD) && !w->messageOnly;
      }
      if (top) PublishWindow(h);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPSTR>(lp);
      if (!buf || wp == 0) return 0;
      Guard g(Mutex());
      Wnd* w = Find(h);
      if (!w) return 0;
      // wp counts the terminator: "Hello" with wp 3 copies "He" and returns 2. The zero check
      // above keeps wp - 1 from wrapping.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wp - 1));
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      Guard g(Mutex());
      Wnd* w = Find(h);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_SYSCOMMAND:
      return SysCommand(h, wp, lp);
    case WM_NCLBUTTONDOWN:
      // Every new press drops an unfinished one. Moving, sizing and the menu start at once, while
      // the caption buttons wait for the release.
      t_ncPressed = nullptr;
      if (wp == HTCAPTION) {
        SendMessage(h, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
      } else if (wp >= HTLEFT && wp <= HTBOTTOMRIGHT) {
        SendMessage(h, WM_SYSCOMMAND, SC_SIZE + (wp - HTLEFT + WMSZ_LEFT), lp);
      } else if (wp == HTMENU) {
        SendMessage(h, WM_SYSCOMMAND, SC_MOUSEMENU, lp);
      } else if (wp == HTCLOSE || wp == HTMINBUTTON || wp == HTMAXBUTTON) {
        t_ncPressed = h;
        t_ncPressedHit = static_cast<int>(wp);
      }
      return 0;
    case WM_NCLBUTTONUP:
      if (t_ncPressed == h && t_ncPressedHit == static_cast<int>(wp)) {
        // Cleared before sending, because the command can destroy the window or run further
        // messages.
        t_ncPressed = nullptr;
        WPARAM cmd = wp == HTCLOSE ? SC_CLOSE : wp == HTMINBUTTON ? SC_MINIMIZE : (IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE);
        SendMessage(h, WM_SYSCOMMAND, cmd, lp);
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wp == HTCAPTION && (GetWindowLongPtr(h, GWL_STYLE) & WS_MAXIMIZEBOX))
        SendMessage(h, WM_SYSCOMMAND, IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE, lp);
      return 0;
    case WM_RBUTTONUP: {
      // WM_CONTEXTMENU carries screen coordinates, but this message has client ones; the
      // non-client variant below can forward lp unchanged.
      POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      ClientToScreen(h, &p);
      SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_NCRBUTTONUP:
      SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), lp);
      return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_APPCOMMAND: {
      HWND p = ParentOf(h);
      return p ? SendMessage(p, msg, wp, lp) : 0;
    }
    case WM_SETCURSOR: {
      // The parent is asked first, and a nonzero answer means it has chosen the cursor, so nothing
      // here may replace it.
      if (HWND p = ParentOf(h))
        if (SendMessage(p, WM_SETCURSOR, wp, lp)) return TRUE;
      if (LOWORD(lp) == HTCLIENT) {
        HCURSOR c = reinterpret_cast<HCURSOR>(GetClassLongPtr(h, GCLP_HCURSOR));
        if (c) SetCursor(c);
      } else {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE: {
      if (HWND p = ParentOf(h))
        if (LRESULT r = SendMessage(p, WM_MOUSEACTIVATE, wp, lp)) return r;
      return MA_ACTIVATE;
    }
    case WM_ACTIVATE:
      // The high word is set when the window is minimized. Focus already on this window or inside
      // it is left where it is.
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
        HWND f = GetFocus();
        if (!f || (f != h && !IsChild(h, f))) SetFocus(h);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      SendSizeMove(h, pos ? pos->flags : 0);
      return 0;
    }
    case WM_PAINT: {
      bool erase;
      {
        Guard g(Mutex());
        Wnd* w = Find(h);
        erase = w && w->needErase;
      }
      if (erase) SendMessage(h, WM_ERASEBKGND, 0, 0);
      // Without this the update region would remain and WM_PAINT would keep arriving.
      ValidateRect(h, nullptr);
      return 0;
    }
    case WM_ERASEBKGND:
      return GetClassLongPtr(h, GCLP_HBRBACKGROUND) ? 1 : 0;
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
    case WM_DEVICECHANGE:
    case WM_POWERBROADCAST:
      return TRUE;
    case WM_KEYDOWN:
      t_altAlone = nullptr;
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 30 is set on auto-repeat, so only the first Alt press arms the menu; a repeat or
      // another system key disarms it. Bit 29 below says Alt is held.
      t_altAlone = wp == VK_MENU && !(lp & (1 << 30)) ? h : nullptr;
      if (wp == VK_F4 && (lp & (1 << 29))) {
        HWND root = GetAncestor(h, GA_ROOT);
        SendMessage(root, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wp == VK_F10) {
        SendMessage(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      if (wp == VK_MENU && t_altAlone == h) {
        t_altAlone = nullptr;
        SendMessage(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      // The character travels as lParam, from which SysCommand looks up the menu bar item.
      if (wp != ' ' && (lp & (1 << 29))) SendMessage(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, wp);
      return 0;
  }
  return 0;
}
