// The dialog manager: keyboard navigation, controls by id, and the placeholder
// control that stands in for control classes nobody has registered yet.
#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "win32/dialog.h"
#include "win32/input.h"
#include "wnd_internal.h"

using namespace win32::detail;

namespace {

constexpr int kCheck = 0;    // extra bytes of a placeholder: check state
constexpr int kPressed = 8;  // and whether the mouse went down on it

bool ClassIs(HWND h, const char* name) { return strcasecmp(win32::ClassNameOf(h).c_str(), name) == 0; }

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)); }

void Notify(HWND h, WORD code) {
  HWND parent = GetParent(h);
  if (parent) SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

// Updates the check state before notifying, so the parent's BN_CLICKED handler reads the new one.
void Click(HWND h) {
  DWORD type = Style(h) & BS_TYPEMASK;
  LONG_PTR c = GetWindowLongPtr(h, kCheck);
  if (type == BS_AUTOCHECKBOX) SetWindowLongPtr(h, kCheck, c ? BST_UNCHECKED : BST_CHECKED);
  // Cycles 0, 1, 2 and back to 0.
  if (type == BS_AUTO3STATE) SetWindowLongPtr(h, kCheck, (c + 1) % 3);
  if (type == BS_AUTORADIOBUTTON) {
    HWND parent = GetParent(h);
    // The group search wraps around, so the walk visits the other members and stops on returning
    // to h. Only automatic radio buttons are cleared.
    for (HWND s = GetNextDlgGroupItem(parent, h, FALSE); s && s != h; s = GetNextDlgGroupItem(parent, s, FALSE))
      if (ClassIs(s, "button") && (Style(s) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) SetWindowLongPtr(s, kCheck, 0);
    SetWindowLongPtr(h, kCheck, BST_CHECKED);
  }
  Notify(h, BN_CLICKED);
}

// Gives one window class the basic behaviour of a button, edit or static control, chosen by the
// window's class name on every message; anything else falls to DefWindowProc.
LRESULT CALLBACK PlaceholderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  bool button = ClassIs(h, "button"), edit = ClassIs(h, "edit"), stat = ClassIs(h, "static");
  switch (msg) {
    case BM_GETCHECK:
      return GetWindowLongPtr(h, kCheck);
    case BM_SETCHECK:
      SetWindowLongPtr(h, kCheck, static_cast<LONG_PTR>(wp));
      return 0;
    case BM_CLICK:
      if (button && IsWindowEnabled(h)) Click(h);
      return 0;
    // IsDialogMessage relies on these flags: the push button ones decide what Enter presses.
    case WM_GETDLGCODE: {
      if (edit) return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (stat) return DLGC_STATIC;
      if (!button) return 0;
      DWORD type = Style(h) & BS_TYPEMASK;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    }
    case WM_NCHITTEST:
      // Lets the mouse reach the window underneath, unless the control asked for notifications.
      if (stat && !(Style(h) & 0x0100 /* SS_NOTIFY */)) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (button) {
        SetWindowLongPtr(h, kPressed, 1);
        // Capture brings the release here even if the pointer has left the button.
        SetCapture(h);
        if (Style(h) & WS_TABSTOP) SetFocus(h);
        return 0;
      }
      if (edit) SetFocus(h);
      break;
    case WM_LBUTTONUP:
      if (button && GetWindowLongPtr(h, kPressed)) {
        SetWindowLongPtr(h, kPressed, 0);
        ReleaseCapture();
        RECT r;
        GetClientRect(h, &r);
        int x = static_cast<SHORT>(LOWORD(lp)), y = static_cast<SHORT>(HIWORD(lp));
        // Because of the capture, the release may lie outside, and then it cancels the click. The
        // signed casts matter there, as a point left of the button has a negative x.
        if (x >= 0 && y >= 0 && x < r.right && y < r.bottom) Click(h);
        return 0;
      }
      break;
    case WM_CHAR:
      if (edit && !(Style(h) & 0x0800 /* ES_READONLY */)) {
        std::string t = win32::WindowText(h);
        char c = static_cast<char>(wp);
        if (c == '\b') {
          if (!t.empty()) t.pop_back();
        } else if (static_cast<unsigned char>(c) >= 0x20) {
          t.push_back(c);
        } else {
          return 0;
        }
        SetWindowText(h, t.c_str());
        Notify(h, 0x0300 /* EN_CHANGE */);
        return 0;
      }
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

bool Tabbable(HWND h) {
  DWORD s = Style(h);
  return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// Takes a snapshot of the direct children in z-order, which thereby serves as the tab order.
std::vector<HWND> Controls(HWND dlg) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

}  // namespace

namespace win32::detail {

std::shared_ptr<WndClass> PlaceholderClass() {
  static std::shared_ptr<WndClass> c = [] {
    auto k = std::make_shared<WndClass>();
    k->name = "win32.placeholder";
    k->proc = PlaceholderProc;
    // Room for the two slots at offsets 0 and 8, each holding up to eight bytes.
    k->wndExtra = 16;
    Guard g(Mutex());
    AddClass(k);
    k->name.clear();  // never found by name
    return k;
  }();
  return c;
}

}  // namespace win32::detail

namespace win32 {

bool IsPlaceholderControl(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  return w && w->cls == PlaceholderClass();
}

}  // namespace win32

// Searches direct children only and returns the first match, so a duplicate id hides the later
// control. An unknown dialog and a missing control set different last errors.
HWND GetDlgItem(HWND dlg, int id) {
  Guard g(Mutex());
  Wnd* w = Find(dlg);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND c : w->children)
    if (Wnd* k = Find(c); k && static_cast<int>(k->id) == id) return c;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

int GetDlgCtrlID(HWND h) { return static_cast<int>(GetWindowLongPtr(h, GWLP_ID)); }

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND h = GetDlgItem(dlg, id);
  return h ? SetWindowText(h, text) : FALSE;
}

UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int size) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) {
    // The buffer is terminated even on failure, so the caller doesn't read old contents.
    if (buf && size > 0) buf[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowText(h, buf, size));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  // The longest value, "-2147483648", needs 12 bytes with its terminator.
  char buf[16];
  if (isSigned)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemText(dlg, id, buf);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
  // Starts as failure so that each early return reports it; the returned 0 alone can't be told
  // from a real zero.
  if (translated) *translated = FALSE;
  HWND h = GetDlgItem(dlg, id);
  if (!h) return 0;
  std::string t = win32::WindowText(h);
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  const char* start = t.c_str() + i;
  char* end = nullptr;
  // strtoll sets errno on overflow but doesn't clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  long long v = std::strtoll(start, &end, 10);
  if (end == start || errno) return 0;
  while (*end == ' ') ++end;
  // Surrounding spaces are accepted but other trailing text is not: " 42 " gives 42, while "42x"
  // fails.
  if (*end) return 0;
  // The wider type holds both ranges, so 4294967295 passes as unsigned and is rejected as signed.
  // A signed -1 is returned as 4294967295 and is restored by a cast to int.
  if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) return FALSE;
  SendMessage(h, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND h = GetDlgItem(dlg, id);
  return h ? static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

// Clears every control in the id range except the chosen one, so a check value outside the range
// leaves them all unchecked.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  bool any = false;
  for (int id = first; id <= last; ++id) {
    if (HWND h = GetDlgItem(dlg, id)) {
      SendMessage(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
      any = true;
    }
  }
  return any ? TRUE : FALSE;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = GetDlgItem(dlg, id);
  return h ? SendMessage(h, msg, wp, lp) : 0;
}

// Searches in a circle and tries ctl itself last. With no ctl, the starting index is set so that
// the first candidate is the first control going forward, or the last going backward.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all = Controls(dlg);
  if (all.empty()) return nullptr;
  size_t n = all.size(), start = n - 1;
  for (size_t i = 0; i < n; ++i)
    if (all[i] == ctl) start = i;
  if (!ctl && previous) start = 0;
  for (size_t k = 1; k <= n; ++k) {
    // Adding n before subtracting keeps the unsigned index from wrapping: with n 4, start 1 and k
    // 2, (1 + 4 - 2) % 4 is 3.
    size_t i = previous ? (start + n - k) % n : (start + k) % n;
    if (Tabbable(all[i])) return all[i];
  }
  return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all = Controls(dlg);
  size_t n = all.size(), at = n;
  for (size_t i = 0; i < n; ++i)
    if (all[i] == ctl) at = i;
  // A control that isn't a direct child of dlg belongs to no group here.
  if (at == n) return nullptr;
  // The group: from the nearest WS_GROUP at or before ctl to the next WS_GROUP.
  size_t first = at;
  while (first > 0 && !(Style(all[first]) & WS_GROUP)) --first;
  size_t last = at + 1;
  while (last < n && !(Style(all[last]) & WS_GROUP)) ++last;
  size_t size = last - first;
  for (size_t k = 1; k <= size; ++k) {
    // Wraps within the group alone. For a group at indexes 3 to 5 and ctl at 5, the next is 3 + (2
    // + 1) % 3, which is 3.
    size_t i = first + (previous ? (at - first + size - k) % size : (at - first + k) % size);
    DWORD s = Style(all[i]);
    if ((s & WS_VISIBLE) && !(s & WS_DISABLED)) return all[i];
  }
  return ctl;
}

// Returns FALSE only for messages that don't belong to the dialog. Others are handled or
// dispatched here, so the caller must not dispatch them again after TRUE.
BOOL IsDialogMessage(HWND dlg, LPMSG m) {
  if (!m || !dlg || (m->hwnd != dlg && !IsChild(dlg, m->hwnd))) return FALSE;
  if (m->message == WM_KEYDOWN) {
    LRESULT code = SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m));
    // The control is asked first, and DLGC_WANTMESSAGE lets it receive keys that would otherwise
    // navigate.
    if (!(code & DLGC_WANTMESSAGE)) {
      switch (m->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          SendMessage(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
          return TRUE;
        case VK_RETURN: {
          HWND f = GetFocus();
          int id = IDOK;
          LRESULT fc = f ? SendMessage(f, WM_GETDLGCODE, 0, 0) : 0;
          // A focused push button wins over the default one. Otherwise the id from DM_GETDEFID is
          // used, and IDOK if the dialog has none.
          if (f && IsChild(dlg, f) && (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            id = GetDlgCtrlID(f);
          } else {
            LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
            if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
          }
          HWND b = GetDlgItem(dlg, id);
          // Enter is swallowed when the button is disabled, so the keyboard can't trigger what the
          // mouse couldn't.
          if (b && !IsWindowEnabled(b)) return TRUE;
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
          return TRUE;
        }
        case VK_ESCAPE:
          // The command is sent even without a Cancel button, in which case lp is null.
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
          return TRUE;
      }
    }
  }
  // These characters belong to keys the dialog uses for navigation, so they are dropped unless the
  // control asked for them.
  if (m->message == WM_CHAR && (m->wParam == '\t' || m->wParam == '\r' || m->wParam == 0x1B)) {
    LRESULT code = SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m));
    if (!(code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS))) return TRUE;
  }
  TranslateMessage(m);
  DispatchMessage(m);
  return TRUE;
}
