// Finds the first video stream of an MPEG buffer and gathers its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs {

enum class VideoCodec { None, Mpeg1, Mpeg2, H264 };

struct VideoStream {
  VideoCodec codec = VideoCodec::None;
  std::vector<uint8_t> es;  // the elementary stream, PES headers removed
};

// A transport stream (188- or 192-byte packets, the video PID from the PMT,
// else the first PID carrying a video PES), a program stream (the first video
// stream id), or a bare video stream. Any truncation is tolerated.
VideoStream ExtractVideo(const uint8_t* data, size_t size);

// The codec of a bare video stream from its start codes; None when unknown.
VideoCodec SniffElementaryStream(const uint8_t* data, size_t size);

}  // namespace codecs
