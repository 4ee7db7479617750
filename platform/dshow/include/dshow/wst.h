// World System Teletext as the analog capture filters carry it and the WST
// codec and decoder read it: 42-byte packets (two Hamming 8/4 address bytes,
// then a page header or 40 characters of odd parity), each sent on one raw
// VBI line of 8-bit samples (clock run-in, framing code 0x27, the packet,
// bits least significant first), and the pages they make up.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace dshow::wst {

constexpr int kLineSamples = 2048;    // samples of one raw VBI line
constexpr int kSamplesPerBit = 5;     // as the capture filters send them
constexpr int kFirstSample = 96;      // where the clock run-in starts
constexpr uint8_t kBlack = 16, kWhite = 200;
constexpr int kRows = 24, kColumns = 40;
constexpr uint8_t kConceal = 0x18;    // following characters of the row are hidden unless revealed

using Packet = std::array<uint8_t, 42>;
using PageText = std::array<std::array<char, kColumns>, kRows>;

uint8_t Hamming84(int nibble);        // the protected byte of a nibble 0..15
int UnHamming84(uint8_t byte);        // the nibble, one bit error corrected; -1 when beyond repair
uint8_t OddParity(char c);            // a 7-bit character with its parity bit

// The header (row 0) of page code (0x100..0x8FF, hex digits as the page
// shows them) with sub-page sub (0..79, 0 for a page without sub-pages) and
// 32 characters of header text.
Packet HeaderPacket(int pageCode, int sub, const std::string& text);
// Row 1..23 of the magazine of pageCode: 40 characters (padded with spaces).
Packet RowPacket(int pageCode, int row, const std::string& text);

// Writes the packet as one raw line of kLineSamples samples.
void EncodeLine(const Packet& packet, uint8_t* samples);
// Finds the clock run-in and framing code on a raw line and reads the
// packet; false for a line that carries none.
bool SliceLine(const uint8_t* samples, int count, Packet* packet);

// The pages received so far. Rows go to the page whose header came last in
// their magazine; a new header starts that page afresh.
class PageStore {
 public:
  // Takes one packet; false when its address bytes cannot be read.
  bool Add(const Packet& packet);
  // The page asked for: sub-page 0 takes the sub-page received last. False
  // when it has not come yet. Row 0 shows "P<code>" and the header text;
  // concealed characters are spaces unless reveal.
  bool Find(int pageCode, int sub, bool reveal, PageText* out, int* shownSub) const;
  // The header text of the page received last (for a page still awaited).
  const std::string& LastHeader() const { return lastHeader_; }

 private:
  struct Page {
    std::array<std::array<uint8_t, kColumns>, kRows> rows{};
    std::string header;
  };
  std::map<std::pair<int, int>, Page> pages_;  // by page code and sub-page
  std::map<int, std::pair<int, int>> open_;    // the page each magazine is sending
  std::map<int, int> latestSub_;               // by page code
  std::string lastHeader_;
};

// A page text of spaces with "P<code>" and the header in row 0.
PageText BlankPage(int pageCode, const std::string& header);

}  // namespace dshow::wst
