// Regions: sets of pixels kept as y-x banded rectangles.
#pragma once

#include "gdi/objects.h"

#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RDH_RECTANGLES 1
#define ALTERNATE 1
#define WINDING 2

struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};
typedef RGNDATA* LPRGNDATA;

struct XFORM {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* r);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ew, int eh);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
// From rectangles, scaled and moved by xform (eM11/eM22 scale, eDx/eDy offset; shear refused).
HRGN ExtCreateRegion(const XFORM* xform, DWORD bytes, const RGNDATA* data);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);  // the region kind of dst, ERROR on failure
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, LPRECT box);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* r);  // any pixel of r inside
BOOL EqualRgn(HRGN a, HRGN b);
DWORD GetRegionData(HRGN rgn, DWORD bytes, LPRGNDATA out);  // bytes needed when out is null
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL InvertRgn(HDC dc, HRGN rgn);

// Clipping, in device coordinates.
int SelectClipRgn(HDC dc, HRGN rgn);  // a copy is kept; null removes the clip
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, LPRECT box);
int GetClipRgn(HDC dc, HRGN out);  // 1 with a clip region, 0 without, -1 on error
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* r);

namespace gdi {
// The pixels of a bitmap that are not the key colour (a monochrome mask: its black
// pixels when key is RGB(0,0,0), i.e. 0 bits), as one region; null on a bad bitmap.
HRGN RegionFromColorKey(HBITMAP bmp, COLORREF key);
// The pixels of a bitmap whose colour is key (a mask's black pixels with RGB(0,0,0)).
HRGN RegionOfColor(HBITMAP bmp, COLORREF key);
// Connects regions to the window layer so SetWindowRgn hit tests, copies and frees them.
void InstallWindowRegionHooks();
}  // namespace gdi
