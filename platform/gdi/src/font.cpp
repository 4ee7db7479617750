// Fonts: LOGFONTs over outline faces (the built-in bitmap font where none serves),
// metrics and extents.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "text_internal.h"
#include "win32/codepage.h"

namespace gdi {

// Cell of the built-in font. A negative height is the em size, a positive one the whole cell
// including 2 pixels of leading, and zero means an em of 11. So -11 and 13 both give a cell 6 wide
// and 13 high with an ascent of 10.
FontCell CellFor(LONG lfHeight) {
  int em = lfHeight < 0 ? -lfHeight : lfHeight > 0 ? std::max<LONG>(1, lfHeight - 2) : 11;
  FontCell c;
  c.width = std::max(1, (em * 6 + 5) / 11);
  c.height = em + 2;
  c.ascent = std::max(1, static_cast<int>(std::lround(em * 10 / 11.0)));
  c.internalLeading = 2;
  return c;
}

// Resolves the DC's font anew on each call, since the mapping mode and target affect the result.
// The cell and extra spacing are in device pixels, while lf keeps the logical values as given.
DcFont FontOfDc(const Dc& dc) {
  DcFont f{};
  auto font = FontOf(dc.s.font);
  if (font) f.lf = font->lf;
  else f.lf.lfHeight = -11;
  int h = f.lf.lfHeight;
  // The sign says em or cell height, so it is taken from h and not from the scaling, which may
  // flip it. With vpExt -2 over winExt 1, -12 scales to -24.
  if (dc.s.mapMode != MM_TEXT && h) h = h < 0 ? -std::abs(ScaleY(dc, -h)) : std::abs(ScaleY(dc, h));
  f.bold = f.lf.lfWeight >= FW_SEMIBOLD;
  f.italic = f.lf.lfItalic != 0;
  f.underline = f.lf.lfUnderline != 0;
  f.strike = f.lf.lfStrikeOut != 0;
  f.extra = ScaleX(dc, dc.s.charExtra);
  // Brought into 0..3599 tenths of a degree: -900 becomes 2700.
  f.escapement = ((f.lf.lfEscapement % 3600) + 3600) % 3600;  // the orientation follows it, as in GM_COMPATIBLE
  fonts::Request r;
  r.face = f.lf.lfFaceName;
  r.height = h;
  if (f.lf.lfWidth) {
    int w = ScaleX(dc, f.lf.lfWidth);
    // At least 1, so that a width scaled down to nothing does not turn into zero, which means no
    // width was asked for. INT_MIN has no positive counterpart in an int, hence the special case.
    r.width = w == INT_MIN ? INT_MAX : std::max(1, std::abs(w));
  }
  r.weight = f.lf.lfWeight ? f.lf.lfWeight : FW_NORMAL;
  r.italic = f.italic;
  r.fixedPitch = (f.lf.lfPitchAndFamily & 3) == FIXED_PITCH || (f.lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
  r.roman = (f.lf.lfPitchAndFamily & 0xF0) == FF_ROMAN;
  // Nothing blends in a monochrome bitmap: text there is drawn sharp, as masks want it.
  r.antialias = f.lf.lfQuality != NONANTIALIASED_QUALITY && !(dc.target && dc.target->bpp == 1);
  f.face = fonts::FaceFor(r);
  if (f.face) {
    const fonts::Metrics& m = fonts::MetricsOf(*f.face);
    f.cell = FontCell{m.aveCharWidth, m.height, m.ascent, m.internalLeading};
  } else {
    // No outline face serves, so the cell is computed from the scaled height.
    f.cell = CellFor(h);
    if (r.width) f.cell.width = std::min(r.width, 4096);  // as wide as the outline faces go
  }
  return f;
}

// Splits text into characters with their byte offset, byte length and code, in the current code
// page.
std::vector<Char> CharsOf(const std::string& s) {
  std::vector<Char> out;
  out.reserve(s.size());
  bool dbcs = false;
  for (unsigned char b : s) dbcs = dbcs || IsDBCSLeadByte(b);
  if (!dbcs) {
    std::wstring w = win32::ToWide(s);
    // Without lead bytes the whole string is converted at once, which holds only if each byte gave
    // one wide character; otherwise the loop below goes character by character.
    if (w.size() == s.size()) {
      for (size_t i = 0; i < s.size(); ++i) out.push_back(Char{i, 1, static_cast<char32_t>(w[i])});
      return out;
    }
  }
  for (size_t i = 0; i < s.size();) {
    // A lead byte at the very end has no partner and is taken as a single byte, which keeps the
    // substring and the step inside the text.
    size_t n = IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size() ? 2 : 1;
    std::wstring w = win32::ToWide(s.substr(i, n));
    out.push_back(Char{i, n, w.empty() ? U'?' : static_cast<char32_t>(w[0])});
    i += n;
  }
  return out;
}

// In device pixels. The extra spacing follows each character, the last one included.
int AdvanceOf(const DcFont& f, char32_t code) {
  return (f.face ? fonts::AdvanceOf(*f.face, code) : f.cell.width) + f.extra;
}

int RunWidth(const DcFont& f, const std::string& text) {
  // The built-in font gives each byte a cell, so a two-byte character counts twice: 5 bytes at
  // width 6 and extra 1 make 35.
  if (!f.face) return static_cast<int>(text.size()) * (f.cell.width + f.extra);
  int w = 0;
  for (const Char& c : CharsOf(text)) w += AdvanceOf(f, c.code);
  return w;
}

// Pixels back to logical units, as a size: the absolute value keeps it positive when an axis is
// flipped. With winExt 100 and vpExt -200, 20 pixels give 10.
int ToLogicalX(const Dc& dc, int px) {
  if (dc.s.mapMode == MM_TEXT || !dc.s.vpExt.cx) return px;
  return static_cast<int>(std::abs(int64_t{px} * dc.s.winExt.cx / dc.s.vpExt.cx));
}

int ToLogicalY(const Dc& dc, int px) {
  if (dc.s.mapMode == MM_TEXT || !dc.s.vpExt.cy) return px;
  return static_cast<int>(std::abs(int64_t{px} * dc.s.winExt.cy / dc.s.vpExt.cy));
}

}  // namespace gdi

using namespace gdi;

// Stores the request only; a face is chosen in FontOfDc, when the font is used on a DC.
HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = std::make_shared<Font>();
  f->lf = *lf;
  // FontOfDc reads the name as a C string, so it must end inside the array even if the caller
  // filled it all.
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
  // lf starts zeroed and the last byte is never written, so a long name is cut but still
  // terminated.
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
  // Taken as a difference after conversion, so ascent and descent add up to the height despite
  // rounding.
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
  tm->tmPitchAndFamily = FF_MODERN;  // the built-in font is of fixed pitch: TMPF_FIXED_PITCH clear
  tm->tmCharSet = f.lf.lfCharSet;
  if (f.face) {
    const fonts::Metrics& m = fonts::MetricsOf(*f.face);
    tm->tmExternalLeading = ToLogicalY(*dc, m.externalLeading);
    tm->tmMaxCharWidth = ToLogicalX(*dc, m.maxCharWidth);
    // With an outline face, the weight of the face found replaces the one asked for.
    tm->tmWeight = m.weight;
    tm->tmLastChar = static_cast<CHAR>(0xFF);
    tm->tmPitchAndFamily = static_cast<BYTE>((m.fixedPitch ? FF_MODERN : m.roman ? FF_ROMAN : FF_SWISS) |
                                             (m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
  }
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  auto dc = DcOf(hdc);
  if (!dc || !size || count < 0 || (!text && count)) return FALSE;
  DcFont f = FontOfDc(*dc);
  // Widths are summed in pixels and converted once, so rounding does not build up per character.
  // An empty text gives width 0 but the full line height.
  size->cx = ToLogicalX(*dc, RunWidth(f, std::string(text ? text : "", static_cast<size_t>(count))));
  size->cy = ToLogicalY(*dc, f.cell.height);
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint32(hdc, text, count, size);
}

// Gives the name the font was created with, not that of the face chosen. For "Arial", a null
// buffer returns 6, with the terminator; a large one returns 5, without it; a size of 4 yields
// "Ari" and 3.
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
