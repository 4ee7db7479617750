// CPoint, CSize and CRect: the Win32 structures with their operators. CRect's
// tests follow the Win32 rectangle functions (win32/rect.h).
#pragma once

#include <utility>

#include "win32/rect.h"
#include "win32/types.h"

// Adds constructors and arithmetic to the plain Win32 point, size and rectangle without adding any
// data, so objects can be handed to functions that take the base structures. Operand types choose
// the meaning: a point or a size moves a rectangle, while a RECT pointer grows or shrinks it side
// by side. CRect's binary operators copy the rectangle and apply the matching compound operator,
// which in turn calls a named method such as OffsetRect or InflateRect. Coordinates are not
// reordered on construction, so a rectangle may have negative extents until NormalizeRect is
// called.
class CSize;
class CRect;

// Must stay free of data members and virtual functions: CRect views pairs of its own fields as a
// CPoint, which works only while the layout is that of POINT.
class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x, int y) : POINT{x, y} {}
  CPoint(POINT p) : POINT(p) {}
  explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
  // From an LPARAM-style DWORD: x the signed low word, y the signed high word.
  explicit CPoint(DWORD xy) : POINT{static_cast<SHORT>(LOWORD(xy)), static_cast<SHORT>(HIWORD(xy))} {}

  void Offset(int dx, int dy) { x += dx, y += dy; }
  void Offset(POINT p) { Offset(p.x, p.y); }
  void Offset(SIZE s) { Offset(s.cx, s.cy); }
  void SetPoint(int nx, int ny) { x = nx, y = ny; }

  bool operator==(POINT p) const { return x == p.x && y == p.y; }
  bool operator!=(POINT p) const { return !(*this == p); }
  CPoint& operator+=(SIZE s) { return Offset(s), *this; }
  CPoint& operator-=(SIZE s) { return Offset(-s.cx, -s.cy), *this; }
  CPoint& operator+=(POINT p) { return Offset(p), *this; }
  CPoint& operator-=(POINT p) { return Offset(-p.x, -p.y), *this; }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
  // Point minus point yields a CSize, whereas point minus SIZE yields another point. The body
  // comes after the classes because CSize is still incomplete here.
  inline CSize operator-(POINT p) const;  // the distance from p
  CPoint operator-() const { return CPoint(-x, -y); }
  inline CRect operator+(const RECT* r) const;
  inline CRect operator-(const RECT* r) const;
};

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx, int cy) : SIZE{cx, cy} {}
  CSize(SIZE s) : SIZE(s) {}
  explicit CSize(POINT p) : SIZE{p.x, p.y} {}
  // Both halves are sign-extended: 0xFFFE0003 gives cx = 3 and cy = -2.
  explicit CSize(DWORD xy) : SIZE{static_cast<SHORT>(LOWORD(xy)), static_cast<SHORT>(HIWORD(xy))} {}

  void SetSize(int ncx, int ncy) { cx = ncx, cy = ncy; }
  bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(SIZE s) const { return !(*this == s); }
  CSize& operator+=(SIZE s) { return cx += s.cx, cy += s.cy, *this; }
  CSize& operator-=(SIZE s) { return cx -= s.cx, cy -= s.cy, *this; }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  CPoint operator+(POINT p) const { return CPoint(cx + p.x, cy + p.y); }
  // The size is the left operand, so the point is subtracted from it: size (10, 10) minus point
  // (3, 4) is (7, 6).
  CPoint operator-(POINT p) const { return CPoint(cx - p.x, cy - p.y); }
};

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}
  // A null pointer gives the all-zero rectangle instead of being dereferenced.
  CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
  // Right and bottom are derived by adding the size: (10, 20) with size 30 x 40 becomes {10, 20,
  // 40, 60}.
  CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
  CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  // Negative when the sides are reversed; call NormalizeRect first where a true extent is needed.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // The corners as points inside this rectangle, so they can be assigned.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  // Relies on right and bottom being adjacent and typed like a POINT's x and y. The reference is
  // valid only as long as the rectangle lives.
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division rounds toward zero: sides 0 and 3 give 1, sides -3 and 0 give -1.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }                    // Width or height <= 0.
  // Stricter than IsRectEmpty: {5, 5, 5, 5} is empty but not null.
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Left and top edges count as inside, right and bottom do not, so adjoining rectangles never
  // share a point.
  BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
  void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
  void SetRect(POINT tl, POINT br) { ::SetRect(this, tl.x, tl.y, br.x, br.y); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(const RECT* r) { ::CopyRect(this, r); }
  BOOL EqualRect(const RECT* r) const { return ::EqualRect(this, r); }

  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
  // Reads r as four separate margins, not as an area: {10, 10, 50, 50} inflated by {1, 2, 3, 4}
  // becomes {9, 8, 53, 54}.
  void InflateRect(const RECT* r) { left -= r->left, top -= r->top, right += r->right, bottom += r->bottom; }
  void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
  void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
  void DeflateRect(SIZE s) { DeflateRect(s.cx, s.cy); }
  void DeflateRect(const RECT* r) { left += r->left, top += r->top, right -= r->right, bottom -= r->bottom; }
  void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }
  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  // Right is moved first because the shift needs the old left. With sides 10 and 30, MoveToX(15)
  // gives 35, then 15, keeping the width of 20.
  void MoveToX(int x) { right += x - left, left = x; }
  void MoveToY(int y) { bottom += y - top, top = y; }
  void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
  void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
  void NormalizeRect();  // Swaps sides so that left <= right and top <= bottom.

  BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }
  // Cuts b from a only when b spans a's full width or height and what remains is one rectangle;
  // otherwise the result is a unchanged.
  BOOL SubtractRect(const RECT* a, const RECT* b) { return ::SubtractRect(this, a, b); }

  CRect& operator=(const RECT& r) { return ::CopyRect(this, &r), *this; }
  bool operator==(const RECT& r) const { return ::EqualRect(this, &r); }
  bool operator!=(const RECT& r) const { return !::EqualRect(this, &r); }
  CRect& operator+=(POINT p) { return OffsetRect(p), *this; }
  CRect& operator+=(SIZE s) { return OffsetRect(s), *this; }
  CRect& operator+=(const RECT* r) { return InflateRect(r), *this; }
  CRect& operator-=(POINT p) { return OffsetRect(-p.x, -p.y), *this; }
  CRect& operator-=(SIZE s) { return OffsetRect(-s.cx, -s.cy), *this; }
  CRect& operator-=(const RECT* r) { return DeflateRect(r), *this; }
  // This rectangle is both source and destination. Without an overlap it ends up all zero.
  CRect& operator&=(const RECT& r) { return IntersectRect(this, &r), *this; }
  // An empty operand is ignored, so bounds can be gathered from a default CRect: adding {10, 10,
  // 20, 20} gives just that, not a box stretched to the origin.
  CRect& operator|=(const RECT& r) { return UnionRect(this, &r), *this; }
  CRect operator+(POINT p) const { return CRect(*this) += p; }
  CRect operator+(SIZE s) const { return CRect(*this) += s; }
  CRect operator+(const RECT* r) const { return CRect(*this) += r; }
  CRect operator-(POINT p) const { return CRect(*this) -= p; }
  CRect operator-(SIZE s) const { return CRect(*this) -= s; }
  CRect operator-(const RECT* r) const { return CRect(*this) -= r; }
  CRect operator&(const RECT& r) const { return CRect(*this) &= r; }
  CRect operator|(const RECT& r) const { return CRect(*this) |= r; }
};

inline CSize CPoint::operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
// r must not be null, since it is dereferenced before the copy is made.
inline CRect CPoint::operator+(const RECT* r) const { return CRect(*r) + *this; }
// Moves the rectangle back by this point, despite the operand order: (5, 5) minus {10, 10, 20, 20}
// is {5, 5, 15, 15}.
inline CRect CPoint::operator-(const RECT* r) const { return CRect(*r) - *this; }

inline void CRect::NormalizeRect() {
  // The axes are handled independently: {30, 5, 10, 20} becomes {10, 5, 30, 20}.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}
