// The fake adapters of FakeCards, each a FakeDvbAdapter of the drivers' tests.
#include "dvbtest/fake_cards.h"

#include <cstdio>

#include "fake_dvb_adapter.h"

namespace dvbtest {

namespace {

// Builds a fresh device from the card's table entry, for the constructor and again for Plug(). The
// noAccess setting is not passed on, because Open() checks it in the slot.
std::shared_ptr<FakeDvbAdapter> Make(const FakeCard& c) {
  auto d = std::make_shared<FakeDvbAdapter>(c.adapter);
  switch (c.systems) {
    case CardSystems::kTerrestrial:
      d->info.type = FE_OFDM;
      d->deliverySystems = {SYS_DVBT, SYS_DVBT2};
      break;
    case CardSystems::kCable:
      d->info.type = FE_QAM;
      d->deliverySystems = {SYS_DVBC_ANNEX_A};
      break;
    case CardSystems::kAtsc:
      d->info.type = FE_ATSC;
      d->deliverySystems = {SYS_ATSC, SYS_DVBC_ANNEX_B};
      break;
    case CardSystems::kSatellite:
      d->info.type = FE_QPSK;
      d->deliverySystems = {SYS_DVBS, SYS_DVBS2};
      break;
  }
  std::snprintf(d->info.name, sizeof d->info.name, "%s", c.name.c_str());
  d->frontendBusy = c.busy;
  // Both lists end up in one carrier table; the flag tells the carriers that lock from those that
  // are only seen.
  for (uint32_t f : c.lockingHz) d->carriers.push_back({f, true});
  for (uint32_t f : c.silentHz) d->carriers.push_back({f, false});
  return d;
}

// "/dev/dvb/adapterN/..." to N; -1 for another path.
int AdapterOf(const std::string& path) {
  const std::string prefix = "/dev/dvb/adapter";
  if (path.rfind(prefix, 0) != 0) return -1;
  int n = 0;
  size_t i = prefix.size();
  // At least one digit is required, or "/dev/dvb/adapter/" would pass as adapter 0. Reading stops
  // at the first other character, so "/dev/dvb/adapter12/frontend0" gives 12.
  if (i >= path.size() || path[i] < '0' || path[i] > '9') return -1;
  for (; i < path.size() && path[i] >= '0' && path[i] <= '9'; ++i) n = n * 10 + (path[i] - '0');
  return n;
}

}  // namespace

FakeCards::FakeCards(std::vector<FakeCard> cards) {
  for (auto& c : cards) slots_.push_back({c, Make(c)});
}

FakeCards::~FakeCards() = default;

std::shared_ptr<FakeCards> FakeCards::Install(std::vector<FakeCard> cards) {
  auto fake = std::make_shared<FakeCards>(std::move(cards));
  drivers::SetDvbDeviceFiles(fake);
  return fake;
}

// Takes m_ itself, which is not recursive, so callers must not hold it. The returned pointer keeps
// the device alive even if Plug() replaces it in the meantime.
std::shared_ptr<FakeDvbAdapter> FakeCards::Device(int adapter) const {
  std::lock_guard<std::mutex> l(m_);
  for (const auto& s : slots_)
    if (s.card.adapter == adapter) return s.device;
  return nullptr;
}

void FakeCards::Unplug(int adapter) {
  if (auto d = Device(adapter)) d->Unplug();
}

void FakeCards::Plug(int adapter) {
  std::lock_guard<std::mutex> l(m_);
  // Only the slot gets the new device. Entries in open_ still point to the unplugged one, so
  // descriptors from before keep failing.
  for (auto& s : slots_)
    if (s.card.adapter == adapter) s.device = Make(s.card);
}

uint32_t FakeCards::TunedFrequency(int adapter) const {
  auto d = Device(adapter);
  const uint32_t f = d ? d->Value(DTV_FREQUENCY) : ~0u;
  // All bits set stands for "never tuned" and is turned into 0; an adapter number without a card
  // ends the same way.
  return f == ~0u ? 0 : f;
}

bool FakeCards::Lookup(int fd, OpenFile* file) const {
  std::lock_guard<std::mutex> l(m_);
  for (const auto& [n, f] : open_)
    if (n == fd) {
      *file = f;
      return true;
    }
  return false;
}

int FakeCards::Open(const std::string& path, int flags) {
  auto d = Device(AdapterOf(path));
  if (!d) return -ENOENT;
  const int fd = d->Open(path, flags);
  // A missing node is reported as such even for a card with noAccess; permission only counts for
  // files that exist.
  if (fd == -ENOENT) return fd;
  bool closed = false;
  {
    std::lock_guard<std::mutex> l(m_);
    for (const auto& s : slots_) closed = closed || (s.device == d && s.card.noAccess);
  }
  // Checked before other errors, so a card that is both busy and closed to the user answers
  // EACCES. A descriptor the device did hand out is closed again first, or the front end would
  // stay in use.
  if (closed) {
    if (fd >= 0) d->Close(fd);
    return -EACCES;  // the node is there, but not for this user
  }
  if (fd < 0) return fd;
  std::lock_guard<std::mutex> l(m_);
  open_.push_back({next_, {d, fd}});
  // Numbers only count up from 1000 and are not used again, so a closed descriptor gives EBADF and
  // cannot reach a later device.
  return next_++;
}

int FakeCards::Close(int fd) {
  OpenFile f;
  if (!Lookup(fd, &f)) return -EBADF;
  {
    std::lock_guard<std::mutex> l(m_);
    // The entry goes first, under the lock, and the device is closed after it. The copy in f keeps
    // the device alive until then.
    std::erase_if(open_, [fd](const auto& e) { return e.first == fd; });
  }
  return f.device->Close(f.fd);
}

int FakeCards::Ioctl(int fd, unsigned long request, void* argument) {
  OpenFile f;
  return Lookup(fd, &f) ? f.device->Ioctl(f.fd, request, argument) : -EBADF;
}

long FakeCards::Read(int fd, void* buffer, size_t length) {
  OpenFile f;
  return Lookup(fd, &f) ? f.device->Read(f.fd, buffer, length) : -EBADF;
}

int FakeCards::Poll(int fd, int timeoutMs, bool* hangUp) {
  OpenFile f;
  return Lookup(fd, &f) ? f.device->Poll(f.fd, timeoutMs, hangUp) : -EBADF;
}

}  // namespace dvbtest
