/*
 * Paints a teletext page into the caller's pixel buffer by way of GDI. The buffer is filled first,
 * copied into a temporary DIB section, drawn on there and copied back, since GDI draws into its
 * own bitmap. If the device context or bitmap cannot be made, the caller is left with the plain
 * fill.
 */
#include "wst_draw.h"

#include <algorithm>
#include <cstring>

#include "gdi/draw.h"
#include "gdi/objects.h"
#include "gdi/text.h"

namespace dshow::wst {

void DrawPage(const PageText& page, const BITMAPINFOHEADER& format, DWORD background, bool opaque, BYTE* bits,
              LONG size) {
  const DWORD fill = opaque ? background : 0;
  for (LONG i = 0; i + 4 <= size; i += 4) std::memcpy(bits + i, &fill, 4);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  BITMAPINFO info{};
  info.bmiHeader = format;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  const LONG bytes = std::min<LONG>(size, static_cast<LONG>(format.biSizeImage));
  if (bitmap && pixels) {
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    std::memcpy(pixels, bits, static_cast<size_t>(bytes));
    // biHeight is negative for a top-down picture, hence abs. A 720 by 576 picture gives cells 18
    // wide and 24 high.
    const int cellH = std::max(1, std::abs(format.biHeight) / kRows);
    const int cellW = std::max(1, format.biWidth / kColumns);
    HFONT font = CreateFontA(cellH, cellW, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        if (page[r][c] != ' ') TextOutA(dc, c * cellW, r * cellH, &page[r][c], 1);  // one cell per character
    if (font) {
      // GDI objects must be selected out of the context before they are deleted.
      SelectObject(dc, oldFont);
      DeleteObject(font);
    }
    std::memcpy(bits, pixels, static_cast<size_t>(bytes));
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
}

}  // namespace dshow::wst
