#include "timeshift/TimeShiftFileSet.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "win32/file.h"
#include "win32/folders.h"
#include "win32/handle.h"
#include "win32/path.h"

namespace {

std::atomic<unsigned> g_ringSerial{0};

// Reader and writer share a handle (their calls name their own offsets); a
// file that is there already is never opened.
HANDLE CreateRingFile(const std::string& name) {
  return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

}  // namespace

CTimeShiftFileSet::CTimeShiftFileSet(uint64_t fileSize, uint64_t margin) : fileSize_(fileSize), margin_(margin) {}

CTimeShiftFileSet::~CTimeShiftFileSet() { DeleteFiles(); }

std::string CTimeShiftFileSet::FileName(uint32_t number) const { return prefix_ + std::to_string(number); }

std::vector<std::string> CTimeShiftFileSet::Files() const {
  std::lock_guard<std::mutex> l(fileLock_);
  std::vector<std::string> out;
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i] != INVALID_HANDLE_VALUE) out.push_back(win32::ToHost(FileName(static_cast<uint32_t>(i))));
  return out;
}

HANDLE CTimeShiftFileSet::File(uint32_t number, bool create) {
  std::lock_guard<std::mutex> l(fileLock_);
  if (number < files_.size() && files_[number] != INVALID_HANDLE_VALUE) return files_[number];
  if (!create || files_.empty()) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateRingFile(FileName(number));
  if (h == INVALID_HANDLE_VALUE) return h;
  if (number >= files_.size()) files_.resize(number + 1, INVALID_HANDLE_VALUE);
  files_[number] = h;
  return h;
}

bool CTimeShiftFileSet::Open(const char* basePath) {
  if (IsOpen()) return true;
  basePath_.assign(basePath ? basePath : "", 0, 511);
  // A tag of this ring's own keeps two rings on one base path, and files this
  // ring did not make, out of each other's way.
  for (int attempt = 0; attempt < 64; ++attempt) {
    char tag[48];
    std::snprintf(tag, sizeof tag, ".%x.%u.", static_cast<unsigned>(GetCurrentProcessId()),
                  g_ringSerial.fetch_add(1));
    prefix_ = basePath_ + tag;
    HANDLE h = CreateRingFile(FileName(0));
    if (h != INVALID_HANDLE_VALUE) {
      {
        std::lock_guard<std::mutex> l(fileLock_);
        files_.assign(1, h);
      }
      readOffset_ = 0;
      writeOffset_ = 0;
      wrapped_ = false;
      open_ = true;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  prefix_.clear();
  return false;
}

bool CTimeShiftFileSet::Write(const void* data, uint32_t length, uint32_t* written) {
  std::lock_guard<std::mutex> l(writeLock_);
  uint32_t done = 0;
  bool ok = IsOpen();
  const auto* p = static_cast<const uint8_t*>(data);
  while (ok && done < length) {
    auto number = static_cast<uint32_t>(writeOffset_ / fileSize_);
    uint64_t at = writeOffset_, cap = capacity_;
    uint64_t pos = at % fileSize_;
    uint64_t n = std::min<uint64_t>({length - done, fileSize_ - pos, cap - at});
    HANDLE h = File(number, true);
    OVERLAPPED o = At(pos);
    DWORD w = 0;
    bool wrote = h != INVALID_HANDLE_VALUE && WriteFile(h, p + done, static_cast<DWORD>(n), &w, &o);
    done += w;
    at += w;
    if (at >= cap) {
      at = 0;
      wrapped_ = true;
    }
    writeOffset_ = at;
    if (!wrote) ok = false;
  }
  // A block that ends at a file end opens the next file at once; a failure shows on the next write.
  if (ok && done > 0 && writeOffset_ % fileSize_ == 0 && writeOffset_ != 0)
    File(static_cast<uint32_t>(writeOffset_ / fileSize_), true);
  if (written) *written = done;
  return ok;
}

bool CTimeShiftFileSet::Read(void* buffer, uint32_t length, uint32_t* read) {
  uint32_t done = 0;
  bool ok = IsOpen();
  auto* p = static_cast<uint8_t*>(buffer);
  while (ok && done < length) {
    auto number = static_cast<uint32_t>(readOffset_ / fileSize_);
    uint64_t pos = readOffset_ % fileSize_;
    uint64_t n = std::min<uint64_t>({length - done, fileSize_ - pos, capacity_ - readOffset_});
    HANDLE h = File(number, false);
    OVERLAPPED o = At(pos);
    DWORD r = 0;
    if (h == INVALID_HANDLE_VALUE || !ReadFile(h, p + done, static_cast<DWORD>(n), &r, &o) || r == 0) {
      ok = false;  // never written, or an error
      break;
    }
    done += r;
    readOffset_ += r;
    if (readOffset_ >= capacity_) readOffset_ = 0;
  }
  if (read) *read = done;
  return ok;
}

bool CTimeShiftFileSet::Seek(uint64_t offset) {
  if (!IsOpen() || offset >= capacity_) return false;
  readOffset_ = offset;
  return true;
}

bool CTimeShiftFileSet::SeekBack(uint64_t count) {
  if (!IsOpen() || capacity_ <= margin_) return false;
  // Distance of the target behind the writer: it must have been written and
  // lie outside the margin the writer fills next, also across the wrap.
  uint64_t cap = capacity_, behind = (writeOffset_ + cap - readOffset_) % cap + count;
  if (behind >= cap - margin_) return false;
  if (!wrapped_ && behind > writeOffset_) return false;
  return Seek((readOffset_ + cap - count) % cap);
}

bool CTimeShiftFileSet::SetCapacity(uint64_t capacity) {
  if (capacity == 0) return false;
  // Not while a block is on its way: it would be written against the old capacity.
  std::lock_guard<std::mutex> l(writeLock_);
  if (IsOpen() && (wrapped_ || capacity <= writeOffset_ || capacity <= readOffset_)) return false;
  capacity_ = capacity;
  return true;
}

bool CTimeShiftFileSet::DeleteFiles() {
  std::lock_guard<std::mutex> l(fileLock_);
  open_ = false;
  bool ok = true;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i] == INVALID_HANDLE_VALUE) continue;
    CloseHandle(files_[i]);
    if (!DeleteFileA(FileName(static_cast<uint32_t>(i)).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) ok = false;
  }
  files_.clear();
  prefix_.clear();
  readOffset_ = 0;
  writeOffset_ = 0;
  wrapped_ = false;
  return ok;
}
