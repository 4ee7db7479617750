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
  int escapement;  // tenths of a degree counter-clockwise, 0..3599; the glyphs turn with the baseline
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
// Fills r (target coordinates) with the background colour.
void Opaque(Dc& dc, RECT r);

// Where and how one run of text is drawn.
struct Run {
  POINT ref{};      // the reference point in target coordinates, which the baseline turns about
  POINT shift{};    // the cell's top-left from ref, along the text's axes (x along the baseline, y down)
  const RECT* clip = nullptr;  // target coordinates, besides the DC's clipping
  int ulIndex = -1;            // the byte of the character to underline; -1: none
  const INT* dx = nullptr;     // each byte's advance in logical units; null: the font's
  bool opaque = false;         // the cell filled with the background colour first
};
// Draws text as run says; the pen's advance along the baseline in device pixels.
int DrawRun(Dc& dc, const DcFont& f, const Run& run, const std::string& text);

}  // namespace gdi
