// Scroll bars: the "SCROLLBAR" control (arrows, pages and thumb dragging
// reported to its parent) and the bars of any window (SB_HORZ/SB_VERT).
#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <mutex>

#include "ctl_internal.h"
#include "win32/metrics.h"

namespace win32::ctl {
namespace {

// The range includes both ends, and a page of 0 means no page size was given. Dragging moves only
// trackPos; pos changes when someone sets it.
struct Bar {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabled = ESB_ENABLE_BOTH;
};

// The last position still shows a full page: range 0..99 with page 10 stops at 90, so that page
// covers 90..99. Without a page the limit is max itself. A page larger than the range falls back
// to min.
int MaxPos(const Bar& b) { return b.page ? std::max(b.min, b.max - static_cast<int>(b.page) + 1) : b.max; }

// Applies the fields of si; answers the new position.
int Apply(Bar* b, const SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) {
    b->min = si.nMin;
    b->max = si.nMax;
  }
  // Runs after the range is stored, because the cap is the number of positions in the new range:
  // 0..99 allows a page of at most 100.
  if (si.fMask & SIF_PAGE) b->page = std::min<UINT>(si.nPage, static_cast<UINT>(std::max(0, b->max - b->min + 1)));
  if (si.fMask & SIF_POS) b->pos = si.nPos;
  // Clamped even when si carries no position, since a new range or page can move the limit. With
  // range 0..99, growing the page from 10 to 50 pulls position 90 back to 50.
  b->pos = std::clamp(b->pos, b->min, MaxPos(*b));
  return b->pos;
}

// Writes only the fields asked for in fMask; the others keep what the caller had there.
void Fill(const Bar& b, SCROLLINFO* si) {
  if (si->fMask & SIF_RANGE) {
    si->nMin = b.min;
    si->nMax = b.max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = b.page;
  if (si->fMask & SIF_POS) si->nPos = b.pos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b.trackPos;
}

// Window bars, by window; a window's entry goes when it is found dead.
std::mutex& BarMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<HWND, std::array<Bar, 2>>& WindowBars() {
  static auto* m = new std::map<HWND, std::array<Bar, 2>>;
  return *m;
}
// The caller must hold BarMutex and drop the pointer before releasing it, since a later call may
// erase the entry. Slot 0 is the horizontal bar and slot 1 the vertical one. A window seen for the
// first time gets two default bars.
Bar* WindowBar(HWND h, int bar) {
  auto& m = WindowBars();
  // Dead windows are swept out only when the map holds more than 64 entries, so ordinary calls
  // skip the walk.
  if (m.size() > 64)
    for (auto it = m.begin(); it != m.end();) it = IsWindow(it->first) ? std::next(it) : m.erase(it);
  return &m[h][bar == SB_VERT ? 1 : 0];
}

// True when the range holds more than one page. For 0..99 a page of 99 still needs the bar, a page
// of 100 does not.
bool Needed(const Bar& b) { return b.max > b.min && (b.page == 0 || static_cast<int>(b.page) <= b.max - b.min); }

void ShowBar(HWND h, int bar, bool show) {
  // A value other than SB_HORZ or SB_VERT acts on both bars.
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  DWORD st = Style(h);
  DWORD want = show ? (st | bits) : (st & ~bits);
  // The frame is recalculated only when a style bit really changes, so repeated updates of a
  // visible bar cost nothing here.
  if (want != st) ModifyStyle(h, show ? 0 : bits, show ? bits : 0, SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

// ---- The control.

struct ScrollState {
  Bar bar;
  int dragging = -1;  // SB_* code being repeated, or SB_THUMBTRACK
  int grab = 0;       // where in the thumb the mouse took it
};

bool Vertical(HWND h) { return (Style(h) & SBS_VERT) != 0; }

struct Layout {
  // Pixels along the bar's long axis. thumbStart counts from the start of the bar, so it includes
  // the first arrow.
  int length, arrow, thumbStart, thumbLength;
};

// The parts of a bar `length` pixels long.
Layout LayoutOf(int length, bool vertical, const Bar& b) {
  Layout l{};
  l.length = length;
  // In a very short bar each arrow shrinks to half the length, so the two never overlap.
  l.arrow = std::min(vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL), l.length / 2);
  int track = std::max(0, l.length - 2 * l.arrow);
  int range = b.max - b.min + 1;
  // The thumb takes the page's share of the track, but at least 8 pixels. With length 200 and
  // arrows of 17 the track is 166; range 0..99 and page 10 give 166 * 10 / 100 = 16. Without a
  // page the thumb is as long as an arrow.
  l.thumbLength = b.page && range > 0 ? std::max(8, track * static_cast<int>(b.page) / range) : l.arrow;
  // The 8 pixel minimum can exceed a tiny track, so it is capped again.
  l.thumbLength = std::min(l.thumbLength, track);
  int span = MaxPos(b) - b.min;
  // The thumb travels over the track less its own length. Continuing the example, position 45 of a
  // span of 90 gives 17 + 45 * 150 / 90 = 92. A zero span leaves the thumb at the first arrow and
  // avoids the division.
  l.thumbStart = l.arrow + (span > 0 ? (b.pos - b.min) * (track - l.thumbLength) / span : 0);
  return l;
}

Layout LayoutOf(HWND h, const Bar& b) {
  RECT r;
  GetClientRect(h, &r);
  return LayoutOf(Vertical(h) ? r.bottom : r.right, Vertical(h), b);
}

// Thumb edges are offsets from the start of the bar, not screen coordinates. The callers fill in
// the rectangle.
void FillInfo(const Layout& l, const Bar& b, SCROLLBARINFO* info) {
  info->dxyLineButton = l.arrow;
  bool thumb = Needed(b);  // a range that fits its page leaves no thumb
  info->xyThumbTop = thumb ? l.thumbStart : 0;
  info->xyThumbBottom = thumb ? l.thumbStart + l.thumbLength : 0;
}

// The reverse of thumbStart in LayoutOf: coord is where the thumb's leading edge would be. In the
// same example 92 gives (92 - 17) * 90 / 150 = 45. Coordinates beyond the track clamp to the ends.
int PosAt(HWND h, const Bar& b, int coord) {
  Layout l = LayoutOf(h, b);
  int track = l.length - 2 * l.arrow - l.thumbLength;
  int span = MaxPos(b) - b.min;
  // The thumb fills the track, so there is nothing to divide by and only one place to be.
  if (track <= 0) return b.min;
  return std::clamp(b.min + (coord - l.arrow) * span / track, b.min, MaxPos(b));
}

// The position travels in the high word of wParam, so only its low 16 bits arrive. A parent with a
// larger range can read the full value through GetScrollInfo with SIF_TRACKPOS.
void Report(HWND h, int code, int pos = 0) {
  if (HWND p = NotifyTarget(h))
    SendMessage(p, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // State exists from WM_NCCREATE until WM_NCDESTROY; messages outside that span go to the default
  // procedure.
  if (msg == WM_NCCREATE) MakeState<ScrollState>(h);
  auto* s = StateOf<ScrollState>(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  Bar& b = s->bar;
  switch (msg) {
    case WM_NCDESTROY:
      // s and b are dead after this, so the case must return without touching them.
      FreeState<ScrollState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case SBM_SETPOS: {
      int old = b.pos;
      b.pos = std::clamp(static_cast<int>(wp), b.min, MaxPos(b));
      if (lp) InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case SBM_GETPOS:
      return b.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = b.pos;
      SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wp), static_cast<int>(lp), 0, 0, 0};
      Apply(&b, si);
      InvalidateRect(h, nullptr, FALSE);
      // Answers the position from before the range changed, while SBM_SETSCROLLINFO answers the
      // one after clamping.
      return old;
    }
    case SBM_GETRANGE:
      if (wp) *reinterpret_cast<int*>(wp) = b.min;
      if (lp) *reinterpret_cast<int*>(lp) = b.max;
      return 0;
    case SBM_SETSCROLLINFO:
      if (!lp) return b.pos;
      InvalidateRect(h, nullptr, FALSE);
      return Apply(&b, *reinterpret_cast<const SCROLLINFO*>(lp));
    case SBM_GETSCROLLINFO:
      if (!lp) return FALSE;
      Fill(b, reinterpret_cast<SCROLLINFO*>(lp));
      return TRUE;
    case SBM_GETSCROLLBARINFO: {
      auto* info = reinterpret_cast<SCROLLBARINFO*>(lp);
      if (!info) return FALSE;
      GetWindowRect(h, &info->rcScrollBar);
      FillInfo(LayoutOf(h, b), b, info);
      return TRUE;
    }
    case SBM_ENABLE_ARROWS:
      b.disabled = static_cast<UINT>(wp);
      return TRUE;
    case WM_LBUTTONDOWN: {
      int c = Vertical(h) ? YOf(lp) : XOf(lp);
      Layout l = LayoutOf(h, b);
      // With the mouse captured, moves and the release arrive even when the pointer has left the
      // bar.
      SetCapture(h);
      // The parts are tested from the start of the bar outwards. With length 200, arrows of 17 and
      // a thumb at 92..107, a press at 50 pages up, at 120 pages down and at 183 steps a line
      // down.
      if (c < l.arrow) s->dragging = SB_LINEUP;
      else if (c >= l.length - l.arrow) s->dragging = SB_LINEDOWN;
      else if (c < l.thumbStart) s->dragging = SB_PAGEUP;
      else if (c >= l.thumbStart + l.thumbLength) s->dragging = SB_PAGEDOWN;
      else {
        s->dragging = SB_THUMBTRACK;
        // Remembers the offset inside the thumb, so the first move does not make its edge jump to
        // the pointer.
        s->grab = c - l.thumbStart;
        // A release without any move then reports the position the bar already had.
        b.trackPos = b.pos;
        return 0;
      }
      // The bar only reports what was pressed. The parent decides on the new position and sets it.
      Report(h, s->dragging);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->dragging == SB_THUMBTRACK) {
        int c = Vertical(h) ? YOf(lp) : XOf(lp);
        int p = PosAt(h, b, c - s->grab);
        // Several pixels can map to one position, and the parent hears only of real changes.
        if (p != b.trackPos) {
          b.trackPos = p;
          Report(h, SB_THUMBTRACK, p);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      // A release whose press was not seen here is ignored.
      if (s->dragging < 0) return 0;
      // The final position goes out before SB_ENDSCROLL, and dragging is cleared in between, so
      // the parent's end handling finds the drag already over.
      if (s->dragging == SB_THUMBTRACK) Report(h, SB_THUMBPOSITION, b.trackPos);
      s->dragging = -1;
      if (GetCapture() == h) ReleaseCapture();
      Report(h, SB_ENDSCROLL);
      return 0;
    case WM_KEYDOWN: {
      int code = -1;
      switch (wp) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
      }
      // SB_LINEUP is 0, which is why -1 stands for no code and the test includes zero. A key sends
      // its code and then SB_ENDSCROLL, as a click does.
      if (code >= 0) {
        Report(h, code);
        Report(h, SB_ENDSCROLL);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case WM_PAINT:
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl

using namespace win32::ctl;

int SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL redraw) {
  if (!si || !IsWindow(h)) {
    SetLastError(si ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With SB_CTL, h is the scroll bar control itself, which keeps its own Bar.
  if (bar == SB_CTL) return static_cast<int>(SendMessage(h, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si)));
  if (bar != SB_HORZ && bar != SB_VERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int pos;
  bool show;
  {
    // The lock ends before ShowBar runs. Changing the frame can send messages to the window, and a
    // handler that calls GetScrollInfo would otherwise wait on the same mutex.
    std::lock_guard<std::mutex> g(BarMutex());
    Bar* b = WindowBar(h, bar);
    pos = Apply(b, *si);
    // SIF_DISABLENOSCROLL keeps the bar visible even when everything fits on one page.
    show = Needed(*b) || (si->fMask & SIF_DISABLENOSCROLL);
  }
  // A call that sets only the position leaves the bar's visibility as it is.
  if (si->fMask & (SIF_RANGE | SIF_PAGE)) ShowBar(h, bar, show);
  return pos;
}

BOOL GetScrollBarInfo(HWND h, LONG idObject, PSCROLLBARINFO info) {
  if (!info || !IsWindow(h)) {
    SetLastError(info ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (idObject == OBJID_CLIENT) return static_cast<BOOL>(SendMessage(h, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (idObject != OBJID_VSCROLL && idObject != OBJID_HSCROLL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool vertical = idObject == OBJID_VSCROLL;
  RECT c{};
  GetClientRect(h, &c);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  // A window's bar lies beside its client: right of it, or below it.
  info->rcScrollBar = vertical ? RECT{o.x + c.right, o.y, o.x + c.right + GetSystemMetrics(SM_CXVSCROLL), o.y + c.bottom}
                               : RECT{o.x, o.y + c.bottom, o.x + c.right, o.y + c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  const bool shown = Style(h) & (vertical ? WS_VSCROLL : WS_HSCROLL);
  std::fill(std::begin(info->rgstate), std::end(info->rgstate), DWORD{0});
  // The first state entry describes the bar as a whole. Its geometry is still filled in when it is
  // hidden.
  if (!shown) info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
  std::lock_guard<std::mutex> g(BarMutex());
  const Bar& b = *WindowBar(h, vertical ? SB_VERT : SB_HORZ);
  // The bar is as long as the client area beside it, so that side's length goes straight into the
  // layout.
  FillInfo(LayoutOf(vertical ? c.bottom : c.right, vertical, b), b, info);
  return TRUE;
}

BOOL GetScrollInfo(HWND h, int bar, LPSCROLLINFO si) {
  if (!si || !IsWindow(h)) {
    SetLastError(si ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(h, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)));
  if (bar != SB_HORZ && bar != SB_VERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(BarMutex());
  Fill(*WindowBar(h, bar), si);
  return TRUE;
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  // Reading first yields the old position to return and also rejects a bad window or bar. The mask
  // stays SIF_POS, so range and page are untouched.
  if (!GetScrollInfo(h, bar, &si)) return 0;
  int old = si.nPos;
  si.nPos = pos;
  SetScrollInfo(h, bar, &si, redraw);
  return old;
}

// Zero can be a real position or a failure; GetScrollInfo tells them apart.
int GetScrollPos(HWND h, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(h, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  // Checked here because SetScrollInfo answers a position, and its 0 could not be told from an
  // error.
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SetScrollInfo(h, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(h, bar, &si)) return FALSE;
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == SB_CTL) {
    ShowWindow(h, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  // Only the style changes; the stored range, page and position survive hiding and showing.
  ShowBar(h, bar, show != 0);
  return TRUE;
}

BOOL EnableScrollBar(HWND h, UINT bar, UINT arrows) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(h, SBM_ENABLE_ARROWS, arrows, 0));
  std::lock_guard<std::mutex> g(BarMutex());
  if (bar == SB_HORZ || bar == SB_BOTH) WindowBar(h, SB_HORZ)->disabled = arrows;
  if (bar == SB_VERT || bar == SB_BOTH) WindowBar(h, SB_VERT)->disabled = arrows;
  return TRUE;
}
