// The clock and thread identity the message layer runs on, and the wake-up
// signal of a thread queue.
#include <atomic>
#include <chrono>

#include "wnd_internal.h"

namespace win32::detail {

DWORD CurrentThread() {
  static std::atomic<DWORD> next{1};
  thread_local DWORD id = next.fetch_add(1);
  return id;
}

int64_t NowMs() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

DWORD TickNow() { return static_cast<DWORD>(NowMs()); }

void Signal::Set() {
  {
    std::lock_guard<std::mutex> l(m_);
    set_ = true;
  }
  cv_.notify_all();
}

bool Signal::Wait(DWORD ms) {
  std::unique_lock<std::mutex> l(m_);
  if (ms == INFINITE) {
    cv_.wait(l, [&] { return set_; });
  } else if (!cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return set_; })) {
    return false;
  }
  set_ = false;
  return true;
}

}  // namespace win32::detail
