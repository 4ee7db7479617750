// Moves the virtual clock on by 1 ms once `threads` threads wait on it for a
// time still ahead, or after 1 ms of real time while any waits, so the paced
// loops of the filter run in tests at the speed of the machine without
// starving a busy thread.
#pragma once

#include <atomic>
#include <thread>

#include "win32/clock.h"

namespace filtertest {

class ClockPump {
 public:
  explicit ClockPump(size_t threads) {
    win32::UseVirtualClock(true);
    thread_ = std::thread([this, threads] {
      while (!stop_) {
        // A step once every thread waits for a time ahead; a busy one is not
        // waited for longer than 1 ms while another waits.
        if (win32::WaitForClockIdle(threads, 1) || win32::ClockWaiterCount() > 0) win32::AdvanceClock(1);
      }
    });
  }
  ~ClockPump() {
    stop_ = true;
    thread_.join();
    win32::UseVirtualClock(false);
  }
  ClockPump(const ClockPump&) = delete;
  ClockPump& operator=(const ClockPump&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace filtertest
