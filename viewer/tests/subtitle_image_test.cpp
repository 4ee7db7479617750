/*
 * Tests how a page bitmap becomes a BMP image, in a memory buffer or in a file.
 * MakeSubtitleBitmapInfo derives the format from the bitmap; CopySubtitleImage then writes
 * headers, colour table and pixels and returns the bytes used, or 0 if they do not fit. The
 * subtitle image measures 400 by 300 even for a smaller bitmap, while ExportBitmapFile keeps the
 * bitmap's own size. PageBitmap supplies the pictures, and the results are checked byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/gdi.h"
#include "sarn/temp_home.h"
#include "viewer/SubtitleImage.h"
#include "win32/handle.h"
#include "win32/named.h"

namespace {

using namespace norvue;

// BMP numbers are little-endian and lie at offsets such as 2 and 10, so they are put together from
// bytes, not read through a cast pointer. The last byte is widened first, as shifting an int by 24
// could reach the sign bit.
uint32_t U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// A bitmap of the display's depth, filled with one colour and a white dot at (1, 0).
struct PageBitmap {
  // depth 1: a monochrome bitmap; else one compatible with the display.
  explicit PageBitmap(int depth, int w = 400, int h = 300) {
    screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from screen, not from dc: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would be monochrome too.
    bmp = depth == 1 ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
    old = SelectObject(dc, bmp);
    RECT all{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(kSubtitleTransparent);
    FillRect(dc, &all, b);
    DeleteObject(b);
    SetPixel(dc, 1, 0, RGB(255, 255, 255));
  }
  ~PageBitmap() {
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    DeleteDC(screen);
  }
  HDC screen, dc;
  HBITMAP bmp;
  HGDIOBJ old;
};

// At 32 bits a row takes 1600 bytes, and 54 + 300 * 1600 = 480054. At 1 bit the 50 bytes of a row
// are padded to 52, and with two table entries of 4 bytes the size is 54 + 8 + 300 * 52 = 15662.
TEST(SubtitleImage, ABmpFileOfTheDisplaysDepth) {
  const struct {
    int display, bits, colours;
    uint32_t fileSize;
  } cases[] = {
      {32, 32, 0, 480054},
      {1, 1, 2, 15662},
  };
  std::vector<BYTE> memory(kSubtitleMemoryBytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    PageBitmap page(c.display);
    SubtitleBitmapInfo info = MakeSubtitleBitmapInfo(page.bmp);
    EXPECT_EQ(info.header.biBitCount, c.bits);
    ASSERT_EQ(info.colours.size(), size_t(c.colours));
    ASSERT_EQ(CopySubtitleImage(info, page.bmp, page.dc, memory.data(), memory.size()), c.fileSize);
    const BYTE* m = memory.data();
    EXPECT_EQ(m[0], 'B');
    EXPECT_EQ(m[1], 'M');
    EXPECT_EQ(U32(m + 2), c.fileSize);
    EXPECT_EQ(U32(m + 10), 54u + 4 * c.colours);
    EXPECT_EQ(U32(m + 14), 40u);
    EXPECT_EQ(U32(m + 18), 400u);
    EXPECT_EQ(U32(m + 22), 300u);
    EXPECT_EQ(m[28], c.bits);
    EXPECT_EQ(U32(m + 46), uint32_t(c.colours));
    // The last stored row is the top row: pixel 0 transparent, pixel 1 white.
    const uint32_t rowBytes = ((400 * c.bits + 31) / 32) * 4;
    const BYTE* top = m + U32(m + 10) + rowBytes * 299;
    if (c.bits == 32) {
      // The fourth byte of a 32-bit pixel is no part of the colour and is masked off.
      EXPECT_EQ(U32(top) & 0xFFFFFF, 0x100010u);
      EXPECT_EQ(U32(top + 4) & 0xFFFFFF, 0xFFFFFFu);
    } else {
      const BYTE* table = m + 54;
      EXPECT_EQ(U32(table), 0x100010u);
      EXPECT_EQ(U32(table + 4), 0xFFFFFFu);
    }
  }
}

TEST(SubtitleImage, DepthsRoundUpToABmpDepth) {
  const int cases[][2] = {{1, 1}, {2, 4}, {4, 4}, {8, 8}, {15, 16}, {16, 16}, {24, 24}, {32, 32}, {48, 32}};
  for (const auto& c : cases) EXPECT_EQ(SubtitleBits(c[0]), c[1]) << c[0];
}

TEST(SubtitleImage, AMemoryTooSmallForTheImageIsNotWritten) {
  PageBitmap page(32);
  SubtitleBitmapInfo info = MakeSubtitleBitmapInfo(page.bmp);
  std::vector<BYTE> small(4096, 0xAB);
  EXPECT_EQ(CopySubtitleImage(info, page.bmp, page.dc, small.data(), small.size()), 0u);
  EXPECT_EQ(small[0], 0xAB);
}

TEST(SubtitleImage, ASmallerPageIsFilledWithTheTransparentColour) {
  PageBitmap page(32, 200, 100);
  SubtitleBitmapInfo info = MakeSubtitleBitmapInfo(page.bmp);
  std::vector<BYTE> memory(kSubtitleMemoryBytes);
  ASSERT_EQ(CopySubtitleImage(info, page.bmp, page.dc, memory.data(), memory.size()), 480054u);
  EXPECT_EQ(U32(memory.data() + 54) & 0xFFFFFF, 0x100010u);  // bottom-left, outside the bitmap
}

class SubtitleMemory : public sarn::test::HomeTest {};

TEST_F(SubtitleMemory, AnExistingSmallerMappingIsReportedAsItsSize) {
  // A named mapping that already exists keeps its size, whatever a later caller asks for.
  HANDLE other = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536, kSubtitleMemoryName);
  ASSERT_NE(other, nullptr);
  CSubtitleMemory memory;
  ASSERT_TRUE(memory.Open());
  EXPECT_EQ(memory.Size(), 65536u);
  // The name lives as long as a handle to it is open, so both must be closed before Open can
  // create a mapping of the full size.
  memory.Close();
  CloseHandle(other);
  ASSERT_TRUE(memory.Open());
  EXPECT_EQ(memory.Size(), kSubtitleMemoryBytes);
}

TEST_F(SubtitleMemory, ExportWritesTheBitmapWhole) {
  PageBitmap page(32, 420, 310);
  ASSERT_TRUE(ExportBitmapFile(page.bmp, page.dc, "C:\\picture.bmp"));
  std::string file = home_.Read("picture.bmp");
  ASSERT_EQ(file.size(), 54u + 420 * 4 * 310);
  const BYTE* m = reinterpret_cast<const BYTE*>(file.data());
  EXPECT_EQ(U32(m + 18), 420u);
  EXPECT_EQ(U32(m + 22), 310u);
  EXPECT_FALSE(ExportBitmapFile(page.bmp, page.dc, "C:\\no such folder\\picture.bmp"));
}

}  // namespace
