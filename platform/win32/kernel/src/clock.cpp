// The process clock: real (steady clock) or virtual (moved by tests), and the
// registry of threads blocked on a clock deadline.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "clock_wait.h"
#include "win32/clock.h"

namespace win32 {
namespace {

using Steady = std::chrono::steady_clock;
constexpr int64_t kUnixTo1601 = 116444736000000000LL;  // 100 ns units

// Mode and time are atomics, so ClockNs can read them without a lock, while every write happens
// under m. timed holds the waits with a finite deadline, sorted by deadline; its pointers stay
// valid while m is held, because WaitSignal removes its entry under m before it returns.
struct ClockState {
  std::mutex m;  // guards the waiters, mode switches and the virtual wall origin
  std::condition_variable waitersChanged;
  std::atomic<bool> virt{false};
  std::atomic<int64_t> virtNs{0};
  std::atomic<int64_t> realOffset{0};  // keeps the clock monotonic across switches
  int64_t wallBase100ns = 0;  // virtual wall time when virtNs was nsAtBase
  int64_t nsAtBase = 0;
  std::multimap<int64_t, detail::Waiter*> timed;
};

// Never deleted, so threads still blocked while the process exits keep a live mutex and map.
ClockState& State() {
  static ClockState* s = new ClockState;
  return *s;
}

// One hour before the first call, so real readings start near 3,600,000 ms rather than at zero.
Steady::time_point Epoch() {
  static const Steady::time_point e = Steady::now() - std::chrono::hours(1);
  return e;
}

int64_t RealNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - Epoch()).count();
}

int64_t RealWall100ns() {
  auto d = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count() / 100 + kUnixTo1601;
}

// The caller holds s.m, and w->m is taken inside it. The order must stay s.m then w->m; WaitSignal
// never holds both. signaled stays untouched, so a woken thread only checks its deadline again.
void WakeAllTimedLocked(ClockState& s) {
  for (auto& [deadline, w] : s.timed) {
    std::lock_guard<std::mutex> g(w->m);
    w->cv.notify_all();
  }
}

}  // namespace

void UseVirtualClock(bool on) {
  ClockState& s = State();
  std::lock_guard<std::mutex> g(s.m);
  if (s.virt == on) return;
  if (on) {
    // The virtual clock starts at the current reading. virtNs is stored before virt, so a
    // lock-free reader that sees the new mode also finds its time.
    s.virtNs = RealNs() + s.realOffset;
    s.nsAtBase = s.virtNs;
    s.wallBase100ns = RealWall100ns();
  } else {
    // The offset may only grow. With RealNs at 10 s and virtual time moved to 15 s, it becomes 5 s
    // and the clock still reads 15 s.
    s.realOffset = std::max<int64_t>(s.realOffset, s.virtNs - RealNs());
  }
  s.virt = on;
  WakeAllTimedLocked(s);  // deadlines are re-read against the other clock
}

bool IsVirtualClock() { return State().virt; }

void AdvanceClock(uint64_t ms) {
  ClockState& s = State();
  std::lock_guard<std::mutex> g(s.m);
  if (!s.virt) return;
  s.virtNs += static_cast<int64_t>(ms) * 1000000;
  int64_t now = s.virtNs;
  // The map is sorted, so the walk stops at the first deadline still ahead: at time 6, deadlines 5
  // and 8 wake only the first.
  for (auto it = s.timed.begin(); it != s.timed.end() && it->first <= now; ++it) {
    std::lock_guard<std::mutex> wg(it->second->m);
    it->second->cv.notify_all();
  }
}

// Only the wall time is rebased; virtNs stays, so pending deadlines do not move.
void SetVirtualTime(time_t utc) {
  ClockState& s = State();
  std::lock_guard<std::mutex> g(s.m);
  s.wallBase100ns = static_cast<int64_t>(utc) * 10000000 + kUnixTo1601;
  s.nsAtBase = s.virtNs;
}

size_t ClockWaiterCount() {
  ClockState& s = State();
  std::lock_guard<std::mutex> g(s.m);
  return s.timed.size();
}

// The time-out runs in real time even under the virtual clock. Waits without a deadline are not
// registered and do not count.
bool WaitForClockWaiters(size_t n, uint32_t timeoutMs) {
  ClockState& s = State();
  std::unique_lock<std::mutex> lk(s.m);
  return s.waitersChanged.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                                   [&] { return s.timed.size() >= n; });
}

bool WaitForClockIdle(size_t n, uint32_t timeoutMs) {
  ClockState& s = State();
  std::unique_lock<std::mutex> lk(s.m);
  return s.waitersChanged.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] {
    const int64_t now = s.virt ? s.virtNs.load() : RealNs() + s.realOffset;
    // Only deadlines strictly ahead count, which leaves out threads that are due but have not left
    // yet. At time 100, deadlines 100, 150 and 200 give 2.
    return static_cast<size_t>(std::distance(s.timed.upper_bound(now), s.timed.end())) >= n;
  });
}

int64_t ClockNs() {
  ClockState& s = State();
  return s.virt ? s.virtNs.load() : RealNs() + s.realOffset;
}

uint64_t ClockMs() { return static_cast<uint64_t>(ClockNs() / 1000000); }

int64_t WallTime100ns() {
  ClockState& s = State();
  if (!s.virt) return RealWall100ns();
  std::lock_guard<std::mutex> g(s.m);
  return s.wallBase100ns + (s.virtNs - s.nsAtBase) / 100;
}

time_t Time() {
  int64_t t = WallTime100ns() - kUnixTo1601;
  // Rounds down before 1970 too: t = -1 gives -((1 + 9999999) / 10000000) = -1, where plain
  // division would give 0.
  return static_cast<time_t>(t >= 0 ? t / 10000000 : -((-t + 9999999) / 10000000));
}

namespace detail {

int64_t DeadlineAfter(DWORD ms) {
  if (ms == INFINITE) return kNoDeadline;
  return ClockNs() + static_cast<int64_t>(ms) * 1000000;
}

bool DeadlinePassed(int64_t deadline) { return deadline != kNoDeadline && ClockNs() >= deadline; }

void Wake(Waiter& w) {
  std::lock_guard<std::mutex> g(w.m);
  w.signaled = true;
  // Notified under w.m, since the waiter may destroy w as soon as it can see signaled.
  w.cv.notify_all();
}

bool WaitSignal(Waiter& w, int64_t deadline) {
  if (deadline == kNoDeadline) {
    std::unique_lock<std::mutex> lk(w.m);
    w.cv.wait(lk, [&] { return w.signaled; });
    return true;
  }
  ClockState& s = State();
  std::multimap<int64_t, Waiter*>::iterator entry;
  {
    std::lock_guard<std::mutex> g(s.m);
    entry = s.timed.emplace(deadline, &w);
    s.waitersChanged.notify_all();
  }
  bool signaled;
  {
    // The clock publishes a new time before it takes w.m to notify, so a
    // check made under w.m never misses an advance.
    std::unique_lock<std::mutex> lk(w.m);
    for (;;) {
      // Checked before the deadline, so a signal that arrives together with the time-out wins.
      if (w.signaled) {
        signaled = true;
        break;
      }
      if (s.virt) {
        if (s.virtNs >= deadline) {
          signaled = false;
          break;
        }
        // No time limit is needed: virtual time moves only through calls that notify the waiters.
        w.cv.wait(lk);
      } else {
        if (RealNs() + s.realOffset >= deadline) {
          signaled = false;
          break;
        }
        // Turns the clock deadline back into steady time: a deadline of 20 s with an offset of 5 s
        // is Epoch + 15 s.
        w.cv.wait_until(lk, Epoch() + std::chrono::nanoseconds(deadline - s.realOffset));
      }
    }
  }
  std::lock_guard<std::mutex> g(s.m);
  s.timed.erase(entry);
  s.waitersChanged.notify_all();
  return signaled;
}

}  // namespace detail
}  // namespace win32

void Sleep(DWORD ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  // Nobody else can signal this local waiter, so only the deadline ends the sleep.
  win32::detail::Waiter w;
  win32::detail::WaitSignal(w, win32::detail::DeadlineAfter(ms));
}

DWORD SleepEx(DWORD ms, BOOL) {
  Sleep(ms);
  return 0;
}

ULONGLONG GetTickCount64() { return win32::ClockMs(); }
// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(win32::ClockMs()); }
DWORD timeGetTime() { return GetTickCount(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  // Ticks of 100 ns match the frequency of 10,000,000: one second is 1,000,000,000 / 100 ticks.
  count->QuadPart = win32::ClockNs() / 100;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* freq) {
  if (!freq) return FALSE;
  freq->QuadPart = 10000000;
  return TRUE;
}
