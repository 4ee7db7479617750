// Comparing a picture made with its expected one, robust to the anti-aliasing of text:
// a pixel differs only when one of its channels is off by more than a tolerance, so that
// grey edges of glyphs may shift a little while a moved, missing or recoloured stroke shows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace sarn::test {

// A quarter of a channel's range: more than a font library's hinting changes in an edge.
constexpr int kTextTolerance = 64;

// Pixels (0x00RRGGBB) of two pictures of the same size that differ by more than tolerance.
inline int DifferingPixels(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got,
                           int tolerance = kTextTolerance) {
  int n = 0;
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    uint32_t a = want[i], b = got[i];
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
        ++n;
        break;
      }
  }
  return n;
}

// The first and last columns of a rectangle of a picture (anything with At(x, y) answering
// 0x00RRGGBB) that hold ink darker than half grey: where a text begins and ends; -1 when none.
template <class Picture>
std::pair<int, int> InkColumns(const Picture& f, int left, int top, int right, int bottom) {
  int first = -1, last = -1;
  for (int x = left; x < right; ++x)
    for (int y = top; y < bottom; ++y) {
      uint32_t p = f.At(x, y);
      if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  return {first, last};
}

}  // namespace sarn::test
