/*
 * Paints the client area black and then, given a page and room for it, draws the page cell by cell
 * through a window DC that is released before returning. Attribute codes met along a row change
 * the colours for their own cell and the cells after it.
 */
#include "teletext_draw.h"

#include "gdi/gdi.h"
#include "win32/window.h"

namespace drivers {

namespace {

// Bits 0, 1 and 2 switch red, green and blue, so 3 gives yellow.
COLORREF Colour(int c) {
  return RGB((c & 1) ? 255 : 0, (c & 2) ? 255 : 0, (c & 4) ? 255 : 0);
}

}  // namespace

void DrawTeletextPage(HWND window, const TeletextPage* page) {
  RECT client{};
  if (!window || !GetClientRect(window, &client)) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  const int w = client.right - client.left, h = client.bottom - client.top;
  HBRUSH black = CreateSolidBrush(0);
  FillRect(dc, &client, black);
  DeleteObject(black);
  // The division drops the remainder, which stays black at the right and bottom: a width of 650
  // gives 16-pixel cells and 10 spare pixels.
  const int cellW = w / kTeletextColumns, cellH = h / kTeletextRows;
  if (page && cellW > 0 && cellH > 0) {
    HFONT font = CreateFont(cellH, cellW, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH, "Courier New");
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, OPAQUE);
    for (int row = 0; row < kTeletextRows; ++row) {
      // Colours carry along a row but restart as white on black at each new one.
      int fg = 7, bg = 0;
      for (int col = 0; col < kTeletextColumns; ++col) {
        char c = static_cast<char>(page->text[static_cast<size_t>(row * kTeletextColumns + col)]);
        const uint8_t code = static_cast<uint8_t>(c);
        if (code < 0x20) {
          if (code <= 0x07) fg = code;
          else if (code >= 0x10 && code <= 0x17) fg = code - 0x10;
          else if (code == 0x1C) bg = 0;
          else if (code == 0x1D) bg = fg;
          c = ' ';
        }
        RECT cell{col * cellW, row * cellH, (col + 1) * cellW, (row + 1) * cellH};
        SetTextColor(dc, Colour(fg));
        SetBkColor(dc, Colour(bg));
        ExtTextOut(dc, cell.left, cell.top, ETO_OPAQUE, &cell, &c, 1, nullptr);
      }
    }
    if (old) SelectObject(dc, old);
    if (font) DeleteObject(font);
  }
  ReleaseDC(window, dc);
}

}  // namespace drivers
