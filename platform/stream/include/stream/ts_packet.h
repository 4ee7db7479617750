// The header of a 188-byte transport-stream packet: PID, flags, the
// adaptation field with its PCR, and where the payload lies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stream {

constexpr size_t kTsPacketSize = 188;
constexpr uint8_t kTsSync = 0x47;
constexpr uint16_t kNullPid = 0x1FFF;

struct TsPacket {
  uint16_t pid = 0;
  bool transportError = false;
  bool payloadStart = false;      // payload_unit_start_indicator
  uint8_t scrambling = 0;         // the two transport_scrambling_control bits
  uint8_t continuity = 0;         // continuity_counter
  bool hasAdaptation = false;
  bool hasPayload = false;        // the control bits announce one (it may still be empty)
  bool discontinuity = false;     // adaptation-field flags
  bool randomAccess = false;
  bool hasPcr = false;
  int64_t pcr = -1;               // 27 MHz (base * 300 + extension) when hasPcr
  const uint8_t* payload = nullptr;  // inside the packet; null when it carries none
  size_t payloadSize = 0;
};

// Reads the packet at p (kTsPacketSize bytes); false when the sync byte is
// wrong or the adaptation field runs past the packet.
bool ReadTsPacket(const uint8_t* p, TsPacket* out);

// The PID of the packet at p (its first three bytes).
inline uint16_t TsPid(const uint8_t* p) { return static_cast<uint16_t>((p[1] & 0x1F) << 8 | p[2]); }

// The 27 MHz PCR of the six bytes at p (base 33 bits, 6 reserved, extension 9).
int64_t ReadPcr(const uint8_t* p);
// Writes a PCR (taken modulo 2^33 * 300) into six bytes, reserved bits set.
void WritePcr(uint8_t* p, int64_t pcr);

}  // namespace stream
