// What the DirectSound renderer's sound device was handed: the frames its
// audio callback filled (after volume and balance), for tests; and how the
// device of a test behaves (slowed, stalled, failing, gone).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dshow/strmif.h"

namespace dshow {

struct AudioSinkRecord {
  bool open = false;      // a device is open
  bool lost = false;      // the open device is gone and takes nothing
  std::string driver;     // SDL's audio driver ("dummy" headless), "clock" for the paced device
  int rate = 0;           // frames per second of the device
  int channels = 0;
  uint64_t framesOut = 0;      // every frame the callback filled
  uint64_t framesPlayed = 0;   // of them, frames taken from samples
  uint64_t framesDropped = 0;  // sample frames left out: late against the clock
  REFERENCE_TIME playedTo = -1;  // stream time at the end of the last sample frame played; -1 none yet
  bool clockFollowsDevice = false;  // the renderer's clock last kept the device's time
  std::vector<int16_t> recent; // the last frames filled (up to two seconds), interleaved
};

// The sound device of the tests. SDL's devices keep real time, so on the
// virtual clock (and with `paced`) the renderer plays into a device of its
// own that takes `pace` frames for every frame of the process clock.
struct AudioSinkDevice {
  bool paced = false;
  double pace = 1.0;      // of the paced device: 0.5 slowed, 0 stalled
  bool failOpen = false;  // the next device does not open
  bool lost = false;      // the open device goes (and the next one opens again)
};

// The record of a DirectSound renderer; false for another filter.
bool GetAudioSinkRecord(IBaseFilter* renderer, AudioSinkRecord* out);
// Forgets the renderer's recent frames and counts; false for another filter.
bool ClearAudioSink(IBaseFilter* renderer);
// Sets how the renderer's device behaves; false for another filter.
bool SetAudioSinkDevice(IBaseFilter* renderer, const AudioSinkDevice& device);

}  // namespace dshow
