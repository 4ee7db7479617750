/*
 * Turns teletext pages into packets and packets into lines of video samples, and goes back the
 * other way. To send, a header or row packet is built and handed to EncodeLine; to receive,
 * SliceLine recovers the packet, PageStore::Add files it and Find reads the page out. Addresses
 * and page numbers are Hamming-coded, text has odd parity. A page's header must be added before
 * its rows, because a row packet names just its magazine and row.
 */
#include "dshow/wst.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dshow::wst {

namespace {

constexpr uint8_t kHamming[16] = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                  0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};
constexpr uint8_t kRunIn[3] = {0x55, 0x55, 0x27};
constexpr int kLineBits = (3 + 42) * 8;

int Magazine(int pageCode) { return (pageCode >> 8) & 7; }  // 8 is sent as 0

// Magazine and row address.
void Address(Packet* p, int pageCode, int row) {
  (*p)[0] = Hamming84(Magazine(pageCode) | (row & 1) << 3);
  (*p)[1] = Hamming84(row >> 1);
}

}  // namespace

uint8_t Hamming84(int nibble) { return kHamming[nibble & 15]; }

// Code words differ in at least four bits, so a byte with one flipped bit is near just one of
// them: 0x14 gives 0, as 0x15 does. Two flipped bits match none and give -1, which callers must
// test for.
int UnHamming84(uint8_t byte) {
  for (int n = 0; n < 16; ++n) {
    const uint8_t diff = byte ^ kHamming[n];
    if (diff == 0 || (diff & (diff - 1)) == 0) return n;  // exact, or one bit off
  }
  return -1;
}

// Bit 7 is set when the seven data bits hold an even number of ones: 'A', 0x41, becomes 0xC1,
// while a space stays 0x20.
uint8_t OddParity(char c) {
  uint8_t b = static_cast<uint8_t>(c) & 0x7F;
  int ones = 0;
  for (int i = 0; i < 7; ++i) ones += (b >> i) & 1;
  return ones % 2 ? b : static_cast<uint8_t>(b | 0x80);
}

Packet HeaderPacket(int pageCode, int sub, const std::string& text) {
  Packet p{};
  Address(&p, pageCode, 0);
  p[2] = Hamming84(pageCode & 15);
  p[3] = Hamming84((pageCode >> 4) & 15);
  // Sub 23 goes out as 3 here and as 2 | 8 = 10 in the next byte; Add gets it back as (10 & 7) *
  // 10 + 3. Three bits of tens allow 79 at most.
  p[4] = Hamming84(sub % 10);
  p[5] = Hamming84(((sub / 10) & 7) | 0x8);  // C4: the page is sent afresh
  p[6] = Hamming84(0);
  p[7] = Hamming84(0);
  p[8] = Hamming84(0);
  p[9] = Hamming84(0);
  for (int i = 0; i < 32; ++i) p[10 + i] = OddParity(i < static_cast<int>(text.size()) ? text[i] : ' ');
  return p;
}

Packet RowPacket(int pageCode, int row, const std::string& text) {
  Packet p{};
  Address(&p, pageCode, row);
  for (int i = 0; i < kColumns; ++i) p[2 + i] = OddParity(i < static_cast<int>(text.size()) ? text[i] : ' ');
  return p;
}

void EncodeLine(const Packet& packet, uint8_t* samples) {
  std::memset(samples, kBlack, kLineSamples);
  uint8_t bytes[3 + 42];
  std::memcpy(bytes, kRunIn, 3);
  std::memcpy(bytes + 3, packet.data(), packet.size());
  for (int bit = 0; bit < kLineBits; ++bit) {
    // Bits go out lowest first, so the two 0x55 bytes alternate from a one and give the eight
    // rising edges SliceLine looks for.
    const bool one = (bytes[bit / 8] >> (bit % 8)) & 1;
    std::memset(samples + kFirstSample + bit * kSamplesPerBit, one ? kWhite : kBlack, kSamplesPerBit);
  }
}

bool SliceLine(const uint8_t* samples, int count, Packet* packet) {
  if (!samples || count < 64) return false;
  const auto [lo, hi] = std::minmax_element(samples, samples + count);
  if (*hi - *lo < 48) return false;  // no data service: a flat line
  const int threshold = (*lo + *hi) / 2;
  // The run-in's eight rising edges give the bit period.
  std::vector<int> rises;
  for (int i = 1; i < count && rises.size() < 8; ++i)
    if (samples[i - 1] < threshold && samples[i] >= threshold) rises.push_back(i);
  if (rises.size() < 8) return false;
  // The edges lie two bits apart, so first to last spans 14 bits: edges at samples 20 and 90 give
  // 70 / 14 = 5 samples per bit.
  const double period = (rises[7] - rises[0]) / 14.0;
  if (period < 2) return false;
  // Each edge near a bit boundary re-aligns the bits after it, so a period
  // measured a little off does not add up over the line.
  uint8_t bytes[3 + 42] = {};
  double origin = rises[0];
  const auto high = [&](int i) { return samples[i] >= threshold; };
  for (int bit = 0; bit < kLineBits; ++bit) {
    const double boundary = origin + bit * period;
    // With period 5 and origin 20, bit 10 should begin at 70; an edge at 71 moves the origin to
    // 21, and the bit is read at sample 73. The lower limit of 1 keeps j - 1 inside the line.
    const int from = std::max(1, static_cast<int>(boundary - period / 3));
    for (int j = from; j <= boundary + period / 3 && j < count; ++j)
      if (high(j - 1) != high(j)) {
        origin = j - bit * period;
        break;
      }
    const int at = static_cast<int>(origin + (bit + 0.5) * period);  // the middle of the bit
    if (at >= count) return false;
    if (high(at)) bytes[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
  if (bytes[2] != kRunIn[2]) return false;  // no framing code
  std::memcpy(packet->data(), bytes + 3, packet->size());
  return true;
}

PageText BlankPage(int pageCode, const std::string& header) {
  PageText t;
  for (auto& row : t) row.fill(' ');
  char number[16];
  std::snprintf(number, sizeof number, "P%03X", pageCode & 0xFFF);
  std::memcpy(t[0].data(), number, 4);
  std::copy_n(header.begin(), std::min<size_t>(header.size(), 32), t[0].begin() + 8);
  return t;
}

bool PageStore::Add(const Packet& p) {
  const int a = UnHamming84(p[0]), b = UnHamming84(p[1]);
  if (a < 0 || b < 0) return false;
  const int magazine = (a & 7) ? (a & 7) : 8;
  const int row = (a >> 3) | b << 1;
  if (row == 0) {
    const int units = UnHamming84(p[2]), tens = UnHamming84(p[3]), s1 = UnHamming84(p[4]), s2 = UnHamming84(p[5]);
    if (units < 0 || tens < 0 || s1 < 0 || s2 < 0) return false;
    const int code = magazine << 8 | tens << 4 | units;
    const int sub = (s2 & 7) * 10 + s1;
    std::string header;
    for (int i = 10; i < 42; ++i) header += static_cast<char>(p[i] & 0x7F);
    Page& page = pages_[{code, sub}];
    if (s2 & 8) page.rows = {};  // sent afresh: old rows go
    page.header = header;
    // Later rows of this magazine go to this page until its next header; each magazine has its own
    // entry, so interleaved pages do not mix.
    open_[magazine] = {code, sub};
    latestSub_[code] = sub;
    lastHeader_ = header;
    return true;
  }
  if (row > 23) return true;  // packets beyond the page rows carry nothing shown here
  auto it = open_.find(magazine);
  if (it == open_.end()) return true;  // a row before its page's header
  Page& page = pages_[it->second];
  for (int i = 0; i < kColumns; ++i) page.rows[row][i] = p[2 + i] & 0x7F;
  return true;
}

bool PageStore::Find(int pageCode, int sub, bool reveal, PageText* out, int* shownSub) const {
  int want = sub;
  // Sub 0 asks for the sub-page whose header came last. Codes are stored with magazine 8 as 8, so
  // pageCode must use 8 there, not 0.
  if (want == 0) {
    auto latest = latestSub_.find(pageCode);
    if (latest == latestSub_.end()) return false;
    want = latest->second;
  }
  auto it = pages_.find({pageCode, want});
  if (it == pages_.end()) return false;
  *out = BlankPage(pageCode, it->second.header);
  for (int r = 1; r < kRows; ++r) {
    bool hidden = false;
    for (int c = 0; c < kColumns; ++c) {
      const uint8_t ch = it->second.rows[r][c];
      if (ch == kConceal) hidden = !reveal;
      (*out)[r][c] = ch < 0x20 || hidden ? ' ' : static_cast<char>(ch);  // control codes show as spaces
    }
  }
  if (shownSub) *shownSub = want;
  return true;
}

}  // namespace dshow::wst
