/*
 * Checks the stamp reader, the writer and the signed difference against tables of cases at the
 * edges of the bit groups, the markers and the wrap. Reading is tested on literal bytes,
 * independent of the writer; the write test then reads its bytes back through the reader.
 */
#include "stream/pes_time.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Bytes = std::array<uint8_t, 5>;

TEST(PesTimeTest, ReadsThirtyThreeBitsWhateverThePrefixAndMarkers) {
  // The single-bit rows sit at the edge of a bit group, where a wrong shift shows: 0x29 has bit 3
  // set, which is stamp bit 32, and 0x03 in the third byte is stamp bit 15 plus the marker.
  const struct {
    const char* what;
    Bytes bytes;
    uint64_t time;
    bool markers;
  } cases[] = {
      {"zero", {0x21, 0x00, 0x01, 0x00, 0x01}, 0, true},
      {"one", {0x21, 0x00, 0x01, 0x00, 0x03}, 1, true},
      {"one hour", {0x21, 0x4D, 0x3F, 0xB2, 0x01}, 90000ull * 3600, true},
      {"bit 32 alone", {0x29, 0x00, 0x01, 0x00, 0x01}, 1ull << 32, true},
      {"bit 30 alone", {0x23, 0x00, 0x01, 0x00, 0x01}, 1ull << 30, true},
      {"bit 15 alone", {0x21, 0x00, 0x03, 0x00, 0x01}, 1ull << 15, true},
      {"the last stamp before the wrap", {0x2F, 0xFF, 0xFF, 0xFF, 0xFF}, (1ull << 33) - 1, true},
      {"prefix of a PTS-DTS pair", {0x3F, 0xFF, 0xFF, 0xFF, 0xFF}, (1ull << 33) - 1, true},
      {"markers cleared", {0x2E, 0xFF, 0xFE, 0xFF, 0xFE}, (1ull << 33) - 1, false},
      {"first marker cleared", {0x20, 0x00, 0x01, 0x00, 0x01}, 0, false},
      {"middle marker cleared", {0x21, 0x00, 0x00, 0x00, 0x01}, 0, false},
      {"last marker cleared", {0x21, 0x00, 0x01, 0x00, 0x02}, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stream::ReadPesTime(c.bytes.data()), c.time) << c.what;
    EXPECT_EQ(stream::PesTimeMarkersSet(c.bytes.data()), c.markers) << c.what;
  }
}

TEST(PesTimeTest, WritesModuloTheWrapWithMarkersAndPrefix) {
  // The value passed in and the one that must come back: 2^33 + 5 loses its top bit and reads as
  // 5.
  const struct {
    uint64_t time, stored;
    uint8_t prefix;
  } cases[] = {
      {0, 0, stream::kPtsOnly},
      {1, 1, stream::kDtsOfPair},
      {90000ull * 3600, 90000ull * 3600, stream::kPtsOfPair},
      {(1ull << 33) - 1, (1ull << 33) - 1, stream::kPtsOnly},
      {1ull << 33, 0, stream::kPtsOnly},
      {(1ull << 33) + 5, 5, stream::kPtsOnly},
  };
  for (const auto& c : cases) {
    Bytes b{};
    stream::WritePesTime(b.data(), c.prefix, c.time);
    EXPECT_EQ(stream::ReadPesTime(b.data()), c.stored) << c.time;
    EXPECT_TRUE(stream::PesTimeMarkersSet(b.data())) << c.time;
    // The prefix shares this byte with the top three stamp bits, so a stamp spilling into the high
    // nibble would show here.
    EXPECT_EQ(b[0] >> 4, c.prefix) << c.time;
  }
}

TEST(PesTimeTest, DeltaTakesTheShortWayAcrossTheWrap) {
  constexpr uint64_t kWrap = stream::kPesTimeWrap;
  // The last two rows straddle half the wrap: 2^32 ahead still counts as ahead, while 2^32 + 1
  // turns into 2^32 - 1 behind.
  const struct {
    uint64_t later, earlier;
    int64_t delta;
  } cases[] = {
      {100, 40, 60},
      {40, 100, -60},
      {5, kWrap - 5, 10},
      {kWrap - 5, 5, -10},
      {0, 0, 0},
      {kWrap / 2, 0, static_cast<int64_t>(kWrap / 2)},
      {kWrap / 2 + 1, 0, -static_cast<int64_t>(kWrap / 2) + 1},
  };
  for (const auto& c : cases) EXPECT_EQ(stream::PesTimeDelta(c.later, c.earlier), c.delta) << c.later << " " << c.earlier;
}

}  // namespace
