/*
 * Generates small transport streams and checks that teletext pages and DVB subtitles can be read
 * back from them. TextMux describes the services, Generate turns the description into packets, and
 * the decoders pick their data out by PID. Other tests take the Hamming, parity and pixel run
 * coding through both directions without a stream. The last one has ffprobe look at a generated
 * file, as a check independent of the decoders here.
 */
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "drivers/dvb_subtitles.h"
#include "drivers/teletext.h"
#include "drivers/ts_generator.h"
#include "drivers/ts_parser.h"
#include "sarn/run_command.h"
#include "sarn/temp_home.h"
#include "win32/atomic_file.h"

namespace {

using namespace drivers;

constexpr int64_t k0800 = 1714723200;  // 2024-05-03 08:00:00 UTC, a Friday

// Two services let the tests show that each PID carries its own pages. The first event runs from
// 07:50 to 08:20 and the second from 08:20 to 08:50, so at the start time one is running and one
// is coming. ResolvePids must run before the PIDs are read, which is why the tests take them from
// the returned description.
MuxDescription TextMux() {
  MuxDescription m;
  m.name = "Text";
  m.transportStreamId = 0x31;
  m.seed = 9;
  m.durationSeconds = 2.0;
  m.startUtc = k0800;
  m.width = 176;
  m.height = 144;
  ServiceDescription tv;
  tv.serviceId = 0x201;
  tv.name = "Text TV";
  tv.teletext = true;
  tv.subtitles = true;
  tv.events = {{1, k0800 - 600, 1800, "Breakfast", "", "eng"}, {2, k0800 + 1200, 1800, "Weather Watch", "", "eng"}};
  ServiceDescription plain;
  plain.serviceId = 0x202;
  plain.name = "Plain TV";
  plain.teletext = true;
  m.services = {tv, plain};
  std::string msg;
  EXPECT_TRUE(ResolvePids(&m, &msg)) << msg;
  return m;
}

std::string Generate(const MuxDescription& m) {
  std::string ts, error;
  EXPECT_TRUE(GenerateTransportStream(m, &ts, &error)) << error;
  return ts;
}

// The page text is one block of 40 characters per row, so row 2 starts at index 80.
std::string Row(const TeletextPage& p, int row) {
  std::string s(reinterpret_cast<const char*>(&p.text[static_cast<size_t>(row * 40)]), 40);
  for (auto& c : s) c = c < 0x20 ? ' ' : c;  // spacing attributes show as blanks
  return s;
}

TEST(TeletextCodingTest, HammingCorrectsOneBitAndParityIsOdd) {
  for (int v = 0; v < 16; ++v) {
    const uint8_t code = Hamming84(v);
    EXPECT_EQ(UnHamming84(code), v);
    for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(UnHamming84(static_cast<uint8_t>(code ^ (1 << bit))), v) << v << " bit " << bit;
    // Flipping bits 0 and 1 must be reported as -1 instead of being corrected to a wrong value.
    EXPECT_EQ(UnHamming84(static_cast<uint8_t>(code ^ 0x03)), -1) << "two bit errors are not corrected";
  }
  for (int c = 0; c < 128; ++c) {
    // The low seven bits keep the character and the top bit makes the number of ones odd: 0x41 has
    // two ones and becomes 0xC1, while 0 becomes 0x80.
    const uint8_t b = OddParity(static_cast<uint8_t>(c));
    EXPECT_EQ(b & 0x7F, c);
    EXPECT_EQ(__builtin_popcount(b) % 2, 1);
  }
}

TEST(TeletextStreamTest, PagesSubPagesHeaderAndLinksComeBackFromTheStream) {
  const MuxDescription m = TextMux();
  const std::string ts = Generate(m);
  const auto& svc = m.services[0];
  TeletextDecoder dec;
  dec.PushTransportStream(reinterpret_cast<const uint8_t*>(ts.data()), ts.size(), svc.teletextPid);
  // Page numbers are written in hex, so page 100 is 0x100. A page without rotation has sub-page 0,
  // and the rotating page counts from 1.
  const std::vector<std::pair<int, int>> expected{{0x100, 0}, {0x101, 1}, {0x101, 2}, {0x101, 3}, {0x200, 0}, {0x300, 0}};
  EXPECT_EQ(dec.Pages(), expected);

  const TeletextPage* index = dec.Find(0x100, 0);
  ASSERT_NE(index, nullptr);
  const std::string header = Row(*index, 0);
  // The expected string is just eight blanks: the first eight columns of the header hold no
  // visible text.
  EXPECT_EQ(header.substr(0, 8), std::string(8, '\0').replace(0, 8, 8, ' '));
  // Twenty-two columns from column 8 end in the middle of the month, which is why May appears as
  // Ma.
  EXPECT_EQ(header.substr(8, 22), "Text TV  100 Fri 03 Ma");
  EXPECT_EQ(header.substr(32, 5), "08:00") << header;
  EXPECT_NE(Row(*index, 2).find("Text TV Text"), std::string::npos);
  EXPECT_NE(Row(*index, 4).find("News ........................ 101"), std::string::npos);
  EXPECT_NE(Row(*index, 24).find("TV Guide"), std::string::npos);
  const std::array<int, 6> links{0x101, 0x200, 0x300, 0x100, 0, 0x100};
  EXPECT_EQ(index->links, links);

  for (int sub = 1; sub <= 3; ++sub) {
    const TeletextPage* news = dec.Find(0x101, sub);
    ASSERT_NE(news, nullptr);
    EXPECT_NE(Row(*news, 2).find("NEWS " + std::to_string(sub) + "/3"), std::string::npos) << Row(*news, 2);
  }
  // The guide lists the running and the coming event, not the one that ended.
  const TeletextPage* guide = dec.Find(0x200, 0);
  ASSERT_NE(guide, nullptr);
  EXPECT_NE(Row(*guide, 4).find("07:50 Breakfast"), std::string::npos) << Row(*guide, 4);
  EXPECT_NE(Row(*guide, 5).find("08:20 Weather Watch"), std::string::npos) << Row(*guide, 5);
  EXPECT_EQ(dec.Find(0x400, 0), nullptr);

  // The other service's PID has its own pages; a PID without teletext gives none.
  TeletextDecoder other, none;
  other.PushTransportStream(reinterpret_cast<const uint8_t*>(ts.data()), ts.size(), m.services[1].teletextPid);
  ASSERT_NE(other.Find(0x100, 0), nullptr);
  EXPECT_EQ(Row(*other.Find(0x100, 0), 0).substr(8, 8), "Plain TV");
  none.PushTransportStream(reinterpret_cast<const uint8_t*>(ts.data()), ts.size(), svc.videoPid);
  EXPECT_EQ(none.PageCount(), 0u);
}

TEST(TeletextStreamTest, NextAndPreviousWalkPagesAndSubPagesRound) {
  const MuxDescription m = TextMux();
  const std::string ts = Generate(m);
  TeletextDecoder dec;
  int page = 0, sub = 0;
  // A decoder that has received no pages has nowhere to go.
  EXPECT_FALSE(dec.Next(&page, &sub));
  dec.PushTransportStream(reinterpret_cast<const uint8_t*>(ts.data()), ts.size(), m.services[0].teletextPid);
  struct Step {
    int page, sub;
    bool next;
    int wantPage, wantSub;
  };
  // From 0/0, which is no page, Next gives the first one. The steps also leave the rotating page
  // after its last sub-page, wrap round at both ends, and enter the rotating page backwards at
  // sub-page 3.
  const Step steps[] = {{0, 0, true, 0x100, 0},     {0x100, 0, true, 0x101, 1}, {0x101, 3, true, 0x200, 0},
                        {0x300, 0, true, 0x100, 0}, {0x100, 0, false, 0x300, 0}, {0x200, 0, false, 0x101, 3},
                        {0x101, 2, false, 0x101, 1}};
  for (const auto& s : steps) {
    // Both variables are input and output, so they are set again for each step.
    page = s.page;
    sub = s.sub;
    ASSERT_TRUE(s.next ? dec.Next(&page, &sub) : dec.Previous(&page, &sub));
    EXPECT_EQ(page, s.wantPage) << std::hex << s.page << "/" << s.sub << (s.next ? " next" : " previous");
    EXPECT_EQ(sub, s.wantSub) << std::hex << s.page << "/" << s.sub;
  }
  // Sub-page 0 of a rotating page is the sub-page that came last.
  ASSERT_NE(dec.Find(0x101, 0), nullptr);
  EXPECT_EQ(dec.Find(0x101, 0)->subPage, 3);
}

TEST(SubtitleCodingTest, PixelLinesRoundTripAtEveryDepth) {
  std::vector<uint8_t> mixed;
  // The lengths lie around the limits of the DVB run codes: 284 is the longest single run at 2
  // bits and 127 at 8 bits, so 300 has to be split. The colours stay below 4 so that the same line
  // fits every depth.
  for (int run : {1, 2, 3, 5, 8, 9, 10, 11, 12, 24, 25, 28, 29, 127, 130, 284, 300}) {
    for (uint8_t c : {uint8_t{0}, uint8_t{1}, uint8_t{3}, uint8_t{2}}) mixed.insert(mixed.end(), static_cast<size_t>(run), c);
  }
  for (int depth : {2, 4, 8}) {
    // A block starts with a byte for the pixel depth, and 0xF0 ends a line. The depth byte is
    // repeated for the second line, which must come out separately.
    std::vector<uint8_t> block{static_cast<uint8_t>(depth == 2 ? 0x10 : depth == 4 ? 0x11 : 0x12)};
    auto line = EncodePixelLine(mixed, depth);
    block.insert(block.end(), line.begin(), line.end());
    block.push_back(0xF0);
    block.push_back(block[0]);
    line = EncodePixelLine({3, 0, 1}, depth);
    block.insert(block.end(), line.begin(), line.end());
    block.push_back(0xF0);
    auto lines = DecodePixelBlock(block.data(), block.size());
    ASSERT_EQ(lines.size(), 2u) << depth;
    EXPECT_EQ(lines[0], mixed) << "depth " << depth;
    EXPECT_EQ(lines[1], (std::vector<uint8_t>{3, 0, 1})) << "depth " << depth;
  }
}

// Runs the subtitle PES packets of a stream through a decoder; the pages it completes, in order.
std::vector<std::shared_ptr<const DecodedSubtitlePage>> SubtitlePages(const std::string& ts, uint16_t pid) {
  std::vector<std::shared_ptr<const DecodedSubtitlePage>> pages;
  SubtitleDecoder dec(pid);
  std::vector<uint8_t> pes;
  // A PES packet is known to be complete only when the next one begins, so the bytes collected so
  // far are pushed at that point. A page is kept only when the decoder reports that one was
  // completed.
  auto flush = [&] {
    if (!pes.empty() && dec.PushPes(pes.data(), pes.size())) pages.push_back(dec.Latest());
    pes.clear();
  };
  for (size_t off = 0; off + 188 <= ts.size(); off += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + off);
    // The PID is 13 bits long: the low five bits of byte 1 and all of byte 2.
    if (((p[1] & 0x1F) << 8 | p[2]) != pid) continue;
    // The payload follows the 4-byte header and, if flagged, the adaptation field with its length
    // byte. A length of 10 gives 4 + 1 + 10 = 15.
    size_t pos = 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
    // This bit marks the start of a new PES packet, so the previous one is pushed before any new
    // bytes are added.
    if (p[1] & 0x40) flush();
    pes.insert(pes.end(), p + pos, p + 188);
  }
  // The last packet has no successor to trigger its push.
  flush();
  return pages;
}

TEST(SubtitleStreamTest, CaptionsComeBackAsBitmapsInThePageLayout) {
  MuxDescription m = TextMux();
  // Three seconds give three captions, one for each pixel depth checked below.
  m.durationSeconds = 3.0;
  const std::string ts = Generate(m);
  const auto& svc = m.services[0];
  const auto pages = SubtitlePages(ts, svc.subtitlePid);
  ASSERT_EQ(pages.size(), 6u);  // a caption and its clearing page each second
  for (size_t i = 0; i < pages.size(); ++i) {
    const sdk::SubtitlePage& page = pages[i]->page;
    EXPECT_EQ(page.displayWidth, 720);
    EXPECT_EQ(page.displayHeight, 576);
    if (i % 2) {
      EXPECT_EQ(page.regions, nullptr) << "page " << i << " clears the caption";
      continue;
    }
    ASSERT_NE(page.regions, nullptr);
    const sdk::SubtitleRegion& region = *page.regions;
    EXPECT_EQ(region.next, nullptr);
    const int depths[] = {2, 4, 8};
    // Captions are at the even indexes, so pages 0, 2 and 4 have depths 2, 4 and 8.
    EXPECT_EQ(region.depth, depths[i / 2]);
    ASSERT_NE(region.objects, nullptr);
    const sdk::SubtitleObject& obj = *region.objects;
    const std::string caption = SubtitleCaption(svc, static_cast<int>(i));
    // Each character is 12 pixels wide and the box adds 8: ten characters give 128, and centring
    // that in 720 puts x at 296.
    EXPECT_EQ(obj.width, 12 * caption.size() + 8);
    EXPECT_EQ(obj.height, 22);
    EXPECT_EQ(region.x, (720 - obj.width) / 2);
    EXPECT_EQ(region.y, 500);
    EXPECT_EQ(obj.next, nullptr);
    // A BMP file image: header, 24-bit rows bottom-up; the box black, the text white.
    ASSERT_NE(obj.image, nullptr);
    const uint8_t* bmp = obj.image;
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    uint32_t size, offset, width, height;
    uint16_t bits;
    // The header fields are copied out because they are not aligned for direct access. BMP stores
    // them little-endian, so the copies rely on a host with the same byte order.
    std::memcpy(&size, bmp + 2, 4);
    std::memcpy(&offset, bmp + 10, 4);
    std::memcpy(&width, bmp + 18, 4);
    std::memcpy(&height, bmp + 22, 4);
    std::memcpy(&bits, bmp + 28, 2);
    EXPECT_EQ(size, obj.imageSize);
    EXPECT_EQ(offset, 54u);
    EXPECT_EQ(width, obj.width);
    EXPECT_EQ(height, obj.height);
    EXPECT_EQ(bits, 24);
    // BMP rows are padded to a multiple of 4 bytes: 10 pixels take 30 bytes and are stored in 32.
    const size_t stride = (width * 3 + 3) / 4 * 4;
    auto pixel = [&](int x, int y) {
      // The last stored row is the top one, so y = 0 is read from row height - 1. The bytes are in
      // the order blue, green, red.
      const uint8_t* px = bmp + 54 + stride * (height - 1 - static_cast<size_t>(y)) + 3 * static_cast<size_t>(x);
      return static_cast<uint32_t>(px[2] << 16 | px[1] << 8 | px[0]);
    };
    EXPECT_EQ(pixel(0, 0), 0x101010u) << "box corner";
    int white = 0;
    for (int y = 0; y < obj.height; ++y)
      for (int x = 0; x < obj.width; ++x) white += pixel(x, y) == 0xEBEBEBu;
    EXPECT_GT(white, 40) << "the caption's letters";
  }
}

using TextFileTest = sarn::test::HomeTest;
using sarn::test::RunCommand;

TEST_F(TextFileTest, FfprobeSeesTeletextAndSubtitleStreams) {
  // A missing ffprobe fails the test instead of skipping it.
  ASSERT_TRUE(sarn::test::ToolInstalled("ffprobe"));
  int status = 0;
  const std::string path = home_.File("text.ts");
  ASSERT_TRUE(win32::WriteFileAtomic(path, Generate(TextMux())));
  // Error output is merged into the text, so a failed run shows its reason in the message below.
  std::string out = RunCommand("ffprobe -v error -show_streams -of compact '" + path + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("codec_name=dvb_teletext"), std::string::npos) << out;
  EXPECT_NE(out.find("codec_name=dvb_subtitle"), std::string::npos) << out;
  EXPECT_NE(out.find("tag:language=eng"), std::string::npos) << out;
}

}  // namespace
