// A program-stream-like recording for trick play: groups of an I-, a P- and a
// B-picture, each behind a pack header; I-frame k carries k in its first two
// data bytes.
#pragma once

#include <vector>

#include "filtertest/stream_builder.h"

namespace filtertest {

struct GopRecording : StreamBuilder {
  std::vector<std::vector<uint8_t>> iframes;  // picture start up to the next pack header

  void Pack() {
    Code(0xBA);
    bytes.insert(bytes.end(), 10, 0x44);
  }
  // A picture of coding type `type` numbered k, with n data bytes after the number.
  size_t Picture(int type, size_t n, int k) {
    size_t at = StreamBuilder::Picture(type);
    bytes.push_back(static_cast<uint8_t>(0x40 | (k & 0x3F)));
    bytes.push_back(static_cast<uint8_t>(0x40 | ((k >> 6) & 0x3F)));
    Data(n, static_cast<uint8_t>(k * 7));
    return at;
  }
  void Group(int k, size_t iSize) {
    Pack();
    size_t at = Picture(1, iSize, k);
    iframes.emplace_back(bytes.begin() + at, bytes.end());
    Pack();
    Picture(2, 20000, k);
    Pack();
    Picture(3, 15000, k);
  }
  // Groups 0 to n-1 with I-frames of a little over 29 KiB, of varied sizes.
  void Groups(int n) {
    for (int k = 0; k < n; ++k) Group(k, 30000 + 97 * (k % 13));
  }
};

// The I-frame number of a piece that starts with its picture header.
inline int FrameNumber(const uint8_t* p) { return (p[8] & 0x3F) | ((p[9] & 0x3F) << 6); }

}  // namespace filtertest
