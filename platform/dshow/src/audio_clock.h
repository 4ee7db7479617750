// The time of the sound device, as the DirectSound renderer's reference clock
// gives it: while sound flows, the frames the device has taken; otherwise (no
// device, paused, starved, the device stalled or gone) the process clock's
// rate. It never goes back, also when the device restarts or the source of
// its time changes.
#pragma once

#include <cstdint>
#include <mutex>

#include "dshow/strmif.h"

namespace dshow {

// What the sound device reports of itself.
struct DeviceProgress {
  bool flowing = false;       // running, with sound queued, and the device takes frames
  uint64_t session = 0;       // a new number for every device opened
  uint64_t frames = 0;        // frames the device took in this session
  int rate = 0;               // frames per second
  REFERENCE_TIME at = 0;      // process-clock time the frame count last grew
  REFERENCE_TIME period = 0;  // one device turn: between turns the time goes on up to it
};

class AudioClock {
 public:
  // Without progress for this long the device counts as stalled.
  static constexpr REFERENCE_TIME kStall = 1000000;  // 100 ms

  explicit AudioClock(REFERENCE_TIME sysNow);
  // sysNow: the process clock (100 ns units) when the progress was taken.
  void Report(const DeviceProgress& p, REFERENCE_TIME sysNow);
  REFERENCE_TIME Time(REFERENCE_TIME sysNow);
  // Whether the last Time followed the device.
  bool FollowsDevice();

 private:
  static REFERENCE_TIME DeviceTime(const DeviceProgress& p, REFERENCE_TIME sysNow);
  bool Flowing(REFERENCE_TIME sysNow) const;
  REFERENCE_TIME StallLimit() const;
  REFERENCE_TIME Mapped(REFERENCE_TIME sysNow) const;
  void Rebase(bool device, REFERENCE_TIME sysNow);

  std::mutex m_;
  DeviceProgress progress_;
  bool device_ = false;          // the mapping follows the device
  REFERENCE_TIME base_ = 0;      // the clock's time where the mapping starts
  REFERENCE_TIME baseSys_ = 0;   // of the process clock there
  REFERENCE_TIME baseDevice_ = 0;  // of the device there
  REFERENCE_TIME last_ = 0;
};

}  // namespace dshow
