// Drawing one run of text: outline glyphs blended against the destination by their
// coverage, or the built-in bitmap font where no outline face serves the LOGFONT;
// with an escapement the baseline and the glyphs turn about the reference point.
#include <algorithm>
#include <cmath>

#include "glyphs.h"
#include "text_internal.h"

namespace gdi {
namespace {

// Where a run may put pixels: the DC's rectangles, cut to clip when given.
class Painter {
 public:
  Painter(Dc& dc, const RECT* clip, COLORREF colour) : t_(*dc.target), rects_(DrawRects(dc)) {
    if (clip) rects_ = ClipTo(rects_, *clip);
    if (!rects_.empty()) box_ = BoundsOf(rects_);
    single_ = rects_.size() == 1;
    ink_ = t_.bpp == 1 ? MonoOf(colour) : ToPixel(colour);
  }
  bool empty() const { return rects_.empty(); }
  // Covers (x, y) with the ink by coverage a of 255.
  void Plot(int x, int y, int a) {
    if (a <= 0 || x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom) return;
    if (single_) return Blend(x, y, a);  // the box is the one rectangle
    for (const RECT& r : rects_) {
      if (y < r.top) return;
      if (y < r.bottom && x >= r.left && x < r.right) return Blend(x, y, a);
    }
  }
  void Blend(int x, int y, int a) {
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
  }
  void Line(int x, int y, int width, int thickness) {
    for (int j = 0; j < thickness; ++j)
      for (int k = 0; k < width; ++k) Plot(x + k, y + j, 255);
  }

 private:
  Bitmap& t_;
  std::vector<RECT> rects_;
  RECT box_{};
  bool single_ = false;
  uint32_t ink_ = 0;
};

// The text's axes on the target: u along the baseline, v down from it, turned
// counter-clockwise (as seen) by the escapement about the reference point.
struct Axes {
  double ox, oy, c, s;
  Axes(POINT ref, int tenths) : ox(ref.x), oy(ref.y) {
    switch (tenths) {
      case 0: c = 1, s = 0; break;
      case 900: c = 0, s = 1; break;
      case 1800: c = -1, s = 0; break;
      case 2700: c = 0, s = -1; break;
      default: c = std::cos(tenths * M_PI / 1800.0), s = std::sin(tenths * M_PI / 1800.0);
    }
  }
  POINT At(double u, double v) const {
    return POINT{static_cast<LONG>(std::lround(ox + u * c + v * s)), static_cast<LONG>(std::lround(oy - u * s + v * c))};
  }
  // Covers the target pixels whose centres fall in the text's box [u0, u1) x [v0, v1)
  // by cover(u, v).
  template <class Cover>
  void Fill(Painter& p, double u0, double v0, double u1, double v1, Cover cover) const {
    double xs[4], ys[4];
    int n = 0;
    for (double u : {u0, u1})
      for (double v : {v0, v1}) xs[n] = ox + u * c + v * s, ys[n++] = oy - u * s + v * c;
    int x0 = static_cast<int>(std::floor(*std::min_element(xs, xs + 4))), x1 = static_cast<int>(std::ceil(*std::max_element(xs, xs + 4)));
    int y0 = static_cast<int>(std::floor(*std::min_element(ys, ys + 4))), y1 = static_cast<int>(std::ceil(*std::max_element(ys, ys + 4)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
        double u = dx * c - dy * s, v = dx * s + dy * c;
        if (u >= u0 && u < u1 && v >= v0 && v < v1) p.Plot(x, y, cover(u, v));
      }
  }
};

// The pen's advance for one character: its bytes' dx entries, else the font's.
int Advance(const Dc& dc, const DcFont& f, const Char& c, const INT* dx) {
  if (!dx) return AdvanceOf(f, c.code);
  int adv = 0;
  for (size_t i = 0; i < c.bytes; ++i) adv += ScaleX(dc, dx[c.at + i]);
  return adv;
}

// The built-in font's glyph for code in the cell of f, its ink in the text's axes
// from the cell's top-left at (u, 0).
class BitmapGlyph {
 public:
  BitmapGlyph(const DcFont& f, char32_t code) : g_(GlyphOf(code < 0x80 ? static_cast<unsigned char>(code) : 0x80)) {
    int em = f.cell.height - 2;
    gw_ = std::max(1, static_cast<int>(std::lround(kGlyphCols * em / 11.0)));
    gh_ = std::max(1, static_cast<int>(std::lround(kGlyphRows * em / 11.0)));
    top_ = f.cell.ascent - static_cast<int>(std::lround(kGlyphAscent * em / 11.0));
    italic_ = f.italic;
    bold_ = f.bold;
  }
  int top() const { return top_; }
  int rows() const { return gh_; }
  int span() const { return gw_ + (italic_ ? gh_ / 4 : 0) + (bold_ ? 1 : 0); }
  // Calls plot(k, j) for each inked pixel k across row j of the glyph's box.
  template <class Plot>
  void ForEachInk(Plot plot) const {
    for (int j = 0; j < gh_; ++j) {
      uint8_t bits = g_.rows[j * kGlyphRows / gh_];
      if (!bits) continue;
      int slant = italic_ ? (gh_ - j) / 4 : 0;
      for (int k = 0; k < gw_; ++k) {
        if (!((bits >> (kGlyphCols - 1 - k * kGlyphCols / gw_)) & 1)) continue;
        plot(k + slant, j);
        if (bold_) plot(k + slant + 1, j);
      }
    }
  }
  // Whether the pixel k across row j of the glyph's box is ink.
  bool Ink(int k, int j) const {
    if (j < 0 || j >= gh_) return false;
    k -= italic_ ? (gh_ - j) / 4 : 0;
    return Bit(k, j) || (bold_ && Bit(k - 1, j));
  }

 private:
  bool Bit(int k, int j) const {
    if (k < 0 || k >= gw_) return false;
    return (g_.rows[j * kGlyphRows / gh_] >> (kGlyphCols - 1 - k * kGlyphCols / gw_)) & 1;
  }
  const Glyph& g_;
  int gw_, gh_, top_;
  bool italic_, bold_;
};

void DrawOutlineGlyph(Painter& p, const fonts::Glyph& g, POINT pen) {
  for (int j = 0; j < g.rows; ++j) {
    const uint8_t* row = g.coverage + static_cast<size_t>(j) * g.width;
    for (int k = 0; k < g.width; ++k)
      if (row[k]) p.Plot(pen.x + g.left + k, pen.y - g.top + j, row[k]);
  }
}

}  // namespace

void Opaque(Dc& dc, RECT r) {
  PatternSource p;
  p.isNull = false;
  p.solid = dc.target && dc.target->bpp == 1 ? MonoOf(dc.s.bk) : ToPixel(dc.s.bk);
  FillTarget(dc, r, p, PATCOPY);
}

int DrawRun(Dc& dc, const DcFont& f, const Run& run, const std::string& text) {
  std::vector<Char> chars = CharsOf(text);
  std::vector<int> advances;
  advances.reserve(chars.size());
  int width = 0;
  for (const Char& c : chars) width += advances.emplace_back(Advance(dc, f, c, run.dx));
  if (!dc.target) return width;
  const Axes axes(run.ref, f.escapement);
  const bool turned = f.escapement != 0;
  const double u0 = run.shift.x, v0 = run.shift.y;
  if (run.opaque) {
    if (turned) {
      Painter bk(dc, run.clip, dc.s.bk);
      if (!bk.empty()) axes.Fill(bk, u0, v0, u0 + width, v0 + f.cell.height, [](double, double) { return 255; });
    } else {
      RECT cell{run.ref.x + run.shift.x, run.ref.y + run.shift.y, run.ref.x + run.shift.x + width,
                run.ref.y + run.shift.y + f.cell.height};
      if (run.clip) IntersectRect(&cell, &cell, run.clip);
      Opaque(dc, cell);
    }
  }
  Painter p(dc, run.clip, dc.s.text);
  if (p.empty()) return width;
  // Lines in the text's axes from the cell's top: the underline's and the strike-out's.
  int ulPos = f.cell.ascent + 1, ulThick = 1, strikePos = f.cell.ascent - (f.cell.height - 2) / 3, strikeThick = 1;
  if (f.face) {
    const fonts::Metrics& m = fonts::MetricsOf(*f.face);
    ulPos = f.cell.ascent + m.underlinePos - m.underlineThickness / 2;
    ulThick = m.underlineThickness;
    strikePos = f.cell.ascent - m.strikeoutPos;
    strikeThick = m.strikeoutThickness;
  }
  auto line = [&](double u, int v, int length, int thickness) {
    if (turned) axes.Fill(p, u, v0 + v, u + length, v0 + v + thickness, [](double, double) { return 255; });
    else p.Line(axes.At(u, v0 + v).x, axes.At(u, v0 + v).y, length, thickness);
  };
  double u = u0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const Char& c = chars[i];
    if (f.face) {
      DrawOutlineGlyph(p, fonts::GlyphOf(*f.face, c.code, f.escapement), axes.At(u, v0 + f.cell.ascent));
    } else {
      BitmapGlyph g(f, c.code);
      double gu = u, gv = v0 + g.top();
      if (turned) {
        axes.Fill(p, gu, gv, gu + g.span(), gv + g.rows(), [&](double pu, double pv) {
          return g.Ink(static_cast<int>(std::floor(pu - gu)), static_cast<int>(std::floor(pv - gv))) ? 255 : 0;
        });
      } else {
        POINT at = axes.At(gu, gv);
        g.ForEachInk([&](int k, int j) { p.Plot(at.x + k, at.y + j, 255); });
      }
    }
    int adv = advances[i];
    if (f.underline || static_cast<int>(c.at) == run.ulIndex) line(u, ulPos, adv, ulThick);
    if (f.strike) line(u, strikePos, adv, strikeThick);
    u += adv;
  }
  return width;
}

}  // namespace gdi
