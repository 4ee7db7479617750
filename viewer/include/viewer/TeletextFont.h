// The viewer's bitmap font: 256 glyphs cut from a glyph picture (32 x 8 cells),
// kept as run lists and drawn as filled cells with one-pixel lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/types.h"

namespace norvue {

// The pixels of a glyph picture, row 0 at the top, each 0xFFRRGGBB.
struct GlyphPicture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

// Reads an uncompressed 1-, 4-, 8- or 24-bit BMP file (Windows path). True
// when *out holds its pixels and *error still equals string 61446; else *error
// holds the text of the step that failed.
bool ReadBmpFile(const char* path, GlyphPicture* out, std::string* error);
// Text of a string of the program's table, the English text when the table has none.
std::string ViewerString(UINT id);

}  // namespace norvue

class CTeletextFont {
 public:
  static constexpr int kGlyphs = 256;
  static constexpr BYTE kEnd = 0xFF;
  static constexpr BYTE kSkip = 0x80;  // 0x80 + rows down to the next row with ink

  // Encodes the picture's 256 cells; an empty picture (or cells too large to
  // encode) gives empty glyphs on 10 x 12 cells, which draw their background only.
  CTeletextFont(const uint32_t* pixels, int width, int height);
  ~CTeletextFont();
  CTeletextFont(const CTeletextFont&) = delete;
  CTeletextFont& operator=(const CTeletextFont&) = delete;

  void SetBlackColour(COLORREF colour);  // colour 0 of the table (subtitle mode's transparent black)
  COLORREF Colour(int index) const { return m_colours[index & 7]; }
  // Fills the cell at (column, row) with bg and, with drawGlyph, draws glyph in fg.
  void DrawChar(HDC dc, int fg, int bg, int column, int row, int glyph, int attr, BOOL drawGlyph);

  int CellWidth() const { return m_cellW; }
  int CellHeight() const { return m_cellH; }
  const BYTE* RunList(int glyph) const { return m_data.data() + m_offsets[glyph & 0xFF]; }

 private:
  // Appends the run list of one glyph to out (or only counts it when out is null).
  size_t EncodeGlyph(const uint32_t* pixels, int width, int glyph, BYTE* out) const;
  void MakeTools(int index);
  void Line(HDC dc, int x0, int y, int first, int last);

  int m_cellW = 0, m_cellH = 0;
  std::vector<BYTE> m_data;
  size_t m_offsets[kGlyphs] = {};
  COLORREF m_colours[8];
  HBRUSH m_brushes[8] = {};
  HPEN m_pens[8] = {};
};
