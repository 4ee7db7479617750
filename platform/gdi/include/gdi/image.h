// Images: BMP files (1/4/8/24/32-bit reading, 8/24/32-bit writing), LoadImage and
// LoadBitmap, icons made of a colour bitmap and a mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/objects.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_LOADTRANSPARENT 0x0020
#define LR_DEFAULTSIZE 0x0040
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000
#define ERROR_INVALID_DATA 13L
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;   // 1 where the screen shows through
  HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

// A bitmap from a BMP file (LR_LOADFROMFILE, name a Windows or host path) or from the
// module's resources; cx/cy > 0 resize it (nearest pixel). Always 32-bit pixels; a DIB
// section with LR_CREATEDIBSECTION. IMAGE_ICON from a BMP file takes its corner pixel as
// the transparent colour. LR_MONOCHROME and LR_LOADTRANSPARENT are not offered (ignored).
// Null with ERROR_FILE_NOT_FOUND or ERROR_INVALID_DATA.
HANDLE LoadImage(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImageA(HINSTANCE i, LPCSTR n, UINT t, int cx, int cy, UINT f) { return LoadImage(i, n, t, cx, cy, f); }
HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name);  // a BITMAP resource of the module's scripts
inline HBITMAP LoadBitmapA(HINSTANCE i, LPCSTR n) { return LoadBitmap(i, n); }
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);  // a resized copy of a bitmap

HICON CreateIconIndirect(PICONINFO info);  // copies both bitmaps
BOOL GetIconInfo(HICON icon, PICONINFO info);  // new copies of the bitmaps, the caller's to delete
BOOL DestroyIcon(HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
HICON LoadIcon(HINSTANCE inst, LPCSTR name);  // an ICON resource given as a BMP file; null otherwise

namespace gdi {

// A BMP file's content as stored: rows top-down, each row's bytes unpadded.
struct BmpImage {
  int width = 0, height = 0, bitsPerPixel = 32;
  bool topDown = false;                // the file's row order
  std::vector<RGBQUAD> palette;        // 1/4/8-bit files
  std::vector<uint8_t> rows;           // height rows of (width * bits + 7) / 8 bytes
  LONG xPelsPerMeter = 0, yPelsPerMeter = 0;
  uint32_t Pixel(int x, int y) const;  // 0x00RRGGBB
};
bool DecodeBmp(const std::vector<uint8_t>& file, BmpImage* out);  // false for a file it cannot read
std::vector<uint8_t> EncodeBmp(const BmpImage& img);              // 8, 24 or 32 bits; empty otherwise
bool ReadBmpFile(const std::string& hostPath, BmpImage* out);
// Through a temporary that replaces the old file; false with the last error set.
bool WriteBmpFile(const std::string& hostPath, const BmpImage& img);

// A bitmap from decoded pixels (32-bit DIB section when dib) and back.
HBITMAP BitmapFromBmp(const BmpImage& img, bool dib);
// The bitmap's pixels at a depth: 32, 24 or 8 (8 bits need every colour in palette,
// else false).
bool BmpFromBitmap(HBITMAP bmp, int bitsPerPixel, BmpImage* out, const std::vector<RGBQUAD>& palette = {});
// Saves a bitmap as a BMP file of that depth (8 bits: a palette of its colours, at most 256).
bool SaveBitmap(HBITMAP bmp, const std::string& hostPath, int bitsPerPixel = 24);

// One cell of a strip of images (cell i at x = i * cx), drawn without the mask colour:
// what image lists draw with.
BOOL DrawStripCell(HDC dc, int x, int y, HBITMAP strip, int index, int cx, int cy, COLORREF mask);

}  // namespace gdi
