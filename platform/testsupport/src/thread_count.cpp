#include "sarn/thread_count.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace sarn::test {

namespace {

bool TaskListed(pid_t tid) {
  struct stat st {};
  return stat(("/proc/self/task/" + std::to_string(tid)).c_str(), &st) == 0;
}

// A joined thread stays listed in /proc for a moment after its join returns.
void WaitUnlisted(pid_t tid) {
  for (int i = 0; i < 5000 && TaskListed(tid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

size_t ThreadCount() {
  // A sanitizer may start a thread of its own with the first thread started.
  static const bool warm = [] {
    pid_t tid = 0;
    std::thread([&tid] { tid = static_cast<pid_t>(syscall(SYS_gettid)); }).join();
    WaitUnlisted(tid);
    return true;
  }();
  (void)warm;
  size_t n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

size_t ThreadCountSettledAt(size_t n) {
  size_t now = ThreadCount();
  for (int i = 0; i < 5000 && now != n; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    now = ThreadCount();
  }
  return now;
}

}  // namespace sarn::test
