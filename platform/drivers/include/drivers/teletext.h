// EBU teletext in DVB: the pages a generated service sends, their 42-byte
// packets (magazine/row address and page header in Hamming 8/4, characters
// with odd parity), the PES data units that carry them, and the decoder that
// collects the pages of a teletext PID again.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "drivers/ts_description.h"

namespace drivers {

constexpr int kTeletextRows = 25;
constexpr int kTeletextColumns = 40;
constexpr size_t kTeletextPageBytes = kTeletextRows * kTeletextColumns;  // 1000

// One page as a service sends it. Row 0 is the header the generator writes.
struct TeletextSourcePage {
  int page = 0x100;                  // page code: one hex digit per decimal digit
  int subPage = 0;                   // 0: a page without sub-pages
  std::vector<std::string> rows;     // rows 1..24 (index 0 = row 1), up to 40 characters
  std::array<int, 6> links{};        // packet 27/0: red, green, yellow, cyan, next, index (0 none)
};

// The pages of a service: 100 index, 101 news (three sub-pages), 200 programme
// guide from its events, 300 weather.
std::vector<TeletextSourcePage> ServiceTeletextPages(const MuxDescription& mux, const ServiceDescription& svc);

using TeletextPacket = std::array<uint8_t, 42>;  // MRAG then 40 bytes, in transmission bit order

uint8_t Hamming84(int nibble);  // the Hamming 8/4 code byte of 0..15
int UnHamming84(uint8_t b);     // 0..15, one bit error corrected; -1 for two
uint8_t OddParity(uint8_t c);   // c (7 bits) with bit 7 set for odd parity

// Packets of one page: header (row 0) with headerText in columns 8..39, rows
// 1..24 and packet 27/0 with the links.
std::vector<TeletextPacket> TeletextPagePackets(const TeletextSourcePage& page, const std::string& headerText);

// The 32 header characters of a page sent at utc: service name, page, date and time.
std::string TeletextHeaderText(const std::string& serviceName, int page, int64_t utc);

// A PES payload (data identifier 0x10, then 46-byte data units, stuffed to
// `units`) carrying up to `units` packets; the caller keeps units % 4 == 3 so
// the PES packet (45-byte header) fills whole transport packets.
std::vector<uint8_t> TeletextPesPayload(const std::vector<TeletextPacket>& packets, size_t units);
// The whole PES packet of a payload, with its PTS (90 kHz) and the 45-byte header.
std::vector<uint8_t> TeletextPes(const std::vector<uint8_t>& payload, int64_t pts);

// A decoded page: 25 rows of 40 characters with the parity bit removed
// (zero where nothing was received) and its links.
struct TeletextPage {
  int page = 0;
  int subPage = 0;
  std::array<uint8_t, kTeletextPageBytes> text{};
  std::array<int, 6> links{};
};

// Collects pages from the PES packets of one teletext PID (serial or
// parallel magazines; a page ends with the next header of its magazine).
class TeletextDecoder {
 public:
  // One whole PES packet; packets that are not teletext are ignored.
  void PushPes(const uint8_t* pes, size_t size);
  // Feeds transport packets (any PID but pid is skipped).
  void PushTransportStream(const uint8_t* data, size_t size, uint16_t pid);

  // The page received last as (page, subPage); subPage 0 takes the sub-page
  // received last. Null when the page never came.
  const TeletextPage* Find(int page, int subPage) const;
  // (page, subPage) pairs received, in order.
  std::vector<std::pair<int, int>> Pages() const;
  // The received page after (before) *page/*subPage in that order, wrapping
  // round; false when nothing was received.
  bool Next(int* page, int* subPage) const;
  bool Previous(int* page, int* subPage) const;
  size_t PageCount() const { return pages_.size(); }

 private:
  void Packet(const uint8_t* p);  // 42 bytes in transmission bit order reversed already
  void Commit(int magazine);

  struct Building {
    bool open = false;
    TeletextPage page;
  };
  std::array<Building, 8> magazines_;
  std::map<std::pair<int, int>, TeletextPage> pages_;
  std::map<int, int> lastSubPage_;
  std::vector<uint8_t> pes_;  // PES being assembled from transport packets
};

}  // namespace drivers
