// Fonts and text drawn with outline faces: the face names of resources and skins map
// to installed families of close metrics (fonts/face.h), anti-aliased against the
// destination unless NONANTIALIASED_QUALITY; ANSI text is read in the ANSI code page.
// Where no installed family serves a face, a built-in bitmap font of fixed pitch
// draws printable ASCII (other characters as a box). Escapement is not offered.
#pragma once

#include <string>

#include "gdi/objects.h"

#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define TMPF_FIXED_PITCH 0x01  // set for variable pitch, as the name does not say
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

struct LOGFONT {
  LONG lfHeight;  // < 0: character height, > 0: cell height, 0: the default (-11)
  LONG lfWidth;   // 0: the font's own width for the height
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONT LOGFONTA;
typedef LOGFONT* LPLOGFONT;

struct TEXTMETRIC {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  CHAR tmFirstChar;
  CHAR tmLastChar;
  CHAR tmDefaultChar;
  CHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRIC TEXTMETRICA;
typedef TEXTMETRIC* LPTEXTMETRIC;

// DrawText flags.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_HIDEPREFIX 0x00100000
#define DT_END_ELLIPSIS 0x00008000
#define DT_PATH_ELLIPSIS 0x00004000  // path and word ellipses shorten at the end too
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_MODIFYSTRING 0x00010000

// ExtTextOut options and text alignment.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1

HFONT CreateFontIndirect(const LOGFONT* lf);
inline HFONT CreateFontIndirectA(const LOGFONT* lf) { return CreateFontIndirect(lf); }
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face);
inline HFONT CreateFontA(int h, int w, int e, int o, int wt, DWORD i, DWORD u, DWORD s, DWORD c, DWORD op, DWORD cp,
                         DWORD q, DWORD p, LPCSTR f) {
  return CreateFont(h, w, e, o, wt, i, u, s, c, op, cp, q, p, f);
}
// Extents in logical units of the DC's mapping mode; FALSE for a bad DC.
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
inline BOOL GetTextExtentPoint32A(HDC d, LPCSTR t, int c, LPSIZE s) { return GetTextExtentPoint32(d, t, c, s); }
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC tm);
inline BOOL GetTextMetricsA(HDC d, LPTEXTMETRIC t) { return GetTextMetrics(d, t); }
int GetTextFace(HDC dc, int size, LPSTR out);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
inline BOOL TextOutA(HDC d, int x, int y, LPCSTR t, int c) { return TextOut(d, x, y, t, c); }
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
inline BOOL ExtTextOutA(HDC d, int x, int y, UINT o, const RECT* r, LPCSTR t, UINT c, const INT* dx) {
  return ExtTextOut(d, x, y, o, r, t, c, dx);
}
// Height of the text drawn, or with DT_VCENTER/DT_BOTTOM on one line the distance from rect's
// top to the text's bottom; 0 on failure. DT_CALCRECT only measures, setting right and bottom.
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
inline int DrawTextA(HDC d, LPCSTR t, int c, LPRECT r, UINT f) { return DrawText(d, t, c, r, f); }

namespace gdi {
// The cell of the built-in bitmap font for a LOGFONT height: width, height, ascent.
struct FontCell {
  int width, height, ascent, internalLeading;
};
FontCell CellFor(LONG lfHeight);
// The text as it would show after prefix handling (& removed, && kept as &).
std::string StripPrefixes(const std::string& text);
}  // namespace gdi
