// A condition variable whose timed waits follow the process clock, so that the
// virtual clock drives them in tests (win32/clock.h).
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "win32/types.h"

namespace win32 {

class ClockCondition {
 public:
  ClockCondition() = default;
  ClockCondition(const ClockCondition&) = delete;
  ClockCondition& operator=(const ClockCondition&) = delete;

  // With lock held: waits, lock released, until ready() holds (true) or ms of
  // clock passed (INFINITE: no limit) without it (false). ready() runs under
  // lock; a notify between its check and the wait is not lost.
  bool WaitFor(std::unique_lock<std::mutex>& lock, DWORD ms, const std::function<bool()>& ready);
  // As WaitFor, to a deadline of ClockMs().
  bool WaitUntil(std::unique_lock<std::mutex>& lock, uint64_t deadlineMs, const std::function<bool()>& ready);
  // Wakes every waiter to check again.
  void NotifyAll();

 private:
  bool Wait(std::unique_lock<std::mutex>& lock, int64_t deadlineNs, const std::function<bool()>& ready);

  std::mutex m_;
  std::vector<void*> waiters_;
};

}  // namespace win32
