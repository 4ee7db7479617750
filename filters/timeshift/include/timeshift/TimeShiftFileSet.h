// The files of the time-shift buffer: named from a prefix of the ring's own
// and a decimal file number, ring offset X in file X / file size at byte
// X mod file size. Reads and writes name their ring offsets; where the ring
// wraps, and who reads or writes where, is the stream's business.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "win32/types.h"

class CTimeShiftFileSet {
 public:
  static constexpr uint64_t kFileSize = 0x7E000000;  // bytes per file at most

  // fileSize other than the default is for tests of small rings.
  explicit CTimeShiftFileSet(uint64_t fileSize = kFileSize);
  ~CTimeShiftFileSet();  // deletes the ring's files
  CTimeShiftFileSet(const CTimeShiftFileSet&) = delete;
  CTimeShiftFileSet& operator=(const CTimeShiftFileSet&) = delete;

  // Creates file 0 under basePath (a Windows path) plus a tag of this ring's
  // own, never opening a file that exists; true when already open. Rings that
  // processes which have ended left on that base path are removed first.
  // False when the file cannot be created.
  bool Open(const char* basePath);
  bool IsOpen() const { return open_; }
  // Writes at a ring offset across file ends, creating files as it reaches
  // them. *written (may be null) gets the bytes stored; false when closed or a
  // write failed.
  bool WriteAt(uint64_t offset, const void* data, uint32_t length, uint32_t* written = nullptr);
  // Reads at a ring offset across file ends; false (with the bytes read so far
  // in *read) when closed or the bytes were never written.
  bool ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* read = nullptr);
  // Creates the file that holds offset unless it exists; false when it cannot.
  bool Prepare(uint64_t offset);
  // Closes and deletes exactly the files this ring created; false when one of
  // them could not be removed.
  bool DeleteFiles();

  uint64_t FileSize() const { return fileSize_; }
  const std::string& BasePath() const { return basePath_; }
  // Windows prefix of this ring's file names ("" until opened).
  const std::string& Prefix() const { return prefix_; }
  // Host paths of the files this ring created, by file number.
  std::vector<std::string> Files() const;

 private:
  HANDLE File(uint32_t number, bool create);  // INVALID_HANDLE_VALUE when not there or not made
  template <class Op>
  bool Transfer(uint64_t offset, uint32_t length, bool create, uint32_t* done, Op op);  // across file ends

  const uint64_t fileSize_;
  std::string basePath_;
  std::string prefix_;
  unsigned serial_ = 0;          // of the tag: which ring of this process
  mutable std::mutex fileLock_;  // the table grows on the writer while the reader looks
  std::vector<HANDLE> files_;    // by file number; INVALID_HANDLE_VALUE until created
  std::atomic<bool> open_{false};
};
