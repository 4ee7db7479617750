// Bitmaps from and to BMP images, LoadImage/LoadBitmap, icons and image strips.
#include <algorithm>

#include <map>

#include "gdi_internal.h"
#include "picture_cache.h"
#include "win32/path.h"
#include "win32/resource.h"

namespace gdi {
namespace {

// Turns decoded pictures into bitmaps and icons, and bitmaps back into BMP images. A load resolves
// a name to a host path, decodes the file, copies its pixels into a new bitmap, resizes that if
// asked and, for an icon, derives a mask from the top-left pixel. Icons live in the same handle
// table as GDI objects under their own type tag and own private copies of their two bitmaps.
// Drawing an icon enters those bitmaps in the table for a moment, because SelectObject works on
// handles.
constexpr DWORD kIconType = 0x100;  // icons are not GDI objects but share the table

// IconFromBitmap makes mask white and color black wherever the background shows through, which
// suits the AND-then-XOR drawing in DrawIconEx. hx and hy are the hotspot, only carried from
// CreateIconIndirect to GetIconInfo.
struct Icon : Obj {
  Icon() : Obj(kIconType) {}
  std::shared_ptr<Bitmap> mask, color;
  bool isIcon = true;
  DWORD hx = 0, hy = 0;
};

// A deep copy, so an icon is unaffected when the caller later draws on or deletes the source. It
// has no handle until it is passed to AddObject.
std::shared_ptr<Bitmap> Copy(const Bitmap& b) {
  auto c = NewBitmap(b.width, b.height, b.bpp);
  for (int y = 0; y < b.height; ++y) std::copy(b.Row(y), b.Row(y) + b.width, c->Row(y));
  return c;
}

// A nearest-pixel resize into a new bitmap (a DIB section when dib).
HBITMAP Resized(const Bitmap& src, int w, int h, bool dib) {
  HBITMAP out;
  std::shared_ptr<Bitmap> dst;
  if (dib) {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{40, w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    out = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  } else {
    // Without dib a monochrome source stays monochrome; other depths become 32 bits.
    out = CreateBitmap(w, h, 1, src.bpp == 1 ? 1 : 32, nullptr);
  }
  dst = BitmapOf(out);
  if (!dst) return nullptr;
  for (int y = 0; y < h; ++y) {
    // Samples at the centre of each target pixel. Shrinking 4 rows to 2 gives (1*4)/4 = 1 and
    // (3*4)/4 = 3; growing 2 rows to 4 gives 0, 0, 1, 1. The result stays below src.height, since
    // 2*y + 1 is less than 2*h, and the 64-bit products keep large sizes from overflowing.
    int sy = static_cast<int>((int64_t{2} * y + 1) * src.height / (2 * int64_t{h}));
    for (int x = 0; x < w; ++x) {
      int sx = static_cast<int>((int64_t{2} * x + 1) * src.width / (2 * int64_t{w}));
      dst->At(x, y) = src.Row(sy)[sx];
    }
  }
  return out;
}

// Pixels equal to key become transparent. The source is left alone, as both the mask and the
// blackened colours go into new bitmaps owned by the icon.
HICON IconFromBitmap(const Bitmap& color, COLORREF key) {
  auto ic = std::make_shared<Icon>();
  ic->color = Copy(color);
  ic->mask = NewBitmap(color.width, color.height, 1);
  // A COLORREF has red in its low byte while a pixel has it in bits 16 to 23, so the key is
  // converted once before comparing.
  uint32_t k = ToPixel(key);
  for (int y = 0; y < color.height; ++y)
    for (int x = 0; x < color.width; ++x)
      if ((color.Row(y)[x] & 0xFFFFFF) == k) {
        // Both writes are needed: the white mask keeps the destination through the AND, and the
        // black colour leaves it unchanged through the XOR.
        ic->mask->At(x, y) = 0xFFFFFF;
        ic->color->At(x, y) = 0;
      }
  return static_cast<HICON>(AddObject(ic));
}

// An empty result stands for a null name as well as one that maps to no host path; LoadImage
// reports either as a missing file.
std::string HostOf(LPCSTR name) {
  std::string host;
  if (!name) return host;
  if (!win32::HostPath(name, &host)) host.clear();
  return host;
}

}  // namespace

namespace {

// Copies the pixels, because the picture is const and may be shared, while the new bitmap can be
// drawn on.
HBITMAP BitmapFromPicture(const DecodedPicture& picture, bool dib) {
  HBITMAP hb;
  if (dib) {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{40, picture.width, picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    hb = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  } else {
    hb = CreateBitmap(picture.width, picture.height, 1, 32, nullptr);
  }
  auto b = BitmapOf(hb);
  if (!b) return nullptr;
  for (int y = 0; y < picture.height; ++y) std::copy_n(picture.Row(y), picture.width, b->Row(y));
  return hb;
}

}  // namespace

HBITMAP BitmapFromBmp(const BmpImage& img, bool dib) {
  DecodedPicture picture;
  PixelsFromBmp(img, &picture);
  return BitmapFromPicture(picture, dib);
}

// Writes rows from the top down, without padding. With 8 bits each colour must occur in palette,
// or the call fails; *out is assigned only on success, so a failure leaves it as it was.
bool BmpFromBitmap(HBITMAP hb, int bits, BmpImage* out, const std::vector<RGBQUAD>& palette) {
  auto b = BitmapOf(hb);
  if (!b || !out || (bits != 8 && bits != 24 && bits != 32)) return false;
  BmpImage img;
  img.width = b->width;
  img.height = b->height;
  img.bitsPerPixel = bits;
  // Bytes in one unpadded row: 3 pixels at 24 bits take 9 bytes, not the 12 of a BMP file row.
  size_t rb = static_cast<size_t>(b->width) * bits / 8;
  img.rows.assign(rb * b->height, 0);
  std::map<uint32_t, uint8_t> index;
  if (bits == 8) {
    img.palette = palette;
    for (size_t i = 0; i < palette.size(); ++i) {
      uint32_t v = (uint32_t(palette[i].rgbRed) << 16) | (uint32_t(palette[i].rgbGreen) << 8) | palette[i].rgbBlue;
      // emplace keeps the first entry of a repeated colour, so duplicates map to the lowest index.
      index.emplace(v, static_cast<uint8_t>(i));
    }
  }
  for (int y = 0; y < b->height; ++y) {
    uint8_t* row = img.rows.data() + rb * y;
    for (int x = 0; x < b->width; ++x) {
      uint32_t v = b->At(x, y) & 0xFFFFFF;
      switch (bits) {
        case 8: {
          auto it = index.find(v);
          if (it == index.end()) return false;
          row[x] = it->second;
          break;
        }
        case 24:
          // Blue goes first, as BMP orders it: pixel 0x112233 is stored as 33 22 11.
          row[x * 3] = uint8_t(v), row[x * 3 + 1] = uint8_t(v >> 8), row[x * 3 + 2] = uint8_t(v >> 16);
          break;
        case 32:
          row[x * 4] = uint8_t(v), row[x * 4 + 1] = uint8_t(v >> 8), row[x * 4 + 2] = uint8_t(v >> 16);
          row[x * 4 + 3] = 0;
          break;
      }
    }
  }
  *out = std::move(img);
  return true;
}

// For 8 bits it builds the palette from the bitmap's own colours in the order they are met,
// scanning rows from the top. A 257th distinct colour makes it return false before a file is
// written.
bool SaveBitmap(HBITMAP hb, const std::string& path, int bits) {
  auto b = BitmapOf(hb);
  if (!b) return false;
  std::vector<RGBQUAD> pal;
  if (bits == 8) {
    std::map<uint32_t, bool> seen;
    for (int y = 0; y < b->height; ++y)
      for (int x = 0; x < b->width; ++x) {
        uint32_t v = b->At(x, y) & 0xFFFFFF;
        if (seen.emplace(v, true).second) {
          if (pal.size() == 256) return false;
          pal.push_back(RGBQUAD{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 0});
        }
      }
  }
  BmpImage img;
  return BmpFromBitmap(hb, bits, &img, pal) && WriteBmpFile(path, img);
}

// Cells lie side by side in one row, so index 2 with cx 16 starts at x = 32. SelectObject refuses
// a strip that is already selected into another DC, and the result is then FALSE with nothing
// drawn.
BOOL DrawStripCell(HDC hdc, int x, int y, HBITMAP strip, int index, int cx, int cy, COLORREF mask) {
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, strip);
  BOOL ok = old ? TransparentBlt(hdc, x, y, cx, cy, mem, index * cx, 0, cx, cy, mask) : FALSE;
  if (old) SelectObject(mem, old);
  DeleteDC(mem);
  return ok;
}

}  // namespace gdi

using namespace gdi;

// A cx or cy of 0 or less keeps the picture's own size in that direction. With LR_LOADFROMFILE the
// name is a path; otherwise it is looked up among the module's images.
HANDLE LoadImage(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string host;
  if (flags & LR_LOADFROMFILE) {
    host = HostOf(name);
  } else {
    host = win32::FindImageFile(inst, type == IMAGE_ICON ? win32::ImageKind::Icon : win32::ImageKind::Bitmap, name);
    if (host.empty()) return nullptr;
  }
  // Starts true so that an empty host, for which no load is tried, is reported as file not found
  // rather than bad data.
  bool missing = true;
  std::shared_ptr<const DecodedPicture> img = host.empty() ? nullptr : LoadPictureFile(host, &missing);
  if (!img) {
    SetLastError(missing ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA);
    return nullptr;
  }
  HBITMAP hb = BitmapFromPicture(*img, flags & LR_CREATEDIBSECTION);
  if (!hb) return nullptr;
  if ((cx > 0 && cx != img->width) || (cy > 0 && cy != img->height)) {
    HBITMAP r = Resized(*BitmapOf(hb), cx > 0 ? cx : img->width, cy > 0 ? cy : img->height, flags & LR_CREATEDIBSECTION);
    // Resized made a separate bitmap, so the full-size one is released here.
    DeleteObject(hb);
    hb = r;
  }
  if (type == IMAGE_ICON) {
    auto b = BitmapOf(hb);
    // The key is read after any resize. Nearest-pixel sampling blends no colours, so background
    // pixels still match it exactly.
    HICON ic = IconFromBitmap(*b, ToColor(b->At(0, 0) & 0xFFFFFF));
    // The icon holds copies, so the intermediate bitmap can go.
    DeleteObject(hb);
    return ic;
  }
  return hb;
}

HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name) {
  return static_cast<HBITMAP>(LoadImage(inst, name, IMAGE_BITMAP, 0, 0, 0));
}

HICON LoadIcon(HINSTANCE inst, LPCSTR name) { return static_cast<HICON>(LoadImage(inst, name, IMAGE_ICON, 0, 0, 0)); }

// The copy is a DIB section if the flag asks for one or if the source is one already.
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags) {
  auto b = BitmapOf(image);
  if (type != IMAGE_BITMAP || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Resized(*b, cx > 0 ? cx : b->width, cy > 0 ? cy : b->height, (flags & LR_CREATEDIBSECTION) || b->dib);
}

// Copies both bitmaps, so the caller keeps ownership of those in info. The mask is required; a
// missing colour bitmap is replaced by a new 32-bit one of the mask's size, and a given one must
// match that size.
HICON CreateIconIndirect(PICONINFO info) {
  if (!info) return nullptr;
  auto mask = BitmapOf(info->hbmMask), color = BitmapOf(info->hbmColor);
  if (!mask || (color && (color->width != mask->width || color->height != mask->height))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto ic = std::make_shared<Icon>();
  ic->mask = Copy(*mask);
  ic->color = color ? Copy(*color) : NewBitmap(mask->width, mask->height, 32);
  ic->isIcon = info->fIcon != FALSE;
  ic->hx = info->xHotspot;
  ic->hy = info->yHotspot;
  return static_cast<HICON>(AddObject(ic));
}

// Each call registers fresh copies of both bitmaps, which the caller must delete; changing them
// does not affect the icon.
BOOL GetIconInfo(HICON h, PICONINFO info) {
  auto ic = As<Icon>(h, kIconType);
  if (!ic || !info) return FALSE;
  info->fIcon = ic->isIcon;
  info->xHotspot = ic->hx;
  info->yHotspot = ic->hy;
  info->hbmMask = static_cast<HBITMAP>(AddObject(Copy(*ic->mask)));
  info->hbmColor = static_cast<HBITMAP>(AddObject(Copy(*ic->color)));
  return TRUE;
}

BOOL DestroyIcon(HICON h) {
  if (!As<Icon>(h, kIconType)) return FALSE;
  RemoveObject(h);
  return TRUE;
}

// Draws in two passes. Where the mask is white, the destination D becomes D AND white = D, then D
// XOR black = D; where it is black, D becomes 0 and then 0 XOR C = C, the icon's colour. Zero
// flags mean both passes, and a cx or cy of 0 or less means the icon's own size.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH, UINT flags) {
  auto ic = As<Icon>(h, kIconType);
  auto dc = DcOf(hdc);
  if (!ic || !dc) return FALSE;
  if (!flags) flags = DI_NORMAL;
  int w = cx > 0 ? cx : ic->color->width, ht = cy > 0 ? cy : ic->color->height;
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP mask = static_cast<HBITMAP>(AddObject(ic->mask)), color = static_cast<HBITMAP>(AddObject(ic->color));
  HGDIOBJ old = SelectObject(mem, mask);
  // A monochrome source takes the destination's colours when blitted: 1 becomes the background
  // colour and 0 the text colour. White and black make the mask neutral, and the caller's colours
  // are put back below.
  COLORREF bk = SetBkColor(hdc, RGB(255, 255, 255)), fg = SetTextColor(hdc, RGB(0, 0, 0));
  if (flags & DI_MASK) StretchBlt(hdc, x, y, w, ht, mem, 0, 0, ic->mask->width, ic->mask->height, SRCAND);
  SelectObject(mem, color);
  if (flags & DI_IMAGE)
    StretchBlt(hdc, x, y, w, ht, mem, 0, 0, ic->color->width, ic->color->height, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  SetBkColor(hdc, bk);
  SetTextColor(hdc, fg);
  // Deselect before the handles are removed, since leaving a DC finds the bitmap through its
  // handle.
  SelectObject(mem, old);
  DeleteDC(mem);
  RemoveObject(mask);  // the icon keeps its bitmaps
  RemoveObject(color);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON h) { return DrawIconEx(hdc, x, y, h, 0, 0, 0, nullptr, DI_NORMAL); }
