// Block transfers between DCs and from DIBs; single pixels.
#include <algorithm>
#include <optional>

#include "gdi_internal.h"

namespace gdi {
bool ReadDib(const BITMAPINFO* bmi, const void* bits, int x, int y, uint32_t* out);

namespace {

// Where a transfer reads: a DC's target or a DIB in memory.
struct Source {
  std::vector<uint32_t> pixels;  // a copy: the source may be the destination
  int ox = 0, oy = 0, width = 0, height = 0, bpp = 32;  // the part held, in the bitmap's coordinates
  // The source DC's background colour, which Convert uses when a colour picture goes to a 1-bit
  // target.
  COLORREF bk = 0xFFFFFF;
  // Does no range check: call Inside first with the same point.
  uint32_t Get(int x, int y) const { return pixels[size_t(y - oy) * width + (x - ox)]; }
  bool Inside(int x, int y) const { return x >= ox && y >= oy && x < ox + width && y < oy + height; }
};

// Copies the part of a bitmap a transfer reads (target coordinates sx..sx+w).
Source FromBitmap(const Bitmap& b, RECT area, COLORREF bk) {
  Source s;
  s.bpp = b.bpp;
  s.bk = bk;
  RECT whole{0, 0, b.width, b.height}, r;
  // With no overlap the width and height stay 0, so Inside refuses every point and the transfer
  // leaves the destination alone.
  if (!IntersectRect(&r, &area, &whole)) return s;
  s.ox = r.left;
  s.oy = r.top;
  s.width = r.right - r.left;
  s.height = r.bottom - r.top;
  s.pixels.resize(size_t(s.width) * s.height);
  // Goes through Row for each line because a bottom-up bitmap's rows run backwards in memory.
  for (int y = r.top; y < r.bottom; ++y)
    std::copy(b.Row(y) + r.left, b.Row(y) + r.right, s.pixels.begin() + size_t(y - r.top) * s.width);
  return s;
}

// A source pixel as the destination sees it.
uint32_t Convert(const Source& s, uint32_t v, const Dc& dst) {
  int dbpp = dst.target->bpp;
  // From 1 bit to colour, set pixels take the destination's background colour and clear ones its
  // text colour.
  if (s.bpp == 1 && dbpp != 1) return v ? ToPixel(dst.s.bk) : ToPixel(dst.s.text);
  // From colour to 1 bit, pixels equal to the source's background become white and the rest black.
  if (s.bpp != 1 && dbpp == 1) return (v & 0xFFFFFF) == ToPixel(s.bk) ? 0xFFFFFF : 0;
  return v & 0xFFFFFF;
}

// A run of pixels with pos at its low end and size not negative; flip tells that it was given
// backwards.
struct Span {
  int pos, size;
  bool flip;
};
Span Norm(int pos, int size) {
  // The start pixel belongs to the run: pos 9 with size -4 covers 6 to 9, so pos becomes 6 and
  // size 4.
  if (size < 0) return Span{pos + size + 1, -size, true};  // from pos back to pos + size + 1
  return Span{pos, size, false};
}

// Maps each destination pixel to the nearest source pixel and applies rop (or a colour key).
BOOL Transfer(Dc& dst, int x, int y, int cx, int cy, const Source* src, int sx, int sy, int scx, int scy, DWORD rop,
              std::optional<uint32_t> key) {
  if (!dst.target) return FALSE;
  Span dx = Norm(x, cx), dy = Norm(y, cy), sxs = Norm(sx, scx), sys = Norm(sy, scy);
  // Nothing to draw counts as success. This also keeps the divisions by dx.size and dy.size below
  // from dividing by zero.
  if (!dx.size || !dy.size) return TRUE;
  // Mirroring happens when one side runs backwards; when both do, they cancel out.
  bool flipX = dx.flip != sxs.flip, flipY = dy.flip != sys.flip;
  PatternSource pat = RopUsesPattern(rop) ? PatternOf(dst, static_cast<HBRUSH>(dst.s.brush)) : PatternSource{};
  RECT area{dx.pos, dy.pos, dx.pos + dx.size, dy.pos + dy.size};
  Bitmap& t = *dst.target;
  // A copy of colour pixels, stretched or not: what cutting skin pictures and drawing the
  // video do. The source column of each destination column is worked out once.
  const bool plainCopy = src && rop == SRCCOPY && !key && src->bpp != 1 && t.bpp != 1;
  std::vector<int> columns;  // per destination column from dx.pos: its column in src->pixels, or -1
  if (plainCopy) {
    columns.resize(size_t(dx.size));
    for (int k = 0; k < dx.size; ++k) {
      // Samples at the middle of each destination pixel. Shrinking 4 columns to 2 picks 1 and 3;
      // stretching 2 to 4 picks 0, 0, 1, 1. The 64-bit product cannot overflow for int sizes.
      int i = sxs.size == dx.size ? k
                                  : static_cast<int>((int64_t{2} * k + 1) * sxs.size / (2 * int64_t{dx.size}));
      if (flipX) i = sxs.size - 1 - i;
      i += sxs.pos;
      // Stored relative to the held part, so the copy loop can index a source row directly.
      columns[size_t(k)] = i >= src->ox && i < src->ox + src->width ? i - src->ox : -1;
    }
  }
  for (const RECT& c : DrawRects(dst)) {
    RECT a;
    if (!IntersectRect(&a, &c, &area)) continue;
    for (int py = a.top; py < a.bottom; ++py) {
      int j = 0;
      if (src) {
        // The same middle-of-pixel rule for rows, worked out once per destination row.
        j = static_cast<int>((int64_t{2} * (py - dy.pos) + 1) * sys.size / (2 * int64_t{dy.size}));
        if (flipY) j = sys.size - 1 - j;
        j += sys.pos;
      }
      uint32_t* row = t.Row(py);
      if (plainCopy) {
        // The columns the held part lacks stay as they are.
        if (j < src->oy || j >= src->oy + src->height) continue;
        const uint32_t* in = src->pixels.data() + size_t(j - src->oy) * src->width;
        // The clip may begin to the right of the transfer, so the table is entered at that
        // distance.
        const int* col = columns.data() + (a.left - dx.pos);
        for (int px = a.left; px < a.right; ++px, ++col)
          if (*col >= 0) row[px] = in[*col] & 0xFFFFFF;
        continue;
      }
      for (int px = a.left; px < a.right; ++px) {
        uint32_t s = 0;
        if (src) {
          // At the same width the nearest source column is the one at the same offset.
          int i = sxs.size == dx.size
                      ? px - dx.pos
                      : static_cast<int>((int64_t{2} * (px - dx.pos) + 1) * sxs.size / (2 * int64_t{dx.size}));
          if (flipX) i = sxs.size - 1 - i;
          i += sxs.pos;
          // Where the source has no pixel the destination keeps its own, for every rop.
          if (!src->Inside(i, j)) continue;
          s = src->Get(i, j) & 0xFFFFFF;
          if (key) {
            // The key is in the source's own pixel values, so it must be compared before Convert
            // changes them.
            if (s == *key) continue;
            row[px] = Convert(*src, s, dst);
            continue;
          }
          s = Convert(*src, s, dst);
        }
        // A null brush counts as pattern 0. A brush pattern is looked up by target position, a
        // solid one is the same everywhere.
        row[px] = Rop3(rop, row[px], s, pat.isNull ? 0 : (pat.brush ? pat.At(px, py) : pat.solid));
      }
    }
  }
  return TRUE;
}

// The common path of the DC blits: maps both rectangles to target pixels, copies the source part,
// then hands over to Transfer. A key turns it into a transparent copy.
BOOL FromDc(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int sx, int sy, int scx, int scy, DWORD rop,
            std::optional<COLORREF> key) {
  auto dst = DcOf(hdst);
  if (!dst) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  POINT d = ToTarget(*dst, x, y);
  int dcx = ScaleX(*dst, cx), dcy = ScaleY(*dst, cy);
  // A rop without a source never looks at hsrc, which lets PatBlt pass null.
  if (!key && !RopUsesSource(rop)) return Transfer(*dst, d.x, d.y, dcx, dcy, nullptr, 0, 0, 0, 0, rop, {});
  auto src = DcOf(hsrc);
  if (!src || !src->target) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The source rectangle goes through the source DC's own mapping, which can differ from the
  // destination's.
  POINT s = ToTarget(*src, sx, sy);
  int sw = ScaleX(*src, scx), sh = ScaleY(*src, scy);
  // FromBitmap needs an ordered rectangle, so mirrored runs are turned round for the copy.
  // Transfer still gets the signed sizes, as it finds the mirroring from them.
  Span nx = Norm(s.x, sw), ny = Norm(s.y, sh);
  RECT area{nx.pos, ny.pos, nx.pos + nx.size, ny.pos + ny.size};
  Source copy = FromBitmap(*src->target, area, src->s.bk);
  std::optional<uint32_t> k;
  // The key is put into the source's depth, where Transfer compares it.
  if (key) k = src->target->bpp == 1 ? MonoOf(*key) : ToPixel(*key);
  return Transfer(*dst, d.x, d.y, dcx, dcy, &copy, s.x, s.y, sw, sh, rop, k);
}

// Decodes the whole DIB, even when a small part is drawn, into top-down rows. bpp stays 32 and bk
// white, so on a 1-bit target just the white pixels turn white.
Source FromDib(const BITMAPINFO* bmi, const void* bits) {
  Source s;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  s.width = h.biWidth;
  s.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  s.pixels.resize(size_t(s.width) * s.height);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) ReadDib(bmi, bits, x, y, &s.pixels[size_t(y) * s.width + x]);
  return s;
}

// Must pass before FromDib, since ReadDib checks neither its pointers nor the depth.
bool DibOk(const BITMAPINFO* bmi, const void* bits) {
  if (!bmi || !bits) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int b = h.biBitCount;
  return h.biWidth > 0 && h.biHeight != 0 && (b == 1 || b == 4 || b == 8 || b == 24 || b == 32) &&
         (h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && b == 32));
}

}  // namespace
}  // namespace gdi

using namespace gdi;

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
  return FromDc(dst, x, y, cx, cy, src, sx, sy, cx, cy, rop, {});
}

BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop) {
  // There is no source DC to read, so a rop that needs one is refused.
  if (RopUsesSource(rop)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return FromDc(dc, x, y, cx, cy, nullptr, 0, 0, 0, 0, rop, {});
}

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop) {
  return FromDc(dst, x, y, cx, cy, src, sx, sy, scx, scy, rop, {});
}

BOOL TransparentBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, UINT key) {
  // Negative sizes mirror in StretchBlt but are refused here.
  if (cx < 0 || cy < 0 || scx < 0 || scy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return FromDc(dst, x, y, cx, cy, src, sx, sy, scx, scy, SRCCOPY, key);
}

int StretchDIBits(HDC hdc, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy, const void* bits,
                  const BITMAPINFO* bmi, UINT, DWORD rop) {
  auto dc = DcOf(hdc);
  if (!dc || !DibOk(bmi, bits)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The rows are now top-down, so a bottom-up sy must be turned round: with 100 rows, sy 10 and
  // scy 20 the part begins at row 70.
  Source s = FromDib(bmi, bits);
  // Source y counts from the bottom of a bottom-up DIB.
  int top = bmi->bmiHeader.biHeight > 0 ? s.height - sy - scy : sy;
  POINT d = ToTarget(*dc, x, y);
  Transfer(*dc, d.x, d.y, ScaleX(*dc, cx), ScaleY(*dc, cy), &s, sx, top, scx, scy, rop, {});
  // This is the source height asked for, not a count of rows drawn.
  return scy < 0 ? -scy : scy;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD cx, DWORD cy, int sx, int sy, UINT, UINT lines, const void* bits,
                      const BITMAPINFO* bmi, UINT usage) {
  int n = StretchDIBits(hdc, x, y, static_cast<int>(cx), static_cast<int>(cy), sx, sy, static_cast<int>(cx),
                        static_cast<int>(cy), bits, bmi, usage, SRCCOPY);
  // n is zero when the DC or DIB was refused, or when cy is 0.
  return n ? static_cast<int>(lines) : 0;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = DcOf(hdc);
  if (!dc || !dc->target) return CLR_INVALID;
  POINT p = ToTarget(*dc, x, y);
  // A pixel outside the drawable rectangles is not read, even if the bitmap has it.
  for (const RECT& c : DrawRects(*dc))
    if (PtInRect(&c, p)) return ToColor(dc->target->At(p.x, p.y));
  return CLR_INVALID;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
  auto dc = DcOf(hdc);
  if (!dc || !dc->target) return CLR_INVALID;
  POINT p = ToTarget(*dc, x, y);
  for (const RECT& r : DrawRects(*dc))
    if (PtInRect(&r, p)) {
      uint32_t v = dc->target->bpp == 1 ? MonoOf(c) : ToPixel(c);
      dc->target->At(p.x, p.y) = v;
      // Returns the colour as stored, which on a 1-bit target can differ from the one asked for.
      return ToColor(v);
    }
  return CLR_INVALID;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF c) { return SetPixel(hdc, x, y, c) != CLR_INVALID; }
