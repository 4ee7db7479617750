// Moves the virtual clock on by 1 ms once `threads` threads wait on it, or
// after 1 ms of real time while any does, so the paced loops of the filter
// run in tests at the speed of the machine without starving a busy thread.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "win32/clock.h"

namespace filtertest {

class ClockPump {
 public:
  explicit ClockPump(size_t threads) {
    win32::UseVirtualClock(true);
    thread_ = std::thread([this, threads] {
      auto last = std::chrono::steady_clock::now();
      while (!stop_) {
        size_t waiting = win32::ClockWaiterCount();
        auto now = std::chrono::steady_clock::now();
        if (waiting >= threads || (waiting > 0 && now - last > std::chrono::milliseconds(1))) {
          win32::AdvanceClock(1);
          last = now;
        } else {
          std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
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
