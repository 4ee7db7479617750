// "LISTBOX": strings with item data, sorted or not, single, multiple and
// extended selection, the mouse and arrow keys, LBN_* notifications.
#include <cstring>

#include "ctl_items.h"
#include "ctl_ownerdraw.h"

namespace win32::ctl {
namespace {

// Keeps the rows of a list box in a per-window ListBoxState and answers the window's messages from
// it. Selection lives in the items' own flags; for single selection cur repeats the index, so code
// that changes one must change the other. Mouse and key input goes through Choose, which sends
// LBN_SELCHANGE, while the LB_* messages change the same state without that notification. Indexes
// held outside the items (cur, caret, anchor, top) go stale when rows shift, so an insertion must
// be followed by InsertedAt, and deletion goes through RemoveAt.
constexpr int kItemHeight = 13;

// An index of -1 in cur, caret or anchor means there is none. top is the row drawn at y = 0, and
// itemHeight divides pixel positions into rows, so it has to stay above zero.
struct ListBoxState {
  ItemList items;
  int cur = -1;     // single selection: the selected item
  int caret = -1;   // the focus rectangle (multiple selection)
  int anchor = -1;  // where a shift range starts
  int top = 0;
  int itemHeight = kItemHeight;
};

bool Multi(HWND h) { return (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

void NotifySel(HWND h) {
  if (Style(h) & LBS_NOTIFY) Command(h, LBN_SELCHANGE);
}

// Counts whole rows: a client height of 60 with rows of 13 gives 4, and the partly visible fifth
// is left out. The minimum of 1 matters to ShowItem, which with a page of 0 would scroll one row
// past the item it has to show.
int PerPage(HWND h, ListBoxState* s) {
  RECT r;
  GetClientRect(h, &r);
  return std::max(1, static_cast<int>(r.bottom) / s->itemHeight);
}

// Scrolls by the least amount that brings row i fully into view. With a page of 5 and top 2, item
// 8 sets top to 4, so rows 4 to 8 show; item 1 sets top to 1. Callers do the repainting.
void ShowItem(HWND h, ListBoxState* s, int i) {
  if (i < 0) return;
  int page = PerPage(h, s);
  if (i < s->top) s->top = i;
  else if (i >= s->top + page) s->top = i - page + 1;
}

// An i of -1 matches no row and so clears the whole selection. cur is not touched here.
void SelectOnly(ListBoxState* s, int i) {
  for (int k = 0; k < s->items.Count(); ++k) s->items.At(k).selected = k == i;
}

// Takes its ends in either order and clips them to the list. In an empty list the call for "all",
// 0 to -1, is swapped to -1 to 0 and then stopped by the count check.
void SelectRange(ListBoxState* s, int a, int b, bool on) {
  if (a > b) std::swap(a, b);
  for (int k = std::max(0, a); k <= b && k < s->items.Count(); ++k) s->items.At(k).selected = on;
}

int SelCount(ListBoxState* s) {
  int n = 0;
  for (int k = 0; k < s->items.Count(); ++k) n += s->items.At(k).selected;
  return n;
}

// A user's choice of item i: with the mouse or keys, ctrl/shift as held.
void Choose(HWND h, ListBoxState* s, int i, bool toggle) {
  if (!s->items.Valid(i) || (Style(h) & LBS_NOSEL)) return;
  DWORD st = Style(h);
  if (!Multi(h)) {
    // Choosing the selected row again ends here, so the parent gets no second LBN_SELCHANGE.
    if (s->cur == i) return;
    s->cur = i;
    SelectOnly(s, i);
  } else if (st & LBS_EXTENDEDSEL) {
    bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
    // A shift choice leaves the anchor where it is, so the range can be drawn again from the same
    // start: with anchor 2, shift on 5 selects 2 to 5, and shift on 1 then selects 1 to 2. Holding
    // ctrl as well adds the range to what is already selected.
    if (shift && s->anchor >= 0) {
      if (!ctrl) SelectOnly(s, -1);
      SelectRange(s, s->anchor, i, true);
    } else if (ctrl || toggle) {
      // Toggling one row also makes it the start of the next shift range. The space key arrives
      // here through toggle, without ctrl being held.
      s->items.At(i).selected = !s->items.At(i).selected;
      s->anchor = i;
    } else {
      SelectOnly(s, i);
      s->anchor = i;
    }
  } else {
    s->items.At(i).selected = !s->items.At(i).selected;
    s->anchor = i;
  }
  s->caret = i;
  ShowItem(h, s, i);
  InvalidateRect(h, nullptr, FALSE);
  NotifySel(h);
}

// Turns a client y into an item index: with top 2 and rows of 13, y = 30 is row 2 + 2 = 4. Space
// below the last item gives -1, which Choose ignores, so a click there keeps the selection.
int ItemAt(HWND h, ListBoxState* s, int y) {
  if (y < 0) return -1;
  int i = s->top + y / s->itemHeight;
  (void)h;
  return s->items.Valid(i) ? i : -1;
}

// Deletes the row first, then repairs the saved indexes: with cur at 4, deleting 2 makes it 3, and
// deleting 4 makes it -1. top is pulled back to the last remaining row, or to 0 when the list is
// now empty.
void RemoveAt(ListBoxState* s, int i) {
  s->items.Delete(i);
  for (int* p : {&s->cur, &s->caret, &s->anchor}) {
    if (*p == i) *p = -1;
    else if (*p > i) --*p;
  }
  s->top = std::min(s->top, std::max(0, s->items.Count() - 1));
}

// Call with the place where the item really landed. An index at or after it moves down with its
// row, and -1 stays -1 because i is not negative here.
void InsertedAt(ListBoxState* s, int i) {
  for (int* p : {&s->cur, &s->caret, &s->anchor})
    if (*p >= i) ++*p;
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The state has to exist before WM_CREATE uses it. Messages that arrive without state, such as
  // those sent before WM_NCCREATE, get default handling below.
  if (msg == WM_NCCREATE) MakeState<ListBoxState>(h);
  auto* s = StateOf<ListBoxState>(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  int idx = static_cast<int>(wp);
  switch (msg) {
    case WM_NCDESTROY:
      // s points to freed memory after this call, so only the window handle is used from here on.
      FreeState<ListBoxState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_CREATE:
      if (OwnerDrawn(h)) s->itemHeight = MeasureItem(h, ODT_LISTBOX, 0, kItemHeight);
      return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      int at;
      if (DataItems(h)) {
        // An owner-drawn list without strings keeps lParam as the item's data.
        at = msg == LB_INSERTSTRING ? idx : (Style(h) & LBS_SORT) ? SortedPlace(h, ODT_LISTBOX, s->items, static_cast<ULONG_PTR>(lp))
                                                                  : -1;
        // Insert's result replaces the requested place, as the code after it needs the item's real
        // index. On a negative result no data is stored and the message returns LB_ERR.
        at = s->items.Insert(at, "");
        if (at >= 0) s->items.At(at).data = static_cast<ULONG_PTR>(lp);
      } else {
        std::string t = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        at = msg == LB_ADDSTRING ? s->items.Add(t, (Style(h) & LBS_SORT) != 0) : s->items.Insert(idx, t);
      }
      if (at < 0) return LB_ERR;
      InsertedAt(s, at);
      InvalidateRect(h, nullptr, FALSE);
      return at;
    }
    case LB_DELETESTRING:
      if (!s->items.Valid(idx)) return LB_ERR;
      RemoveAt(s, idx);
      InvalidateRect(h, nullptr, FALSE);
      return s->items.Count();
    case LB_RESETCONTENT:
      s->items.Clear();
      s->cur = s->caret = s->anchor = -1;
      s->top = 0;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case LB_GETCOUNT:
      return s->items.Count();
    case LB_GETTEXT:
      if (!s->items.Valid(idx)) return LB_ERR;
      if (DataItems(h)) {
        // The caller's buffer receives the value itself, not text, and must hold a ULONG_PTR;
        // LB_GETTEXTLEN reports the same size for such lists. Copying bytes puts no alignment
        // demand on the buffer.
        if (lp) std::memcpy(reinterpret_cast<void*>(lp), &s->items.At(idx).data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
      }
      return CopyOut(s->items.At(idx).text, reinterpret_cast<LPSTR>(lp), 0);
    case LB_GETTEXTLEN:
      if (!s->items.Valid(idx)) return LB_ERR;
      return DataItems(h) ? static_cast<LRESULT>(sizeof(ULONG_PTR)) : static_cast<LRESULT>(s->items.At(idx).text.size());
    case LB_SETCURSEL:
      if (Multi(h)) return LB_ERR;
      // An invalid index, usually -1, is how a caller clears the selection. LB_ERR is returned
      // although the clearing has been done.
      if (!s->items.Valid(idx)) {
        s->cur = -1;
        SelectOnly(s, -1);
        InvalidateRect(h, nullptr, FALSE);
        return LB_ERR;
      }
      s->cur = s->caret = idx;
      SelectOnly(s, idx);
      ShowItem(h, s, idx);
      InvalidateRect(h, nullptr, FALSE);
      return idx;
    case LB_GETCURSEL:
      if (Multi(h)) return s->caret;
      return s->cur;
    case LB_SETSEL: {
      if (!Multi(h)) return LB_ERR;
      int i = static_cast<int>(lp);
      // An lParam of -1 applies to the whole list and leaves caret and anchor alone; a single
      // index moves both to that item.
      if (i == -1) SelectRange(s, 0, s->items.Count() - 1, wp != 0);
      else if (s->items.Valid(i)) {
        s->items.At(i).selected = wp != 0;
        s->caret = s->anchor = i;
      } else {
        return LB_ERR;
      }
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case LB_GETSEL:
      if (!s->items.Valid(idx)) return LB_ERR;
      return s->items.At(idx).selected ? 1 : 0;
    case LB_GETSELCOUNT:
      return Multi(h) ? SelCount(s) : LB_ERR;
    case LB_GETSELITEMS: {
      if (!Multi(h)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lp);
      int n = 0;
      // idx is the capacity of the caller's array here, so the copy stops at that many indexes
      // even if more items are selected.
      for (int k = 0; k < s->items.Count() && n < idx; ++k)
        if (s->items.At(k).selected) out[n++] = k;
      return n;
    }
    case LB_SELITEMRANGE:
      if (!Multi(h)) return LB_ERR;
      SelectRange(s, LOWORD(lp), HIWORD(lp), wp != 0);
      return 0;
    case LB_SELITEMRANGEEX:
      if (!Multi(h)) return LB_ERR;
      // The order of the two ends decides the action: 3 then 7 selects items 3 to 7, while 7 then
      // 3 deselects the same items.
      if (static_cast<int>(lp) >= idx) SelectRange(s, idx, static_cast<int>(lp), true);
      else SelectRange(s, static_cast<int>(lp), idx, false);
      return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      // For data items lParam is handed over as a value to compare and is not read as a string
      // pointer.
      int i = DataItems(h) ? s->items.FindData(idx, static_cast<ULONG_PTR>(lp))
                           : s->items.Find(idx, lp ? reinterpret_cast<LPCSTR>(lp) : "", msg == LB_FINDSTRINGEXACT);
      return i < 0 ? LB_ERR : i;
    }
    case LB_SELECTSTRING: {
      if (Multi(h)) return LB_ERR;
      int i = DataItems(h) ? s->items.FindData(idx, static_cast<ULONG_PTR>(lp))
                           : s->items.Find(idx, lp ? reinterpret_cast<LPCSTR>(lp) : "", false);
      if (i < 0) return LB_ERR;
      s->cur = s->caret = i;
      SelectOnly(s, i);
      ShowItem(h, s, i);
      InvalidateRect(h, nullptr, FALSE);
      return i;
    }
    case LB_SETITEMDATA:
      if (!s->items.Valid(idx)) return LB_ERR;
      s->items.At(idx).data = static_cast<ULONG_PTR>(lp);
      return TRUE;
    case LB_GETITEMDATA:
      return s->items.Valid(idx) ? static_cast<LRESULT>(s->items.At(idx).data) : LB_ERR;
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      // Index 0 is accepted even in an empty list, where no other index is.
      if (idx < 0 || (idx >= s->items.Count() && idx != 0)) return LB_ERR;
      s->top = idx;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case LB_GETITEMHEIGHT:
      return s->itemHeight;
    case LB_SETITEMHEIGHT:
      // Zero is refused because the height is used as a divisor in PerPage and ItemAt.
      if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return LB_ERR;
      s->itemHeight = LOWORD(lp);
      return 0;
    case LB_GETITEMRECT: {
      if (!s->items.Valid(idx) || !lp) return LB_ERR;
      RECT c;
      GetClientRect(h, &c);
      auto* r = reinterpret_cast<RECT*>(lp);
      *r = RECT{0, (idx - s->top) * s->itemHeight, c.right, (idx - s->top + 1) * s->itemHeight};
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      int y = YOf(lp);
      RECT c;
      GetClientRect(h, &c);
      // The low word returns the nearest item and the high word is 1 if the point is outside. With
      // 4 items, top 2 and rows of 13, y = 30 gives row 4, which is clamped to 3 and flagged as
      // outside.
      int i = s->top + std::max(0, y) / s->itemHeight;
      bool outside = XOf(lp) < 0 || XOf(lp) >= c.right || y < 0 || y >= c.bottom || i >= s->items.Count();
      if (s->items.Count() == 0) return MAKELONG(0, 1);
      i = std::min(i, s->items.Count() - 1);
      return MAKELONG(i, outside ? 1 : 0);
    }
    case LB_GETCARETINDEX:
      return Multi(h) ? s->caret : s->cur;
    case LB_SETCARETINDEX:
      if (!s->items.Valid(idx)) return LB_ERR;
      s->caret = idx;
      ShowItem(h, s, idx);
      return 0;
    case LB_GETANCHORINDEX:
      return s->anchor;
    case LB_SETANCHORINDEX:
      if (!s->items.Valid(idx)) return LB_ERR;
      s->anchor = idx;
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(h);
      Choose(h, s, ItemAt(h, s, YOf(lp)), false);
      return 0;
    case WM_LBUTTONDBLCLK: {
      // The selection is not changed here; that is left to the button-down message, which comes
      // before the double click.
      int i = ItemAt(h, s, YOf(lp));
      if (i >= 0 && (Style(h) & LBS_NOTIFY)) Command(h, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN: {
      // Moves start from the caret in multiple selection and from cur otherwise. From -1, down
      // goes to 0. With 6 items and a page of 4, page down from 3 stops at 5.
      int at = Multi(h) ? s->caret : s->cur;
      int n = s->items.Count(), page = PerPage(h, s), to = at;
      switch (wp) {
        case VK_UP: to = std::max(0, at - 1); break;
        case VK_DOWN: to = std::min(n - 1, at + 1); break;
        case VK_PRIOR: to = std::max(0, at - page); break;
        case VK_NEXT: to = std::min(n - 1, at + page); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_SPACE:
          if (Multi(h) && at >= 0) Choose(h, s, at, true);
          return 0;
        default: return 0;
      }
      // Stops at the ends of the list without notifying again. In an empty list down, page down
      // and end give -1 and also stop here.
      if (to < 0 || to == at) return 0;
      // With LBS_MULTIPLESEL the arrows move just the caret and the space key toggles; in the
      // other modes moving also selects.
      if (Style(h) & LBS_MULTIPLESEL) {
        s->caret = to;
        ShowItem(h, s, to);
      } else {
        Choose(h, s, to, false);
      }
      return 0;
    }
    case WM_SETFOCUS:
      Command(h, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Command(h, LBN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
      if (OwnerDrawn(h)) {
        RECT c;
        GetClientRect(h, &c);
        bool focused = GetFocus() == h;
        int focus = Multi(h) ? s->caret : s->cur;
        // Goes on until a row would start below the client area, so a partly visible last row is
        // still drawn.
        for (int i = s->top; i < s->items.Count() && (i - s->top) * s->itemHeight < c.bottom; ++i) {
          RECT r{0, (i - s->top) * s->itemHeight, c.right, (i - s->top + 1) * s->itemHeight};
          UINT state = (s->items.At(i).selected ? ODS_SELECTED : 0) | (focused && i == focus ? ODS_FOCUS : 0);
          DrawItem(h, ODT_LISTBOX, i, ODA_DRAWENTIRE, state, r, s->items.At(i).data);
        }
        // Without this the update region would stay set and the system would keep sending
        // WM_PAINT, as this branch does not call BeginPaint.
        ValidateRect(h, nullptr);
        return 0;
      }
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl
