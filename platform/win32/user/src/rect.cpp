/*
 * Does the arithmetic on RECT values: setting, moving, testing, intersecting, joining and cutting.
 * Left and top belong to a rectangle, right and bottom do not, so one without width or height is
 * empty. IntersectRect, UnionRect and SubtractRect build on IsRectEmpty and clear dst when nothing
 * remains. Null pointers give FALSE, except in IsRectEmpty, which counts null as empty.
 */
#include "win32/rect.h"

#include <algorithm>

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL PtInRect(const RECT* r, POINT pt) {
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

// Each side moves, so dx = 2 adds 4 to the width; negative values shrink.
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Built in a local, so dst may be the same rectangle as a or b.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(dst);
    return FALSE;
  }
  // An empty rectangle must not stretch the result: an all-zero one joined with {10,10,20,20}
  // leaves {10,10,20,20}.
  if (ea) {
    *dst = *b;
  } else if (eb) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  RECT r = *a, common;
  if (IntersectRect(&common, a, b)) {
    bool fullWidth = common.left == a->left && common.right == a->right;
    bool fullHeight = common.top == a->top && common.bottom == a->bottom;
    if (fullWidth && fullHeight) {
      SetRectEmpty(dst);
      return FALSE;
    }
    // A cut needs b to span a side fully and touch an edge, or the rest would not be a rectangle.
    // {0,0,10,10} less {0,0,10,4} gives {0,4,10,10}; a hole or a corner leaves a whole.
    if (fullWidth) {
      if (common.top == a->top) r.top = common.bottom;
      else if (common.bottom == a->bottom) r.bottom = common.top;
    } else if (fullHeight) {
      if (common.left == a->left) r.left = common.right;
      else if (common.right == a->right) r.right = common.left;
    }
  }
  *dst = r;
  return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
