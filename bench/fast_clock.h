// The stream benches' clock: the virtual clock moved on a second at a time
// whenever a thread waits on it, so paced streams run as fast as the machine
// takes them; the process clock again when it goes.
#pragma once

#include <atomic>
#include <thread>

#include "win32/clock.h"

namespace sarn::bench {

class FastClock {
 public:
  FastClock() {
    win32::UseVirtualClock(true);
    thread_ = std::thread([this] {
      while (run_)
        if (win32::WaitForClockWaiters(1, 50)) win32::AdvanceClock(1000);
    });
  }
  ~FastClock() {
    run_ = false;
    thread_.join();
    win32::UseVirtualClock(false);
  }
  FastClock(const FastClock&) = delete;
  FastClock& operator=(const FastClock&) = delete;

 private:
  std::atomic<bool> run_{true};
  std::thread thread_;
};

}  // namespace sarn::bench
