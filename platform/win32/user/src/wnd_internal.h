// Shared state of the window manager: windows, classes and thread queues.
// One mutex guards all of it; it is never held while a window procedure runs
// or while a thread waits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/message.h"
#include "win32/timer.h"
#include "win32/window.h"

namespace win32::detail {

using Guard = std::unique_lock<std::recursive_mutex>;
std::recursive_mutex& Mutex();

struct WndClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE inst = nullptr;
  HICON icon = nullptr;
  HICON iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  std::vector<BYTE> extra;
  int windows = 0;
};

struct Wnd {
  HWND hwnd = nullptr;
  std::shared_ptr<WndClass> cls;
  std::string className;  // as asked for (placeholder controls keep theirs)
  WNDPROC proc = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // WS_CHILD windows only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // top of the z-order first
  RECT rect{};  // window rect: parent's client coordinates for children, screen otherwise
  RECT normal{};  // restored position while minimised or maximised
  bool restoreToMax = false;
  UINT_PTR id = 0;
  HMENU menu = nullptr;
  HINSTANCE inst = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::map<std::string, HANDLE> props;
  DWORD thread = 0;
  bool destroying = false;
  bool created = false;  // WM_NCCREATE passed
  bool messageOnly = false;
  HRGN region = nullptr;
  bool layered = false;
  COLORREF layerKey = 0;
  BYTE layerAlpha = 255;
  DWORD layerFlags = 0;
  HWND lastActivePopup = nullptr;
  bool needPaint = false;
  bool needErase = false;
  RECT update{};
};

struct SentMsg {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;      // replied or abandoned by the receiver
  bool notify = false;    // nobody waits for the answer
  bool remote = false;    // came from another process
  std::function<LRESULT()> task;  // code to run on the receiving thread instead of a procedure
  std::weak_ptr<struct ThreadQueue> sender;
};

// Kinds of queued entries: input entries are cooked (hit test, target) when retrieved.
enum class Input { None, Mouse, Key };

struct Queued {
  MSG msg{};
  Input input = Input::None;
  bool cooked = false;  // input only: msg holds the final window and message
  bool dropped = false;  // input only: nobody gets it (a disabled window)
  int hit = HTCLIENT;    // mouse only: the hit-test code of the target
  uint64_t serial = 0;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  int64_t due = 0;
  TIMERPROC proc = nullptr;
  uint64_t serial = 0;  // setting order, breaks ties between equal due times
};

// Wakes a waiting thread: an auto-reset event, so a wake before the wait is not lost.
class Signal {
 public:
  Signal();
  ~Signal();
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void Set();
  // True when set, false when ms (clock milliseconds, INFINITE = forever) ran out.
  bool Wait(DWORD ms);
  HANDLE Handle() const { return event_; }

 private:
  HANDLE event_;
};

struct ThreadQueue {
  DWORD thread = 0;
  std::deque<std::shared_ptr<SentMsg>> sent;
  std::deque<Queued> posted;
  std::deque<Queued> input;  // mouse and keys, after posted messages
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  Signal wake;
  bool alive = true;
  DWORD newBits = 0;  // QS_* bits that arrived since the last GetQueueStatus
  MSG last{};
  HWND focus = nullptr;
  HWND active = nullptr;
  std::vector<SentMsg*> handling;  // sent messages being handled, innermost last
  bool cancelled = false;  // its waits for answers give up (a socket thread being stopped)
};

// Handles: a window handle carries the id of its process, so any handle names
// its process and a handle of another process can be told apart.
HWND MakeHwnd();
DWORD ProcessOfHwnd(HWND h);
bool IsRemote(HWND h);

// Under the mutex.
Wnd* AddWindow(std::unique_ptr<Wnd> w);
void RemoveWindow(HWND h);
std::vector<HWND> AllWindows();
ATOM AddClass(std::shared_ptr<WndClass> c);
Wnd* Find(HWND h);
Wnd* FindLive(HWND h);  // not yet being destroyed
std::shared_ptr<WndClass> FindClass(LPCSTR name, HINSTANCE inst);
std::vector<HWND>& TopLevel();  // top of the z-order first
std::vector<HWND>* Siblings(Wnd* w);
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu);
RECT ScreenRect(Wnd* w);  // window rect in screen coordinates
RECT ClientScreenRect(Wnd* w);
POINT ClientOrigin(Wnd* w);  // screen point of the client area's corner
bool HasMenuBar(Wnd* w);
HWND Foreground();
void SetForegroundValue(HWND h);
void ForgetWindow(HWND h);  // clears every reference to a window being destroyed

// Queues: created on first use by their thread.
DWORD CurrentThread();
std::shared_ptr<ThreadQueue> QueueOf(DWORD thread);  // null when the thread has none
std::shared_ptr<ThreadQueue> MyQueue();
void WakeQueue(ThreadQueue* q, DWORD bits);

// The process clock in milliseconds.
int64_t NowMs();
DWORD TickNow();

// Calls a window's procedure on this thread (with the dialog and placeholder hooks).
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues a posted message or an input entry (Input::None goes to posted).
bool PostTo(ThreadQueue* q, Queued e);
// Runs code on another thread inside its message retrieval (now when it is this
// thread); waits for it when asked.
LRESULT RunOnThread(DWORD thread, std::function<LRESULT()> task, bool wait);
// As RunOnThread with a wait of at most timeout ms; false (the answer is then
// dropped) when the time ran out, the thread is gone or this thread's waits
// were cancelled.
bool RunOnThreadFor(DWORD thread, std::function<LRESULT()> task, DWORD timeout, LRESULT* result);
// Ends every wait for an answer on q's thread, now and later (CancelWaits).
void CancelWaits(ThreadQueue* q);
// Handles messages sent to this thread; answers how many.
int HandleSent();
HWND CaptureWindow();
POINT CursorPos();
// The character a key makes with the current shift state, or 0.
char CharFromKey(UINT vk);

// Timers of a window or thread end with it.
void KillTimersOf(ThreadQueue* q, HWND hwnd);
// The earliest due timer, or -1; due() answers the next due time (or INT64_MAX).
int64_t NextTimerDue(ThreadQueue* q);
bool TakeDueTimer(ThreadQueue* q, HWND filter, UINT fmin, UINT fmax, bool remove, MSG* out);

// Mouse and key entries become messages here (input.cpp).
bool CookInput(Queued* e);
void OnInputRemoved(const Queued& e);
void ForgetInputWindow(HWND h);

// The window manager's part of another process's windows (msg_remote.cpp).
void PublishWindow(HWND h);  // a top-level window appeared or changed its title or class
void UnpublishWindow(HWND h);
HWND FindRemoteWindow(LPCSTR className, LPCSTR title, HWND after);
bool RemoteWindowExists(HWND h);
bool RemotePost(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
bool RemoteSend(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeout, LRESULT* result);
bool RemoteShow(HWND h, int cmd);
bool RemoteForeground(HWND h);
bool RemoteRects(HWND h, RECT* window, RECT* client);  // screen rectangles of the window and its client area
void RemoteBroadcast(UINT msg, WPARAM wParam, LPARAM lParam);

void DestroyRegion(HRGN rgn);  // through the region hooks
bool RegionContains(HRGN rgn, int x, int y);  // true without a region layer
// Deepest visible window under a screen point; WM_NCHITTEST (HTTRANSPARENT) is asked
// of this thread's windows only. *hit gets the hit code when asked.
HWND HitWindow(POINT pt, bool askHitTest, int* hit);

// Mouse-driven move and size loop of DefWindowProc (wnd_track.cpp).
void TrackMoveSize(HWND hwnd, int hit, POINT start);
// Window state helpers used across files.
void SendSizeMove(HWND hwnd, UINT flags);
bool IsDialogWindow(HWND h);
LRESULT DialogDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);

}  // namespace win32::detail
