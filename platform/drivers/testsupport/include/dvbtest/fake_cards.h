// DVB adapters of a machine without cards: once installed, the DVB back end
// reaches these through its device-file seam instead of the host's, until
// the seam is set back (drivers::SetDvbDeviceFiles(nullptr)).
// Each card answers its front end's ioctls from a table of carriers, and can
// be busy, be unplugged and come back.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/linuxdvb_device.h"

namespace dvbtest {

class FakeDvbAdapter;

enum class CardSystems { kTerrestrial, kCable, kAtsc, kSatellite };  // DVB-T/T2, DVB-C, ATSC with QAM, DVB-S/S2

struct FakeCard {
  int adapter = 0;
  CardSystems systems = CardSystems::kTerrestrial;
  std::string name;
  bool busy = false;                     // another program holds the front end
  bool noAccess = false;                 // the user may not open its device files
  std::vector<uint32_t> lockingHz;       // carriers it locks on (satellite: the IF in kHz)
  std::vector<uint32_t> silentHz;        // carriers it sees but never locks on
};

class FakeCards final : public drivers::DvbDeviceFiles {
 public:
  // Builds the adapters; Install() puts them behind the seam.
  explicit FakeCards(std::vector<FakeCard> cards);
  ~FakeCards() override;
  static std::shared_ptr<FakeCards> Install(std::vector<FakeCard> cards);

  // The card goes away: its open devices answer ENODEV and hang up, new opens ENOENT.
  void Unplug(int adapter);
  // A card like the one unplugged comes back (a new device: old descriptors stay dead).
  void Plug(int adapter);
  // The frequency of the last tune (Hz; satellite: kHz of the IF); 0 without one.
  uint32_t TunedFrequency(int adapter) const;

  int Open(const std::string& path, int flags) override;
  int Ioctl(int fd, unsigned long request, void* argument) override;
  long Read(int fd, void* buffer, size_t length) override;
  int Poll(int fd, int timeoutMs, bool* hangUp) override;
  int Close(int fd) override;

 private:
  struct Slot {
    FakeCard card;
    std::shared_ptr<FakeDvbAdapter> device;
  };
  struct OpenFile {
    std::shared_ptr<FakeDvbAdapter> device;
    int fd;
  };
  std::shared_ptr<FakeDvbAdapter> Device(int adapter) const;
  bool Lookup(int fd, OpenFile* file) const;

  mutable std::mutex m_;
  std::vector<Slot> slots_;
  std::vector<std::pair<int, OpenFile>> open_;
  int next_ = 1000;
};

}  // namespace dvbtest
