// Blocking on the process clock: the seam between the clock and every wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "win32/types.h"

namespace win32::detail {

// One blocked thread. Whoever makes its wait satisfiable sets `signaled`
// under `m` and notifies `cv`.
struct Waiter {
  std::mutex m;
  std::condition_variable cv;
  bool signaled = false;
  std::vector<const void*> pulses;  // objects that pulsed this waiter (under their locks)
};

constexpr int64_t kNoDeadline = INT64_MAX;

// The clock deadline (ns of ClockNs) of a time-out of ms from now.
int64_t DeadlineAfter(DWORD ms);
// True when the clock has reached deadline.
bool DeadlinePassed(int64_t deadline);
// Blocks until w.signaled (true) or the clock reaches deadline (false).
bool WaitSignal(Waiter& w, int64_t deadline);
// Wakes w: sets signaled and notifies.
void Wake(Waiter& w);

}  // namespace win32::detail
