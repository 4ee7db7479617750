// What the DirectSound renderer's sound device was handed: the frames its
// SDL2 audio callback filled (after volume and balance), for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dshow/strmif.h"

namespace dshow {

struct AudioSinkRecord {
  bool open = false;      // a device is open
  std::string driver;     // SDL's audio driver ("dummy" headless)
  int rate = 0;           // frames per second of the device
  int channels = 0;
  uint64_t framesOut = 0;      // every frame the callback filled
  uint64_t framesPlayed = 0;   // of them, frames taken from samples
  uint64_t framesDropped = 0;  // sample frames left out: late against the clock
  std::vector<int16_t> recent; // the last frames filled (up to two seconds), interleaved
};

// The record of a DirectSound renderer; false for another filter.
bool GetAudioSinkRecord(IBaseFilter* renderer, AudioSinkRecord* out);
// Forgets the renderer's recent frames and counts; false for another filter.
bool ClearAudioSink(IBaseFilter* renderer);

}  // namespace dshow
