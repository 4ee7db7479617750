// Waiting for a condition that another thread brings about.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace filtertest {

// Waits in real time (up to 60 s) until done() holds; answers done().
inline bool WaitUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

}  // namespace filtertest
