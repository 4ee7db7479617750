// Teletext coding: Hamming bytes, raw lines, and the pages a decoder builds.
#include "dshow/wst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dshow::wst;

// Rows have a fixed width padded with spaces, so the tests compare only the leading part they care
// about.
std::string Row(const PageText& t, int r) { return std::string(t[r].begin(), t[r].end()); }

TEST(WstCodingTest, HammingBytesSurviveOneFlippedBitAndRefuseTwo) {
  for (int n = 0; n < 16; ++n) {
    const uint8_t b = Hamming84(n);
    EXPECT_EQ(UnHamming84(b), n);
    for (int bit = 0; bit < 8; ++bit) {
      EXPECT_EQ(UnHamming84(static_cast<uint8_t>(b ^ (1 << bit))), n) << n << " bit " << bit;
      // The second bit is three places on, modulo 8, so it never coincides with the first and
      // undoes it. Valid codes differ in at least four bits, which lets one error be corrected but
      // two only be detected.
      EXPECT_EQ(UnHamming84(static_cast<uint8_t>(b ^ (1 << bit) ^ (1 << ((bit + 3) % 8)))), -1) << n << " bit " << bit;
    }
  }
}

TEST(WstCodingTest, RawLinesCarryPacketsAndFlatOrUnframedLinesNone) {
  const Packet p = RowPacket(0x123, 7, "Hello, valley");
  std::vector<uint8_t> line(kLineSamples);
  EncodeLine(p, line.data());
  Packet got{};
  ASSERT_TRUE(SliceLine(line.data(), kLineSamples, &got));
  EXPECT_EQ(got, p);

  // The slicer takes its bit period from the run-in: a line sampled at another rate still reads.
  for (double rate : {0.95, 1.13, 1.25}) {
    std::vector<uint8_t> other(kLineSamples, kBlack);
    // Reading at 1.25 shortens every bit to 0.8 of its samples and leaves the tail black. At 0.95
    // the bits grow longer and the last twentieth of the line is dropped, so the packet has to end
    // before that.
    for (int i = 0; i < kLineSamples && i * rate < kLineSamples; ++i) other[i] = line[static_cast<size_t>(i * rate)];
    ASSERT_TRUE(SliceLine(other.data(), kLineSamples, &got)) << rate;
    EXPECT_EQ(got, p) << rate;
  }

  std::vector<uint8_t> flat(kLineSamples, kBlack);
  EXPECT_FALSE(SliceLine(flat.data(), kLineSamples, &got));
  std::vector<uint8_t> unframed = line;  // a wrong framing code: bit 0 of byte 2 flipped
  // Two bytes of eight bits come first, hence 16 bits; all samples of the next bit are then
  // inverted.
  const int at = kFirstSample + 16 * kSamplesPerBit;
  for (int i = 0; i < kSamplesPerBit; ++i) unframed[at + i] = unframed[at + i] == kWhite ? kBlack : kWhite;
  EXPECT_FALSE(SliceLine(unframed.data(), kLineSamples, &got));
}

TEST(WstPageStoreTest, PagesSubPagesAndConcealedText) {
  PageStore store;
  // A row with no page open is accepted yet stored nowhere, as the failed Find below shows.
  EXPECT_TRUE(store.Add(RowPacket(0x100, 1, "before any header")));
  PageText t;
  EXPECT_FALSE(store.Find(0x100, 0, false, &t, nullptr));

  const std::string conceal(1, static_cast<char>(kConceal));
  // The second 0x100 row comes after the 0x800 header and must still join page 0x100, so each
  // magazine keeps its own open page. Rows name no sub-page: those of 0x200 go to whichever
  // sub-page had the latest header.
  for (const Packet& p : {HeaderPacket(0x100, 0, "Sarno One"), RowPacket(0x100, 1, "Index"),
                          HeaderPacket(0x800, 0, "Sarno One"), RowPacket(0x800, 2, "Magazine eight"),
                          RowPacket(0x100, 3, "Answer: " + conceal + "Sarno"), HeaderPacket(0x200, 1, "Sarno One"),
                          RowPacket(0x200, 1, "News 1/2"), HeaderPacket(0x200, 2, "Sarno One"),
                          RowPacket(0x200, 1, "News 2/2")})
    ASSERT_TRUE(store.Add(p));

  int sub = -1;
  ASSERT_TRUE(store.Find(0x100, 0, false, &t, &sub));
  // The header text starts at column 8, after the page number and its padding.
  EXPECT_EQ(Row(t, 0).substr(0, 17), "P100    Sarno One");
  EXPECT_EQ(Row(t, 1).substr(0, 5), "Index");
  EXPECT_EQ(Row(t, 3).substr(0, 14), "Answer:       ") << "concealed";
  ASSERT_TRUE(store.Find(0x100, 0, true, &t, &sub));
  EXPECT_EQ(Row(t, 3).substr(0, 14), "Answer:  Sarno") << "revealed; the code itself shows as a space";
  ASSERT_TRUE(store.Find(0x800, 0, false, &t, &sub));
  EXPECT_EQ(Row(t, 2).substr(0, 14), "Magazine eight");

  // Asking for sub-page 0 accepts whichever is current, here 2, and the number actually shown
  // comes back in sub.
  const struct {
    int ask, shown;
    const char* row1;
  } subs[] = {{0, 2, "News 2/2"}, {1, 1, "News 1/2"}, {2, 2, "News 2/2"}};
  for (const auto& s : subs) {
    ASSERT_TRUE(store.Find(0x200, s.ask, false, &t, &sub)) << s.ask;
    EXPECT_EQ(sub, s.shown);
    EXPECT_EQ(Row(t, 1).substr(0, 8), s.row1);
  }
  // A sub-page that was not sent is refused, without falling back to another.
  EXPECT_FALSE(store.Find(0x200, 3, false, &t, &sub));

  // A page sent afresh loses the rows it had.
  ASSERT_TRUE(store.Add(HeaderPacket(0x100, 0, "Sarno One")));
  ASSERT_TRUE(store.Find(0x100, 0, false, &t, &sub));
  EXPECT_EQ(Row(t, 1).substr(0, 5), "     ");

  Packet broken = RowPacket(0x100, 1, "x");
  // A single flipped bit would be corrected and the packet accepted.
  broken[0] ^= 0x03;  // two bits of the address
  EXPECT_FALSE(store.Add(broken));
}

}  // namespace
