/*
 * Decodes the four header bytes, then the optional adaptation field, whose length decides where
 * the payload starts. The PCR helpers split a 27 MHz count into a 90 kHz base and a remainder of
 * 0..299.
 */
#include "stream/ts_packet.h"

namespace stream {

bool ReadTsPacket(const uint8_t* p, TsPacket* out) {
  *out = TsPacket{};
  if (p[0] != kTsSync) return false;
  out->transportError = (p[1] & 0x80) != 0;
  out->payloadStart = (p[1] & 0x40) != 0;
  out->pid = TsPid(p);
  out->scrambling = static_cast<uint8_t>(p[3] >> 6);
  out->hasAdaptation = (p[3] & 0x20) != 0;
  out->hasPayload = (p[3] & 0x10) != 0;
  out->continuity = p[3] & 0x0F;
  size_t start = 4;
  if (out->hasAdaptation) {
    const size_t length = p[4];
    start = 5 + length;
    // Length 183 ends exactly at 188 and passes; 184 fails, with the header fields already filled
    // in.
    if (start > kTsPacketSize) return false;
    if (length > 0) {
      out->discontinuity = (p[5] & 0x80) != 0;
      out->randomAccess = (p[5] & 0x40) != 0;
      // The flags byte and the PCR take 1 + 6 bytes; in a shorter field the flag is ignored and
      // pcr stays -1.
      out->hasPcr = (p[5] & 0x10) != 0 && length >= 7;
      if (out->hasPcr) out->pcr = ReadPcr(p + 6);
    }
  }
  if (out->hasPayload && start < kTsPacketSize) {
    out->payload = p + start;
    out->payloadSize = kTsPacketSize - start;
  }
  return true;
}

int64_t ReadPcr(const uint8_t* p) {
  const uint64_t base = static_cast<uint64_t>(p[0]) << 25 | static_cast<uint64_t>(p[1]) << 17 |
                        static_cast<uint64_t>(p[2]) << 9 | static_cast<uint64_t>(p[3]) << 1 | p[4] >> 7;
  const uint32_t ext = static_cast<uint32_t>(p[4] & 1) << 8 | p[5];
  return static_cast<int64_t>(base * 300 + ext);
}

void WritePcr(uint8_t* p, int64_t pcr) {
  const uint64_t base = static_cast<uint64_t>(pcr / 300) & ((1ull << 33) - 1);
  const uint32_t ext = static_cast<uint32_t>(pcr % 300);
  p[0] = static_cast<uint8_t>(base >> 25);
  p[1] = static_cast<uint8_t>(base >> 17);
  p[2] = static_cast<uint8_t>(base >> 9);
  p[3] = static_cast<uint8_t>(base >> 1);
  // Holds the base's lowest bit, six reserved ones and the extension's top bit: 299 puts 1 here
  // and 43 in the next byte.
  p[4] = static_cast<uint8_t>((base & 1) << 7 | 0x7E | ext >> 8);
  p[5] = static_cast<uint8_t>(ext);
}

}  // namespace stream
