// The thread a display backend runs on. Start returns once the thread has said
// whether it came up (through Started), so a failed start is joined at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace display {

class DisplayThread {
 public:
  // Runs run() on a new thread unless one runs; answers what it reported.
  template <class Run>
  bool Start(Run run) {
    if (running) return true;
    if (thread_.joinable()) thread_.join();
    stop = false;
    quit = false;
    {
      std::lock_guard<std::mutex> l(m_);
      started_ = false;
    }
    thread_ = std::thread(std::move(run));
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [&] { return started_; });
    bool ok = ok_;
    l.unlock();
    if (!ok) thread_.join();
    return ok;
  }
  // Asks the thread to end and joins it.
  void Stop() {
    stop = true;
    if (thread_.joinable()) thread_.join();
  }
  // Said once by the thread: whether it came up.
  void Started(bool ok) {
    std::lock_guard<std::mutex> l(m_);
    started_ = true;
    ok_ = ok;
    cv_.notify_all();
  }

  std::atomic<bool> stop{false};     // the thread's loop ends
  std::atomic<bool> running{false};  // set by the thread while its loop runs
  std::atomic<bool> quit{false};     // the user closed the host

 private:
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool started_ = false, ok_ = false;
};

}  // namespace display
