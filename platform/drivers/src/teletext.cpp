/*
 * Generates teletext pages for a service and packs them for broadcast, and decodes such a stream
 * back into pages. On the way out, source pages become 42-byte packets, packets become data units
 * in a PES payload, and a PES header goes in front. The decoder goes the other way: transport
 * packets are gathered into PES packets, whose units feed one page under construction per
 * magazine. A page can be found only after a later header has completed it. Both sides share the
 * Hamming and bit-order helpers, so a change to one side's layout needs the same change on the
 * other.
 */
#include "drivers/teletext.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "drivers/ts_generator.h"
#include "stream/ts_packet.h"

namespace drivers {

namespace {

constexpr uint8_t kHamming[16] = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                  0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};
constexpr uint8_t kFramingCode = 0xE4;
constexpr uint8_t kUnitTeletext = 0x02, kUnitSubtitle = 0x03, kUnitStuffing = 0xFF;
constexpr size_t kUnitBytes = 46;  // id, length, 44 bytes

// Swaps nibbles, then bit pairs, then single bits: 0x01 becomes 0x10, 0x40 and finally 0x80.
// Applying it twice restores the byte, so encoder and decoder both use it.
uint8_t Reverse(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

int Magazine(int page) { return (page >> 8) & 7; }  // magazine 8 travels as 0

// The five-bit row number is split over the two address bytes. Row 27 in magazine 1 gives the
// nibbles 9 and 13, and Packet rebuilds it as 1 | 13 << 1. The remaining bytes start as spaces
// with valid parity.
TeletextPacket Blank(int magazine, int row) {
  TeletextPacket p;
  p.fill(OddParity(' '));
  p[0] = Hamming84((magazine & 7) | (row & 1) << 3);
  p[1] = Hamming84(row >> 1);
  return p;
}

// The result has exactly kTeletextColumns characters, so the copy loop in TeletextPagePackets can
// index it without a length check.
std::string Fit(const std::string& s) {
  std::string out = s.substr(0, kTeletextColumns);
  out.resize(kTeletextColumns, ' ');
  return out;
}

// Pads only the left side; Fit fills the right side later.
std::string Centre(const std::string& s) {
  size_t pad = s.size() < kTeletextColumns ? (kTeletextColumns - s.size()) / 2 : 0;
  return std::string(pad, ' ') + s;
}

// Alpha colour codes of the teletext character set.
const char kRed = 0x01, kGreen = 0x02, kYellow = 0x03, kCyan = 0x06, kWhite = 0x07;

// Formats in UTC, whatever time zone the machine uses. The result must fit in 32 bytes with its
// NUL.
std::string Clock(int64_t utc, const char* format) {
  time_t t = static_cast<time_t>(utc);
  struct tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// The four labels stand in the order of the first four links in ServiceTeletextPages, so change
// both together.
std::string FastTextRow() {
  return std::string(1, kRed) + "News    " + kGreen + "TV Guide " + kYellow + "Weather  " + kCyan + "Index";
}

}  // namespace

uint8_t Hamming84(int nibble) { return kHamming[nibble & 15]; }

// Valid codes differ in at least four bits, so a single flipped bit leaves just one candidate:
// 0x14 reads as 0, whose code is 0x15. Two flipped bits give -1.
int UnHamming84(uint8_t b) {
  int best = -1;
  for (int v = 0; v < 16; ++v) {
    int d = __builtin_popcount(static_cast<unsigned>(b ^ kHamming[v]));
    if (d == 0) return v;
    if (d == 1) best = v;
  }
  return best;
}

// 'A' (0x41) has two bits set and becomes 0xC1; 'C' (0x43) has three and stays as it is.
uint8_t OddParity(uint8_t c) {
  c &= 0x7F;
  return static_cast<uint8_t>(__builtin_popcount(c) % 2 ? c : c | 0x80);
}

std::vector<TeletextSourcePage> ServiceTeletextPages(const MuxDescription& mux, const ServiceDescription& svc) {
  // The pages that the coloured keys and the other links lead to; 0 means no link.
  const std::array<int, 6> links{0x101, 0x200, 0x300, 0x100, 0x0, 0x100};
  std::vector<TeletextSourcePage> pages;
  auto page = [&](int code, int sub, std::vector<std::string> rows) {
    TeletextSourcePage p;
    p.page = code;
    p.subPage = sub;
    p.rows = std::move(rows);
    // Element 0 is sent as row 1, so cutting or filling to 23 rows puts the coloured labels on row
    // 24.
    p.rows.resize(23);
    p.rows.push_back(FastTextRow());
    p.links = links;
    pages.push_back(std::move(p));
  };
  page(0x100, 0,
       {"", std::string(1, kYellow) + Centre(svc.name + " Text"), "", std::string(1, kWhite) + " News ........................ 101",
        std::string(1, kWhite) + " Programme guide ............. 200", std::string(1, kWhite) + " Weather ..................... 300",
        "", std::string(1, kCyan) + " Today " + Clock(mux.startUtc, "%a %d %b %Y")});
  static const char* const kNews[] = {"Valley bridge opens to traffic", "Harvest festival this weekend",
                                      "New bus routes from Monday"};
  for (int n = 1; n <= 3; ++n) {
    page(0x101, n,
         {"", std::string(1, kYellow) + " NEWS " + std::to_string(n) + "/3", "",
          std::string(1, kWhite) + " " + kNews[n - 1], "", " More on page 100."});
  }
  std::vector<std::string> guide{"", std::string(1, kYellow) + " PROGRAMME GUIDE  " + svc.name, ""};
  for (const auto& e : ServiceEvents(mux, svc)) {
    // Leaves out programmes that have ended by the start time; one still running is listed.
    if (e.startUtc + e.durationSeconds <= mux.startUtc) continue;
    // Three heading rows are already there, so at most 17 programmes fit.
    if (guide.size() >= 20) break;
    // Two colour codes, five characters of time and 32 of title make 39 columns.
    guide.push_back(std::string(1, kCyan) + Clock(e.startUtc, "%H:%M") + kWhite + e.title.substr(0, 32));
  }
  page(0x200, 0, guide);
  page(0x300, 0,
       {"", std::string(1, kYellow) + " WEATHER", "", std::string(1, kWhite) + " Sunny spells, light winds.",
        std::string(1, kWhite) + " Highs of 19, lows of 8.", "", " Index 100"});
  return pages;
}

// The fields add up to 32 columns: 8 for the name, 3 for the page, 10 for the date, 8 for the time
// and three spaces between them. A longer name is cut to keep the clock in place.
std::string TeletextHeaderText(const std::string& serviceName, int page, int64_t utc) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%-8.8s %3X %s %s", serviceName.c_str(), page & 0xFFF,
                Clock(utc, "%a %d %b").c_str(), Clock(utc, "%H:%M:%S").c_str());
  std::string s = buf;
  s.resize(32, ' ');
  return s;
}

// The header has to come first, because the decoder drops rows of a magazine with no open page. A
// page with 24 rows gives 26 packets: header, rows and links.
std::vector<TeletextPacket> TeletextPagePackets(const TeletextSourcePage& page, const std::string& headerText) {
  const int mag = Magazine(page.page);
  std::vector<TeletextPacket> out;
  TeletextPacket h = Blank(mag, 0);
  const int units = page.page & 0xF, tens = (page.page >> 4) & 0xF;
  // Sub-page 12 gives s1 = 2 and s2 = 1. The second digit has only three bits, as the fourth
  // carries the erase flag.
  const int s1 = page.subPage % 10, s2 = (page.subPage / 10) % 8;  // sub-pages 1..79, as decimal digits
  h[2] = Hamming84(units);
  h[3] = Hamming84(tens);
  h[4] = Hamming84(s1);
  h[5] = Hamming84(s2 | 0x8);  // C4: erase page
  h[6] = Hamming84(0);
  h[7] = Hamming84(0);
  h[8] = Hamming84(0);
  h[9] = Hamming84(0x1);  // C11: magazines in serial mode; C12..C14 0: English
  for (size_t i = 0; i < 32; ++i)
    h[10 + i] = OddParity(static_cast<uint8_t>(i < headerText.size() ? headerText[i] : ' '));
  out.push_back(h);
  for (size_t r = 0; r < page.rows.size() && r < 24; ++r) {
    TeletextPacket p = Blank(mag, static_cast<int>(r) + 1);
    std::string text = Fit(page.rows[r]);
    for (int i = 0; i < kTeletextColumns; ++i) p[2 + i] = OddParity(static_cast<uint8_t>(text[i]));
    out.push_back(p);
  }
  TeletextPacket l = Blank(mag, 27);
  l[2] = Hamming84(0);  // designation code 0: editorial links
  for (int k = 0; k < 6; ++k) {
    const int link = page.links[k];
    uint8_t* d = &l[3 + 6 * k];
    // Links carry the magazine as an XOR with the page's own. From magazine 1 to page 0x300 that
    // is 3 ^ 1 = 2, sent as bit 0 in d[3] and the upper two bits in d[5].
    const int rel = link ? (Magazine(link) ^ mag) : 0;
    // Digits of 0xF stand for no link; the decoder turns digits above 9 into 0.
    d[0] = Hamming84(link ? link & 0xF : 0xF);
    d[1] = Hamming84(link ? link >> 4 & 0xF : 0xF);
    d[2] = Hamming84(0xF);  // sub-code 3F7F: any sub-page
    d[3] = Hamming84(0x7 | (rel & 1) << 3);
    d[4] = Hamming84(0xF);
    d[5] = Hamming84(0x3 | (rel >> 1) << 2);
  }
  l[39] = Hamming84(0xF);  // link control: row 24 shown
  l[40] = l[41] = 0;       // page check word, not computed
  out.push_back(l);
  return out;
}

// The units argument fixes the size at 1 + 46 * units bytes. Missing packets are replaced by
// stuffing, and packets beyond units are left out. With the 45-byte header of TeletextPes, 3 units
// make 184 bytes, the full payload of one transport packet, and 7 units make two.
std::vector<uint8_t> TeletextPesPayload(const std::vector<TeletextPacket>& packets, size_t units) {
  std::vector<uint8_t> out{0x10};  // data identifier: EBU data
  for (size_t i = 0; i < units; ++i) {
    if (i < packets.size()) {
      out.push_back(kUnitTeletext);
      out.push_back(0x2C);
      out.push_back(static_cast<uint8_t>(0xC0 | 0x20 | (7 + i % 16)));  // field 1, lines 7..22
      out.push_back(kFramingCode);
      // Packet bytes travel with their bits reversed, while the framing code above is already
      // stored in its transmitted form.
      for (uint8_t b : packets[i]) out.push_back(Reverse(b));
    } else {
      out.push_back(kUnitStuffing);
      out.push_back(0x2C);
      out.insert(out.end(), 44, 0xFF);
    }
  }
  return out;
}

// The header length 0x24 covers 5 bytes of time stamp and 31 of stuffing, so the payload starts at
// byte 45. Time stamps wrap at 33 bits.
std::vector<uint8_t> TeletextPes(const std::vector<uint8_t>& payload, int64_t pts) {
  std::vector<uint8_t> out{0, 0, 1, 0xBD, 0, 0, 0x84, 0x80, 0x24};
  pts &= (int64_t{1} << 33) - 1;
  // The time stamp is split into 3, 8, 7, 8 and 7 bits, with marker bits in between: 90000 becomes
  // 21 00 05 BF 21 in hex.
  out.push_back(static_cast<uint8_t>(0x21 | (pts >> 29 & 0x0E)));
  out.push_back(static_cast<uint8_t>(pts >> 22));
  out.push_back(static_cast<uint8_t>(0x01 | (pts >> 14 & 0xFE)));
  out.push_back(static_cast<uint8_t>(pts >> 7));
  out.push_back(static_cast<uint8_t>(0x01 | (pts << 1 & 0xFE)));
  out.insert(out.end(), 31, 0xFF);  // header stuffing up to 45 bytes
  out.insert(out.end(), payload.begin(), payload.end());
  // The length doesn't count the first six bytes and is known only once the payload is in place.
  // PushTransportStream relies on it to see the end of the packet.
  size_t len = out.size() - 6;
  out[4] = static_cast<uint8_t>(len >> 8);
  out[5] = static_cast<uint8_t>(len);
  return out;
}

// --- Decoder ---

void TeletextDecoder::PushPes(const uint8_t* pes, size_t size) {
  if (size < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || pes[3] != 0xBD) return;
  size_t start = 9 + static_cast<size_t>(pes[8]);
  if (start >= size) return;
  const uint8_t* d = pes + start;
  size_t n = size - start;
  if (d[0] < 0x10 || d[0] > 0x1F) return;  // not EBU data
  for (size_t pos = 1; pos + 2 <= n;) {
    const uint8_t id = d[pos], len = d[pos + 1];
    // This check also covers the reads below: a unit of 0x2C bytes ends at pos + 45, the last byte
    // that is reversed.
    if (pos + 2 + len > n) break;
    if ((id == kUnitTeletext || id == kUnitSubtitle) && len == 0x2C && d[pos + 3] == kFramingCode) {
      uint8_t p[42];
      for (int i = 0; i < 42; ++i) p[i] = Reverse(d[pos + 4 + i]);
      Packet(p);
    }
    pos += 2 + len;
  }
}

// The PES packet under construction is kept between calls, so a stream may come in pieces. Each
// piece has to start on a packet boundary, since a remainder under 188 bytes is not kept.
void TeletextDecoder::PushTransportStream(const uint8_t* data, size_t size, uint16_t pid) {
  for (size_t off = 0; off + 188 <= size; off += 188) {
    const uint8_t* p = data + off;
    stream::TsPacket t;
    if (!stream::ReadTsPacket(p, &t) || t.pid != pid || t.scrambling || !t.payload) continue;
    const bool start = t.payloadStart;
    const size_t pos = static_cast<size_t>(t.payload - p);
    if (start) {
      // A PES packet with length 0 has no end of its own, so the next start completes it.
      if (!pes_.empty()) PushPes(pes_.data(), pes_.size());
      pes_.assign(p + pos, p + 188);
    } else if (!pes_.empty()) {
      pes_.insert(pes_.end(), p + pos, p + 188);
    }
    // A bounded PES packet ends as soon as its length is reached.
    if (pes_.size() >= 6) {
      size_t len = static_cast<size_t>(pes_[4] << 8 | pes_[5]);
      if (len && pes_.size() >= len + 6) {
        PushPes(pes_.data(), len + 6);
        // Further packets are ignored until the next PES start.
        pes_.clear();
      }
    }
  }
}

// Publishes a magazine's page, replacing an earlier copy of the same sub-page. Clearing open makes
// a repeated call do nothing.
void TeletextDecoder::Commit(int magazine) {
  Building& b = magazines_[static_cast<size_t>(magazine)];
  if (!b.open) return;
  b.open = false;
  pages_[{b.page.page, b.page.subPage}] = b.page;
  lastSubPage_[b.page.page] = b.page.subPage;
}

void TeletextDecoder::Packet(const uint8_t* p) {
  const int a = UnHamming84(p[0]), b = UnHamming84(p[1]);
  if (a < 0 || b < 0) return;
  const int mag = a & 7, row = (a >> 3) | b << 1;
  Building& cur = magazines_[static_cast<size_t>(mag)];
  if (row == 0) {
    int h[8];
    for (int i = 0; i < 8; ++i) h[i] = UnHamming84(p[2 + i]);
    if (std::any_of(h, h + 8, [](int v) { return v < 0; })) return;
    const bool serial = h[7] & 1;
    // In serial mode a header of one magazine ends the pages of all eight; otherwise only its own.
    if (serial) {
      for (int m = 0; m < 8; ++m) Commit(m);
    } else {
      Commit(mag);
    }
    // Comes after the commit, so even a header that is not kept completes the page before it.
    if (h[0] > 9 || h[1] > 9) return;  // time filling header (page xFF) or a hex page: nothing to keep
    cur.open = true;
    cur.page = TeletextPage{};
    cur.page.page = (mag ? mag : 8) << 8 | h[1] << 4 | h[0];
    const int s1 = h[2], s2 = h[3] & 7;
    cur.page.subPage = s1 <= 9 ? s2 * 10 + s1 : 0;
    // The first eight columns of row 0 were used by the control bytes, so the text starts at
    // column 8.
    for (int i = 0; i < 32; ++i) cur.page.text[8 + static_cast<size_t>(i)] = p[10 + i] & 0x7F;
    return;
  }
  if (!cur.open) return;
  if (row <= 24) {
    for (int i = 0; i < kTeletextColumns; ++i)
      cur.page.text[static_cast<size_t>(row * kTeletextColumns + i)] = p[2 + i] & 0x7F;
  } else if (row == 27 && UnHamming84(p[2]) == 0) {
    for (int k = 0; k < 6; ++k) {
      const uint8_t* d = p + 3 + 6 * k;
      const int units = UnHamming84(d[0]), tens = UnHamming84(d[1]), s2 = UnHamming84(d[3]), s4 = UnHamming84(d[5]);
      if (units < 0 || tens < 0 || s2 < 0 || s4 < 0 || units > 9 || tens > 9) {
        cur.page.links[static_cast<size_t>(k)] = 0;
        continue;
      }
      // Undoes the XOR of TeletextPagePackets: in magazine 1, a difference of 2 gives magazine 3.
      // Magazine 0 is written as 8.
      const int m = mag ^ ((s2 >> 3) | (s4 >> 2) << 1);
      cur.page.links[static_cast<size_t>(k)] = (m ? m : 8) << 8 | tens << 4 | units;
    }
  }
}

// Sub-page 0 asks for the one received last. The pointer leads into the map, so the page behind it
// changes when that sub-page is received again.
const TeletextPage* TeletextDecoder::Find(int page, int subPage) const {
  if (subPage == 0) {
    auto last = lastSubPage_.find(page);
    if (last == lastSubPage_.end()) return nullptr;
    subPage = last->second;
  }
  auto it = pages_.find({page, subPage});
  return it == pages_.end() ? nullptr : &it->second;
}

std::vector<std::pair<int, int>> TeletextDecoder::Pages() const {
  std::vector<std::pair<int, int>> out;
  for (const auto& [key, page] : pages_) out.push_back(key);
  return out;
}

// The given pair need not exist. From 0x101/3 the next may be 0x200/0, and after the last page it
// starts again at the first.
bool TeletextDecoder::Next(int* page, int* subPage) const {
  if (pages_.empty()) return false;
  auto it = pages_.upper_bound({*page, *subPage});
  if (it == pages_.end()) it = pages_.begin();
  *page = it->first.first;
  *subPage = it->first.second;
  return true;
}

bool TeletextDecoder::Previous(int* page, int* subPage) const {
  if (pages_.empty()) return false;
  auto it = pages_.lower_bound({*page, *subPage});
  // Stepping back from begin() is not allowed, so the search wraps to end() first and then lands
  // on the last page.
  if (it == pages_.begin()) it = pages_.end();
  --it;
  *page = it->first.first;
  *subPage = it->first.second;
  return true;
}

}  // namespace drivers
