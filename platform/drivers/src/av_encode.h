// Elementary streams encoded with libavcodec, single-threaded and bit-exact
// so the same description always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/ts_description.h"

namespace drivers::ts {

struct AccessUnit {
  int64_t pts = 0;  // 90 kHz from the start of the stream (may start below 0)
  int64_t dts = 0;
  bool key = false;
  std::vector<uint8_t> data;
};

constexpr int kFrameRate = 25;

// The test picture of a service for `seconds`, the clock counting from startUtc.
bool EncodeVideo(VideoCodec codec, int width, int height, const std::string& name,
                 int64_t startUtc, double seconds, std::vector<AccessUnit>* out, std::string* error);
// A stereo tone of toneHz for `seconds` at 48 kHz.
bool EncodeAudio(AudioCodec codec, int toneHz, double seconds, std::vector<AccessUnit>* out,
                 std::string* error);

}  // namespace drivers::ts
