// The 33-bit, 90 kHz time stamps (PTS, DTS, SCR base) of PES and pack
// headers: five bytes, a 4-bit prefix, three marker bits set to 1.
#pragma once

#include <cstdint>

namespace stream {

constexpr uint64_t kPesTimeWrap = 1ull << 33;  // the stamps count modulo this
constexpr uint8_t kPtsOnly = 0x2, kPtsOfPair = 0x3, kDtsOfPair = 0x1;  // prefixes

// The stamp of the five bytes at t; the prefix and marker bits are not looked at.
uint64_t ReadPesTime(const uint8_t* t);
// True when the three marker bits are set.
bool PesTimeMarkersSet(const uint8_t* t);
// Writes t (modulo 2^33) with prefix in the high nibble and the markers set.
void WritePesTime(uint8_t* t, uint8_t prefix, uint64_t time);
// later - earlier across the wrap: the shorter way round, in (-2^32, 2^32].
int64_t PesTimeDelta(uint64_t later, uint64_t earlier);

}  // namespace stream
