// Bitmaps: device-dependent (1 or 32 bits), DIB sections, and DIB scan lines in and out.
#include <sys/mman.h>

#include <atomic>
#include <cstring>

#include "gdi_internal.h"
#include "win32/named.h"

namespace gdi {

Bitmap::~Bitmap() {
  // A view exists only when CreateDIBSection mapped a section. A failed mmap is reset to null
  // there, so MAP_FAILED never reaches this munmap.
  if (view) munmap(view, viewBytes);
}

// Each pixel takes one 32-bit word whatever bpp is, and rows run top-down. The size is not checked
// here: CreateBitmap calls ValidSize first.
std::shared_ptr<Bitmap> NewBitmap(int w, int h, int bpp) {
  static std::atomic<uint64_t> serials{0};
  auto b = std::make_shared<Bitmap>();
  // The counter is atomic, so two threads cannot get the same serial. RefreshNonClient compares
  // serials to notice that a window has a new surface.
  b->serial = ++serials;
  b->width = w;
  b->height = h;
  b->bpp = bpp;
  b->own.assign(static_cast<size_t>(w) * h, 0);
  // base points into own, so resizing own later would leave base dangling.
  b->base = b->own.data();
  b->stride = w;
  return b;
}

namespace {

// The product is taken in 64 bits so that it cannot wrap. The limit is 2^28 pixels, for example
// 16384 by 16384, which keeps the byte count at four bytes a pixel (2^30) within an int.
bool ValidSize(int w, int h) { return w > 0 && h > 0 && static_cast<int64_t>(w) * h <= (int64_t{1} << 28); }

// Reads one pixel of a DIB row of any supported depth.
uint32_t DibPixel(const BYTE* row, int x, int bits, const RGBQUAD* pal, int palSize) {
  auto fromPal = [&](int i) -> uint32_t {
    // An index past the end of the colour table reads as black instead of running off the table.
    if (i >= palSize) return 0;
    return (uint32_t(pal[i].rgbRed) << 16) | (uint32_t(pal[i].rgbGreen) << 8) | pal[i].rgbBlue;
  };
  switch (bits) {
    // The leftmost pixel is the highest bit. For x = 10 this takes byte 1 and shifts it right by
    // 5.
    case 1: return fromPal((row[x >> 3] >> (7 - (x & 7))) & 1);
    // Even columns are the high half of a byte and odd ones the low half, so x = 3 is the low half
    // of byte 1.
    case 4: return fromPal((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case 8: return fromPal(row[x]);
    case 24: return (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
    case 32: {
      uint32_t v;
      // memcpy avoids reading a 32-bit word through a pointer that may be unaligned. The top byte
      // is dropped so that every depth gives the same red-green-blue value.
      std::memcpy(&v, row + x * 4, 4);
      return v & 0xFFFFFF;
    }
  }
  return 0;
}

// DIB rows are padded to four bytes. Three pixels at 24 bits are 72 bits, which round up to 3
// words, so the stride is 12 although 9 bytes are used.
int DibStride(int w, int bits) { return ((w * bits + 31) / 32) * 4; }

}  // namespace

bool ReadDib(const BITMAPINFO* bmi, const void* bits, int x, int y, uint32_t* out);

}  // namespace gdi

using namespace gdi;

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  if (!ValidSize(w, h) || planes != 1 || (bpp != 1 && bpp != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = NewBitmap(w, h, static_cast<int>(bpp));
  HBITMAP hb = static_cast<HBITMAP>(AddObject(b));
  // The size passed is just what SetBitmapBits needs for h rows. One-bit rows are padded to 16
  // bits: a width of 17 gives 4 bytes a row.
  if (bits) SetBitmapBits(hb, bpp == 1 ? ((w + 15) / 16) * 2 * h : w * 4 * h, bits);
  return hb;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  // bmWidthBytes is not read, so the rows at bmBits must be packed the way CreateBitmap expects
  // them.
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h) {
  auto dc = DcOf(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A memory DC passes on the depth of the bitmap selected in it, so a 1-bit target gives a 1-bit
  // bitmap. Other DCs give 32 bits.
  int bpp = dc->kind == DcKind::Memory && dc->target ? dc->target->bpp : 32;
  // A zero size gives a 1 by 1 monochrome bitmap rather than a failure; negative sizes go on to
  // CreateBitmap, which refuses them.
  if (w == 0 || h == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  return CreateBitmap(w, h, 1, bpp, nullptr);
}

// Sets up two views of one image: the bits the program sees and the 32-bit pixels drawing uses. At
// 32 bits they are the same memory. At other depths packed holds the program's bits and own holds
// the pixels, and PixelsFromBits and BitsFromPixels carry changes between them.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared first, so that each failure return below leaves the caller with a null pointer.
  if (bits) *bits = nullptr;
  if (!bmi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight, depth = h.biBitCount;
  bool known = depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32;
  bool rgb = h.biCompression == BI_RGB || (depth == 32 && h.biCompression == BI_BITFIELDS);
  // At 8 bits or fewer the table is copied as RGB entries, so a table of another usage is refused.
  if (!ValidSize(w, ht) || !known || !rgb || (depth <= 8 && usage != DIB_RGB_COLORS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<Bitmap>();
  b->width = w;
  b->height = ht;
  b->dib = true;
  b->dibBits = depth;
  b->header = h;
  size_t bytes = static_cast<size_t>(DibStride(w, depth)) * ht;
  b->header.biSizeImage = static_cast<DWORD>(bytes);
  if (depth <= 8) {
    // A count of zero, or one too large for the depth, means the full table. At 4 bits, a
    // biClrUsed of 5 copies 5 entries, while 0 or 20 copies 16.
    size_t n = h.biClrUsed && h.biClrUsed < (1u << depth) ? h.biClrUsed : size_t{1} << depth;
    b->colors.assign(bmi->bmiColors, bmi->bmiColors + n);
  }
  BYTE* mem;
  if (section) {
    int fd;
    uint64_t size;
    // The whole image must lie inside the section, and the offset must be a multiple of 4 so that
    // 32-bit pixels are aligned.
    if (!win32::FileMappingMemory(section, &fd, &size) || offset % 4 != 0 || offset + bytes > size) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // mmap takes page-aligned file offsets only, so the view begins at the page boundary below. An
    // offset of 5000 gives start 4096, and the bits begin 904 bytes into the view.
    size_t page = 4096, start = offset / page * page;
    b->viewBytes = offset - start + bytes;
    b->view = mmap(nullptr, b->viewBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(start));
    if (b->view == MAP_FAILED) {
      // MAP_FAILED is not null, so leaving it would make the destructor unmap an address that was
      // never mapped.
      b->view = nullptr;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    mem = static_cast<BYTE*>(b->view) + (offset - start);
    b->section = section;
    b->offset = offset;
  } else if (depth == 32) {  // the pixels are the bits
    b->own.assign(static_cast<size_t>(w) * ht, 0);
    mem = reinterpret_cast<BYTE*>(b->own.data());
  } else {
    b->packedOwn.assign(bytes, 0);
    mem = b->packedOwn.data();
  }
  // This holds for 32 bits; the branch below moves px to the separate pixels for other depths.
  uint32_t* px = reinterpret_cast<uint32_t*>(mem);
  if (depth != 32) {
    b->packed = mem;
    b->own.assign(static_cast<size_t>(w) * ht, 0);
    px = b->own.data();
  }
  if (h.biHeight > 0) {  // bottom-up: the top row is the last in memory
    // base is the top row and a negative stride walks back through memory. With w = 4 and ht = 3,
    // base is px + 8 and stride is -4, so two steps down reach px.
    b->base = px + static_cast<size_t>(ht - 1) * w;
    b->stride = -w;
  } else {
    b->base = px;
    b->stride = w;
  }
  // A section may already hold an image, which must be decoded before the first drawing. At 32
  // bits there is nothing to do, as the pixels are the mapping itself.
  if (b->packed && section) PixelsFromBits(*b);
  // The program gets its own packed layout here, not the 32-bit copy.
  if (bits) *bits = mem;
  return static_cast<HBITMAP>(AddObject(b));
}

namespace gdi {

// Decodes every packed row into the 32-bit pixels, overwriting them. Needs packed to be set.
void PixelsFromBits(Bitmap& b) {
  int stride = DibStride(b.width, b.dibBits);
  const int palSize = static_cast<int>(b.colors.size());
  for (int y = 0; y < b.height; ++y) {
    // Row counts from the top, while a bottom-up DIB stores its last row first. With height 10,
    // row 0 comes from scan 9.
    int scan = b.header.biHeight > 0 ? b.height - 1 - y : y;
    const BYTE* row = b.packed + static_cast<size_t>(scan) * stride;
    uint32_t* out = b.Row(y);
    for (int x = 0; x < b.width; ++x) out[x] = DibPixel(row, x, b.dibBits, b.colors.data(), palSize);
  }
}

// The way back from PixelsFromBits: rewrites all packed rows from the pixels. It runs when the
// last DC lets the bitmap go, or straight after a write made while no DC holds it.
void BitsFromPixels(Bitmap& b) {
  int stride = DibStride(b.width, b.dibBits);
  // No masked pixel can equal this value, so the first lookup searches the table. After that a run
  // of one colour is searched once.
  uint32_t lastColor = 0xFFFFFFFF;
  int lastIndex = 0;
  auto nearest = [&](uint32_t v) {  // the closest entry of the colour table
    if (v == lastColor) return lastIndex;
    int best = 0;
    long bestD = -1;
    for (size_t i = 0; i < b.colors.size(); ++i) {
      const RGBQUAD& c = b.colors[i];
      long dr = long(c.rgbRed) - long((v >> 16) & 0xFF), dg = long(c.rgbGreen) - long((v >> 8) & 0xFF);
      long db = long(c.rgbBlue) - long(v & 0xFF), d = dr * dr + dg * dg + db * db;
      // Distances are squared sums over the three channels. For 0x808080, black is 49152 away and
      // white 48387, so white wins. Ties keep the lower index, which settles duplicate entries.
      if (bestD < 0 || d < bestD) bestD = d, best = static_cast<int>(i);
    }
    lastColor = v;
    return lastIndex = best;
  };
  for (int y = 0; y < b.height; ++y) {
    int scan = b.header.biHeight > 0 ? b.height - 1 - y : y;
    BYTE* row = b.packed + static_cast<size_t>(scan) * stride;
    const uint32_t* in = b.Row(y);
    // Pixels below 8 bits are ORed into shared bytes, so old bits must go first. Just the used
    // bytes are cleared: 5 pixels at 4 bits clear 3 bytes and leave the padding alone.
    if (b.dibBits < 8) std::memset(row, 0, static_cast<size_t>((b.width * b.dibBits + 7) / 8));
    for (int x = 0; x < b.width; ++x) {
      uint32_t v = in[x] & 0xFFFFFF;
      // There is no case for 32 bits because such a bitmap has no packed copy.
      switch (b.dibBits) {
        case 24:
          row[x * 3] = BYTE(v), row[x * 3 + 1] = BYTE(v >> 8), row[x * 3 + 2] = BYTE(v >> 16);
          break;
        case 8: row[x] = BYTE(nearest(v)); break;
        case 4: row[x >> 1] |= BYTE(nearest(v) << ((x & 1) ? 0 : 4)); break;
        case 1: row[x >> 3] |= BYTE((nearest(v) & 1) << (7 - (x & 7))); break;
      }
    }
  }
}

void LeaveDc(Bitmap& b) {
  // A bitmap may be held by several DCs, and the packed bits are brought up to date when the count
  // reaches zero. Until then they can lag behind what was drawn.
  if (--b.selected == 0 && b.packed) BitsFromPixels(b);
}

}  // namespace gdi

// Copies as many whole rows as fit and returns the bytes written. At 32 bits with width 10 and
// room for 100 bytes, that is two rows and a result of 80.
LONG GetBitmapBits(HBITMAP hb, LONG bytes, LPVOID out) {
  auto b = BitmapOf(hb);
  if (!b || !out || bytes <= 0) return 0;
  BYTE* p = static_cast<BYTE*>(out);
  LONG n = 0;
  if (b->bpp == 1) {
    int rowBytes = ((b->width + 15) / 16) * 2;
    for (int y = 0; y < b->height && n + rowBytes <= bytes; ++y, n += rowBytes) {
      // The row is cleared because the loop below only sets bits.
      std::memset(p + n, 0, rowBytes);
      for (int x = 0; x < b->width; ++x)
        if (b->At(x, y)) p[n + x / 8] |= BYTE(0x80 >> (x & 7));
    }
    return n;
  }
  for (int y = 0; y < b->height && n + b->width * 4 <= bytes; ++y, n += b->width * 4)
    std::memcpy(p + n, b->Row(y), b->width * 4);
  return n;
}

LONG SetBitmapBits(HBITMAP hb, DWORD bytes, const void* in) {
  auto b = BitmapOf(hb);
  if (!b || !in) return 0;
  const BYTE* p = static_cast<const BYTE*>(in);
  LONG n = 0;
  if (b->bpp == 1) {
    int rowBytes = ((b->width + 15) / 16) * 2;
    // A set bit is stored as 0xFFFFFF and a clear one as 0. Rows stop at the last one wholly
    // inside the input.
    for (int y = 0; y < b->height && n + rowBytes <= static_cast<LONG>(bytes); ++y, n += rowBytes)
      for (int x = 0; x < b->width; ++x) b->At(x, y) = (p[n + x / 8] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
    return n;
  }
  for (int y = 0; y < b->height && n + b->width * 4 <= static_cast<LONG>(bytes); ++y, n += b->width * 4) {
    // The top byte is kept as given; GetDIBits and the blits mask it off when they read.
    std::memcpy(b->Row(y), p + n, b->width * 4);
  }
  // While a DC holds the bitmap, this waits for LeaveDc.
  if (b->packed && b->selected == 0) BitsFromPixels(*b);
  return n;
}

BOOL GetBitmapDimensionEx(HBITMAP hb, LPSIZE size) {
  // No dimension is stored for a bitmap, so a valid handle reports 0 by 0.
  if (!BitmapOf(hb) || !size) return FALSE;
  *size = SIZE{0, 0};
  return TRUE;
}

int GetDIBits(HDC, HBITMAP hb, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT) {
  auto b = BitmapOf(hb);
  if (!b || !bmi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (!bits) {
    // Without a buffer this is a query. A zero depth asks for the bitmap's own format, which is
    // described as bottom-up; any other depth asks just for the image size in the caller's format.
    if (h.biBitCount == 0) {
      h.biWidth = b->width;
      h.biHeight = b->height;
      h.biPlanes = 1;
      h.biBitCount = static_cast<WORD>(b->dib ? b->dibBits : 32);
      h.biCompression = BI_RGB;
      h.biSizeImage = static_cast<DWORD>(DibStride(b->width, h.biBitCount)) * b->height;
    } else {
      h.biSizeImage = static_cast<DWORD>(DibStride(h.biWidth, h.biBitCount)) * (h.biHeight < 0 ? -h.biHeight : h.biHeight);
    }
    return b->height;
  }
  int bitsPx = h.biBitCount;
  if (h.biWidth != b->width || (bitsPx != 1 && bitsPx != 8 && bitsPx != 24 && bitsPx != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool topDown = h.biHeight < 0;
  int stride = DibStride(b->width, bitsPx);
  BYTE* out = static_cast<BYTE*>(bits);
  if (bitsPx == 1) {
    // The colour table is written into the caller's header, which therefore needs room for 2
    // entries at 1 bit and 256 at 8 bits.
    bmi->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    (&bmi->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
  } else if (bitsPx == 8) {  // a 3-3-2 colour cube
    // An index holds red in its top 3 bits, green in the next 3 and blue in the low 2. Index 0xE0
    // becomes pure red.
    for (int i = 0; i < 256; ++i)
      (&bmi->bmiColors[0])[i] = RGBQUAD{BYTE((i & 3) * 85), BYTE(((i >> 2) & 7) * 255 / 7), BYTE((i >> 5) * 255 / 7), 0};
  }
  UINT done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = static_cast<int>(start + i);  // scan 0 is the bottom line of a bottom-up DIB
    // Lines past the bitmap are not written, so the result can be less than the count asked for.
    if (scan >= b->height) break;
    int y = topDown ? scan : b->height - 1 - scan;
    BYTE* row = out + static_cast<size_t>(i) * stride;
    // Clears the padding too, and gives the 1-bit case zeros to set bits in.
    std::memset(row, 0, stride);
    for (int x = 0; x < b->width; ++x) {
      uint32_t v = b->At(x, y) & 0xFFFFFF;
      switch (bitsPx) {
        case 1:
          // From a 1-bit bitmap any non-zero pixel is white; from a colour one just pure white is.
          if (b->bpp == 1 ? v != 0 : v == 0xFFFFFF) row[x >> 3] |= BYTE(0x80 >> (x & 7));
          break;
        case 8:
          // Must match the table built above. For 0xFF8000, red gives 7, green 3 and blue 0, so
          // the index is 224 + 12 = 236.
          row[x] = BYTE((((v >> 16) & 0xFF) * 7 / 255) << 5 | (((v >> 8) & 0xFF) * 7 / 255) << 2 | ((v & 0xFF) / 85));
          break;
        case 24:
          row[x * 3] = BYTE(v);
          row[x * 3 + 1] = BYTE(v >> 8);
          row[x * 3 + 2] = BYTE(v >> 16);
          break;
        case 32:
          std::memcpy(row + x * 4, &v, 4);
          break;
      }
    }
    ++done;
  }
  return static_cast<int>(done);
}

namespace gdi {
// Takes x and y from the top left whatever the row order. Outside the DIB it returns false and
// leaves *out as it was.
bool ReadDib(const BITMAPINFO* bmi, const void* bits, int x, int y, uint32_t* out) {
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (x < 0 || y < 0 || x >= h.biWidth || y >= ht) return false;
  // A zero biClrUsed means a full table for the depth, so the caller's header must then be
  // followed by that many entries.
  int palSize = h.biBitCount <= 8 ? (h.biClrUsed ? static_cast<int>(h.biClrUsed) : 1 << h.biBitCount) : 0;
  int row = h.biHeight < 0 ? y : ht - 1 - y;
  const BYTE* p = static_cast<const BYTE*>(bits) + static_cast<size_t>(row) * DibStride(h.biWidth, h.biBitCount);
  *out = DibPixel(p, x, h.biBitCount, bmi->bmiColors, palSize);
  return true;
}
}  // namespace gdi

int SetDIBits(HDC, HBITMAP hb, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT) {
  auto b = BitmapOf(hb);
  if (!b || !bmi || !bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int bitsPx = h.biBitCount;
  if (bitsPx != 1 && bitsPx != 4 && bitsPx != 8 && bitsPx != 24 && bitsPx != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bool topDown = h.biHeight < 0;
  int palSize = bitsPx <= 8 ? (h.biClrUsed ? static_cast<int>(h.biClrUsed) : 1 << bitsPx) : 0;
  int stride = DibStride(h.biWidth, bitsPx);
  UINT done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = static_cast<int>(start + i);
    // The bound is the DIB's height, not the bitmap's.
    if (scan >= ht) break;
    int y = topDown ? scan : ht - 1 - scan;  // the bitmap's row for this scan
    // Rows the bitmap lacks are skipped but still counted. A bottom-up DIB of 10 rows put into a
    // bitmap of 8 skips its first two scans, rows 9 and 8.
    if (y < b->height) {
      const BYTE* row = static_cast<const BYTE*>(bits) + static_cast<size_t>(i) * stride;
      for (int x = 0; x < b->width && x < h.biWidth; ++x) {
        uint32_t v = DibPixel(row, x, bitsPx, bmi->bmiColors, palSize);
        // A 1-bit bitmap holds just 0 and 0xFFFFFF, so any colour but pure white becomes 0.
        b->At(x, y) = b->bpp == 1 ? (v == 0xFFFFFF ? 0xFFFFFF : 0) : v;
      }
    }
    ++done;
  }
  if (b->packed && b->selected == 0) BitsFromPixels(*b);
  return static_cast<int>(done);
}
