// Regions: algebra, shapes, regions from masks, ExtCreateRegion and window regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "win32/window.h"

namespace {

// Regions are made from shapes, bitmaps, raw data and combinations of one another, and then
// checked in two ways. Rects unpacks GetRegionData, which shows how a region is split into bands;
// Picture probes it point by point, which shows its shape whatever the split. MaskOf goes the
// other way and draws the same '#' art into a bitmap, so a mask test can compare the region's
// picture with the art it began from. The tests delete their own regions, apart from the one
// handed to SetWindowRgn, which then belongs to the window.
std::vector<RECT> Rects(HRGN r) {
  // With no buffer the call returns the size needed, header included, so even an empty region
  // gives n room for the header read below.
  DWORD n = GetRegionData(r, 0, nullptr);
  std::vector<char> buf(n);
  auto* d = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(r, n, d), n);
  // The rectangles follow the header directly; they are copied out because buf ends with this
  // function.
  const RECT* p = reinterpret_cast<const RECT*>(buf.data() + sizeof(RGNDATAHEADER));
  return std::vector<RECT>(p, p + d->rdh.nCount);
}

// Region membership as a picture: '#' inside, '.' outside, one string per row.
std::vector<std::string> Picture(HRGN r, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) row += PtInRegion(r, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Takes the width from the first row, so art needs at least one row and all rows of equal length.
// The caller owns the bitmap, which is no longer selected anywhere.
HBITMAP MaskOf(const std::vector<std::string>& art, COLORREF ink, COLORREF paper) {
  int w = static_cast<int>(art[0].size()), h = static_cast<int>(art.size());
  HBITMAP b = CreateBitmap(w, h, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(dc, x, y, art[y][x] == '#' ? ink : paper);
  SelectObject(dc, old);
  DeleteDC(dc);
  return b;
}

TEST(Region, AnEmptyRegionGivesItsHeaderAndNoRectangles) {
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  EXPECT_TRUE(Rects(r).empty());
  DeleteObject(r);
}

TEST(Region, FromAMaskWithHoles) {
  const std::vector<std::string> art = {
      "#######",
      "#..#..#",
      "#..#..#",
      "#######",
      "##...##",
      "#######",
  };
  const COLORREF key = RGB(255, 0, 255);
  HBITMAP mask = MaskOf(art, RGB(10, 10, 10), key);
  // The shape is all that differs from the key; RegionOfColor below takes the pixels that match
  // it, so the two are complements.
  HRGN r = gdi::RegionFromColorKey(mask, key);
  ASSERT_TRUE(r);
  EXPECT_EQ(Picture(r, 7, 6), art);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 7);
  EXPECT_EQ(box.bottom, 6);
  // Identical rows share one band: rows 1-2 are one band of three rectangles.
  std::vector<RECT> rects = Rects(r);
  // Rows 1 and 2 both read #..#..#, so three rectangles with top 1 and bottom 3 are expected, not
  // six of one row each.
  int band12 = 0;
  for (const RECT& rc : rects)
    if (rc.top == 1) {
      EXPECT_EQ(rc.bottom, 3);
      ++band12;
    }
  EXPECT_EQ(band12, 3);
  HRGN holes = gdi::RegionOfColor(mask, key);
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(both, r, holes, RGN_OR), SIMPLEREGION) << "shape and holes make the whole rectangle";
  DeleteObject(both);
  DeleteObject(holes);
  DeleteObject(r);
  DeleteObject(mask);
}

TEST(Region, MonochromeMaskBlackIsTheShape) {
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mono);
  SetPixel(dc, 1, 0, RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  HRGN r = gdi::RegionOfColor(mono, RGB(0, 0, 0));
  // Pixel 1 was set to white and drops out, the three black ones form the region.
  EXPECT_EQ(Picture(r, 4, 1), std::vector<std::string>{"#.##"});
  DeleteObject(r);
  DeleteObject(mono);
}

TEST(Region, CombineModesAndTheirKinds) {
  // CombineRgn writes into an existing region and doesn't create one, so d starts empty and is
  // overwritten by each case.
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, kind;
    std::vector<std::string> picture;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {"......", "......", "..##..", "..##..", "......", "......"}},
      {RGN_OR, COMPLEXREGION, {"####..", "####..", "######", "######", "..####", "..####"}},
      {RGN_XOR, COMPLEXREGION, {"####..", "####..", "##..##", "##..##", "..####", "..####"}},
      {RGN_DIFF, COMPLEXREGION, {"####..", "####..", "##....", "##....", "......", "......"}},
      {RGN_COPY, SIMPLEREGION, {"####..", "####..", "####..", "####..", "......", "......"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    EXPECT_EQ(Picture(d, 6, 6), c.picture) << c.mode;
  }
  HRGN far = CreateRectRgn(10, 10, 12, 12);
  EXPECT_EQ(CombineRgn(d, a, far, RGN_AND), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, a, RGN_XOR), NULLREGION);
  // RGN_OR needs both sources; RGN_COPY is the mode that does without the second.
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), ERROR);
  for (HRGN r : {a, b, d, far}) DeleteObject(r);
}

TEST(Region, XorOfTwoRegionsIsTheirSymmetricDifference) {
  HRGN e = CreateEllipticRgn(0, 0, 20, 12), r = CreateRoundRectRgn(5, 3, 25, 15, 6, 6);
  HRGN x = CreateRectRgn(0, 0, 0, 0), u = CreateRectRgn(0, 0, 0, 0), i = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(x, e, r, RGN_XOR);
  CombineRgn(u, e, r, RGN_OR);
  CombineRgn(i, e, r, RGN_AND);
  // Union minus intersection, with u both as source and as target, gives the symmetric difference
  // by another route.
  CombineRgn(u, u, i, RGN_DIFF);
  EXPECT_TRUE(EqualRgn(x, u));
  // The shapes end by x = 25 and y = 15, so the scan takes in one more column and row outside
  // both.
  for (int y = 0; y < 16; ++y)
    for (int xx = 0; xx < 26; ++xx)
      EXPECT_EQ(PtInRegion(x, xx, y) != 0, (PtInRegion(e, xx, y) != 0) != (PtInRegion(r, xx, y) != 0)) << xx << "," << y;
  // Banding holds: rectangles sorted by top, then left, none overlapping.
  std::vector<RECT> rects = Rects(x);
  for (size_t k = 1; k < rects.size(); ++k) {
    const RECT &p = rects[k - 1], &q = rects[k];
    // Within a band the right edge must be strictly less than the next left edge, since two
    // touching rectangles should have been joined.
    EXPECT_TRUE(p.top < q.top || (p.top == q.top && p.bottom == q.bottom && p.right < q.left)) << k;
    if (p.top != q.top) {
      EXPECT_LE(p.bottom, q.top) << k;
    }
  }
  for (HRGN h : {e, r, x, u, i}) DeleteObject(h);
}

TEST(Region, ExtCreateRegionScalesAndMovesRectangles) {
  struct {
    RGNDATAHEADER rdh;
    RECT rects[2];
  } data{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, 2 * sizeof(RECT), {0, 0, 4, 2}}, {{0, 0, 2, 1}, {2, 1, 4, 2}}};
  // x becomes 2x + 10 and y becomes 3y + 20: the first rectangle turns into 10, 20 to 14, 23 and
  // the second into 14, 23 to 18, 26. So (15, 22) is right of the first and above the second.
  XFORM xf{2, 0, 0, 3, 10, 20};
  HRGN r = ExtCreateRegion(&xf, sizeof data, reinterpret_cast<RGNDATA*>(&data));
  ASSERT_TRUE(r);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 18);
  EXPECT_EQ(box.bottom, 26);
  EXPECT_TRUE(PtInRegion(r, 13, 22));
  EXPECT_FALSE(PtInRegion(r, 15, 22));
  EXPECT_TRUE(PtInRegion(r, 15, 24));
  // A shear would turn rectangles into slanted shapes, and the call is expected to give null.
  XFORM shear{1, 1, 0, 1, 0, 0};
  EXPECT_FALSE(ExtCreateRegion(&shear, sizeof data, reinterpret_cast<RGNDATA*>(&data)));
  // GetRegionData gives back what ExtCreateRegion takes.
  DWORD n = GetRegionData(r, 0, nullptr);
  std::vector<char> buf(n);
  GetRegionData(r, n, reinterpret_cast<RGNDATA*>(buf.data()));
  HRGN again = ExtCreateRegion(nullptr, n, reinterpret_cast<RGNDATA*>(buf.data()));
  EXPECT_TRUE(EqualRgn(r, again));
  // Undoes the move but not the scaling, so the region's corner is back at (0, 0).
  EXPECT_EQ(OffsetRgn(again, -10, -20), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(again, 0, 0));
  DeleteObject(again);
  DeleteObject(r);
}

TEST(Region, RectInRegionAndPolygon) {
  POINT tri[] = {{0, 0}, {8, 0}, {0, 8}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(t, 1, 1));
  EXPECT_FALSE(PtInRegion(t, 6, 6));
  RECT in{0, 0, 2, 2}, out{6, 6, 8, 8};
  EXPECT_TRUE(RectInRegion(t, &in));
  // The slanted edge runs along x + y = 8, and this rectangle starts at 6 + 6 = 12, well past it.
  EXPECT_FALSE(RectInRegion(t, &out));
  DeleteObject(t);
}

TEST(Region, SetWindowRgnHitTestsThroughTheRegion) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "GdiRegionTest";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "GdiRegionTest", "", WS_POPUP | WS_VISIBLE, 100, 100, 40, 40, nullptr, nullptr, nullptr,
                          nullptr);
  ASSERT_TRUE(w);
  HRGN hole = CreateRectRgn(0, 0, 40, 40), cut = CreateRectRgn(0, 0, 20, 40);
  CombineRgn(hole, hole, cut, RGN_DIFF);  // only the right half remains
  DeleteObject(cut);
  SetWindowRgn(w, hole, TRUE);  // the window owns it now
  // The region is relative to the window's corner: screen x 130 is 30 in the window and inside,
  // while 110 is 10 and falls in the part cut away.
  EXPECT_EQ(WindowFromPoint(POINT{130, 110}), w);
  EXPECT_NE(WindowFromPoint(POINT{110, 110}), w);
  // GetWindowRgn copies into a region the caller supplies and still owns.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(w, copy), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(copy, 25, 5));
  DeleteObject(copy);
  // Counted after the copy is gone, so that the window's own region is the one object that may
  // disappear.
  size_t before = gdi::LiveObjects();
  DestroyWindow(w);
  EXPECT_EQ(gdi::LiveObjects(), before - 1) << "the window's region goes with it";
  UnregisterClass("GdiRegionTest", nullptr);
}

}  // namespace
