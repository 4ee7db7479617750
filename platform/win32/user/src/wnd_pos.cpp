// Geometry, z-order and showing: SetWindowPos and everything built on it.
#include <algorithm>

#include "win32/metrics.h"
#include "wnd_internal.h"

using namespace win32::detail;

namespace win32::detail {

// Widths of the frame on each side, the basis for every conversion between window and client
// rectangles here. Only one of the three border kinds counts, the thick frame winning, while the
// edge styles add to it. Caption and menu go on top, scroll bars on the right and bottom.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu) {
  int b = 0;
  if (style & WS_THICKFRAME)
    b = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    b = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
  RECT r{b, b, b, b};
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; a plain
  // non-zero test would give a caption to any bordered window.
  if ((style & WS_CAPTION) == WS_CAPTION)
    r.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  if (menu) r.top += GetSystemMetrics(SM_CYMENU);
  if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

bool HasMenuBar(Wnd* w) { return !(w->style & WS_CHILD) && w->menu != nullptr; }

// Calls ClientOrigin for the parent, which calls back here, so the pair climbs the parent chain to
// the top-level window. A child at {10,10,60,30} in a parent whose client corner is at (100,150)
// gives {110,160,160,180}. The caller holds the mutex.
RECT ScreenRect(Wnd* w) {
  RECT r = w->rect;
  if (w->parent) {
    if (Wnd* p = Find(w->parent)) {
      POINT o = ClientOrigin(p);
      r.left += o.x;
      r.right += o.x;
      r.top += o.y;
      r.bottom += o.y;
    }
  }
  return r;
}

POINT ClientOrigin(Wnd* w) {
  RECT r = ScreenRect(w);
  RECT in = NonClientInsets(w->style, w->exStyle, HasMenuBar(w));
  return POINT{r.left + in.left, r.top + in.top};
}

RECT ClientScreenRect(Wnd* w) {
  RECT r = ScreenRect(w);
  RECT in = NonClientInsets(w->style, w->exStyle, HasMenuBar(w));
  RECT c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
  // A window smaller than its frame gets an empty client area, not an inverted one: from left 0
  // and right 5 with insets of 8, the edges 8 and -3 become 8 and 8.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

// Reports the client area's place and size to the window. Everything is measured under one lock
// and sent after it is released, so WM_SIZE carries the size from before the WM_MOVE handler ran.
void SendSizeMove(HWND h, UINT flags) {
  RECT client{};
  POINT origin{};
  DWORD style;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) return;
    client = ClientScreenRect(w);
    origin = POINT{client.left, client.top};
    // WM_MOVE gives a child's position relative to its parent's client area, and a top-level
    // window's position on the screen.
    if (w->parent) {
      POINT po = ClientOrigin(Find(w->parent));
      origin.x -= po.x;
      origin.y -= po.y;
    }
    style = w->style;
  }
  if (!(flags & SWP_NOMOVE))
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(static_cast<SHORT>(origin.x), static_cast<SHORT>(origin.y)));
  if (!(flags & SWP_NOSIZE)) {
    WPARAM type = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessage(h, WM_SIZE, type, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  }
}

}  // namespace win32::detail

namespace {

bool IsTopmost(HWND h) {
  Wnd* w = Find(h);
  return w && (w->exStyle & WS_EX_TOPMOST);
}

// Follows the whole owner chain, so a message box owned by a dialog also counts as owned by the
// dialog's owner.
bool IsOwnedBy(HWND h, HWND owner) {
  for (Wnd* w = Find(h); w && w->owner; w = Find(w->owner))
    if (w->owner == owner) return true;
  return false;
}

// Windows owned by a top-level window stay above it: those the move left below
// it go just above it, in the order they had.
void LiftOwnedWindows(std::vector<HWND>& sib, HWND owner) {
  // The owner must be in the list. With M owning D1 and D2, the order A, M, B, D1, D2 becomes A,
  // D1, D2, M, B. Owned windows already above M are not touched.
  auto at = std::find(sib.begin(), sib.end(), owner);
  std::vector<HWND> lifted;
  for (auto it = at + 1; it != sib.end();) {
    if (IsOwnedBy(*it, owner)) {
      lifted.push_back(*it);
      it = sib.erase(it);
    } else {
      ++it;
    }
  }
  if (lifted.empty()) return;
  at = std::find(sib.begin(), sib.end(), owner);
  sib.insert(at, lifted.begin(), lifted.end());
}

// Moves h within its sibling list; answers whether the order changed.
bool Reorder(Wnd* w, HWND after) {
  auto* sib = Siblings(w);
  if (!sib) return false;
  // Kept to tell at the end whether anything moved, including owned windows lifted along with w.
  std::vector<HWND> before = *sib;
  // w leaves the list first, so the position found below is already right for the list without it.
  sib->erase(std::remove(sib->begin(), sib->end(), w->hwnd), sib->end());
  bool top = !w->parent;
  if (after == HWND_TOPMOST && top) {
    w->exStyle |= WS_EX_TOPMOST;
    after = HWND_TOP;
  } else if (after == HWND_NOTOPMOST && top) {
    w->exStyle &= ~WS_EX_TOPMOST;
    after = HWND_TOP;
  } else if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    // Children have no topmost band; for them both markers just mean the top.
    after = HWND_TOP;
  }
  auto pos = sib->begin();
  if (after == HWND_TOP) {
    // An ordinary top-level window goes to the top of the ordinary ones, below the topmost block:
    // with T1 and T2 topmost, it lands third.
    if (top && !(w->exStyle & WS_EX_TOPMOST))
      while (pos != sib->end() && IsTopmost(*pos)) ++pos;
  } else if (after == HWND_BOTTOM) {
    // Going to the bottom ends topmost status, since the place is below ordinary windows.
    if (top && (w->exStyle & WS_EX_TOPMOST)) w->exStyle &= ~WS_EX_TOPMOST;
    pos = sib->end();
  } else {
    auto it = std::find(sib->begin(), sib->end(), after);
    // The list runs from top to bottom, so one past after is directly beneath it. A handle that is
    // not a sibling puts w first.
    pos = it == sib->end() ? sib->begin() : it + 1;
    // A top-level window takes over the topmost state of the window it is placed under.
    if (top) {
      if (IsTopmost(after)) w->exStyle |= WS_EX_TOPMOST;
      else w->exStyle &= ~WS_EX_TOPMOST;
    }
  }
  sib->insert(pos, w->hwnd);
  if (top) LiftOwnedWindows(*sib, w->hwnd);
  return *sib != before;
}

// Marks the full client area of w and of all its descendants. The update rectangle is in client
// coordinates, so it starts at 0,0. The caller holds the mutex.
void Invalidate(Wnd* w) {
  RECT c = ClientScreenRect(w);
  w->needPaint = true;
  w->needErase = true;
  w->update = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  for (HWND k : w->children)
    if (Wnd* kw = Find(k)) Invalidate(kw);
}

// Chooses who becomes active when leaving is hidden or minimised. A visible, enabled owner comes
// first, so closing a dialog leads back to its window; otherwise it is the highest suitable
// top-level window of this thread. Null when there is none. The caller holds the mutex.
HWND NextToActivate(HWND leaving) {
  Wnd* w = Find(leaving);
  if (w && w->owner) {
    Wnd* o = FindLive(w->owner);
    if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return o->hwnd;
  }
  for (HWND t : TopLevel()) {
    Wnd* o = FindLive(t);
    if (o && t != leaving && o->thread == CurrentThread() && (o->style & WS_VISIBLE) &&
        !(o->style & (WS_DISABLED | WS_MINIMIZE)) && !o->messageOnly)
      return t;
  }
  return nullptr;
}

}  // namespace

// Moves, sizes, orders, shows and activates in one call. The request goes into a WINDOWPOS that
// the window may edit during WM_WINDOWPOSCHANGING; the edited copy is then applied under a second
// lock, and activation and WM_WINDOWPOSCHANGED follow once it is released.
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS wp{h, after, x, y, cx, cy, flags};
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Unused arguments are replaced by the current geometry, so the handler sees real numbers and
    // the new rectangle can be built without special cases.
    if (flags & SWP_NOMOVE) {
      wp.x = w->rect.left;
      wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      wp.cx = w->rect.right - w->rect.left;
      wp.cy = w->rect.bottom - w->rect.top;
    }
  }
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  if (!(flags & SWP_NOSENDCHANGING))
    SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  bool activate = false;
  bool changed = false;
  {
    Guard g(Mutex());
    // The handler ran unlocked and may have destroyed the window, so the earlier pointer cannot be
    // used again.
    Wnd* w = FindLive(h);
    if (!w) return FALSE;
    RECT nr{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    // A move or size that leads to the same place is flagged as none, so WM_WINDOWPOSCHANGED
    // reports only real differences.
    if (nr.left == w->rect.left && nr.top == w->rect.top) wp.flags |= SWP_NOMOVE;
    if (nr.right - nr.left == w->rect.right - w->rect.left &&
        nr.bottom - nr.top == w->rect.bottom - w->rect.top)
      wp.flags |= SWP_NOSIZE;
    if (!(wp.flags & SWP_NOMOVE) || !(wp.flags & SWP_NOSIZE)) changed = true;
    w->rect = nr;
    if (!(wp.flags & SWP_NOZORDER)) {
      if (Reorder(w, wp.hwndInsertAfter)) changed = true;
    }
    // Visibility is settled before the repaint and activation tests below read the style: a window
    // shown by this call is painted and may be activated, a hidden one is not.
    bool visible = (w->style & WS_VISIBLE) != 0;
    if ((wp.flags & SWP_SHOWWINDOW) && !visible) {
      w->style |= WS_VISIBLE;
      changed = true;
    } else if ((wp.flags & SWP_HIDEWINDOW) && visible) {
      w->style &= ~WS_VISIBLE;
      changed = true;
    }
    if (wp.flags & SWP_FRAMECHANGED) {
      changed = true;  // the client area may have changed with the frame
      // Clearing both flags tells the receiver to treat the window as moved and sized even when
      // its rectangle is unchanged.
      wp.flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
    }
    if (changed && (w->style & WS_VISIBLE) && !(wp.flags & SWP_NOREDRAW)) Invalidate(w);
    if (!w->parent && !(wp.flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE) &&
        !(w->exStyle & WS_EX_NOACTIVATE) && !w->messageOnly)
      activate = true;
  }
  // Activation sends messages, so it waits until the lock is gone. SetActiveWindow calls
  // SetWindowPos again, but with SWP_NOACTIVATE, which ends the recursion.
  if (activate && GetActiveWindow() != h) SetActiveWindow(h);
  if (changed) SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(h, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is left out, so a visible top-level window is normally activated as well as
// raised.
BOOL BringWindowToTop(HWND h) { return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {

enum class State { Normal, Min, Max };

State StateOf(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) return State::Normal;
  return (w->style & WS_MINIMIZE) ? State::Min : (w->style & WS_MAXIMIZE) ? State::Max : State::Normal;
}

// Changes between normal, minimised and maximised; the rect it takes.
void ChangeState(HWND h, State to, UINT extraFlags) {
  RECT target{};
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    if (!w) return;
    State from = (w->style & WS_MINIMIZE) ? State::Min : (w->style & WS_MAXIMIZE) ? State::Max : State::Normal;
    if (from == to) return;
    // Saved only when leaving the normal state. Going from normal {50,50,450,350} to maximised to
    // minimised keeps that rectangle, and restoring finds it again.
    if (from == State::Normal) w->normal = w->rect;
    if (to == State::Min) {
      // Read by ShowWindow to decide whether a restore leads back to maximised.
      w->restoreToMax = from == State::Max;
      w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
      if (w->parent) {
        RECT pc = ClientScreenRect(Find(w->parent));
        // A minimised child sits in the bottom left corner of its parent's client area; a
        // top-level window is parked far off the screen, as on Windows.
        target = RECT{0, pc.bottom - pc.top - cy, cx, pc.bottom - pc.top};
      } else {
        target = RECT{-32000, -32000, -32000 + cx, -32000 + cy};
      }
    } else if (to == State::Normal) {
      w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      w->restoreToMax = false;
      target = w->normal;
    }
    if (to != State::Max) {
      // SetWindowPos calls the window procedure, which must not run with the mutex held.
      g.unlock();
      // SWP_FRAMECHANGED guarantees a WM_WINDOWPOSCHANGED even if the target equals the current
      // rectangle.
      SetWindowPos(h, nullptr, target.left, target.top, target.right - target.left,
                   target.bottom - target.top, SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE | extraFlags);
      return;
    }
  }
  // Maximising asks the window for its limits first.
  MINMAXINFO mmi{};
  bool child;
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    if (!w) return;
    child = w->parent != nullptr;
    RECT area = child ? ClientScreenRect(Find(w->parent)) : win32::WorkArea();
    // A child is placed in its parent's client coordinates, so the area is shifted to start at
    // 0,0.
    if (child) area = RECT{0, 0, area.right - area.left, area.bottom - area.top};
    RECT in = NonClientInsets(w->style | WS_MAXIMIZE, w->exStyle, false);
    // A maximised window's border hangs outside the area. With a left inset of 8 and an area of
    // 1920 by 1040 at 0,0, the position is -8,-8 and the size 1936 by 1056. Without a border style
    // nothing is added.
    int bx = (w->style & (WS_THICKFRAME | WS_DLGFRAME | WS_BORDER)) ? in.left : 0;
    int by = bx;
    mmi.ptMaxPosition = POINT{area.left - bx, area.top - by};
    mmi.ptMaxSize = POINT{area.right - area.left + 2 * bx, area.bottom - area.top + 2 * by};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  }
  SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  {
    Guard g(Mutex());
    // The window may be gone after answering. Its style changes only now, so during
    // WM_GETMINMAXINFO it still shows the old state.
    Wnd* w = FindLive(h);
    if (!w) return;
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    w->restoreToMax = false;
  }
  // Uses the position and size as the handler left them.
  SetWindowPos(h, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
               SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE | extraFlags);
}

}  // namespace

// Sends WM_SHOWWINDOW if visibility will change, changes the minimised or maximised state, sets
// visibility through SetWindowPos, then passes on activation and focus. Returns whether the window
// was visible before, not whether the call worked.
BOOL ShowWindow(HWND h, int cmd) {
  if (IsRemote(h)) return RemoteShow(h, cmd) ? TRUE : FALSE;
  bool wasVisible, child, wasActive;
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasVisible = (w->style & WS_VISIBLE) != 0;
    child = w->parent != nullptr;
    auto q = MyQueue();
    // Noted before any message is sent, since the handlers below can change the active window.
    wasActive = q && q->active == h;
  }
  bool show = cmd != SW_HIDE;
  // Children are never activated from here. SW_SHOWMINIMIZED activates while SW_MINIMIZE does not;
  // the latter hands activation on further down.
  bool activate = !child && (cmd == SW_SHOWNORMAL || cmd == SW_SHOWMAXIMIZED || cmd == SW_SHOW ||
                             cmd == SW_RESTORE || cmd == SW_SHOWDEFAULT || cmd == SW_SHOWMINIMIZED);
  if (show && !wasVisible) SendMessage(h, WM_SHOWWINDOW, TRUE, 0);
  if (!show && wasVisible) SendMessage(h, WM_SHOWWINDOW, FALSE, 0);
  UINT vis = show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      ChangeState(h, State::Min, 0);
      break;
    case SW_SHOWMAXIMIZED:
      ChangeState(h, State::Max, 0);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: {
      State s = StateOf(h);
      bool toMax = false;
      if (s == State::Min) {
        Guard g(Mutex());
        Wnd* w = Find(h);
        toMax = w && w->restoreToMax;
      }
      if (s != State::Normal) {
        if (toMax) {
          Guard g(Mutex());
          // With the minimised bit gone, ChangeState takes the window to come from the normal
          // state and saves its current rectangle as the restored one.
          if (Wnd* w = Find(h)) w->style &= ~WS_MINIMIZE;
          g.unlock();
          {
            Guard g2(Mutex());
            // Put back first for that reason: otherwise the parked position near -32000 would be
            // saved as normal, and a later restore would send the window off the screen.
            if (Wnd* w = Find(h)) w->rect = w->normal;
          }
          ChangeState(h, State::Max, 0);
        } else {
          ChangeState(h, State::Normal, 0);
        }
      }
      break;
    }
    default:
      break;
  }
  // State changes above passed SWP_NOACTIVATE and no show flag, so visibility and activation
  // happen here, once the window has its final rectangle.
  SetWindowPos(h, nullptr, 0, 0, 0, 0,
               vis | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE));
  if (!IsWindow(h)) return wasVisible;
  // Only the window that was active gives activation away. If no other window qualifies, hiding
  // leaves the thread with no active window, while minimising makes no further change.
  if ((cmd == SW_MINIMIZE || cmd == SW_HIDE) && wasActive) {
    HWND next;
    {
      Guard g(Mutex());
      next = NextToActivate(h);
    }
    if (next)
      SetActiveWindow(next);
    else if (cmd == SW_HIDE)
      SetActiveWindow(nullptr);
  }
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) {
    Guard g(Mutex());
    if (auto q = MyQueue())
      if (q->focus && (q->focus == h || IsChild(h, q->focus))) {
        g.unlock();
        SetFocus(nullptr);
      }
  }
  return wasVisible ? TRUE : FALSE;
}

// A window counts as visible only if all its ancestors have WS_VISIBLE too: a shown button in a
// hidden dialog gives FALSE.
BOOL IsWindowVisible(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) return FALSE;
  for (; w; w = w->parent ? Find(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND h, LPRECT rect) {
  if (!rect) return FALSE;
  // Handled before the lock is taken, since the answer has to come from another process.
  if (IsRemote(h)) return RemoteRects(h, rect, nullptr) ? TRUE : FALSE;
  Guard g(Mutex());
  // The desktop is answered from the screen metrics without looking in the window table.
  if (h == GetDesktopWindow()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  Wnd* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = ScreenRect(w);
  return TRUE;
}

// Left and top are always 0 on success; only the size carries information. Use ClientToScreen for
// the position.
BOOL GetClientRect(HWND h, LPRECT rect) {
  if (!rect) return FALSE;
  if (IsRemote(h)) {
    RECT c{};
    if (!RemoteRects(h, nullptr, &c)) return FALSE;
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
  }
  Guard g(Mutex());
  if (h == GetDesktopWindow()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  Wnd* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT c = ClientScreenRect(w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

namespace {

// The client area's origin on the screen; another process's window is asked
// over its socket, so this takes the window lock itself, and only for ours.
bool Origin(HWND h, POINT* o) {
  if (!h || h == GetDesktopWindow()) {
    *o = POINT{0, 0};
    return true;
  }
  if (IsRemote(h)) {
    RECT c{};
    if (!RemoteRects(h, nullptr, &c)) return false;
    *o = POINT{c.left, c.top};
    return true;
  }
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) return false;
  *o = ClientOrigin(w);
  return true;
}

}  // namespace

BOOL ClientToScreen(HWND h, LPPOINT pt) {
  POINT o;
  // Origin accepts null as the screen, but here a null window is a failure.
  if (!pt || !h || !Origin(h, &o)) return FALSE;
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND h, LPPOINT pt) {
  POINT o;
  if (!pt || !h || !Origin(h, &o)) return FALSE;
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// Null for either window means the screen. With client corners at (100,100) and (30,40) the offset
// is 70,60, so the point (5,5) becomes (75,65). The return packs the offset, so 0 can also mean
// that both corners coincide; only a failure sets the last error.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
  POINT a, b;
  if (!Origin(from, &a) || !Origin(to, &b)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  return MAKELONG(static_cast<SHORT>(dx), static_cast<SHORT>(dy));
}

BOOL AdjustWindowRectEx(LPRECT r, DWORD style, BOOL menu, DWORD exStyle) {
  if (!r) return FALSE;
  // A child cannot have a menu bar, so menu is ignored for it, in line with HasMenuBar.
  RECT in = NonClientInsets(style, exStyle, menu && !(style & WS_CHILD));
  // The reverse of ClientScreenRect: a client area {0,0,200,100} with insets of 8 and a top of 31
  // becomes {-8,-31,208,108}.
  r->left -= in.left;
  r->top -= in.top;
  r->right += in.right;
  r->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT r, DWORD style, BOOL menu) { return AdjustWindowRectEx(r, style, menu, 0); }

namespace win32::detail {

namespace {

// Right and bottom edges are outside, so two windows side by side never both claim a point:
// {0,0,10,10} holds (9,9) but not (10,9).
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool Inside(Wnd* w, POINT pt) {
  RECT r = ScreenRect(w);
  if (!Contains(r, pt)) return false;
  // The region is measured from the window's own corner, so the screen point is shifted first.
  return !w->region || RegionContains(w->region, pt.x - r.left, pt.y - r.top);
}

}  // namespace

namespace {

// The deepest window under pt among level (top of the z-order first). As on
// Windows, the children under the point are tried before the window itself is
// asked, so the controls on a transparent static or group box take the clicks;
// a disabled child is passed over and a disabled top-level window (the owner of
// a modal dialog) answers for all of its children.
HWND HitIn(const std::vector<HWND>& level, POINT pt, bool ask, bool child, int* hit) {
  // Each window is looked up again in its turn, because the hit-test messages sent for earlier
  // ones run unlocked and may destroy others.
  for (HWND c : level) {
    bool mine;
    std::vector<HWND> kids;
    {
      Guard g(Mutex());
      Wnd* w = FindLive(c);
      if (!w || w->messageOnly || !(w->style & WS_VISIBLE) || !Inside(w, pt)) continue;
      if (child && (w->style & WS_DISABLED)) continue;
      mine = w->thread == CurrentThread();
      // The children are copied so that the lock can be dropped before descending. Minimised and
      // disabled windows, and points on the frame, leave the list empty, and the window then
      // answers itself.
      if (!(w->style & (WS_MINIMIZE | WS_DISABLED)) && Contains(ClientScreenRect(w), pt)) kids = w->children;
    }
    if (!kids.empty())
      if (HWND h = HitIn(kids, pt, ask, true, hit)) return h;
    int code = HTCLIENT;
    // Windows of other threads are not asked and count as HTCLIENT.
    if (ask && mine) {
      code = static_cast<int>(SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
      // A transparent window lets the search go on with the next sibling below it; when none takes
      // the point, the parent is tried.
      if (code == HTTRANSPARENT) continue;
    }
    *hit = code;
    return c;
  }
  return nullptr;
}

}  // namespace

HWND HitWindow(POINT pt, bool ask, int* hitOut) {
  std::vector<HWND> level;
  {
    Guard g(Mutex());
    // A copy, since the list can change while windows are being asked.
    level = TopLevel();
  }
  int hit = HTNOWHERE;
  HWND found = HitIn(level, pt, ask, false, &hit);
  if (hitOut) *hitOut = found ? hit : HTNOWHERE;
  return found;
}

}  // namespace win32::detail

HWND WindowFromPoint(POINT pt) { return HitWindow(pt, true, nullptr); }

// Takes pt in the parent's client coordinates and looks at direct children only, without sending
// messages. A point outside the parent gives null, and one that hits no child gives the parent
// itself.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  Guard g(Mutex());
  Wnd* p = Find(parent);
  if (!p) return nullptr;
  POINT o = ClientOrigin(p);
  POINT s{pt.x + o.x, pt.y + o.y};
  RECT r = ScreenRect(p);
  if (!(s.x >= r.left && s.x < r.right && s.y >= r.top && s.y < r.bottom)) return nullptr;
  for (HWND c : p->children) {
    Wnd* w = Find(c);
    if (!w) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
    RECT cr = ScreenRect(w);
    if (s.x >= cr.left && s.x < cr.right && s.y >= cr.top && s.y < cr.bottom) return c;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w || !wp) return FALSE;
  wp->flags = w->restoreToMax ? WPF_RESTORETOMAXIMIZED : 0;
  // Hidden comes first: a minimised window that is also hidden reports SW_HIDE.
  wp->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
                : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  bool normal = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
  // While minimised or maximised the current rectangle is not the restored one, so the saved one
  // is given.
  wp->rcNormalPosition = normal ? w->rect : w->normal;
  return TRUE;
}

BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* wp) {
  if (!wp || !IsWindow(h)) return FALSE;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    // For a minimised or maximised window this is all that happens to the rectangle now; it takes
    // effect when ShowWindow restores it. A window in the normal state is moved at once below.
    w->normal = wp->rcNormalPosition;
  }
  const RECT& r = wp->rcNormalPosition;
  if (!(IsIconic(h) || IsZoomed(h)))
    SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(h, static_cast<int>(wp->showCmd));
  return TRUE;
}

namespace win32 {

BOOL ModifyStyle(HWND h, DWORD remove, DWORD add, UINT swpFlags) {
  DWORD old = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
  // Bits are removed before others are added, so a bit in both masks ends up set. With style 6,
  // remove 2 and add 1 the result is 5.
  DWORD now = (old & ~remove) | add;
  if (!IsWindow(h) || old == now) return FALSE;
  SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(now));
  // With no flags only the style value changes. Passing SWP_FRAMECHANGED also makes the window
  // take in its new frame.
  if (swpFlags)
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

BOOL ModifyStyleEx(HWND h, DWORD remove, DWORD add, UINT swpFlags) {
  DWORD old = static_cast<DWORD>(GetWindowLongPtr(h, GWL_EXSTYLE));
  DWORD now = (old & ~remove) | add;
  if (!IsWindow(h) || old == now) return FALSE;
  SetWindowLongPtr(h, GWL_EXSTYLE, static_cast<LONG_PTR>(now));
  if (swpFlags)
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

BOOL CenterWindow(HWND h, HWND alternate) {
  RECT area = WorkArea();
  RECT me{}, over{};
  HWND ref = alternate;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) return FALSE;
    me = ScreenRect(w);
    // Without an alternate, a child is centred on its parent and a top-level window on its owner.
    if (!ref) ref = w->parent ? w->parent : w->owner;
    Wnd* r = Find(ref);
    if (w->parent) area = ClientScreenRect(Find(w->parent));
    // A hidden, minimised or absent reference gives way to the whole area: the parent's client
    // area for a child, the work area otherwise.
    over = r && (r->style & WS_VISIBLE) && !(r->style & WS_MINIMIZE) ? ScreenRect(r) : area;
  }
  int cx = me.right - me.left, cy = me.bottom - me.top;
  int x = (over.left + over.right) / 2 - cx / 2;
  int y = (over.top + over.bottom) / 2 - cy / 2;
  // The lower bound is applied last, so a window too big for the area keeps its left and top edges
  // inside. With an area from 0 to 800 and a width of 1000, the upper limit is -200 and the result
  // is 0.
  x = std::max<int>(area.left, std::min<int>(x, area.right - cx));
  y = std::max<int>(area.top, std::min<int>(y, area.bottom - cy));
  POINT p{x, y};
  HWND parent = GetAncestor(h, GA_PARENT);
  // All of the above is in screen coordinates, but a child's position is stored relative to its
  // parent's client area.
  if (parent && parent != GetDesktopWindow()) ScreenToClient(parent, &p);
  return SetWindowPos(h, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace win32

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
  Guard g(Mutex());
  if (!h) {
    for (HWND t : TopLevel())
      if (Wnd* w = Find(t)) Invalidate(w);
    return TRUE;
  }
  Wnd* w = Find(h);
  if (!w) return FALSE;
  RECT c = ClientScreenRect(w);
  RECT r = rect ? *rect : RECT{0, 0, c.right - c.left, c.bottom - c.top};
  // Pending areas merge into one bounding rectangle: {0,0,10,10} and {50,50,60,60} give
  // {0,0,60,60}, including the space between. Without a pending paint the old rectangle is stale
  // and is replaced.
  if (w->needPaint) {
    w->update.left = std::min(w->update.left, r.left);
    w->update.top = std::min(w->update.top, r.top);
    w->update.right = std::max(w->update.right, r.right);
    w->update.bottom = std::max(w->update.bottom, r.bottom);
  } else {
    w->update = r;
  }
  w->needPaint = true;
  // Only ever set here, so a call without erase does not cancel an erase already requested.
  if (erase) w->needErase = true;
  // The window may belong to another thread, so its owner's queue is woken to find the paint work.
  if (auto q = QueueOf(w->thread)) WakeQueue(q.get(), QS_PAINT);
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT*) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) return FALSE;
  w->needPaint = false;
  w->needErase = false;
  w->update = RECT{};
  return TRUE;
}

// Only reads the pending state; the window still needs painting afterwards. rect may be null to
// ask just whether anything is pending.
BOOL GetUpdateRect(HWND h, LPRECT rect, BOOL) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w || !w->needPaint) {
    if (rect) *rect = RECT{};
    return FALSE;
  }
  if (rect) *rect = w->update;
  return TRUE;
}

BOOL IsWindowPendingPaint(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  return w && w->needPaint ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND h) {
  bool need;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) return FALSE;
    need = w->needPaint && (w->style & WS_VISIBLE);
  }
  // Sent directly instead of waiting for the message loop, and after the lock is released because
  // the paint handler runs inside this call. Hidden windows keep their pending area.
  if (need) SendMessage(h, WM_PAINT, 0, 0);
  return TRUE;
}
