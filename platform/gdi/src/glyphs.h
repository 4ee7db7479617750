// The built-in font's glyph bitmaps.
#pragma once

#include <cstdint>

namespace gdi {
constexpr int kGlyphCols = 5, kGlyphRows = 9, kGlyphAscent = 7;  // rows above the baseline
struct Glyph {
  uint8_t rows[kGlyphRows];  // bit 4 the leftmost column
};
const Glyph& GlyphOf(unsigned char ch);
}  // namespace gdi
