// Raw dialogs: creation from templates, DefDlgProc, EndDialog and the modal loop.
#include <strings.h>

#include <map>

#include "win32/dialog.h"
#include "win32/menu.h"
#include "win32/metrics.h"
#include "win32/resource.h"
#include "modal_internal.h"
#include "wnd_internal.h"

using namespace win32::detail;

namespace win32::detail {
HWND CreateWithClass(DWORD exStyle, std::shared_ptr<WndClass> cls, const std::string& className,
                     LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                     HMENU menuOrId, HINSTANCE inst, LPVOID param);
std::shared_ptr<WndClass> PlaceholderClass();
}  // namespace win32::detail

namespace {

// Kept per dialog window from creation until WM_NCDESTROY. The base size belongs to the template's
// font and lets MapDialogRect convert units the way creation did.
struct DlgState {
  bool ended = false;
  INT_PTR result = 0;
  int defId = 0;
  // The control that had the focus when the dialog was deactivated; it gets the focus back on
  // activation if it still exists.
  HWND focusSave = nullptr;
  SIZE base{8, 16};
};

// Allocated once and not freed, so it outlives static destruction at exit. Callers hold Mutex()
// while they use the map or an iterator into it.
std::map<HWND, DlgState>& States() {
  static auto* m = new std::map<HWND, DlgState>;
  return *m;
}

// Carries the dialog procedure into the first DefDlgProc call. Messages arrive while the window is
// still being created, before the creator has a handle on which to store it.
thread_local DLGPROC t_pendingProc = nullptr;

std::function<const win32::DialogTemplate*(HINSTANCE, LPCSTR)>& Lookup() {
  static std::function<const win32::DialogTemplate*(HINSTANCE, LPCSTR)> f;
  return f;
}

std::shared_ptr<WndClass> DialogClass() {
  static std::shared_ptr<WndClass> c = [] {
    auto k = std::make_shared<WndClass>();
    k->name = "#32770";
    k->proc = DefDlgProc;
    k->wndExtra = DLGWINDOWEXTRA;
    k->style = CS_DBLCLKS | CS_SAVEBITS;
    Guard g(Mutex());
    AddClass(k);
    // Set after AddClass so that this value stands whatever registration stored.
    k->atom = 0x8002;
    return k;
  }();
  return c;
}

// For these messages the dialog procedure's return value is itself the answer; for others it only
// says "handled" and the answer is in DWLP_MSGRESULT.
bool SpecialResult(UINT msg) {
  switch (msg) {
    case WM_INITDIALOG: case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON:
      return true;
  }
  return false;
}

win32::DialogTemplate Convert(const win32::DialogResource& r) {
  win32::DialogTemplate t;
  t.style = r.style;
  t.exStyle = r.exStyle;
  t.x = static_cast<short>(r.x);
  t.y = static_cast<short>(r.y);
  t.cx = static_cast<short>(r.cx);
  t.cy = static_cast<short>(r.cy);
  t.caption = r.caption;
  t.className = r.className;
  // An ordinal is written as text, 128 becoming "#128", and CreateDialogIndirectParam turns it
  // back into an ordinal when it loads the menu.
  if (!r.menu.IsNull()) t.menuName = r.menu.IsOrdinal() ? "#" + std::to_string(r.menu.id) : r.menu.name;
  if (r.hasFont) {
    t.fontName = r.font.face;
    t.pointSize = r.font.pointSize;
  }
  for (const auto& i : r.items)
    t.items.push_back({i.className, i.text, i.id, i.style, i.exStyle, static_cast<short>(i.x), static_cast<short>(i.y),
                       static_cast<short>(i.cx), static_cast<short>(i.cy), i.initStrings});
  return t;
}

// The installed lookup, else the module's resource script.
const win32::DialogTemplate* FindTemplate(HINSTANCE inst, LPCSTR name) {
  // The function is copied under the lock and called outside it, so the lookup can take the lock
  // itself or be replaced meanwhile.
  std::function<const win32::DialogTemplate*(HINSTANCE, LPCSTR)> f;
  {
    Guard g(Mutex());
    f = Lookup();
  }
  if (f) return f(inst, name);
  auto res = win32::FindDialogResource(inst, name);
  if (!res) return nullptr;
  // Keyed by the resource's address. Each entry also holds the shared pointer, so that address
  // can't be reused for another resource, and map nodes don't move, so the returned pointer stays
  // valid after the lock is released.
  static auto* cache = new std::map<const win32::DialogResource*, std::pair<std::shared_ptr<const win32::DialogResource>, win32::DialogTemplate>>;
  Guard g(Mutex());
  auto it = cache->find(res.get());
  if (it == cache->end()) it = cache->emplace(res.get(), std::make_pair(res, Convert(*res))).first;
  return &it->second.second;
}

HWND FirstTab(HWND dlg) { return GetNextDlgTabItem(dlg, nullptr, FALSE); }

bool IsButtonClass(HWND h) { return strcasecmp(win32::ClassNameOf(h).c_str(), "button") == 0; }

// Decides whether a message should start a new round of idle work. Paints, idle kicks and mouse
// moves that report an unchanged position don't, or idle work could keep triggering itself.
bool IsIdleMessage(const MSG& m) {
  static thread_local POINT last{-1, -1};
  if (m.message == WM_PAINT || m.message == WM_KICKIDLE) return false;
  if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
    if (m.pt.x == last.x && m.pt.y == last.y) return false;
    last = m.pt;
  }
  return true;
}

}  // namespace

namespace win32 {

void SetDialogTemplateLookup(std::function<const DialogTemplate*(HINSTANCE, LPCSTR)> lookup) {
  Guard g(Mutex());
  Lookup() = std::move(lookup);
}

bool DialogEnded(HWND dlg, INT_PTR* result) {
  Guard g(Mutex());
  auto it = States().find(dlg);
  if (it == States().end() || !it->second.ended) return false;
  if (result) *result = it->second.result;
  return true;
}

// Alternates between idle work while the queue is empty and pumping until it is empty again.
// Returns true when the dialog has ended or its window is gone, false on WM_QUIT. The end is
// checked after every dispatch because any handler may close the dialog.
bool RunModalLoop(HWND hwnd, const std::function<bool()>& ended, const ModalLoopOptions& opt) {
  bool idle = true, scriptRan = false, closeSent = false;
  LONG count = 0;
  HWND owner = GetWindow(hwnd, GW_OWNER);
  const unsigned generation = detail::ModalGeneration();
  // A program told to quit ends a dialog up at the time as its close box would,
  // before the loop hands on what was posted behind it.
  auto cancelled = [&] {
    // WM_CLOSE goes out at most once, so a dialog that refuses to close keeps running normally.
    if (closeSent || !detail::ModalCancelled(generation)) return false;
    closeSent = true;
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    return ended() || !IsWindow(hwnd);
  };
  MSG msg;
  for (;;) {
    if (cancelled()) return true;
    while (idle && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (ended() || !IsWindow(hwnd)) return true;
      if (opt.enterIdle && owner) SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hwnd));
      // A nonzero answer to WM_KICKIDLE asks for another round with a higher count. Otherwise idle
      // ends and GetMessage below blocks until something arrives.
      if (!opt.kickIdle || !SendMessage(hwnd, WM_KICKIDLE, MSGF_DIALOGBOX, count++)) idle = false;
      // Runs at most once, when the queue is first empty and the dialog has handled its opening
      // messages. Setting idle again afterwards gives the script's changes another idle round.
      if (!scriptRan && opt.runScript) {
        scriptRan = true;
        ModalScript script;
        if (TakeModalScript(kModalDialog, &script)) {
          ModalShown shown = opt.shown;
          shown.kind = kModalDialog;
          shown.window = hwnd;
          shown.owner = owner;
          shown.scripted = true;
          if (shown.caption.empty()) shown.caption = WindowText(hwnd);
          shown.answer = script(shown);
          RecordModal(shown);
          idle = true;
        }
      }
    }
    if (ended() || !IsWindow(hwnd)) return true;
    do {
      if (cancelled()) return true;
      if (!GetMessage(&msg, nullptr, 0, 0)) {
        // GetMessage has consumed the quit message, so it is posted again with the same exit code
        // for the loops further out.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      if (!(opt.pretranslate && opt.pretranslate(&msg))) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      if (ended() || !IsWindow(hwnd)) return true;
      if (IsIdleMessage(msg)) {
        idle = true;
        count = 0;
      }
    } while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
}

}  // namespace win32

// Offers each message to the dialog procedure first, then applies the dialog defaults, and leaves
// the rest to DefWindowProc.
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dlg, DWLP_DLGPROC));
  // The first message adopts the pending procedure and clears it at once, so no other dialog
  // window on this thread can pick it up.
  if (!proc && t_pendingProc) {
    proc = t_pendingProc;
    t_pendingProc = nullptr;
    SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  }
  if (proc) {
    // Reset each time, so a procedure that returns nonzero without setting a result yields 0 and
    // not the answer to an earlier message.
    SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(dlg, msg, wp, lp);
    if (r) return SpecialResult(msg) ? r : GetWindowLongPtr(dlg, DWLP_MSGRESULT);
  }
  switch (msg) {
    case WM_INITDIALOG:
      return FALSE;
    case WM_CLOSE:
      // Closing is turned into a Cancel command, which leaves it to the dialog procedure to call
      // EndDialog or refuse.
      SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
      return 0;
    case DM_GETDEFID: {
      Guard g(Mutex());
      auto it = States().find(dlg);
      return it != States().end() && it->second.defId ? MAKELONG(it->second.defId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      // The old button is demoted before the new one is promoted, so setting the same id again
      // still leaves it the default. The styles are changed after the lock is released.
      int old;
      {
        Guard g(Mutex());
        old = States()[dlg].defId;
        States()[dlg].defId = static_cast<int>(wp);
      }
      if (HWND o = GetDlgItem(dlg, old); o && IsButtonClass(o))
        SetWindowLongPtr(o, GWL_STYLE, (GetWindowLongPtr(o, GWL_STYLE) & ~BS_TYPEMASK) | BS_PUSHBUTTON);
      if (HWND n = GetDlgItem(dlg, static_cast<int>(wp)); n && IsButtonClass(n))
        SetWindowLongPtr(n, GWL_STYLE, (GetWindowLongPtr(n, GWL_STYLE) & ~BS_TYPEMASK) | BS_DEFPUSHBUTTON);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // A nonzero low word of lp means wp is the control's handle; otherwise wp is a direction,
      // nonzero for backwards.
      HWND next = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(dlg, GetFocus(), wp != 0);
      if (next) SetFocus(next);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        Guard g(Mutex());
        if (f && IsChild(dlg, f)) States()[dlg].focusSave = f;
        return 0;
      }
      [[fallthrough]];
    case WM_SETFOCUS: {
      HWND f;
      {
        Guard g(Mutex());
        f = States()[dlg].focusSave;
      }
      // The saved control may have been destroyed or moved elsewhere meanwhile, hence the fallback
      // to the first tab stop. If there is none, activation goes to DefWindowProc, which can focus
      // the dialog itself.
      if (!f || !IsWindow(f) || !IsChild(dlg, f)) f = FirstTab(dlg);
      if (f && GetFocus() != f) SetFocus(f);
      else if (!f && msg == WM_ACTIVATE) return DefWindowProc(dlg, msg, wp, lp);
      return 0;
    }
    case WM_NCDESTROY: {
      Guard g(Mutex());
      // Dropped with the window, so a later window given the same handle doesn't inherit an ended
      // flag or default button.
      States().erase(dlg);
      break;
    }
  }
  return DefWindowProc(dlg, msg, wp, lp);
}

// Builds the dialog hidden, adds the controls, sends WM_INITDIALOG, then sets the focus and shows
// it if the template asks. Returns null on failure and also when the dialog was destroyed during
// initialization.
HWND CreateDialogIndirectParam(HINSTANCE inst, const win32::DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param) {
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  SIZE base = (t->style & DS_SETFONT) ? win32::DialogBaseUnits(t->fontName.c_str(), t->pointSize)
                                      : SIZE{LOWORD(GetDialogBaseUnits()), HIWORD(GetDialogBaseUnits())};
  // Four horizontal units make one base width and eight vertical units one base height.
  // Multiplying first keeps the fraction: with a width of 7, 10 units give 70 / 4 = 17, where
  // dividing first would give 10.
  auto px = [&](int v) { return v * base.cx / 4; };
  auto py = [&](int v) { return v * base.cy / 8; };
  DWORD style = t->style & ~WS_VISIBLE;
  DWORD ex = t->exStyle | ((t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  HMENU menu = t->menuName.empty() ? nullptr
               : t->menuName[0] == '#' ? LoadMenu(inst, MAKEINTRESOURCE(std::atoi(t->menuName.c_str() + 1)))
                                       : LoadMenu(inst, t->menuName.c_str());
  // The template gives the client size, so the frame and menu are added. The left and top can
  // become negative, which is why the size is taken as a difference.
  RECT r{0, 0, px(t->cx), py(t->cy)};
  AdjustWindowRectEx(&r, style, menu != nullptr, ex);
  POINT at{px(t->x), py(t->y)};
  // Template positions are relative to the owner's client area, unless DS_ABSALIGN makes them
  // screen positions. A child dialog's are already relative to its parent.
  if (owner && !(t->style & DS_ABSALIGN) && !(style & WS_CHILD)) ClientToScreen(owner, &at);
  std::shared_ptr<WndClass> cls;
  {
    Guard g(Mutex());
    cls = t->className.empty() ? nullptr : FindClass(t->className.c_str(), inst);
  }
  if (!cls) cls = DialogClass();
  t_pendingProc = proc;
  HWND dlg = CreateWithClass(ex, cls, cls->name, t->caption.c_str(), style, at.x, at.y, r.right - r.left,
                             r.bottom - r.top, owner, (style & WS_CHILD) ? nullptr : menu, inst, nullptr);
  t_pendingProc = nullptr;
  if (!dlg) return nullptr;
  // Covers a custom class whose window procedure didn't reach DefDlgProc during creation.
  if (!GetWindowLongPtr(dlg, DWLP_DLGPROC)) SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  {
    Guard g(Mutex());
    States()[dlg].base = base;
  }
  if (t->style & DS_CENTER) win32::CenterWindow(dlg, owner);
  for (const auto& it : t->items) {
    std::shared_ptr<WndClass> c;
    {
      Guard g(Mutex());
      c = FindClass(it.className.c_str(), inst);
    }
    // An unregistered class still gets a window; PlaceholderProc picks its behaviour by class
    // name.
    if (!c) c = PlaceholderClass();
    HWND h = CreateWithClass(it.exStyle, c, it.className, it.text.c_str(), it.style | WS_CHILD, px(it.x), py(it.y),
                             px(it.cx), py(it.cy), dlg, reinterpret_cast<HMENU>(static_cast<intptr_t>(it.id)), inst,
                             nullptr);
    // One failed control discards the whole dialog unless the template has DS_NOFAILCREATE.
    if (!h && !(t->style & DS_NOFAILCREATE)) {
      DestroyWindow(dlg);
      return nullptr;
    }
    if (h && strcasecmp(it.className.c_str(), "button") == 0 && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      Guard g(Mutex());
      States()[dlg].defId = it.id;
    }
    for (const auto& s : it.initData)
      if (h && c != PlaceholderClass()) SendMessage(h, 0x0143 /* CB_ADDSTRING */, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  HWND first = FirstTab(dlg);
  LRESULT focus = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  // Nonzero from WM_INITDIALOG asks for the default focus; zero means the procedure has placed it
  // itself.
  if (focus && first) SetFocus(first);
  if (t->style & WS_VISIBLE) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateDialogIndirectParam(inst, FindTemplate(inst, name), owner, proc, param);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const win32::DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param) {
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  // Disabling only a child would leave the rest of its top-level window usable.
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  // An owner that was already disabled, for example by an outer modal dialog, must stay disabled
  // when this one ends.
  bool reenable = owner && IsWindowEnabled(owner);
  if (reenable) EnableWindow(owner, FALSE);
  HWND dlg = CreateDialogIndirectParam(inst, t, owner, proc, param);
  if (!dlg) {
    if (reenable) EnableWindow(owner, TRUE);
    return -1;
  }
  // The procedure may call EndDialog during WM_INITDIALOG; the dialog is then not shown and the
  // loop returns at once.
  if (!win32::DialogEnded(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
  win32::ModalLoopOptions opt;
  opt.kickIdle = false;
  opt.enterIdle = !(t->style & DS_NOIDLEMSG);
  opt.pretranslate = [dlg](MSG* m) { return IsDialogMessage(dlg, m) != FALSE; };
  opt.shown.caption = t->caption;
  opt.shown.flags = t->style;
  win32::RunModalLoop(dlg, [dlg] { return win32::DialogEnded(dlg); }, opt);
  INT_PTR result = 0;
  // Read before DestroyWindow, since destruction erases the state. The result stays 0 if the
  // window vanished without EndDialog.
  win32::DialogEnded(dlg, &result);
  // The owner is enabled before the dialog is destroyed, so activation can return to it and not to
  // some other window.
  if (reenable) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return result;
}

INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  return DialogBoxIndirectParam(inst, FindTemplate(inst, name), owner, proc, param);
}

// Only marks the dialog as ended and hides it; DialogBoxIndirectParam destroys it once the loop
// has returned.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  {
    Guard g(Mutex());
    if (!Find(dlg)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    DlgState& s = States()[dlg];
    s.ended = true;
    s.result = result;
  }
  ShowWindow(dlg, SW_HIDE);
  // Wakes a loop blocked in GetMessage, which would otherwise not notice the flag until the next
  // message.
  PostMessage(dlg, WM_NULL, 0, 0);
  return TRUE;
}

BOOL MapDialogRect(HWND dlg, LPRECT r) {
  if (!r) return FALSE;
  SIZE base;
  {
    Guard g(Mutex());
    auto it = States().find(dlg);
    if (it == States().end()) return FALSE;
    base = it->second.base;
  }
  // With a base of 8 by 16, a right edge of 40 becomes 80 and a bottom of 14 becomes 28.
  r->left = r->left * base.cx / 4;
  r->right = r->right * base.cx / 4;
  r->top = r->top * base.cy / 8;
  r->bottom = r->bottom * base.cy / 8;
  return TRUE;
}
