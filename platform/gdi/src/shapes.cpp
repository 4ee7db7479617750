// Pens, brushes, rectangles, shapes, lines and region painting.
#include <algorithm>
#include <cstdlib>

#include "gdi_internal.h"

namespace gdi {
namespace {

// Fills target rectangles (already banded) with a pattern under the DC's ROP2.
void FillBands(Dc& dc, const std::vector<RECT>& rects, const PatternSource& pat) {
  // A null brush or pen paints nothing, and so does a DC without a target.
  if (pat.isNull || !dc.target || rects.empty()) return;
  // R2_COPYPEN needs nothing from the old pixel, so FillTarget can do it as a plain PATCOPY. The
  // other mixes read each destination pixel first and are worked out below.
  if (dc.s.rop2 == R2_COPYPEN) {
    for (const RECT& r : rects) FillTarget(dc, r, pat, PATCOPY);
    return;
  }
  // The loop writes straight through Row with no bounds check of its own, so the rectangles must
  // first be cut to where the DC may draw.
  std::vector<RECT> clip = Combine(rects, DrawRects(dc), RGN_AND);
  for (const RECT& r : clip)
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* row = dc.target->Row(y);
      for (int x = r.left; x < r.right; ++x) row[x] = Rop2(dc.s.rop2, row[x], pat.brush ? pat.At(x, y) : pat.solid);
    }
}

struct PenInfo {
  bool null = true;
  int width = 1;
  PatternSource pat;
};

// The DC's pen as target pixels. The result stays null for a missing pen or PS_NULL, and callers
// test that before they use width or pat.
PenInfo PenOfDc(const Dc& dc) {
  PenInfo p;
  auto pen = PenOf(dc.s.pen);
  if (!pen || pen->style == PS_NULL) return p;
  p.null = false;
  // A small scale could round a thin pen down to 0, which would draw nothing, so the width is at
  // least 1.
  p.width = std::max(1, ScaleX(dc, pen->width));
  // The stock DC_PEN has no colour of its own: it takes the one set on the DC.
  COLORREF c = dc.s.pen == GetStockObject(DC_PEN) ? dc.s.dcPen : pen->color;
  p.pat.isNull = false;
  p.pat.bpp = dc.target ? dc.target->bpp : 32;
  p.pat.solid = p.pat.bpp == 1 ? MonoOf(c) : ToPixel(c);
  return p;
}

// Maps two opposite corners and sorts them, so a mapping that flips an axis, or a rectangle given
// backwards, still yields left <= right and top <= bottom.
RECT TargetRect(const Dc& dc, int l, int t, int r, int b) {
  POINT a = ToTarget(dc, l, t), c = ToTarget(dc, r, b);
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Outline of a shape made by a rect function: the shape less the shape inset by the pen width.
template <class F>
BOOL Shape(HDC hdc, int l, int t, int r, int b, F rects) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  RECT rc = TargetRect(*dc, l, t, r, b);
  PenInfo pen = PenOfDc(*dc);
  PatternSource brush = PatternOf(*dc, static_cast<HBRUSH>(dc->s.brush));
  if (pen.null) {  // without a pen the shape is one pixel smaller
    FillBands(*dc, rects(RECT{rc.left, rc.top, rc.right - 1, rc.bottom - 1}), brush);
    return TRUE;
  }
  int w = pen.width;
  // The outline lies wholly inside the bounds. For a rectangle 0,0,10,10 and a pen 2 wide, inner
  // is 2,2,8,8 and the ring left over is 2 pixels thick.
  std::vector<RECT> outer = rects(rc), inner = rects(RECT{rc.left + w, rc.top + w, rc.right - w, rc.bottom - w});
  FillBands(*dc, inner, brush);
  // Taking inner away from outer keeps brush and pen apart, so no pixel is painted by both. Under
  // a mix such as R2_XORPEN an overlap would show.
  FillBands(*dc, Combine(outer, inner, RGN_DIFF), pen.pat);
  return TRUE;
}

// Bresenham's line for every direction: dy is held negative so that one error term serves both
// axes. From (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2; the points are (0,0), (1,0),
// (2,1) and, when last is set, (3,1).
void Line(Dc& dc, POINT a, POINT b, const PenInfo& pen, bool last) {
  std::vector<RECT> clip = DrawRects(dc);
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1, err = dx + dy;
  // The square stamped at each point is centred for odd widths and leans right and down for even
  // ones: width 3 covers offsets -1 to 1, width 4 covers -1 to 2.
  int x = a.x, y = a.y, half = (pen.width - 1) / 2;
  while (true) {
    bool end = x == b.x && y == b.y;
    // Without last the end point is left for the next segment, so a line of zero length draws
    // nothing.
    if (end && !last) break;
    for (int oy = -half; oy < pen.width - half; ++oy)
      for (int ox = -half; ox < pen.width - half; ++ox) PlotPixel(dc, clip, x + ox, y + oy, pen.pat.solid);
    if (end) break;
    // Both tests must use the error from before the step. That lets one pass move along x and y
    // together for a diagonal.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

}  // namespace
}  // namespace gdi

using namespace gdi;

HPEN CreatePen(int style, int width, COLORREF color) {
  auto p = std::make_shared<Pen>();
  // Keeps the style's low four bits and drops the others.
  p->style = static_cast<UINT>(style) & 0xF;
  // Width 0 asks for the thinnest pen, so it and negative widths become 1.
  p->width = width < 1 ? 1 : width;
  p->color = color;
  return static_cast<HPEN>(AddObject(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<Brush>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH CreatePatternBrush(HBITMAP bmp) {
  auto src = BitmapOf(bmp);
  if (!src) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The brush keeps its own copy of the pixels, so drawing into the caller's bitmap later doesn't
  // change the brush.
  auto copy = NewBitmap(src->width, src->height, src->bpp);
  for (int y = 0; y < src->height; ++y) std::copy(src->Row(y), src->Row(y) + src->width, copy->Row(y));
  auto b = std::make_shared<Brush>();
  b->style = BS_PATTERN;
  b->pattern = copy;
  return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  // lbHatch is read by style: a hatch number for BS_HATCHED, a bitmap handle for BS_PATTERN.
  // Styles not listed fail with ERROR_INVALID_PARAMETER.
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

DWORD GetSysColor(int index) { return SysColor(index); }

HBRUSH GetSysColorBrush(int index) {
  static HBRUSH brushes[COLOR_HOTLIGHT + 1] = {};
  static std::once_flag once;
  // The brushes are made together on the first call and then shared, so one index gives the same
  // handle each time. Threads racing on that first call wait until the table is full.
  std::call_once(once, [] {
    for (int i = 0; i <= COLOR_HOTLIGHT; ++i) {
      auto b = std::make_shared<Brush>();
      b->color = SysColor(i);
      b->sysColor = i;
      b->stock = true;
      brushes[i] = static_cast<HBRUSH>(AddObject(b));
    }
  });
  return index >= 0 && index <= COLOR_HOTLIGHT ? brushes[index] : nullptr;
}

int FillRect(HDC hdc, const RECT* r, HBRUSH brush) {
  auto dc = DcOf(hdc);
  if (!dc || !r) return 0;
  PatternSource p = PatternOf(*dc, brush);
  if (p.isNull) return 0;
  // PATCOPY is fixed here, so the DC's ROP2 has no say, unlike in Rectangle and the other shapes.
  FillTarget(*dc, TargetRect(*dc, r->left, r->top, r->right, r->bottom), p, PATCOPY);
  return 1;
}

int FrameRect(HDC hdc, const RECT* r, HBRUSH brush) {
  auto dc = DcOf(hdc);
  if (!dc || !r) return 0;
  PatternSource p = PatternOf(*dc, brush);
  if (p.isNull) return 0;
  RECT t = TargetRect(*dc, r->left, r->top, r->right, r->bottom);
  // An empty rectangle counts as done. Going on would still draw edges, as each one below is made
  // a pixel thick.
  if (t.left >= t.right || t.top >= t.bottom) return 1;
  // The edges are one target pixel thick whatever the mapping's scale. They share the corner
  // pixels, which does no harm because PATCOPY writes the same value twice.
  for (RECT e : {RECT{t.left, t.top, t.right, t.top + 1}, RECT{t.left, t.bottom - 1, t.right, t.bottom},
                 RECT{t.left, t.top, t.left + 1, t.bottom}, RECT{t.right - 1, t.top, t.right, t.bottom}})
    FillTarget(*dc, e, p, PATCOPY);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* r) {
  auto dc = DcOf(hdc);
  if (!dc || !r) return FALSE;
  // DSTINVERT works from the destination alone, so an empty pattern will do.
  FillTarget(*dc, TargetRect(*dc, r->left, r->top, r->right, r->bottom), PatternSource{}, DSTINVERT);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* r) {
  auto dc = DcOf(hdc);
  if (!dc || !r || !dc->target) return FALSE;
  RECT t = TargetRect(*dc, r->left, r->top, r->right, r->bottom);
  std::vector<RECT> clip = DrawRects(*dc);
  auto dot = [&](int x, int y) {
    // Flipping the 24 colour bits means a second call with the same rectangle restores the
    // picture. A dot inside two clip rectangles would flip back at once, so this relies on
    // DrawRects giving rectangles that don't overlap.
    for (const RECT& c : clip)
      if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) dc->target->At(x, y) ^= 0xFFFFFF;
  };
  for (int x = t.left; x < t.right; x += 2) dot(x, t.top), dot(x, t.bottom - 1);
  // The sides start two below the top and stop short of the bottom row, so no corner is flipped a
  // second time. For 0,0,5,5 the top and bottom rows get x = 0, 2, 4 and the sides get y = 2.
  for (int y = t.top + 2; y < t.bottom - 1; y += 2) dot(t.left, y), dot(t.right - 1, y);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  return Shape(hdc, l, t, r, b, [](RECT x) { return Normalize({x}); });
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  return Shape(hdc, l, t, r, b, [](RECT x) { return EllipseRects(x.left, x.top, x.right, x.bottom); });
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int ew, int eh) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  // Shape hands its function target coordinates, so the corner size has to be scaled before it is
  // captured.
  int w = ScaleX(*dc, ew), h = ScaleY(*dc, eh);
  return Shape(hdc, l, t, r, b, [w, h](RECT x) { return RoundRectRects(x.left, x.top, x.right, x.bottom, w, h); });
}

BOOL Polygon(HDC hdc, const POINT* pts, int n) {
  auto dc = DcOf(hdc);
  if (!dc || !pts || n < 2) return FALSE;
  std::vector<POINT> t(n);
  for (int i = 0; i < n; ++i) t[i] = ToTarget(*dc, pts[i].x, pts[i].y);
  // The fill goes first so that the outline lies over its edge.
  FillBands(*dc, PolygonRects(t.data(), n, ALTERNATE), PatternOf(*dc, static_cast<HBRUSH>(dc->s.brush)));
  PenInfo pen = PenOfDc(*dc);
  // Each edge leaves out its end point, which the next edge plots as its start. The modulo leads
  // the last edge back to the first point.
  if (!pen.null)
    for (int i = 0; i < n; ++i) Line(*dc, t[i], t[(i + 1) % n], pen, false);
  return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.pos;
  dc->s.pos = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt) {
  auto dc = DcOf(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->s.pos;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  PenInfo pen = PenOfDc(*dc);
  // The current position is kept in logical units and mapped here, so a mapping changed since the
  // last move applies to both ends.
  if (!pen.null && dc->target) Line(*dc, ToTarget(*dc, dc->s.pos.x, dc->s.pos.y), ToTarget(*dc, x, y), pen, false);
  // The position moves even when a null pen or a missing target means nothing was drawn.
  dc->s.pos = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int n) {
  auto dc = DcOf(hdc);
  if (!dc || !pts || n < 2) return FALSE;
  // The segments are drawn through the DC's current position, which is put back at the end because
  // Polyline must leave it as it was.
  POINT keep = dc->s.pos;
  MoveToEx(hdc, pts[0].x, pts[0].y, nullptr);
  for (int i = 1; i < n; ++i) LineTo(hdc, pts[i].x, pts[i].y);
  dc->s.pos = keep;
  return TRUE;
}

namespace {
std::vector<RECT> RegionInTarget(const Dc& dc, HRGN h) {
  auto r = RegionOf(h);
  if (!r) return {};
  // Works on a copy, so the region itself stays put. Its rectangles are shifted by the DC's origin
  // but not scaled.
  std::vector<RECT> rects = r->rects;
  Offset(rects, dc.origin.x, dc.origin.y);
  return rects;
}
}  // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  auto dc = DcOf(hdc);
  // RegionInTarget returns an empty list for a bad handle, which would pass for success, so the
  // handle is tested here.
  if (!dc || !RegionOf(rgn)) return FALSE;
  PatternSource p = PatternOf(*dc, brush);
  for (const RECT& r : RegionInTarget(*dc, rgn)) FillTarget(*dc, r, p, PATCOPY);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  auto dc = DcOf(hdc);
  return dc ? FillRgn(hdc, rgn, static_cast<HBRUSH>(dc->s.brush)) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  auto dc = DcOf(hdc);
  if (!dc || !RegionOf(rgn)) return FALSE;
  for (const RECT& r : RegionInTarget(*dc, rgn)) FillTarget(*dc, r, PatternSource{}, DSTINVERT);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  auto dc = DcOf(hdc);
  if (!dc || !RegionOf(rgn) || w < 1 || h < 1) return FALSE;
  // What survives in the loop is the part of the region that also has region w to its left and
  // right and h above and below. For 0,0,10,10 with w = 2 and h = 1 that is 2,1,8,9, and the frame
  // is the rest.
  std::vector<RECT> a = RegionInTarget(*dc, rgn), in = a;
  for (auto [dx, dy] : {std::pair{w, 0}, {-w, 0}, {0, h}, {0, -h}}) {
    // Each shift starts from the whole region, not from what is left of it, or the insets would
    // add up.
    std::vector<RECT> moved = a;
    Offset(moved, dx, dy);
    in = Combine(in, moved, RGN_AND);
  }
  PatternSource p = PatternOf(*dc, brush);
  for (const RECT& r : Combine(a, in, RGN_DIFF)) FillTarget(*dc, r, p, PATCOPY);
  return TRUE;
}
