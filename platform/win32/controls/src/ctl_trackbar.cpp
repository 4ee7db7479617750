// "msctls_trackbar32": range, position, page and line sizes, tics, selection;
// dragging the thumb, clicking the channel and keys report TB_* codes to the
// parent through WM_HSCROLL (WM_VSCROLL for TBS_VERT).
#include <vector>

#include "ctl_internal.h"

namespace win32::ctl {
namespace {

// The channel runs between the two margins, so CoordOf, PosAt and ChannelRect must all use this
// value, or the thumb would not line up with the mouse or the channel.
constexpr int kMargin = 8;      // from the control's end to the channel's
constexpr int kThumbHalf = 5;   // the thumb is 11 pixels across

// Invariant: min <= pos <= max. SetRange and TBM_SETPOS clamp to keep it, and so does Move. The
// tics list holds just the positions added by TBM_SETTIC, in ascending order; the two ends of the
// range are counted by NumTics but not stored.
struct TrackState {
  int min = 0, max = 100, pos = 0;
  int page = 20, line = 1;
  int ticFreq = 1;
  std::vector<int> tics;
  int selStart = 0, selEnd = 0;
  bool dragging = false;
  // Distance from the thumb's centre to the point where it was pressed, along the axis.
  // Subtracting it during a drag keeps the thumb from jumping to centre itself under the mouse.
  int grab = 0;
  int repeat = -1;  // page code while the mouse is down on the channel
};

bool Vertical(HWND h) { return (Style(h) & TBS_VERT) != 0; }

// Size along the direction of travel; Breadth is the size across it. Geometry is worked out in
// these two terms and turned into x and y by Oriented.
int Length(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return Vertical(h) ? r.bottom : r.right;
}
int Breadth(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return Vertical(h) ? r.right : r.bottom;
}

// Maps a position to the thumb centre's coordinate along the axis. With a length of 216 the
// channel is 200 wide, so in a range of 0..100 position 25 gives 8 + 25 * 200 / 100 = 58. The span
// is at least 1 so that an empty range does not divide by zero, and the product is 64-bit because
// a wide range times the width can exceed an int.
int CoordOf(HWND h, const TrackState* s, int pos) {
  int span = std::max(1, s->max - s->min);
  int width = std::max(0, Length(h) - 2 * kMargin);
  return kMargin + static_cast<int>(static_cast<long long>(pos - s->min) * width / span);
}

// Inverse of CoordOf, rounded to the nearest position: doubling the product and adding the width
// adds one half before the division. With a width of 200 and a range of 0..100, coordinate 59
// gives (51 * 100 * 2 + 200) / 400 = 26. The clamp matters because a captured mouse can be far
// beyond either end.
int PosAt(HWND h, const TrackState* s, int coord) {
  int width = std::max(1, Length(h) - 2 * kMargin);
  long long span = s->max - s->min;
  long long p = s->min + ((coord - kMargin) * span * 2 + width) / (2LL * width);  // nearest
  return static_cast<int>(std::clamp<long long>(p, s->min, s->max));
}

// Takes a along the axis and b across it, and swaps them into y and x for a vertical control.
RECT Oriented(HWND h, int a0, int b0, int a1, int b1) {
  return Vertical(h) ? RECT{b0, a0, b1, a1} : RECT{a0, b0, a1, b1};
}

// Across the axis the thumb starts at 2 and is 4 to 20 pixels long, so a breadth of 30 gives
// 2..22. The extra 1 is there because a RECT's right and bottom edges are exclusive.
RECT ThumbRect(HWND h, const TrackState* s) {
  int c = CoordOf(h, s, s->pos);
  int len = std::max(4, std::min(20, Breadth(h) - 4));
  return Oriented(h, c - kThumbHalf, 2, c + kThumbHalf + 1, 2 + len);
}

// Four pixels thick and centred on the thumb: with a thumb of 20, mid is 12 and the channel covers
// 10..14. The length formula must stay the same as in ThumbRect.
RECT ChannelRect(HWND h) {
  int mid = std::max(4, std::min(20, Breadth(h) - 4)) / 2 + 2;
  return Oriented(h, kMargin, mid - 2, Length(h) - kMargin, mid + 2);
}

// SendMessage runs the parent's handler before returning, so callers update the state first. Only
// 16 bits of pos fit into the message; a parent with a wider range has to ask with TBM_GETPOS.
void Report(HWND h, int code, int pos = 0) {
  if (HWND p = NotifyTarget(h))
    SendMessage(p, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

// Returns whether the position changed after clamping. A drag uses the result to stay silent while
// the thumb rests at one position; keys and channel clicks ignore it.
bool Move(HWND h, TrackState* s, int pos) {
  pos = std::clamp(pos, s->min, s->max);
  if (pos == s->pos) return false;
  s->pos = pos;
  InvalidateRect(h, nullptr, FALSE);
  return true;
}

// The minimum wins when the two cross: 50 and 20 become 50..50. That keeps the clamp on the next
// line valid, since std::clamp needs its bounds in order, and pulls the position into the new
// range.
void SetRange(HWND h, TrackState* s, int min, int max, bool redraw) {
  s->min = min;
  s->max = std::max(min, max);
  s->pos = std::clamp(s->pos, s->min, s->max);
  if (redraw) InvalidateRect(h, nullptr, TRUE);
}

int NumTics(HWND h, const TrackState* s) {
  if (Style(h) & TBS_NOTICKS) return 0;
  if (Style(h) & TBS_AUTOTICKS) {
    int span = s->max - s->min, f = std::max(1, s->ticFreq);
    // Both ends count even when the last step is a short one: 0..100 with a frequency of 30 gives
    // 3 + 1 + 1 = 5 tics, at 0, 30, 60, 90 and 100. With 25 there is no remainder, and the result
    // is 5 again.
    return span / f + 1 + (span % f ? 1 : 0);
  }
  return 2 + static_cast<int>(s->tics.size());
}

}  // namespace

LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // State lives from WM_NCCREATE to WM_NCDESTROY. A message outside that span finds none and gets
  // the default handling, so the cases below can use s unchecked.
  if (msg == WM_NCCREATE) MakeState<TrackState>(h);
  auto* s = StateOf<TrackState>(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      FreeState<TrackState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case TBM_GETPOS: return s->pos;
    case TBM_GETRANGEMIN: return s->min;
    case TBM_GETRANGEMAX: return s->max;
    case TBM_SETPOS:
      // A position set by the program is not reported to the parent; only user input is.
      s->pos = std::clamp(static_cast<int>(lp), s->min, s->max);
      if (wp) InvalidateRect(h, nullptr, FALSE);
      return 0;
    case TBM_SETRANGE:
      // The casts to short restore the sign of each half, so a range such as -50..50 survives the
      // packing. TBM_SETRANGEMIN and TBM_SETRANGEMAX take a full int instead.
      SetRange(h, s, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)), wp != 0);
      return 0;
    case TBM_SETRANGEMIN:
      SetRange(h, s, static_cast<int>(lp), s->max, wp != 0);
      return 0;
    case TBM_SETRANGEMAX:
      SetRange(h, s, s->min, static_cast<int>(lp), wp != 0);
      return 0;
    case TBM_SETTICFREQ:
      s->ticFreq = std::max(1, static_cast<int>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TBM_SETTIC:
      if (static_cast<int>(lp) < s->min || static_cast<int>(lp) > s->max) return FALSE;
      s->tics.push_back(static_cast<int>(lp));
      // Sorting makes the index used by TBM_GETTIC follow the order along the channel, whatever
      // order the tics were added in.
      std::sort(s->tics.begin(), s->tics.end());
      return TRUE;
    case TBM_GETTIC:
      return wp < s->tics.size() ? s->tics[wp] : -1;
    case TBM_CLEARTICS:
      s->tics.clear();
      return 0;
    case TBM_GETNUMTICS:
      return NumTics(h, s);
    case TBM_SETPAGESIZE: {
      int old = s->page;
      s->page = static_cast<int>(lp);
      return old;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: {
      int old = s->line;
      s->line = static_cast<int>(lp);
      return old;
    }
    case TBM_GETLINESIZE: return s->line;
    case TBM_SETSEL:
      s->selStart = static_cast<short>(LOWORD(lp));
      s->selEnd = static_cast<short>(HIWORD(lp));
      return 0;
    case TBM_SETSELSTART: s->selStart = static_cast<int>(lp); return 0;
    case TBM_SETSELEND: s->selEnd = static_cast<int>(lp); return 0;
    case TBM_GETSELSTART: return s->selStart;
    case TBM_GETSELEND: return s->selEnd;
    case TBM_CLEARSEL: s->selStart = s->selEnd = 0; return 0;
    case TBM_GETTHUMBRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = ThumbRect(h, s);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = ChannelRect(h);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      // Capture brings the moves and the release here even when the mouse leaves the control, so a
      // drag or channel click gets its closing TB_ENDTRACK.
      SetCapture(h);
      POINT p{XOf(lp), YOf(lp)};
      RECT t = ThumbRect(h, s);
      int c = Vertical(h) ? p.y : p.x;
      int center = CoordOf(h, s, s->pos);
      if (p.x >= t.left && p.x < t.right && p.y >= t.top && p.y < t.bottom) {
        s->dragging = true;
        // With the centre at 58 and a press at 61, grab is 3; moving the mouse to 71 then puts the
        // centre at 68.
        s->grab = c - center;
        return 0;
      }
      s->repeat = c < center ? TB_PAGEUP : TB_PAGEDOWN;
      // One page towards the click, stopped at the range's end. The code is reported even if the
      // position could not move.
      Move(h, s, s->pos + (s->repeat == TB_PAGEUP ? -s->page : s->page));
      Report(h, s->repeat);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->dragging) {
        int c = (Vertical(h) ? YOf(lp) : XOf(lp)) - s->grab;
        if (Move(h, s, PosAt(h, s, c))) Report(h, TB_THUMBTRACK, s->pos);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == h) ReleaseCapture();
      if (s->dragging) {
        // Cleared before reporting, so the parent's handler already finds the drag finished. The
        // final position goes out before TB_ENDTRACK.
        s->dragging = false;
        Report(h, TB_THUMBPOSITION, s->pos);
        Report(h, TB_ENDTRACK);
      } else if (s->repeat >= 0) {
        s->repeat = -1;
        Report(h, TB_ENDTRACK);
      }
      return 0;
    case WM_KEYDOWN: {
      // -1 stands for no action because TB_LINEUP is 0, which is also why the test below is >= 0.
      int code = -1, to = s->pos;
      switch (wp) {
        case VK_LEFT: case VK_UP: code = TB_LINEUP; to -= s->line; break;
        case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; to += s->line; break;
        case VK_PRIOR: code = TB_PAGEUP; to -= s->page; break;
        case VK_NEXT: code = TB_PAGEDOWN; to += s->page; break;
        case VK_HOME: code = TB_TOP; to = s->min; break;
        case VK_END: code = TB_BOTTOM; to = s->max; break;
      }
      if (code >= 0) {
        Move(h, s, to);
        Report(h, code);
      }
      return 0;
    }
    case WM_KEYUP:
      // The same keys that WM_KEYDOWN acts on, so other keys do not end a track that never began.
      if (wp == VK_LEFT || wp == VK_RIGHT || wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT ||
          wp == VK_HOME || wp == VK_END)
        Report(h, TB_ENDTRACK);
      return 0;
    case WM_GETDLGCODE:
      // Without this a dialog would take the arrow keys to move between its controls.
      return DLGC_WANTARROWS;
    case WM_PAINT:
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl

namespace win32 {

int TrackbarTicFrequency(HWND trackbar) {
  // The class is checked first because the window's state is read as a TrackState, which holds
  // only for this class. Other windows give 0, which no live trackbar can, as the frequency is
  // kept at 1 or more.
  if (ctl::CompareNoCase(ClassNameOf(trackbar), TRACKBAR_CLASS) != 0) return 0;
  auto* s = ctl::StateOf<ctl::TrackState>(trackbar);
  return s ? s->ticFreq : 0;
}

}  // namespace win32
