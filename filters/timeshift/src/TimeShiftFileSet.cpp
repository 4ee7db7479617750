#include "timeshift/TimeShiftFileSet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "win32/path.h"

namespace {

std::atomic<unsigned> g_ringSerial{0};

}  // namespace

CTimeShiftFileSet::CTimeShiftFileSet(uint64_t fileSize, uint64_t margin) : fileSize_(fileSize), margin_(margin) {}

CTimeShiftFileSet::~CTimeShiftFileSet() { DeleteFiles(); }

std::string CTimeShiftFileSet::HostName(uint32_t number) const { return hostPrefix_ + std::to_string(number); }

std::vector<std::string> CTimeShiftFileSet::Files() const {
  std::lock_guard<std::mutex> l(fdLock_);
  std::vector<std::string> out;
  for (size_t i = 0; i < fds_.size(); ++i)
    if (fds_[i] >= 0) out.push_back(HostName(static_cast<uint32_t>(i)));
  return out;
}

int CTimeShiftFileSet::FileFd(uint32_t number, bool create) {
  std::lock_guard<std::mutex> l(fdLock_);
  if (number < fds_.size() && fds_[number] >= 0) return fds_[number];
  if (!create || fds_.empty()) return -1;
  int fd = ::open(HostName(number).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (number >= fds_.size()) fds_.resize(number + 1, -1);
  fds_[number] = fd;
  return fd;
}

bool CTimeShiftFileSet::Open(const char* basePath) {
  if (IsOpen()) return true;
  basePath_.assign(basePath ? basePath : "", 0, 511);
  // A tag of this ring's own keeps two rings on one base path, and files this
  // ring did not make, out of each other's way.
  for (int attempt = 0; attempt < 64; ++attempt) {
    char tag[48];
    std::snprintf(tag, sizeof tag, ".%x.%u.", static_cast<unsigned>(::getpid()), g_ringSerial.fetch_add(1));
    prefix_ = basePath_ + tag;
    hostPrefix_ = win32::ToHost(prefix_);
    if (hostPrefix_.empty()) break;
    int fd = ::open(HostName(0).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      {
        std::lock_guard<std::mutex> l(fdLock_);
        fds_.assign(1, fd);
      }
      readOffset_ = 0;
      writeOffset_ = 0;
      wrapped_ = false;
      open_ = true;
      return true;
    }
    if (errno != EEXIST) break;
  }
  prefix_.clear();
  hostPrefix_.clear();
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
    int fd = FileFd(number, true);
    if (fd < 0) {
      ok = false;
      break;
    }
    ssize_t w = ::pwrite(fd, p + done, n, static_cast<off_t>(pos));
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<uint32_t>(w);
    at += static_cast<uint64_t>(w);
    if (at >= cap) {
      at = 0;
      wrapped_ = true;
    }
    writeOffset_ = at;
  }
  // A block that ends at a file end opens the next file at once; a failure shows on the next write.
  if (ok && done > 0 && writeOffset_ % fileSize_ == 0 && writeOffset_ != 0)
    FileFd(static_cast<uint32_t>(writeOffset_ / fileSize_), true);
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
    int fd = FileFd(number, false);
    ssize_t r = fd < 0 ? -1 : ::pread(fd, p + done, n, static_cast<off_t>(pos));
    if (r <= 0) {
      if (r < 0 && errno == EINTR) continue;
      ok = false;  // never written, or an error
      break;
    }
    done += static_cast<uint32_t>(r);
    readOffset_ += static_cast<uint64_t>(r);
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
  std::lock_guard<std::mutex> l(fdLock_);
  open_ = false;
  bool ok = true;
  for (size_t i = 0; i < fds_.size(); ++i) {
    if (fds_[i] < 0) continue;
    ::close(fds_[i]);
    if (::unlink(HostName(static_cast<uint32_t>(i)).c_str()) != 0 && errno != ENOENT) ok = false;
  }
  fds_.clear();
  prefix_.clear();
  hostPrefix_.clear();
  readOffset_ = 0;
  writeOffset_ = 0;
  wrapped_ = false;
  return ok;
}
