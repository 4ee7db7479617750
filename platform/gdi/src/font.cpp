// Fonts: LOGFONTs over the built-in bitmap font, metrics and extents.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "glyphs.h"
#include "text_internal.h"

namespace gdi {

FontCell CellFor(LONG lfHeight) {
  int em = lfHeight < 0 ? -lfHeight : lfHeight > 0 ? std::max<LONG>(1, lfHeight - 2) : 11;
  FontCell c;
  c.width = std::max(1, (em * 6 + 5) / 11);  // as the window layer's dialog base units
  c.height = em + 2;
  c.ascent = std::max(1, static_cast<int>(std::lround(em * 10 / 11.0)));
  c.internalLeading = 2;
  return c;
}

DcFont FontOfDc(const Dc& dc) {
  DcFont f{};
  auto font = FontOf(dc.s.font);
  if (font) f.lf = font->lf;
  else f.lf.lfHeight = -11;
  int h = f.lf.lfHeight;
  if (dc.s.mapMode != MM_TEXT && h) h = h < 0 ? -std::abs(ScaleY(dc, -h)) : std::abs(ScaleY(dc, h));
  f.cell = CellFor(h);
  if (f.lf.lfWidth) f.cell.width = std::max(1, std::abs(ScaleX(dc, f.lf.lfWidth)));
  f.advance = f.cell.width + ScaleX(dc, dc.s.charExtra);
  f.bold = f.lf.lfWeight >= FW_SEMIBOLD;
  f.italic = f.lf.lfItalic != 0;
  f.underline = f.lf.lfUnderline != 0;
  f.strike = f.lf.lfStrikeOut != 0;
  return f;
}

int ToLogicalX(const Dc& dc, int px) {
  if (dc.s.mapMode == MM_TEXT || !dc.s.vpExt.cx) return px;
  return static_cast<int>(std::abs(int64_t{px} * dc.s.winExt.cx / dc.s.vpExt.cx));
}

int ToLogicalY(const Dc& dc, int px) {
  if (dc.s.mapMode == MM_TEXT || !dc.s.vpExt.cy) return px;
  return static_cast<int>(std::abs(int64_t{px} * dc.s.winExt.cy / dc.s.vpExt.cy));
}

void DrawRun(Dc& dc, const DcFont& f, int x, int y, const std::string& text, const RECT* clip, int ulIndex,
             const INT* dx) {
  if (!dc.target) return;
  std::vector<RECT> rects = DrawRects(dc);
  if (clip) rects = ClipTo(rects, *clip);
  if (rects.empty()) return;
  RECT box = BoundsOf(rects);
  Bitmap& t = *dc.target;
  uint32_t ink = t.bpp == 1 ? MonoOf(dc.s.text) : ToPixel(dc.s.text);
  int em = f.cell.height - 2;
  int gw = std::max(1, static_cast<int>(std::lround(kGlyphCols * em / 11.0)));
  int gh = std::max(1, static_cast<int>(std::lround(kGlyphRows * em / 11.0)));
  int top = f.cell.ascent - static_cast<int>(std::lround(kGlyphAscent * em / 11.0));
  auto plot = [&](int px, int py) {
    if (px < box.left || px >= box.right || py < box.top || py >= box.bottom) return;
    for (const RECT& r : rects) {
      if (py < r.top) return;
      if (py < r.bottom && px >= r.left && px < r.right) {
        t.At(px, py) = ink;
        return;
      }
    }
  };
  int cx = x;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = GlyphOf(static_cast<unsigned char>(text[i]));
    for (int j = 0; j < gh; ++j) {
      uint8_t bits = g.rows[j * kGlyphRows / gh];
      if (!bits) continue;
      int slant = f.italic ? (gh - j) / 4 : 0;
      for (int k = 0; k < gw; ++k) {
        if (!((bits >> (kGlyphCols - 1 - k * kGlyphCols / gw)) & 1)) continue;
        plot(cx + k + slant, y + top + j);
        if (f.bold) plot(cx + k + slant + 1, y + top + j);
      }
    }
    int adv = dx ? ScaleX(dc, dx[i]) : f.advance;
    if (f.underline || static_cast<int>(i) == ulIndex)
      for (int k = 0; k < adv; ++k) plot(cx + k, y + f.cell.ascent + 1);
    if (f.strike)
      for (int k = 0; k < adv; ++k) plot(cx + k, y + f.cell.ascent - em / 3);
    cx += adv;
  }
}

}  // namespace gdi

using namespace gdi;

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = std::make_shared<Font>();
  f->lf = *lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(AddObject(f));
}

HFONT CreateFont(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline,
                 DWORD strike, DWORD charSet, DWORD outPrec, DWORD clipPrec, DWORD quality, DWORD pitch,
                 LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = esc;
  lf.lfOrientation = orient;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrec);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrec);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
  auto dc = DcOf(hdc);
  if (!dc || !tm) return FALSE;
  DcFont f = FontOfDc(*dc);
  *tm = TEXTMETRIC{};
  tm->tmHeight = ToLogicalY(*dc, f.cell.height);
  tm->tmAscent = ToLogicalY(*dc, f.cell.ascent);
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  tm->tmInternalLeading = ToLogicalY(*dc, f.cell.internalLeading);
  tm->tmAveCharWidth = ToLogicalX(*dc, f.cell.width);
  tm->tmMaxCharWidth = tm->tmAveCharWidth;
  tm->tmWeight = f.lf.lfWeight ? f.lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = ' ';
  tm->tmLastChar = '~';
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = f.lf.lfItalic;
  tm->tmUnderlined = f.lf.lfUnderline;
  tm->tmStruckOut = f.lf.lfStrikeOut;
  tm->tmPitchAndFamily = FF_MODERN;  // fixed pitch: TMPF_FIXED_PITCH clear
  tm->tmCharSet = f.lf.lfCharSet;
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  auto dc = DcOf(hdc);
  if (!dc || !size || count < 0 || (!text && count)) return FALSE;
  DcFont f = FontOfDc(*dc);
  size->cx = ToLogicalX(*dc, f.advance * count);
  size->cy = ToLogicalY(*dc, f.cell.height);
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint32(hdc, text, count, size);
}

int GetTextFace(HDC hdc, int size, LPSTR out) {
  auto dc = DcOf(hdc);
  if (!dc) return 0;
  DcFont f = FontOfDc(*dc);
  int n = static_cast<int>(strnlen(f.lf.lfFaceName, LF_FACESIZE));
  if (!out) return n + 1;
  if (size <= 0) return 0;
  n = std::min(n, size - 1);
  std::memcpy(out, f.lf.lfFaceName, n);
  out[n] = 0;
  return n;
}
