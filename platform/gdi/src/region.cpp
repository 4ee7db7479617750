// Region objects: shapes, ExtCreateRegion, combination, queries, regions from
// bitmaps, and the window layer's hooks.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi_internal.h"
#include "win32/window.h"

namespace gdi {

// Stores the list as given. It must already be in banded form, because point tests and comparisons
// rely on that order.
std::shared_ptr<Region> NewRegion(std::vector<RECT> rects) {
  auto r = std::make_shared<Region>();
  r->rects = std::move(rects);
  return r;
}

namespace {

HRGN Add(std::vector<RECT> rects) {
  // The hooks go in before the first handle is given out, so the window layer can work with any
  // region it receives.
  EnsureRegionHooks();
  return static_cast<HRGN>(AddObject(NewRegion(std::move(rects))));
}

// Rows of spans into bands; rows[i] is the span list of row top + i.
std::vector<RECT> FromRows(int top, const std::vector<std::vector<std::pair<int, int>>>& rows) {
  std::vector<RECT> out;
  size_t i = 0;
  while (i < rows.size()) {
    // Equal neighbouring rows become one band. With top 10, rows {2,5}, {2,5}, {3,4} give one
    // rectangle from y 10 to 12 and another from 12 to 13. Empty rows add nothing.
    size_t j = i + 1;
    while (j < rows.size() && rows[j] == rows[i]) ++j;
    for (auto& [l, r] : rows[i]) out.push_back(RECT{l, top + int(i), r, top + int(j)});
    i = j;
  }
  return out;
}

}  // namespace

std::vector<RECT> EllipseRects(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  if (r - l < 1 || b - t < 1) return {};
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = (r - l) / 2.0, bb = (b - t) / 2.0;
  std::vector<std::vector<std::pair<int, int>>> rows(b - t);
  for (int y = t; y < b; ++y) {
    // Each row is measured at its pixel centres. For a 4 by 4 ellipse at the origin, row 0 has dy
    // = -0.75 and half = 1.32, so it covers x 1 to 3; rows 1 and 2 cover 0 to 4.
    double dy = (y + 0.5 - cy) / bb;
    double half = a * std::sqrt(std::max(0.0, 1 - dy * dy));
    int x0 = static_cast<int>(std::lround(cx - half)), x1 = static_cast<int>(std::lround(cx + half));
    if (x1 > x0) rows[y - t].emplace_back(x0, x1);
  }
  return FromRows(t, rows);
}

std::vector<RECT> RoundRectRects(int l, int t, int r, int b, int ew, int eh) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  ew = std::min(std::abs(ew), r - l);
  eh = std::min(std::abs(eh), b - t);
  // Corners less than two pixels wide or high leave a plain rectangle; Normalize turns one without
  // area into an empty list.
  if (ew < 2 || eh < 2) return Normalize({RECT{l, t, r, b}});
  double a = ew / 2.0, bb = eh / 2.0;
  std::vector<std::vector<std::pair<int, int>>> rows(b - t);
  for (int y = t; y < b; ++y) {
    // dy is the distance into the corner as a fraction of its height, and stays 0 for the rows
    // between the corners.
    double yc = y + 0.5, dy = 0;
    if (yc < t + bb) dy = (t + bb - yc) / bb;
    else if (yc > b - bb) dy = (yc - (b - bb)) / bb;
    // With a 4 by 4 corner, the first row has dy = 0.75 and 2 - 2 * 0.66 = 0.68, which rounds to
    // an inset of 1.
    int inset = static_cast<int>(std::lround(a - a * std::sqrt(std::max(0.0, 1 - dy * dy))));
    if (r - inset > l + inset) rows[y - t].emplace_back(l + inset, r - inset);
  }
  return FromRows(t, rows);
}

// Finds where the edges cross the middle of each pixel row and fills between crossings. The last
// point is joined to the first, so the caller need not close the shape.
std::vector<RECT> PolygonRects(const POINT* pts, int n, int fillMode) {
  if (!pts || n < 3) return {};
  int top = pts[0].y, bottom = pts[0].y;
  for (int i = 1; i < n; ++i) top = std::min<int>(top, pts[i].y), bottom = std::max<int>(bottom, pts[i].y);
  std::vector<std::vector<std::pair<int, int>>> rows(std::max(0, bottom - top));
  std::vector<std::pair<double, int>> xs;
  for (int y = top; y < bottom; ++y) {
    // Points are whole numbers and yc ends in .5, so a scan line never runs through a corner and
    // the crossings come in pairs.
    double yc = y + 0.5;
    xs.clear();
    for (int i = 0; i < n; ++i) {
      POINT p = pts[i], q = pts[(i + 1) % n];
      if (p.y == q.y) continue;
      // The direction is noted before the swap puts the upper end in p, as winding needs it
      // afterwards.
      bool up = q.y < p.y;
      if (up) std::swap(p, q);
      if (yc < p.y || yc >= q.y) continue;
      xs.emplace_back(p.x + (yc - p.y) * (q.x - p.x) / double(q.y - p.y), up ? -1 : 1);
    }
    std::sort(xs.begin(), xs.end());
    auto& row = rows[y - top];
    auto span = [&](double a, double b) {
      // A pixel is in when its centre is at or after a and before b: 2.5 to 4.5 gives pixels 2 and
      // 3.
      int x0 = static_cast<int>(std::ceil(a - 0.5)), x1 = static_cast<int>(std::ceil(b - 0.5));
      if (x1 <= x0) return;
      // Touching or overlapping spans are joined, since spans in a band must not touch.
      if (!row.empty() && row.back().second >= x0) row.back().second = std::max(row.back().second, x1);
      else row.emplace_back(x0, x1);
    };
    if (fillMode == WINDING) {
      int wind = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        // wind holds from this crossing to the next. Two nested loops of the same direction reach
        // 2 and stay filled; with alternate filling the inner one is a hole.
        wind += xs[i].second;
        if (wind != 0) span(xs[i].first, xs[i + 1].first);
      }
    } else {
      // Any mode other than WINDING fills every other gap between crossings.
      for (size_t i = 0; i + 1 < xs.size(); i += 2) span(xs[i].first, xs[i + 1].first);
    }
  }
  return FromRows(top, rows);
}

namespace {
// Collects the runs of pixels for which match is true, row by row. match gets the pixel without
// its top byte, so its key must be in that form too.
template <class Match>
HRGN FromBitmap(HBITMAP hb, Match match) {
  auto b = BitmapOf(hb);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::vector<std::vector<std::pair<int, int>>> rows(b->height);
  for (int y = 0; y < b->height; ++y) {
    const uint32_t* p = b->Row(y);
    auto& row = rows[y];
    int x = 0, w = b->width;
    while (x < w) {
      while (x < w && !match(p[x] & 0xFFFFFF)) ++x;
      int s = x;
      while (x < w && match(p[x] & 0xFFFFFF)) ++x;
      if (x > s) row.emplace_back(s, x);
    }
  }
  return Add(FromRows(0, rows));
}
}  // namespace

HRGN RegionFromColorKey(HBITMAP bmp, COLORREF key) {
  uint32_t k = ToPixel(key);
  // A monochrome bitmap is compared in the form MonoOf gives, so the key is reduced the same way.
  // A bad handle passes through here and is reported by FromBitmap.
  if (auto b = BitmapOf(bmp); b && b->bpp == 1) k = MonoOf(key);
  return FromBitmap(bmp, [k](uint32_t v) { return v != k; });
}

// The complement of RegionFromColorKey within the bitmap: the pixels that do have the colour.
HRGN RegionOfColor(HBITMAP bmp, COLORREF key) {
  uint32_t k = ToPixel(key);
  if (auto b = BitmapOf(bmp); b && b->bpp == 1) k = MonoOf(key);
  return FromBitmap(bmp, [k](uint32_t v) { return v == k; });
}

void EnsureRegionHooks() {
  static std::once_flag once;
  // Every region creation comes through here, possibly from several threads; the flag makes the
  // installation happen once.
  std::call_once(once, [] { InstallWindowRegionHooks(); });
}

void InstallWindowRegionHooks() {
  win32::RegionHooks hooks;
  hooks.contains = [](HRGN r, int x, int y) { return PtInRegion(r, x, y) != FALSE; };
  // dst must be an existing region, as CombineRgn replaces its contents and creates no handle.
  hooks.copy = [](HRGN dst, HRGN src) { return CombineRgn(dst, src, nullptr, RGN_COPY) != ERROR; };
  hooks.destroy = [](HRGN r) { DeleteObject(r); };
  win32::SetRegionHooks(std::move(hooks));
}

}  // namespace gdi

using namespace gdi;

HRGN CreateRectRgn(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  // A rectangle without area still yields a valid handle, to an empty region.
  return Add(Normalize({RECT{l, t, r, b}}));
}
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }
HRGN CreateEllipticRgn(int l, int t, int r, int b) { return Add(EllipseRects(l, t, r, b)); }
HRGN CreateEllipticRgnIndirect(const RECT* r) { return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr; }
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int ew, int eh) { return Add(RoundRectRects(l, t, r, b, ew, eh)); }
HRGN CreatePolygonRgn(const POINT* pts, int n, int mode) {
  // Checked here as well because PolygonRects answers bad input with an empty list, which would
  // become an empty region instead of an error.
  if (!pts || n < 3) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Add(PolygonRects(pts, n, mode));
}

HRGN ExtCreateRegion(const XFORM* xf, DWORD bytes, const RGNDATA* data) {
  // bytes must cover the header and all nCount rectangles. Rotation and shear are refused because
  // the results would no longer be upright rectangles.
  if (!data || bytes < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES ||
      bytes < data->rdh.dwSize + data->rdh.nCount * sizeof(RECT) || (xf && (xf->eM12 != 0 || xf->eM21 != 0))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<RECT> rects(data->rdh.nCount);
  std::memcpy(rects.data(), reinterpret_cast<const char*>(data) + data->rdh.dwSize, rects.size() * sizeof(RECT));
  if (xf) {
    auto tx = [&](LONG v, FLOAT m, FLOAT d) { return static_cast<LONG>(std::lround(v * m + d)); };
    for (RECT& r : rects) {
      r = RECT{tx(r.left, xf->eM11, xf->eDx), tx(r.top, xf->eM22, xf->eDy), tx(r.right, xf->eM11, xf->eDx),
               tx(r.bottom, xf->eM22, xf->eDy)};
      // A negative scale swaps the edges: 10 to 30 with factor -1 and offset 100 becomes 90 to 70,
      // and is turned back to 70 to 90.
      if (r.right < r.left) std::swap(r.left, r.right);
      if (r.bottom < r.top) std::swap(r.top, r.bottom);
    }
  }
  // The caller's rectangles may overlap and come in any order.
  return Add(Normalize(std::move(rects)));
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  auto rg = RegionOf(h);
  if (!rg) return FALSE;
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  // The contents change under the same handle, so whoever holds it sees the new shape.
  rg->rects = Normalize({RECT{l, t, r, b}});
  return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  auto d = RegionOf(dst), ra = RegionOf(a);
  // b is ignored for a copy, so callers may pass null.
  auto rb = mode == RGN_COPY ? nullptr : RegionOf(b);
  if (!d || !ra || (mode != RGN_COPY && !rb) || mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // Combine builds its result before the assignment, so dst may be the same region as a or b.
  d->rects = Combine(ra->rects, rb ? rb->rects : std::vector<RECT>{}, mode);
  return KindOf(d->rects);
}

int OffsetRgn(HRGN h, int dx, int dy) {
  auto r = RegionOf(h);
  if (!r) return ERROR;
  // Moving every rectangle by the same amount keeps the bands in order, so no Normalize is needed.
  Offset(r->rects, dx, dy);
  return KindOf(r->rects);
}

int GetRgnBox(HRGN h, LPRECT box) {
  auto r = RegionOf(h);
  if (!r || !box) return ERROR;
  *box = BoundsOf(r->rects);
  return KindOf(r->rects);
}

BOOL PtInRegion(HRGN h, int x, int y) {
  auto r = RegionOf(h);
  if (!r) return FALSE;
  // Bottoms never decrease in banded order, so a binary search finds the first band ending below
  // y. The loop then walks that band alone, as the next one starts after y.
  auto it = std::lower_bound(r->rects.begin(), r->rects.end(), y, [](const RECT& a, int v) { return a.bottom <= v; });
  for (; it != r->rects.end() && it->top <= y; ++it)
    if (x >= it->left && x < it->right) return TRUE;
  return FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
  auto r = RegionOf(h);
  if (!r || !rc) return FALSE;
  // Some area must be shared; touching edges do not count, and a rectangle without area gives
  // FALSE.
  return ClipTo(r->rects, *rc).empty() ? FALSE : TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = RegionOf(a), rb = RegionOf(b);
  // ERROR is 0, so a bad handle reads the same as unequal regions.
  if (!ra || !rb) return ERROR;
  if (ra->rects.size() != rb->rects.size()) return FALSE;
  // Banded form is unique for a given area, so comparing the lists one by one compares the shapes.
  for (size_t i = 0; i < ra->rects.size(); ++i)
    if (!EqualRect(&ra->rects[i], &rb->rects[i])) return FALSE;
  return TRUE;
}

DWORD GetRegionData(HRGN h, DWORD bytes, LPRGNDATA out) {
  auto r = RegionOf(h);
  if (!r) return 0;
  DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + r->rects.size() * sizeof(RECT));
  if (!out) return need;
  // A short buffer is left untouched; callers get the size first by passing null.
  if (bytes < need) return 0;
  out->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(r->rects.size()),
                           static_cast<DWORD>(r->rects.size() * sizeof(RECT)), BoundsOf(r->rects)};
  if (!r->rects.empty())  // an empty region has no rectangles to copy
    std::memcpy(reinterpret_cast<char*>(out) + sizeof(RGNDATAHEADER), r->rects.data(), r->rects.size() * sizeof(RECT));
  return need;
}
