// List view input: clicks and their NM_* notices, selection with ctrl and
// shift, check boxes, keys with LVN_KEYDOWN, label editing, and the header
// ("SysHeader32", id 0) whose HDN_* notices reach the list view's parent.
#include "ctl_listview.h"

namespace win32::ctl {
namespace {

// Turns mouse, key and scroll messages into item state changes, notices and scrolling, and runs
// the label editor and the column header. ListViewInput hit-tests the point, then ClickSelect or
// KeyMove changes the selection around s->mark, the fixed end of a shift range. A button press
// sets a pending flag, and the click notice goes out only on a release that finds it set.
// EditLabel records the one open editor in s->edit and s->editItem, and EndLabelEdit clears them
// before it notifies. HeaderProc keeps only its drag state and works on the columns in the list's
// LvState.
UINT KeyFlags() {
  return (KeyDown(VK_MENU) ? LVKF_ALT : 0) | (KeyDown(VK_CONTROL) ? LVKF_CONTROL : 0) |
         (KeyDown(VK_SHIFT) ? LVKF_SHIFT : 0);
}

// Hit-tests again, so the notice names the item under pt now, which after a drag can differ from
// the one pressed. On empty space it is still sent, with item -1 and lParam 0.
LRESULT NotifyActivate(HWND h, LvState* s, UINT code, POINT pt) {
  LVHITTESTINFO hi{pt, 0, -1, 0};
  HitTest(h, s, &hi, true);
  NMITEMACTIVATE nm{};
  nm.iItem = hi.iItem;
  nm.iSubItem = hi.iSubItem;
  nm.ptAction = pt;
  nm.lParam = Valid(s, hi.iItem) ? s->items[static_cast<size_t>(hi.iItem)].param : 0;
  nm.uKeyFlags = KeyFlags();
  return Notify(h, &nm.hdr, code);
}

// The state image index sits in bits 12 to 15, so state 0x2000 gives 2. The index i must be valid.
int CheckOf(const LvState* s, int i) { return static_cast<int>((s->items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) >> 12); }

void ToggleCheck(HWND h, LvState* s, int i) {
  if (!Valid(s, i) || !(s->exStyle & LVS_EX_CHECKBOXES)) return;
  // Image 2 is checked and 1 is unchecked; an item with no state image yet (0) becomes checked.
  SetItemState(h, s, i, INDEXTOSTATEIMAGEMASK(CheckOf(s, i) == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Both ends are included and may come in either order. Items outside the range are deselected
// unless keepOthers is set.
void SelectRange(HWND h, LvState* s, int a, int b, bool keepOthers) {
  if (a > b) std::swap(a, b);
  for (int k = 0; k < Count(s); ++k) {
    bool in = k >= a && k <= b;
    if (in) SetItemState(h, s, k, LVIS_SELECTED, LVIS_SELECTED);
    else if (!keepOthers) SetItemState(h, s, k, 0, LVIS_SELECTED);
  }
}

// A click on item i (or on nothing) with the modifier keys held now.
void ClickSelect(HWND h, LvState* s, int i, bool right) {
  bool single = (Style(h) & LVS_SINGLESEL) != 0;
  // A single-selection list ignores both modifiers, so every click there is a plain one.
  bool ctrl = !single && KeyDown(VK_CONTROL), shift = !single && KeyDown(VK_SHIFT);
  if (!Valid(s, i)) {
    // With ctrl or shift held, a click that misses the items leaves the selection alone.
    if (!ctrl && !shift) SelectOnly(h, s, -1);
    return;
  }
  bool selected = (s->items[static_cast<size_t>(i)].state & LVIS_SELECTED) != 0;
  if (right) {
    // A right click inside a multiple selection keeps it, so a context menu can apply to all of
    // it.
    if (!selected) SelectOnly(h, s, i);
  } else if (shift && Valid(s, s->mark)) {
    // The mark stays put, so ranges pivot on it: with mark 3, shift-clicking 7 and then 5 selects
    // 3 to 7, then 3 to 5. Holding ctrl as well keeps the items outside the range.
    SelectRange(h, s, s->mark, i, ctrl);
  } else if (ctrl) {
    SetItemState(h, s, i, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    s->mark = i;
  } else {
    SelectOnly(h, s, i);
    s->mark = i;
  }
  FocusItem(h, s, i);
}

int Focused(const LvState* s) {
  for (int i = 0; i < Count(s); ++i)
    if (s->items[static_cast<size_t>(i)].state & LVIS_FOCUSED) return i;
  return -1;
}

// An index outside the list is ignored, which covers End on an empty list, where to is -1. With
// ctrl alone just the focus moves, and selection and mark stay.
void KeyMove(HWND h, LvState* s, int to) {
  if (!Valid(s, to)) return;
  bool single = (Style(h) & LVS_SINGLESEL) != 0;
  if (!single && KeyDown(VK_SHIFT) && Valid(s, s->mark)) {
    SelectRange(h, s, s->mark, to, false);
  } else if (single || !KeyDown(VK_CONTROL)) {
    SelectOnly(h, s, to);
    s->mark = to;
  }
  FocusItem(h, s, to);
  EnsureVisible(h, s, to);
}

// The label editor: an "EDIT" child whose Enter, Esc and focus loss end the edit.
LRESULT CALLBACK LabelEditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND list = GetParent(e);
  LvState* s = list ? Lv(list) : nullptr;
  // False once EndLabelEdit has cleared s->edit, so the messages sent while the editor is being
  // destroyed cannot end the edit twice.
  if (s && s->edit == e) {
    switch (msg) {
      case WM_GETDLGCODE:
        // Claims Enter and Esc, which a dialog would otherwise take for its default and cancel
        // buttons.
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
      case WM_KEYDOWN:
        if (wp == VK_RETURN || wp == VK_ESCAPE) {
          EndLabelEdit(list, s, wp == VK_RETURN);
          // The editor is already destroyed here, so the message must not go on to EditProc.
          return 0;
        }
        break;
      case WM_CHAR:
        if (wp == '\r' || wp == 0x1B) return 0;
        break;
      case WM_KILLFOCUS:
        // EditProc has to run first, while the window still exists. Losing the focus commits the
        // text.
        EditProc(e, msg, wp, lp);
        EndLabelEdit(list, s, true);
        return 0;
    }
  }
  return EditProc(e, msg, wp, lp);
}

// ---- The header.

struct HeaderState {
  int tracking = -1;  // column whose divider is being dragged
  int pressed = -1;   // column pressed for a click
  int startX = 0, startWidth = 0;
};

// Only a list view parent has an LvState to read; under another parent the header falls back to
// default handling.
LvState* ListOf(HWND header) {
  HWND list = GetParent(header);
  return list && CompareNoCase(ClassNameOf(list), WC_LISTVIEW) == 0 ? Lv(list) : nullptr;
}

LRESULT HeaderNotify(HWND header, UINT code, int item, HDITEM* hi = nullptr) {
  NMHEADER nh{};
  nh.iItem = item;
  nh.pitem = hi;
  return NotifyFrom(header, GetParent(header), &nh.hdr, code);  // the list passes it on
}

// Column whose right edge is within 3 pixels of x, else -1; *over gets the column under x.
int DividerAt(LvState* s, int x, int* over) {
  *over = -1;
  for (size_t c = 0; c < s->cols.size(); ++c) {
    int left = ColumnLeft(s, static_cast<int>(c)), right = left + s->cols[c].width;
    if (x >= left && x < right) *over = static_cast<int>(c);
  }
  // Goes from right to left so that a zero-width column can be dragged open: with widths 50, 0,
  // 60, x = 51 finds column 1, not column 0, whose edge is at the same place.
  for (size_t c = s->cols.size(); c-- > 0;) {
    int right = ColumnLeft(s, static_cast<int>(c)) + s->cols[c].width;
    if (x >= right - 3 && x <= right + 3) return static_cast<int>(c);
  }
  return -1;
}

}  // namespace

HWND EditLabel(HWND h, LvState* s, int i) {
  // A second edit cancels the first, even when i turns out to be invalid.
  if (s->edit) EndLabelEdit(h, s, false);
  if (!Valid(s, i)) return nullptr;
  NMLVDISPINFO di{};
  std::string text = ItemText(h, s, i, 0);
  di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  di.item.iItem = i;
  di.item.pszText = text.data();
  di.item.cchTextMax = static_cast<int>(text.size()) + 1;
  di.item.lParam = s->items[static_cast<size_t>(i)].param;
  di.item.state = s->items[static_cast<size_t>(i)].state;
  // A nonzero answer refuses the edit. The index is checked again because the handler may have
  // removed items.
  if (Notify(h, &di.hdr, LVN_BEGINLABELEDIT) || !Valid(s, i)) return nullptr;
  RECT r;
  ItemRect(h, s, i, LVIR_LABEL, &r);
  // The minimum of 40 by 16 keeps the editor usable when the label rectangle is narrow or even
  // inverted.
  HWND e = CreateWindowEx(0, WC_EDIT, text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                          std::max<int>(r.right - r.left, 40), std::max<int>(r.bottom - r.top, 16), h, nullptr, nullptr,
                          nullptr);
  if (!e) return nullptr;
  SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LabelEditProc));
  // Set before the editor gets the focus, because LabelEditProc acts only for the window stored
  // here.
  s->edit = e;
  s->editItem = i;
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 0, -1);
  return e;
}

void EndLabelEdit(HWND h, LvState* s, bool commit) {
  HWND e = s->edit;
  int i = s->editItem;
  if (!e) return;
  // Cleared before the notice and the focus change, since both can lead back here; the nested call
  // then finds no editor and returns.
  s->edit = nullptr;
  s->editItem = -1;
  std::string text = WindowText(e);
  if (Valid(s, i)) {
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = i;
    // A null text tells the parent that the edit was cancelled.
    di.item.pszText = commit ? text.data() : nullptr;
    di.item.cchTextMax = static_cast<int>(text.size()) + 1;
    di.item.lParam = s->items[static_cast<size_t>(i)].param;
    // The new text is stored only if the parent accepts it with a nonzero answer and the item
    // still exists.
    if (Notify(h, &di.hdr, LVN_ENDLABELEDIT) && commit && Valid(s, i)) {
      LVITEM li{};
      li.mask = LVIF_TEXT;
      li.iItem = i;
      li.pszText = text.data();
      SendMessage(h, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&li));
    }
  }
  // Moves the focus only if the editor still has it, so a window the user has just clicked keeps
  // its focus.
  if (GetFocus() == e) SetFocus(h);
  DestroyWindow(e);
}

LRESULT ListViewInput(HWND h, LvState* s, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  *handled = true;
  POINT pt{XOf(lp), YOf(lp)};
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      bool right = msg == WM_RBUTTONDOWN;
      SetFocus(h);
      // SetFocus has normally committed the edit already through the editor's focus loss; this
      // catches an editor that did not have the focus.
      if (s->edit) EndLabelEdit(h, s, true);
      LVHITTESTINFO hi{pt, 0, -1, 0};
      int i = HitTest(h, s, &hi, false);
      // A press on the check box toggles it and leaves selection, focus and mark alone.
      if (!right && i >= 0 && (hi.flags & LVHT_ONITEMSTATEICON) && (s->exStyle & LVS_EX_CHECKBOXES)) ToggleCheck(h, s, i);
      else ClickSelect(h, s, i, right);
      // With the capture, the release arrives here even when the mouse has left the window.
      SetCapture(h);
      (right ? s->rightPending : s->clickPending) = true;
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      bool right = msg == WM_RBUTTONUP;
      bool& pending = right ? s->rightPending : s->clickPending;
      if (GetCapture() == h) ReleaseCapture();
      // The second release of a double click ends here, because the double-click message sets no
      // pending flag; the pair yields one click notice and one double-click notice.
      if (!pending) return 0;
      pending = false;
      NotifyActivate(h, s, right ? NM_RCLICK : NM_CLICK, pt);
      if (right) {
        POINT screen = pt;
        ClientToScreen(h, &screen);
        SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(screen.x, screen.y));
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      bool right = msg == WM_RBUTTONDBLCLK;
      LVHITTESTINFO hi{pt, 0, -1, 0};
      int i = HitTest(h, s, &hi, false);
      // The second of two quick presses arrives as a double click, so it toggles here to make both
      // count.
      if (!right && i >= 0 && (hi.flags & LVHT_ONITEMSTATEICON)) ToggleCheck(h, s, i);
      NotifyActivate(h, s, right ? NM_RDBLCLK : NM_DBLCLK, pt);
      if (!right && i >= 0) NotifyActivate(h, s, LVN_ITEMACTIVATE, pt);
      return 0;
    }
    case WM_KEYDOWN: {
      NMLVKEYDOWN kd{};
      kd.wVKey = static_cast<WORD>(wp);
      Notify(h, &kd.hdr, LVN_KEYDOWN);
      // Read after the notice, so that changes made by its handler are taken into account.
      int f = Focused(s), n = Count(s), per = PerPage(h, s);
      bool rows = View(h) != LVS_ICON;
      RECT client;
      GetClientRect(h, &client);
      // Up and down move by one line of cells in icon view: from item 7 of 10 at 4 per row, down
      // aims at 11 and stops at 9.
      int step = rows ? 1 : std::max(1, static_cast<int>(client.right) / kIconSpacingX);
      switch (wp) {
        case VK_DOWN: KeyMove(h, s, f < 0 ? 0 : std::min(n - 1, f + step)); break;
        case VK_UP: KeyMove(h, s, f < 0 ? 0 : std::max(0, f - step)); break;
        case VK_RIGHT: if (!rows) KeyMove(h, s, std::min(n - 1, f + 1)); break;
        case VK_LEFT: if (!rows) KeyMove(h, s, std::max(0, f - 1)); break;
        case VK_HOME: KeyMove(h, s, 0); break;
        case VK_END: KeyMove(h, s, n - 1); break;
        case VK_NEXT: KeyMove(h, s, std::min(n - 1, std::max(0, f) + per)); break;
        case VK_PRIOR: KeyMove(h, s, std::max(0, f - per)); break;
        case VK_SPACE:
          if (Valid(s, f)) {
            ToggleCheck(h, s, f);
            SetItemState(h, s, f, LVIS_SELECTED, LVIS_SELECTED);
          }
          break;
        case VK_F2:
          if ((Style(h) & LVS_EDITLABELS) && Valid(s, f)) EditLabel(h, s, f);
          break;
        case VK_RETURN: {
          NMHDR hdr{};
          Notify(h, &hdr, NM_RETURN);
          // Checked after NM_RETURN, whose handler may have shortened the list.
          if (Valid(s, f)) {
            NMITEMACTIVATE nm{};
            nm.iItem = f;
            nm.lParam = s->items[static_cast<size_t>(f)].param;
            Notify(h, &nm.hdr, LVN_ITEMACTIVATE);
          }
          break;
        }
      }
      return 0;
    }
    case WM_SETFOCUS: {
      NMHDR hdr{};
      Notify(h, &hdr, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      NMHDR hdr{};
      Notify(h, &hdr, NM_KILLFOCUS);
      return 0;
    }
    case WM_NOTIFY: {
      // The header's notices go on to the parent; a click on a column becomes LVN_COLUMNCLICK.
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr && hdr->hwndFrom == s->header) {
        // The answer goes back to the header, so the parent can refuse HDN_BEGINTRACK.
        LRESULT r = SendMessage(NotifyTarget(h), WM_NOTIFY, wp, lp);
        return r;
      }
      *handled = false;
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEWHEEL: {
      // Turning the wheel up is positive and must scroll towards the start, hence the minus sign
      // below. Less than a full notch is dropped.
      int notches = static_cast<short>(HIWORD(wp)) / WHEEL_DELTA;
      int unit = View(h) == LVS_ICON ? kIconSpacingY : RowHeight(h, s);
      if (notches) ScrollBy(h, s, 0, -notches * 3 * unit);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      int code = LOWORD(wp);
      bool vert = msg == WM_VSCROLL;
      int unit = vert ? RowHeight(h, s) : 8;
      int pagePx = vert ? PerPage(h, s) * unit : 64;
      int d = 0;
      switch (code) {
        case SB_LINEDOWN: d = unit; break;
        case SB_LINEUP: d = -unit; break;
        case SB_PAGEDOWN: d = pagePx; break;
        case SB_PAGEUP: d = -pagePx; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          d = vert ? (static_cast<int>(HIWORD(wp)) - s->top) * unit : static_cast<int>(HIWORD(wp)) - s->scrollX;
          break;
      }
      if (d) ScrollBy(h, s, vert ? 0 : d, vert ? d : 0);
      return 0;
    }
  }
  *handled = false;
  return 0;
}

LRESULT CALLBACK HeaderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) MakeState<HeaderState>(h);
  auto* hs = StateOf<HeaderState>(h);
  LvState* s = ListOf(h);
  if (!hs || !s) {
    // The state is freed even when the list can no longer be found.
    if (msg == WM_NCDESTROY) FreeState<HeaderState>(h);
    return DefWindowProc(h, msg, wp, lp);
  }
  HWND list = GetParent(h);
  switch (msg) {
    case WM_NCDESTROY:
      FreeState<HeaderState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case HDM_GETITEMCOUNT:
      return static_cast<LRESULT>(s->cols.size());
    case HDM_GETITEM: {
      auto* hi = reinterpret_cast<HDITEM*>(lp);
      if (!hi || wp >= s->cols.size()) return FALSE;
      const LvColumn& c = s->cols[wp];
      if (hi->mask & HDI_WIDTH) hi->cxy = c.width;
      if (hi->mask & HDI_TEXT) CopyOut(c.text, hi->pszText, hi->cchTextMax > 0 ? hi->cchTextMax : -1);
      if (hi->mask & HDI_FORMAT) hi->fmt = c.fmt;
      if (hi->mask & HDI_IMAGE) hi->iImage = c.image;
      if (hi->mask & HDI_ORDER) hi->iOrder = c.order;
      return TRUE;
    }
    case HDM_SETITEM: {
      auto* hi = reinterpret_cast<HDITEM*>(lp);
      if (!hi || wp >= s->cols.size()) return FALSE;
      LvColumn& c = s->cols[wp];
      if (hi->mask & HDI_TEXT) c.text = hi->pszText ? hi->pszText : "";
      if (hi->mask & HDI_FORMAT) c.fmt = hi->fmt;
      if (hi->mask & HDI_IMAGE) c.image = hi->iImage;
      // Comes last because it returns the result of SetColumnWidth; the other fields are stored by
      // then.
      if (hi->mask & HDI_WIDTH) return SetColumnWidth(list, s, static_cast<int>(wp), hi->cxy);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      int x = XOf(lp), over;
      int d = DividerAt(s, x, &over);
      SetCapture(h);
      if (d >= 0) {
        HDITEM hi{HDI_WIDTH, s->cols[static_cast<size_t>(d)].width, nullptr, nullptr, 0, 0, 0, 0, 0};
        // A nonzero answer refuses the drag, so the capture is released and no tracking starts.
        if (HeaderNotify(h, HDN_BEGINTRACK, d, &hi)) {
          ReleaseCapture();
          return 0;
        }
        hs->tracking = d;
        hs->startX = x;
        hs->startWidth = s->cols[static_cast<size_t>(d)].width;
      } else {
        hs->pressed = over;
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      // Measured from the start of the drag, so nothing accumulates: width 100 pressed at x = 98
      // and moved to 120 gives 122. Dragging past the left edge stops at 0.
      if (hs->tracking >= 0) SetColumnWidth(list, s, hs->tracking, std::max(0, hs->startWidth + XOf(lp) - hs->startX));
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() == h) ReleaseCapture();
      if (hs->tracking >= 0) {
        int c = hs->tracking;
        hs->tracking = -1;
        HDITEM hi{HDI_WIDTH, s->cols[static_cast<size_t>(c)].width, nullptr, nullptr, 0, 0, 0, 0, 0};
        HeaderNotify(h, HDN_ENDTRACK, c, &hi);
        return 0;
      }
      int over;
      DividerAt(s, XOf(lp), &over);
      // A press counts as a click only if it is released over the same column; a press beyond the
      // last column stored -1 and never does.
      if (hs->pressed >= 0 && over == hs->pressed) {
        HeaderNotify(h, HDN_ITEMCLICK, over);
        // LVS_NOSORTHEADER silences this notice but not HDN_ITEMCLICK.
        if (!(Style(list) & LVS_NOSORTHEADER)) NotifyLv(list, LVN_COLUMNCLICK, -1, over);
      }
      hs->pressed = -1;
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      int over;
      int d = DividerAt(s, XOf(lp), &over);
      if (d >= 0) HeaderNotify(h, HDN_DIVIDERDBLCLICK, d);
      else if (over >= 0) HeaderNotify(h, HDN_ITEMDBLCLICK, over);
      return 0;
    }
    case WM_PAINT:
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl
