// CWnd: the handle maps, creation and subclassing, AfxWndProc and dispatch.
#include "mfc/wnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "mfc/app.h"
#include "mfc/controls.h"
#include "mfc/frame.h"
#include "win32/input.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

// Layout of the common controls' notification header.
struct NotifyHeader {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

// Guards Permanent(). Callers hold it just for the map operation and release it before any window
// call, because such a call can send a message whose AfxWndProc locks this non-recursive mutex
// again.
std::mutex& MapMutex() {
  static std::mutex m;
  return m;
}
// Objects of windows of every thread: a worker may look up the object of a window it sends to.
std::unordered_map<HWND, CWnd*>& Permanent() {
  // Allocated once and not deleted, so a window destroyed while static objects are being torn down
  // can still be looked up.
  static auto* m = new std::unordered_map<HWND, CWnd*>;
  return *m;
}
// The object waiting for this thread's next window: AttachNextCreated sets it and HookCreate takes
// it.
thread_local CWnd* t_creating = nullptr;
// The messages being handled, innermost first: frames on the handlers' stacks, so the
// chain needs no thread-exit destructor and windows destroyed at thread exit still see it.
struct CurrentMessage {
  MSG msg;
  // The message that was being handled when this one arrived, or null for the outermost.
  const CurrentMessage* outer;
};
thread_local const CurrentMessage* t_current = nullptr;

// Temporary objects only wrap a handle: they are let go of it before they are deleted.
struct TempMap {
  std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
  void Clear() {
    // With a null handle ~CWnd returns at once, so deleting a wrapper takes no map lock and cannot
    // touch the window.
    for (auto& [h, w] : map) w->m_hWnd = nullptr;
    map.clear();
  }
  ~TempMap() { Clear(); }
};
thread_local TempMap t_temp;

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
  HWND h = m_hWnd;
  auto v = reinterpret_cast<intptr_t>(h);
  // The four placement constants have the handle values 0, 1, -1 and -2. Returning here keeps
  // their destruction at program exit away from the map and the window calls.
  if (v >= -2 && v <= 1) return;  // no window, or one of the wndTop ... places
  bool permanent;
  {
    std::lock_guard<std::mutex> g(MapMutex());
    auto it = Permanent().find(h);
    // The handle alone does not make this object the owner: a temporary wrapper can hold the same
    // handle as an attached object.
    permanent = it != Permanent().end() && it->second == this;
  }
  if (!permanent) {
    m_hWnd = nullptr;
    return;
  }
  // A window can be destroyed just by the thread that created it. From another thread the object
  // lets go of the window and leaves it standing.
  const bool ownThread = GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId();
  if (m_pfnSuper && reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC)) != AfxWndProc && ownThread) {
    // Another procedure subclassed the window after us (a tooltip relaying its
    // mouse): it cannot be unhooked, so the window goes while this object still
    // hands its messages down, and the control sees its own WM_NCDESTROY.
    ::DestroyWindow(h);
    // WM_NCDESTROY ran OnNcDestroy, which detached this object, so nothing is left to undo.
    if (!m_hWnd) return;
  }
  // Once detached, AfxWndProc would find no object and hand the messages to DefWindowProc. Putting
  // the control's own procedure back first lets it clean up when it is destroyed.
  if (m_pfnSuper && reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC)) == AfxWndProc)
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  // Detaching comes before destruction so that the last messages are not dispatched to an object
  // whose derived parts are already gone.
  Detach();
  if (ownThread) ::DestroyWindow(h);
}

// Returns null for a window without an attached object and creates nothing. The lock covers the
// lookup, not the life of the object returned.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  std::lock_guard<std::mutex> g(MapMutex());
  auto it = Permanent().find(hWnd);
  return it == Permanent().end() ? nullptr : it->second;
}

// Returns null just for a null handle. A window without an attached object gets a plain CWnd
// wrapper, reused on this thread until DeleteTempMap or Attach removes it, so callers must not
// keep the pointer.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  auto& temp = t_temp.map;
  auto it = temp.find(hWnd);
  if (it == temp.end()) {
    auto w = std::make_unique<CWnd>();
    w->m_hWnd = hWnd;
    it = temp.emplace(hWnd, std::move(w)).first;
  }
  return it->second.get();
}

void CWnd::DeleteTempMap() { t_temp.Clear(); }

// Keeps the pairing one to one: it fails when this object already has a window or when the handle
// already has an object. The window's procedure is not changed here.
BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd) return FALSE;
  {
    std::lock_guard<std::mutex> g(MapMutex());
    if (!Permanent().emplace(hWndNew, this).second) return FALSE;
  }
  m_hWnd = hWndNew;
  // Drops this thread's wrapper for the handle, since FromHandle now returns the attached object.
  // Pointers to that wrapper obtained earlier become invalid.
  if (auto it = t_temp.map.find(hWndNew); it != t_temp.map.end()) {
    it->second->m_hWnd = nullptr;
    t_temp.map.erase(it);
  }
  return TRUE;
}

// Breaks the pairing and leaves the window alive. It does not touch the window procedure or
// m_pfnSuper, so a caller that subclassed must restore those itself, as UnsubclassWindow does.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    std::lock_guard<std::mutex> g(MapMutex());
    auto it = Permanent().find(h);
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

void CWnd::HookCreate(HWND hWnd) {
  CWnd* p = t_creating;
  if (!p) return;
  // Cleared before anything else runs, so a further window created from here on, such as a child,
  // does not claim the same object.
  t_creating = nullptr;
  if (!p->Attach(hWnd)) return;
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hWnd, GWLP_WNDPROC));
  // A window whose class was registered with AfxWndProc needs no hook and keeps m_pfnSuper null. A
  // control class such as BUTTON has its own procedure, which is saved so DefWindowProc can call
  // it.
  if (old != AfxWndProc) {
    SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    p->m_pfnSuper = old;
  }
  p->PreSubclassWindow();
}

// Arms the creation hook for one window on this thread; null disarms it, as HookCreate ignores
// windows when nothing is waiting.
void CWnd::AttachNextCreated(CWnd* pWnd) {
  win32::SetCreateWindowHook(&CWnd::HookCreate);
  t_creating = pWnd;
}

// An override may change any field of cs before the window is created, or return FALSE to stop the
// creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  // CREATESTRUCT lists its fields in reverse of the parameters: height comes before width and y
  // before x.
  CREATESTRUCT cs{lpParam, AfxGetInstanceHandle(), nIDorHMenu, hWndParent, nHeight, nWidth, y, x,
                  static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
  if (!PreCreateWindow(cs)) {
    // No window means no WM_NCDESTROY, so PostNcDestroy is called directly. A class that deletes
    // itself there is gone on return, and no member may be touched afterwards.
    PostNcDestroy();
    return FALSE;
  }
  AttachNextCreated(this);
  HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                            cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // If creation failed before the hook ran, this object would still be waiting and the thread's
  // next window would be attached to it.
  AttachNextCreated(nullptr);
  return h != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // Turns edges into sizes: a rect of 10, 20, 110, 50 gives x 10, y 20, width 100 and height 30.
  // The child id travels in the menu parameter, as Windows expects for child windows.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  // WS_CHILD is added whatever the caller passed, and pContext reaches the window as
  // lpCreateParams.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // OnNcDestroy runs inside this call, so an object that deletes itself in PostNcDestroy no longer
  // exists when it returns.
  return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // The object is attached before the procedure is swapped, so the first message through
  // AfxWndProc already finds it.
  if (!IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // Saving AfxWndProc as the previous procedure would make DefWindowProc call back into AfxWndProc
  // without end.
  if (old != AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND h = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
  return h && SubclassWindow(h);
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  // A window that had no earlier procedure is left with the system default, since AfxWndProc has
  // no object to serve after Detach.
  SetWindowLongPtr(m_hWnd, GWLP_WNDPROC,
                   reinterpret_cast<LONG_PTR>(m_pfnSuper ? m_pfnSuper : static_cast<WNDPROC>(::DefWindowProc)));
  m_pfnSuper = nullptr;
  return Detach();
}

// The entry point for messages of attached windows. It finds the object, records the message for
// GetCurrentMessage and Default, and calls the virtual WindowProc. Temporary wrappers are not
// consulted.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* p = CWnd::FromHandlePermanent(hWnd);
  if (!p) return ::DefWindowProc(hWnd, message, wParam, lParam);
  MSG m{hWnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), POINT{0, 0}};
  // A handler that sends another message nests a second frame here, and the outer message becomes
  // current again when the inner one returns.
  const CurrentMessage frame{m, t_current};
  t_current = &frame;
  LRESULT r = p->WindowProc(message, wParam, lParam);
  // Restored from the local frame and not through p, because handling WM_NCDESTROY may have
  // deleted the object.
  t_current = frame.outer;
  return r;
}

// The pointer refers to a frame on AfxWndProc's stack, so it is valid just while that message is
// being handled. Outside a message it is null.
const MSG* CWnd::GetCurrentMessage() { return t_current ? &t_current->msg : nullptr; }

// Repeats the current message with its original parameters, so values a handler changed in its own
// arguments are not passed on. Outside a message it returns 0.
LRESULT CWnd::Default() {
  const MSG* m = GetCurrentMessage();
  return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
  return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed control falls back to its original procedure, which holds its built-in behaviour.
  // CallWindowProc is the required way to call a saved procedure.
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

namespace {
// The control a parent's message is about, for reflection.
HWND ControlOf(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
      // The notice names its control: ids need not be unique among the parent's children.
      if (auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam); d && d->CtlType != ODT_MENU) return d->hwndItem;
      // Owner-drawn menu items arrive with a wParam of 0 and so yield no control.
      return wParam ? ::GetDlgItem(parent, static_cast<int>(wParam)) : nullptr;
    case WM_COMPAREITEM:
      if (auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam); c && c->hwndItem) return c->hwndItem;
      return wParam ? ::GetDlgItem(parent, static_cast<int>(wParam)) : nullptr;
    // The measure structure carries no window handle, so the control is found by its id.
    case WM_MEASUREITEM: case WM_DELETEITEM:
      return wParam ? ::GetDlgItem(parent, static_cast<int>(wParam)) : nullptr;
    case WM_HSCROLL: case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
      // A window's built-in scroll bars send a null lParam, which yields no control to notify.
      return reinterpret_cast<HWND>(lParam);
  }
  return nullptr;
}

// Succeeds just when the child has an attached object that handles the message. *pResult stays
// untouched otherwise, and pResult may be null.
BOOL ChildNotify(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CWnd* p = CWnd::FromHandlePermanent(child);
  if (!p) return FALSE;
  LRESULT r = 0;
  BOOL done = p->OnChildNotify(message, wParam, lParam, &r);
  if (done && pResult) *pResult = r;
  return done;
}
}  // namespace

// Tries the command and notify routes first, then this window's message map, then the control the
// message is about. FALSE sends the message on to DefWindowProc in WindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    if (!lParam || !OnNotify(wParam, lParam, &r)) return FALSE;
    *pResult = r;
    return TRUE;
  }
  UINT key = message;
  // The seven colour messages share one map entry under WM_CTLCOLOR. The call record keeps the
  // original message, so the kind of control is still known.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) key = WM_CTLCOLOR;
  if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(key)) {
    AFX_MSGCALL call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    *pResult = e->pfn(this, call);
    return TRUE;
  }
  // Messages a parent gets about a control go back to the control when the parent has no handler.
  if (HWND child = ControlOf(m_hWnd, message, wParam, lParam); child && child != m_hWnd)
    if (ChildNotify(child, message, wParam, lParam, pResult)) return TRUE;
  return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  int nCode = HIWORD(wParam);
  HWND hCtl = reinterpret_cast<HWND>(lParam);
  if (!hCtl) {
    if (nID == 0) return FALSE;
    // A menu item or accelerator whose command an update handler disabled does nothing.
    if (!mfc::IsCommandEnabled(this, nID)) return TRUE;
    // Accelerators arrive with 1 in the high word and menu items with 0. Replacing both with
    // CN_COMMAND lets one map entry serve them.
    nCode = CN_COMMAND;
  } else {
    // The control sees its own notice first; if it handles it, the parent's command route is
    // skipped.
    if (ChildNotify(hCtl, WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* h = reinterpret_cast<NotifyHeader*>(lParam);
  if (h->hwndFrom && ChildNotify(h->hwndFrom, WM_NOTIFY, 0, lParam, pResult)) return TRUE;
  AFX_NOTIFY n{pResult, reinterpret_cast<NMHDR*>(lParam)};
  // Packs the low 16 bits of the code under WM_NOTIFY: NM_CLICK is -2, so its low word 0xFFFE with
  // 0x4E above gives 0x004EFFFE. Map entries must be built the same way to match.
  return OnCmdMsg(static_cast<UINT>(h->idFrom), static_cast<int>(MAKELONG(static_cast<WORD>(h->code), WM_NOTIFY)), &n,
                  nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_COMMAND: {
      int code = static_cast<int>(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND));
      // The qualified call bypasses overrides of OnCmdMsg, so a reflected notice is looked up in
      // the control's own maps and not routed to other targets. The id is 0 because the control is
      // already known.
      if (!CCmdTarget::OnCmdMsg(0, code, nullptr, nullptr)) return FALSE;
      if (pResult) *pResult = 1;
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NotifyHeader*>(lParam);
      LRESULT dummy = 0;
      // Handlers may write through the result pointer, so a caller that wants no result still gets
      // a place for it.
      AFX_NOTIFY n{pResult ? pResult : &dummy, reinterpret_cast<NMHDR*>(lParam)};
      int code = static_cast<int>(MAKELONG(static_cast<WORD>(h->code), WM_REFLECT_BASE + WM_NOTIFY));
      return CCmdTarget::OnCmdMsg(0, code, &n, nullptr);
    }
  }
  UINT key = message;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) key = WM_CTLCOLOR;
  // The offset keeps a reflected message apart from the same message sent to the control as a
  // parent in its own right.
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + key);
  if (!e) return FALSE;
  AFX_MSGCALL call;
  call.message = message;
  call.wParam = wParam;
  call.lParam = lParam;
  LRESULT r = e->pfn(this, call);
  if (pResult) *pResult = r;
  return TRUE;
}

// Offers the message being handled to the child with its original parameters. It returns FALSE
// when no message is current.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  const MSG* m = GetCurrentMessage();
  return m && ChildNotify(hWndChild, m->message, m->wParam, m->lParam, pResult);
}

// A parent that maps this message has claimed it in OnWndMsg, which then skips reflection.
// Offering it to the scroll bar here gives the control its turn when the parent's handler calls
// the base.
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar && ReflectLastMsg(pScrollBar->m_hWnd)) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar && ReflectLastMsg(pScrollBar->m_hWnd)) return;
  Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT r = 0;
  // A window can be asked for its own background colour; the handle comparison keeps it from
  // reflecting that message to itself.
  if (pWnd && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &r)) return reinterpret_cast<HBRUSH>(r);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (nIDCtl && lpDrawItemStruct && ReflectLastMsg(lpDrawItemStruct->hwndItem)) return;
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT) {
  // The structure names no window, so the child is looked up by id. An id of 0 means a menu item
  // and goes to the default.
  if (nIDCtl)
    if (HWND child = ::GetDlgItem(m_hWnd, nIDCtl); child && ReflectLastMsg(child)) return;
  Default();
}

namespace mfc::detail {
void ForgetToolTips(HWND hwnd);
}  // namespace mfc::detail

// Handles the last message a window gets, and its order matters: default handling needs the handle
// and m_pfnSuper, so both are released after it.
void CWnd::OnNcDestroy() {
  mfc::detail::ForgetToolTips(m_hWnd);
  if (CWinThread* th = AfxGetThread(); th && th->m_pMainWnd == this) {
    // The main window going ends the thread's message loop.
    if (th == AfxGetApp() || th->m_nThreadID == GetCurrentThreadId()) PostQuitMessage(0);
    // Cleared so the thread object does not keep pointing at an object that may be deleted below.
    th->m_pMainWnd = nullptr;
  }
  Default();
  HWND h = m_hWnd;
  if (m_pfnSuper && reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC)) == AfxWndProc)
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  Detach();
  // Must stay the last statement, since an override may delete this object.
  PostNcDestroy();
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to attached objects from its target upwards, innermost first, and includes
// hWndStop itself. A null hWndStop walks to the top; a message without a window returns FALSE.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* p = FromHandlePermanent(h); p && p->PreTranslateMessage(pMsg)) return TRUE;
    if (h == hWndStop) break;
  }
  return FALSE;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI state;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    state.m_nID = static_cast<UINT>(::GetDlgCtrlID(c));
    // Ids 0 and -1 mark controls, such as plain labels, that stand for no command.
    if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
    state.m_pOther = FromHandle(c);
    // A control handling its own update takes precedence over the target's route.
    if (CWnd* own = FromHandlePermanent(c); own && state.DoUpdate(own, FALSE)) continue;
    // Static controls are not greyed out for lack of a handler, since they have no command to run.
    state.DoUpdate(pTarget, bDisableIfNoHndler && !(::SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_STATIC));
  }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    ::SendMessage(c, message, wParam, lParam);
    // The recursion goes through FromHandle, so it also descends into children that have no
    // attached object.
    if (bDeep && ::GetWindow(c, GW_CHILD)) FromHandle(c)->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::mutex m;
  static std::set<std::string>* names = new std::set<std::string>;
  char buf[96];
  // The name is built from the arguments, so equal arguments give the same class and different
  // ones cannot collide.
  std::snprintf(buf, sizeof buf, "Sarn:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  // Held through registration, so two threads asking for the same class do not both try to
  // register it.
  std::lock_guard<std::mutex> g(m);
  auto it = names->find(buf);
  if (it != names->end()) return it->c_str();
  WNDCLASS wc{nClassStyle, &AfxWndProc, 0, 0, AfxGetInstanceHandle(), hIcon, hCursor, hbrBackground, nullptr, buf};
  WNDCLASS existing{};
  if (!GetClassInfo(wc.hInstance, buf, &existing) && !RegisterClass(&wc)) return nullptr;
  // The returned pointer stays valid because set nodes do not move and the set is not freed.
  return names->insert(buf).first->c_str();
}

BOOL AfxRegisterClass(WNDCLASS* lpWndClass) {
  if (!lpWndClass || !lpWndClass->lpszClassName) return FALSE;
  WNDCLASS existing{};
  // A class already registered under this name counts as success, even if its other fields differ.
  if (GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
  return RegisterClass(lpWndClass) != 0;
}

CWnd* AfxGetMainWnd() {
  CWinThread* th = AfxGetThread();
  return th ? th->GetMainWnd() : nullptr;
}
