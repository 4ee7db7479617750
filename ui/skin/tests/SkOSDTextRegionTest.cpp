/*
 * Tests how COsdTextRegion turns text into a GDI region and keeps the glyphs it has made. A new
 * renderer starts with no glyphs, so the counts follow from the strings the test feeds it. The
 * last test attaches a renderer to one of two CSkOSD windows and compares the regions both end up
 * with, which ties the glyph path to the bitmap path.
 */
#include "skin/SkOSDTextRegion.h"

#include <gtest/gtest.h>

#include "gdi/gdi.h"
#include "mfc/afx.h"
#include "sarn/temp_home.h"
#include "skin/SkOSD.h"

namespace {

LOGFONT Font(LONG height) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  return lf;
}

RECT Box(HRGN r) {
  RECT b{};
  GetRgnBox(r, &b);
  return b;
}

class SkOSDTextRegionTest : public sarn::test::HomeTest {};

TEST_F(SkOSDTextRegionTest, GlyphsAreCachedOnceAndTheSameTextAnswersTheSameRegion) {
  COsdTextRegion renderer(Font(-20));
  const RECT origin{0, 0, 200, 40};
  HRGN a = renderer.BuildTextRegion("aaa", 0, 0, origin, nullptr, 0, nullptr);
  ASSERT_TRUE(a);
  EXPECT_EQ(renderer.GlyphCount(), 1u);
  EXPECT_EQ(renderer.FindCached('a')->useCount, 2) << "made once, found twice";
  EXPECT_EQ(renderer.BuildTextRegion("aaa", 0, 0, origin, nullptr, 0, nullptr), a);
  HRGN b = renderer.BuildTextRegion("ab", 0, 0, origin, nullptr, 0, nullptr);
  EXPECT_EQ(renderer.GlyphCount(), 2u);
  EXPECT_TRUE(renderer.FindCached('a') && renderer.FindCached('b'));
  EXPECT_EQ(renderer.FindCached('c'), nullptr);
  RECT box = Box(b);
  EXPECT_GT(box.right, box.left);
}

TEST_F(SkOSDTextRegionTest, LineFeedsStartANewLineAndTheDescriptionScales) {
  COsdTextRegion renderer(Font(-20));
  const RECT origin{10, 5, 200, 40};
  HRGN one = CreateRectRgn(0, 0, 0, 0);
  // The returned region stays with the renderer, which answered the same handle twice in the test
  // above, so this test copies it and deletes only its own copy.
  CombineRgn(one, renderer.BuildTextRegion("H", 0, 0, origin, nullptr, 0, nullptr), nullptr, RGN_COPY);
  RECT first = Box(one);
  RECT two = Box(renderer.BuildTextRegion("H\nH", 0, 0, origin, nullptr, 0, nullptr));
  const int cellHeight = renderer.FindCached('H')->height;
  EXPECT_EQ(two.top, first.top);
  EXPECT_EQ(two.bottom, first.bottom + cellHeight) << "the second H one line further down";

  LOGFONT twice = Font(48);
  twice.lfWidth = 32;
  RECT scaled = Box(renderer.BuildTextRegion("H", 0, 0, origin, nullptr, 0, &twice));
  EXPECT_NEAR(scaled.right - scaled.left, 2 * (first.right - first.left), 2);
  DeleteObject(one);
}

TEST_F(SkOSDTextRegionTest, AttachedRendererGivesTheWindowTheSameGlyphsAsTheBitmap) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "video", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
  CSkOSD plain, glyphs;
  COsdTextRegion renderer(glyphs.GetFontDesc());
  glyphs.AttachTextRegion(&renderer);
  for (CSkOSD* osd : {&plain, &glyphs}) {
    ASSERT_TRUE(osd->Create(CRect(0, 0, 300, 60), &host, FALSE, FALSE, FALSE, 0, 0));
    osd->ShowText("Sport 1");
  }
  // GetWindowRgn fills an existing region and does not make one, so both start out empty.
  HRGN a = CreateRectRgn(0, 0, 0, 0), b = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(plain.m_hWnd, a), ERROR);
  ASSERT_NE(GetWindowRgn(glyphs.m_hWnd, b), ERROR);
  RECT box = Box(b);
  // Two empty regions would also be equal, so this check keeps the comparison below from passing
  // when nothing was drawn.
  EXPECT_FALSE(IsRectEmpty(&box));
  EXPECT_TRUE(EqualRgn(a, b));
  DeleteObject(a);
  DeleteObject(b);
}

}  // namespace
