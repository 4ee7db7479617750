// Analog receiver states, remade whenever the installed hardware changes.
#include "drivers/analog_state.h"

#include <map>

#include "drivers/receiver_state.h"

namespace drivers {

namespace {

// The lock guards the other three members, which belong together: the states refer to receivers of
// this air, and the air was read from this config.
struct Cache {
  std::mutex lock;
  std::shared_ptr<const HardwareConfig> config;  // the hardware the air was read from
  std::shared_ptr<const AnalogAir> air;
  std::map<int, std::shared_ptr<AnalogState>> states;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

// Under c.lock: the air of the current hardware (an empty one when it is malformed).
std::shared_ptr<const AnalogAir> CurrentAir(Cache& c) {
  auto cfg = InstalledHardware();
  // Configs are compared by pointer, so a new object with equal contents still causes a fresh
  // read. Having no config is cached too, as an empty air.
  if (c.air && cfg == c.config) return c.air;
  // This drops only the cache's references. A filter that still holds an old state keeps it alive,
  // along with the air that state was made from.
  c.states.clear();
  c.config = cfg;
  auto air = std::make_shared<AnalogAir>();
  ConfigError error;
  // A failed parse may leave the air half filled, so it is replaced by an empty one; with no
  // receivers in it, Of then answers null for every index.
  if (cfg && !ParseAnalogAir(*cfg, air.get(), &error)) *air = AnalogAir{};
  c.air = air;
  return air;
}

constexpr int kLockStrength = 20;

}  // namespace

std::shared_ptr<AnalogState> AnalogState::Of(int index) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> g(c.lock);
  auto air = CurrentAir(c);
  if (index < 0 || index >= static_cast<int>(air->receivers.size())) return nullptr;
  // The lookup inserts a null entry for a new index and the next line fills it, so later callers
  // with that index share one state.
  auto& s = c.states[index];
  if (!s) s = std::make_shared<AnalogState>(air, index);
  return s;
}

std::shared_ptr<const AnalogAir> AnalogState::Air() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> g(c.lock);
  return CurrentAir(c);
}

void AnalogState::Forget() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> g(c.lock);
  c.states.clear();
  c.air.reset();
  c.config.reset();
}

AnalogState::AnalogState(std::shared_ptr<const AnalogAir> air, int index) : air_(std::move(air)), index_(index) {}

AnalogTuning AnalogState::Tuning() const {
  std::lock_guard<std::mutex> g(lock_);
  return tuning_;
}

bool AnalogState::Present() const {
  std::lock_guard<std::mutex> g(lock_);
  return present_;
}

void AnalogState::SetPresent(bool present) {
  std::lock_guard<std::mutex> g(lock_);
  present_ = present;
}

// Present and Tuning each take lock_ on their own, and the mutex is not recursive, so this must
// not be called with lock_ held. The two reads are separate snapshots.
int AnalogState::TunerStrength() const {
  if (!Present()) return 0;
  AnalogTuning t = Tuning();
  if (t.mode == 2) {  // FM radio
    if (!Config().fm) return 0;
    const FmStation* s = FmStationAt(*air_, t.fmHz, nullptr);
    return s ? s->strength : 0;
  }
  const AnalogChannel* c = AnalogChannelAt(*air_, static_cast<int>(t.channel));
  return c ? c->strength : 0;
}

bool AnalogState::VideoLocked(std::string* title) const {
  if (!Present()) {
    if (title) title->clear();
    return false;
  }
  AnalogTuning t = Tuning();
  std::string text;
  bool locked = false;
  // Only the tuner route depends on signal strength; the other two lock when their configured text
  // is not empty. Any other route, such as -1 for nothing routed, stays unlocked.
  switch (t.videoRoute) {
    case kXbarVideoTuner:
      if (t.mode == 1) {
        const AnalogChannel* c = AnalogChannelAt(*air_, static_cast<int>(t.channel));
        locked = c && c->strength >= kLockStrength;
        if (locked) text = c->name.empty() ? "Channel " + std::to_string(c->channel) : c->name;
      }
      break;
    case kXbarVideoSVideo:
      locked = !Config().svideo.empty();
      text = Config().svideo;
      break;
    case kXbarVideoComposite:
      locked = !Config().composite.empty();
      text = Config().composite;
      break;
    default:
      break;
  }
  if (title) *title = locked ? text : std::string();
  return locked;
}

}  // namespace drivers
