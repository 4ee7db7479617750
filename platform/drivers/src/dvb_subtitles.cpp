/*
 * Turns caption texts into DVB subtitle display sets, and turns such sets back into pages of RGB
 * bitmaps. When sending, ServiceSubtitles builds two sets per second: CaptionBitmap draws the
 * text, FieldBlock splits it into fields and EncodePixelLine run-length codes the rows. When
 * receiving, PushPes walks the segments of a PES packet and Segment stores their contents by id.
 * No page is built until the end-of-display-set segment arrives; Finish then joins page, regions,
 * objects and CLUT and puts the result in latest_. The stored state outlives a packet, so a set
 * may be spread over several.
 */
#include "drivers/dvb_subtitles.h"

#include <algorithm>
#include <cctype>

#include "stream/pes_time.h"
#include "test_picture.h"

namespace drivers {

namespace {

using Bytes = std::vector<uint8_t>;

// Packs values most significant bit first. Put(0, 2) followed by Put(1, 2) gives the bits 0001,
// which Take returns as the byte 0x10.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      // fill_ counts the bits used in the last byte; 0 means that it is full or that there is none
      // yet, so a new byte is begun.
      if (fill_ == 0) out_.push_back(0);
      if (value >> i & 1) out_.back() = static_cast<uint8_t>(out_.back() | (0x80 >> fill_));
      fill_ = (fill_ + 1) % 8;
    }
  }
  Bytes Take() { return std::move(out_); }  // zero bits fill the last byte

 private:
  Bytes out_;
  int fill_ = 0;
};

// Counterpart of BitWriter. Past the end it delivers zero bits instead of touching memory, and
// since zeros form the end code in all three pixel codings, a cut-off string still ends.
class BitReader {
 public:
  BitReader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  uint32_t Get(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) {
      size_t byte = pos_ / 8;
      int bit = byte < n_ ? d_[byte] >> (7 - pos_ % 8) & 1 : 0;
      v = v << 1 | static_cast<uint32_t>(bit);
      ++pos_;
    }
    return v;
  }
  // Rounds up to the next byte boundary: bit 10 becomes 16, while 16 stays 16.
  void Align() { pos_ = (pos_ + 7) / 8 * 8; }
  size_t Byte() const { return pos_ / 8; }
  bool Done() const { return pos_ / 8 >= n_; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t pos_ = 0;
};

void Put16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v >> 8));
  b->push_back(static_cast<uint8_t>(v));
}

// Writes sync byte, type, page id and length before the data. The length field has 16 bits, so
// data must stay below 65536 bytes or the reader loses its place.
void AddSegment(Bytes* out, uint8_t type, const Bytes& data) {
  out->push_back(0x0F);
  out->push_back(type);
  Put16(out, kSubtitlePageId);
  Put16(out, static_cast<uint32_t>(data.size()));
  out->insert(out->end(), data.begin(), data.end());
}

// CLUT of the generated pages: 0 transparent, 1 white, 2 black box, 3 yellow.
struct ClutEntry {
  uint8_t y, cr, cb, t;
};
// Members are in the order Y, Cr, Cb, T, the order in which the CLUT segment sends them. T is
// transparency: 0xFF is fully transparent, 0 opaque.
constexpr ClutEntry kClut[4] = {{16, 128, 128, 0xFF}, {235, 128, 128, 0}, {16, 128, 128, 0}, {210, 146, 16, 0}};

// Converts to 0xRRGGBB, rounding and clamping each channel because valid YCrCb triples can fall
// outside RGB. Entry 3 of kClut (210, 146, 16) gives 235, 236 and 12, so 0xEBEC0C.
uint32_t Rgb(int y, int cr, int cb) {
  auto clamp = [](double v) { return static_cast<uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
  double r = y + 1.402 * (cr - 128), g = y - 0.344 * (cb - 128) - 0.714 * (cr - 128), b = y + 1.772 * (cb - 128);
  return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// The caption drawn with the test picture's 5x7 font at scale 2 in a black box.
std::vector<std::vector<uint8_t>> CaptionBitmap(const std::string& text) {
  // A character cell is 12 wide: 5 columns doubled plus a gap of 2. The box adds 4 pixels on each
  // side, and 4 + 14 + 4 gives the height of 22.
  const int width = 12 * static_cast<int>(text.size()) + 8, height = 22;
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height), std::vector<uint8_t>(static_cast<size_t>(width), 2));
  int x = 4;
  for (char c : text) {
    if (const char* g = ts::GlyphRows(c)) {
      for (int r = 0; r < 7; ++r) {
        for (int col = 0; col < 5; ++col) {
          if (g[r * 5 + col] != '#') continue;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
              rows[static_cast<size_t>(4 + r * 2 + dy)][static_cast<size_t>(x + col * 2 + dx)] = 1;
        }
      }
    }
    // Characters without a glyph advance too and leave a blank cell, so the width computed from
    // the text length holds.
    x += 12;
  }
  return rows;
}

// Codes every second row starting at first: 0 gives the top field, 1 the bottom field. The type
// byte must match the depth, since DecodePixelBlock picks its code table by it.
Bytes FieldBlock(const std::vector<std::vector<uint8_t>>& rows, size_t first, int depth) {
  Bytes out;
  const uint8_t type = depth == 2 ? 0x10 : depth == 4 ? 0x11 : 0x12;
  for (size_t r = first; r < rows.size(); r += 2) {
    out.push_back(type);
    Bytes line = EncodePixelLine(rows[r], depth);
    out.insert(out.end(), line.begin(), line.end());
    out.push_back(0xF0);  // end of object line
  }
  return out;
}

// Region segments name a depth by code: 1, 2 and 3 stand for 2, 4 and 8 bits.
// SubtitleDecoder::Segment maps them back.
int DepthCode(int depth) { return depth == 2 ? 1 : depth == 4 ? 2 : 3; }

}  // namespace

// Odd indices are the sets that clear the screen and have no text. Even ones count captions from
// 1, so index 4 ends in "CAPTION 3".
std::string SubtitleCaption(const ServiceDescription& svc, int index) {
  if (index % 2) return {};
  std::string name = svc.name.substr(0, 24);
  // toupper is undefined for negative values, hence the cast to unsigned char first.
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name + " CAPTION " + std::to_string(index / 2 + 1);
}

// Each second of the multiplex gets a caption and a later set that removes it. A duration below
// one second still yields one such pair.
std::vector<SubtitleDisplaySet> ServiceSubtitles(const MuxDescription& mux, const ServiceDescription& svc) {
  std::vector<SubtitleDisplaySet> out;
  const int seconds = std::max(1, static_cast<int>(mux.durationSeconds));
  for (int index = 0; index < 2 * seconds; ++index) {
    SubtitleDisplaySet set;
    // In 90 kHz units the caption appears 0.1 s into its second and is cleared at 0.9 s.
    set.pts = (index / 2) * 90000 + (index % 2 ? 81000 : 9000);
    // Version fields have four bits, so the number wraps from 15 to 0.
    const uint8_t version = static_cast<uint8_t>(index & 0xF);
    Bytes p{0x20, 0x00};
    AddSegment(&p, 0x14, {static_cast<uint8_t>(version << 4 | 0x07), 0x02, 0xCF, 0x02, 0x3F});  // 719 x 575
    const std::string text = SubtitleCaption(svc, index);
    // A caption has page state 2, a mode change, which makes the decoder drop its old objects; a
    // clearing set has state 0. Index 2 gives 0x20 | 0x08 | 0x03 = 0x2B.
    Bytes pcs{5, static_cast<uint8_t>(version << 4 | (text.empty() ? 0 : 2) << 2 | 0x03)};
    if (text.empty()) {
      // A page composition that lists no regions is what clears the screen; nothing else has to be
      // sent before the end segment.
      AddSegment(&p, 0x10, pcs);
    } else {
      // Successive captions use 2, 4 and 8 bits per pixel in turn, so a stream of three seconds
      // exercises all three codings.
      const int depth = (index / 2) % 3 == 0 ? 2 : (index / 2) % 3 == 1 ? 4 : 8;
      const auto rows = CaptionBitmap(text);
      const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
      // Centred on a width of 720: a caption of 34 characters is 416 wide and starts at 152. With
      // y at 500 the 22 rows end inside the 576 lines.
      const int x = std::max(0, (720 - w) / 2), y = 500;
      pcs.insert(pcs.end(), {1, 0xFF});
      Put16(&pcs, static_cast<uint32_t>(x));
      Put16(&pcs, static_cast<uint32_t>(y));
      AddSegment(&p, 0x10, pcs);
      Bytes rcs{1, static_cast<uint8_t>(version << 4 | 0x07)};
      Put16(&rcs, static_cast<uint32_t>(w));
      Put16(&rcs, static_cast<uint32_t>(h));
      // The depth goes in twice, as the lowest compatible depth and as the region's own; Segment
      // reads the second. Depth 4 has code 2 and gives 0x4B.
      rcs.push_back(static_cast<uint8_t>(DepthCode(depth) << 5 | DepthCode(depth) << 2 | 0x03));
      rcs.push_back(1);     // CLUT id
      rcs.push_back(0);     // 8-bit background pixel code
      rcs.push_back(0x03);  // 4-bit and 2-bit background codes 0
      Put16(&rcs, 1);       // object 1, bitmap, at 0,0
      Put16(&rcs, 0x0000);
      Put16(&rcs, 0xF000);
      AddSegment(&p, 0x11, rcs);
      Bytes cds{1, static_cast<uint8_t>(version << 4 | 0x0F)};
      for (uint8_t e = 0; e < 4; ++e) {
        // In 0xE1 the top three bits make the entry valid for 2, 4 and 8 bit regions. The lowest
        // bit announces full-range values of one byte each, so an entry takes six bytes.
        cds.insert(cds.end(), {e, 0xE1, kClut[e].y, kClut[e].cr, kClut[e].cb, kClut[e].t});
      }
      AddSegment(&p, 0x12, cds);
      Bytes top = FieldBlock(rows, 0, depth), bottom = FieldBlock(rows, 1, depth);
      Bytes ods;
      Put16(&ods, 1);
      ods.push_back(static_cast<uint8_t>(version << 4 | 0x01));  // pixels, no non-modifying colour
      // The field lengths come before both blocks, because the reader finds the bottom field by
      // skipping top.size() bytes. That is why both are coded before the segment is begun.
      Put16(&ods, static_cast<uint32_t>(top.size()));
      Put16(&ods, static_cast<uint32_t>(bottom.size()));
      ods.insert(ods.end(), top.begin(), top.end());
      ods.insert(ods.end(), bottom.begin(), bottom.end());
      if ((top.size() + bottom.size()) % 2) ods.push_back(0);  // 8 stuffing bits
      AddSegment(&p, 0x13, ods);
    }
    AddSegment(&p, 0x80, {});
    // End marker of the PES data field. It differs from the 0x0F sync byte, so the loop in PushPes
    // stops here.
    p.push_back(0xFF);
    set.payload = std::move(p);
    out.push_back(std::move(set));
  }
  return out;
}

// Codes one row as runs of equal pixels. Each step takes the longest run its code can hold, stores
// that count in n and leaves the rest to the next step. The string ends with the end code of the
// depth and is padded to a whole byte.
std::vector<uint8_t> EncodePixelLine(const std::vector<uint8_t>& pixels, int depth) {
  BitWriter w;
  for (size_t i = 0; i < pixels.size();) {
    const uint8_t c = pixels[i];
    size_t run = 1;
    while (i + run < pixels.size() && pixels[i + run] == c) ++run;
    size_t n;
    if (depth == 2) {
      const uint8_t code = c & 3;
      // The codes cover runs of 3 to 10, 12 to 27 and 29 to 284. Lengths between are split: 28
      // becomes 27 + 1, and 300 becomes 284 + 16.
      if (run >= 29) { n = std::min<size_t>(run, 284); w.Put(0, 2); w.Put(0, 2); w.Put(3, 2); w.Put(static_cast<uint32_t>(n - 29), 8); w.Put(code, 2); }
      else if (run >= 12) { n = std::min<size_t>(run, 27); w.Put(0, 2); w.Put(0, 2); w.Put(2, 2); w.Put(static_cast<uint32_t>(n - 12), 4); w.Put(code, 2); }
      else if (run >= 3) { n = std::min<size_t>(run, 10); w.Put(0, 2); w.Put(1, 1); w.Put(static_cast<uint32_t>(n - 3), 3); w.Put(code, 2); }
      else if (code) { n = 1; w.Put(code, 2); }
      else if (run == 2) { n = 2; w.Put(0, 2); w.Put(0, 2); w.Put(1, 2); }
      else { n = 1; w.Put(0, 2); w.Put(1, 2); }  // switch_1 0, switch_2 1
    } else if (depth == 4) {
      const uint8_t code = c & 15;
      // Runs of 25 to 280 and 9 to 24 carry a colour. Colour 0 has a shorter code for 3 to 9, so a
      // zero run of exactly 9 is kept out of the second branch. A coloured run of 8 becomes 7 + 1.
      if (run >= 25) { n = std::min<size_t>(run, 280); w.Put(0, 4); w.Put(0xF, 4); w.Put(static_cast<uint32_t>(n - 25), 8); w.Put(code, 4); }
      else if (run >= 9 && !(code == 0 && run == 9)) { n = std::min<size_t>(run, 24); w.Put(0, 4); w.Put(0xE, 4); w.Put(static_cast<uint32_t>(n - 9), 4); w.Put(code, 4); }
      else if (code == 0 && run >= 3) { n = std::min<size_t>(run, 9); w.Put(0, 4); w.Put(0, 1); w.Put(static_cast<uint32_t>(n - 2), 3); }
      else if (run >= 4) { n = std::min<size_t>(run, 7); w.Put(0, 4); w.Put(2, 2); w.Put(static_cast<uint32_t>(n - 4), 2); w.Put(code, 4); }
      else if (code) { n = 1; w.Put(code, 4); }
      else if (run == 2) { n = 2; w.Put(0, 4); w.Put(0xD, 4); }
      else { n = 1; w.Put(0, 4); w.Put(0xC, 4); }
    } else {
      // Colour 0 always needs the escape byte, even for one pixel, because a plain zero byte
      // introduces a run. Other colours use a run code only from 3 pixels on, where its three
      // bytes cost no more than single pixels.
      if (c == 0) { n = std::min<size_t>(run, 127); w.Put(0, 8); w.Put(0, 1); w.Put(static_cast<uint32_t>(n), 7); }
      else if (run >= 3) { n = std::min<size_t>(run, 127); w.Put(0, 8); w.Put(1, 1); w.Put(static_cast<uint32_t>(n), 7); w.Put(c, 8); }
      else { n = 1; w.Put(c, 8); }
    }
    i += n;
  }
  // These zero bits are the end code of each depth. They cannot be mistaken for a run, since no
  // run is written with a count of zero in that position.
  if (depth == 2) { w.Put(0, 2); w.Put(0, 2); w.Put(0, 2); }
  else if (depth == 4) { w.Put(0, 4); w.Put(0, 4); }
  else { w.Put(0, 8); w.Put(0, 8); }
  return w.Take();
}

// Decodes the lines of one field. A line may consist of several pixel strings, which are appended
// until 0xF0 starts the next line. An unknown data type ends decoding, and the lines gathered so
// far are returned.
std::vector<std::vector<uint8_t>> DecodePixelBlock(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> lines(1);
  size_t pos = 0;
  auto run = [&](size_t n, uint8_t c) {
    auto& l = lines.back();
    // A run that would take a line past 4096 pixels is dropped whole, which bounds the memory that
    // damaged data can claim.
    if (l.size() + n <= 4096) l.insert(l.end(), n, c);
  };
  while (pos < size) {
    const uint8_t type = data[pos++];
    if (type == 0xF0) {
      lines.emplace_back();
      continue;
    }
    if (type >= 0x20 && type <= 0x22) {  // map tables: skipped
      pos += type == 0x22 ? 16 : type == 0x21 ? 8 : 2;
      continue;
    }
    if (type < 0x10 || type > 0x12) break;
    BitReader r(data + pos, size - pos);
    for (bool end = false; !end && !r.Done();) {
      if (type == 0x10) {
        uint32_t c = r.Get(2);
        if (c) { run(1, static_cast<uint8_t>(c)); continue; }
        // The count precedes the colour in the stream. It is read in its own statement because C++
        // does not fix the order in which function arguments are evaluated.
        if (r.Get(1)) { size_t n = 3 + r.Get(3); run(n, static_cast<uint8_t>(r.Get(2))); continue; }
        if (r.Get(1)) { run(1, 0); continue; }
        switch (r.Get(2)) {
          case 0: end = true; break;
          case 1: run(2, 0); break;
          case 2: { size_t n = 12 + r.Get(4); run(n, static_cast<uint8_t>(r.Get(2))); break; }
          default: { size_t n = 29 + r.Get(8); run(n, static_cast<uint8_t>(r.Get(2))); break; }
        }
      } else if (type == 0x11) {
        uint32_t c = r.Get(4);
        if (c) { run(1, static_cast<uint8_t>(c)); continue; }
        if (!r.Get(1)) {
          uint32_t n = r.Get(3);
          // A count of 0 is the end code; 1 to 7 mean runs of 3 to 9 pixels of colour 0, the
          // reverse of the n - 2 written by EncodePixelLine.
          if (!n) end = true;
          else run(n + 2, 0);
          continue;
        }
        if (!r.Get(1)) { size_t n = 4 + r.Get(2); run(n, static_cast<uint8_t>(r.Get(4))); continue; }
        switch (r.Get(2)) {
          case 0: run(1, 0); break;
          case 1: run(2, 0); break;
          case 2: { size_t n = 9 + r.Get(4); run(n, static_cast<uint8_t>(r.Get(4))); break; }
          default: { size_t n = 25 + r.Get(8); run(n, static_cast<uint8_t>(r.Get(4))); break; }
        }
      } else {
        uint32_t c = r.Get(8);
        if (c) { run(1, static_cast<uint8_t>(c)); continue; }
        if (!r.Get(1)) {
          uint32_t n = r.Get(7);
          if (!n) end = true;
          else run(n, 0);
        } else {
          size_t n = r.Get(7);
          run(n, static_cast<uint8_t>(r.Get(8)));
        }
      }
    }
    // A string ends on a byte boundary, so the padding bits must be skipped before the next data
    // type is read.
    r.Align();
    pos += r.Byte();
  }
  // The 0xF0 after the last line has already opened another one, which would otherwise count as an
  // extra row.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// Builds a 24-bit BMP file in memory from 0xRRGGBB pixels, top row first. rgb must hold at least
// width * height entries.
std::vector<uint8_t> BmpImage(const std::vector<uint32_t>& rgb, int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  const size_t size = 54 + stride * static_cast<size_t>(height);
  std::vector<uint8_t> b(size, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < height; ++y) {
    // A positive height in the header means that the bottom row is stored first, so the rows are
    // written in reverse.
    uint8_t* row = &b[54 + stride * static_cast<size_t>(height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      row[3 * x] = static_cast<uint8_t>(c);
      row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return b;
}

// Takes one private stream 1 packet. Returns true when the packet completed a display set, so that
// latest_ holds a new page; false also covers packets that are not subtitles or merely add
// segments.
bool SubtitleDecoder::PushPes(const uint8_t* pes, size_t size) {
  if (size < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || pes[3] != 0xBD) return false;
  const size_t start = 9 + static_cast<size_t>(pes[8]);
  if (start + 2 > size) return false;
  // A packet without a PTS keeps the earlier one, so a set continued in further packets retains
  // its time.
  if (pes[7] & 0x80) {
    const uint8_t* t = pes + 9;
    pts_ = static_cast<int64_t>(stream::ReadPesTime(t));
  }
  const uint8_t* d = pes + start;
  const size_t n = size - start;
  if (d[0] != 0x20 || d[1] != 0x00) return false;
  // Holding the old page keeps its memory in use, so a new page cannot get the same address and
  // the comparison at the end is reliable.
  auto before = latest_;
  for (size_t pos = 2; pos + 6 <= n && d[pos] == 0x0F;) {
    const uint8_t type = d[pos + 1];
    const uint16_t page = static_cast<uint16_t>(d[pos + 2] << 8 | d[pos + 3]);
    const size_t len = static_cast<size_t>(d[pos + 4] << 8 | d[pos + 5]);
    // A segment that claims more bytes than remain ends the walk; the segments before it have
    // already taken effect.
    if (pos + 6 + len > n) break;
    if (page == pageId_) Segment(type, d + pos + 6, len);
    pos += 6 + len;
  }
  return latest_ != before;
}

void SubtitleDecoder::Segment(uint8_t type, const uint8_t* d, size_t n) {
  switch (type) {
    case 0x10: {  // page composition
      if (n < 2) return;
      timeOut_ = d[0];
      version_ = d[1] >> 4;
      // Objects are cleared here, so the page composition has to come before the object data of
      // the same set. Regions and CLUTs stay until they are redefined.
      if ((d[1] >> 2 & 3) != 0) objects_.clear();  // acquisition point or mode change: a new epoch
      pageRegions_.clear();
      for (size_t i = 2; i + 6 <= n; i += 6)
        pageRegions_.push_back({d[i], {static_cast<uint16_t>(d[i + 2] << 8 | d[i + 3]),
                                       static_cast<uint16_t>(d[i + 4] << 8 | d[i + 5])}});
      return;
    }
    case 0x11: {  // region composition
      if (n < 10) return;
      // A repeated region id overwrites the old definition, and its object list is rebuilt from
      // scratch. Objects are kept by id alone and looked up in Finish, so their data may follow
      // later.
      Region& r = regions_[d[0]];
      r.width = static_cast<uint16_t>(d[2] << 8 | d[3]);
      r.height = static_cast<uint16_t>(d[4] << 8 | d[5]);
      const int code = d[6] >> 2 & 7;
      r.depth = code == 1 ? 2 : code == 3 ? 8 : 4;
      r.clut = d[7];
      r.objects.clear();
      for (size_t i = 10; i + 6 <= n;) {
        const uint16_t id = static_cast<uint16_t>(d[i] << 8 | d[i + 1]);
        const int objectType = d[i + 2] >> 6;
        const uint16_t x = static_cast<uint16_t>((d[i + 2] & 0x0F) << 8 | d[i + 3]);
        const uint16_t y = static_cast<uint16_t>((d[i + 4] & 0x0F) << 8 | d[i + 5]);
        r.objects.push_back({id, {x, y}});
        i += objectType == 1 || objectType == 2 ? 8 : 6;  // character objects carry two colour bytes more
      }
      return;
    }
    case 0x12: {  // CLUT definition
      if (n < 2) return;
      // Entries are merged into the CLUT: colours that this segment does not mention keep their
      // values.
      auto& clut = cluts_[d[0]];
      for (size_t i = 2; i + 2 <= n;) {
        const uint8_t id = d[i], flags = d[i + 1];
        int y, cr, cb, t;
        if (flags & 1) {
          if (i + 6 > n) break;
          y = d[i + 2], cr = d[i + 3], cb = d[i + 4], t = d[i + 5];
          i += 6;
        } else {
          if (i + 4 > n) break;
          y = d[i + 2] & 0xFC, cr = (d[i + 2] & 3) << 6 | (d[i + 3] >> 2 & 0x3C), cb = (d[i + 3] & 0x0F) << 4,
          t = (d[i + 3] & 3) * 85;
          i += 4;
        }
        // Partial transparency is not kept: luma 0 or a T of at least 0x80 makes a colour fully
        // transparent. The top byte 0xFF marks that, since Rgb leaves it 0.
        clut[id] = (y == 0 || t >= 0x80) ? 0xFF000000u : Rgb(y, cr, cb);
      }
      return;
    }
    case 0x13: {  // object data
      if (n < 3) return;
      const uint16_t id = static_cast<uint16_t>(d[0] << 8 | d[1]);
      if ((d[2] >> 2 & 3) != 0 || n < 7) return;  // only pixel-coded objects
      const size_t top = static_cast<size_t>(d[3] << 8 | d[4]), bottom = static_cast<size_t>(d[5] << 8 | d[6]);
      if (7 + top + bottom > n) return;
      auto topLines = DecodePixelBlock(d + 7, top);
      // A bottom length of 0 means that both fields share the same data, so each top line is shown
      // twice.
      auto bottomLines = bottom ? DecodePixelBlock(d + 7 + top, bottom) : topLines;
      Object& o = objects_[id];
      o.lines.clear();
      for (size_t i = 0; i < std::max(topLines.size(), bottomLines.size()); ++i) {
        // Top lines go to even rows and bottom lines to odd ones. A missing top line is replaced
        // by an empty one so that the bottom line keeps its odd row.
        o.lines.push_back(i < topLines.size() ? topLines[i] : std::vector<uint8_t>{});
        if (i < bottomLines.size()) o.lines.push_back(bottomLines[i]);
      }
      return;
    }
    case 0x14:  // display definition
      if (n >= 5) {
        // The segment carries the last coordinate, so 719 stands for a width of 720.
        displayWidth_ = static_cast<uint16_t>((d[1] << 8 | d[2]) + 1);
        displayHeight_ = static_cast<uint16_t>((d[3] << 8 | d[4]) + 1);
      }
      return;
    case 0x80:
      Finish();
      return;
    default:
      return;
  }
}

// Builds a self-contained page from the collected state. Its pointers lead into its own vectors,
// so it stays valid for whoever holds it after latest_ moves on. Regions or objects that were
// listed but never received are left out.
void SubtitleDecoder::Finish() {
  auto page = std::make_shared<DecodedSubtitlePage>();
  page->page.pid = pid_;
  page->page.pageId = pageId_;
  page->page.version = version_;
  page->page.timeOut = timeOut_;
  page->page.pts = pts_;
  page->page.displayWidth = displayWidth_;
  page->page.displayHeight = displayHeight_;
  // Sizes first: the vectors must not move once pointers into them are taken.
  size_t objectCount = 0;
  for (const auto& [id, pos] : pageRegions_) {
    auto it = regions_.find(id);
    if (it != regions_.end()) objectCount += it->second.objects.size();
  }
  page->regions.reserve(pageRegions_.size());
  page->objects.reserve(objectCount);
  page->images.reserve(objectCount);
  for (const auto& [id, pos] : pageRegions_) {
    auto it = regions_.find(id);
    if (it == regions_.end()) continue;
    const Region& r = it->second;
    sdk::SubtitleRegion out{};
    out.id = id;
    out.x = pos.first;
    out.y = pos.second;
    out.width = r.width;
    out.height = r.height;
    out.depth = static_cast<uint16_t>(r.depth);
    // Looking up an unknown CLUT id creates an empty one; the fallback below then makes index 0
    // transparent and other indices white.
    const auto& clut = cluts_[r.clut];
    sdk::SubtitleObject* previous = nullptr;
    const size_t firstObject = page->objects.size();
    for (const auto& [objectId, at] : r.objects) {
      auto o = objects_.find(objectId);
      if (o == objects_.end() || o->second.lines.empty()) continue;
      int w = 0;
      for (const auto& l : o->second.lines) w = std::max(w, static_cast<int>(l.size()));
      const int h = static_cast<int>(o->second.lines.size());
      if (w == 0) continue;
      // Lines may differ in length. The bitmap is as wide as the longest, and pixels a shorter
      // line does not reach keep the key colour, which means transparent.
      std::vector<uint32_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h), kSubtitleKeyColour);
      for (int y = 0; y < h; ++y) {
        const auto& l = o->second.lines[static_cast<size_t>(y)];
        for (size_t x = 0; x < l.size(); ++x) {
          auto c = clut.find(l[x]);
          uint32_t v = c != clut.end() ? c->second : (l[x] == 0 ? 0xFF000000u : 0xFFFFFFu);
          rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = v & 0xFF000000u ? kSubtitleKeyColour : v;
        }
      }
      page->images.push_back(BmpImage(rgb, w, h));
      sdk::SubtitleObject obj{};
      obj.id = objectId;
      obj.x = at.first;
      obj.y = at.second;
      obj.width = static_cast<uint16_t>(w);
      obj.height = static_cast<uint16_t>(h);
      obj.depth = static_cast<uint16_t>(r.depth);
      obj.image = page->images.back().data();
      obj.imageSize = static_cast<uint32_t>(page->images.back().size());
      page->objects.push_back(obj);
      // Objects are chained within their region only; previous starts as null for each region, so
      // no chain runs into the next.
      if (previous) previous->next = &page->objects.back();
      previous = &page->objects.back();
    }
    // Points to the first object added for this region, or is null when none could be drawn,
    // rather than to another region's object.
    out.objects = page->objects.size() > firstObject ? &page->objects[firstObject] : nullptr;
    page->regions.push_back(out);
  }
  // Regions are linked after the loop, once their final number is known; the last one keeps a null
  // next.
  for (size_t i = 0; i + 1 < page->regions.size(); ++i) page->regions[i].next = &page->regions[i + 1];
  page->page.regions = page->regions.empty() ? nullptr : page->regions.data();
  latest_ = std::move(page);
}

}  // namespace drivers
