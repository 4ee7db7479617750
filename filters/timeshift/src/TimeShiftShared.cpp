#include "timeshift/TimeShiftShared.h"

#include "Pieces.h"

using timeshift::EachPiece;

bool TimeShiftShared::Append(const BYTE* data, uint32_t length, uint32_t* stored) {
  std::lock_guard<std::mutex> l(writeLock_);
  const uint64_t c = capacity;
  bool ok = EachPiece(written, length, c, stored, [&](uint64_t, uint64_t at, uint32_t from, uint32_t n, uint32_t* moved) {
    return files.WriteAt(at, data + from, n, moved);
  });
  written += *stored;
  // A block that ends at a file end opens the next file at once; a failure shows on the next write.
  const uint64_t end = written % c;
  if (ok && *stored > 0 && end != 0 && end % files.FileSize() == 0) files.Prepare(end);
  return ok;
}

bool TimeShiftShared::ReadAt(uint64_t position, BYTE* buffer, uint32_t length, uint32_t* read) {
  return EachPiece(position, length, capacity, read, [&](uint64_t, uint64_t at, uint32_t from, uint32_t n, uint32_t* moved) {
    return files.ReadAt(at, buffer + from, n, moved);
  });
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
