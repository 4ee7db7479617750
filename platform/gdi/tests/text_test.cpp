// Text metrics of the outline fonts, DrawText's layout by their extents, and how the
// glyphs are drawn: blended against the destination, in their styles and code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fonts/face.h"
#include "gdi/gdi.h"
#include "win32/codepage.h"
#include "win32/debug.h"
#include "win32/metrics.h"

namespace {

// Draws short strings into small in-memory bitmaps and checks the GDI text calls by their numbers
// and by the pixels read back. This fixture keeps an 11-pixel font and a white 120 by 60 bitmap
// selected in one DC, so measuring and drawing go through the same state. Expected pictures are
// often built with TextOut at computed positions and compared with what DrawText left behind.
// Colours, modes and fonts set on the DC stay in force until changed, so a test that draws twice
// calls Clear in between.
class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp_ = CreateBitmap(120, 60, 1, 32, nullptr);
    old_ = SelectObject(dc_, bmp_);
    font_ = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
    oldFont_ = SelectObject(dc_, font_);
    Clear();
  }
  void TearDown() override {
    // The old objects go back into the DC first, because GDI does not properly delete a font or
    // bitmap that is still selected. The DC goes last, since the calls before it need it.
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  void Clear() {
    RECT all{0, 0, 120, 60};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The box around every non-white pixel.
  RECT Ink() {
    // Starts inside out so the first inked pixel sets all four sides. Right and bottom are
    // exclusive: a single pixel at (5, 7) gives {5, 7, 6, 8}. A blank bitmap leaves right at -1,
    // which callers use as the sign of no ink.
    RECT r{1000, 1000, -1, -1};
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x)
        if (GetPixel(dc_, x, y) != RGB(255, 255, 255)) {
          r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  // Flattens the bitmap into 7200 characters, pixel (x, y) at y * 120 + x. Only white or not white
  // is kept, so two equal strings mean the same shape, not the same shades. A fresh DC's white
  // text background does not count as ink.
  std::string Pixels() {
    std::string s;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) s += GetPixel(dc_, x, y) == RGB(255, 255, 255) ? '.' : '#';
    return s;
  }
  // Measures with whatever font and character spacing the DC holds at that moment, so a caller
  // selects its font first. The text must be null-terminated.
  int Width(const char* text) {
    SIZE sz{};
    GetTextExtentPoint32(dc_, text, static_cast<int>(std::strlen(text)), &sz);
    return sz.cx;
  }
  int LineHeight() {
    TEXTMETRIC tm;
    GetTextMetrics(dc_, &tm);
    return tm.tmHeight;
  }
  // Created as the fixture object is built, before SetUp selects into it. GoogleTest builds a new
  // fixture for each test, so attributes left on the DC by one test do not reach the next.
  HDC dc_ = CreateCompatibleDC(nullptr);
  HBITMAP bmp_;
  HFONT font_;
  HGDIOBJ old_, oldFont_;
};

TEST_F(Text, MetricsAndExtentsComeFromTheFont) {
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc_, &tm));
  // Eight points at 96 dpi are 10.67 pixels, rounded to 11: the em the fixture's font asks for.
  // Both layers must therefore arrive at the same line height.
  SIZE du = win32::DialogBaseUnits("MS Shell Dlg", 8);
  EXPECT_EQ(tm.tmHeight, du.cy);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11) << "a negative height is the em";
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << "set for variable pitch";
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  SIZE sz;
  ASSERT_TRUE(GetTextExtentPoint32(dc_, "Channel 12", 10, &sz));
  int sum = 0;
  // Measures each character alone and adds the widths up. The sum matches the whole string only
  // while advances are whole pixels and no pair is kerned.
  for (const char* c = "Channel 12"; *c; ++c) sum += Width(std::string(1, *c).c_str());
  EXPECT_EQ(sz.cx, sum) << "extents add up by character";
  EXPECT_EQ(sz.cy, tm.tmHeight);
  EXPECT_LT(Width("iiii"), Width("WWWW"));
  SetTextCharacterExtra(dc_, 2);
  // The extra space follows each of the ten characters, the last one included: 10 * 2 = 20.
  EXPECT_EQ(Width("Channel 12"), sum + 20);
  SetTextCharacterExtra(dc_, 0);

  HFONT mono = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
  HGDIOBJ old = SelectObject(dc_, mono);
  GetTextMetrics(dc_, &tm);
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_EQ(Width("iiii"), Width("WWWW"));
  EXPECT_EQ(Width("i"), tm.tmAveCharWidth);
  SelectObject(dc_, old);
  DeleteObject(mono);
  int last = 0;
  for (int pt : {6, 9, 10, 12, 14, 20}) {  // every size agrees with the window layer
    SIZE want = win32::DialogBaseUnits("MS Shell Dlg", pt);
    // Adding 36, half of 72, rounds the points to the nearest pixel: 10 points give 996 / 72 = 13,
    // 14 points give 1380 / 72 = 19. The minus sign asks for an em of that size rather than a cell
    // height.
    HFONT f = CreateFont(-((pt * 96 + 36) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");
    old = SelectObject(dc_, f);
    GetTextMetrics(dc_, &tm);
    EXPECT_EQ(tm.tmHeight, want.cy) << pt;
    // The list of sizes must stay in ascending order, as each height is compared with the one
    // before it.
    EXPECT_GT(tm.tmHeight, last) << pt;
    last = tm.tmHeight;
    SelectObject(dc_, old);
    DeleteObject(f);
  }
}

// Runs each case twice: DT_CALCRECT first, to compare the measured box with the expected lines,
// then a real drawing into that same box, compared with TextOut of the one expected line.
TEST_F(Text, DrawTextMeasures) {
  struct Case {
    const char* text;
    const char* fitTo;  // the box is as wide as this text (minus one pixel when less is set), else 100
    bool less;
    UINT flags;
    std::vector<const char*> lines;  // what shows
  } cases[] = {
      {"Hello", nullptr, false, DT_SINGLELINE, {"Hello"}},
      {"The quick brown fox", "The quick brown", true, DT_WORDBREAK, {"The quick", "brown fox"}},
      {"The quick brown fox", "The quick brown fox", false, DT_WORDBREAK, {"The quick brown fox"}},
      {"Unbreakable word", "Unbr", false, DT_WORDBREAK, {"Unbreakable", "word"}},
      {"Sarnovite", "Sa...", false, DT_SINGLELINE | DT_END_ELLIPSIS, {"Sa..."}},
      {"Sarnovite", "Sar...", true, DT_SINGLELINE | DT_END_ELLIPSIS, {"Sa..."}},
      {"Sarnovite", "..", false, DT_SINGLELINE | DT_END_ELLIPSIS, {".."}},
      {"Sarnovite", nullptr, false, DT_SINGLELINE | DT_END_ELLIPSIS, {"Sarnovite"}},
      {"&File", nullptr, false, DT_SINGLELINE, {"File"}},
      {"&File", nullptr, false, DT_SINGLELINE | DT_NOPREFIX, {"&File"}},
      {"Save && quit", nullptr, false, DT_SINGLELINE, {"Save & quit"}},
      {"one\ntwo lines", nullptr, false, 0, {"one", "two lines"}},
      {"one\ntwo", nullptr, false, DT_SINGLELINE, {"one two"}},
  };
  int lineH = LineHeight();
  for (const Case& c : cases) {
    // Widths are taken from the font rather than written as numbers, which puts the box exactly at
    // the edge of a decision. One pixel less than "The quick brown" pushes "brown" to the second
    // line, and one less than "Sar..." leaves room only for "Sa...".
    int box = c.fitTo ? Width(c.fitTo) - (c.less ? 1 : 0) : 100;
    // The bottom of 10 is less than one line, so the call has to replace it. The right side must
    // change too: it shrinks to the widest line, or grows when a single word such as "Unbreakable"
    // is wider than the box.
    RECT r{0, 0, box, 10};
    int h = DrawText(dc_, c.text, -1, &r, c.flags | DT_CALCRECT);
    int widest = 0;
    for (const char* l : c.lines) widest = std::max(widest, Width(l));
    int height = static_cast<int>(c.lines.size()) * lineH;
    EXPECT_EQ(h, height) << c.text;
    EXPECT_EQ(r.right, widest) << c.text << " flags " << c.flags;
    EXPECT_EQ(r.bottom, height) << c.text;
    // Any ampersand in the source text skips the drawing, so the doubled one and the DT_NOPREFIX
    // case are checked by their measurements alone. Cases with several lines stop here as well.
    if (c.lines.size() != 1 || std::strchr(c.text, '&')) continue;  // a prefix draws an underline
    Clear();
    // Reuses the rectangle just measured. Without DT_NOCLIP a box measured too small would cut
    // glyphs, and shortened text must fit its own width again without losing more letters.
    DrawText(dc_, c.text, -1, &r, c.flags);
    std::string drawn = Pixels();
    Clear();
    TextOut(dc_, 0, 0, c.lines[0], static_cast<int>(std::strlen(c.lines[0])));
    EXPECT_EQ(Pixels(), drawn) << c.text << " shows as " << c.lines[0];
  }
  Clear();
}

TEST_F(Text, WordBreakDrawsLineByLine) {
  // One pixel short of the first three words, so the break falls before "brown".
  int box = Width("The quick brown") - 1;
  RECT r{0, 0, box, 60};
  DrawText(dc_, "The quick brown fox", -1, &r, DT_WORDBREAK | DT_CENTER);
  std::string wrapped = Pixels();
  Clear();
  // Each line is centred by its own width, with the odd pixel dropped by integer division, and the
  // second starts one line height down.
  TextOut(dc_, (box - Width("The quick")) / 2, 0, "The quick", 9);
  TextOut(dc_, (box - Width("brown fox")) / 2, LineHeight(), "brown fox", 9);
  EXPECT_EQ(Pixels(), wrapped);
}

TEST_F(Text, CentredInBothDirections) {
  RECT r{0, 0, 60, 40};
  SetBkMode(dc_, TRANSPARENT);
  int h = LineHeight();
  // The result counts from the top of the rectangle to the bottom of the text, not the text's
  // height alone. With a line of 13 pixels that is 27 / 2 + 13 = 26; the DT_BOTTOM call further
  // down reaches the full 40.
  EXPECT_EQ(DrawText(dc_, "X", 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER), (40 - h) / 2 + h) << "to the text's bottom";
  RECT ink = Ink();
  // The middle of the 60-pixel box is 30. The slack covers rounding and the uneven blank space at
  // a glyph's two sides.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 30, 1.5);
  EXPECT_GE(ink.top, (40 - h) / 2);
  EXPECT_LE(ink.bottom, (40 - h) / 2 + h);
  Clear();
  RECT right{0, 0, 60, 40};
  EXPECT_EQ(DrawText(dc_, "X", 1, &right, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM), 40);
  EXPECT_LE(Ink().right, 60);
  EXPECT_GE(Ink().right, 60 - 2);
  EXPECT_LE(Ink().bottom, 40);
}

TEST_F(Text, PrefixUnderlinesItsCharacter) {
  RECT r{0, 0, 100, 20};
  SetBkMode(dc_, TRANSPARENT);
  TEXTMETRIC tm;
  GetTextMetrics(dc_, &tm);
  DrawText(dc_, "&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  std::string hidden = Pixels();
  TextOut(dc_, 0, 0, "File", 4);
  EXPECT_EQ(Pixels(), hidden) << "no underline";
  Clear();
  DrawText(dc_, "&File", -1, &r, DT_SINGLELINE);
  int row = -1;
  // Looks down the column x = 1 from the baseline to the bottom of the cell. None of the letters
  // in "File" reaches below the baseline, so the first inked row there is the underline; row stays
  // -1 if there is none.
  for (int y = tm.tmAscent; y < tm.tmHeight && row < 0; ++y)
    if (GetPixel(dc_, 1, y) != RGB(255, 255, 255)) row = y;
  ASSERT_GE(row, tm.tmAscent) << "a line below the baseline";
  // The line must span the whole advance of "F", including the blank space beside the glyph.
  for (int x = 0; x < Width("F"); ++x) EXPECT_NE(GetPixel(dc_, x, row), RGB(255, 255, 255)) << x;
  EXPECT_EQ(GetPixel(dc_, Width("F") + 1, row), RGB(255, 255, 255)) << "only the prefixed character";
}

TEST_F(Text, OpaqueBackgroundFillsTheCell) {
  SetBkColor(dc_, RGB(0, 0, 255));
  SetTextColor(dc_, RGB(255, 0, 0));
  TextOut(dc_, 10, 10, "A", 1);
  int w = Width("A"), h = LineHeight();
  // The corners of the cell are free of the letter's ink, so they show the plain background. The
  // cell covers 10 to 10 + w - 1 across and 10 to 10 + h - 1 down; the next pixel either way is
  // still white.
  EXPECT_EQ(GetPixel(dc_, 10, 10), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc_, 10 + w - 1, 10 + h - 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc_, 10 + w, 10), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 10, 10 + h), RGB(255, 255, 255));
  // Blue has no red in it, so inside the cell the red channel rises with the glyph's coverage.
  // Above 128 means the text colour makes up more than half of the pixel.
  int red = 0;
  for (int y = 10; y < 10 + h; ++y)
    for (int x = 10; x < 10 + w; ++x) red += GetRValue(GetPixel(dc_, x, y)) > 128;
  EXPECT_GT(red, 5) << "the A in the text colour over the background's";
}

TEST_F(Text, GlyphsBlendAgainstTheDestination) {
  RECT all{0, 0, 120, 60};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  struct Case {
    BYTE quality;
    bool grey;
  } cases[] = {{DEFAULT_QUALITY, true}, {ANTIALIASED_QUALITY, true}, {NONANTIALIASED_QUALITY, false}};
  for (const Case& c : cases) {
    HFONT f = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, c.quality, 0, "Arial");
    HGDIOBJ old = SelectObject(dc_, f);
    FillRect(dc_, &all, red);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
    TextOut(dc_, 4, 4, "SOx", 3);
    std::set<COLORREF> seen;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) seen.insert(GetPixel(dc_, x, y));
    // A COLORREF holds red in its lowest byte, so the mask picks out green and blue. Black blended
    // over red leaves both at zero, while glyphs blended against an assumed white would not.
    for (COLORREF p : seen) EXPECT_EQ(p & 0xFFFF00, 0u) << "between the red and the black only: " << std::hex << p;
    EXPECT_TRUE(seen.count(RGB(0, 0, 0)));
    // Hard-edged glyphs leave exactly two colours, the red and the black. Any third colour is a
    // partly covered edge pixel.
    EXPECT_EQ(seen.size() > 2, c.grey) << int(c.quality);
    SelectObject(dc_, old);
    DeleteObject(f);
  }
  DeleteObject(red);
  SetBkMode(dc_, OPAQUE);
  Clear();
}

TEST_F(Text, StylesShowInTheInk) {
  // Answers the number of inked pixels in each of the 60 rows, which lets a horizontal line be
  // found by its row. Smoothing is off so that faint edge pixels do not swell the counts.
  auto inkOf = [&](int weight, BYTE italic, BYTE underline, BYTE strike, const char* text) {
    HFONT f = CreateFont(-20, 0, 0, 0, weight, italic, underline, strike, 0, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ old = SelectObject(dc_, f);
    Clear();
    TextOut(dc_, 2, 2, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc_, old);
    DeleteObject(f);
    std::vector<int> rows(60);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) rows[y] += GetPixel(dc_, x, y) != RGB(255, 255, 255);
    return rows;
  };
  auto total = [](const std::vector<int>& v) {
    int s = 0;
    for (int n : v) s += n;
    return s;
  };
  std::vector<int> plain = inkOf(FW_NORMAL, 0, 0, 0, "nnn");
  // Bold has to ink over a quarter more than plain: 400 plain pixels would need at least 501.
  EXPECT_GT(total(inkOf(FW_BOLD, 0, 0, 0, "nnn")), total(plain) * 5 / 4) << "bold";
  std::vector<int> under = inkOf(FW_NORMAL, 0, 1, 0, "nnn"), strike = inkOf(FW_NORMAL, 0, 0, 1, "nnn");
  int width = 0;
  {
    HFONT f = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc_, f);
    width = Width("nnn");
    SelectObject(dc_, old);
    DeleteObject(f);
  }
  int underRows = 0, strikeRows = 0;
  for (int y = 0; y < 60; ++y) {
    // "nnn" has nothing below the baseline, so an underline shows in a row that was empty. A
    // strike-out crosses the stems, so for it the plain row may hold ink, just not a full line.
    if (under[y] >= width && plain[y] == 0) underRows++;  // a full line where the plain text has none
    if (strike[y] >= width && plain[y] < width) strikeRows++;
  }
  EXPECT_GE(underRows, 1);
  EXPECT_GE(strikeRows, 1);
  std::vector<int> italic = inkOf(FW_NORMAL, 1, 0, 0, "lll");
  EXPECT_NE(italic, inkOf(FW_NORMAL, 0, 0, 0, "lll"));
}

TEST_F(Text, AnsiBytesAreReadInTheCodePage) {
  HFONT f = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc_, f);
  const struct {
    UINT page;
    wchar_t letter;
  } cases[] = {{1252, L'Æ'}, {1251, L'Ж'}, {1250, L'Ć'}, {1253, L'Ζ'}};  // byte 0xC6 in each page
  // Identical pictures collapse into one entry, so a size of four proves that no two pages drew
  // the same shape.
  std::set<std::string> pictures;
  for (const auto& c : cases) {
    ASSERT_TRUE(win32::SetCodePage(c.page));
    Clear();
    TextOut(dc_, 2, 2, "\xC6", 1);
    // Converts the expected letter back through the active page, which ties the byte drawn above
    // to that letter. The 1253 entry is the Greek zeta; a Latin Z would come back as 0x5A and stop
    // the test.
    std::string bytes = win32::FromWide(std::wstring(1, c.letter));
    ASSERT_EQ(bytes, "\xC6") << c.page;
    EXPECT_NE(Ink().right, -1) << "ink, not nothing: " << c.page;
    pictures.insert(Pixels());
  }
  EXPECT_EQ(pictures.size(), 4u) << "four different letters";
  // The page is not part of the DC, so the fixture's clean-up does not reset it for later tests.
  win32::SetCodePage(1252);
  SelectObject(dc_, old);
  DeleteObject(f);
}

// A font turned by its escapement, drawn on a square bitmap about its middle.
class Turned : public ::testing::Test {
 protected:
  // Text that starts in the middle has 120 pixels in every direction, enough for the test word at
  // any angle.
  static constexpr int kSize = 240, kMid = 120;
  // The bitmap is not filled here, so Clear has to run before pixels are read; Drawn does that
  // itself.
  void SetUp() override {
    bmp_ = CreateBitmap(kSize, kSize, 1, 32, nullptr);
    old_ = SelectObject(dc_, bmp_);
    SetBkMode(dc_, TRANSPARENT);
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
    // Restores the outline faces even when a test that switched them off leaves early through a
    // failed ASSERT.
    fonts::SetOutlineFonts(true);
  }
  HFONT Font(int escapement, int width = 0) {
    // Angles are in tenths of a degree, so 900 is a quarter turn counter-clockwise. The same value
    // serves as orientation, which turns the glyphs along with their baseline. A width of 0 keeps
    // the face's natural proportions.
    return CreateFont(-20, width, escapement, escapement, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  }
  void Clear() {
    RECT all{0, 0, kSize, kSize};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The bitmap's pixels, row by row.
  std::vector<COLORREF> Read() {
    std::vector<uint32_t> bits(kSize * kSize);
    GetBitmapBits(bmp_, kSize * kSize * 4, bits.data());
    std::vector<COLORREF> px;
    // The bitmap keeps red in the third byte and a COLORREF keeps it in the lowest, so the
    // channels are swapped: 0xFF0000 becomes RGB(255, 0, 0), stored as 0x0000FF.
    for (uint32_t p : bits) px.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return px;
  }
  // The box around the pixels of colour ink (any but white when ink is white).
  RECT Box(COLORREF ink = RGB(255, 255, 255)) {
    std::vector<COLORREF> px = Read();
    RECT r{kSize, kSize, -1, -1};
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        COLORREF p = px[y * kSize + x];
        // With a given colour only exact matches count, so blended glyph edges are left out. If
        // nothing matches, right stays at -1.
        if (ink == RGB(255, 255, 255) ? p == ink : p != ink) continue;
        r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
    return r;
  }
  // The box around the inked pixels turned counter-clockwise by (c, s) = (cos, sin)
  // about the middle, as seen on a screen whose y grows downwards.
  RECT TurnedInk(double c, double s) {
    std::vector<COLORREF> px = Read();
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (px[y * kSize + x] == RGB(255, 255, 255)) continue;
        // Works from pixel centres, so the turn is about the corner where the four middle pixels
        // meet.
        double u = x + 0.5 - kMid, v = y + 0.5 - kMid;
        // With (c, s) = (0, 1) the pixel (199, 120) has u = 79.5 and v = 0.5 and lands at (120.5,
        // 40.5): what ran to the right now runs up.
        double tx = kMid + u * c + v * s, ty = kMid - u * s + v * c;
        l = std::min(l, tx), t = std::min(t, ty), r = std::max(r, tx), b = std::max(b, ty);
      }
    // Widens the box by half a pixel on each side, from centres back to edges, so an angle of 0
    // gives the same box as Box. Callers need ink on the bitmap, or the huge starting values come
    // through.
    return RECT{LONG(std::lround(l - 0.5)), LONG(std::lround(t - 0.5)), LONG(std::lround(r + 0.5)), LONG(std::lround(b + 0.5))};
  }
  std::string Pixels() {
    std::string s;
    for (COLORREF p : Read()) s += p == RGB(255, 255, 255) ? '.' : '#';
    return s;
  }
  // Draws text with font (which it deletes) at (x, y): the box of the ink.
  RECT Drawn(HFONT font, const char* text, UINT align, int x = kMid, int y = kMid) {
    // Takes over the font: it is gone on return, so anything to be measured with it must be
    // measured before. The picture stays on the bitmap for TurnedInk or Pixels.
    HGDIOBJ old = SelectObject(dc_, font);
    SetTextAlign(dc_, align);
    Clear();
    TextOut(dc_, x, y, text, static_cast<int>(std::strlen(text)));
    SetTextAlign(dc_, TA_LEFT | TA_TOP);
    SelectObject(dc_, old);
    DeleteObject(font);
    return Box();
  }
  HDC dc_ = CreateCompatibleDC(nullptr);
  HBITMAP bmp_;
  HGDIOBJ old_;
};

TEST_F(Turned, EscapementTurnsTheBaselineAndTheGlyphsAboutTheReferencePoint) {
  struct Case {
    int escapement;
    double c, s;
    UINT align;
  } cases[] = {
      {0, 1, 0, TA_LEFT | TA_TOP},          {900, 0, 1, TA_LEFT | TA_TOP},
      {1800, -1, 0, TA_LEFT | TA_TOP},      {2700, 0, -1, TA_LEFT | TA_TOP},
      {450, 0.7071, 0.7071, TA_LEFT | TA_TOP}, {-900, 0, -1, TA_LEFT | TA_TOP},
      {900, 0, 1, TA_CENTER | TA_BASELINE}, {450, 0.7071, 0.7071, TA_RIGHT | TA_BOTTOM},
  };
  for (bool outline : {true, false}) {
    fonts::SetOutlineFonts(outline);
    for (const Case& c : cases) {
      RECT flat = Drawn(Font(0), "Sarnovite", c.align);
      ASSERT_LT(flat.left, flat.right) << "ink";
      // Must come before the next Drawn, which clears the flat picture this is computed from. The
      // expected box is the flat ink turned by arithmetic, so the alignment's effect on the
      // reference point is tested too.
      RECT want = TurnedInk(c.c, c.s);
      RECT got = Drawn(Font(c.escapement), "Sarnovite", c.align);
      std::string what = std::to_string(c.escapement) + (outline ? " outline, align " : " bitmap, align ") +
                         std::to_string(c.align);
      EXPECT_NEAR(got.left, want.left, 2) << what;
      EXPECT_NEAR(got.top, want.top, 2) << what;
      EXPECT_NEAR(got.right, want.right, 2) << what;
      EXPECT_NEAR(got.bottom, want.bottom, 2) << what;
    }
  }
}

TEST_F(Turned, TheOpaqueCellTurnsWithTheTextAndTheExtentDoesNot) {
  HFONT flat = Font(0), up = Font(900);
  HGDIOBJ old = SelectObject(dc_, flat);
  SIZE along{};
  GetTextExtentPoint32(dc_, "Sarnovite", 9, &along);
  TEXTMETRIC tm0{};
  GetTextMetrics(dc_, &tm0);
  SelectObject(dc_, up);
  SIZE turned{};
  GetTextExtentPoint32(dc_, "Sarnovite", 9, &turned);
  EXPECT_EQ(turned.cx, along.cx) << "measured along the baseline";
  EXPECT_EQ(turned.cy, along.cy);
  Clear();
  SetBkMode(dc_, OPAQUE);
  SetBkColor(dc_, RGB(0, 0, 255));
  TextOut(dc_, kMid, kMid, "Sarnovite", 9);
  // Counts only pure background pixels. After a quarter turn the cell's height runs to the right
  // of the start point and its length runs upwards, hence the line height in right and the extent
  // in top.
  RECT cell = Box(RGB(0, 0, 255));
  EXPECT_NEAR(cell.left, kMid, 1);
  EXPECT_NEAR(cell.right, kMid + tm0.tmHeight, 1);
  EXPECT_NEAR(cell.top, kMid - along.cx, 1);
  EXPECT_NEAR(cell.bottom, kMid, 1);
  // DrawText turns each line about its own start; the box still clips unless told not to.
  std::string textOut = Pixels();
  Clear();
  // Its corner is the point TextOut used. The turned word lies wholly above y = 120, outside this
  // rectangle, so DT_NOCLIP decides whether it shows at all.
  RECT r{kMid, kMid, kMid + 100, kMid + 40};
  DrawText(dc_, "Sarnovite", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(Pixels(), textOut);
  Clear();
  DrawText(dc_, "Sarnovite", -1, &r, DT_SINGLELINE);
  EXPECT_EQ(Box(RGB(0, 0, 255)).right, -1) << "everything above the box is cut";
  SetBkMode(dc_, TRANSPARENT);
  SelectObject(dc_, old);
  DeleteObject(flat);
  DeleteObject(up);
}

TEST_F(Turned, AWidthScalesTheGlyphsAcrossAndTheMetricsFollow) {
  HFONT natural = Font(0);
  HGDIOBJ old = SelectObject(dc_, natural);
  TEXTMETRIC tm0{};
  GetTextMetrics(dc_, &tm0);
  SIZE word0{};
  GetTextExtentPoint32(dc_, "Sarnovite", 9, &word0);
  SelectObject(dc_, old);
  // Deletes the natural font, whose metrics are already taken. Starting at x = 4 instead of the
  // middle leaves 236 pixels for the word at double width.
  RECT ink0 = Drawn(natural, "Sarnovite", TA_LEFT | TA_TOP, 4);
  for (double k : {0.0, 0.5, 2.0}) {
    int width = static_cast<int>(tm0.tmAveCharWidth * k);
    HFONT f = Font(0, width);
    old = SelectObject(dc_, f);
    TEXTMETRIC tm{};
    GetTextMetrics(dc_, &tm);
    SIZE word{};
    GetTextExtentPoint32(dc_, "Sarnovite", 9, &word);
    SelectObject(dc_, old);
    // Uses the truncated width rather than k: an average of 9 halved asks for 4, a scale of 0.44
    // and not 0.5. For k = 0 the requested width is 0, which means the natural one.
    double scale = k ? double(width) / tm0.tmAveCharWidth : 1.0;
    EXPECT_EQ(tm.tmAveCharWidth, k ? width : tm0.tmAveCharWidth) << k;
    EXPECT_EQ(tm.tmHeight, tm0.tmHeight) << k;
    // The slack of 9 allows one pixel of rounding for each of the nine letters.
    EXPECT_NEAR(word.cx, word0.cx * scale, 9) << k;
    RECT ink = Drawn(f, "Sarnovite", TA_LEFT | TA_TOP, 4);
    EXPECT_NEAR(ink.right - ink.left, (ink0.right - ink0.left) * scale, 9) << k;
    EXPECT_NEAR(ink.bottom - ink.top, ink0.bottom - ink0.top, 1) << k;
    EXPECT_LE(ink.right - 4, word.cx + 2) << "the ink keeps within the extent: " << k;
  }
}

}  // namespace

namespace {

// Without an installed family the built-in bitmap font draws: fixed pitch, its cell
// scaled to the height, and the debug log tells which face it stands in for.
TEST(TextFallback, WithoutOutlineFacesTheBitmapFontDrawsAndTheLogSaysSo) {
  fonts::SetOutlineFonts(false);
  // Emptied before the font is made and used, so a message left by an earlier test cannot satisfy
  // the search at the end.
  win32::ClearDebugLog();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(120, 40, 1, 32, nullptr);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, 120, 40};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, gdi::CellFor(-11).height);
  EXPECT_EQ(tm.tmAveCharWidth, gdi::CellFor(-11).width);
  SIZE a, b;
  GetTextExtentPoint32(dc, "iiii", 4, &a);
  GetTextExtentPoint32(dc, "WWWW", 4, &b);
  EXPECT_EQ(a.cx, b.cx) << "fixed pitch";
  EXPECT_EQ(a.cx, 4 * tm.tmAveCharWidth);
  TextOut(dc, 0, 0, "Tv", 2);
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) ink += GetPixel(dc, x, y) != RGB(255, 255, 255);
  EXPECT_GT(ink, 10);
  bool told = false;
  for (const std::string& line : win32::DebugLog()) told = told || line.find("bitmap font") != std::string::npos;
  EXPECT_TRUE(told);
  // There is no fixture here to undo the switch, so the outline faces are turned back on by hand
  // for the tests that follow.
  fonts::SetOutlineFonts(true);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBmp);
  DeleteObject(font);
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace
