// The objects behind GDI handles and the drawing target of a DC.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "gdi/gdi.h"
#include "win32/rect.h"

namespace gdi {

// Pixels are 0x00RRGGBB; COLORREF is 0x00BBGGRR.
inline uint32_t ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ToColor(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }
inline uint32_t MonoOf(COLORREF c) {  // a colour drawn into a monochrome bitmap
  int lum = GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11;
  return lum >= 12750 ? 0xFFFFFF : 0;
}

struct Obj {
  explicit Obj(DWORD t) : type(t) {}
  virtual ~Obj() = default;
  DWORD type;
  bool stock = false;
  int selected = 0;  // DCs holding it
};

struct Bitmap : Obj {
  Bitmap() : Obj(OBJ_BITMAP) {}
  ~Bitmap() override;
  int width = 0, height = 0, bpp = 32;  // 1 or 32; a mono bitmap holds 0 or 0xFFFFFF
  uint64_t serial = 0;                  // unique per bitmap made by NewBitmap
  uint32_t* base = nullptr;             // row 0 (the top)
  ptrdiff_t stride = 0;                 // pixels from one row to the next below
  std::vector<uint32_t> own;
  bool dib = false;
  BITMAPINFOHEADER header{};
  void* view = nullptr;  // mapped view of a named section
  size_t viewBytes = 0;
  HANDLE section = nullptr;
  DWORD offset = 0;
  // A DIB section of 1, 4, 8 or 24 bits keeps its caller's bits in their own layout and
  // draws on the 32-bit pixels above; the two meet when it enters and leaves DCs.
  int dibBits = 32;
  BYTE* packed = nullptr;             // bottom-up or top-down rows as the header says
  std::vector<BYTE> packedOwn;
  std::vector<RGBQUAD> colors;        // the colour table of 1, 4 and 8 bits
  uint32_t* Row(int y) { return base + y * stride; }
  const uint32_t* Row(int y) const { return base + y * stride; }
  uint32_t& At(int x, int y) { return base[y * stride + x]; }
};
std::shared_ptr<Bitmap> NewBitmap(int w, int h, int bpp);  // zero pixels (black)
void PixelsFromBits(Bitmap& b);  // a packed section's pixels from what its caller wrote
void BitsFromPixels(Bitmap& b);  // and its caller's bits from what was drawn
void LeaveDc(Bitmap& b);         // one DC less holds it; the last gives its bits back

struct Brush : Obj {
  Brush() : Obj(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = -1;
  std::shared_ptr<Bitmap> pattern;
  int sysColor = -1;
};

struct Pen : Obj {
  Pen() : Obj(OBJ_PEN) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct Font : Obj {
  Font() : Obj(OBJ_FONT) {}
  LOGFONT lf{};
};

struct Region : Obj {
  Region() : Obj(OBJ_REGION) {}
  std::vector<RECT> rects;  // y-x banded: sorted by top then left, bands do not overlap
};

struct Palette : Obj {
  Palette() : Obj(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

enum class DcKind { Memory, Display, Window, Printer, Info };

struct DcState {
  HGDIOBJ bitmap = nullptr, pen = nullptr, brush = nullptr, font = nullptr, palette = nullptr;
  COLORREF bk = 0xFFFFFF, text = 0, dcBrush = 0xFFFFFF, dcPen = 0;
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, stretch = BLACKONWHITE, mapMode = MM_TEXT, charExtra = 0;
  UINT align = 0;
  POINT pos{}, winOrg{}, vpOrg{}, brushOrg{};
  SIZE winExt{1, 1}, vpExt{1, 1};
  bool hasClip = false;
  std::vector<RECT> clip;  // device coordinates
};

struct Dc : Obj {
  Dc() : Obj(OBJ_DC) {}
  ~Dc() override;
  DcKind kind = DcKind::Memory;
  DcState s;
  std::vector<DcState> saved;
  std::shared_ptr<Bitmap> target;  // the bitmap drawn into
  HBITMAP ownBitmap = nullptr;     // the 1x1 bitmap of a memory DC, a display's or printer's page
  HWND hwnd = nullptr;
  POINT origin{};      // device (0,0) in the target
  RECT bounds{};       // the part of the target this DC may draw in
  std::vector<RECT> vis;  // further limits inside bounds (window regions, children); empty: bounds
  bool printing = false, inPage = false;
  PrintJob job;
};

// Handle table. Lookup answers null for an unknown handle or one of another type.
std::mutex& TableMutex();
HGDIOBJ AddObject(std::shared_ptr<Obj> o);
std::shared_ptr<Obj> Lookup(HGDIOBJ h);
template <class T>
std::shared_ptr<T> As(HGDIOBJ h, DWORD type) {
  auto o = Lookup(h);
  if (!o || o->type != type) return nullptr;
  return std::static_pointer_cast<T>(o);
}
inline std::shared_ptr<Dc> DcOf(HDC h) { return As<Dc>(h, OBJ_DC); }
// A packed section in no DC is brought up to date with its bits on every look-up.
inline std::shared_ptr<Bitmap> BitmapOf(HGDIOBJ h) {
  auto b = As<Bitmap>(h, OBJ_BITMAP);
  if (b && b->packed && b->selected == 0) PixelsFromBits(*b);
  return b;
}
inline std::shared_ptr<Brush> BrushOf(HGDIOBJ h) { return As<Brush>(h, OBJ_BRUSH); }
inline std::shared_ptr<Pen> PenOf(HGDIOBJ h) { return As<Pen>(h, OBJ_PEN); }
inline std::shared_ptr<Font> FontOf(HGDIOBJ h) { return As<Font>(h, OBJ_FONT); }
inline std::shared_ptr<Region> RegionOf(HGDIOBJ h) { return As<Region>(h, OBJ_REGION); }
void RemoveObject(HGDIOBJ h);
HDC NewDc(std::shared_ptr<Dc> dc);  // selects the stock objects
void SelectBitmapInto(Dc& dc, HBITMAP bmp);

// Region algebra on banded rectangle lists.
std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);
std::vector<RECT> Normalize(std::vector<RECT> rects);  // any rectangles into bands
std::vector<RECT> ClipTo(const std::vector<RECT>& a, const RECT& r);
RECT BoundsOf(const std::vector<RECT>& rects);
int KindOf(const std::vector<RECT>& rects);
void Offset(std::vector<RECT>& rects, int dx, int dy);
std::shared_ptr<Region> NewRegion(std::vector<RECT> rects);
// Pixels of shapes as bands (pixel centres inside).
std::vector<RECT> EllipseRects(int l, int t, int r, int b);
std::vector<RECT> RoundRectRects(int l, int t, int r, int b, int ew, int eh);
std::vector<RECT> PolygonRects(const POINT* pts, int count, int fillMode);
void EnsureRegionHooks();

// Where a DC draws: rectangles of its target it may touch.
std::vector<RECT> DrawRects(const Dc& dc);
// Logical to target coordinates.
POINT ToTarget(const Dc& dc, int x, int y);
int ScaleX(const Dc& dc, int dx);
int ScaleY(const Dc& dc, int dy);

// Raster operations on pixel values.
uint32_t Rop3(DWORD rop, uint32_t d, uint32_t s, uint32_t p);
uint32_t Rop2(int rop2, uint32_t d, uint32_t p);
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);
// Pattern of a brush at a target point for a target of bpp bits.
struct PatternSource {
  std::shared_ptr<const Brush> brush;
  uint32_t solid = 0;
  bool isNull = true;
  COLORREF bk = 0xFFFFFF, text = 0;
  POINT org{};
  int bpp = 32;
  uint32_t At(int x, int y) const;
};
PatternSource PatternOf(const Dc& dc, HBRUSH brush);
// Fills target rectangle r (target coordinates) with a brush under a ROP3, clipped.
void FillTarget(Dc& dc, RECT r, const PatternSource& pat, DWORD rop);
// Sets one pixel with the pen's ROP2, clipped (rects from DrawRects).
void PlotPixel(Dc& dc, const std::vector<RECT>& clip, int x, int y, uint32_t color);

COLORREF SysColor(int index);

}  // namespace gdi
