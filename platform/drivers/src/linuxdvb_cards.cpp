// The open front ends of the Path=linuxdvb receivers, one per device file.
#include <cerrno>
#include <map>
#include <mutex>

#include "drivers/hardware_config.h"
#include "drivers/linuxdvb_frontend.h"
#include "win32/types.h"

namespace drivers {

// Receivers on the same device file share one open front end. The map holds weak pointers, so the
// file closes when the last user lets go.
std::shared_ptr<LinuxDvbFrontEnd> ReceiverCard(const Receiver& r, int frontEnd, int* errorCode) {
  static std::mutex lock;
  static std::map<std::pair<int, int>, std::weak_ptr<LinuxDvbFrontEnd>> open;
  if (errorCode) *errorCode = 0;
  if (r.dvbAdapter < 0) {
    if (errorCode) *errorCode = -ENODEV;
    return nullptr;
  }
  const std::pair<int, int> key{r.dvbAdapter, r.dvbFrontend + frontEnd};
  // Held across Open as well, so two callers cannot both open the same device.
  std::lock_guard<std::mutex> l(lock);
  // A card unplugged and plugged back is a new device: the old one stays dead.
  if (auto card = open[key].lock(); card && !card->Gone()) return card;
  std::shared_ptr<LinuxDvbFrontEnd> card = LinuxDvbFrontEnd::Open(key.first, key.second, nullptr, errorCode);
  // A failed open stores an empty pointer, and the next call tries again.
  open[key] = card;
  return card;
}

bool CardAnswers(const Receiver& r) {
  if (r.dvbAdapter < 0) return false;
  auto files = CurrentDvbDeviceFiles();
  const int fd = files->Open(DvbDevicePath(r.dvbAdapter, "frontend", r.dvbFrontend), kDvbReadOnly | kDvbNonBlock);
  if (fd >= 0) files->Close(fd);
  // A card that is busy or denies access is still there; only the three "no such device" codes
  // count as absent.
  return fd >= 0 || (fd != -ENOENT && fd != -ENODEV && fd != -ENXIO);
}

// Takes the negative errno values of the device layer; zero and above are success.
HRESULT CardResult(int e) {
  if (e >= 0) return S_OK;
  if (e == -EBUSY) return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
  if (e == -ENOENT || e == -ENODEV || e == -ENXIO) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (e == -EINVAL) return E_INVALIDARG;
  if (e == -EACCES || e == -EPERM) return E_ACCESSDENIED;
  return E_FAIL;
}

}  // namespace drivers
