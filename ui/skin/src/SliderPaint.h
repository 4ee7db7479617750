// Drawing steps the linear sliders share.
#pragma once

#include <algorithm>

#include "mfc/afx.h"
#include "skin/SkinBitmap.h"

namespace skin::slider {

// A memory DC drawing on an off-screen bitmap compatible with dc, of at least 1 x 1 pixels;
// the bitmap is deselected before both go.
class Surface {
 public:
  Surface(CDC* dc, int w, int h) {
    bitmap_.CreateCompatibleBitmap(dc, std::max(w, 1), std::max(h, 1));
    mem.CreateCompatibleDC(dc);
    old_ = mem.SelectObject(&bitmap_);
  }
  ~Surface() { mem.SelectObject(old_); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

 private:
  CBitmap bitmap_;  // declared first: the DC goes before its bitmap

 public:
  CDC mem;

 private:
  CBitmap* old_ = nullptr;
};

// The thumb stretched over the track from its start to x (fill mode 2).
inline void StretchThumb(CDC& dc, CBitmap& thumb, int x, int h) {
  SIZE size = skin::BitmapSize(thumb);
  CDC src;
  src.CreateCompatibleDC(&dc);
  CBitmap* old = src.SelectObject(&thumb);
  dc.SetStretchBltMode(COLORONCOLOR);
  dc.StretchBlt(0, 0, x, h, &src, 0, 0, size.cx, size.cy, SRCCOPY);
  src.SelectObject(old);
}

// A null-pen rectangle: it covers up to one pixel short of its right and bottom.
inline void FillShort(CDC& dc, int l, int t, int r, int b, COLORREF color) {
  if (r - 1 > l && b - 1 > t) dc.FillSolidRect(l, t, r - 1 - l, b - 1 - t, color);
}

// The thumb image at x, y inside its colour-key region moved there.
inline void CopyClipped(CDC& dc, CBitmap& thumb, CRgn& region, int x, int y) {
  SIZE size = skin::BitmapSize(thumb);
  if (region.GetSafeHandle()) {
    CRgn moved;
    moved.CreateRectRgn(0, 0, 0, 0);
    moved.CopyRgn(&region);
    moved.OffsetRgn(x, y);
    dc.SelectClipRgn(&moved);
  }
  CDC src;
  src.CreateCompatibleDC(&dc);
  CBitmap* old = src.SelectObject(&thumb);
  dc.BitBlt(x, y, size.cx, size.cy, &src, 0, 0, SRCCOPY);
  src.SelectObject(old);
  dc.SelectClipRgn(nullptr);
}

// The track beyond the fill limit in the slider's back colour, by the slider's direction.
inline void PaintBeyondLimit(CDC& dc, int type, POINT f, int W, int H, COLORREF color) {
  switch (type) {
    case 0: FillShort(dc, f.x, f.y, W, H + 1, color); break;
    case 1: FillShort(dc, 0, 0, f.x + 1, H + 1, color); break;
    case 2: FillShort(dc, 0, f.y, W + 1, H + 1, color); break;
    case 3: FillShort(dc, 0, 0, W + 1, f.y + 1, color); break;
    default: break;
  }
}


}  // namespace skin::slider
