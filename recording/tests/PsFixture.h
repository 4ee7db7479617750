// Builds small MPEG program streams: pack headers and PES packets with chosen
// PTS values, padded with bytes that hold no start code.
#pragma once

#include <cstdint>
#include <string>

namespace sarn::test {

class ProgramStream {
 public:
  ProgramStream& Pack() {
    Append({0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8});
    return *this;
  }
  // MPEG-2 PES header with a PTS, then payload bytes.
  ProgramStream& Pes(uint8_t streamId, uint64_t pts, size_t payload = 32) {
    Append({0x00, 0x00, 0x01, streamId, 0x00, static_cast<uint8_t>(8 + payload), 0x80, 0x80, 0x05});
    Pts(0x2, pts);
    return Fill(payload);
  }
  // MPEG-2 PES header without a PTS.
  ProgramStream& PesNoPts(uint8_t streamId, size_t payload = 32) {
    Append({0x00, 0x00, 0x01, streamId, 0x00, static_cast<uint8_t>(3 + payload), 0x80, 0x00, 0x00});
    return Fill(payload);
  }
  // MPEG-1 PES header: a buffer field, then a PTS.
  ProgramStream& Mpeg1Pes(uint8_t streamId, uint64_t pts, size_t payload = 32) {
    Append({0x00, 0x00, 0x01, streamId, 0x00, static_cast<uint8_t>(7 + payload), 0x40, 0x20});
    Pts(0x2, pts);
    return Fill(payload);
  }
  // Arbitrary raw bytes (a truncated or odd header).
  ProgramStream& Raw(std::initializer_list<uint8_t> bytes) {
    Append(bytes);
    return *this;
  }
  // Payload bytes up to the given total size.
  ProgramStream& FillTo(size_t size) {
    if (size > data_.size()) Fill(size - data_.size());
    return *this;
  }
  ProgramStream& Fill(size_t n) {
    for (size_t i = 0; i < n; ++i) data_.push_back(static_cast<char>(0x55 + (i & 0x0F)));
    return *this;
  }
  size_t Size() const { return data_.size(); }
  const std::string& Bytes() const { return data_; }

 private:
  void Append(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) data_.push_back(static_cast<char>(b));
  }
  void Pts(uint8_t prefix, uint64_t pts) {
    Append({static_cast<uint8_t>((prefix << 4) | ((pts >> 29) & 0x0E) | 1), static_cast<uint8_t>(pts >> 22),
            static_cast<uint8_t>(((pts >> 14) & 0xFE) | 1), static_cast<uint8_t>(pts >> 7),
            static_cast<uint8_t>(((pts << 1) & 0xFE) | 1)});
  }
  std::string data_;
};

}  // namespace sarn::test
