#include "mfc/geometry.h"

#include <gtest/gtest.h>

#include <ostream>

std::ostream& operator<<(std::ostream& o, const RECT& r) {
  return o << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

struct PairCase {
  RECT a, b;
  RECT intersect;
  BOOL intersects;
  RECT unite;
  BOOL unites;
  RECT subtract;
  BOOL subtracted;
};

TEST(RectTest, IntersectUnionSubtractTable) {
  const RECT zero{0, 0, 0, 0};
  const PairCase cases[] = {
      // overlapping corners: subtraction leaves a, as the rest is no rectangle
      {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, TRUE, {0, 0, 15, 15}, TRUE, {0, 0, 10, 10}, TRUE},
      // b covers the right half over the whole height
      {{0, 0, 10, 10}, {5, -1, 20, 11}, {5, 0, 10, 10}, TRUE, {0, -1, 20, 11}, TRUE, {0, 0, 5, 10}, TRUE},
      // b covers the top strip over the whole width
      {{0, 0, 10, 10}, {0, 0, 10, 4}, {0, 0, 10, 4}, TRUE, {0, 0, 10, 10}, TRUE, {0, 4, 10, 10}, TRUE},
      // b covers the bottom strip
      {{0, 0, 10, 10}, {-5, 6, 15, 30}, {0, 6, 10, 10}, TRUE, {-5, 0, 15, 30}, TRUE, {0, 0, 10, 6}, TRUE},
      // b covers a middle band: no rectangle remains but a
      {{0, 0, 10, 10}, {0, 3, 10, 6}, {0, 3, 10, 6}, TRUE, {0, 0, 10, 10}, TRUE, {0, 0, 10, 10}, TRUE},
      // b covers a whole
      {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}, TRUE, {0, 0, 10, 10}, TRUE, zero, FALSE},
      // touching edges do not intersect
      {{0, 0, 10, 10}, {10, 0, 20, 10}, zero, FALSE, {0, 0, 20, 10}, TRUE, {0, 0, 10, 10}, TRUE},
      // an empty b is ignored by the union and intersects nothing
      {{1, 1, 3, 3}, {5, 5, 5, 9}, zero, FALSE, {1, 1, 3, 3}, TRUE, {1, 1, 3, 3}, TRUE},
      // an inverted a is empty
      {{10, 10, 0, 0}, {0, 0, 5, 5}, zero, FALSE, {0, 0, 5, 5}, TRUE, zero, FALSE},
      // both empty
      {{0, 0, 0, 0}, {3, 3, 1, 1}, zero, FALSE, zero, FALSE, zero, FALSE},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " " << c.b);
    RECT r{99, 99, 99, 99};
    EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.intersects);
    EXPECT_TRUE(EqualRect(&r, &c.intersect)) << r;
    r = RECT{99, 99, 99, 99};
    EXPECT_EQ(UnionRect(&r, &c.a, &c.b), c.unites);
    EXPECT_TRUE(EqualRect(&r, &c.unite)) << r;
    r = RECT{99, 99, 99, 99};
    EXPECT_EQ(SubtractRect(&r, &c.a, &c.b), c.subtracted);
    EXPECT_TRUE(EqualRect(&r, &c.subtract)) << r;

    CRect ca(c.a);
    EXPECT_EQ(ca & c.b, CRect(c.intersect));
    EXPECT_EQ(ca | c.b, CRect(c.unite));
  }
}

TEST(RectTest, EmptinessAndPointsOnTheEdges) {
  struct Case {
    RECT r;
    BOOL empty;
  };
  const Case cases[] = {{{0, 0, 1, 1}, FALSE}, {{0, 0, 0, 5}, TRUE}, {{0, 0, 5, 0}, TRUE},
                        {{5, 0, 0, 5}, TRUE},  {{-3, -3, -1, -1}, FALSE}};
  for (const Case& c : cases) EXPECT_EQ(IsRectEmpty(&c.r), c.empty) << c.r;
  EXPECT_TRUE(IsRectEmpty(nullptr));
  const RECT r{0, 0, 10, 5};
  EXPECT_TRUE(PtInRect(&r, POINT{0, 0}));
  EXPECT_TRUE(PtInRect(&r, POINT{9, 4}));
  EXPECT_FALSE(PtInRect(&r, POINT{10, 4}));  // right and bottom are outside
  EXPECT_FALSE(PtInRect(&r, POINT{9, 5}));
  EXPECT_FALSE(PtInRect(&r, POINT{-1, 0}));
  EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
  EXPECT_FALSE(IntersectRect(nullptr, &r, &r));
}

TEST(CRectTest, MembersAndOperators) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.Size(), CSize(100, 50));
  EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
  EXPECT_EQ(r.BottomRight(), CPoint(110, 70));
  EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
  r.TopLeft() = CPoint(0, 0);  // the corners are the rectangle's own fields
  EXPECT_EQ(r, CRect(0, 0, 110, 70));

  r.SetRect(0, 0, 10, 10);
  r.InflateRect(2, 3);
  EXPECT_EQ(r, CRect(-2, -3, 12, 13));
  r.DeflateRect(2, 3);
  r.InflateRect(1, 2, 3, 4);
  EXPECT_EQ(r, CRect(-1, -2, 13, 14));
  r.DeflateRect(CRect(1, 2, 3, 4));
  EXPECT_EQ(r, CRect(0, 0, 10, 10));
  r.OffsetRect(5, -5);
  EXPECT_EQ(r, CRect(5, -5, 15, 5));
  r -= CPoint(5, -5);
  EXPECT_EQ(r + CSize(1, 1), CRect(1, 1, 11, 11));
  r.MoveToXY(100, 200);
  EXPECT_EQ(r, CRect(100, 200, 110, 210));

  CRect inverted(10, 10, 0, 0);
  EXPECT_TRUE(inverted.IsRectEmpty());
  EXPECT_FALSE(inverted.IsRectNull());
  inverted.NormalizeRect();
  EXPECT_EQ(inverted, CRect(0, 0, 10, 10));
  inverted.SetRectEmpty();
  EXPECT_TRUE(inverted.IsRectNull());
  EXPECT_TRUE(CRect(5, 5, 5, 5).IsRectEmpty());
  EXPECT_FALSE(CRect(5, 5, 5, 5).IsRectNull());

  CRect part;
  EXPECT_TRUE(part.SubtractRect(CRect(0, 0, 10, 10), CRect(0, 0, 3, 10)));
  EXPECT_EQ(part, CRect(3, 0, 10, 10));
  EXPECT_TRUE(CRect(0, 0, 4, 4).PtInRect(CPoint(3, 3)));
  EXPECT_FALSE(CRect(0, 0, 4, 4).PtInRect(CPoint(4, 3)));

  CPoint p(static_cast<DWORD>(MAKELONG(-5, 7)));  // signed words of an LPARAM
  EXPECT_EQ(p, CPoint(-5, 7));
  EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
  EXPECT_EQ(-CPoint(1, -2), CPoint(-1, 2));
  EXPECT_EQ(CSize(1, 2) + CSize(3, 4), CSize(4, 6));
}

}  // namespace
