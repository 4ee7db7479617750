/*
 * Writes a stream of byte blocks to a file until it is stopped, a write fails or a size limit is
 * reached. One mutex guards all state, so one thread may write while another starts, stops or
 * polls.
 */
#include "check/CaptureFile.h"

#include "win32/file.h"
#include "win32/handle.h"

CTsCaptureFile::~CTsCaptureFile() { Stop(); }

bool CTsCaptureFile::Start(const std::string& path, uint32_t limitMB) {
  std::lock_guard<std::mutex> g(lock_);
  // Starting again ends a running capture first, so its handle is not lost.
  CloseLocked();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  file_ = h;
  capturing_ = true;
  endedByLimit_ = false;
  written_ = 0;
  limitBytes_ = static_cast<uint64_t>(limitMB) * 1048576u;
  return true;
}

void CTsCaptureFile::Stop() {
  std::lock_guard<std::mutex> g(lock_);
  CloseLocked();
}

void CTsCaptureFile::CloseLocked() {
  capturing_ = false;
  if (file_) CloseHandle(file_);
  file_ = nullptr;
}

bool CTsCaptureFile::Write(const BYTE* data, size_t length) {
  std::lock_guard<std::mutex> g(lock_);
  if (!capturing_ || !data || length == 0) return false;
  DWORD done = 0;
  // A failed write (a full disk) ends the capture rather than leave a file with a gap.
  if (!WriteFile(file_, data, static_cast<DWORD>(length), &done, nullptr) || done != length) {
    written_ += done;
    CloseLocked();
    return true;
  }
  written_ += length;
  // A limit of 0 means none. The block that crosses the limit is written whole, so the file may
  // end slightly above it.
  if (limitBytes_ && written_ >= limitBytes_) {
    endedByLimit_ = true;
    CloseLocked();
  }
  return true;
}

bool CTsCaptureFile::Capturing() const {
  std::lock_guard<std::mutex> g(lock_);
  return capturing_;
}

uint64_t CTsCaptureFile::BytesWritten() const {
  std::lock_guard<std::mutex> g(lock_);
  return written_;
}

// Reading clears the flag, so each capture that hits its limit is reported once.
bool CTsCaptureFile::TakeEndedByLimit() {
  std::lock_guard<std::mutex> g(lock_);
  const bool ended = endedByLimit_;
  endedByLimit_ = false;
  return ended;
}
