// Snapshots: the live picture of each decoder kind written as a BMP file
// that reads back at the size the setting asks for; the kind without a grab
// shows its pages instead; the BMP writer's files for bitmaps of each depth.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "channel_air_fixture.h"
#include "codecs/codec_ids.h"
#include "com/proppage.h"
#include "gdi/image.h"
#include "gdi/objects.h"
#include "sarn/temp_home.h"

namespace {

// The file's header fields and the picture's size as a BMP reader sees them.
struct BmpFacts {
  bool magic = false;
  uint32_t fileSize = 0, bitsOffset = 0;
  int width = 0, height = 0, bits = 0;
  size_t bytes = 0;
  bool decodes = false;
};

BmpFacts ReadFacts(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  BmpFacts f;
  f.bytes = b.size();
  // The fixed part of a BMP is 54 bytes: 14 of file header and 40 of info header. A shorter or
  // absent file returns here with only its byte count set, so the later checks fail instead of the
  // copies below reading past the end.
  if (b.size() < 54) return f;
  f.magic = b[0] == 'B' && b[1] == 'M';
  // Copied byte by byte because the fields at offsets 2 and 10 are not aligned for a 32-bit read.
  std::memcpy(&f.fileSize, &b[2], 4);
  std::memcpy(&f.bitsOffset, &b[10], 4);
  BITMAPINFOHEADER h;
  std::memcpy(&h, &b[14], sizeof h);
  f.width = h.biWidth;
  f.height = h.biHeight;
  f.bits = h.biBitCount;
  gdi::BmpImage image;
  // A negative height in the header marks rows stored top down, so the decoded height is compared
  // with its absolute value.
  f.decodes = gdi::DecodeBmp(b, &image) && image.width == f.width && image.height == std::abs(f.height);
  return f;
}

class SnapshotAirTest : public devicetest::ChannelAirTest {};

TEST_F(SnapshotAirTest, TheLivePictureReadsBackAtTheSizeAsked) {
  struct Size {
    int width, height;
  };
  struct Case {
    // The kind goes to StartReceiver and the mode to SetSnapshotSizeMode. In mode 2 the aspect
    // code decides: for a 720 by 576 picture, code 3 expects 1024 by 576 and another code 720 by
    // 540. Kind 5 with code 3 expects 1024 by 576 whatever the picture's height.
    int kind, mode;
    // The size expected from the picture's own width, height and aspect code.
    Size (*expected)(int w, int h, int aspect);
  } cases[] = {
      {2, 1, [](int w, int h, int) { return Size{w, h}; }},
      {2, 0, [](int w, int h, int) { return Size{w, h}; }},  // the size last read from the splitter
      {2, 2, [](int w, int h, int a) { return a == 3 ? Size{h * 16 / 9, h} : Size{w, w * 3 / 4}; }},
      {4, 1, [](int w, int h, int) { return Size{w, h}; }},
      {5, 1, [](int w, int h, int) { return Size{w, h}; }},
      {5, 2, [](int w, int, int a) { return a == 3 ? Size{1024, 576} : Size{w, w * 3 / 4}; }},
  };
  const std::string file = home_.Path() + "/snap.bmp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SCOPED_TRACE(c.mode);
    // Each case writes the same name, so a file left by the case before could pass for this one's.
    std::filesystem::remove(file);
    auto graph = StartReceiver(devicetest::kHybridRow, c.kind);
    GraphProgram program;
    PlayLive(*graph, "Valley One", &program);
    if (HasFatalFailure()) return;
    int w = 0, h = 0, aspect = 0;
    // The expected size is worked out from what the graph reports, so the test holds no fixed
    // picture size. A width of zero would mean no picture has been measured yet.
    graph->GetVideoInfo(&w, &h, &aspect);
    ASSERT_GT(w, 0);
    graph->SetSnapshotSizeMode(c.mode);
    ASSERT_EQ(graph->SaveSnapshot("C:\\snap.bmp"), 1);
    const BmpFacts f = ReadFacts(file);
    const Size want = c.expected(w, h, aspect);
    EXPECT_TRUE(f.magic);
    EXPECT_EQ(f.fileSize, f.bytes) << "the header's size is the file's";
    EXPECT_EQ(f.bitsOffset, 54u) << "no colour table before the rows of a true-colour picture";
    EXPECT_EQ(f.width, want.width);
    EXPECT_EQ(f.height, want.height);
    EXPECT_TRUE(f.decodes);
    graph->Stop();
  }
}

TEST_F(SnapshotAirTest, TheDecoderWithoutAGrabShowsItsPagesAndWritesNoFile) {
  // The record of property frames outlives a single graph; it is emptied so that the count of one
  // below covers this snapshot alone.
  com::ClearPropertyFrameCalls();
  auto graph = StartReceiver(devicetest::kHybridRow, 1);
  GraphProgram program;
  PlayLive(*graph, "Valley One", &program);
  if (HasFatalFailure()) return;
  // The result is 1 here too, though no file is written: the return value does not tell a saved
  // picture from shown pages.
  EXPECT_EQ(graph->SaveSnapshot("C:\\snap.bmp"), 1);
  const auto calls = com::PropertyFrameCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].owner, sink_);
  EXPECT_EQ(calls[0].caption, L"Filter");
  EXPECT_EQ(calls[0].pages, std::vector<GUID>{CLSID_DecoderKind1VideoPage});
  EXPECT_FALSE(std::filesystem::exists(home_.Path() + "/snap.bmp"));
  graph->Stop();

  CTunerGraph unstarted;
  EXPECT_EQ(unstarted.SaveSnapshot("C:\\snap.bmp"), 0) << "no video decoder";
}

class BitmapFileTest : public sarn::test::HomeTest {
 protected:
  // The display depth is global. Restoring it here also covers a failed ASSERT that leaves the
  // loop before its own reset.
  void TearDown() override { gdi::SetDisplayDepth(32); }
};

TEST_F(BitmapFileTest, FilesOfEachDepthCarryTheirColourTableAndRowsWhereTheHeaderSays) {
  struct Case {
    const char* name;
    HBITMAP (*make)(HDC display);
    int bits;           // as written
    uint32_t offset;    // where the rows begin
  } cases[] = {
      {"1 bit", [](HDC) { return CreateBitmap(37, 11, 1, 1, nullptr); }, 1, 54 + 2 * 4},
      {"8 bits",
       [](HDC display) {
         // BITMAPINFO itself has room for one colour, so the buffer is sized for the header and
         // 256 entries of 4 bytes. Its zero fill leaves the compression at BI_RGB and biClrUsed at
         // 0, which for 8 bits means the full table.
         std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * 4);
         auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
         h->biSize = sizeof *h;
         h->biWidth = 37;
         h->biHeight = 11;
         h->biPlanes = 1;
         h->biBitCount = 8;
         void* bits = nullptr;
         return CreateDIBSection(display, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr,
                                 0);
       },
       8, 54 + 256 * 4},
      {"32 bits", [](HDC display) { return CreateCompatibleBitmap(display, 37, 11); }, 32, 54},
      // A 16-bit display: no 65536-entry table; rows the bitmap can give.
      {"16-bit display",
       [](HDC) {
         // The DC passed in was created before the depth changed, so this case opens its own. The
         // bitmap stays valid after that DC is deleted.
         gdi::SetDisplayDepth(16);
         HDC sixteen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
         HBITMAP b = CreateCompatibleBitmap(sixteen, 37, 11);
         DeleteDC(sixteen);
         return b;
       },
       32, 54},
  };
  const std::string file = home_.Path() + "/written.bmp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bitmap = c.make(display);
    ASSERT_TRUE(bitmap);
    BITMAPINFO* info = CTunerGraph::CreateBitmapInfo(bitmap);
    ASSERT_TRUE(info);
    CTunerGraph::WriteBitmapFile("C:\\written.bmp", info, bitmap, display);
    // The info block comes from CreateBitmapInfo as a byte array owned by the caller, hence the
    // cast back before delete[].
    delete[] reinterpret_cast<BYTE*>(info);
    const BmpFacts f = ReadFacts(file);
    EXPECT_TRUE(f.magic);
    EXPECT_EQ(f.bits, c.bits);
    EXPECT_EQ(f.bitsOffset, c.offset);
    EXPECT_EQ(f.fileSize, f.bytes);
    // Rows are padded to whole 32-bit words: 37 pixels take 8 bytes at 1 bit, 40 at 8 bits and 148
    // at 32 bits. The 1-bit file is thus 62 + 8 * 11 = 150 bytes long.
    const uint32_t rowBytes = ((37 * c.bits + 31) / 32) * 4;
    EXPECT_EQ(f.bytes, c.offset + rowBytes * 11) << "rows end the file";
    EXPECT_EQ(f.width, 37);
    EXPECT_EQ(f.height, 11);
    EXPECT_TRUE(f.decodes);
    DeleteObject(bitmap);
    DeleteDC(display);
    // The next case opens its display at the top of the loop and must find 32 bits again.
    gdi::SetDisplayDepth(32);
  }
}

}  // namespace
