// Per-thread queues: posting, retrieving (sent messages first, then posted
// messages, input, WM_QUIT, WM_PAINT and WM_TIMER) and dispatching.
#include <algorithm>
#include <atomic>

#include "win32/sync.h"
#include "win32/thread.h"
#include "wnd_internal.h"

using namespace win32::detail;

namespace {

// Gives a thread a message queue of its own and carries messages from the poster to the window
// procedure. PostMessage and PostThreadMessage reach PostTo, which stores an entry and signals the
// queue; GetMessage, WaitMessage and the MsgWait functions sleep on that signal, Peek picks the
// next message by priority, and DispatchMessage hands it to the window's procedure. The queue map,
// the windows and the queue contents are shared under Mutex(), which CallProc releases before it
// runs a procedure. A thread's queue appears on its first MyQueue call and is closed by QueueOwner
// when the thread ends.
std::map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
  static auto* m = new std::map<DWORD, std::shared_ptr<ThreadQueue>>;
  return *m;
}

std::atomic<uint64_t> g_serial{1};

void EndThread(const std::shared_ptr<ThreadQueue>& q);

struct QueueOwner {
  std::shared_ptr<ThreadQueue> q;
  ~QueueOwner() {
    if (q) EndThread(q);
  }
};

thread_local QueueOwner t_owner;

void DestroyWindowsOf(DWORD thread) {
  std::vector<HWND> mine;
  {
    Guard g(Mutex());
    for (HWND t : TopLevel())
      if (Wnd* w = Find(t); w && w->thread == thread) mine.push_back(t);
  }
  // Runs after the lock is released; IsWindow is asked again because destroying one window can
  // take others with it.
  for (HWND h : mine)
    if (IsWindow(h)) DestroyWindow(h);
}

// The last resort for threads whose code did not destroy their windows first.
void EndThread(const std::shared_ptr<ThreadQueue>& q) {
  DestroyWindowsOf(q->thread);
  Guard g(Mutex());
  // Others may still hold this queue by shared_ptr; the flag makes their PostTo fail.
  q->alive = false;
  Queues().erase(q->thread);
  for (auto& s : q->sent) {
    // Marks unanswered sends as done and wakes their senders, which would otherwise go on waiting
    // for a thread that is gone.
    s->done = true;
    if (auto snd = s->sender.lock()) WakeQueue(snd.get(), QS_SENDMESSAGE);
  }
  q->sent.clear();
}

bool InRange(UINT m, UINT fmin, UINT fmax) { return (fmin == 0 && fmax == 0) || (m >= fmin && m <= fmax); }

bool ForWindow(HWND msgHwnd, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return msgHwnd == nullptr;
  return msgHwnd == filter || IsChild(filter, msgHwnd);
}

// Finds and (when asked) removes the first input entry that matches.
bool TakeInput(ThreadQueue* q, HWND filter, UINT fmin, UINT fmax, bool remove, Queued* got) {
  for (size_t i = 0;; ++i) {
    Queued e;
    {
      Guard g(Mutex());
      if (i >= q->input.size()) return false;
      e = q->input[i];
    }
    if (!e.cooked) {
      // Runs unlocked on a copy, so the result is written back to the entry with the same serial,
      // if it is still there.
      CookInput(&e);
      e.cooked = true;
      Guard g(Mutex());
      for (auto& x : q->input)
        if (x.serial == e.serial) x = e;
    }
    Guard g(Mutex());
    auto it = std::find_if(q->input.begin(), q->input.end(), [&](const Queued& x) { return x.serial == e.serial; });
    if (it == q->input.end()) {
      // The entry vanished while unlocked, so the same index is tried again. At i = 0 this wraps
      // around and the loop's ++i brings it back to 0.
      --i;
      continue;
    }
    if (e.dropped) {
      // Dropped input goes even when the caller only peeks or its filter does not match.
      q->input.erase(it);
      --i;
      g.unlock();
      OnInputRemoved(e);
      continue;
    }
    if (!ForWindow(e.msg.hwnd, filter) || !InRange(e.msg.message, fmin, fmax)) continue;
    *got = e;
    if (remove) q->input.erase(it);
    return true;
  }
}

// WM_PAINT is not stored as an entry: it is made from needPaint, which stays set here, so the same
// window is reported again until the flag is cleared elsewhere.
bool TakePaint(HWND filter, UINT fmin, UINT fmax, MSG* out) {
  if (!InRange(WM_PAINT, fmin, fmax)) return false;
  Guard g(Mutex());
  DWORD me = CurrentThread();
  for (HWND h : AllWindows()) {
    Wnd* w = Find(h);
    if (!w || !w->needPaint || w->thread != me || w->destroying || !ForWindow(h, filter)) continue;
    if (!IsWindowVisible(h)) continue;
    *out = MSG{h, WM_PAINT, 0, 0, TickNow(), CursorPos()};
    return true;
  }
  return false;
}

// One look at the queue; sent messages are handled first.
bool Peek(MSG* out, HWND filter, UINT fmin, UINT fmax, UINT flags) {
  auto q = MyQueue();
  HandleSent();
  bool remove = (flags & PM_REMOVE) != 0;
  {
    Guard g(Mutex());
    // Cleared under the same lock as the scan, so anything posted later counts as new again.
    q->newBits = 0;
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
      if (!ForWindow(it->msg.hwnd, filter) || !InRange(it->msg.message, fmin, fmax)) continue;
      *out = it->msg;
      if (remove) {
        q->posted.erase(it);
        q->last = *out;
      }
      return true;
    }
  }
  Queued got;
  if (TakeInput(q.get(), filter, fmin, fmax, remove, &got)) {
    *out = got.msg;
    if (remove) {
      {
        Guard g(Mutex());
        q->last = *out;
      }
      OnInputRemoved(got);
    }
    return true;
  }
  {
    Guard g(Mutex());
    // Quit is a flag, not an entry, so it waits until no posted message or input matches, and the
    // filter does not apply to it.
    if (q->quit) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, TickNow(), CursorPos()};
      if (remove) q->quit = false;
      return true;
    }
  }
  if (TakePaint(filter, fmin, fmax, out)) return true;
  Guard g(Mutex());
  if (TakeDueTimer(q.get(), filter, fmin, fmax, remove, out)) {
    if (remove) q->last = *out;
    return true;
  }
  return false;
}

// Shortens a wait to the next timer: due in 300 ms with a limit of 1000 gives 300, an overdue
// timer gives 0. The cap keeps a far-off timer from turning into INFINITE.
DWORD WaitTime(ThreadQueue* q, DWORD limit) {
  Guard g(Mutex());
  int64_t due = NextTimerDue(q);
  if (due < 0) return limit;
  int64_t d = std::max<int64_t>(0, due - NowMs());
  return limit == INFINITE ? static_cast<DWORD>(std::min<int64_t>(d, 0x7FFFFFFF))
                           : static_cast<DWORD>(std::min<int64_t>(d, limit));
}

}  // namespace

namespace win32::detail {

std::shared_ptr<ThreadQueue> QueueOf(DWORD thread) {
  Guard g(Mutex());
  auto it = Queues().find(thread);
  return it == Queues().end() ? nullptr : it->second;
}

// Only the thread itself creates its queue; until then QueueOf returns null and posts to it from
// other threads fail.
std::shared_ptr<ThreadQueue> MyQueue() {
  if (!t_owner.q) {
    // Threads made here destroy their windows before their thread-local objects go.
    static const bool hooked = (win32::SetThreadEndHook(&win32::DestroyThreadWindows), true);
    (void)hooked;
    auto q = std::make_shared<ThreadQueue>();
    q->thread = CurrentThread();
    Guard g(Mutex());
    Queues()[q->thread] = q;
    t_owner.q = q;
  }
  return t_owner.q;
}

// Callers hold Mutex(). The event stays set until a wait takes it, so a wake between a look at the
// queue and the wait is not lost.
void WakeQueue(ThreadQueue* q, DWORD bits) {
  q->newBits |= bits;
  q->wake.Set();
}

bool PostTo(ThreadQueue* q, Queued e) {
  Guard g(Mutex());
  if (!q->alive) return false;
  e.serial = g_serial.fetch_add(1);
  if (e.input == Input::None) {
    q->posted.push_back(e);
    WakeQueue(q, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  } else {
    q->input.push_back(e);
    WakeQueue(q, e.input == Input::Key ? QS_KEY : (e.msg.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON));
  }
  return true;
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    Guard g(Mutex());
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace win32::detail

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax, UINT flags) {
  MSG m{};
  if (!Peek(&m, hwnd, fmin, fmax, flags)) return FALSE;
  if (msg) *msg = m;
  return TRUE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax) {
  if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto q = MyQueue();
  for (;;) {
    MSG m{};
    if (Peek(&m, hwnd, fmin, fmax, PM_REMOVE)) {
      if (msg) *msg = m;
      return m.message == WM_QUIT ? FALSE : TRUE;
    }
    q->wake.Wait(WaitTime(q.get(), INFINITE));
  }
}

BOOL WaitMessage() {
  auto q = MyQueue();
  for (;;) {
    {
      Guard g(Mutex());
      // Looks at news, not contents: a message already seen by Peek but left in the queue does not
      // end the wait.
      if (q->newBits || !q->sent.empty()) return TRUE;
      int64_t due = NextTimerDue(q.get());
      if (due >= 0 && due <= NowMs()) return TRUE;
    }
    q->wake.Wait(WaitTime(q.get(), INFINITE));
  }
}

DWORD GetQueueStatus(UINT flags) {
  auto q = MyQueue();
  Guard g(Mutex());
  DWORD have = 0;
  if (!q->posted.empty()) have |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  for (auto& e : q->input) have |= e.input == Input::Key ? QS_KEY : (e.msg.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON);
  if (!q->sent.empty()) have |= QS_SENDMESSAGE;
  int64_t due = NextTimerDue(q.get());
  if (due >= 0 && due <= NowMs()) have |= QS_TIMER;
  for (HWND h : AllWindows())
    if (Wnd* w = Find(h); w && w->needPaint && w->thread == q->thread) have |= QS_PAINT;
  // Low word: what arrived since the last look; high word: what is there now. Clearing newBits
  // also affects WaitMessage, which then waits for something newer.
  DWORD fresh = q->newBits & flags;
  q->newBits = 0;
  return MAKELONG(fresh, have & flags);
}

BOOL GetInputState() { return (HIWORD(GetQueueStatus(QS_INPUT)) & QS_INPUT) ? TRUE : FALSE; }

LONG GetMessageTime() {
  // MyQueue can lock Mutex() again while it is held here, so the mutex has to stay recursive.
  Guard g(Mutex());
  return static_cast<LONG>(MyQueue()->last.time);
}

DWORD GetMessagePos() {
  Guard g(Mutex());
  POINT p = MyQueue()->last.pt;
  // Each coordinate keeps its low 16 bits: x = -5 becomes 0xFFFB, which reads back as -5 when
  // taken as signed.
  return static_cast<DWORD>(MAKELONG(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)));
}

BOOL PostMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!h) return PostThreadMessage(CurrentThread(), msg, wParam, lParam);
  if (h == HWND_BROADCAST) {
    std::vector<HWND> all;
    {
      Guard g(Mutex());
      for (HWND t : TopLevel())
        if (!Find(t)->messageOnly) all.push_back(t);
    }
    for (HWND t : all) PostMessage(t, msg, wParam, lParam);
    RemoteBroadcast(msg, wParam, lParam);
    return TRUE;
  }
  if (IsRemote(h)) return RemotePost(h, msg, wParam, lParam) ? TRUE : FALSE;
  std::shared_ptr<ThreadQueue> q;
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    // The shared_ptr keeps the queue alive past the lock; if its thread ends in between, PostTo
    // returns false.
    if (!w || !(q = QueueOf(w->thread))) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  }
  Queued e;
  e.msg = MSG{h, msg, wParam, lParam, TickNow(), CursorPos()};
  return PostTo(q.get(), e) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD thread, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto q = thread == CurrentThread() ? MyQueue() : QueueOf(thread);
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  Queued e;
  e.msg = MSG{nullptr, msg, wParam, lParam, TickNow(), CursorPos()};
  if (!PostTo(q.get(), e)) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

void PostQuitMessage(int code) {
  auto q = MyQueue();
  Guard g(Mutex());
  q->quit = true;
  q->quitCode = code;
  WakeQueue(q.get(), QS_POSTMESSAGE);
}

BOOL TranslateMessage(const MSG* m) {
  if (!m) return FALSE;
  if (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN) {
    return m->message == WM_KEYUP || m->message == WM_SYSKEYUP;
  }
  char c = CharFromKey(static_cast<UINT>(m->wParam));
  if (c) {
    UINT cm = m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    auto q = MyQueue();
    Queued e;
    // Through unsigned char, so a byte of 0xE9 gives 0xE9 and not a sign-extended value.
    e.msg = MSG{m->hwnd, cm, static_cast<WPARAM>(static_cast<unsigned char>(c)), m->lParam, m->time, m->pt};
    // The character comes next, ahead of anything posted since.
    Guard g(Mutex());
    e.serial = g_serial.fetch_add(1);
    q->posted.push_front(e);
    WakeQueue(q.get(), QS_POSTMESSAGE);
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG* m) {
  if (!m) return 0;
  // Tested before hwnd, since a timer with a callback needs no window.
  if (m->message == WM_TIMER && m->lParam) {
    reinterpret_cast<TIMERPROC>(m->lParam)(m->hwnd, WM_TIMER, m->wParam, TickNow());
    return 0;
  }
  if (!m->hwnd) return 0;
  {
    Guard g(Mutex());
    Wnd* w = Find(m->hwnd);
    if (!w || w->thread != CurrentThread()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  return CallProc(m->hwnd, m->message, m->wParam, m->lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

namespace win32 {

void DestroyThreadWindows() { DestroyWindowsOf(GetCurrentThreadId()); }

// Looks without removing anything or clearing newBits, so a later wait behaves as if nobody had
// asked.
bool QueueIdle() {
  auto q = MyQueue();
  {
    Guard g(Mutex());
    if (!q->sent.empty() || !q->posted.empty() || !q->input.empty() || q->quit) return false;
    int64_t due = NextTimerDue(q.get());
    if (due >= 0 && due <= NowMs()) return false;
  }
  MSG m;
  return !TakePaint(nullptr, 0, 0, &m);
}

}  // namespace win32

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD mask, DWORD flags) {
  // One slot is kept for the queue's own event, so at most MAXIMUM_WAIT_OBJECTS - 1 handles fit.
  if (count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if ((flags & MWMO_WAITALL) && count) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return WAIT_FAILED;
  }
  auto q = MyQueue();
  std::vector<HANDLE> all(handles, handles + count);
  // Last in the list, so index count stands for messages and the caller's handles keep their own
  // indexes.
  all.push_back(q->wake.Handle());
  int64_t end = ms == INFINITE ? -1 : NowMs() + ms;
  for (;;) {
    {
      Guard g(Mutex());
      DWORD have = q->newBits;
      if (flags & MWMO_INPUTAVAILABLE) {
        if (!q->posted.empty()) have |= QS_POSTMESSAGE;
        if (!q->input.empty()) have |= QS_INPUT;
      }
      if (!q->sent.empty()) have |= QS_SENDMESSAGE;
      int64_t due = NextTimerDue(q.get());
      if (due >= 0 && due <= NowMs()) have |= QS_TIMER;
      // Checked before the handles, so messages win when both are ready. newBits is not cleared
      // here; Peek and GetQueueStatus do that.
      if (have & mask) return WAIT_OBJECT_0 + count;
    }
    int64_t left = end < 0 ? INFINITE : end - NowMs();
    if (end >= 0 && left < 0) left = 0;
    DWORD limit = end < 0 ? INFINITE : static_cast<DWORD>(left);
    DWORD wait = (mask & QS_TIMER) ? WaitTime(q.get(), limit) : limit;
    DWORD r = WaitForMultipleObjects(count + 1, all.data(), FALSE, wait);
    if (r == WAIT_FAILED) return r;
    // A signal on the queue's event falls through and the mask is tested again, so unwanted kinds
    // do not end the wait.
    if (r < WAIT_OBJECT_0 + count || (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count)) return r;
    if (r == WAIT_TIMEOUT && end >= 0 && NowMs() >= end) {
      Guard g(Mutex());
      int64_t due = NextTimerDue(q.get());
      // The time is up, but a timer that came due in the meantime goes round once more and is
      // reported as a message.
      if (!((mask & QS_TIMER) && due >= 0 && due <= NowMs())) return WAIT_TIMEOUT;
    }
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD mask) {
  return MsgWaitForMultipleObjectsEx(count, handles, ms, mask, waitAll ? MWMO_WAITALL : 0);
}
