/*
 * Builds whole packets byte by byte and checks what the reader reports. The first test covers
 * where the payload starts for the combinations of adaptation and payload bits, the second the
 * remaining flags and the sync byte, the third the PCR written and read back. The adaptation
 * fields with a PCR are made by the library's own writer, so the first test leans on the round
 * trip that the third checks.
 */
#include "stream/ts_packet.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Packet = std::array<uint8_t, stream::kTsPacketSize>;

// A packet of the four header bytes, then the adaptation bytes (length first)
// and a payload of counting bytes to the end.
Packet Make(uint8_t b1, uint8_t b2, uint8_t b3, std::vector<uint8_t> adaptation = {}) {
  Packet p{};
  p[0] = stream::kTsSync;
  p[1] = b1;
  p[2] = b2;
  p[3] = b3;
  size_t i = 4;
  // Copies only the bytes given, not the length they declare, so {184} can claim a field past the
  // packet while the writes stay inside the array.
  for (uint8_t b : adaptation) p[i++] = b;
  for (uint8_t n = 0; i < p.size(); ++i) p[i] = n++;
  return p;
}

// An adaptation field of the given length whose flags byte carries a PCR.
std::vector<uint8_t> WithPcr(uint8_t length, uint8_t flags, int64_t pcr) {
  // The PCR is written to a[2]..a[7], so length must be at least 7; bytes after it stay 0xFF.
  std::vector<uint8_t> a(1 + length, 0xFF);
  a[0] = length;
  a[1] = flags | 0x10;
  stream::WritePcr(a.data() + 2, pcr);
  return a;
}

TEST(TsPacketTest, ReadsHeaderAdaptationAndPayload) {
  // One hour is a multiple of 300 ticks, so the extension is 123 and losing it would change the
  // result.
  const int64_t pcr = 27000000ll * 3600 + 123;
  const struct {
    const char* what;
    Packet p;
    bool ok;
    uint16_t pid;
    bool start;
    bool pcr;
    bool randomAccess;
    // 0 is free as a mark because no payload starts before byte 4; a field of length 7 puts it at
    // 4 + 1 + 7 = 12.
    size_t payloadAt;  // 0: no payload
  } cases[] = {
      {"payload only, payload start", Make(0x40, 0x11, 0x10), true, 0x11, true, false, false, 4},
      {"payload only, continuing", Make(0x01, 0x00, 0x17), true, 0x100, false, false, false, 4},
      {"adaptation field only, with PCR", Make(0x00, 0x44, 0x20, WithPcr(183, 0, pcr)), true, 0x44, false, true,
       false, 0},
      {"adaptation then payload", Make(0x40, 0x44, 0x30, WithPcr(7, 0x40, pcr)), true, 0x44, true, true, true, 12},
      {"empty adaptation field", Make(0x00, 0x20, 0x30, {0}), true, 0x20, false, false, false, 5},
      {"adaptation fills the packet", Make(0x00, 0x20, 0x30, {183, 0x00}), true, 0x20, false, false, false, 0},
      {"PCR flag on a field too short for it", Make(0x00, 0x20, 0x30, {1, 0x10}), true, 0x20, false, false, false, 6},
      {"reserved control bits: nothing after the header", Make(0x00, 0x20, 0x00), true, 0x20, false, false, false,
       0},
      {"null packet", Make(0x1F, 0xFF, 0x10), true, stream::kNullPid, false, false, false, 4},
      {"adaptation past the packet", Make(0x00, 0x20, 0x30, {184}), false, 0, false, false, false, 0},
      {"adaptation-only past the packet", Make(0x00, 0x20, 0x20, {184}), false, 0, false, false, false, 0},
  };
  for (const auto& c : cases) {
    stream::TsPacket t;
    ASSERT_EQ(stream::ReadTsPacket(c.p.data(), &t), c.ok) << c.what;
    // Fields of a rejected packet are not compared; the other columns of such rows are filler.
    if (!c.ok) continue;
    EXPECT_EQ(t.pid, c.pid) << c.what;
    EXPECT_EQ(stream::TsPid(c.p.data()), c.pid) << c.what;
    EXPECT_EQ(t.payloadStart, c.start) << c.what;
    EXPECT_EQ(t.hasPcr, c.pcr) << c.what;
    EXPECT_EQ(t.pcr, c.pcr ? pcr : -1) << c.what;
    EXPECT_EQ(t.randomAccess, c.randomAccess) << c.what;
    if (c.payloadAt == 0) {
      EXPECT_EQ(t.payload, nullptr) << c.what;
      EXPECT_EQ(t.payloadSize, 0u) << c.what;
    } else {
      // Compares addresses, not contents: the payload is a pointer into the packet, which must
      // outlive it.
      EXPECT_EQ(t.payload, c.p.data() + c.payloadAt) << c.what;
      EXPECT_EQ(t.payloadSize, stream::kTsPacketSize - c.payloadAt) << c.what;
    }
  }
}

TEST(TsPacketTest, FlagBits) {
  // 0xC0 sets the error and start bits. 0xDD splits into scrambling 3, no adaptation, payload
  // present and counter 13.
  Packet p = Make(0xC0 | 0x01, 0x02, 0xD0 | 0x0D);
  stream::TsPacket t;
  ASSERT_TRUE(stream::ReadTsPacket(p.data(), &t));
  EXPECT_TRUE(t.transportError);
  EXPECT_TRUE(t.payloadStart);
  EXPECT_EQ(t.pid, 0x102);
  EXPECT_EQ(t.scrambling, 3);
  EXPECT_EQ(t.continuity, 0x0D);
  p = Make(0x00, 0x20, 0x30, {1, 0x80});
  ASSERT_TRUE(stream::ReadTsPacket(p.data(), &t));
  EXPECT_TRUE(t.discontinuity);
  EXPECT_FALSE(t.randomAccess);
  p[0] = 0x46;
  EXPECT_FALSE(stream::ReadTsPacket(p.data(), &t)) << "wrong sync byte";
}

TEST(TsPacketTest, PcrKeepsBaseAndExtension) {
  // The largest PCR, base 2^33 - 1 and extension 299; one tick more carries into bit 33 of the
  // base, which the writer masks off, giving 0.
  constexpr int64_t kLast = ((1ll << 33) - 1) * 300 + 299;
  const struct {
    int64_t pcr, stored;
  } cases[] = {{0, 0}, {299, 299}, {300, 300}, {27000000ll * 3600 + 7, 27000000ll * 3600 + 7},
               {kLast, kLast}, {kLast + 1, 0}};
  for (const auto& c : cases) {
    uint8_t b[6] = {};
    stream::WritePcr(b, c.pcr);
    EXPECT_EQ(stream::ReadPcr(b), c.stored) << c.pcr;
    // The reader skips these bits, so the round trip alone would not notice them cleared.
    EXPECT_EQ(b[4] & 0x7E, 0x7E) << "reserved bits set";
  }
}

}  // namespace
