/*
 * Records a file's identity, size and times, and tells whether its last change lies far enough
 * back.
 */
#include "win32/file_stamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>

namespace win32 {
namespace {

std::atomic<int64_t> g_settleAgeNs{2'000'000'000};

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

}  // namespace

bool StampFile(const std::string& hostPath, FileStamp* out) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return false;
  *out = FileStamp{st.st_dev, st.st_ino, st.st_size, Ns(st.st_mtim), Ns(st.st_ctim)};
  return true;
}

// The later of the two times counts, because a chmod or rename can move ctime alone. At the
// default age, a file changed 1.5 s ago is not yet settled.
bool StampSettled(const FileStamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Ns(now) - std::max(stamp.mtimeNs, stamp.ctimeNs) >= g_settleAgeNs.load();
}

void SetStampSettleAge(int64_t nanoseconds) { g_settleAgeNs.store(nanoseconds); }

}  // namespace win32
