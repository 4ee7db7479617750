/*
 * Cuts a byte stream that arrives in pieces of any length into transport stream packets, and
 * checks the test packets among them for CRC errors and sequence gaps. ParseTransportStream finds
 * the packet boundaries and keeps a partial packet for the next call; whole packets go to
 * CheckTestPacket, which counts under the lock that Reset and Counts also take.
 */
#include "check/PacketTest.h"

#include <algorithm>
#include <cstring>

#include "stream/crc32.h"
#include "stream/ts_packet.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

void CTsPacketTest::CheckTestPacket(const uint8_t* packet, uint16_t pid) {
  std::lock_guard<std::mutex> g(lock_);
  TsTestCounts& c = counts_;
  // 188 bytes of 8 bits; added ahead of the limit and PID tests, so packets those turn away count
  // here too.
  c.bits += 1504;
  if (packetLimit_ && c.packets >= packetLimit_) return;
  if (pid != kTestPacketPid) return;
  const bool crcError = stream::Crc32Mpeg(packet, 184) != Le32(packet + 184);
  const uint32_t sequence = Le32(packet + 4);
  if (!c.started) {
    c.packets = c.crcErrors = c.lost = 0;
    c.lastSequence = 0;
    // Counting waits for an intact packet with a nonzero number, which gives later packets a
    // number to be compared with.
    if (crcError || sequence == 0) return;
    c.started = true;
    c.lastSequence = sequence;
    c.packets = 1;
    return;
  }
  if (sequence == 1) c.lastSequence = 1;  // the generator started again
  ++c.packets;
  const uint32_t expected = c.lastSequence + 1;
  // Stored before the CRC test, so a damaged packet takes up the expected number and the next good
  // one shows no gap.
  c.lastSequence = expected;
  if (crcError) {
    ++c.crcErrors;
    return;
  }
  if (sequence == expected) return;
  if (sequence > expected) {
    // Lost packets also count as packets: 5 after 2 was expected to be 3, so both totals grow by
    // 2.
    c.lost += sequence - expected;
    c.packets += sequence - expected;
  }
  c.lastSequence = sequence;
}

void CTsPacketTest::Reset(uint64_t packetLimit) {
  std::lock_guard<std::mutex> g(lock_);
  counts_ = {};
  packetLimit_ = packetLimit;
}

TsTestCounts CTsPacketTest::Counts() const {
  std::lock_guard<std::mutex> g(lock_);
  return counts_;
}

void CTsPacketCutter::Check(const uint8_t* packet) { test_->CheckTestPacket(packet, stream::TsPid(packet)); }

void CTsPacketCutter::ParseTransportStream(const uint8_t* data, size_t length) {
  constexpr size_t kSize = stream::kTsPacketSize;
  size_t pos = 0;
  while (pos < length) {
    if (held_ > 0) {
      const size_t take = std::min(kSize - held_, length - pos);
      std::memcpy(straddle_ + held_, data + pos, take);
      held_ += take;
      pos += take;
      if (held_ == kSize) {
        Check(straddle_);
        held_ = 0;
      }
      continue;
    }
    if (data[pos] != stream::kTsSync) {
      // A sync byte counts when the bytes one and two packets further are sync bytes too, as far as the sample reaches.
      while (pos < length) {
        const size_t left = length - pos;
        if (data[pos] == stream::kTsSync && (left <= kSize || data[pos + kSize] == stream::kTsSync) &&
            (left <= 2 * kSize || data[pos + 2 * kSize] == stream::kTsSync))
          break;
        ++pos;
      }
      if (pos == length) return;
    }
    if (length - pos >= kSize) {
      Check(data + pos);
      pos += kSize;
    } else {
      // With 100 bytes left over, the next call first takes 88 more to complete the packet.
      std::memcpy(straddle_, data + pos, length - pos);
      held_ = length - pos;
      pos = length;
    }
  }
}
