// The device files of a Linux DVB adapter (frontend, demux, dvr), reached
// through one small interface so that tests can put a fake adapter behind it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace drivers {

// Open flags of the interface (the host ones are kept out of this header).
enum DvbOpenFlags : int { kDvbReadOnly = 0, kDvbReadWrite = 1, kDvbNonBlock = 2 };

// Every call answers a negative errno on failure, as the kernel reports it.
class DvbDeviceFiles {
 public:
  virtual ~DvbDeviceFiles() = default;
  virtual int Open(const std::string& path, int flags) = 0;             // fd
  virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;  // 0
  virtual long Read(int fd, void* buffer, size_t length) = 0;           // bytes, 0 at end
  // Waits for input on fd: 1 ready, 0 timed out; *hangUp when the device went away.
  virtual int Poll(int fd, int timeoutMs, bool* hangUp) = 0;
  virtual int Close(int fd) = 0;
};

// The host's device files.
std::shared_ptr<DvbDeviceFiles> HostDvbDeviceFiles();
// The files the back end uses now: the host's unless a test set others.
std::shared_ptr<DvbDeviceFiles> CurrentDvbDeviceFiles();
// Null puts the host's back.
void SetDvbDeviceFiles(std::shared_ptr<DvbDeviceFiles> files);

// "/dev/dvb/adapter<adapter>/<kind><index>" (kind: "frontend", "demux", "dvr").
std::string DvbDevicePath(int adapter, const char* kind, int index);

}  // namespace drivers
