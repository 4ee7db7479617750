// Region algebra: rectangle lists in y-x bands (rows of equal top and bottom,
// sorted, not touching within a band; equal neighbouring bands merged).
#include <algorithm>

#include "gdi_internal.h"

namespace gdi {
namespace {

using Spans = std::vector<std::pair<int, int>>;
// One strip of rows from top up to but not including bottom, with its spans sorted from left to
// right.
struct Band {
  int top, bottom;
  Spans xs;
};

std::vector<Band> ToBands(const std::vector<RECT>& rects) {
  std::vector<Band> out;
  for (const RECT& r : rects) {
    // Rectangles of one band must stand next to each other in the list; a change of top or bottom
    // starts a new one.
    if (out.empty() || out.back().top != r.top || out.back().bottom != r.bottom) out.push_back({r.top, r.bottom, {}});
    out.back().xs.emplace_back(r.left, r.right);
  }
  return out;
}

// Emits a band, merging it into the previous one when they touch and have the same spans.
void Emit(std::vector<RECT>& out, size_t& lastStart, int top, int bottom, const Spans& xs) {
  if (xs.empty() || top >= bottom) return;
  // lastStart is the index of the latest band's first rectangle, so n is how many spans that band
  // has.
  size_t n = out.size() - lastStart;
  if (lastStart < out.size() && out[lastStart].bottom == top && n == xs.size()) {
    bool same = true;
    for (size_t i = 0; i < n && same; ++i)
      same = out[lastStart + i].left == xs[i].first && out[lastStart + i].right == xs[i].second;
    if (same) {
      // Stretching the old band keeps the form unique: {0,10} over rows 0 to 5 and again over 5 to
      // 8 becomes one rectangle from 0 to 8.
      for (size_t i = lastStart; i < out.size(); ++i) out[i].bottom = bottom;
      return;
    }
  }
  lastStart = out.size();
  for (auto& [l, r] : xs) out.push_back(RECT{l, top, r, bottom});
}

bool InOp(bool a, bool b, int mode) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
  }
  // Other modes keep the first operand.
  return a;
}

// Cuts the line at every edge of both lists and decides each piece by itself. {0,10} and {5,15}
// are cut at 0, 5, 10 and 15; RGN_XOR keeps {0,5} and {10,15}.
Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  std::vector<int> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (auto& [l, r] : a) xs.insert(xs.end(), {l, r});
  for (auto& [l, r] : b) xs.insert(xs.end(), {l, r});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int p = xs[i], q = xs[i + 1];
    while (ia < a.size() && a[ia].second <= p) ++ia;
    while (ib < b.size() && b[ib].second <= p) ++ib;
    // No edge lies between p and q, so what holds at p holds for the whole piece.
    bool inA = ia < a.size() && a[ia].first <= p;
    bool inB = ib < b.size() && b[ib].first <= p;
    if (!InOp(inA, inB, mode)) continue;
    // A piece that continues the last one extends it, which undoes cuts that made no difference.
    if (!out.empty() && out.back().second == p) out.back().second = q;
    else out.emplace_back(p, q);
  }
  return out;
}

}  // namespace

// Both lists must be banded already; the shortcuts for empty operands hand one back as it is.
std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND && (a.empty() || b.empty())) return {};
  if ((mode == RGN_OR || mode == RGN_XOR) && b.empty()) return a;
  if ((mode == RGN_OR || mode == RGN_XOR) && a.empty()) return b;
  if (mode == RGN_DIFF && (a.empty() || b.empty())) return a;
  std::vector<Band> A = ToBands(a), B = ToBands(b);
  // Between two neighbouring values of ys neither operand changes, so each strip needs just one
  // combination of spans.
  std::vector<int> ys;
  for (auto& x : A) ys.insert(ys.end(), {x.top, x.bottom});
  for (auto& x : B) ys.insert(ys.end(), {x.top, x.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECT> out;
  size_t last = 0, ia = 0, ib = 0;
  static const Spans none;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int y = ys[i];
    while (ia < A.size() && A[ia].bottom <= y) ++ia;
    while (ib < B.size() && B[ib].bottom <= y) ++ib;
    // The loops above skipped bands ending at or before y, so only the start is left to test. In a
    // gap the operand counts as empty.
    const Spans& sa = ia < A.size() && A[ia].top <= y ? A[ia].xs : none;
    const Spans& sb = ib < B.size() && B[ib].top <= y ? B[ib].xs : none;
    if (sa.empty() && sb.empty()) continue;
    // The result may have no spans, as when an intersection misses; Emit then adds nothing.
    Emit(out, last, y, ys[i + 1], CombineSpans(sa, sb, mode));
  }
  return out;
}

// Turns any list of rectangles into banded form. {0,0,4,4} and {2,2,6,6} give three bands: x 0 to
// 4 for rows 0 to 2, 0 to 6 for rows 2 to 4, and 2 to 6 for rows 4 to 6.
std::vector<RECT> Normalize(std::vector<RECT> rects) {
  rects.erase(std::remove_if(rects.begin(), rects.end(),
                             [](const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }),
              rects.end());
  std::vector<int> ys;
  for (auto& r : rects) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Sorting by top lets the scan of each strip stop at the first rectangle that starts below it.
  std::sort(rects.begin(), rects.end(), [](const RECT& p, const RECT& q) { return p.top < q.top; });
  std::vector<RECT> out;
  size_t last = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int y = ys[i];
    Spans xs;
    for (const RECT& r : rects) {
      if (r.top > y) break;
      if (r.bottom > y) xs.emplace_back(r.left, r.right);
    }
    std::sort(xs.begin(), xs.end());
    Spans merged;
    for (auto& s : xs) {
      // The comparison includes equality, so {0,5} and {5,9} join into {0,9}.
      if (!merged.empty() && s.first <= merged.back().second) merged.back().second = std::max(merged.back().second, s.second);
      else merged.push_back(s);
    }
    Emit(out, last, y, ys[i + 1], merged);
  }
  return out;
}

std::vector<RECT> ClipTo(const std::vector<RECT>& a, const RECT& r) {
  // A rectangle without area is not a valid band, so it must not reach Combine.
  if (r.left >= r.right || r.top >= r.bottom) return {};
  return Combine(a, {r}, RGN_AND);
}

RECT BoundsOf(const std::vector<RECT>& rects) {
  if (rects.empty()) return RECT{};
  // The list starts with its topmost band, so the first top is already the smallest and is not
  // updated below.
  RECT b = rects.front();
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

int KindOf(const std::vector<RECT>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Works in place and needs no merging, since the distances between rectangles stay the same.
void Offset(std::vector<RECT>& rects, int dx, int dy) {
  for (RECT& r : rects) OffsetRect(&r, dx, dy);
}

}  // namespace gdi
