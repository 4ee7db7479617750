#include "timeshift/TimeShiftShared.h"

#include <algorithm>

bool TimeShiftShared::Append(const BYTE* data, uint32_t length, uint32_t* stored) {
  std::lock_guard<std::mutex> l(writeLock_);
  const uint64_t c = capacity;
  uint32_t done = 0;
  bool ok = true;
  while (ok && done < length) {
    const uint64_t at = (written + done) % c;
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(length - done, c - at));
    uint32_t w = 0;
    ok = files.WriteAt(at, data + done, n, &w);
    done += w;
  }
  written += done;
  // A block that ends at a file end opens the next file at once; a failure shows on the next write.
  const uint64_t end = written % c;
  if (ok && done > 0 && end != 0 && end % files.FileSize() == 0) files.Prepare(end);
  *stored = done;
  return ok;
}

bool TimeShiftShared::ReadAt(uint64_t position, BYTE* buffer, uint32_t length, uint32_t* read) {
  const uint64_t c = capacity;
  uint32_t done = 0;
  bool ok = true;
  while (ok && done < length) {
    const uint64_t at = (position + done) % c;
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(length - done, c - at));
    uint32_t r = 0;
    ok = files.ReadAt(at, buffer + done, n, &r);
    done += r;
  }
  *read = done;
  return ok;
}

bool TimeShiftShared::Resize(uint64_t c) {
  std::lock_guard<std::mutex> l(writeLock_);
  // Once wrapped, or at or below W, stored bytes would move to other offsets.
  if (c == 0 || written >= capacity || c <= written) return false;
  capacity = c;
  return true;
}

void TimeShiftShared::Reset(uint64_t c) {
  std::lock_guard<std::mutex> l(writeLock_);
  capacity = c;
  written = 0;
}
