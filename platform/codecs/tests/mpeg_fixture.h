// Small video streams made in the test: pictures encoded with libavcodec,
// wrapped into a transport or program stream by a minimal multiplexer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace fixture {

struct Rgb {
  uint8_t r, g, b;
};
// The colour of pixel (x, y) of picture number frame.
using Painter = std::function<Rgb(int frame, int x, int y)>;
using Bytes = std::vector<uint8_t>;

// Encoded pictures in order (encoder "mpeg2video" or "libx264"), one I-frame
// (IDR picture) every gop pictures, no B-frames; empty when the encoder is
// missing.
std::vector<Bytes> Encode(const char* encoder, int width, int height, int frames, int gop, const Painter& paint);
// The pictures from index first on, back to back.
Bytes Elementary(const std::vector<Bytes>& pictures, size_t first = 0);
// One PES per picture on PID 0x101, with PAT and a PMT of streamType (0x02
// MPEG-2, 0x1B H.264) in front unless left out.
Bytes TransportStream(const std::vector<Bytes>& pictures, size_t first = 0, bool tables = true,
                      uint8_t streamType = 0x02);
// Pack headers and video PES packets of stream id 0xE0.
Bytes ProgramStream(const std::vector<Bytes>& pictures, size_t first = 0);

}  // namespace fixture
