// Raster operations, brush patterns and clipped fills of a DC's target.
#include <algorithm>

#include "gdi_internal.h"

namespace gdi {

// Pixels are 0x00RRGGBB. The inputs should have a clear top byte, because the copy, and and or
// cases return it unmasked.
uint32_t Rop3(DWORD rop, uint32_t d, uint32_t s, uint32_t p) {
  switch (rop) {
    case SRCCOPY: return s;
    case SRCAND: return d & s;
    case SRCPAINT: return d | s;
    case SRCINVERT: return (d ^ s) & 0xFFFFFF;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    case PATCOPY: return p;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    case DSTINVERT: return ~d & 0xFFFFFF;
  }
  // Bits 16 to 23 of the code are a truth table indexed by p * 4 + s * 2 + d. SRCCOPY has 0xCC
  // there, bits 2, 3, 6 and 7, which are the entries with s = 1.
  unsigned table = (rop >> 16) & 0xFF;
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((table >> i) & 1)) continue;
    // Each set table bit adds the pixel bits where p, s and d match the binary digits of i, so all
    // 32 bits are worked out at once.
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

uint32_t Rop2(int rop2, uint32_t d, uint32_t p) {
  if (rop2 == R2_COPYPEN) return p;
  // rop2 - 1 is a four-entry table indexed by p * 2 + d. R2_XORPEN is 7, giving 0110: set where
  // pen and destination differ.
  unsigned table = static_cast<unsigned>(rop2 - 1) & 15;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) {
    if (!((table >> i) & 1)) continue;
    r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

bool RopUsesSource(DWORD rop) {
  unsigned t = (rop >> 16) & 0xFF;
  // Compares the table entries that differ only in s. PATCOPY's 0xF0 gives 0x30 on both sides, so
  // it needs no source.
  return ((t >> 2) & 0x33) != (t & 0x33);
}

bool RopUsesPattern(DWORD rop) {
  unsigned t = (rop >> 16) & 0xFF;
  // The high half of the table has p = 1 and the low half p = 0; equal halves mean the pattern has
  // no effect.
  return ((t >> 4) & 0x0F) != (t & 0x0F);
}

COLORREF SysColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return ToColor(kDesktopColor);
    case COLOR_ACTIVECAPTION: return RGB(0, 84, 166);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU:
    case COLOR_BTNFACE:
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
    case COLOR_BTNTEXT:
    case COLOR_INFOTEXT:
    case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_APPWORKSPACE:
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(10, 36, 106);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(212, 208, 200);
    case COLOR_3DLIGHT: return RGB(232, 232, 232);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 0, 255);
  }
  // An index not listed above gives black.
  return 0;
}

namespace {
// 8x8 hatch rows, bit 7 the leftmost pixel.
constexpr BYTE kHatch[6][8] = {
    {0, 0, 0, 0xFF, 0, 0, 0, 0},
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};
}  // namespace

uint32_t PatternSource::At(int x, int y) const {
  if (!brush || (!brush->pattern && brush->hatch < 0)) return solid;
  int px = x - org.x, py = y - org.y;
  if (brush->pattern) {
    const Bitmap& b = *brush->pattern;
    // The remainder of a negative number is negative in C++, so the size is added and the
    // remainder taken again: px = -3 with width 8 gives 5.
    int bx = ((px % b.width) + b.width) % b.width, by = ((py % b.height) + b.height) % b.height;
    uint32_t v = b.Row(by)[bx] & 0xFFFFFF;
    // On a colour target, set bits of a monochrome pattern take the background colour and clear
    // bits the text colour.
    if (b.bpp == 1 && bpp != 1) v = v ? ToPixel(bk) : ToPixel(text);
    return bpp == 1 && b.bpp != 1 ? MonoOf(ToColor(v)) : v;
  }
  // Masking with 7 also wraps negative offsets, as -1 & 7 is 7. hatch must be 0 to 5 to stay
  // within the table.
  bool on = (kHatch[brush->hatch][py & 7] >> (7 - (px & 7))) & 1;
  COLORREF c = on ? brush->color : bk;
  return bpp == 1 ? MonoOf(c) : ToPixel(c);
}

PatternSource PatternOf(const Dc& dc, HBRUSH h) {
  PatternSource p;
  p.bpp = dc.target ? dc.target->bpp : 32;
  p.bk = dc.s.bk;
  p.text = dc.s.text;
  // Pattern coordinates are those of the target, so the DC's own origin is added to the brush
  // origin.
  p.org = POINT{dc.s.brushOrg.x + dc.origin.x, dc.s.brushOrg.y + dc.origin.y};
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  COLORREF c;
  // For example, 6 is COLOR_WINDOW + 1 and gives white. The range is tested first, so these values
  // never reach BrushOf.
  if (v > 0 && v <= COLOR_HOTLIGHT + 1) {  // (COLOR_* + 1) as a brush
    c = SysColor(static_cast<int>(v) - 1);
  } else {
    auto b = BrushOf(h);
    if (!b || b->style == BS_NULL) return p;
    c = h == GetStockObject(DC_BRUSH) ? dc.s.dcBrush : b->color;
    // brush is set only for patterns and hatches; FillTarget takes an unset brush to mean one
    // solid colour.
    if (b->pattern || b->hatch >= 0) p.brush = b;
  }
  p.isNull = false;
  p.solid = p.bpp == 1 ? MonoOf(c) : ToPixel(c);
  return p;
}

// r is in target coordinates. pat.isNull is not looked at here, so testing it is up to the caller.
void FillTarget(Dc& dc, RECT r, const PatternSource& pat, DWORD rop) {
  if (!dc.target) return;
  Bitmap& t = *dc.target;
  bool solid = !pat.brush;
  for (const RECT& c : DrawRects(dc)) {
    RECT a;
    if (!IntersectRect(&a, &c, &r)) continue;
    for (int y = a.top; y < a.bottom; ++y) {
      uint32_t* row = t.Row(y);
      if (solid && rop == PATCOPY) {
        std::fill(row + a.left, row + a.right, pat.solid);
        continue;
      }
      // There is no source bitmap, so an operation that reads the source sees black.
      for (int x = a.left; x < a.right; ++x) row[x] = Rop3(rop, row[x], 0, solid ? pat.solid : pat.At(x, y));
    }
  }
}

void PlotPixel(Dc& dc, const std::vector<RECT>& clip, int x, int y, uint32_t color) {
  for (const RECT& c : clip) {
    // Clip rectangles are sorted by top, so once one starts below y no later one can hold the
    // point.
    if (y < c.top) return;
    if (x >= c.left && x < c.right && y < c.bottom) {
      uint32_t& d = dc.target->At(x, y);
      d = Rop2(dc.s.rop2, d, color);
      return;
    }
  }
}

}  // namespace gdi
