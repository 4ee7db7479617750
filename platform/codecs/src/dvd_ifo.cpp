#include "dvd_ifo.h"

#include <algorithm>
#include <cstring>

namespace codecs::dvd {

namespace {

// A byte image written big-endian at given offsets; grows as needed.
class Image {
 public:
  void U8(size_t at, uint32_t v) {
    Fit(at + 1);
    bytes_.at(at) = static_cast<uint8_t>(v);
  }
  void U16(size_t at, uint32_t v) {
    U8(at, v >> 8);
    U8(at + 1, v);
  }
  void U32(size_t at, uint32_t v) {
    U16(at, v >> 16);
    U16(at + 2, v);
  }
  void Text(size_t at, const std::string& s, size_t max) {
    const size_t n = std::min(s.size(), max);
    Fit(at + n);
    std::memcpy(bytes_.data() + at, s.data(), n);
  }
  void Bytes(size_t at, const std::vector<uint8_t>& b) {
    Fit(at + b.size());
    std::copy(b.begin(), b.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Pads to whole sectors.
  std::vector<uint8_t> Sectors() {
    Fit(static_cast<size_t>(SectorsOf(bytes_.size()) * kSector));
    return bytes_;
  }
  static int64_t SectorsOf(size_t bytes) { return std::max<int64_t>(1, (static_cast<int64_t>(bytes) + kSector - 1) / kSector); }

 private:
  std::vector<uint8_t>& Fit(size_t size) {
    if (bytes_.size() < size) bytes_.resize(size, 0);
    return bytes_;
  }
  std::vector<uint8_t> bytes_;
};

uint8_t Bcd(int64_t v) { return static_cast<uint8_t>((v / 10 % 10) << 4 | v % 10); }

// hh mm ss ff in BCD; the frame byte carries the rate (01 25/s, 11 30/s).
uint32_t PlaybackTime(int64_t ms, bool ntsc) {
  const int64_t s = ms / 1000;
  const int64_t frames = (ms % 1000) * (ntsc ? 30 : 25) / 1000;
  return static_cast<uint32_t>(Bcd(std::min<int64_t>(s / 3600, 99))) << 24 | Bcd(s / 60 % 60) << 16 |
         Bcd(s % 60) << 8 | (ntsc ? 0xC0u : 0x40u) | Bcd(frames);
}

// The 2-byte video attributes: MPEG-2, PAL/NTSC, 4:3/16:9, picture size.
uint32_t VideoAttributes(const TitleSet& ts) {
  uint32_t size = ts.width >= 720 ? 0 : ts.width >= 704 ? 1 : ts.height > 288 ? 2 : 3;
  return (1u << 14) | ((ts.ntsc ? 0u : 1u) << 12) | ((ts.wide ? 3u : 0u) << 10) | (size << 2);
}

// The 8-byte attributes of the one audio stream: MPEG-1 or AC-3, 48 kHz, stereo.
void AudioAttributes(Image* img, size_t at, const TitleSet& ts) {
  img->U8(at, (ts.ac3 ? 0u : 2u) << 5);
  img->U8(at + 1, 0x01);  // 16 bit, 48 kHz, two channels
}

// A program chain: playback time, its program map and cells, and commands.
struct Pgc {
  int64_t durationMs = 0;
  bool ntsc = false;
  bool audio = false;
  int64_t lastSector = -1;     // the one cell's last sector; -1 none
  int64_t lastVobu = 0;
  std::vector<uint8_t> preCommands;  // 8 bytes each
};

std::vector<uint8_t> PgcBytes(const Pgc& p) {
  Image img;
  const bool cell = p.lastSector >= 0;
  img.U8(0x02, cell ? 1 : 0);  // programs
  img.U8(0x03, cell ? 1 : 0);  // cells
  img.U32(0x04, cell ? PlaybackTime(p.durationMs, p.ntsc) : 0);
  if (p.audio) img.U16(0x0C, 0x8000);  // audio stream 0 present, as stream 0
  size_t at = 0xEC;
  if (!p.preCommands.empty()) {
    img.U16(0xE4, static_cast<uint32_t>(at));
    const size_t count = p.preCommands.size() / 8;
    img.U16(at, static_cast<uint32_t>(count));
    img.U16(at + 6, static_cast<uint32_t>(8 + p.preCommands.size() - 1));
    img.Bytes(at + 8, p.preCommands);
    at += 8 + p.preCommands.size();
  }
  if (cell) {
    img.U16(0xE6, static_cast<uint32_t>(at));  // program map: program 1 starts at cell 1
    img.U8(at, 1);
    at += 4;
    img.U16(0xE8, static_cast<uint32_t>(at));  // cell playback
    img.U32(at + 4, PlaybackTime(p.durationMs, p.ntsc));
    img.U32(at + 16, static_cast<uint32_t>(p.lastVobu));
    img.U32(at + 20, static_cast<uint32_t>(p.lastSector));
    at += 24;
    img.U16(0xEA, static_cast<uint32_t>(at));  // cell position: VOB 1, cell 1
    img.U16(at, 1);
    img.U8(at + 3, 1);
    at += 4;
  }
  auto b = img.Sectors();
  b.resize(std::max<size_t>(at, 0xEC));
  return b;
}

size_t AdmapBytes(const TitleSet& ts) { return 4 + 4 * std::max<size_t>(1, ts.vobuSectors.size()); }

}  // namespace

int64_t TitleSetIfoSectors(const TitleSet& ts) { return 4 + Image::SectorsOf(AdmapBytes(ts)); }

int64_t TitleSetSectors(const TitleSet& ts) { return 2 * TitleSetIfoSectors(ts) + ts.vobSectors; }

std::vector<uint8_t> TitleSetIfo(const TitleSet& ts) {
  const int64_t ifoSectors = TitleSetIfoSectors(ts);
  const int64_t last = std::max<int64_t>(0, ts.vobSectors - 1);
  Image img;
  img.Text(0, "DVDVIDEO-VTS", 12);
  img.U32(0x0C, static_cast<uint32_t>(TitleSetSectors(ts) - 1));
  img.U32(0x1C, static_cast<uint32_t>(ifoSectors - 1));
  img.U16(0x20, 0x0011);
  img.U32(0x80, 0x3FF);
  img.U32(0xC4, static_cast<uint32_t>(ifoSectors));  // title VOBs follow the IFO
  img.U32(0xC8, 1);                                  // part-of-title table
  img.U32(0xCC, 2);                                  // program chains
  img.U32(0xE0, 3);                                  // cell addresses
  img.U32(0xE4, 4);                                  // VOBU addresses
  img.U16(0x200, VideoAttributes(ts));
  img.U16(0x202, ts.audio ? 1 : 0);
  if (ts.audio) AudioAttributes(&img, 0x204, ts);

  // Sector 1: title 1 has one part, program chain 1 program 1.
  const size_t ptt = 1 * kSector;
  img.U16(ptt, 1);
  img.U32(ptt + 4, 15);
  img.U32(ptt + 8, 12);
  img.U16(ptt + 12, 1);
  img.U16(ptt + 14, 1);

  // Sector 2: the title's program chain over the whole VOB.
  const size_t pgci = 2 * kSector;
  Pgc p;
  p.durationMs = ts.durationMs;
  p.ntsc = ts.ntsc;
  p.audio = ts.audio;
  p.lastSector = last;
  p.lastVobu = ts.vobuSectors.empty() ? 0 : ts.vobuSectors.back();
  const auto pgc = PgcBytes(p);
  img.U16(pgci, 1);
  img.U32(pgci + 4, static_cast<uint32_t>(16 + pgc.size() - 1));
  img.U32(pgci + 8, 0x81000000);  // entry chain of title 1
  img.U32(pgci + 12, 16);
  img.Bytes(pgci + 16, pgc);

  // Sector 3: cell 1 of VOB 1 spans the VOB.
  const size_t cadt = 3 * kSector;
  img.U16(cadt, 1);
  img.U32(cadt + 4, 19);
  img.U16(cadt + 8, 1);
  img.U8(cadt + 10, 1);
  img.U32(cadt + 12, 0);
  img.U32(cadt + 16, static_cast<uint32_t>(last));

  // Sector 4 on: where each group of pictures begins.
  const size_t admap = 4 * kSector;
  img.U32(admap, static_cast<uint32_t>(AdmapBytes(ts) - 1));
  if (ts.vobuSectors.empty()) img.U32(admap + 4, 0);
  for (size_t i = 0; i < ts.vobuSectors.size(); ++i) img.U32(admap + 4 + 4 * i, static_cast<uint32_t>(ts.vobuSectors[i]));
  auto bytes = img.Sectors();
  bytes.resize(static_cast<size_t>(ifoSectors * kSector), 0);
  return bytes;
}

namespace {

size_t TitleTableBytes(size_t sets) { return 8 + 12 * sets; }
size_t AttributeTableBytes(size_t sets) { return 8 + 4 * sets + 0x308 * sets; }

}  // namespace

int64_t DiscIfoSectors(size_t sets) {
  return 1 + Image::SectorsOf(TitleTableBytes(sets)) + Image::SectorsOf(AttributeTableBytes(sets));
}

std::vector<uint8_t> DiscIfo(const std::vector<TitleSet>& sets, const std::string& provider) {
  const int64_t ifoSectors = DiscIfoSectors(sets.size());
  const int64_t ttSector = 1, atrSector = 1 + Image::SectorsOf(TitleTableBytes(sets.size()));
  Image img;
  img.Text(0, "DVDVIDEO-VMG", 12);
  img.U32(0x0C, static_cast<uint32_t>(2 * ifoSectors - 1));  // IFO and BUP, no menu
  img.U32(0x1C, static_cast<uint32_t>(ifoSectors - 1));
  img.U16(0x20, 0x0011);
  img.U16(0x26, 1);  // volumes
  img.U16(0x28, 1);  // this volume
  img.U8(0x2A, 1);   // side
  img.U16(0x3E, static_cast<uint32_t>(sets.size()));
  img.Text(0x40, provider, 32);
  img.U32(0x80, 0x3FF);
  img.U32(0x84, 0x400);  // first-play program chain
  img.U32(0xC4, static_cast<uint32_t>(ttSector));
  img.U32(0xD0, static_cast<uint32_t>(atrSector));

  Pgc first;
  if (!sets.empty()) first.preCommands = {0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};  // jump to title 1
  img.Bytes(0x400, PgcBytes(first));

  const size_t tt = static_cast<size_t>(ttSector * kSector);
  img.U16(tt, static_cast<uint32_t>(sets.size()));
  img.U32(tt + 4, static_cast<uint32_t>(TitleTableBytes(sets.size()) - 1));
  int64_t start = 2 * ifoSectors;  // title sets follow the disc's IFO and BUP
  for (size_t i = 0; i < sets.size(); ++i) {
    const size_t at = tt + 8 + 12 * i;
    img.U8(at, 0x3C);     // one sequential title, no prohibited operations
    img.U8(at + 1, 1);    // angles
    img.U16(at + 2, 1);   // parts
    img.U8(at + 6, static_cast<uint32_t>(sets[i].number));
    img.U8(at + 7, 1);    // title 1 of that set
    img.U32(at + 8, static_cast<uint32_t>(start));
    start += TitleSetSectors(sets[i]);
  }

  const size_t atr = static_cast<size_t>(atrSector * kSector);
  img.U16(atr, static_cast<uint32_t>(sets.size()));
  img.U32(atr + 4, static_cast<uint32_t>(AttributeTableBytes(sets.size()) - 1));
  for (size_t i = 0; i < sets.size(); ++i) {
    const size_t off = 8 + 4 * sets.size() + 0x308 * i;
    img.U32(atr + 8 + 4 * i, static_cast<uint32_t>(off));
    img.U32(atr + off, 0x307);
    // The copy of the set's attributes starts with its menu video at 0x100 of its IFO.
    const auto set = TitleSetIfo(sets[i]);
    std::vector<uint8_t> attrs(set.begin() + 0x100, set.begin() + 0x400);
    img.Bytes(atr + off + 8, attrs);
  }
  auto bytes = img.Sectors();
  bytes.resize(static_cast<size_t>(ifoSectors * kSector), 0);
  return bytes;
}

}  // namespace codecs::dvd
