// Font cells of a DC in its target's pixels, and drawing one run of text.
#pragma once

#include <string>

#include "gdi_internal.h"

namespace gdi {

struct DcFont {
  FontCell cell;   // device pixels
  int advance;     // device pixels a character, with the character extra
  bool bold, italic, underline, strike;
  LOGFONT lf;
};
DcFont FontOfDc(const Dc& dc);
// Logical units from device pixels (inverse of the mapping mode's scale).
int ToLogicalX(const Dc& dc, int px);
int ToLogicalY(const Dc& dc, int px);
// Draws text with its cell's top-left at target point (x, y), clipped to the DC and to
// clip (target coordinates) when given; underlines character index ulIndex (-1: none).
void DrawRun(Dc& dc, const DcFont& f, int x, int y, const std::string& text, const RECT* clip, int ulIndex,
             const INT* dx = nullptr);

}  // namespace gdi
