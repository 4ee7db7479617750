// Small MPEG-2 streams made in the test: pictures encoded with libavcodec,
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

// Encoded pictures in order, one I-frame every gop pictures, no B-frames.
std::vector<Bytes> EncodeMpeg2(int width, int height, int frames, int gop, const Painter& paint);
// The pictures from index first on, back to back.
Bytes Elementary(const std::vector<Bytes>& pictures, size_t first = 0);
// One PES per picture on PID 0x101, with PAT and PMT in front unless left out.
Bytes TransportStream(const std::vector<Bytes>& pictures, size_t first = 0, bool tables = true);
// Pack headers and video PES packets of stream id 0xE0.
Bytes ProgramStream(const std::vector<Bytes>& pictures, size_t first = 0);

}  // namespace fixture
