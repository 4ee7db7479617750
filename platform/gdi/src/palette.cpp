// Palettes. Every device here has 32 bits a pixel, so palettes hold entries
// for those who read them and map no colours.
#include <algorithm>
#include <climits>

#include "gdi_internal.h"

using namespace gdi;

namespace {
// The 20 static colours of the system palette.
constexpr PALETTEENTRY kSystem[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};
}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0 || lp->palVersion != 0x300) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Palette>();
  // palPalEntry is declared with one element but runs on in memory, so the caller's block must
  // really hold palNumEntries of them.
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(AddObject(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
  auto dc = DcOf(hdc);
  // Both handles are checked before the selection changes, so a failed call leaves the DC with the
  // palette it had.
  if (!dc || !As<Palette>(pal, OBJ_PAL)) return nullptr;
  HGDIOBJ old = dc->s.palette;
  dc->s.palette = pal;
  return static_cast<HPALETTE>(old);
}

// No entries are ever remapped, so a good DC gets a count of zero.
UINT RealizePalette(HDC hdc) { return DcOf(hdc) ? 0 : GDI_ERROR; }

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY out) {
  auto p = As<Palette>(pal, OBJ_PAL);
  if (!p) return 0;
  UINT n = static_cast<UINT>(p->entries.size());
  // A null buffer asks for the palette's size, whatever start and count say.
  if (!out) return n;
  if (start >= n) return 0;
  // start is below n here, so n - start cannot wrap: with 16 entries, start 10 and count 20 copy
  // 6.
  count = std::min(count, n - start);
  std::copy_n(p->entries.begin() + start, count, out);
  return count;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) {
  auto p = As<Palette>(pal, OBJ_PAL);
  if (!p || !in || start >= p->entries.size()) return 0;
  // Entries are overwritten in place and the palette never grows, so a range past the end is cut
  // short.
  count = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  std::copy_n(in, count, p->entries.begin() + start);
  return count;
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, LPPALETTEENTRY out) {
  if (!out) return 20;
  if (start >= 20) return 0;
  count = std::min(count, 20 - start);
  std::copy_n(kSystem + start, count, out);
  return count;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF c) {
  auto p = As<Palette>(pal, OBJ_PAL);
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  int bestD = INT_MAX;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    int dr = e.peRed - GetRValue(c), dg = e.peGreen - GetGValue(c), db = e.peBlue - GetBValue(c);
    int d = dr * dr + dg * dg + db * db;
    // The squared distance is at most 3 * 255 * 255 = 195075, so it fits an int and the first
    // entry beats INT_MAX. The strict comparison gives a tie to the lower index.
    if (d < bestD) bestD = d, best = i;
  }
  return best;
}

COLORREF GetNearestColor(HDC hdc, COLORREF c) {
  auto dc = DcOf(hdc);
  if (!dc) return CLR_INVALID;
  // A one-bit target answers with the colour MonoOf reduces c to; other targets, or none, return c
  // without its top byte.
  return dc->target && dc->target->bpp == 1 ? ToColor(MonoOf(c)) : (c & 0xFFFFFF);
}
