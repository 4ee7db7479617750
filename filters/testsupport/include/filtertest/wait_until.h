// Waiting for a condition that another thread brings about.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace filtertest {

// Waits in real time (up to 60 s) until done() holds; answers whether it did.
// done() is asked once per turn and its answer kept: a condition that holds
// only for a moment (a loop that marks each turn) is not asked again.
inline bool WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace filtertest
