// "ComboLBox": the dropped list of a drop-down or drop-list combo box, a popup
// over the windows below the combo's field. Its rows are the combo's items,
// highlighted at the hot one, with a scroll bar when more items than fit; the
// combo keeps the mouse while the list is dropped and asks it where a point falls.
#include "ctl_combo.h"
#include "ctl_ownerdraw.h"
#include "win32/metrics.h"
#include "win32/rect.h"

namespace win32::ctl {
namespace {

// Shows and scrolls the dropped list of a combo box in a popup that has no items of its own: each
// window keeps just a link to its combo and reads that combo's ComboState. ShowComboList creates
// the popup on first use, then sizes, places and shows it. The scrolling paths meet in
// ScrollComboList, which limits the first row and updates the bar and the rows together.
// ComboHitTest tells the combo what lies under the mouse, and ComboListProc answers the LB_*
// queries, the scroll bar and painting.
struct ListLink {
  HWND combo = nullptr;
};

// Returns null before WM_NCCREATE has made the link and after WM_NCDESTROY has freed it.
HWND ComboOf(HWND list) {
  auto* l = StateOf<ListLink>(list);
  return l ? l->combo : nullptr;
}

// The highest first row that still fills the list: 20 items in 7 rows give 13, and items that all
// fit give 0.
int MaxTop(const ComboState* s) { return std::max(0, s->items.Count() - ComboListRows(s)); }

// The range is inclusive and the page is the number of rows, so the thumb stops at 19 - 7 + 1 = 13
// for 20 items in 7 rows, the same limit as MaxTop.
void UpdateBar(ComboState* s) {
  if (!s->bar) return;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, s->items.Count() - 1),
                static_cast<UINT>(ComboListRows(s)), s->top, 0};
  SendMessage(s->bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
}

bool MakeList(HWND combo, ComboState* s) {
  // Owned by the combo's top-level window, so it stays above it and goes with it.
  s->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WC_COMBOLBOX, "", WS_POPUP | WS_BORDER, 0, 0, 1, 1,
                           GetAncestor(combo, GA_ROOT), nullptr, nullptr, combo);
  if (!s->list) return false;
  // Created hidden and at a nominal size; ShowComboList places it and decides whether it is shown.
  s->bar = CreateWindowEx(0, WC_SCROLLBAR, "", WS_CHILD | SBS_VERT, 0, 0, GetSystemMetrics(SM_CXVSCROLL), 1, s->list,
                          nullptr, nullptr, nullptr);
  return true;
}

}  // namespace

int ComboListRows(const ComboState* s) {
  // A minimum set by the program takes the place of the dropped height. Otherwise a height of 100
  // with rows of 13 gives 98 / 13 = 7; the lower limit of 1 avoids dividing by zero.
  int fit = s->minVisible > 0 ? s->minVisible : (s->dropHeight - 2) / std::max(1, s->itemHeight);
  // An empty list still takes one blank row.
  return std::max(1, std::min(fit, s->items.Count()));
}

void ScrollComboList(ComboState* s, int top) {
  // Out of range values are cut to the nearest end, so callers may pass top - rows or the item
  // count without checking.
  s->top = std::clamp(top, 0, MaxTop(s));
  UpdateBar(s);
  if (s->list) InvalidateRect(s->list, nullptr, FALSE);
}

void ShowComboItem(ComboState* s, int i) {
  if (!s->items.Valid(i)) return;
  int rows = ComboListRows(s);
  // Scrolls no further than needed: with top = 0 and 7 rows, item 9 makes top 3, so rows 3 to 9
  // show. An item already in view moves nothing.
  if (i < s->top) ScrollComboList(s, i);
  else if (i >= s->top + rows) ScrollComboList(s, i - rows + 1);
}

void ShowComboList(HWND combo, ComboState* s, bool show) {
  if (!show) {
    if (s->list) ShowWindow(s->list, SW_HIDE);
    return;
  }
  if (!s->list && !MakeList(combo, s)) return;
  RECT c;
  GetWindowRect(combo, &c);
  const int width = std::max<int>(s->droppedWidth, c.right - c.left);
  const int rows = ComboListRows(s);
  // Seven rows of 13 make 93.
  const int height = rows * s->itemHeight + 2;  // the rows inside a one-pixel border
  int y = c.bottom;
  // On a screen 768 high, a combo from 679 to 700 would need 793 below, so its list of 93 opens at
  // 586. If there is no room above either, it stays below.
  if (y + height > GetSystemMetrics(SM_CYSCREEN) && c.top - height >= 0) y = c.top - height;  // no room below
  const bool scrolls = s->items.Count() > rows;
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
  // Measured inside the popup's border, hence two pixels less in each direction.
  SetWindowPos(s->bar, nullptr, width - 2 - barWidth, 0, barWidth, height - 2, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(s->bar, scrolls ? SW_SHOWNOACTIVATE : SW_HIDE);
  // Passing the current top again limits it anew, since items may have been removed, and gives the
  // bar its new range.
  ScrollComboList(s, s->top);
  // Shown without activation, so the keyboard focus stays with the combo or its edit.
  SetWindowPos(s->list, HWND_TOPMOST, c.left, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(s->list, nullptr, FALSE);
}

ComboHit ComboHitTest(HWND combo, const ComboState* s, POINT client) {
  ComboHit hit;
  RECT c;
  GetClientRect(combo, &c);
  if (PtInRect(&c, client)) {
    hit.where = ComboHit::kField;
    return hit;
  }
  if (!s->list || !IsWindowVisible(s->list)) return hit;
  POINT screen = client;
  ClientToScreen(combo, &screen);
  RECT bar;
  // The bar lies inside the list's client area, so it has to be tested before the rows.
  if (s->bar && IsWindowVisible(s->bar) && GetWindowRect(s->bar, &bar) && PtInRect(&bar, screen)) {
    hit.where = ComboHit::kBar;
    return hit;
  }
  POINT at = screen;
  ScreenToClient(s->list, &at);
  RECT l;
  GetClientRect(s->list, &l);
  if (!PtInRect(&l, at)) return hit;
  hit.where = ComboHit::kRow;
  // With top = 3 and rows of 13, a point 30 below the list's top edge is on item 3 + 2 = 5.
  int i = s->top + at.y / std::max(1, s->itemHeight);
  hit.item = s->items.Valid(i) ? i : -1;
  return hit;
}

LRESULT CALLBACK ComboListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE)
    MakeState<ListLink>(h)->combo = static_cast<HWND>(reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams);
  if (msg == WM_NCDESTROY) {
    FreeState<ListLink>(h);
    return DefWindowProc(h, msg, wp, lp);
  }
  HWND combo = ComboOf(h);
  auto* s = combo ? StateOf<ComboState>(combo) : nullptr;
  // Without a combo state there are no rows to report, so default handling takes over.
  if (!s) return DefWindowProc(h, msg, wp, lp);
  int idx = static_cast<int>(wp);
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the focus stays in the combo
    // What the list's painter asks: the rows, the highlight, the combo's font.
    case LB_GETCOUNT:
      return s->items.Count();
    case LB_GETTEXT:
      return s->items.Valid(idx) ? CopyOut(s->items.At(idx).text, reinterpret_cast<LPSTR>(lp), 0) : LB_ERR;
    case LB_GETTEXTLEN:
      return s->items.Valid(idx) ? static_cast<LRESULT>(s->items.At(idx).text.size()) : LB_ERR;
    case LB_GETTOPINDEX:
      return s->top;
    case LB_GETITEMHEIGHT:
      return s->itemHeight;
    case LB_GETCURSEL:
      // The highlight is reported as the selection, so the painter marks the hot item and not the
      // combo's chosen one.
      return s->hot;
    case LB_GETSEL:
      return s->items.Valid(idx) ? (idx == s->hot ? 1 : 0) : LB_ERR;
    case LB_GETITEMRECT: {
      if (!s->items.Valid(idx) || !lp) return LB_ERR;
      RECT c;
      GetClientRect(h, &c);
      // Rows end where a visible scroll bar begins. With top = 3 and rows of 13, item 5 spans 26
      // to 39; items scrolled off above get negative positions.
      if (s->bar && IsWindowVisible(s->bar)) c.right -= GetSystemMetrics(SM_CXVSCROLL);
      *reinterpret_cast<RECT*>(lp) = RECT{0, (idx - s->top) * s->itemHeight, c.right, (idx - s->top + 1) * s->itemHeight};
      return 1;
    }
    case WM_GETFONT:
      return SendMessage(combo, WM_GETFONT, 0, 0);
    case WM_VSCROLL: {
      const int rows = ComboListRows(s);
      switch (LOWORD(wp)) {
        case SB_LINEUP: ScrollComboList(s, s->top - 1); break;
        case SB_LINEDOWN: ScrollComboList(s, s->top + 1); break;
        case SB_PAGEUP: ScrollComboList(s, s->top - rows); break;
        case SB_PAGEDOWN: ScrollComboList(s, s->top + rows); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollComboList(s, static_cast<short>(HIWORD(wp))); break;
        case SB_TOP: ScrollComboList(s, 0); break;
        // The item count is past the last possible top, and ScrollComboList brings it back to the
        // last full page.
        case SB_BOTTOM: ScrollComboList(s, s->items.Count()); break;
        case SB_ENDSCROLL:
          // The bar had the mouse while its button was held: the combo takes it back.
          if (s->dropped && GetCapture() != combo) SetCapture(combo);
          break;
      }
      return 0;
    }
    case WM_PAINT:
      // The owner-draw style is on the combo, not on this popup. The drawing request also goes out
      // in the combo's name, with h as the window to draw in.
      if (OwnerDrawn(combo)) {
        RECT c;
        GetClientRect(h, &c);
        // Stops at the first row that starts below the client area, so a row cut off at the bottom
        // is still drawn.
        for (int i = s->top; i < s->items.Count() && (i - s->top) * s->itemHeight < c.bottom; ++i) {
          int y = (i - s->top) * s->itemHeight;
          DrawItem(combo, ODT_COMBOBOX, i, ODA_DRAWENTIRE, i == s->hot ? ODS_SELECTED : 0,
                   RECT{0, y, c.right, y + s->itemHeight}, s->items.At(i).data, h);
        }
        ValidateRect(h, nullptr);
        return 0;
      }
      return Paint(h, msg, wp, lp);
  }
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace win32::ctl
