// What the writer and the reader of the time-shift stream share: the count
// W of bytes stored, the ring's capacity C and its files. Bytes are named by
// their position in W's count; position P lies at ring offset P mod C.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "timeshift/TimeShiftFileSet.h"
#include "win32/types.h"

struct TimeShiftShared {
  static constexpr uint64_t kMargin = 0x100000;  // never played back: the writer's next MiB

  explicit TimeShiftShared(uint64_t fileSize) : files(fileSize) {}
  uint64_t WindowStart() const {  // position of the oldest byte that can be played back
    uint64_t w = written, window = capacity - kMargin;
    return w > window ? w - window : 0;
  }

  // Writer only: stores bytes at position W on, wrapping at C, and counts
  // them into W; *stored gets how many. False when a write failed.
  bool Append(const BYTE* data, uint32_t length, uint32_t* stored);
  // Reads the bytes at a position, wrapping at C; false (with the bytes read
  // so far in *read) when they are not in the ring.
  bool ReadAt(uint64_t position, BYTE* buffer, uint32_t length, uint32_t* read);
  // A new capacity while the ring runs: only before the first wrap and above
  // W, else false and unchanged. The reader must not read meanwhile.
  bool Resize(uint64_t capacity);
  // A fresh ring: W = 0, capacity C.
  void Reset(uint64_t capacity);

  std::atomic<uint64_t> written{0};  // W: bytes stored since time-shift started
  std::atomic<uint64_t> capacity{0x6000000};
  std::atomic<bool> active{false};
  CTimeShiftFileSet files;

 private:
  std::mutex writeLock_;  // a block being stored and a change of capacity exclude each other
};
