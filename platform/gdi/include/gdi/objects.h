// GDI objects and device contexts: bitmaps (32-bit DIB sections, monochrome,
// compatible), memory, display and printer DCs, selection, stock objects,
// mapping modes, device capabilities and palettes.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

#define CLR_INVALID 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))
#define GDI_ERROR 0xFFFFFFFFu
#define ERROR_INVALID_PIXEL_FORMAT 2000L

// GetObjectType answers.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// DIBs.
#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

#include "win32/bitmap_header.h"

struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;  // the pixels of a DIB section, else null
};
typedef BITMAP* LPBITMAP;

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

// GetDeviceCaps indexes and answers.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define RASTERCAPS 38
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// Mapping modes.
#define MM_TEXT 1
#define MM_ANISOTROPIC 8
#define MM_ISOTROPIC 7

// Palettes.
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// Printing.
struct DOCINFO {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};
typedef DOCINFO DOCINFOA;

// Objects.
BOOL DeleteObject(HGDIOBJ obj);  // FALSE for an unknown handle or one selected into a DC; stock objects stay
HGDIOBJ GetStockObject(int which);  // null for an unknown index
int GetObject(HGDIOBJ obj, int size, LPVOID out);  // bytes written (size needed when out is null); 0 on failure
inline int GetObjectA(HGDIOBJ o, int s, LPVOID p) { return GetObject(o, s, p); }
DWORD GetObjectType(HGDIOBJ obj);  // OBJ_*; 0 for an unknown handle
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);  // the previous object; for a region the region kind; null on failure
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// Bitmaps.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);  // 1 or 32 bits
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);  // the depth of the DC's bitmap (32 for a display)
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
// A DIB section of 1, 4, 8 (DIB_RGB_COLORS), 24 or 32 bits whose bits keep the header's
// layout; over a named mapping when section is a file-mapping handle. Null with
// ERROR_INVALID_PARAMETER for other depths or compressions. The bits of a section below 32
// bits are read when it enters a DC (or is used outside one) and written back when it
// leaves its last DC: touch the bits only while it is in no DC.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset);
LONG GetBitmapBits(HBITMAP bmp, LONG bytes, LPVOID out);
LONG SetBitmapBits(HBITMAP bmp, DWORD bytes, const void* in);
// Scan lines to or from a DIB of 1, 8, 24 or 32 bits; lines copied, 0 on failure. With null bits,
// GetDIBits fills in the header (size; 32 bits, or a DIB section's own depth) and answers the height.
int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage);
int SetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);
BOOL GetBitmapDimensionEx(HBITMAP bmp, LPSIZE size);

// Device contexts.
HDC CreateCompatibleDC(HDC dc);  // a memory DC holding a 1x1 monochrome bitmap
// "DISPLAY": the desktop's framebuffer; any other driver a printer with a fixed page size.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
inline HDC CreateDCA(LPCSTR d, LPCSTR n, LPCSTR o, const void* m) { return CreateDC(d, n, o, m); }
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
BOOL DeleteDC(HDC dc);  // selected objects go back to their owners
int SaveDC(HDC dc);     // the level saved, 0 on failure
BOOL RestoreDC(HDC dc, int level);  // negative: relative to the current level
int GetDeviceCaps(HDC dc, int index);
HWND WindowFromDC(HDC dc);

// Coordinates.
int SetMapMode(HDC dc, int mode);  // the previous mode, 0 on failure
int GetMapMode(HDC dc);
BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT pt);
BOOL GetViewportOrgEx(HDC dc, LPPOINT pt);
BOOL GetWindowExtEx(HDC dc, LPSIZE sz);
BOOL GetViewportExtEx(HDC dc, LPSIZE sz);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL LPtoDP(HDC dc, LPPOINT pts, int count);
BOOL DPtoLP(HDC dc, LPPOINT pts, int count);

// Palettes: the display is a 32-bit device, so palettes keep their entries and
// RealizePalette maps nothing.
HPALETTE CreatePalette(const LOGPALETTE* pal);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL background);  // the previous palette
UINT RealizePalette(HDC dc);  // entries mapped into the system palette: 0 on a 32-bit device
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY out);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY out);  // the 20 static colours
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
COLORREF GetNearestColor(HDC dc, COLORREF color);

// Printing: the pages end up as bitmaps in the printer DC.
#define SP_ERROR (-1)
int StartDoc(HDC dc, const DOCINFO* info);  // a job id > 0, or <= 0 for a DC that is no printer
inline int StartDocA(HDC dc, const DOCINFO* i) { return StartDoc(dc, i); }
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

namespace gdi {

// Depth of CreateDC("DISPLAY") and of compatible bitmaps made from it (32 by default).
void SetDisplayDepth(int bitsPerPixel);
// A printer DC's fixed page in pixels and its resolution.
constexpr int kPrinterWidth = 2480, kPrinterHeight = 3508, kPrinterDpi = 300;

// What a printer DC recorded.
struct PrintJob {
  std::string name;
  std::vector<HBITMAP> pages;  // owned by the DC; gone when it is deleted
  int starts = 0, ends = 0;
  bool ended = false, aborted = false;
};
const PrintJob* PrinterJob(HDC dc);  // null for a DC that is no printer

// Number of live GDI objects (leak checks in tests).
size_t LiveObjects();

}  // namespace gdi
