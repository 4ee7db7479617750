// Clip regions of DCs, in device coordinates.
#include "gdi_internal.h"

using namespace gdi;

namespace {
// Judges what can really be drawn, which may be less than the clip alone.
int ClipKind(const Dc& dc) { return KindOf(DrawRects(dc)); }

// The clip a DC has now, in device coordinates (its whole area when none is set).
std::vector<RECT> CurrentClip(const Dc& dc) {
  if (dc.s.hasClip) return dc.s.clip;
  RECT b = dc.bounds;
  // bounds are target coordinates; taking the origin away gives device coordinates, in which clips
  // are stored.
  OffsetRect(&b, -dc.origin.x, -dc.origin.y);
  return {b};
}
}  // namespace

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  auto dc = DcOf(hdc);
  if (!dc) return ERROR;
  if (!rgn) {
    // A null region can only remove the clip, so it needs RGN_COPY.
    if (mode != RGN_COPY) return ERROR;
    dc->s.hasClip = false;
    dc->s.clip.clear();
    return ClipKind(*dc);
  }
  auto r = RegionOf(rgn);
  if (!r) return ERROR;
  // Other modes start from the present clip, so RGN_DIFF on an unclipped DC cuts a hole in its
  // whole area.
  dc->s.clip = mode == RGN_COPY ? r->rects : Combine(CurrentClip(*dc), r->rects, mode);
  // Set even when the result is empty: an empty clip lets nothing through, while no clip lets
  // everything.
  dc->s.hasClip = true;
  return ClipKind(*dc);
}

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  auto dc = DcOf(hdc);
  if (!dc) return ERROR;
  POINT a = ToTarget(*dc, l, t), c = ToTarget(*dc, r, b);
  // ToTarget includes the origin, which is taken off again to match the stored clip.
  RECT rc{a.x - dc->origin.x, a.y - dc->origin.y, c.x - dc->origin.x, c.y - dc->origin.y};
  dc->s.clip = Combine(CurrentClip(*dc), Normalize({rc}), RGN_AND);
  dc->s.hasClip = true;
  return ClipKind(*dc);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  auto dc = DcOf(hdc);
  if (!dc) return ERROR;
  POINT a = ToTarget(*dc, l, t), c = ToTarget(*dc, r, b);
  RECT rc{a.x - dc->origin.x, a.y - dc->origin.y, c.x - dc->origin.x, c.y - dc->origin.y};
  dc->s.clip = Combine(CurrentClip(*dc), Normalize({rc}), RGN_DIFF);
  dc->s.hasClip = true;
  return ClipKind(*dc);
}

int GetClipBox(HDC hdc, LPRECT box) {
  auto dc = DcOf(hdc);
  if (!dc || !box) return ERROR;
  std::vector<RECT> r = DrawRects(*dc);
  RECT b = BoundsOf(r);
  // Goes from target to device coordinates, and DPtoLP then makes them logical.
  POINT p[2] = {{b.left - dc->origin.x, b.top - dc->origin.y}, {b.right - dc->origin.x, b.bottom - dc->origin.y}};
  DPtoLP(hdc, p, 2);
  *box = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  return KindOf(r);
}

int GetClipRgn(HDC hdc, HRGN out) {
  auto dc = DcOf(hdc);
  auto r = RegionOf(out);
  if (!dc || !r) return -1;
  // 0 means that no clip is set, and the caller's region is left alone.
  if (!dc->s.hasClip) return 0;
  r->rects = dc->s.clip;
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  POINT p = ToTarget(*dc, x, y);
  for (const RECT& r : DrawRects(*dc))
    if (PtInRect(&r, p)) return TRUE;
  return FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
  auto dc = DcOf(hdc);
  if (!dc || !rc) return FALSE;
  POINT a = ToTarget(*dc, rc->left, rc->top), c = ToTarget(*dc, rc->right, rc->bottom);
  return ClipTo(DrawRects(*dc), RECT{a.x, a.y, c.x, c.y}).empty() ? FALSE : TRUE;
}
