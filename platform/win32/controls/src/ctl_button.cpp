// "BUTTON": push, default push, check boxes, 3-state, radio buttons with
// groups, group boxes and owner-drawn buttons.
#include "ctl_internal.h"

namespace win32::ctl {
namespace {

// Runs the BUTTON window class: ButtonProc keeps one ButtonState per window, made at WM_NCCREATE
// and freed at WM_NCDESTROY, and turns mouse, keyboard and BM_* messages into changes of it. The
// pressed look changes through SetPushed, which either repaints or asks the parent to draw. A
// completed press by mouse, space bar or BM_CLICK ends in Click, which updates the automatic check
// types through BM_SETCHECK and then sends BN_CLICKED. The kind of button is read from the window
// style on each message, so a BM_SETSTYLE counts from the next message on.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  bool tracking = false;  // the mouse went down on it
  HANDLE bitmap = nullptr;
  HANDLE icon = nullptr;
};

// The masked bits form one number rather than separate flags, so a kind has to be compared with
// ==.
DWORD Type(HWND h) { return Style(h) & BS_TYPEMASK; }
bool IsCheckType(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
         t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Lets the parent draw the button. SendMessage returns only after the parent has handled
// WM_DRAWITEM, so the device context can be released right after it.
void DrawItem(HWND h, UINT action) {
  auto* s = StateOf<ButtonState>(h);
  HWND parent = NotifyTarget(h);
  if (!s || !parent) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(Id(h));
  dis.itemAction = action;
  dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
  dis.hwndItem = h;
  dis.hDC = OwnerDrawDC(h);
  GetClientRect(h, &dis.rcItem);
  SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  ReleaseOwnerDrawDC(h, dis.hDC);
}

// Returning early on an unchanged state keeps repeated space key messages and mouse moves from
// redrawing the button each time.
void SetPushed(HWND h, bool pushed) {
  auto* s = StateOf<ButtonState>(h);
  if (!s || s->pushed == pushed) return;
  s->pushed = pushed;
  if (Type(h) == BS_OWNERDRAW) DrawItem(h, ODA_SELECT);
  else InvalidateRect(h, nullptr, FALSE);
}

// The siblings of h's group: from the nearest WS_GROUP at or before h up to the next one.
std::vector<HWND> GroupOf(HWND h) {
  HWND parent = GetParent(h);
  std::vector<HWND> all, out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
  size_t at = std::find(all.begin(), all.end(), h) - all.begin();
  // When h is not found among its parent's children, it forms a group of its own.
  if (at == all.size()) return {h};
  // With siblings A (WS_GROUP), B, C, D (WS_GROUP) and h = B, first walks back from 1 to 0 and
  // last goes from 2 to 3, where D stops it, so the group is A, B, C. An h that has WS_GROUP
  // itself is the first of its group.
  size_t first = at;
  while (first > 0 && !(Style(all[first]) & WS_GROUP)) --first;
  size_t last = at + 1;
  while (last < all.size() && !(Style(all[last]) & WS_GROUP)) ++last;
  return std::vector<HWND>(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(last));
}

// Changes the check before the parent hears BN_CLICKED, so a handler that asks for BM_GETCHECK
// gets the new value. Kinds without automatic behaviour only notify, and their check is left to
// the parent.
void Click(HWND h) {
  auto* s = StateOf<ButtonState>(h);
  switch (Type(h)) {
    case BS_AUTOCHECKBOX:
      SendMessage(h, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked 0, checked 1, indeterminate 2 and back: (2 + 1) % 3 is 0.
      SendMessage(h, BM_SETCHECK, (s->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      // The group may also hold other controls or other kinds of button, so the class and the type
      // are both tested before a sibling is unchecked.
      for (HWND o : GroupOf(h))
        if (o != h && CompareNoCase(ClassNameOf(o), WC_BUTTON) == 0 && (Style(o) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessage(o, BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
      break;
  }
  Command(h, BN_CLICKED);
}

// While the mouse is captured the point can lie outside the window, even at negative coordinates.
// The right and bottom edges are exclusive: in a client area 75 wide, x = 74 is inside and 75 is
// not.
bool Inside(HWND h, LPARAM lp) {
  RECT r;
  GetClientRect(h, &r);
  int x = XOf(lp), y = YOf(lp);
  return x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) MakeState<ButtonState>(h);
  auto* s = StateOf<ButtonState>(h);
  // There is no state for messages that come before WM_NCCREATE or after WM_NCDESTROY, so they get
  // default handling.
  if (!s) return DefWindowProc(h, msg, wp, lp);
  DWORD type = Type(h);
  switch (msg) {
    case WM_NCDESTROY:
      FreeState<ButtonState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case BM_GETCHECK:
      return IsCheckType(type) ? s->check : 0;
    case BM_SETCHECK: {
      if (!IsCheckType(type)) return 0;
      UINT v = static_cast<UINT>(wp) & 3;
      // Only the 3-state kinds can be indeterminate; a plain check box sent 2 stores 1.
      if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
      s->check = v;
      // A checked radio button is the group's tab stop.
      if (IsRadio(type)) {
        DWORD st = Style(h);
        DWORD want = v ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP);
        // The style is written only when the tab stop bit really changes.
        if (want != st) SetWindowLongPtr(h, GWL_STYLE, want);
      }
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case BM_GETSTATE:
      // The check value sits in the low bits and the other flags above it, so a checked button
      // held down without focus gives 1 | 4 = 5.
      return (IsCheckType(type) ? s->check : 0) | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(h, wp != 0);
      return 0;
    case BM_SETSTYLE:
      // Replaces the low 16 bits, which hold the button styles, and keeps the window styles above
      // them, such as WS_VISIBLE and WS_TABSTOP.
      SetWindowLongPtr(h, GWL_STYLE, (Style(h) & ~0xFFFFL) | (static_cast<DWORD>(wp) & 0xFFFF));
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      if (IsWindowEnabled(h)) {
        SetPushed(h, true);
        SetPushed(h, false);
        Click(h);
      }
      return 0;
    case BM_SETIMAGE: {
      // Any image type other than IMAGE_ICON uses the bitmap slot. The previous handle goes back
      // to the sender and is not deleted here.
      HANDLE& slot = wp == IMAGE_ICON ? s->icon : s->bitmap;
      HANDLE old = slot;
      slot = reinterpret_cast<HANDLE>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(wp == IMAGE_ICON ? s->icon : s->bitmap);
    case WM_GETDLGCODE:
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      // A group box surrounds other controls, so it lets the mouse through to what lies beneath
      // it.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDBLCLK:
      // For the other kinds a double click counts as a second press, so quick clicking on a check
      // box toggles it each time.
      if (IsRadio(type) || type == BS_OWNERDRAW || (Style(h) & BS_NOTIFY)) {
        Command(h, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      s->tracking = true;
      SetCapture(h);
      SetFocus(h);
      SetPushed(h, true);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging off the button while holding it lifts it, and dragging back presses it again.
      if (s->tracking) SetPushed(h, Inside(h, lp));
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise take this for an
        // interrupted press. Click comes last, when the press and the capture are already over.
        s->tracking = false;
        bool inside = Inside(h, lp);
        SetPushed(h, false);
        if (GetCapture() == h) ReleaseCapture();
        if (inside) Click(h);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so the press ends without a click.
      if (s->tracking && reinterpret_cast<HWND>(lp) != h) {
        s->tracking = false;
        SetPushed(h, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && type != BS_GROUPBOX) SetPushed(h, true);
      // Arrows move through a radio group; an automatic radio button checks itself on arrival.
      if (IsRadio(type) && (wp == VK_UP || wp == VK_DOWN || wp == VK_LEFT || wp == VK_RIGHT)) {
        HWND next = GetNextDlgGroupItem(GetParent(h), h, wp == VK_UP || wp == VK_LEFT);
        if (next && next != h) {
          // The focus moves first, then BM_CLICK makes the new button check itself and uncheck the
          // rest of its group.
          SetFocus(next);
          if (CompareNoCase(ClassNameOf(next), WC_BUTTON) == 0 && (Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(next, BM_CLICK, 0, 0);
        }
      }
      return 0;
    case WM_KEYUP:
      // Requires a press that is still down; WM_KILLFOCUS lifts the button, so a space bar let go
      // after the focus moved away and back does not click.
      if (wp == VK_SPACE && s->pushed) {
        SetPushed(h, false);
        Click(h);
      }
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      if (type == BS_OWNERDRAW) DrawItem(h, ODA_FOCUS);
      if (Style(h) & BS_NOTIFY) Command(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      if (s->pushed) SetPushed(h, false);
      if (type == BS_OWNERDRAW) DrawItem(h, ODA_FOCUS);
      if (Style(h) & BS_NOTIFY) Command(h, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_PAINT:
      if (type == BS_OWNERDRAW) {
        DrawItem(h, ODA_DRAWENTIRE);
        // The parent draws without BeginPaint, so the area must be validated here or WM_PAINT
        // would keep coming.
        ValidateRect(h, nullptr);
        return 0;
      }
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl
