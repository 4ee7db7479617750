// Mouse and keyboard input: injection into the right thread's queue, cooking
// into client or non-client messages on the receiving thread (hit test,
// capture, double clicks, mouse leave), and the key state.
#include <cstdlib>
#include <cstring>

#include "win32/input.h"
#include "win32/metrics.h"
#include "wnd_internal.h"

using namespace win32::detail;

namespace {

// One state for the whole process, guarded by Mutex(). async changes as soon as input is injected,
// sync only when the message leaves its queue, so a thread sees keys as they were for the message
// it is handling. In both, 0x80 means down and 0x01 is the toggle bit.
struct State {
  BYTE async[256] = {};
  BYTE sync[256] = {};
  POINT cursor{960, 540};
  // Double clicks: the last button press.
  HWND lastWnd = nullptr;
  // Holds the plain button-down message, so a left press followed by a right one never pairs up.
  UINT lastMsg = 0;
  DWORD lastTime = 0;
  POINT lastPt{};
  // TrackMouseEvent(TME_LEAVE).
  HWND tracked = nullptr;
};

State& S() {
  static State s;
  return s;
}

bool Down(const BYTE* keys, int vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

// The toggle bit flips only on the change from up to down, so auto-repeat leaves it alone.
// Starting at 0x00: press gives 0x81, a repeat keeps 0x81, release gives 0x01, the next press
// 0x80, and its release 0x00.
void SetKey(BYTE* keys, UINT vk, bool down) {
  BYTE& k = keys[vk & 0xFF];
  if (down) {
    if (!(k & 0x80)) k ^= 0x01;
    k |= 0x80;
  } else {
    k &= static_cast<BYTE>(~0x80);
  }
}

// Left/right keys also set the generic one.
void SetKeyBoth(BYTE* keys, UINT vk, bool down) {
  SetKey(keys, vk, down);
  UINT generic = 0;
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) generic = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) generic = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) generic = VK_MENU;
  if (generic) SetKey(keys, generic, down);
}

WPARAM MouseKeys(const BYTE* keys) {
  WPARAM k = 0;
  if (Down(keys, VK_LBUTTON)) k |= MK_LBUTTON;
  if (Down(keys, VK_RBUTTON)) k |= MK_RBUTTON;
  if (Down(keys, VK_MBUTTON)) k |= MK_MBUTTON;
  if (Down(keys, VK_SHIFT)) k |= MK_SHIFT;
  if (Down(keys, VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

// Callers hold Mutex() around this, as the Wnd pointer is read after the lookup.
std::shared_ptr<ThreadQueue> QueueOfWindow(HWND h) {
  Wnd* w = Find(h);
  return w ? QueueOf(w->thread) : nullptr;
}

// The focused window of the thread the keyboard belongs to (the foreground one).
HWND KeyTarget() {
  Guard g(Mutex());
  HWND fg = Foreground();
  std::shared_ptr<ThreadQueue> q = fg ? QueueOfWindow(fg) : nullptr;
  // With no foreground window, or none with a queue, the calling thread's queue is used.
  if (!q) q = MyQueue();
  // Focus wins over the active window. When neither is alive the result is null, and the key
  // injectors then post nothing.
  if (q->focus && FindLive(q->focus)) return q->focus;
  if (q->active && FindLive(q->active)) return q->active;
  return nullptr;
}

// The queue is looked up under the lock but posted to after its release; the shared pointer keeps
// it alive in between. A null target means the calling thread's own queue.
void PostInput(HWND target, const MSG& m, Input kind, bool cooked) {
  std::shared_ptr<ThreadQueue> q;
  {
    Guard g(Mutex());
    q = target ? QueueOfWindow(target) : MyQueue();
  }
  if (!q) return;
  Queued e;
  e.msg = m;
  e.input = kind;
  e.cooked = cooked;
  PostTo(q.get(), e);
}

// wParam carries the buttons and shift keys as they were when the input happened.
void PostMouse(UINT msg, int x, int y, WPARAM data) {
  HWND target;
  WPARAM keys;
  {
    Guard g(Mutex());
    // The position is stored before a target is sought, so the cursor moves even if no queue takes
    // the event.
    S().cursor = POINT{x, y};
    target = CaptureWindow();
    keys = MouseKeys(S().async);
  }
  // A wheel message has the delta in the high word and the keys in the low one: -120 with Shift
  // held gives 0xFF880004. The other messages carry just the keys.
  data = (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL) ? MAKEWPARAM(keys, data) : keys;
  if (!target) target = HitWindow(POINT{x, y}, false, nullptr);
  // Over no window it still goes to the foreground thread: a capture taken by then gets it.
  if (!target) target = GetForegroundWindow();
  // The target only picks the queue. The message's hwnd stays null until CookInput hit-tests on
  // the receiving thread, since windows may have moved by then.
  PostInput(target, MSG{nullptr, msg, data, 0, TickNow(), POINT{x, y}}, Input::Mouse, false);
}

// Indexed by digit: entry 0 is ')', the shifted 0 key, and entry 1 is '!'.
const char kShiftDigits[] = ")!@#$%^&*(";

struct Oem {
  UINT vk;
  char plain, shifted;
};
// Punctuation of the US layout, read from key to character by CharFromKey and the other way by
// VkKeyScan.
const Oem kOem[] = {
    {VK_OEM_1, ';', ':'},  {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'}, {VK_OEM_3, '`', '~'}, {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'}, {VK_OEM_6, ']', '}'}, {VK_OEM_7, '\'', '"'},
};

}  // namespace

namespace win32::detail {

POINT CursorPos() {
  Guard g(Mutex());
  return S().cursor;
}

// Uses sync, so the character matches the modifiers in force at this key message. Returns 0 when
// the key gives no character.
char CharFromKey(UINT vk) {
  Guard g(Mutex());
  const BYTE* k = S().sync;
  bool shift = Down(k, VK_SHIFT), ctrl = Down(k, VK_CONTROL), caps = (k[VK_CAPITAL] & 1) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives a control code: Ctrl+A is 1, Ctrl+Z is 26.
    if (ctrl) return static_cast<char>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other out, so both together give lower case.
    return static_cast<char>((shift != caps) ? vk : vk - 'A' + 'a');
  }
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9') return shift ? kShiftDigits[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  for (const Oem& o : kOem)
    if (o.vk == vk) return shift ? o.shifted : o.plain;
  return 0;
}

// Turns a raw mouse event into the message its window will see, and passes other kinds through
// untouched. Each path returns true; an event with no receiver is marked by e->dropped instead.
bool CookInput(Queued* e) {
  if (e->input != Input::Mouse) return true;
  POINT pt = e->msg.pt;
  UINT base = e->msg.message;
  HWND capture = CaptureWindow();
  HWND target;
  int hit = HTCLIENT;
  // GetCapture answers for the calling thread, so a capture held by another thread does not count
  // here. With capture there is no hit test and hit stays HTCLIENT, even for a point outside the
  // window.
  if (capture && GetCapture() == capture) {
    target = capture;
  } else {
    target = HitWindow(pt, true, &hit);
  }
  // Tracking is cleared under the lock, so one request yields one leave message. This comes before
  // the drop checks, so moving off to no window or to a disabled one still reports the leave.
  HWND leave = nullptr;
  {
    Guard g(Mutex());
    if (S().tracked && S().tracked != target) {
      leave = S().tracked;
      S().tracked = nullptr;
    }
  }
  if (leave) PostMessage(leave, WM_MOUSELEAVE, 0, 0);
  if (!target) {
    e->dropped = true;
    return true;
  }
  bool disabled = !IsWindowEnabled(target);
  // Moves over a disabled window carry on; buttons and the wheel are dropped.
  if (disabled && base != WM_MOUSEMOVE) {
    e->dropped = true;
    // A click on a window disabled by a modal dialog brings the dialog forward.
    HWND root = GetAncestor(target, GA_ROOT);
    HWND popup = GetLastActivePopup(root);
    if (popup && popup != root) SetActiveWindow(popup);
    return true;
  }
  e->hit = hit;
  e->msg.hwnd = target;
  Guard g(Mutex());
  State& s = S();
  if (base == WM_MOUSEWHEEL || base == WM_MOUSEHWHEEL) {
    // Wheel messages keep screen coordinates and skip the double-click and client steps below.
    e->msg.lParam = MAKELPARAM(pt.x, pt.y);
    return true;
  }
  bool press = base == WM_LBUTTONDOWN || base == WM_RBUTTONDOWN || base == WM_MBUTTONDOWN;
  UINT msg = base;
  if (press) {
    Wnd* w = Find(target);
    // Non-client presses can always pair up; client ones need CS_DBLCLKS on the window class.
    bool dbl = hit != HTCLIENT || (w && (w->cls->style & CS_DBLCLKS));
    // Halved because the metric is the full width of a box centred on the first press: a width of
    // 4 allows 2 pixels either way.
    int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // The unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (dbl && s.lastWnd == target && s.lastMsg == base && e->msg.time - s.lastTime <= GetDoubleClickTime() &&
        std::abs(pt.x - s.lastPt.x) <= cx && std::abs(pt.y - s.lastPt.y) <= cy) {
      msg = base + 2;  // xBUTTONDBLCLK
      // Forgetting the window makes a third quick press start a new pair rather than count as
      // another double click.
      s.lastWnd = nullptr;
    } else {
      s.lastWnd = target;
      s.lastMsg = base;
      s.lastTime = e->msg.time;
      s.lastPt = pt;
    }
  }
  if (hit == HTCLIENT) {
    Wnd* w = Find(target);
    POINT o = w ? ClientOrigin(w) : POINT{0, 0};
    e->msg.message = msg;
    // The SHORT casts keep negative positions, which occur under capture: with the client origin
    // at (100, 50), the screen point (90, 60) becomes (-10, 10).
    e->msg.lParam = MAKELPARAM(static_cast<SHORT>(pt.x - o.x), static_cast<SHORT>(pt.y - o.y));
  } else {
    // Client and non-client mouse messages run in the same order, so a shift converts them:
    // WM_LBUTTONDOWN 0x201 becomes WM_NCLBUTTONDOWN 0xA1. The hit code then replaces the key flags
    // in wParam, and lParam stays in screen coordinates.
    e->msg.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    e->msg.lParam = MAKELPARAM(static_cast<SHORT>(pt.x), static_cast<SHORT>(pt.y));
    e->msg.wParam = static_cast<WPARAM>(hit);
  }
  return true;
}

// Brings sync up to date for a message leaving its queue, then settles activation and the cursor
// for mouse input. It relies on the hwnd, hit and dropped values that CookInput filled in.
void OnInputRemoved(const Queued& e) {
  const MSG& m = e.msg;
  if (e.input == Input::Key) {
    bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    // Characters and app commands are also queued as Input::Key, but change no key state.
    if (down || up) {
      Guard g(Mutex());
      SetKeyBoth(S().sync, static_cast<UINT>(m.wParam), down);
      if (m.wParam == VK_SHIFT || m.wParam == VK_CONTROL || m.wParam == VK_MENU)
        SetKey(S().sync, static_cast<UINT>(m.wParam), down);
    }
    return;
  }
  if (e.input != Input::Mouse || e.dropped || !m.hwnd) return;
  // Undoes CookInput's shift, so 0xA1 is 0x201 again and one switch serves both areas.
  UINT client = e.hit == HTCLIENT ? m.message : m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  {
    // The lock ends with this block, before the SendMessage calls below run window procedures.
    Guard g(Mutex());
    switch (client) {
      case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: SetKey(S().sync, VK_LBUTTON, true); break;
      case WM_LBUTTONUP: SetKey(S().sync, VK_LBUTTON, false); break;
      case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: SetKey(S().sync, VK_RBUTTON, true); break;
      case WM_RBUTTONUP: SetKey(S().sync, VK_RBUTTON, false); break;
      case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: SetKey(S().sync, VK_MBUTTON, true); break;
      case WM_MBUTTONUP: SetKey(S().sync, VK_MBUTTON, false); break;
    }
  }
  bool press = client == WM_LBUTTONDOWN || client == WM_RBUTTONDOWN || client == WM_MBUTTONDOWN ||
               client == WM_LBUTTONDBLCLK || client == WM_RBUTTONDBLCLK || client == WM_MBUTTONDBLCLK;
  // While a window has the capture, a press neither activates anything nor asks for a cursor.
  if (press && !GetCapture()) {
    HWND root = GetAncestor(m.hwnd, GA_ROOT);
    if (root && GetActiveWindow() != root) {
      // The window under the mouse decides; answers other than the two tested leave activation as
      // it was.
      LRESULT r = SendMessage(m.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                              MAKELPARAM(e.hit, client));
      if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) SetForegroundWindow(root);
    }
  }
  if (!GetCapture() && (client == WM_MOUSEMOVE || press))
    SendMessage(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(e.hit, client));
}

// Afterwards no leave message is posted to h, and no press pairs with an earlier one on it.
void ForgetInputWindow(HWND h) {
  Guard g(Mutex());
  if (S().tracked == h) S().tracked = nullptr;
  if (S().lastWnd == h) S().lastWnd = nullptr;
}

}  // namespace win32::detail

namespace win32 {

void InjectMouseMove(int x, int y) { PostMouse(WM_MOUSEMOVE, x, y, 0); }

void InjectMouseButton(MouseButton b, bool down, int x, int y) {
  UINT vk = b == MouseButton::Left ? VK_LBUTTON : b == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
  UINT msg = b == MouseButton::Left ? WM_LBUTTONDOWN : b == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  {
    // Must come before PostMouse, which reads async for the key flags: a press then includes its
    // own button and a release does not.
    Guard g(Mutex());
    SetKey(S().async, vk, down);
  }
  // Each button's up message follows its down message: 0x201 and 0x202.
  PostMouse(down ? msg : msg + 1, x, y, 0);
}

void InjectMouseWheel(int delta, int x, int y) {
  PostMouse(WM_MOUSEWHEEL, x, y, static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))));
}

void InjectKey(UINT vk, bool down, bool extended) {
  bool wasDown, alt, ctrl;
  {
    Guard g(Mutex());
    // Read before the update, since it reports the previous state; alt and ctrl are read after it.
    wasDown = Down(S().async, static_cast<int>(vk));
    SetKeyBoth(S().async, vk, down);
    alt = Down(S().async, VK_MENU);
    ctrl = Down(S().async, VK_CONTROL);
  }
  // Alt makes a key a system key unless Ctrl is down too. VK_MENU is tested by itself because alt
  // is already false when it is released.
  bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Low word is a repeat count of 1, and the key code sits from bit 16. Bit 24 is extended, 29
  // Alt, 30 was down before, 31 release. A first press of A (0x41) with Alt held gives 0x20410001.
  LPARAM lp = 1 | (static_cast<LPARAM>(vk & 0xFF) << 16);
  if (extended) lp |= 1L << 24;
  if (alt) lp |= 1L << 29;
  if (wasDown) lp |= 1L << 30;
  if (!down) lp |= static_cast<LPARAM>(1UL << 31);
  HWND target = KeyTarget();
  // The async state has changed by now even if no window takes the key.
  if (!target) return;
  PostInput(target, MSG{target, msg, vk, lp, TickNow(), CursorPos()}, Input::Key, true);
}

void InjectChar(char ch) {
  HWND target = KeyTarget();
  if (!target) return;
  // Going through unsigned char stops a character such as 0xE9 from being sign-extended in wParam.
  PostInput(target, MSG{target, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 1, TickNow(), CursorPos()},
            Input::Key, true);
}

void InjectAppCommand(int command, WORD device, WORD keys) {
  HWND target = KeyTarget();
  if (!target) return;
  // Command and device share the high word, and the key flags fill the low one.
  LPARAM lp = MAKELPARAM(keys, static_cast<WORD>(command) | device);
  PostInput(target, MSG{target, WM_APPCOMMAND, reinterpret_cast<WPARAM>(target), lp, TickNow(), CursorPos()},
            Input::Key, true);
}

// Also puts the cursor back to its starting point and ends leave tracking; events already queued
// stay there.
void ResetInputState() {
  Guard g(Mutex());
  S() = State{};
}

}  // namespace win32

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
  win32::InjectKey(vk, !(flags & KEYEVENTF_KEYUP), (flags & KEYEVENTF_EXTENDEDKEY) != 0);
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR) {
  POINT p = CursorPos();
  if (flags & MOUSEEVENTF_MOVE) {
    if (flags & MOUSEEVENTF_ABSOLUTE) {
      // Absolute positions run over 65536 steps per screen: 32768 on a 1920-pixel width gives 960.
      p.x = static_cast<LONG>(dx * GetSystemMetrics(SM_CXSCREEN) / 65536);
      p.y = static_cast<LONG>(dy * GetSystemMetrics(SM_CYSCREEN) / 65536);
    } else {
      // The cast restores the sign: 0xFFFFFFFF moves by -1.
      p.x += static_cast<LONG>(dx);
      p.y += static_cast<LONG>(dy);
    }
    win32::InjectMouseMove(p.x, p.y);
  }
  using win32::MouseButton;
  // The move comes first and down precedes up, so one call with move, down and up clicks at the
  // new position.
  if (flags & MOUSEEVENTF_LEFTDOWN) win32::InjectMouseButton(MouseButton::Left, true, p.x, p.y);
  if (flags & MOUSEEVENTF_LEFTUP) win32::InjectMouseButton(MouseButton::Left, false, p.x, p.y);
  if (flags & MOUSEEVENTF_RIGHTDOWN) win32::InjectMouseButton(MouseButton::Right, true, p.x, p.y);
  if (flags & MOUSEEVENTF_RIGHTUP) win32::InjectMouseButton(MouseButton::Right, false, p.x, p.y);
  if (flags & MOUSEEVENTF_MIDDLEDOWN) win32::InjectMouseButton(MouseButton::Middle, true, p.x, p.y);
  if (flags & MOUSEEVENTF_MIDDLEUP) win32::InjectMouseButton(MouseButton::Middle, false, p.x, p.y);
  if (flags & MOUSEEVENTF_WHEEL) win32::InjectMouseWheel(static_cast<int>(data), p.x, p.y);
}

SHORT GetKeyState(int vk) {
  Guard g(Mutex());
  BYTE k = S().sync[vk & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
  Guard g(Mutex());
  return (S().async[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* keys) {
  if (!keys) return FALSE;
  Guard g(Mutex());
  std::memcpy(keys, S().sync, 256);
  return TRUE;
}

// The low byte is the key, and 0x100 is added when Shift is needed: 'a' gives 0x41, 'A' 0x141, '!'
// 0x131. Returns -1 if no key is known.
SHORT VkKeyScan(CHAR ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<SHORT>(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') return static_cast<SHORT>(0x100 | ch);
  if (ch >= '0' && ch <= '9') return ch;
  // Stops at ten so the string's closing nul is not matched.
  for (int i = 0; i < 10; ++i)
    if (kShiftDigits[i] == ch) return static_cast<SHORT>(0x100 | ('0' + i));
  switch (ch) {
    case ' ': return VK_SPACE;
    case '\r':
    case '\n': return VK_RETURN;
    case '\b': return VK_BACK;
    case '\t': return VK_TAB;
    case 0x1B: return VK_ESCAPE;
  }
  for (const Oem& o : kOem) {
    if (o.plain == ch) return static_cast<SHORT>(o.vk);
    if (o.shifted == ch) return static_cast<SHORT>(0x100 | o.vk);
  }
  return -1;
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  *pt = CursorPos();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // Clamps to the screen: on a 1920-pixel width, 5000 becomes 1919.
  x = x < 0 ? 0 : x >= cx ? cx - 1 : x;
  y = y < 0 ? 0 : y >= cy ? cy - 1 : y;
  win32::InjectMouseMove(x, y);
  Guard g(Mutex());
  S().cursor = POINT{x, y};
  return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT) || (tme->dwFlags & TME_HOVER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (tme->dwFlags & TME_CANCEL) {
    Guard g(Mutex());
    // Cancelling for a window other than the tracked one changes nothing.
    if (S().tracked == tme->hwndTrack) S().tracked = nullptr;
    return TRUE;
  }
  if (!(tme->dwFlags & TME_LEAVE)) return TRUE;
  if (!IsWindow(tme->hwndTrack)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  POINT p = CursorPos();
  // With the mouse already elsewhere, no later move would count as leaving, so the message is
  // posted at once.
  if (HitWindow(p, false, nullptr) != tme->hwndTrack) {
    PostMessage(tme->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  Guard g(Mutex());
  // There is one tracked window per process; a new request replaces the earlier one.
  S().tracked = tme->hwndTrack;
  return TRUE;
}
