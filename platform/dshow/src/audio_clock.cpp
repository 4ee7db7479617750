#include "audio_clock.h"

#include <algorithm>

namespace dshow {

namespace {
constexpr REFERENCE_TIME kUnits = 10000000;  // per second
}

AudioClock::AudioClock(REFERENCE_TIME sysNow) : base_(sysNow), baseSys_(sysNow), last_(sysNow) {}

REFERENCE_TIME AudioClock::DeviceTime(const DeviceProgress& p, REFERENCE_TIME sysNow) {
  const auto frames = static_cast<REFERENCE_TIME>(p.frames);
  const REFERENCE_TIME whole = frames / p.rate * kUnits + frames % p.rate * kUnits / p.rate;
  return whole + std::clamp<REFERENCE_TIME>(sysNow - p.at, 0, p.period);
}

bool AudioClock::Flowing(REFERENCE_TIME sysNow) const {
  return progress_.flowing && progress_.rate > 0 && sysNow - progress_.at <= StallLimit();
}

REFERENCE_TIME AudioClock::StallLimit() const { return std::max(kStall, 2 * progress_.period); }

REFERENCE_TIME AudioClock::Mapped(REFERENCE_TIME sysNow) const {
  return device_ ? base_ + DeviceTime(progress_, sysNow) - baseDevice_ : base_ + (sysNow - baseSys_);
}

// The new mapping starts where the old one is at sysNow, or where the clock last was.
void AudioClock::Rebase(bool device, REFERENCE_TIME sysNow) {
  base_ = std::max(Mapped(sysNow), last_);
  device_ = device;
  baseSys_ = sysNow;
  baseDevice_ = device ? DeviceTime(progress_, sysNow) : 0;
}

// Sound that stops flowing hands over to the process clock at once, so no
// time is lost before the next reading.
void AudioClock::Report(const DeviceProgress& p, REFERENCE_TIME sysNow) {
  std::lock_guard<std::mutex> g(m_);
  const bool sameDevice = p.session == progress_.session && p.rate == progress_.rate;
  if (device_ && !sameDevice) Rebase(false, sysNow);  // another device's frames count from naught
  progress_ = p;
  if (device_ && sameDevice && !p.flowing) Rebase(false, sysNow);
}

REFERENCE_TIME AudioClock::Time(REFERENCE_TIME sysNow) {
  std::lock_guard<std::mutex> g(m_);
  const bool device = Flowing(sysNow);
  if (device && !device_) Rebase(true, sysNow);
  if (!device && device_) {
    // Stalled: held for the stall limit, then the process clock's rate from there.
    const REFERENCE_TIME stalled = std::min(sysNow, progress_.at + StallLimit());
    Rebase(false, std::max(stalled, baseSys_));
  }
  last_ = std::max(Mapped(sysNow), last_);
  return last_;
}

bool AudioClock::FollowsDevice() {
  std::lock_guard<std::mutex> g(m_);
  return device_;
}

}  // namespace dshow
