/*
 * Waits for a caller's condition with a time-out on the process clock. Both public waits turn
 * their limit into a nanosecond deadline and share one loop, which runs ready with the caller's
 * lock held and releases it only while blocked. NotifyAll wakes the listed waiters, and each then
 * tests its condition again.
 */
#include "win32/clock_condition.h"

#include <algorithm>

#include "clock_wait.h"
#include "win32/clock.h"

namespace win32 {

bool ClockCondition::WaitFor(std::unique_lock<std::mutex>& lock, DWORD ms, const std::function<bool()>& ready) {
  return Wait(lock, detail::DeadlineAfter(ms), ready);
}

bool ClockCondition::WaitUntil(std::unique_lock<std::mutex>& lock, uint64_t deadlineMs,
                               const std::function<bool()>& ready) {
  return Wait(lock, static_cast<int64_t>(deadlineMs) * 1000000, ready);
}

bool ClockCondition::Wait(std::unique_lock<std::mutex>& lock, int64_t deadline, const std::function<bool()>& ready) {
  for (;;) {
    // A fresh waiter each round, because signaled stays set after a wake.
    detail::Waiter w;
    {
      // Registered before the check: a notify after it wakes this waiter.
      std::lock_guard<std::mutex> g(m_);
      waiters_.push_back(&w);
    }
    const bool done = ready();
    bool passed = false;
    if (!done) {
      lock.unlock();
      passed = !detail::WaitSignal(w, deadline);
      lock.lock();
    }
    {
      std::lock_guard<std::mutex> g(m_);
      waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &w));
    }
    if (done) return true;
    if (passed) return ready();
  }
}

void ClockCondition::NotifyAll() {
  std::lock_guard<std::mutex> g(m_);
  // m_ keeps each waiter on its thread's stack until Wake is done, since removal needs m_ too.
  for (void* w : waiters_) detail::Wake(*static_cast<detail::Waiter*>(w));
}

}  // namespace win32
