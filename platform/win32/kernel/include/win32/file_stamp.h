// What a file's (or folder's) entry tells of its content: for caches that keep
// what they read of a file until it changes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace win32 {

struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0, ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// False when there is no such file or folder.
bool StampFile(const std::string& hostPath, FileStamp* out);

// Whether what was read under this stamp may be kept: the entry's last change
// lies so far back that any later change gives it other times, however coarse
// the file system's clock (a change within one of its ticks could keep them).
bool StampSettled(const FileStamp& stamp);

// Test hook: how far back that is (2 s unless set).
void SetStampSettleAge(int64_t nanoseconds);

}  // namespace win32
