// Decodes the first key picture of a video elementary stream into BGR pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "mpeg_demux.h"

namespace codecs {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;  // top-down rows of width * 3 bytes
};

// False when the stream holds no decodable I-frame (or IDR picture).
bool DecodeFirstIFrame(const VideoStream& video, Picture* out);

}  // namespace codecs
