// Drawing one run of text: outline glyphs blended against the destination by their
// coverage, or the built-in bitmap font where no outline face serves the LOGFONT.
#include <algorithm>
#include <cmath>

#include "glyphs.h"
#include "text_internal.h"

namespace gdi {
namespace {

// Where a run may put pixels: the DC's rectangles, cut to clip when given.
class Painter {
 public:
  Painter(Dc& dc, const RECT* clip) : t_(*dc.target), rects_(DrawRects(dc)) {
    if (clip) rects_ = ClipTo(rects_, *clip);
    if (!rects_.empty()) box_ = BoundsOf(rects_);
    ink_ = t_.bpp == 1 ? MonoOf(dc.s.text) : ToPixel(dc.s.text);
  }
  bool empty() const { return rects_.empty(); }
  // Covers (x, y) with the ink by coverage a of 255.
  void Plot(int x, int y, int a) {
    if (a <= 0 || x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom) return;
    for (const RECT& r : rects_) {
      if (y < r.top) return;
      if (y < r.bottom && x >= r.left && x < r.right) {
        uint32_t& d = t_.At(x, y);
        if (a >= 255 || t_.bpp == 1) {
          if (a >= 128) d = ink_;
          return;
        }
        auto mix = [&](int shift) {
          int s = (ink_ >> shift) & 0xFF, o = (d >> shift) & 0xFF;
          return static_cast<uint32_t>((s * a + o * (255 - a) + 127) / 255) << shift;
        };
        d = mix(16) | mix(8) | mix(0);
        return;
      }
    }
  }
  void Line(int x, int y, int width, int thickness) {
    for (int j = 0; j < thickness; ++j)
      for (int k = 0; k < width; ++k) Plot(x + k, y + j, 255);
  }

 private:
  Bitmap& t_;
  std::vector<RECT> rects_;
  RECT box_{};
  uint32_t ink_ = 0;
};

// The pen's advance for one character: its bytes' dx entries, else the font's.
int Advance(const Dc& dc, const DcFont& f, const Char& c, const INT* dx) {
  if (!dx) return AdvanceOf(f, c.code);
  int adv = 0;
  for (size_t i = 0; i < c.bytes; ++i) adv += ScaleX(dc, dx[c.at + i]);
  return adv;
}

void DrawBitmapGlyph(Painter& p, const DcFont& f, int cx, int y, char32_t code) {
  int em = f.cell.height - 2;
  int gw = std::max(1, static_cast<int>(std::lround(kGlyphCols * em / 11.0)));
  int gh = std::max(1, static_cast<int>(std::lround(kGlyphRows * em / 11.0)));
  int top = f.cell.ascent - static_cast<int>(std::lround(kGlyphAscent * em / 11.0));
  const Glyph& g = GlyphOf(code < 0x80 ? static_cast<unsigned char>(code) : 0x80);
  for (int j = 0; j < gh; ++j) {
    uint8_t bits = g.rows[j * kGlyphRows / gh];
    if (!bits) continue;
    int slant = f.italic ? (gh - j) / 4 : 0;
    for (int k = 0; k < gw; ++k) {
      if (!((bits >> (kGlyphCols - 1 - k * kGlyphCols / gw)) & 1)) continue;
      p.Plot(cx + k + slant, y + top + j, 255);
      if (f.bold) p.Plot(cx + k + slant + 1, y + top + j, 255);
    }
  }
}

void DrawOutlineGlyph(Painter& p, const DcFont& f, int cx, int baseline, char32_t code) {
  fonts::Glyph g = fonts::GlyphOf(*f.face, code);
  for (int j = 0; j < g.rows; ++j) {
    const uint8_t* row = g.coverage + static_cast<size_t>(j) * g.width;
    for (int k = 0; k < g.width; ++k)
      if (row[k]) p.Plot(cx + g.left + k, baseline - g.top + j, row[k]);
  }
}

}  // namespace

void DrawRun(Dc& dc, const DcFont& f, int x, int y, const std::string& text, const RECT* clip, int ulIndex,
             const INT* dx) {
  if (!dc.target) return;
  Painter p(dc, clip);
  if (p.empty()) return;
  int baseline = y + f.cell.ascent;
  int ulPos = baseline + 1, ulThick = 1, strikePos = baseline - (f.cell.height - 2) / 3, strikeThick = 1;
  if (f.face) {
    const fonts::Metrics& m = fonts::MetricsOf(*f.face);
    ulPos = baseline + m.underlinePos - m.underlineThickness / 2;
    ulThick = m.underlineThickness;
    strikePos = baseline - m.strikeoutPos;
    strikeThick = m.strikeoutThickness;
  }
  int cx = x;
  for (const Char& c : CharsOf(text)) {
    if (f.face) DrawOutlineGlyph(p, f, cx, baseline, c.code);
    else DrawBitmapGlyph(p, f, cx, y, c.code);
    int adv = Advance(dc, f, c, dx);
    if (f.underline || static_cast<int>(c.at) == ulIndex) p.Line(cx, ulPos, adv, ulThick);
    if (f.strike) p.Line(cx, strikePos, adv, strikeThick);
    cx += adv;
  }
}

}  // namespace gdi
