// "COMBOBOX": simple, drop-down (with an "EDIT" part, id 1001) and drop-list
// combo boxes; the list, the selection, the dropped state and CBN_* notices.
#include <cstring>

#include "ctl_combo.h"
#include "ctl_ownerdraw.h"
#include "win32/input.h"
#include "win32/metrics.h"

namespace win32::ctl {
namespace {

// Runs the COMBOBOX window class: ComboProc holds the items and the selection in a ComboState, and
// hands the display of a dropped list to the ComboLBox popup functions. A user's choice goes
// through Pick, which calls Select to update the field and then sends the notices, whereas program
// messages such as CB_SETCURSEL call Select directly and send no CBN_SELCHANGE. Drop opens and
// closes the list and holds the mouse capture in between, so clicks anywhere arrive at the combo.
// Where there is an edit part it has the focus, and ComboEditProc passes the list keys back.
constexpr int kFieldHeight = kComboFieldHeight;
constexpr int kItemHeight = kComboItemHeight;

// The drop button is as wide as a scroll bar; the field (and the edit part) takes the rest.
int FieldWidth(HWND h, int width) {
  return (Style(h) & 3) == CBS_SIMPLE ? width : std::max(0, width - GetSystemMetrics(SM_CXVSCROLL));
}

// The three kinds are the values 1, 2 and 3, and CBS_DROPDOWNLIST has the bits of both others, so
// the result must be compared as a whole.
DWORD Kind(HWND h) { return Style(h) & 3; }

// Puts the text in both the edit part and the combo's own window text, so either can be read. The
// syncing flag stops the edit's EN_CHANGE and EN_UPDATE from reaching the parent as if the user
// had typed.
void SetFieldText(HWND h, ComboState* s, const std::string& t) {
  s->syncing = true;
  if (s->edit) SetWindowText(s->edit, t.c_str());
  DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
  s->syncing = false;
  InvalidateRect(h, nullptr, FALSE);
}

// An index outside the items clears the selection and empties the field. No notice is sent from
// here; Pick adds those for choices made by the user.
void Select(HWND h, ComboState* s, int i) {
  s->cur = s->items.Valid(i) ? i : -1;
  SetFieldText(h, s, s->cur >= 0 ? s->items.At(s->cur).text : std::string());
  // Selects the whole text of the edit, so that typing replaces it.
  if (s->edit && s->cur >= 0) SendMessage(s->edit, EM_SETSEL, 0, -1);
}

// Does nothing for a simple combo or when the list is already in the wanted state, so callers can
// close it without checking first.
void Drop(HWND h, ComboState* s, bool show) {
  if (Kind(h) == CBS_SIMPLE || s->dropped == show) return;
  if (show) {
    // Sent before anything is shown, so a parent that fills the list in its handler has its items
    // counted when the popup is sized.
    Command(h, CBN_DROPDOWN);
    s->dropped = true;
    s->hot = s->cur;
    ShowComboItem(s, s->cur);
    ShowComboList(h, s, true);
    SetCapture(h);
  } else {
    // Cleared before the capture is released; WM_CAPTURECHANGED then sees a closed list and does
    // not send CBN_CLOSEUP a second time.
    s->dropped = false;
    ShowComboList(h, s, false);
    if (GetCapture() == h) ReleaseCapture();
    Command(h, CBN_CLOSEUP);
  }
  InvalidateRect(h, nullptr, FALSE);
}

// The items changed: a dropped list takes their new number and rows.
void ItemsChanged(HWND h, ComboState* s) {
  if (s->dropped) ShowComboList(h, s, true);
}

// The highlight of the dropped list moves to item i.
void Hover(ComboState* s, int i) {
  // Mouse moves within one row end here without a repaint.
  if (i == s->hot) return;
  s->hot = i;
  if (s->list) InvalidateRect(s->list, nullptr, FALSE);
}

// The user picked item i (from the list or with keys).
void Pick(HWND h, ComboState* s, int i) {
  if (!s->items.Valid(i)) return;
  // Compared before Select overwrites cur. Picking the current item again sends no CBN_SELCHANGE
  // but still closes a dropped list with CBN_SELENDOK.
  bool changed = i != s->cur;
  Select(h, s, i);
  if (changed) Command(h, CBN_SELCHANGE);
  if (s->dropped) {
    Command(h, CBN_SELENDOK);
    Drop(h, s, false);
  }
}

// The always shown list of a simple combo, below its field.
int ListItemAt(ComboState* s, int y) {
  if (y < kFieldHeight) return -1;
  // With the field 21 high, rows of 13 and top = 2, y = 50 gives 2 + 29 / 13 = item 4. A point in
  // the field or below the last item gives -1.
  int i = s->top + (y - kFieldHeight) / s->itemHeight;
  return s->items.Valid(i) ? i : -1;
}

// The edit part leaves the list keys to its combo box.
LRESULT CALLBACK ComboEditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND combo = GetParent(e);
  auto* s = combo ? StateOf<ComboState>(combo) : nullptr;
  if (s && s->edit == e) {
    // Up, Down and F4 belong to the combo at any time. Enter, Escape and the page keys do so only
    // while the list is dropped; otherwise the edit handles them.
    bool listKey = wp == VK_UP || wp == VK_DOWN || wp == VK_F4 ||
                   (s->dropped && (wp == VK_RETURN || wp == VK_ESCAPE || wp == VK_PRIOR || wp == VK_NEXT));
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && listKey) return SendMessage(combo, msg, wp, lp);
    if (msg == WM_MOUSEWHEEL && s->dropped) return SendMessage(combo, msg, wp, lp);
    // Claims all keys while the list is dropped, or a dialog would use Enter and Escape for its
    // default and cancel buttons.
    if (msg == WM_GETDLGCODE && s->dropped) return EditProc(e, msg, wp, lp) | DLGC_WANTALLKEYS;
  }
  return EditProc(e, msg, wp, lp);
}

// Keeps cur on the same item after item i is gone: with cur = 5, deleting 2 makes it 4, and
// deleting 5 leaves no selection.
void Removed(ComboState* s, int i) {
  if (s->cur == i) s->cur = -1;
  else if (s->cur > i) --s->cur;
}

}  // namespace

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    MakeState<ComboState>(h);
    // WS_VSCROLL and WS_HSCROLL are the list's: the combo's own window keeps its whole width.
    SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(Style(h) & ~(WS_VSCROLL | WS_HSCROLL)));
  }
  auto* s = StateOf<ComboState>(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  // Both parameters are decoded for every message, but idx and str mean something only where the
  // message defines them so. A null lParam reads as an empty string.
  int idx = static_cast<int>(wp);
  LPCSTR str = lp ? reinterpret_cast<LPCSTR>(lp) : "";
  switch (msg) {
    case WM_DESTROY:
      // The popup is owned by the top-level window and is not a child of the combo, so it would
      // outlive the combo unless destroyed here. Its scroll bar is its child and goes with it.
      if (s->list) DestroyWindow(s->list);
      s->list = s->bar = nullptr;
      return DefControlProc(h, msg, wp, lp);
    case WM_NCDESTROY:
      FreeState<ComboState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
      RECT r;
      GetClientRect(h, &r);
      if (Kind(h) != CBS_SIMPLE) {
        // The height given at creation covers field and list together: 121 leaves a dropHeight of
        // 100, and the window itself shrinks to the 21 of its field.
        s->dropHeight = std::max(0, cs->cy - kFieldHeight);
        SetWindowPos(h, nullptr, 0, 0, cs->cx, kFieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (OwnerDrawn(h)) {
        MeasureItem(h, ODT_COMBOBOX, -1, kFieldHeight);  // the field keeps this layer's fixed height
        s->itemHeight = MeasureItem(h, ODT_COMBOBOX, 0, kItemHeight);
      }
      if (Kind(h) != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | ((Style(h) & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
                   ((Style(h) & CBS_UPPERCASE) ? ES_UPPERCASE : 0) | ((Style(h) & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
        int w = FieldWidth(h, r.right);
        s->edit = CreateWindowEx(0, WC_EDIT, cs->lpszName, es, 0, 0, w, kFieldHeight, h,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(IDC_COMBO_EDIT)), cs->hInstance, nullptr);
        // Returning -1 from WM_CREATE makes the creation of the combo fail.
        if (!s->edit) return -1;
        // The edit is created with its class procedure and only then switched to ComboEditProc.
        // Notices it sends during creation find s->edit still null and are not treated as typing.
        SetWindowLongPtr(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc));
      }
      return 0;
    }
    case WM_SETTEXT:
      if (Kind(h) == CBS_DROPDOWNLIST) {
        // A drop-list can show only one of its items, so a text that matches none is refused and
        // the selection stays.
        int i = s->items.Find(-1, str, true);
        if (i < 0) return CB_ERR;
        Select(h, s, i);
        return TRUE;
      }
      SetFieldText(h, s, str);
      return TRUE;
    case WM_COMMAND:
      if (s->edit && reinterpret_cast<HWND>(lp) == s->edit) {
        switch (HIWORD(wp)) {
          case EN_CHANGE:
            // The combo's own text is updated before the parent is told, so a handler that reads
            // it gets what was just typed.
            if (!s->syncing) {
              std::string t = WindowText(s->edit);
              DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
              Command(h, CBN_EDITCHANGE);
            }
            break;
          case EN_UPDATE:
            if (!s->syncing) Command(h, CBN_EDITUPDATE);
            break;
          case EN_SETFOCUS: Command(h, CBN_SETFOCUS); break;
          case EN_KILLFOCUS:
            // Closing comes first, so the parent receives CBN_CLOSEUP before CBN_KILLFOCUS.
            Drop(h, s, false);
            Command(h, CBN_KILLFOCUS);
            break;
        }
        return 0;
      }
      break;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      int at;
      if (DataItems(h)) {
        // An owner-drawn list without strings keeps lParam as the item's data.
        at = msg == CB_INSERTSTRING ? idx : (Style(h) & CBS_SORT) ? SortedPlace(h, ODT_COMBOBOX, s->items, static_cast<ULONG_PTR>(lp))
                                                                  : -1;
        at = s->items.Insert(at, "");
        if (at >= 0) s->items.At(at).data = static_cast<ULONG_PTR>(lp);
      } else {
        // CBS_SORT counts only for CB_ADDSTRING; CB_INSERTSTRING puts the item where it is told.
        at = msg == CB_ADDSTRING ? s->items.Add(str, (Style(h) & CBS_SORT) != 0) : s->items.Insert(idx, str);
      }
      if (at < 0) return CB_ERR;
      // An item inserted at or before the selected one pushes it down: with cur = 3, inserting at
      // 2 makes it 4. No selection is -1 and stays so, since at is not negative here.
      if (s->cur >= at) ++s->cur;
      if (s->hot >= at) ++s->hot;
      ItemsChanged(h, s);
      return at;
    }
    case CB_DELETESTRING:
      if (!s->items.Valid(idx)) return CB_ERR;
      s->items.Delete(idx);
      Removed(s, idx);
      // The highlight follows its item just as the selection does in Removed.
      if (s->hot == idx) s->hot = -1;
      else if (s->hot > idx) --s->hot;
      ItemsChanged(h, s);
      return s->items.Count();
    case CB_RESETCONTENT:
      s->items.Clear();
      // The indexes are reset before the list is shown again, since they would point past the
      // emptied items.
      s->cur = s->hot = -1;
      s->top = 0;
      SetFieldText(h, s, "");
      ItemsChanged(h, s);
      return CB_OKAY;
    case CB_GETCOUNT:
      return s->items.Count();
    case CB_GETCURSEL:
      return s->cur;
    case CB_SETCURSEL:
      Select(h, s, idx);
      // Clearing the selection with -1 also returns CB_ERR.
      return s->cur >= 0 ? s->cur : CB_ERR;
    case CB_GETLBTEXT:
      if (!s->items.Valid(idx)) return CB_ERR;
      if (DataItems(h)) {
        // The item has no string, so the caller's buffer receives the data value itself and must
        // have room for a ULONG_PTR.
        if (lp) std::memcpy(reinterpret_cast<void*>(lp), &s->items.At(idx).data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
      }
      return CopyOut(s->items.At(idx).text, reinterpret_cast<LPSTR>(lp), 0);
    case CB_GETLBTEXTLEN:
      if (!s->items.Valid(idx)) return CB_ERR;
      return DataItems(h) ? static_cast<LRESULT>(sizeof(ULONG_PTR)) : static_cast<LRESULT>(s->items.At(idx).text.size());
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      // For items without strings lParam is the value to look for and is not read as text.
      int i = DataItems(h) ? s->items.FindData(idx, static_cast<ULONG_PTR>(lp))
                           : s->items.Find(idx, str, msg == CB_FINDSTRINGEXACT);
      return i < 0 ? CB_ERR : i;
    }
    case CB_SELECTSTRING: {
      int i = DataItems(h) ? s->items.FindData(idx, static_cast<ULONG_PTR>(lp)) : s->items.Find(idx, str, false);
      if (i < 0) return CB_ERR;
      Select(h, s, i);
      return i;
    }
    case CB_SETITEMDATA:
      if (!s->items.Valid(idx)) return CB_ERR;
      s->items.At(idx).data = static_cast<ULONG_PTR>(lp);
      return CB_OKAY;
    case CB_GETITEMDATA:
      return s->items.Valid(idx) ? static_cast<LRESULT>(s->items.At(idx).data) : CB_ERR;
    case CB_SHOWDROPDOWN:
      Drop(h, s, wp != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lp) return CB_ERR;
      auto* r = reinterpret_cast<RECT*>(lp);
      GetWindowRect(h, r);
      // The dropped list is at least as wide as the combo: a combo 100 wide with droppedWidth 150
      // reports 150, while a setting of 80 changes nothing.
      if (s->droppedWidth > r->right - r->left) r->right = r->left + s->droppedWidth;
      r->bottom += s->dropHeight;
      return TRUE;
    }
    case CB_LIMITTEXT:
      if (s->edit) SendMessage(s->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!s->edit) return CB_ERR;
      return SendMessage(s->edit, EM_GETSEL, wp, lp);
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      SendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(XOf(lp)), YOf(lp));
      return TRUE;
    case CB_SETITEMHEIGHT:
      // Heights from 1 to 255 are accepted. An idx of -1 means the field, whose height is fixed,
      // so the call succeeds and changes nothing; any other index sets the one height that all
      // rows share.
      if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return CB_ERR;
      if (idx >= 0) s->itemHeight = LOWORD(lp);
      ItemsChanged(h, s);
      return 0;
    case CB_GETITEMHEIGHT:
      return idx == -1 ? kFieldHeight - 6 : s->itemHeight;
    case CB_SETEXTENDEDUI:
      s->extendedUI = wp != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return s->extendedUI;
    case CB_GETTOPINDEX:
      return s->top;
    case CB_SETTOPINDEX:
      if (!s->items.Valid(idx)) return CB_ERR;
      ScrollComboList(s, idx);
      return CB_OKAY;
    case CB_SETMINVISIBLE:
      if (idx < 1) return FALSE;
      s->minVisible = idx;
      ItemsChanged(h, s);
      return TRUE;
    case CB_GETMINVISIBLE:
      // Without a set minimum it is what fits: a dropHeight of 100 with rows of 13 gives 98 / 13 =
      // 7.
      return s->minVisible > 0 ? s->minVisible : std::max(1, (s->dropHeight - 2) / s->itemHeight);
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lp);
      if (!info) return FALSE;
      RECT c;
      GetClientRect(h, &c);
      int field = FieldWidth(h, c.right);
      info->rcItem = RECT{2, 2, Kind(h) == CBS_SIMPLE ? c.right - 2 : field, kFieldHeight - 2};
      info->rcButton = Kind(h) == CBS_SIMPLE ? RECT{} : RECT{field, 2, c.right - 2, kFieldHeight - 2};
      info->stateButton = 0;
      info->hwndCombo = h;
      // A drop-list has no edit part and reports itself as the item window.
      info->hwndItem = s->edit ? s->edit : h;
      info->hwndList = s->list;
      return TRUE;
    }
    case CB_GETDROPPEDWIDTH: {
      RECT r;
      GetWindowRect(h, &r);
      return std::max<LONG>(s->droppedWidth, r.right - r.left);
    }
    case CB_SETDROPPEDWIDTH:
      s->droppedWidth = idx;
      return idx;
    case WM_LBUTTONDOWN: {
      if (s->dropped) {
        ComboHit hit = ComboHitTest(h, s, POINT{XOf(lp), YOf(lp)});
        switch (hit.where) {
          case ComboHit::kRow:
            // A click below the last item is ignored and the list stays open.
            if (hit.item >= 0) Pick(h, s, hit.item);
            break;
          case ComboHit::kBar: {
            // The bar takes the mouse until its button is let go (it scrolls the list).
            POINT at{XOf(lp), YOf(lp)};
            // The point is relative to the combo, but the bar expects its own coordinates, so it
            // is converted by way of the screen.
            ClientToScreen(h, &at);
            ScreenToClient(s->bar, &at);
            SendMessage(s->bar, WM_LBUTTONDOWN, wp, MAKELPARAM(at.x, at.y));
            break;
          }
          case ComboHit::kField: Drop(h, s, false); break;
          case ComboHit::kOutside:
            Command(h, CBN_SELENDCANCEL);
            Drop(h, s, false);
            break;
        }
        return 0;
      }
      SetFocus(s->edit ? s->edit : h);
      if (Kind(h) == CBS_SIMPLE) {
        int i = ListItemAt(s, YOf(lp));
        if (i >= 0) Pick(h, s, i);
        return 0;
      }
      Drop(h, s, true);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->dropped) {
        ComboHit hit = ComboHitTest(h, s, POINT{XOf(lp), YOf(lp)});
        if (hit.where == ComboHit::kRow && hit.item >= 0) Hover(s, hit.item);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (s->dropped) {
        // One wheel notch is 120 and moves three rows: +120 gives top - 3, -120 gives top + 3.
        // ScrollComboList limits the result.
        ScrollComboList(s, s->top - 3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA);
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      // Other Alt combinations go on to default handling, so Alt+F4 still closes the window.
      if (wp != VK_DOWN && wp != VK_UP) break;
      [[fallthrough]];  // Alt+Down and Alt+Up drop and close the list
    case WM_KEYDOWN: {
      bool alt = KeyDown(VK_MENU);
      if (wp == VK_F4 || (alt && (wp == VK_DOWN || wp == VK_UP))) {
        Drop(h, s, !s->dropped);
        return 0;
      }
      if (s->dropped && wp == VK_RETURN) {
        // Enter takes the highlighted item; with none highlighted the list just closes.
        if (s->hot >= 0) Pick(h, s, s->hot);
        else Drop(h, s, false);
        return 0;
      }
      if (s->dropped && wp == VK_ESCAPE) {
        Command(h, CBN_SELENDCANCEL);
        Drop(h, s, false);
        return 0;
      }
      // The start value -2 means the key moves nothing. Down and End in an empty list give -1,
      // which is ignored as well.
      int n = s->items.Count(), to = -2;
      // Moves count from the highlight while dropped and from the selection while closed. With 20
      // items, 7 rows and item 3 highlighted, Page Down goes to 10.
      int from = s->dropped ? s->hot : s->cur;
      int page = s->dropped ? ComboListRows(s) : 1;
      switch (wp) {
        case VK_DOWN: to = std::min(n - 1, from + 1); break;
        case VK_UP: to = std::max(0, from - 1); break;
        case VK_NEXT: to = std::min(n - 1, std::max(0, from + page)); break;
        case VK_PRIOR: to = std::max(0, from - page); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
      }
      if (to >= 0 && s->dropped) {
        Hover(s, to);
        ShowComboItem(s, to);
      }
      if (to >= 0 && to != s->cur) {
        bool wasDropped = s->dropped;
        // Pick closes a list it finds dropped, so the flag is lowered for the call and put back,
        // leaving the popup open while the parent gets CBN_SELCHANGE.
        s->dropped = false;  // keys on the field choose at once
        Pick(h, s, to);
        s->dropped = wasDropped;
      }
      return 0;
    }
    case WM_CHAR:
      // A drop-list has nowhere to type, so a printable character looks for an item by that one
      // letter. Control characters below 0x20 do not search.
      if (Kind(h) == CBS_DROPDOWNLIST && wp >= 0x20) {
        int i = s->items.Find(s->cur, std::string(1, static_cast<char>(wp)), false);
        if (i >= 0 && i != s->cur) {
          bool wasDropped = s->dropped;
          // Lowered around Pick for the same reason as with the arrow keys: the list stays open
          // and only its highlight moves along.
          s->dropped = false;
          Pick(h, s, i);
          s->dropped = wasDropped;
          if (wasDropped) {
            Hover(s, i);
            ShowComboItem(s, i);
          }
        }
        return 0;
      }
      if (s->edit) return SendMessage(s->edit, msg, wp, lp);
      return 0;
    case WM_SETFOCUS:
      // The edit then reports EN_SETFOCUS, and CBN_SETFOCUS is sent from there, so the parent
      // hears it once.
      if (s->edit) SetFocus(s->edit);
      else Command(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // With an edit part this message only means that the focus went on to the edit; its
      // EN_KILLFOCUS does this work instead.
      if (!s->edit) {
        Drop(h, s, false);
        Command(h, CBN_KILLFOCUS);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // The list's own scroll bar takes the mouse only while its button is held.
      if (s->dropped && reinterpret_cast<HWND>(lp) != h && (!s->bar || reinterpret_cast<HWND>(lp) != s->bar)) {
        // The mouse went to another window, so the list closes without releasing a capture the
        // combo no longer has.
        s->dropped = false;
        ShowComboList(h, s, false);
        Command(h, CBN_CLOSEUP);
      }
      return 0;
    case WM_SETFONT:
      // The edit gets the font too, and the message then goes on to the default handling for the
      // combo itself.
      if (s->edit) SendMessage(s->edit, WM_SETFONT, wp, lp);
      break;
    case WM_GETDLGCODE:
      // Arrows and characters are wanted at any time; Enter and Escape are left to the dialog
      // unless the list is dropped.
      return DLGC_WANTCHARS | DLGC_WANTARROWS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_PAINT:
      if (OwnerDrawn(h)) {
        RECT c;
        GetClientRect(h, &c);
        bool focused = GetFocus() == h;
        // The selection field, then the dropped list's rows below it.
        // The selection field; the dropped list draws its own rows.
        RECT field{0, 0, FieldWidth(h, c.right), kFieldHeight};
        DrawItem(h, ODT_COMBOBOX, s->cur, ODA_DRAWENTIRE, ODS_COMBOBOXEDIT | (focused ? ODS_FOCUS | ODS_SELECTED : 0),
                 field, s->cur >= 0 ? s->items.At(s->cur).data : 0);
        ValidateRect(h, nullptr);
        return 0;
      }
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl
