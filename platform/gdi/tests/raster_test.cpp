// Block transfers, raster operations, colour/mono conversion, shapes and DIBs.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/gdi.h"
#include "win32/handle.h"
#include "win32/named.h"

namespace {

// A memory DC over a fresh 32-bit bitmap of w x h pixels filled with one colour.
struct Canvas {
  // Created before the constructor body runs, which needs it to select the bitmap.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp;
  HGDIOBJ old;
  // Passing 1 for bpp gives a monochrome bitmap, as the mask tests need.
  Canvas(int w, int h, COLORREF fill = RGB(0, 0, 0), int bpp = 32) {
    bmp = CreateBitmap(w, h, 1, bpp, nullptr);
    // Keeps the DC's initial bitmap, so that the destructor can put it back.
    old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(fill);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  ~Canvas() {
    // A bitmap can't be deleted while selected, so the old one goes back first, then the bitmap
    // and the DC are freed.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

TEST(Raster, EachOperationOnATableOfPixels) {
  // Destination, source and pattern bits as colours chosen so every bit combination shows.
  const COLORREF d = RGB(0xF0, 0x0F, 0xAA), s = RGB(0xCC, 0x33, 0x55), p = RGB(0x99, 0x66, 0xFF);
  struct Case {
    const char* name;
    DWORD rop;
    COLORREF want;
  } cases[] = {
      {"SRCCOPY", SRCCOPY, s},
      {"SRCAND", SRCAND, d & s},
      {"SRCINVERT", SRCINVERT, d ^ s},
      {"SRCPAINT", SRCPAINT, d | s},
      {"NOTSRCCOPY", NOTSRCCOPY, ~s & 0xFFFFFF},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, 0xFFFFFF},
      {"PATCOPY", PATCOPY, p},
      {"DSTINVERT", DSTINVERT, ~d & 0xFFFFFF},
      {"MERGECOPY", MERGECOPY, p & s},
      {"PATINVERT", PATINVERT, p ^ d},
      {"SRCERASE", SRCERASE, s & ~d & 0xFFFFFF},
  };
  for (const Case& c : cases) {
    // New canvases for each case, so that no result becomes the next case's destination.
    Canvas dst(3, 2, d), src(3, 2, s);
    HBRUSH brush = CreateSolidBrush(p);
    // The pattern operand of a raster operation is the brush selected in the destination DC.
    HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
    // The block starts at x = 1 and is 2 by 2, which leaves column 0 as the untouched control.
    ASSERT_TRUE(BitBlt(dst.dc, 1, 0, 2, 2, src.dc, 0, 0, c.rop)) << c.name;
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), d) << c.name << ": outside the block";
    EXPECT_EQ(GetPixel(dst.dc, 1, 0), c.want) << c.name;
    EXPECT_EQ(GetPixel(dst.dc, 2, 1), c.want) << c.name;
    SelectObject(dst.dc, oldBrush);
    DeleteObject(brush);
  }
}

// Straight copies take each pixel from the same offset in the source; destination
// pixels whose source lies outside the source bitmap keep their colour.
TEST(Raster, CopyAtTheSameSizeTakesTheSameOffsetAndSkipsWhatLiesOutside) {
  const int w = 6, h = 5;
  // Each position gets its own colour, so a pixel taken from a wrong offset shows. Blue is 0x80
  // throughout and 3 in the marker, so the two can't be confused.
  auto colour = [](int x, int y) { return RGB(16 * x + 1, 16 * y + 1, 0x80); };
  const COLORREF marker = RGB(1, 2, 3);
  // Right and bottom are exclusive: the clip lets through x 2 to 3 and y 1 to 2.
  const RECT clipBox{2, 1, 4, 3};
  const struct {
    const char* name;
    int dx, dy, cx, cy, sx, sy;
    bool sameDc;  // source and destination are one bitmap
    const RECT* clip;
  } cases[] = {
      {"inside", 1, 1, 3, 2, 2, 2, false, nullptr},
      {"source left of and above the bitmap", 0, 0, 4, 3, -2, -1, false, nullptr},
      {"source right of and below the bitmap", 2, 2, 4, 3, 4, 3, false, nullptr},
      {"destination partly outside", -1, 3, 4, 4, 0, 0, false, nullptr},
      {"onto itself, shifted", 1, 0, 5, 5, 0, 0, true, nullptr},
      {"clipped", 0, 0, 6, 5, 0, 0, false, &clipBox},
  };
  for (const auto& c : cases) {
    Canvas src(w, h), dst(w, h, marker);
    // For the self-copy, the picture is drawn into the destination itself and src stays unused.
    Canvas& from = c.sameDc ? dst : src;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel(from.dc, x, y, colour(x, y));
    if (c.clip) {
      HRGN r = CreateRectRgnIndirect(c.clip);
      SelectClipRgn(dst.dc, r);
      // Selecting a clip region copies it, so the handle can go at once.
      DeleteObject(r);
    }
    ASSERT_TRUE(BitBlt(dst.dc, c.dx, c.dy, c.cx, c.cy, from.dc, c.sx, c.sy, SRCCOPY)) << c.name;
    // The clip has to be lifted before the check, as GetPixel gives CLR_INVALID outside it.
    SelectClipRgn(dst.dc, nullptr);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Works back from the destination pixel to its source. With dx = dy = 0, sx = -2 and sy =
        // -1, pixel (2, 1) takes source (0, 0), while (0, 0) would need (-2, -1) and keeps the
        // marker.
        const int sx = c.sx + x - c.dx, sy = c.sy + y - c.dy;
        const bool inBlock = x >= c.dx && x < c.dx + c.cx && y >= c.dy && y < c.dy + c.cy;
        const bool inClip = !c.clip || (x >= c.clip->left && x < c.clip->right && y >= c.clip->top && y < c.clip->bottom);
        const bool inSource = sx >= 0 && sx < w && sy >= 0 && sy < h;
        const COLORREF before = c.sameDc ? colour(x, y) : marker;
        // For the copy shifted onto itself this asks for the colour that stood one column to the
        // left before the call. A plain left-to-right copy in place would fail here, since it
        // would smear column 0 across the row.
        const COLORREF want = inBlock && inClip && inSource ? colour(sx, sy) : before;
        EXPECT_EQ(GetPixel(dst.dc, x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(Raster, PatBltRefusesSourceOperations) {
  Canvas c(2, 2, RGB(1, 2, 3));
  // PatBlt has no source DC, so an operation that reads one can't be carried out.
  EXPECT_FALSE(PatBlt(c.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(PatBlt(c.dc, 0, 0, 1, 1, DSTINVERT));
  // Each channel is inverted: 255 - 1, 255 - 2 and 255 - 3.
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(254, 253, 252));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(1, 2, 3));
}

TEST(Raster, ColourToMonoByBackgroundAndMonoToColourByTextColours) {
  Canvas colour(2, 1, RGB(10, 20, 30));
  SetPixel(colour.dc, 1, 0, RGB(200, 0, 0));
  Canvas mono(2, 1, RGB(0, 0, 0), 1);
  SetBkColor(colour.dc, RGB(200, 0, 0));  // the source's background becomes white
  // Going to mono, the background colour of the source DC decides: pixels equal to it become
  // white, the others black. Pixel 0 differs from RGB(200, 0, 0) and turns black.
  BitBlt(mono.dc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mono.dc, 1, 0), RGB(255, 255, 255));

  Canvas out(2, 1, RGB(0, 0, 0));
  SetTextColor(out.dc, RGB(0, 0, 255));  // mono 0
  SetBkColor(out.dc, RGB(0, 255, 0));    // mono 1
  // In this direction the colours come from the destination DC, so they are set on out and not on
  // mono.
  BitBlt(out.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(out.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(out.dc, 1, 0), RGB(0, 255, 0));
}

TEST(Raster, MaskedDrawingWithAndThenInvert) {
  // The classic transparent draw: AND a mask, XOR the image whose masked pixels are black.
  Canvas dst(2, 1, RGB(50, 60, 70)), mask(2, 1, RGB(0, 0, 0), 1), image(2, 1, RGB(0, 0, 0));
  SetPixel(mask.dc, 1, 0, RGB(255, 255, 255));  // pixel 1 transparent
  SetPixel(image.dc, 0, 0, RGB(9, 9, 9));
  // Black text and white background turn the mask's bits into all zeros or all ones, which is what
  // makes the AND either clear a pixel or leave it alone.
  SetTextColor(dst.dc, RGB(0, 0, 0));
  SetBkColor(dst.dc, RGB(255, 255, 255));
  BitBlt(dst.dc, 0, 0, 2, 1, mask.dc, 0, 0, SRCAND);
  // Pixel 0 was cleared by the AND, so 0 ^ 9 gives 9. Pixel 1 kept 50, 60, 70, and the XOR with
  // the image's black leaves it so.
  BitBlt(dst.dc, 0, 0, 2, 1, image.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(9, 9, 9));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(50, 60, 70));
}

TEST(Raster, StretchTakesTheNearestPixelAndMirrors) {
  Canvas src(2, 1);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
  Canvas dst(4, 1);
  // Even in this mode the test expects pure source colours, with no blending at the seam between
  // red and blue.
  SetStretchBltMode(dst.dc, HALFTONE);
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
  COLORREF want[] = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 255)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dst.dc, x, 0), want[x]) << x;
  // A negative width runs leftwards from x = 3, so source pixel 0 lands on 3 and 2, and source
  // pixel 1 on 1 and 0.
  ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dst.dc, x, 0), want[3 - x]) << "mirrored " << x;
  Canvas half(1, 1);
  // The mirrored row is now blue, blue, red, red. The centre of the single target pixel maps to
  // 0.5 * 4 = 2, the first red one.
  StretchBlt(half.dc, 0, 0, 1, 1, dst.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(GetPixel(half.dc, 0, 0), RGB(255, 0, 0)) << "the pixel under the centre";
}

TEST(Raster, ColourKeyedCopySkipsTheKey) {
  Canvas src(3, 1, RGB(255, 0, 255));
  SetPixel(src.dc, 1, 0, RGB(1, 2, 3));
  Canvas dst(3, 1, RGB(7, 7, 7));
  // The last argument is the key: pixels 0 and 2 match it and leave the destination's grey, pixel
  // 1 is copied.
  ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, RGB(255, 0, 255)));
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(7, 7, 7));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dst.dc, 2, 0), RGB(7, 7, 7));
}

TEST(Raster, PenModesOnALine) {
  struct Case {
    int rop2;
    // Pen 0xF0, 0, 0x0F meets grey 0x33 in each channel. R2_MERGEPEN ORs them to 0xF3, 0x33, 0x3F,
    // and R2_NOTMERGEPEN inverts that to 0x0C, 0xCC, 0xC0.
    COLORREF want;
  } cases[] = {
      {R2_COPYPEN, RGB(0xF0, 0, 0x0F)},
      {R2_XORPEN, RGB(0xF0 ^ 0x33, 0x33, 0x0F ^ 0x33)},
      {R2_NOT, RGB(0xCC, 0xCC, 0xCC)},
      {R2_NOTMERGEPEN, ~(RGB(0xF0, 0, 0x0F) | RGB(0x33, 0x33, 0x33)) & 0xFFFFFF},
      {R2_MERGEPEN, RGB(0xF3, 0x33, 0x3F)},
      {R2_MASKPEN, RGB(0x30, 0, 0x03)},
      {R2_NOP, RGB(0x33, 0x33, 0x33)},
  };
  for (const Case& c : cases) {
    Canvas cv(4, 1, RGB(0x33, 0x33, 0x33));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xF0, 0, 0x0F));
    HGDIOBJ old = SelectObject(cv.dc, pen);
    SetROP2(cv.dc, c.rop2);
    MoveToEx(cv.dc, 0, 0, nullptr);
    // Draws x 0 to 2; a line stops short of its end point, which matters with R2_XORPEN and
    // R2_NOT, where a joint drawn twice would cancel out.
    LineTo(cv.dc, 3, 0);
    EXPECT_EQ(GetPixel(cv.dc, 1, 0), c.want) << c.rop2;
    EXPECT_EQ(GetPixel(cv.dc, 3, 0), RGB(0x33, 0x33, 0x33)) << "the end point is not drawn";
    SelectObject(cv.dc, old);
    DeleteObject(pen);
  }
}

TEST(Raster, RectangleOutlineFillAndNullPen) {
  Canvas c(6, 6, RGB(0, 0, 0));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(c.dc, red);
  // Right and bottom are exclusive, so the outline runs through row and column 4, drawn with the
  // black pen a new DC starts with.
  Rectangle(c.dc, 0, 0, 5, 5);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0)) << "black pen";
  EXPECT_EQ(GetPixel(c.dc, 4, 4), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(0, 0, 0));

  Canvas n(6, 6, RGB(0, 0, 0));
  SelectObject(n.dc, red);
  SelectObject(n.dc, GetStockObject(NULL_PEN));
  // Without a pen the figure shrinks by one on the right and bottom: the fill covers 0 to 3.
  Rectangle(n.dc, 0, 0, 5, 5);
  EXPECT_EQ(GetPixel(n.dc, 0, 0), RGB(255, 0, 0)) << "no outline: filled to the edge";
  EXPECT_EQ(GetPixel(n.dc, 3, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(n.dc, 4, 4), RGB(0, 0, 0)) << "one pixel smaller without a pen";
  SelectObject(c.dc, oldBrush);
  // A new DC starts with the stock white brush, so the brush taken from c also fits here. Both DCs
  // must let go of the red brush before it can be deleted.
  SelectObject(n.dc, oldBrush);
  EXPECT_TRUE(DeleteObject(red));
}

TEST(Raster, EllipseIsSymmetricAndInsideItsBox) {
  Canvas c(11, 7, RGB(0, 0, 0));
  // A white outline is needed, because the default black pen would vanish into the background and
  // hide the edge pixels.
  SelectObject(c.dc, GetStockObject(WHITE_PEN));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  Ellipse(c.dc, 0, 0, 11, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      // In a box of 11 by 7, column x mirrors to 10 - x and row y to 6 - y, around the centre
      // pixel (5, 3).
      EXPECT_EQ(GetPixel(c.dc, x, y), GetPixel(c.dc, 10 - x, y)) << x << "," << y;
      EXPECT_EQ(GetPixel(c.dc, x, y), GetPixel(c.dc, x, 6 - y)) << x << "," << y;
    }
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 5, 3), RGB(255, 255, 255));
  // The leftmost pixel of the middle row: the ellipse must reach the edge of its box.
  EXPECT_EQ(GetPixel(c.dc, 0, 3), RGB(255, 255, 255));
}

TEST(Raster, ClipRegionLimitsDrawing) {
  Canvas c(4, 4, RGB(0, 0, 0));
  HRGN r = CreateRectRgn(1, 1, 3, 3);
  EXPECT_EQ(SelectClipRgn(c.dc, r), SIMPLEREGION);
  DeleteObject(r);  // the DC keeps its own copy
  RECT all{0, 0, 4, 4};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID) << "outside the clip";
  // Removes the clip so that the pixels outside it can be read and shown to be still black.
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(IntersectClipRect(c.dc, 2, 2, 10, 10), SIMPLEREGION);
  RECT box;
  GetClipBox(c.dc, &box);
  EXPECT_EQ(box.left, 2);
  // The rectangle asked for reaches to 10, but the clip box ends at the bitmap's edge.
  EXPECT_EQ(box.right, 4);
}

TEST(Raster, AnisotropicMappingScales) {
  Canvas c(20, 20, RGB(0, 0, 0));
  // The mode comes first, since the extents can't be changed in MM_TEXT.
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 10, 10, nullptr);
  SetViewportExtEx(c.dc, 20, 20, nullptr);
  // Viewport over window extent is 20 / 10, so each unit is 2 pixels: 1 to 2 becomes 2 to 4 and
  // fills pixels 2 and 3.
  RECT r{1, 1, 2, 2};
  FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // GetPixel takes logical coordinates as well, so the checks need one unit per pixel again.
  SetMapMode(c.dc, MM_TEXT);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 3, 3), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 4, 4), RGB(0, 0, 0));
}

// The sign of h sets the row order: positive is bottom-up, negative is top-down.
BITMAPINFO Info32(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return bi;
}

TEST(Dib, BottomUpSectionKeepsTheTopRowLastInMemory) {
  BITMAPINFO bi = Info32(2, 2);
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(b && bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  SetPixel(dc, 1, 0, RGB(0x11, 0x22, 0x33));
  auto* px = static_cast<uint32_t*>(bits);
  // With 2 pixels to a row, index 2 starts the second scan, which holds the picture's top row.
  EXPECT_EQ(px[2 + 1], 0x112233u) << "row 0 is the last row in memory, pixels BGRX";
  DIBSECTION ds{};
  // Asking with the size of a DIBSECTION gives the headers as well as the BITMAP part, and returns
  // the bytes written.
  EXPECT_EQ(GetObject(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
  EXPECT_FALSE(DeleteObject(b)) << "selected";
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(b));
}

TEST(Dib, SectionOverANamedMappingSharesItsBytes) {
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, "gdi_dib_test_mapping");
  ASSERT_TRUE(map);
  BITMAPINFO bi = Info32(4, -4);
  void* bits = nullptr;
  // The pixels start 64 bytes into the mapping, which is 16 values of 32 bits; that is why bits[5]
  // appears at view[16 + 5].
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, map, 64);
  ASSERT_TRUE(b);
  auto* view = static_cast<uint32_t*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_TRUE(view);
  static_cast<uint32_t*>(bits)[5] = 0xABCDEF;
  EXPECT_EQ(view[16 + 5], 0xABCDEFu);
  UnmapViewOfFile(view);
  DeleteObject(b);
  CloseHandle(map);
}

TEST(Dib, GetAndSetBitsRoundTripAtEachDepth) {
  Canvas c(3, 2, RGB(0, 0, 0));
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), 0, RGB(255, 255, 0)};
  for (int i = 0; i < 6; ++i) SetPixel(c.dc, i % 3, i / 3, colours[i]);
  for (int bits : {8, 24, 32}) {
    std::vector<BYTE> buf(1024);
    // At 8 bits GetDIBits writes a colour table of up to 256 entries behind the header, whereas
    // BITMAPINFO alone has room for one.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0};
    // GetDIBits requires a bitmap that isn't selected in a DC, so the canvas lends it out and
    // selects it again after the transfers.
    SelectObject(c.dc, c.old);
    // The result is the number of scan lines transferred, here both rows.
    ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, buf.data(), bi, DIB_RGB_COLORS), 2) << bits;
    HBITMAP copy = CreateBitmap(3, 2, 1, 32, nullptr);
    ASSERT_EQ(SetDIBits(c.dc, copy, 0, 2, buf.data(), bi, DIB_RGB_COLORS), 2) << bits;
    SelectObject(c.dc, c.bmp);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, copy);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GetPixel(dc, i % 3, i / 3), colours[i]) << bits << " bits, pixel " << i;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(copy);
  }
}

TEST(Dib, StretchDIBitsDrawsBottomUpRowsTheRightWayUp) {
  // DIB pixels are 0xRRGGBB, the reverse of a COLORREF, so 0x0000FF is blue here.
  uint32_t px[2] = {0x0000FF, 0xFF0000};  // bottom row blue, top row red
  BITMAPINFO bi = Info32(1, 2);
  Canvas c(1, 2);
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 1, 2, 0, 0, 1, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 0, 1), RGB(0, 0, 255));
}

// Sections below 32 bits keep their rows padded to 4 bytes in the header's order, as
// callers that copy a packed DIB's bits into them expect.
TEST(Dib, PackedSectionsKeepTheirLayoutThroughDrawing) {
  const COLORREF table[4] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(16, 0, 16)};
  for (int depth : {24, 8, 4, 1}) {
    SCOPED_TRACE(depth);
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    // Rounds the row's bits up to whole groups of 32: 24-bit rows take 72 bits and so 12 bytes,
    // while 3 pixels at 8, 4 or 1 bits fit in 4 bytes.
    const int w = 3, h = 2, stride = ((w * depth + 31) / 32) * 4;
    bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(depth), BI_RGB, 0, 0, 0, 0,
                                     0};
    if (depth <= 8) {
      // States how many table entries are in use, as 0 would mean the full table for the depth and
      // info has room for 4.
      bi->bmiHeader.biClrUsed = depth == 1 ? 2 : 4;
      for (int i = 0; i < 4; ++i)
        (&bi->bmiColors[0])[i] = RGBQUAD{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
    }
    void* raw = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_TRUE(b && raw);
    auto* bits = static_cast<BYTE*>(raw);
    // Pixel (x, y) of the picture is scan h - 1 - y: bottom-up.
    auto put = [&](int x, int y, int i) {
      BYTE* row = bits + (h - 1 - y) * stride;
      if (depth != 24) {
        // Leftmost pixels sit in the high bits. At depth 4, x = 1 falls in byte 0 with shift 8 - 4
        // - 4 = 0, the low half; at depth 1, x = 2 has shift 5. The OR relies on the section
        // starting out zeroed.
        row[x * depth / 8] |= BYTE(i << (8 - depth - (x * depth) % 8));
        return;
      }
      row[x * 3] = GetBValue(table[i]), row[x * 3 + 1] = GetGValue(table[i]), row[x * 3 + 2] = GetRValue(table[i]);
    };
    // Gives a table index at 8 bits and below, but a COLORREF at 24 bits; the checks at the end
    // choose their expected value to match.
    auto get = [&](int x, int y) {
      const BYTE* row = bits + (h - 1 - y) * stride;
      if (depth == 24) return static_cast<int>(RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
      return (row[x * depth / 8] >> (8 - depth - (x * depth) % 8)) & ((1 << depth) - 1);
    };
    const int top = depth == 1 ? 1 : 2;  // the colour drawn at (1, 0) and read back
    // Written straight into memory before the section is selected, so the GetPixel checks prove
    // that drawing starts from the bytes the caller put there.
    put(0, 0, 1);
    put(2, 1, 1);

    BITMAP bm{};
    ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, depth);
    EXPECT_EQ(bm.bmWidthBytes, stride);
    EXPECT_EQ(bm.bmBits, raw);

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_EQ(GetPixel(dc, 0, 0), table[1]);
    EXPECT_EQ(GetPixel(dc, 2, 1), table[1]);
    EXPECT_EQ(GetPixel(dc, 1, 0), table[0]);
    SetPixel(dc, 1, 0, table[top]);
    Canvas c(w, h);
    EXPECT_TRUE(StretchBlt(c.dc, 0, 0, w, h, dc, 0, 0, w, h, SRCCOPY));
    EXPECT_EQ(GetPixel(c.dc, 2, 1), table[1]);
    EXPECT_EQ(GetPixel(c.dc, 1, 0), table[top]);
    // The section has to leave the DC before its bytes are read, for what was drawn may reach them
    // at that point.
    SelectObject(dc, old);
    EXPECT_EQ(get(1, 0), depth == 24 ? static_cast<int>(table[top]) : top) << "written back on leaving the DC";
    // A pixel that was not drawn on must come back with the value put in at the start.
    EXPECT_EQ(get(0, 0), depth == 24 ? static_cast<int>(table[1]) : 1);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(b));
  }
  BITMAPINFO sixteen = Info32(2, 2);
  sixteen.bmiHeader.biBitCount = 16;
  // A depth of 16 bits is refused with a null handle.
  EXPECT_FALSE(CreateDIBSection(nullptr, &sixteen, DIB_RGB_COLORS, nullptr, nullptr, 0));
}

// Rows of 3 pixels at 24 bits are padded to 12 bytes; a stretch one row taller than twice
// the height repeats the bottom row.
TEST(Dib, StretchDIBitsReadsPaddedTwentyFourBitRows) {
  const BYTE bits[24] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,         // bottom: red green blue
                         255, 255, 255, 0, 0, 0, 16, 0, 16, 0, 0, 0};      // top: white black key
  BITMAPINFO bi = Info32(3, 2);
  bi.bmiHeader.biBitCount = 24;
  Canvas c(6, 5, RGB(1, 1, 1));
  // Returns the 2 source scans read, not the 5 rows drawn. Row 4 has its centre at 4.5 * 2 / 5 =
  // 1.8, which lies in the bottom source row.
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 6, 5, 0, 0, 3, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
  const COLORREF top[3] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(16, 0, 16)};
  const COLORREF bottom[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int x = 0; x < 6; ++x) {
    // Three pixels stretched to six, so columns 0 and 1 share the first one.
    EXPECT_EQ(GetPixel(c.dc, x, 0), top[x / 2]) << x;
    EXPECT_EQ(GetPixel(c.dc, x, 4), bottom[x / 2]) << x;
  }
}

TEST(Objects, DeviceCapsOfDisplayAndPrinter) {
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  gdi::SetDisplayDepth(8);
  EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  // The depth is set for the display and not for this DC, so it has to go back to 32 for the tests
  // that follow.
  gdi::SetDisplayDepth(32);
  DeleteDC(screen);

  HDC printer = CreateDC("WINSPOOL", "Printer", nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(printer, HORZRES), gdi::kPrinterWidth);
  DOCINFO di{sizeof di, "Guide", nullptr, nullptr, 0};
  EXPECT_GT(StartDoc(printer, &di), 0);
  // Pages have to lie between StartDoc and EndDoc, each with its own StartPage and EndPage.
  for (int page = 0; page < 2; ++page) {
    EXPECT_GT(StartPage(printer), 0);
    RECT r{10, 10, 20, 20};
    // The first page stays blank, which shows that paper starts out white and that the second
    // page's square doesn't appear on it.
    if (page == 1) FillRect(printer, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_GT(EndPage(printer), 0);
  }
  EXPECT_GT(EndDoc(printer), 0);
  // Fetched while the printer DC is alive; the pages are bitmaps and can be read through a memory
  // DC.
  const gdi::PrintJob* job = gdi::PrinterJob(printer);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->name, "Guide");
  ASSERT_EQ(job->pages.size(), 2u);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, job->pages[0]);
  EXPECT_EQ(GetPixel(mem, 15, 15), RGB(255, 255, 255));
  SelectObject(mem, job->pages[1]);
  EXPECT_EQ(GetPixel(mem, 15, 15), RGB(0, 0, 0));
  // Frees the second page from the memory DC before the printer DC is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteDC(printer);
}

TEST(Objects, NothingLeaksThroughSelectAndDelete) {
  size_t before = gdi::LiveObjects();
  {
    // The inner scope ends the canvas before the count is taken again; otherwise its DC and bitmap
    // would still be alive.
    Canvas c(4, 4);
    HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Any");
    HGDIOBJ old = SelectObject(c.dc, f);
    EXPECT_FALSE(DeleteObject(f)) << "selected";
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(f));
    // Deleting a stock object reports success but leaves it in place, as its type, read again at
    // the end, confirms.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects stay";
  }
  EXPECT_EQ(gdi::LiveObjects(), before);
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}


TEST(Raster, PatternAndHatchBrushesTileFromTheOrigin) {
  HBITMAP tile = CreateBitmap(2, 2, 1, 32, nullptr);
  {
    Canvas t(1, 1);
    SelectObject(t.dc, tile);
    SetPixel(t.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(t.dc, 1, 1, RGB(255, 0, 0));
    // Takes the tile out of the DC, so that it can be made into a brush and then deleted.
    SelectObject(t.dc, t.bmp);
  }
  HBRUSH pattern = CreatePatternBrush(tile);
  DeleteObject(tile);  // the brush keeps its own copy
  Canvas c(4, 4, RGB(0, 0, 0));
  RECT all{0, 0, 4, 4};
  FillRect(c.dc, &all, pattern);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(GetPixel(c.dc, x, y), (x + y) % 2 ? RGB(0, 0, 0) : RGB(255, 0, 0)) << x << "," << y;
  DeleteObject(pattern);

  HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 255));
  Canvas h(8, 2, RGB(0, 0, 0));
  // The gaps of a hatch brush are filled with the DC's background colour, so it is set before the
  // fill.
  SetBkColor(h.dc, RGB(255, 255, 255));
  RECT strip{0, 0, 8, 2};
  FillRect(h.dc, &strip, hatch);
  EXPECT_EQ(GetPixel(h.dc, 4, 1), RGB(0, 0, 255)) << "the vertical line";
  EXPECT_EQ(GetPixel(h.dc, 3, 1), RGB(255, 255, 255)) << "the background between lines";
  DeleteObject(hatch);
}

TEST(Objects, PalettesKeepTheirEntriesAndFindTheNearest) {
  // LOGPALETTE already holds one entry, so two more make room for three.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  (&lp->palPalEntry[0])[1] = PALETTEENTRY{250, 10, 10, 0};
  (&lp->palPalEntry[0])[2] = PALETTEENTRY{10, 10, 250, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_TRUE(pal);
  struct Case {
    COLORREF colour;
    UINT index;
  } cases[] = {{RGB(255, 0, 0), 1}, {RGB(0, 0, 200), 2}, {RGB(20, 20, 20), 0}};
  // Nearest by colour distance: RGB(0, 0, 200) is 10, 10 and 50 away from entry 2, but 200 away in
  // blue from the black entry 0.
  for (const Case& c : cases) EXPECT_EQ(GetNearestPaletteIndex(pal, c.colour), c.index) << c.colour;
  PALETTEENTRY e[3];
  // Five entries are asked for from index 1, but two are left, so e receives two.
  EXPECT_EQ(GetPaletteEntries(pal, 1, 5, e), 2u);
  EXPECT_EQ(e[0].peRed, 250);
  Canvas c(1, 1);
  HPALETTE old = SelectPalette(c.dc, pal, FALSE);
  EXPECT_EQ(GetObjectType(old), static_cast<DWORD>(OBJ_PAL));
  EXPECT_EQ(RealizePalette(c.dc), 0u) << "nothing to map on a 32-bit device";
  // The palette has to be out of the DC before it is deleted below.
  SelectPalette(c.dc, old, FALSE);
  PALETTEENTRY sys[20];
  EXPECT_EQ(GetSystemPaletteEntries(c.dc, 0, 20, sys), 20u);
  EXPECT_EQ(sys[19].peRed, 255);
  EXPECT_EQ(sys[0].peRed, 0);
  DeleteObject(pal);
}

}  // namespace
