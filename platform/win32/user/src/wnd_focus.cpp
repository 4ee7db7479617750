// Activation, focus, the foreground window, capture and enabling.
#include "wnd_internal.h"

using namespace win32::detail;

namespace {

// Foreground and capture are one value for the whole process, while focus and active window live
// in each ThreadQueue. Mutex() guards all of them.
HWND g_foreground = nullptr;
HWND g_capture = nullptr;
DWORD g_captureThread = 0;

// Climbs parent links only, so an owned popup is its own root. An unknown handle gives null. The
// caller holds the mutex.
HWND Root(HWND h) {
  Wnd* w = Find(h);
  while (w && w->parent) w = Find(w->parent);
  return w ? w->hwnd : nullptr;
}

bool Minimized(HWND h) {
  Wnd* w = Find(h);
  return w && (w->style & WS_MINIMIZE);
}

}  // namespace

namespace win32::detail {

HWND Foreground() { return g_foreground; }
void SetForegroundValue(HWND h) { g_foreground = h; }

// Must run while h is still in the window table, since an unknown handle returns early and IsChild
// has to resolve the descendants. Focus and capture are dropped for h or anything below it, active
// and foreground for h alone. No messages are sent.
void ForgetWindow(HWND h) {
  auto inTree = [&](HWND x) { return x && (x == h || IsChild(h, x)); };
  Wnd* w = Find(h);
  if (!w) return;
  if (auto q = QueueOf(w->thread)) {
    if (inTree(q->focus)) q->focus = nullptr;
    if (q->active == h) q->active = nullptr;
  }
  if (g_foreground == h) g_foreground = nullptr;
  if (inTree(g_capture)) g_capture = nullptr;
}

}  // namespace win32::detail

HWND GetActiveWindow() {
  Guard g(Mutex());
  auto q = MyQueue();
  return q ? q->active : nullptr;
}

// Works in two locked steps with the deactivation messages sent between them, unlocked. Accepts
// only windows of the calling thread, and a child stands for its root.
HWND SetActiveWindow(HWND h) {
  HWND old;
  bool minimizedOld = false, minimizedNew = false;
  {
    Guard g(Mutex());
    auto q = MyQueue();
    if (h) {
      Wnd* w = FindLive(h);
      if (!w || w->thread != CurrentThread()) {
        SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      h = Root(h);
    }
    old = q->active;
    if (old == h) return old;
    minimizedOld = Minimized(old);
    minimizedNew = Minimized(h);
  }
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimizedOld), reinterpret_cast<LPARAM>(h));
  }
  {
    Guard g(Mutex());
    auto q = MyQueue();
    // The procedures just called may have destroyed h, so it is looked up again before it becomes
    // active.
    q->active = h && FindLive(h) ? h : nullptr;
    if (!q->active) {
      q->focus = nullptr;
      return old;
    }
    g_foreground = h;
    Wnd* w = Find(h);
    // Every owner up the chain remembers h: if a main window owns a dialog that owns a message
    // box, activating the box records it in both.
    for (HWND o = w->owner; o; ) {
      Wnd* ow = Find(o);
      if (!ow) break;
      ow->lastActivePopup = h;
      o = ow->owner;
    }
  }
  // SWP_NOACTIVATE keeps SetWindowPos from calling back into this function.
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessage(h, WM_NCACTIVATE, TRUE, 0);
  SendMessage(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimizedNew), reinterpret_cast<LPARAM>(old));
  return old;
}

HWND GetForegroundWindow() {
  Guard g(Mutex());
  return g_foreground;
}

BOOL SetForegroundWindow(HWND h) {
  if (IsRemote(h)) return RemoteForeground(h) ? TRUE : FALSE;
  DWORD thread;
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    h = Root(h);
    thread = w->thread;
    g_foreground = h;
  }
  if (thread == CurrentThread()) {
    SetActiveWindow(h);
  } else {
    // Queued without waiting, so TRUE can be returned before the other thread has activated the
    // window; g_foreground already names it.
    RunOnThread(thread, [h] { return reinterpret_cast<LRESULT>(SetActiveWindow(h)); }, false);
  }
  return TRUE;
}

HWND GetFocus() {
  Guard g(Mutex());
  auto q = MyQueue();
  return q ? q->focus : nullptr;
}

HWND SetFocus(HWND h) {
  HWND root = nullptr, before;
  {
    Guard g(Mutex());
    if (h) {
      Wnd* w = FindLive(h);
      if (!w || w->thread != CurrentThread()) {
        SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      root = Root(h);
    }
    before = MyQueue()->focus;
    if (before == h) return h;
  }
  // Activation comes first because its messages can move the focus. That is why the focus is read
  // again below, while before keeps the value from entry for the return.
  if (root && GetActiveWindow() != root) SetActiveWindow(root);
  HWND old;
  {
    Guard g(Mutex());
    auto q = MyQueue();
    old = q->focus;
    if (old == h) return old;
    if (h && !FindLive(h)) return nullptr;
  }
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  {
    Guard g(Mutex());
    auto q = MyQueue();
    q->focus = h && FindLive(h) ? h : nullptr;
  }
  if (h && IsWindow(h)) SendMessage(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return before;
}

HWND GetCapture() {
  Guard g(Mutex());
  // Other threads see null here; CaptureWindow answers regardless of thread.
  return g_captureThread == CurrentThread() ? g_capture : nullptr;
}

HWND SetCapture(HWND h) {
  HWND old;
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    if (!w) return nullptr;
    old = g_capture;
    g_capture = h;
    g_captureThread = w->thread;
  }
  if (old && old != h) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    Guard g(Mutex());
    // Cleared before the message goes out, so a WM_CAPTURECHANGED handler that calls
    // ReleaseCapture finds nothing left to release and does not recurse.
    old = g_capture;
    g_capture = nullptr;
    g_captureThread = 0;
  }
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

namespace win32::detail {

HWND CaptureWindow() {
  Guard g(Mutex());
  return g_capture;
}

}  // namespace win32::detail

BOOL EnableWindow(HWND h, BOOL enable) {
  bool wasDisabled;
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // True when nothing would change: enabling an enabled window compares false with false and
    // returns FALSE without sending WM_ENABLE.
    if (wasDisabled == !enable) return wasDisabled;
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  if (!enable) {
    HWND f = GetFocus();
    // Input must not stay with a disabled window, so focus on h or on a descendant is given up.
    if (f && (f == h || IsChild(h, f))) SetFocus(nullptr);
    if (GetCapture() == h) ReleaseCapture();
  }
  SendMessage(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
