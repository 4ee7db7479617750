/*
 * Builds and reads DiSEqC messages as raw bytes, and prints them as hex text. The builder and the
 * decoder use the same bit layout for the committed switch, so ports 1 to 4 survive a round trip.
 * The functions keep no state between calls.
 */
#include "drivers/diseqc.h"

#include <cstdio>

namespace drivers {

std::vector<uint8_t> DiseqcCommittedSwitch(int port, bool horizontal, bool highBand) {
  // Port A is option 0 position 0; bits 3..2 count the port, 1 is the
  // polarisation, 0 the band. Ports wrap only within A..D.
  uint8_t bits = static_cast<uint8_t>(((port - 1) & 3) << 2 | (horizontal ? 2 : 0) | (highBand ? 1 : 0));
  // Port 2, horizontal, high band gives 4 | 2 | 1 = 7, so the last byte is 0xF7.
  return {0xE0, 0x10, 0x38, static_cast<uint8_t>(0xF0 | bits)};
}

bool DecodeDiseqc(const uint8_t* m, size_t n, DiseqcCommand* out) {
  *out = DiseqcCommand{};
  if (n < 3 || (m[0] != 0xE0 && m[0] != 0xE1)) return false;
  const uint8_t cmd = m[2];
  if (cmd == 0x38 && n >= 4) {
    out->kind = DiseqcCommand::kSwitch;
    out->port = ((m[3] >> 2) & 3) + 1;
    out->horizontal = m[3] & 2;
    out->highBand = m[3] & 1;
    return true;
  }
  // A missing argument byte reads as 0 instead of running past the message.
  auto arg = [&] { return n >= 4 ? m[3] : 0; };
  switch (cmd) {
    case 0x60: out->kind = DiseqcCommand::kHalt; break;
    case 0x63: out->kind = DiseqcCommand::kLimitsOff; break;
    case 0x66: out->kind = DiseqcCommand::kLimitEast; break;
    case 0x67: out->kind = DiseqcCommand::kLimitWest; break;
    case 0x68: out->kind = DiseqcCommand::kDriveEast; out->value = arg(); break;
    case 0x69: out->kind = DiseqcCommand::kDriveWest; out->value = arg(); break;
    case 0x6A: out->kind = DiseqcCommand::kStore; out->value = arg(); break;
    case 0x6B: out->kind = DiseqcCommand::kGoto; out->value = arg(); break;
    case 0x6E: {
      if (n < 5) return false;
      // Maps the low four bits, sixteenths of a degree, to tenths; -1 marks values that are
      // refused.
      static const int kTenths[16] = {0, -1, 1, 2, -1, 3, 4, -1, 5, -1, 6, 7, -1, 8, 9, -1};
      // The bytes D1 43 give 1 << 4 | 4 = 20 whole degrees and kTenths[3] = 2, so +20.2.
      int whole = (m[3] & 0x0F) << 4 | m[4] >> 4;
      int tenths = kTenths[m[4] & 0x0F];
      if (tenths < 0) return false;
      double a = whole + tenths / 10.0;
      out->kind = DiseqcCommand::kGotoAngle;
      out->angleDegrees = (m[3] & 0xF0) == 0xD0 ? a : -a;
      break;
    }
    default: out->kind = DiseqcCommand::kUnknown; break;
  }
  return true;
}

std::string DiseqcText(const uint8_t* m, size_t n) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    // Two digits and the terminator fit in buf.
    std::snprintf(buf, sizeof buf, "%02X", m[i]);
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

}  // namespace drivers
