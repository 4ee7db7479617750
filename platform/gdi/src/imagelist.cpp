// Drawing the images of the control layer's image lists.
#include "gdi/imagelist.h"

#include "gdi/gdi.h"

namespace {

// Pixels of a cell with their mask: 1 where the image is, from a mask bitmap or a colour.
struct Cell {
  int cx = 0, cy = 0;
  // Both vectors are row-major: pixel (x, y) is at y * cx + x.
  std::vector<COLORREF> colour;
  std::vector<bool> opaque;
};

// Reads cell number e.slice of a horizontal strip. A pixel is opaque unless it matches the mask
// colour or is white in the mask bitmap; either test alone can clear it. If the source cannot be
// selected, *out is left untouched.
bool ReadCell(const win32::ImageListEntry& e, int cx, int cy, Cell* out) {
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, e.source);
  if (!old) {
    DeleteDC(mem);
    return false;
  }
  out->cx = cx, out->cy = cy;
  out->colour.assign(size_t(cx) * cy, 0);
  out->opaque.assign(size_t(cx) * cy, true);
  int x0 = e.slice * cx;
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      COLORREF c = GetPixel(mem, x0 + x, y);
      // A pixel outside the strip reads as CLR_INVALID and is stored as black. It cannot match
      // maskColour, because CLR_INVALID and CLR_NONE are the same value.
      out->colour[size_t(y) * cx + x] = c == CLR_INVALID ? 0 : c;
      if (e.maskColour != CLR_NONE && c == e.maskColour) out->opaque[size_t(y) * cx + x] = false;
    }
  if (e.mask) {
    // Replaces the source in the same DC; old still names the DC's first bitmap, so one restore at
    // the end is enough.
    SelectObject(mem, e.mask);
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x)
        if (GetPixel(mem, x0 + x, y) == RGB(255, 255, 255)) out->opaque[size_t(y) * cx + x] = false;
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return true;
}

}  // namespace

// Icon entries go to DrawIconEx at the list's size, and style has no effect on them. Other entries
// are drawn pixel by pixel from a Cell.
BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style) {
  std::vector<win32::ImageListEntry> entries;
  int cx = 0, cy = 0;
  if (!win32::ImageListEntries(list, &entries) || i < 0 || i >= static_cast<int>(entries.size()) ||
      !ImageList_GetIconSize(list, &cx, &cy))
    return FALSE;
  const win32::ImageListEntry& e = entries[i];
  if (e.icon) return DrawIconEx(dc, x, y, static_cast<HICON>(e.source), cx, cy, 0, nullptr, DI_NORMAL);
  Cell cell;
  if (!ReadCell(e, cx, cy, &cell)) return FALSE;
  COLORREF bk = ImageList_GetBkColor(list);
  bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE;
  COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  for (int py = 0; py < cy; ++py)
    for (int px = 0; px < cx; ++px) {
      size_t k = size_t(py) * cx + px;
      // ILD_MASK comes before the other styles and paints each pixel, black for the image and
      // white around it.
      if (style & ILD_MASK) {
        SetPixel(dc, x + px, y + py, cell.opaque[k] ? RGB(0, 0, 0) : RGB(255, 255, 255));
        continue;
      }
      if (!cell.opaque[k]) {
        if (!transparent) SetPixel(dc, x + px, y + py, bk);
        continue;
      }
      COLORREF c = cell.colour[k];
      // Averages each channel with the highlight colour, rounding down: 200 and 51 give 125.
      if (style & ILD_BLEND50)
        c = RGB((GetRValue(c) + GetRValue(hi)) / 2, (GetGValue(c) + GetGValue(hi)) / 2, (GetBValue(c) + GetBValue(hi)) / 2);
      SetPixel(dc, x + px, y + py, c);
    }
  return TRUE;
}
