// The built-in font's metrics and DrawText's layout.
#include <gtest/gtest.h>

#include <string>

#include "gdi/gdi.h"
#include "win32/metrics.h"

namespace {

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
    RECT r{1000, 1000, -1, -1};
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x)
        if (GetPixel(dc_, x, y) != RGB(255, 255, 255)) {
          r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  std::string Pixels() {
    std::string s;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) s += GetPixel(dc_, x, y) == RGB(255, 255, 255) ? '.' : '#';
    return s;
  }
  HDC dc_ = CreateCompatibleDC(nullptr);
  HBITMAP bmp_;
  HFONT font_;
  HGDIOBJ old_, oldFont_;
};

TEST_F(Text, EightPointMetricsAreTheDialogBaseUnits) {
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc_, &tm));
  SIZE du = win32::DialogBaseUnits("MS Shell Dlg", 8);
  EXPECT_EQ(tm.tmAveCharWidth, du.cx);
  EXPECT_EQ(tm.tmHeight, du.cy);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  SIZE sz;
  ASSERT_TRUE(GetTextExtentPoint32(dc_, "Channel 12", 10, &sz));
  EXPECT_EQ(sz.cx, 10 * du.cx);
  EXPECT_EQ(sz.cy, du.cy);
  for (int pt : {6, 9, 10, 12, 14, 20}) {  // every size agrees with the window layer
    SIZE want = win32::DialogBaseUnits("Any", pt);
    HFONT f = CreateFont(-((pt * 96 + 36) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Any");
    HGDIOBJ old = SelectObject(dc_, f);
    GetTextMetrics(dc_, &tm);
    EXPECT_EQ(tm.tmAveCharWidth, want.cx) << pt;
    EXPECT_EQ(tm.tmHeight, want.cy) << pt;
    SelectObject(dc_, old);
    DeleteObject(f);
  }
}

TEST_F(Text, DrawTextMeasures) {
  struct Case {
    const char* text;
    int width;
    UINT flags;
    RECT want;
  } cases[] = {
      {"Hello", 100, DT_SINGLELINE, {0, 0, 30, 13}},
      {"The quick brown fox", 60, DT_WORDBREAK, {0, 0, 54, 26}},
      {"The quick brown fox", 200, DT_WORDBREAK, {0, 0, 114, 13}},
      {"Unbreakable word", 40, DT_WORDBREAK, {0, 0, 66, 26}},
      {"Sarnovite", 30, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 30, 13}},
      {"Sarnovite", 100, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 54, 13}},
      {"&File", 100, DT_SINGLELINE, {0, 0, 24, 13}},
      {"&File", 100, DT_SINGLELINE | DT_NOPREFIX, {0, 0, 30, 13}},
      {"Save && quit", 100, DT_SINGLELINE, {0, 0, 66, 13}},
      {"one\ntwo lines", 100, 0, {0, 0, 54, 26}},
      {"one\ntwo", 100, DT_SINGLELINE, {0, 0, 42, 13}},
  };
  for (const Case& c : cases) {
    RECT r{0, 0, c.width, 10};
    int h = DrawText(dc_, c.text, -1, &r, c.flags | DT_CALCRECT);
    EXPECT_EQ(h, c.want.bottom) << c.text;
    EXPECT_EQ(r.right, c.want.right) << c.text << " flags " << c.flags;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.text;
  }
}

TEST_F(Text, EndEllipsisDrawsTheShortenedText) {
  RECT r{0, 0, 30, 13};
  DrawText(dc_, "Sarnovite", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
  std::string ellipsis = Pixels();
  EXPECT_LE(Ink().right, 30);
  Clear();
  TextOut(dc_, 0, 0, "Sa...", 5);
  EXPECT_EQ(Pixels(), ellipsis);
}

TEST_F(Text, WordBreakDrawsLineByLine) {
  RECT r{0, 0, 60, 60};
  DrawText(dc_, "The quick brown fox", -1, &r, DT_WORDBREAK | DT_CENTER);
  std::string wrapped = Pixels();
  Clear();
  TextOut(dc_, 3, 0, "The quick", 9);  // centred: (60 - 54) / 2
  TextOut(dc_, 3, 13, "brown fox", 9);
  EXPECT_EQ(Pixels(), wrapped);
}

TEST_F(Text, CentredInBothDirections) {
  RECT r{0, 0, 60, 40};
  SetBkMode(dc_, TRANSPARENT);
  EXPECT_EQ(DrawText(dc_, "X", 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER), 13 + 13) << "to the text's bottom";
  RECT ink = Ink();
  // The cell is at (27, 13); the glyph fills its five columns from three rows below the top.
  EXPECT_EQ(ink.left, 27);
  EXPECT_EQ(ink.right, 32);
  EXPECT_EQ(ink.top, 16);
  EXPECT_EQ(ink.bottom, 23);
  Clear();
  RECT right{0, 0, 60, 40};
  EXPECT_EQ(DrawText(dc_, "X", 1, &right, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM), 40);
  EXPECT_EQ(Ink().right, 59);
}

TEST_F(Text, PrefixUnderlinesItsCharacter) {
  RECT r{0, 0, 100, 20};
  SetBkMode(dc_, TRANSPARENT);
  DrawText(dc_, "&File", -1, &r, DT_SINGLELINE);
  for (int x = 0; x < 6; ++x) EXPECT_NE(GetPixel(dc_, x, 11), RGB(255, 255, 255)) << x;
  EXPECT_EQ(GetPixel(dc_, 8, 11), RGB(255, 255, 255)) << "only the prefixed character";
  Clear();
  DrawText(dc_, "&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  EXPECT_EQ(GetPixel(dc_, 1, 11), RGB(255, 255, 255));
}

TEST_F(Text, OpaqueBackgroundFillsTheCell) {
  SetBkColor(dc_, RGB(0, 0, 255));
  SetTextColor(dc_, RGB(255, 0, 0));
  TextOut(dc_, 10, 10, "A", 1);
  EXPECT_EQ(GetPixel(dc_, 10, 10), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc_, 15, 22), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc_, 16, 10), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 10, 16), RGB(255, 0, 0)) << "the bar of the A";
}

}  // namespace
