/*
 * Checks the way from a glyph bitmap to coloured cells. ReadBmpFile unpacks a BMP file into 32-bit
 * pixels, CTeletextFont turns those into run lists, and CTeletextPage loads a page file and draws
 * its cells with the font. The early tests take one stage at a time, on files assembled by Bmp or
 * a glyph sheet inked in memory through Picture. Drawing goes to a Canvas, whose DIB is read back
 * pixel by pixel. The last test joins the stages and compares the result with a stored PNG per
 * language.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/display.h"
#include "gdi/gdi.h"
#include "page_builder.h"
#include "viewer/TeletextFont.h"
#include "viewer/TeletextPage.h"

namespace {

using norvue::GlyphPicture;
using norvue::ReadBmpFile;
using norvue::test::PageBytes;
using norvue::test::WritePage;

constexpr uint32_t W = 0xFFFFFFFFu;  // paper
constexpr uint32_t K = 0xFF000000u;  // ink

// A BMP file of the given header fields, palette and pixel bytes.
std::string Bmp(int width, int height, int bits, const std::vector<uint32_t>& palette, const std::string& pixels,
                uint32_t compression = 0, int offBitsDelta = 0, uint32_t colours = 0) {
  std::string f;
  // Writes the lowest byte first, whatever the host's byte order. A negative argument wraps to
  // uint32_t, so a height of -1 is stored as FF FF FF FF.
  auto put = [&f](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // Pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per palette entry:
  // two entries give 62. offBitsDelta changes only the offset written in the header, so -4 claims
  // 58 while the pixels stay at 62.
  const uint32_t off = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
  f += "BM";
  put(off + static_cast<uint32_t>(pixels.size()), 4), put(0, 4), put(off + offBitsDelta, 4);
  put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(bits, 2), put(compression, 4);
  put(static_cast<uint32_t>(pixels.size()), 4), put(0, 4), put(0, 4), put(colours ? colours : palette.size(), 4),
      put(0, 4);
  for (uint32_t c : palette) put(c, 4);
  return f + pixels;
}

class GlyphFont : public sarn::test::HomeTest {};

TEST_F(GlyphFont, ReadsPalettePicturesAndTrueColourBottomUp) {
  // 4-bit, 3 x 2: top row 0 1 2, bottom row 2 1 0; rows padded to 4 bytes.
  std::string four("\x21\x00\x00\x00\x01\x20\x00\x00", 8);
  // The first stored row is the bottom one: 21 00 holds indices 2 1 0, then 01 20 holds 0 1 2. The
  // string is built with an explicit length because it contains zero bytes.
  home_.Write("four.bmp", Bmp(3, 2, 4, {0x000000, 0xFF0000, 0x00FF00}, four));
  GlyphPicture pic;
  std::string error;
  ASSERT_TRUE(ReadBmpFile("C:\\four.bmp", &pic, &error)) << error;
  EXPECT_EQ(error, "OK");
  ASSERT_EQ(pic.width, 3);
  ASSERT_EQ(pic.height, 2);
  EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000,
                                               0xFF000000}));
  // 24-bit, 2 x 1: blue, green, red bytes.
  std::string rgb("\x01\x02\x03\xFF\xFF\xFF\x00\x00", 8);
  home_.Write("rgb.bmp", Bmp(2, 1, 24, {}, rgb));
  ASSERT_TRUE(ReadBmpFile("C:\\rgb.bmp", &pic, &error)) << error;
  EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{0xFF030201, W}));
}

TEST_F(GlyphFont, BadPicturesAreRefusedWithTheirText) {
  const std::string row(4, '\0');
  // The 62-byte PK file is long enough for both headers, so it fails on its signature, while 30
  // bytes end inside the info header and give a read error. The 4 x 4 case needs 4 rows of 12
  // bytes and has 4 bytes in all.
  const struct {
    const char* what;
    std::string file;
    std::string text;
  } cases[] = {
      {"not a BMP", "PK" + std::string(60, '\0'), "Not a valid BMP File"},
      {"cut in the header", Bmp(1, 1, 24, {}, row).substr(0, 30), "Read Error!"},
      {"compressed", Bmp(1, 1, 8, {0, 0xFFFFFF}, row, 1), "This is a compressed file."},
      {"bits before the palette ends", Bmp(1, 1, 8, {0, 0xFFFFFF}, row, 0, -4), "Corrupt palette"},
      {"more colours than the depth holds", Bmp(1, 1, 1, {0, 0xFFFFFF}, row, 0, 0, 3), "Corrupt palette"},
      {"cut in the pixels", Bmp(4, 4, 24, {}, row), "Read Error!"},
      {"zero width", Bmp(0, 1, 24, {}, row), "Not a valid BMP File"},
      {"a width no glyph picture has", Bmp(1 << 30, 1, 24, {}, row), "Not a valid BMP File"},
      {"negative height", Bmp(1, -1, 24, {}, row), "Not a valid BMP File"},
      {"16 bits", Bmp(1, 1, 16, {}, row), "Not a valid BMP File"},
  };
  for (const auto& c : cases) {
    home_.Write("bad.bmp", c.file);
    GlyphPicture pic;
    std::string error;
    EXPECT_FALSE(ReadBmpFile("C:\\bad.bmp", &pic, &error)) << c.what;
    EXPECT_EQ(error, c.text) << c.what;
    EXPECT_TRUE(pic.pixels.empty()) << c.what;
  }
  GlyphPicture pic;
  std::string error;
  EXPECT_FALSE(ReadBmpFile("C:\\missing.b", &pic, &error));
  EXPECT_EQ(error, "Can't open file for reading :\nC:\\missing.b");
}

// A 320 x 96 picture, all paper, with ink set by callers.
struct Picture {
  std::vector<uint32_t> px = std::vector<uint32_t>(320 * 96, W);
  // Glyphs lie 32 to a row in 10 x 12 cells. 'A' is 65, so row 2, column 1: its pixel (2, 0) lands
  // at x 12, y 24, index 24 * 320 + 12 = 7692. Nothing is range-checked; x must stay below 10 and
  // y below 12.
  void Ink(int glyph, int x, int y) { px[size_t((glyph / 32) * 12 + y) * 320 + (glyph % 32) * 10 + x] = K; }
};

TEST(GlyphRunLists, RowsWithInkBecomeRunsAndSkips) {
  Picture pic;
  // Glyph 'A': row 0 columns 2-3; row 1 columns 0 and 8-9; row 4 column 5.
  pic.Ink('A', 2, 0), pic.Ink('A', 3, 0);
  pic.Ink('A', 0, 1), pic.Ink('A', 8, 1), pic.Ink('A', 9, 1);
  pic.Ink('A', 5, 4);
  // Glyph 'B': first ink on row 3.
  pic.Ink('B', 1, 3);
  CTeletextFont font(pic.px.data(), 320, 96);
  EXPECT_EQ(font.CellWidth(), 10);
  EXPECT_EQ(font.CellHeight(), 12);
  // Ink columns come in pairs, first and last inclusive. A byte with the top bit set moves down by
  // its low 7 bits, and 0xFF ends the list. Here 2 3 is row 0, 0x81 steps to row 1 for 0 0 and 8
  // 9, and 0x83 goes on to row 4 for 5 5.
  const BYTE* a = font.RunList('A');
  EXPECT_EQ(std::vector<BYTE>(a, a + 10), (std::vector<BYTE>{2, 3, 0x81, 0, 0, 8, 9, 0x83, 5, 5}));
  EXPECT_EQ(a[10], 0xFF);
  const BYTE* b = font.RunList('B');
  EXPECT_EQ(std::vector<BYTE>(b, b + 4), (std::vector<BYTE>{0x83, 1, 1, 0xFF}));
  EXPECT_EQ(font.RunList(' ')[0], 0xFF);

  CTeletextFont empty(nullptr, 0, 0);
  for (int g = 0; g < 256; ++g) EXPECT_EQ(empty.RunList(g)[0], 0xFF);
}

// Draws with the font into a 32-bit DIB and reads the pixels back.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so that y * w_ + x in At counts rows from the top.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bmp_);
  }
  ~Canvas() {
    // The bitmap must leave the DC before it is deleted, as GDI does not delete a bitmap that is
    // still selected.
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  uint32_t At(int x, int y) const { return bits_[size_t(y) * w_ + x] & 0xFFFFFF; }
  // One character row of a cell as '#' (colour ink) and '.' (anything else).
  std::string Row(int x0, int y, int n, uint32_t ink) const {
    std::string s;
    for (int x = x0; x < x0 + n; ++x) s += At(x, y) == ink ? '#' : '.';
    return s;
  }
  gdi::Frame Frame() const {
    gdi::Frame f;
    f.width = w_, f.height = h_;
    f.pixels.resize(size_t(w_) * h_);
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = bits_[i] & 0xFFFFFF;
    return f;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bmp_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

constexpr uint32_t kYellow = 0xFFFF00, kBlue = 0x0000FF;

TEST(GlyphDrawing, RunsLandOnePixelLeftAndModesChangeThem) {
  Picture pic;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 10; ++x) pic.Ink(0xBF, x, y);  // the full mosaic
  for (int y = 0; y < 12; ++y) pic.Ink('I', 0, y), pic.Ink('I', 9, y);
  for (int x = 2; x < 5; ++x) pic.Ink('T', x, 1), pic.Ink('T', x, 8);
  CTeletextFont font(pic.px.data(), 320, 96);
  Canvas c(60, 48);

  // Cell 1 starts at x 10, but its ink is drawn one pixel to the left: glyph column 0 lands on x 9
  // and column 9 on x 18, which leaves x 19 as background.
  font.DrawChar(c.dc(), 3, 4, 1, 0, 'I', 0, TRUE);
  EXPECT_EQ(c.Row(9, 5, 12, kYellow), "#........#..");  // column 0 over the cell before, never column 9
  EXPECT_EQ(c.At(19, 5), kBlue);

  // The view starts at x 20, which is glyph column 1 after the shift. Separation blanks columns 4
  // and 9 and rows 3, 7 and 11, parting the block into 2 x 3 pieces.
  font.DrawChar(c.dc(), 3, 4, 2, 0, 0xBF, 4, TRUE);  // separated
  std::string rows;
  for (int y = 0; y < 12; ++y) rows += c.Row(20, y, 10, kYellow) + "\n";
  EXPECT_EQ(rows,
            "###.####..\n###.####..\n###.####..\n..........\n###.####..\n###.####..\n"
            "###.####..\n..........\n###.####..\n###.####..\n###.####..\n..........\n");

  font.DrawChar(c.dc(), 3, 4, 3, 0, 0xBF, 4 | 1, TRUE);  // double height wins: contiguous
  EXPECT_EQ(c.Row(29, 3, 11, kYellow), "##########.");

  // Double height of 'T' (rows 1 and 8): the upper half shows row 1 twice, the lower half row 8.
  font.DrawChar(c.dc(), 3, 4, 0, 2, 'T', 1, TRUE);
  font.DrawChar(c.dc(), 3, 4, 0, 3, 'T', 2, TRUE);
  std::string upper, lower;
  for (int y = 0; y < 12; ++y) upper += c.Row(0, 24 + y, 10, kYellow).substr(1, 3) == "###" ? 'T' : '.';
  for (int y = 0; y < 12; ++y) lower += c.Row(0, 36 + y, 10, kYellow).substr(1, 3) == "###" ? 'T' : '.';
  EXPECT_EQ(upper, "..TT........");
  EXPECT_EQ(lower, "....TT......");

  font.DrawChar(c.dc(), 3, 4, 4, 1, 'I', 0, FALSE);  // background only
  EXPECT_EQ(c.Row(39, 17, 12, kYellow), "............");
}

// Without a glyph picture (a missing or bad glyph file) the page still shows its colours.
TEST(GlyphDrawing, WithoutAPictureCellsShowTheirBackgroundColours) {
  for (int width : {0, 320 * 20}) {  // no picture; cells too large to encode
    std::vector<uint32_t> px(size_t(width) * 8, 0);
    // 6400 x 8 pixels make cells 200 wide, and a column of 128 or more would carry the top bit
    // that marks a row skip. The font is then expected to fall back to 10 x 12 cells.
    CTeletextFont font(width ? px.data() : nullptr, width, width ? 8 : 0);
    EXPECT_EQ(font.CellWidth(), 10) << width;
    EXPECT_EQ(font.CellHeight(), 12) << width;
    CTeletextPage page(&font);
    // Cell 41 is row 1, column 1, covering x 10 to 19 and y 12 to 23. The colour byte has the
    // background in its high four bits and the ink in its low four. Cell 999 is the last, at the
    // bottom right.
    page.m_chars[41] = 'A';
    page.m_colours[41] = 0x43;  // yellow on blue
    page.m_colours[999] = 0x10;  // red background
    Canvas c(400, 300);
    page.Draw(c.dc(), 0, 1000, FALSE);
    EXPECT_EQ(c.At(10, 12), kBlue) << width;
    EXPECT_EQ(c.At(19, 23), kBlue) << width;
    EXPECT_EQ(c.At(20, 12), 0u) << width;
    EXPECT_EQ(c.At(399, 299), 0xFF0000u) << width;
  }
}

TEST(GlyphDrawing, FlashingCellsBlinkFromOneDrawToTheNextAndConcealedNeverShow) {
  Picture pic;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 10; ++x) pic.Ink('F', x, y);
  CTeletextFont font(pic.px.data(), 320, 96);
  CTeletextPage page(&font);
  // Three neighbours on row 1, plain, flashing and concealed, are sampled at x 5, 15 and 25. The
  // page keeps the flash phase between draws, so the expectations depend on the order of the Draw
  // calls: shown, hidden, shown.
  page.m_chars[40] = page.m_chars[41] = page.m_chars[42] = 'F';
  page.m_colours[40] = page.m_colours[41] = page.m_colours[42] = 0x03;
  page.m_attrs[41] = TTX_ATTR_FLASH;
  page.m_attrs[42] = TTX_ATTR_CONCEAL;
  Canvas c(400, 300);
  page.Draw(c.dc(), 0, 1000, FALSE);
  EXPECT_EQ(c.At(5, 17), kYellow);
  EXPECT_EQ(c.At(15, 17), kYellow);
  EXPECT_EQ(c.At(25, 17), 0u);
  page.Draw(c.dc(), 0, 1000, FALSE);
  EXPECT_EQ(c.At(15, 17), 0u);
  page.Draw(c.dc(), 0, 1000, TRUE);  // clock-only still blinks flashing cells
  EXPECT_EQ(c.At(15, 17), kYellow);

  // The concealed cell's background is colour 0, so it takes the replacement for black. Red and
  // blue are equal, so the value reads the same as a COLORREF and as a DIB pixel.
  font.SetBlackColour(RGB(16, 0, 16));
  page.Draw(c.dc(), 0, 1000, FALSE);
  EXPECT_EQ(c.At(25, 17), 0x100010u);
}

// A page that uses every kind of cell, drawn with each language's glyph file.
PageBytes SamplePage() {
  PageBytes p;
  p.Option(0).Text(0, 12, "SARNOVITE 100 Fri").Text(0, 32, "21:05:09");
  p.Codes(2, 0, {0x0D, 0x03}).Text(2, 2, "TELETEXT  Nachrichten");
  p.Text(4, 1, "Abc xyz 0123456789 !\"%&'()*+,-./:;<=>?");
  // Teletext's national character sets differ at these codes, so this row depends on the glyph
  // file in use.
  p.Codes(5, 0, {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E});
  p.Codes(7, 0, {0x11, 0x20, 0x21, 0x22, 0x23, 0x2F, 0x3F, 0x60, 0x6F, 0x7F, 0x1A, 0x3F, 0x7F, 0x25, 0x19, 0x35});
  p.Codes(9, 0, {0x01, 0x1D, 0x07, 'R', 'e', 'd', ' ', 0x1C, 0x02, 'G', 'r', 'e', 'e', 'n', 0x04, 'B', 'l', 'u',
                 'e', 0x05, 'M', 'a', 'g', 0x06, 'C', 'y', 'a', 'n'});
  // Raw adds no parity bit, unlike Text and Codes, so this 0x00 reaches the decoder with wrong
  // parity.
  p.Text(11, 1, "See page 234 and 567.").Raw(11, 30, 0x00);
  return p;
}

class GlyphPictures : public sarn::test::HomeTest {};

TEST_F(GlyphPictures, ADecodedPageInEachLanguageLooksAsItsPicture) {
  const char* languages[] = {"English", "German", "Swedish", "Turkish"};
  for (const char* language : languages) {
    SCOPED_TRACE(language);
    GlyphPicture pic;
    std::string error;
    std::ifstream in(std::string(SARN_RESOURCE_DIR) + "/home/" + language + ".b", std::ios::binary);
    home_.Write(std::string(language) + ".b", std::string(std::istreambuf_iterator<char>(in), {}));
    std::string glyphs = std::string("C:\\") + language + ".b";
    ASSERT_TRUE(ReadBmpFile(glyphs.c_str(), &pic, &error)) << error;
    ASSERT_EQ(pic.width, 320);
    ASSERT_EQ(pic.height, 96);
    CTeletextFont font(pic.pixels.data(), pic.width, pic.height);
    CTeletextPage page(&font);
    std::string path = WritePage(home_, "100_00.dat", SamplePage());
    ASSERT_EQ(page.LoadPageFile(path.c_str()), 1);
    Canvas c(400, 300);
    page.Draw(c.dc(), 0, 1000, FALSE);
    gdi::Frame frame = c.Frame();
    std::string expected = std::string(SARN_FIXTURE_DIR) + "/page-" + language + ".png";
    // A value starting with 1 makes the drawn pictures replace the expected ones, and nothing is
    // compared.
    const char* update = std::getenv("SARN_UPDATE_PICTURES");
    if (update && *update == '1') {
      ASSERT_TRUE(display::SavePng(frame, expected));
      continue;
    }
    gdi::Frame want;
    ASSERT_TRUE(display::LoadPng(expected, &want)) << expected;
    ASSERT_EQ(want.width, 400);
    ASSERT_EQ(want.height, 300);
    int differ = 0;
    for (size_t i = 0; i < want.pixels.size(); ++i) differ += want.pixels[i] != frame.pixels[i];
    if (differ) display::SavePng(frame, home_.File(std::string(language) + "-actual.png"));
    EXPECT_EQ(differ, 0) << "the picture made is in " << home_.File(std::string(language) + "-actual.png");
  }
}

}  // namespace
