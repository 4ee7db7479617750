// "msctls_updown32": a position in a range (100..0 until set), stepped by
// clicks on its halves or arrow keys, told to the parent with UDN_DELTAPOS and
// WM_VSCROLL/WM_HSCROLL, written into a buddy window with UDS_SETBUDDYINT.
#include <cstdio>
#include <cstdlib>

#include "ctl_internal.h"

namespace win32::ctl {
namespace {

struct UpDownState {
  int low = 100, high = 0;  // as the control starts: up goes towards high
  int pos = 0;
  HWND buddy = nullptr;
  int base = 10;
};

// The range may run downwards, while std::clamp needs its lower bound first, so the two ends are
// ordered here. The starting range 100..0 clamps to 0..100.
int Clamp(const UpDownState* s, int v) { return std::clamp(v, std::min(s->low, s->high), std::max(s->low, s->high)); }

void WriteBuddy(HWND h, UpDownState* s) {
  if (!s->buddy || !(Style(h) & UDS_SETBUDDYINT)) return;
  char buf[24];
  std::snprintf(buf, sizeof buf, s->base == 16 ? "0x%X" : "%d", s->pos);
  SetWindowText(s->buddy, buf);
}

// Reads the buddy's number when it has one (the user may have typed it).
void ReadBuddy(HWND h, UpDownState* s) {
  if (!s->buddy || !(Style(h) & UDS_SETBUDDYINT)) return;
  std::string t = WindowText(s->buddy);
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, s->base == 16 ? 16 : 10);
  // strtol leaves end at the start when it finds no number, and the old position then stays. "12x"
  // reads as 12, and a number beyond the range is pulled into it, without rewriting the buddy's
  // text.
  if (end != t.c_str()) s->pos = Clamp(s, static_cast<int>(v));
}

// Moves one step, with dir 1 towards high and -1 towards low. The buddy is read first, so a typed
// number is the starting point. The parent is asked next, and only then are the position, the
// buddy and the scroll message updated, in that order.
void Step(HWND h, UpDownState* s, int dir) {
  ReadBuddy(h, s);
  // In a range of 100..0 an up step is -1, taking 50 to 49; in 0..100 it is 1.
  int delta = (s->high >= s->low ? 1 : -1) * dir;
  NMUPDOWN nm{};
  nm.iPos = s->pos;
  nm.iDelta = delta;
  // A nonzero answer refuses the step. Otherwise iDelta is read back from the structure, so the
  // parent can change the size of the step.
  if (Notify(h, &nm.hdr, UDN_DELTAPOS)) return;
  int next = s->pos + nm.iDelta;
  int lo = std::min(s->low, s->high), hi = std::max(s->low, s->high);
  if (next > hi || next < lo) {
    if (!(Style(h) & UDS_WRAP)) next = Clamp(s, next);
    else next = next > hi ? lo : hi;
  }
  // A step against the end of the range changes nothing, so no scroll message follows, although
  // UDN_DELTAPOS was sent.
  if (next == s->pos) return;
  s->pos = next;
  WriteBuddy(h, s);
  if (HWND p = NotifyTarget(h))
    SendMessage(p, (Style(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s->pos)),
                reinterpret_cast<LPARAM>(h));
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) MakeState<UpDownState>(h);
  auto* s = StateOf<UpDownState>(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      FreeState<UpDownState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_CREATE:
      if (Style(h) & UDS_AUTOBUDDY) {
        // The buddy is the window just before this one in z-order, so it has to exist before the
        // up-down is created.
        HWND prev = GetWindow(h, GW_HWNDPREV);
        s->buddy = prev;
      }
      return 0;
    case UDM_SETRANGE:
      // The lower limit sits in the high word and the upper one in the low word. The casts to
      // short keep negative limits negative.
      s->low = static_cast<short>(HIWORD(lp));
      s->high = static_cast<short>(LOWORD(lp));
      s->pos = Clamp(s, s->pos);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(s->high), static_cast<WORD>(s->low));
    case UDM_SETRANGE32:
      s->low = static_cast<int>(wp);
      s->high = static_cast<int>(lp);
      s->pos = Clamp(s, s->pos);
      return 0;
    case UDM_GETRANGE32:
      if (wp) *reinterpret_cast<int*>(wp) = s->low;
      if (lp) *reinterpret_cast<int*>(lp) = s->high;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = s->pos;
      // UDM_SETPOS carries a signed 16-bit value, UDM_SETPOS32 a full int. The answer is the
      // stored position from before the call, without a look at what the buddy shows.
      s->pos = Clamp(s, msg == UDM_SETPOS ? static_cast<short>(LOWORD(lp)) : static_cast<int>(lp));
      WriteBuddy(h, s);
      return old;
    }
    case UDM_GETPOS:
      ReadBuddy(h, s);
      // Zero in the high word means no error. A negative position comes back as its low 16 bits,
      // so -1 reads as 65535 until the caller casts it to short.
      return MAKELONG(static_cast<WORD>(s->pos), 0);
    case UDM_GETPOS32:
      ReadBuddy(h, s);
      if (lp) *reinterpret_cast<BOOL*>(lp) = FALSE;
      return s->pos;
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      s->buddy = reinterpret_cast<HWND>(wp);
      // A new buddy shows the current number at once; a null one just detaches the old.
      WriteBuddy(h, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case WM_LBUTTONDOWN: {
      RECT r;
      GetClientRect(h, &r);
      bool horz = (Style(h) & UDS_HORZ) != 0;
      // The right half counts as up in a horizontal control, the upper half in a vertical one.
      // With a height of 20, y = 9 steps up and y = 10 steps down.
      bool up = horz ? XOf(lp) >= r.right / 2 : YOf(lp) < r.bottom / 2;
      Step(h, s, up ? 1 : -1);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_UP || wp == VK_RIGHT) Step(h, s, 1);
      if (wp == VK_DOWN || wp == VK_LEFT) Step(h, s, -1);
      return 0;
    case WM_PAINT:
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl
