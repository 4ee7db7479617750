// The transport-stream test of the check tool: every 188-byte packet counts
// 1504 bits; the packets of PID 0x100 are numbered test packets (sequence
// number at 4, CRC-32/MPEG-2 of bytes 0..183 at 184, both little-endian)
// whose CRC errors and gaps in the numbering are counted. Packets come from
// the graph's streaming thread; the dialog reads and resets the counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

constexpr uint16_t kTestPacketPid = 0x100;

struct TsTestCounts {
  uint64_t bits = 0;         // 1504 per transport packet of any PID
  uint64_t packets = 0;      // test packets counted, lost ones included
  uint64_t crcErrors = 0;
  uint64_t lost = 0;         // gaps in the sequence numbers
  uint32_t lastSequence = 0;
  bool started = false;      // a first good test packet was seen
};

class CTsPacketTest {
 public:
  // One 188-byte packet of a PID.
  void CheckTestPacket(const uint8_t* packet, uint16_t pid);
  // Every count becomes 0; a packet limit other than 0 stops the counting of
  // test packets once that many were counted.
  void Reset(uint64_t packetLimit = 0);
  TsTestCounts Counts() const;

 private:
  mutable std::mutex lock_;
  TsTestCounts counts_;
  uint64_t packetLimit_ = 0;
};

// Cuts a stream that arrives in samples of any size into transport packets:
// a packet split between two samples is kept until it is whole; after junk
// the next sync byte that two further sync bytes confirm (as far as the
// sample reaches) starts the packets again.
class CTsPacketCutter {
 public:
  explicit CTsPacketCutter(CTsPacketTest* test) : test_(test) {}
  void ParseTransportStream(const uint8_t* data, size_t length);
  void Reset() { held_ = 0; }

 private:
  void Check(const uint8_t* packet);

  CTsPacketTest* test_;
  uint8_t straddle_[188] = {};
  size_t held_ = 0;
};
