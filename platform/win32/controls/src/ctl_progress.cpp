// "msctls_progress32": the 16-bit and 32-bit ranges, position, step and colours.
#include "ctl_internal.h"

namespace win32::ctl {
namespace {

// Holds a progress bar's range, position, step and colours, and answers the PBM_ messages from
// them. Position changes go through SetPos and range changes through SetRange, which both clamp
// the position into the range and invalidate the window for repainting. The state lives from
// WM_NCCREATE to WM_NCDESTROY, and ProgressBarColour reads the bar colour from outside the window
// procedure.
struct ProgressState {
  int low = 0, high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;
  COLORREF back = CLR_DEFAULT;
  bool marquee = false;
};

// The previous range as PBM_SETRANGE answers it: two 16-bit halves.
LRESULT OldRange(const ProgressState* s) { return MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high)); }

void SetRange(HWND h, ProgressState* s, int low, int high) {
  s->low = low;
  s->high = high;
  // The limits may come in reverse order, and clamp needs the smaller one first.
  s->pos = std::clamp(s->pos, std::min(low, high), std::max(low, high));
  InvalidateRect(h, nullptr, TRUE);
}

// Takes a long long so that a position plus a delta cannot overflow before it is clamped. Returns
// the previous position and repaints only on a change.
int SetPos(HWND h, ProgressState* s, long long pos) {
  int old = s->pos;
  s->pos = static_cast<int>(std::clamp<long long>(pos, std::min(s->low, s->high), std::max(s->low, s->high)));
  if (s->pos != old) InvalidateRect(h, nullptr, TRUE);
  return old;
}

}  // namespace

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) MakeState<ProgressState>(h);
  auto* s = StateOf<ProgressState>(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      FreeState<ProgressState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case PBM_SETRANGE: {  // unsigned 16-bit halves
      LRESULT old = OldRange(s);
      SetRange(h, s, LOWORD(lp), HIWORD(lp));
      return old;
    }
    case PBM_SETRANGE32: {
      // Taken before SetRange overwrites it. Limits beyond 16 bits are cut, so 70000 comes back as
      // 4464.
      LRESULT old = OldRange(s);
      SetRange(h, s, static_cast<int>(wp), static_cast<int>(lp));
      return old;
    }
    case PBM_GETRANGE:
      if (lp) *reinterpret_cast<PBRANGE*>(lp) = PBRANGE{s->low, s->high};
      return wp ? s->low : s->high;
    case PBM_SETPOS:
      return SetPos(h, s, static_cast<int>(wp));
    case PBM_DELTAPOS:
      return SetPos(h, s, static_cast<long long>(s->pos) + static_cast<int>(wp));
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wp);
      return old;
    }
    case PBM_STEPIT: {
      // Past the end it starts over from the beginning.
      int old = s->pos;
      long long next = static_cast<long long>(s->pos) + s->step;
      long long span = static_cast<long long>(s->high) - s->low;
      // In 0 to 100, 95 plus 10 gives 105 and wraps to 5. Landing exactly on 100 stays there, so a
      // full bar shows before the next step.
      if (span > 0 && next > s->high) next = s->low + (next - s->low) % span;
      // A negative step wraps the other way: 3 minus 10 gives -7 and becomes 93.
      if (span > 0 && next < s->low) next = s->high - (s->low - next) % span;
      SetPos(h, s, next);
      return old;
    }
    case PBM_SETBARCOLOR: {
      COLORREF old = s->bar;
      s->bar = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = s->back;
      s->back = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case PBM_SETMARQUEE:
      s->marquee = wp != 0;
      return TRUE;
    case WM_PAINT:
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl

namespace win32 {

COLORREF ProgressBarColour(HWND progress) {
  // The class is checked first, because another control's state must not be read as a
  // ProgressState.
  if (ctl::CompareNoCase(ClassNameOf(progress), PROGRESS_CLASS) != 0) return CLR_DEFAULT;
  auto* s = ctl::StateOf<ctl::ProgressState>(progress);
  return s ? s->bar : CLR_DEFAULT;
}

}  // namespace win32
