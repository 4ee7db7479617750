// The time-shift buffer on disk: a ring of a fixed byte capacity kept in files
// named from a prefix of the ring's own and a decimal file number. One thread
// writes (Write) while one reads (Read, Seek, SeekBack); the rest runs while
// neither does.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "win32/types.h"

class CTimeShiftFileSet {
 public:
  static constexpr uint64_t kFileSize = 0x7E000000;     // bytes per file at most
  static constexpr uint64_t kMargin = 0x100000;         // the writer's next MiB, never read back
  static constexpr uint64_t kDefaultCapacity = 0x2000000;

  // fileSize and margin other than the defaults are for tests of small rings.
  explicit CTimeShiftFileSet(uint64_t fileSize = kFileSize, uint64_t margin = kMargin);
  ~CTimeShiftFileSet();  // deletes the ring's files
  CTimeShiftFileSet(const CTimeShiftFileSet&) = delete;
  CTimeShiftFileSet& operator=(const CTimeShiftFileSet&) = delete;

  // Creates file 0 under basePath (a Windows path) plus a tag of this ring's
  // own, never opening a file that exists; true when already open. False when
  // the file cannot be created.
  bool Open(const char* basePath);
  bool IsOpen() const { return open_; }
  // Appends at the write offset, wrapping at the capacity. *written (may be
  // null) gets the bytes stored; on a failed write the offset stops there and
  // the answer is false.
  bool Write(const void* data, uint32_t length, uint32_t* written = nullptr);
  // Reads at the read offset across files and the wrap; false (with the bytes
  // read so far in *read) when the ring is closed or the bytes are not there.
  bool Read(void* buffer, uint32_t length, uint32_t* read = nullptr);
  // Moves the read offset; false when closed or offset is not below the capacity.
  bool Seek(uint64_t offset);
  // Moves the read offset back by count; false (offset unchanged) when the
  // target lies before the oldest byte or within the margin after the write offset.
  bool SeekBack(uint64_t count);
  // Sets the capacity; while open only before the first wrap and above both
  // offsets, else false and unchanged.
  bool SetCapacity(uint64_t capacity);
  // Closes and deletes exactly the files this ring created, and starts over
  // (base path and capacity stay); false when one of them could not be removed.
  bool DeleteFiles();

  uint64_t ReadOffset() const { return readOffset_; }
  uint64_t WriteOffset() const { return writeOffset_; }
  uint64_t Capacity() const { return capacity_; }
  bool Wrapped() const { return wrapped_; }
  uint64_t FileSize() const { return fileSize_; }
  const std::string& BasePath() const { return basePath_; }
  // Windows prefix of this ring's file names ("" until opened).
  const std::string& Prefix() const { return prefix_; }
  // Host paths of the files this ring created, by file number.
  std::vector<std::string> Files() const;

 private:
  HANDLE File(uint32_t number, bool create);  // INVALID_HANDLE_VALUE when not there or not made
  std::string FileName(uint32_t number) const;

  const uint64_t fileSize_;
  const uint64_t margin_;
  std::string basePath_;
  std::string prefix_;
  std::mutex writeLock_;        // a write and a capacity change exclude each other
  mutable std::mutex fileLock_;  // the table grows on the writer while the reader looks
  std::vector<HANDLE> files_;    // by file number; INVALID_HANDLE_VALUE until created
  std::atomic<bool> open_{false};
  uint64_t readOffset_ = 0;
  std::atomic<uint64_t> writeOffset_{0};
  std::atomic<uint64_t> capacity_{kDefaultCapacity};
  std::atomic<bool> wrapped_{false};
};
