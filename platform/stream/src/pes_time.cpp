/*
 * Packs and unpacks the 33 stamp bits as groups of 3, 8, 7, 8 and 7 over the five bytes, and takes
 * signed differences modulo the wrap.
 */
#include "stream/pes_time.h"

namespace stream {

uint64_t ReadPesTime(const uint8_t* t) {
  return static_cast<uint64_t>((t[0] >> 1) & 0x07) << 30 | static_cast<uint64_t>(t[1]) << 22 |
         static_cast<uint64_t>(t[2] >> 1) << 15 | static_cast<uint64_t>(t[3]) << 7 | t[4] >> 1;
}

bool PesTimeMarkersSet(const uint8_t* t) { return (t[0] & 1) && (t[2] & 1) && (t[4] & 1); }

void WritePesTime(uint8_t* t, uint8_t prefix, uint64_t time) {
  time &= kPesTimeWrap - 1;
  // Shifting by 29, not 30, lands bits 32..30 in bits 3..1 and leaves bit 0 to the marker.
  t[0] = static_cast<uint8_t>(prefix << 4 | ((time >> 29) & 0x0E) | 1);
  t[1] = static_cast<uint8_t>(time >> 22);
  t[2] = static_cast<uint8_t>(((time >> 14) & 0xFE) | 1);
  t[3] = static_cast<uint8_t>(time >> 7);
  t[4] = static_cast<uint8_t>(((time << 1) & 0xFE) | 1);
}

int64_t PesTimeDelta(uint64_t later, uint64_t earlier) {
  // Unsigned wrap-around plus the mask keeps this right across the wrap: 5 - (2^33 - 5) gives 10.
  uint64_t d = (later - earlier) & (kPesTimeWrap - 1);
  return d > kPesTimeWrap / 2 ? static_cast<int64_t>(d) - static_cast<int64_t>(kPesTimeWrap) : static_cast<int64_t>(d);
}

}  // namespace stream
