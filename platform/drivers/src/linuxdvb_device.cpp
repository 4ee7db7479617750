// The host's DVB device files, and the switch tests use to replace them.
#include "drivers/linuxdvb_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace drivers {

namespace {

// Calls the system and returns failures as negative errno values, so callers never read errno
// themselves.
class HostFiles final : public DvbDeviceFiles {
 public:
  int Open(const std::string& path, int flags) override {
    int f = (flags & kDvbReadWrite) ? O_RDWR : O_RDONLY;
    if (flags & kDvbNonBlock) f |= O_NONBLOCK;
    // O_CLOEXEC keeps the descriptor out of programs started by this process.
    const int fd = ::open(path.c_str(), f | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
  }
  int Ioctl(int fd, unsigned long request, void* argument) override {
    int r;
    // A signal can interrupt the call before it is done; it is then simply repeated.
    do r = ::ioctl(fd, request, argument);
    while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : 0;
  }
  long Read(int fd, void* buffer, size_t length) override {
    ssize_t r;
    do r = ::read(fd, buffer, length);
    while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : static_cast<long>(r);
  }
  int Poll(int fd, int timeoutMs, bool* hangUp) override {
    pollfd p{fd, POLLIN | POLLPRI, 0};
    int r;
    do r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r < 0) return -errno;
    // A hang-up is reported only once no input is waiting, so data that arrived before it can
    // still be read.
    if (hangUp) *hangUp = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && !(p.revents & POLLIN);
    return r > 0 ? 1 : 0;
  }
  int Close(int fd) override { return ::close(fd) < 0 ? -errno : 0; }
};

std::mutex& SeamLock() {
  static std::mutex m;
  return m;
}

// Empty means that the host's files are in use. Access it only with SeamLock held.
std::shared_ptr<DvbDeviceFiles>& Current() {
  static std::shared_ptr<DvbDeviceFiles> files;
  return files;
}

}  // namespace

std::shared_ptr<DvbDeviceFiles> HostDvbDeviceFiles() {
  static const std::shared_ptr<DvbDeviceFiles> host = std::make_shared<HostFiles>();
  return host;
}

std::shared_ptr<DvbDeviceFiles> CurrentDvbDeviceFiles() {
  std::lock_guard<std::mutex> l(SeamLock());
  // The caller gets its own reference, so a later switch does not pull the files from under an
  // open front end.
  return Current() ? Current() : HostDvbDeviceFiles();
}

// An empty pointer brings the host's files back.
void SetDvbDeviceFiles(std::shared_ptr<DvbDeviceFiles> files) {
  std::lock_guard<std::mutex> l(SeamLock());
  Current() = std::move(files);
}

// Adapter 0, kind "frontend" and index 1 give /dev/dvb/adapter0/frontend1.
std::string DvbDevicePath(int adapter, const char* kind, int index) {
  return "/dev/dvb/adapter" + std::to_string(adapter) + "/" + kind + std::to_string(index);
}

}  // namespace drivers
