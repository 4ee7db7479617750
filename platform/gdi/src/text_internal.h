// Fonts of a DC in its target's pixels, the characters of ANSI text, and drawing one run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fonts/face.h"
#include "gdi_internal.h"

namespace gdi {

struct DcFont {
  FontCell cell;   // device pixels: average width, height, ascent, internal leading
  int extra;       // device pixels added to each character (SetTextCharacterExtra)
  bool bold, italic, underline, strike;
  LOGFONT lf;
  std::shared_ptr<const fonts::Face> face;  // null: the built-in bitmap font
};
DcFont FontOfDc(const Dc& dc);

// One character of an ANSI string: where its bytes start and what it is.
struct Char {
  size_t at, bytes;
  char32_t code;
};
// The characters of s in the ANSI code page.
std::vector<Char> CharsOf(const std::string& s);
// Device pixels the pen moves for one character, with the character extra.
int AdvanceOf(const DcFont& f, char32_t code);
// Device pixels of a run's width.
int RunWidth(const DcFont& f, const std::string& text);

// Logical units from device pixels (inverse of the mapping mode's scale).
int ToLogicalX(const Dc& dc, int px);
int ToLogicalY(const Dc& dc, int px);
// Draws text with its cell's top-left at target point (x, y), clipped to the DC and to
// clip (target coordinates) when given; underlines the character at byte ulIndex
// (-1: none); dx, when given, holds each byte's advance in logical units.
void DrawRun(Dc& dc, const DcFont& f, int x, int y, const std::string& text, const RECT* clip, int ulIndex,
             const INT* dx = nullptr);

}  // namespace gdi
