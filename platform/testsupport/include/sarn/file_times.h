// Tests of caches that keep what they read of a file until it changes: file
// times read and set, and waiting until a file counts as settled.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "win32/file_stamp.h"

namespace sarn::test {

inline timespec ModifiedAt(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtim;
}

// Sets both times of a file or folder; its change time becomes now whatever is set.
inline bool SetModified(const std::string& path, timespec when) {
  timespec times[2] = {when, when};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// While it lives, entries count as settled 100 ms after their last change.
struct ShortSettleAge {
  ShortSettleAge() { win32::SetStampSettleAge(100'000'000); }
  ~ShortSettleAge() { win32::SetStampSettleAge(2'000'000'000); }
  ShortSettleAge(const ShortSettleAge&) = delete;
  ShortSettleAge& operator=(const ShortSettleAge&) = delete;
};

// Waits (at most 5 s) until the entry's last change lies far enough back; false when it never did.
inline bool WaitSettled(const std::string& path) {
  win32::FileStamp stamp;
  for (int i = 0; i < 500; ++i) {
    if (!win32::StampFile(path, &stamp)) return false;
    if (win32::StampSettled(stamp)) return true;
    usleep(10000);
  }
  return false;
}

}  // namespace sarn::test
