// Timers: kept in the queue of the thread they belong to; WM_TIMER is made
// from the earliest due one when the queue has nothing else.
#include <algorithm>
#include <atomic>

#include "wnd_internal.h"

using namespace win32::detail;

namespace {

// Rises each time a timer is set, so timers due at the same moment fire in the order they were
// set.
std::atomic<uint64_t> g_timerSerial{1};
std::atomic<UINT_PTR> g_threadTimerId{0x7F00};

UINT Clamp(UINT ms) { return std::clamp<UINT>(ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM); }

}  // namespace

namespace win32::detail {

// Takes no lock, like the two functions below, so the caller must hold Mutex(). A null hwnd
// removes the timers that have no window.
void KillTimersOf(ThreadQueue* q, HWND hwnd) {
  auto& t = q->timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

// Returns -1 when there are no timers; a time already past means one is due now.
int64_t NextTimerDue(ThreadQueue* q) {
  int64_t best = -1;
  for (auto& t : q->timers)
    if (best < 0 || t.due < best) best = t.due;
  return best;
}

bool TakeDueTimer(ThreadQueue* q, HWND filter, UINT fmin, UINT fmax, bool remove, MSG* out) {
  // Two zeros mean no message filter; any other range must include WM_TIMER.
  if (!(fmin == 0 && fmax == 0) && (WM_TIMER < fmin || WM_TIMER > fmax)) return false;
  int64_t now = NowMs();
  Timer* best = nullptr;
  for (auto& t : q->timers) {
    if (t.due > now) continue;
    if (filter) {
      bool threadOnly = filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
      // A filter of -1 takes only timers without a window; other filters take those of the window
      // and its children.
      if (threadOnly ? t.hwnd != nullptr : (t.hwnd != filter && !IsChild(filter, t.hwnd))) continue;
    }
    if (!best || t.due < best->due || (t.due == best->due && t.serial < best->serial)) best = &t;
  }
  if (!best) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), TickNow(), CursorPos()};
  // Counted from now, not from the missed time: a 100 ms timer due at 1000 and taken at 1250 is
  // next due at 1350, so missed ticks merge into one. Without remove it stays due and is found
  // again.
  if (remove) best->due = now + best->elapse;
  return true;
}

}  // namespace win32::detail

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> q;
  Guard g(Mutex());
  if (hwnd) {
    Wnd* w = FindLive(hwnd);
    // The timer goes to the thread that owns the window, which need not be the caller.
    if (!w || !(q = QueueOf(w->thread))) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  } else {
    q = MyQueue();
  }
  Timer* found = nullptr;
  for (auto& t : q->timers)
    if (t.hwnd == hwnd && t.id == id) found = &t;
  // Without a window the given id only serves to reset an existing timer; otherwise a new id
  // replaces it, and the caller must keep the returned one.
  if (!hwnd && !found) id = g_threadTimerId.fetch_add(1);
  if (!found) {
    q->timers.push_back(Timer{});
    found = &q->timers.back();
  }
  found->hwnd = hwnd;
  found->id = id;
  found->elapse = Clamp(elapse);
  found->due = NowMs() + found->elapse;
  found->proc = proc;
  found->serial = g_timerSerial.fetch_add(1);
  WakeQueue(q.get(), 0);
  // Since 0 means failure, a window timer with id 0 is reported as 1, though it is stored under 0.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  Guard g(Mutex());
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    Wnd* w = Find(hwnd);
    if (!w || !(q = QueueOf(w->thread))) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  } else {
    q = MyQueue();
  }
  auto& t = q->timers;
  // Both parts must match. A timer without a window is found only from the thread that set it, as
  // only that queue is searched.
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t.erase(it);
  return TRUE;
}
