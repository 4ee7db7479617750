// Outline fonts for the drawing layer: the face names that resources and skins ask
// for map to installed families of close metrics, sized in device pixels, with
// their metrics and anti-aliased glyphs cached. Every call is thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace fonts {

// What a LOGFONT asks for, its height already in device pixels.
struct Request {
  std::string face;     // "MS Sans Serif", "Courier New" ...; empty: the default face
  int height = 0;       // < 0: character height (the em), > 0: cell height, 0: the default
  int width = 0;        // > 0: the average character width the glyphs are scaled to; 0: the face's own
  int weight = 400;     // FW_* (>= 600 draws bold)
  bool italic = false;
  bool fixedPitch = false;  // a hint for unknown names: FIXED_PITCH or FF_MODERN
  bool roman = false;       // a hint for unknown names: FF_ROMAN
  bool antialias = true;    // false: NONANTIALIASED_QUALITY, coverage is 0 or 255
};

// The text metrics of a sized face in device pixels, as GetTextMetrics reports them.
struct Metrics {
  int height, ascent, descent, internalLeading, externalLeading;
  int aveCharWidth, maxCharWidth, weight;
  int underlinePos, underlineThickness;  // below the baseline (> 0 down)
  int strikeoutPos, strikeoutThickness;  // above the baseline
  bool fixedPitch, roman;
};

// One rendered glyph: coverage rows of width bytes, the bitmap's left-top at
// (left, -top) from the pen on the baseline; advance in whole pixels.
struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  const uint8_t* coverage = nullptr;
};

class Face;
// Turns the outline faces off (tests and benchmarks of the fallback): every request
// is then answered with nullptr, as on a machine without the families.
void SetOutlineFonts(bool on);
// The face for a request (shared and cached); nullptr when no installed family
// serves it, which the debug log tells once per name.
std::shared_ptr<const Face> FaceFor(const Request& request);
const Metrics& MetricsOf(const Face& face);
// The installed family that serves the face ("Liberation Sans").
const std::string& FamilyOf(const Face& face);
// The advance of one character in pixels (a fallback family's where the face lacks it).
int AdvanceOf(const Face& face, char32_t ch);
// The glyph of one character, its outline turned escapement tenths of a degree
// counter-clockwise about the pen; valid as long as the face.
Glyph GlyphOf(const Face& face, char32_t ch, int escapement = 0);
// True when the face or its fallback has a glyph for ch.
bool Covers(const Face& face, char32_t ch);

// Dialog base units of a font of pointSize points at 96 dpi: the average width of
// the Latin letters, (extent of "A".."Z" "a".."z" / 26 + 1) / 2, and the cell height.
struct Units {
  int cx, cy;
};
Units DialogUnits(const std::string& face, int pointSize);
// The system font's units (the cell height 16 of "System").
Units SystemUnits();

}  // namespace fonts
