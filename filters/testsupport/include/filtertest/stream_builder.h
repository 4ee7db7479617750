// Builds small program-stream-like byte sequences with known start-code offsets.
#pragma once

#include <cstdint>
#include <vector>

namespace filtertest {

class StreamBuilder {
 public:
  std::vector<uint8_t> bytes;

  size_t Code(uint8_t s) {
    size_t at = bytes.size();
    bytes.insert(bytes.end(), {0x00, 0x00, 0x01, s});
    return at;
  }
  // A picture header of coding type 1 (I), 2 (P) or 3 (B).
  size_t Picture(int type) {
    size_t at = Code(0x00);
    bytes.push_back(0x12);
    bytes.push_back(static_cast<uint8_t>(type << 3));
    bytes.push_back(0xFF);
    bytes.push_back(0xF8);
    return at;
  }
  // A video packet header with `extra` header-data bytes; answers the payload offset.
  size_t VideoPacket(uint8_t extra = 5) {
    Code(0xE0);
    bytes.insert(bytes.end(), {0x07, 0xEC, 0x81, 0x80, extra});
    for (uint8_t i = 0; i < extra; ++i) bytes.push_back(0x21);
    return bytes.size();
  }
  // Slice-like payload with no start code in it: n bytes of seed.. values.
  void Data(size_t n, uint8_t seed = 0x40) {
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(0x40 | ((seed + i) & 0x3F)));
  }
  size_t Size() const { return bytes.size(); }
};

}  // namespace filtertest
