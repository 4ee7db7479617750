/*
 * Turns a picture of glyphs, 32 across and 8 down, into compact run lists and draws characters
 * from them with GDI lines. A list holds pairs of first and last column; a byte above kSkip moves
 * down by the excess, and kEnd closes the glyph. The constructor encodes twice, once to measure
 * and once to fill a single buffer, and keeps an offset per glyph. DrawChar fills the cell
 * background and then walks the list in plain, double-height or gapped form.
 */
#include "viewer/TeletextFont.h"

#include "gdi/gdi.h"

namespace {

constexpr COLORREF kTeletextColours[8] = {RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                                          RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Column numbers and row skips share one byte, so cells must stay below these.
constexpr int kMaxCellWidth = 0x80;
constexpr int kMaxCellHeight = 0x7F;
// Cells of the 400 x 300 page area, for a font without a usable picture.
constexpr int kPlainCellWidth = 10, kPlainCellHeight = 12;

}  // namespace

CTeletextFont::CTeletextFont(const uint32_t* pixels, int width, int height) {
  for (int i = 0; i < 8; ++i) {
    m_colours[i] = kTeletextColours[i];
    MakeTools(i);
  }
  if (pixels && width > 0 && height > 0) {
    // A picture of 320 x 96 gives cells of 10 x 12; pixels left over by the division are ignored.
    m_cellW = width / 32;
    m_cellH = height / 8;
  }
  const bool usable = m_cellW > 0 && m_cellH > 0 && m_cellW <= kMaxCellWidth && m_cellH <= kMaxCellHeight;
  if (!usable) {
    // Empty glyphs on cells of the page's size: the cells still show their background colours.
    m_cellW = kPlainCellWidth;
    m_cellH = kPlainCellHeight;
  }
  size_t total = 0;
  for (int g = 0; g < kGlyphs; ++g) total += usable ? EncodeGlyph(pixels, width, g, nullptr) : 1;
  // Filled with kEnd, so without a usable picture each glyph is already a complete one-byte empty
  // list.
  m_data.assign(total, kEnd);
  size_t at = 0;
  for (int g = 0; g < kGlyphs; ++g) {
    m_offsets[g] = at;
    at += usable ? EncodeGlyph(pixels, width, g, m_data.data() + at) : 1;
  }
}

CTeletextFont::~CTeletextFont() {
  for (int i = 0; i < 8; ++i) {
    DeleteObject(m_brushes[i]);
    DeleteObject(m_pens[i]);
  }
}

// With a null out it just counts. Both passes run the same code, so the measured size matches what
// is written, kEnd included.
size_t CTeletextFont::EncodeGlyph(const uint32_t* pixels, int width, int glyph, BYTE* out) const {
  const int left = (glyph % 32) * m_cellW, top = (glyph / 32) * m_cellH;
  size_t n = 0;
  auto put = [&](int v) {
    if (out) out[n] = static_cast<BYTE>(v);
    ++n;
  };
  int lastInkRow = 0;  // the cell's top row counts as the row before the first
  for (int y = 0; y < m_cellH; ++y) {
    const uint32_t* row = pixels + size_t(top + y) * width + left;
    bool rowHasRun = false;
    uint32_t before = kWhite;
    int first = 0;
    for (int x = 0; x < m_cellW; ++x) {
      const uint32_t p = row[x];
      if (p != before) {
        if (before == kWhite) {
          first = x;
        } else if (p == kWhite) {
          // The skip goes before a row's first run and counts from the last row with ink. Ink on
          // row 2, columns 3 to 5, as the glyph's first gives kSkip + 2, 3, 5.
          if (!rowHasRun && y != lastInkRow) put(kSkip + (y - lastInkRow));
          put(first), put(x - 1);
          rowHasRun = true;
        } else {
          // Another ink colour: the run ends and a new one starts here.
          if (!rowHasRun && y != lastInkRow) put(kSkip + (y - lastInkRow));
          put(first), put(x - 1);
          rowHasRun = true;
          first = x;
        }
      }
      before = p;
    }
    // A run that reaches the right edge meets no white pixel to end it, so it is closed here.
    if (before != kWhite) {
      if (!rowHasRun && y != lastInkRow) put(kSkip + (y - lastInkRow));
      put(first), put(m_cellW - 1);
      rowHasRun = true;
    }
    if (rowHasRun) lastInkRow = y;
  }
  put(kEnd);
  return n;
}

void CTeletextFont::MakeTools(int index) {
  // The old brush and pen are freed first, so SetBlackColour can be called repeatedly without
  // using up GDI objects.
  if (m_brushes[index]) DeleteObject(m_brushes[index]);
  if (m_pens[index]) DeleteObject(m_pens[index]);
  m_brushes[index] = CreateSolidBrush(m_colours[index]);
  m_pens[index] = CreatePen(PS_SOLID, 1, m_colours[index]);
}

void CTeletextFont::SetBlackColour(COLORREF colour) {
  m_colours[0] = colour;
  MakeTools(0);
}

void CTeletextFont::Line(HDC dc, int x0, int y, int first, int last) {
  // Each run lands one pixel left of the glyph's own columns.
  MoveToEx(dc, x0 + first - 1, y, nullptr);
  // LineTo leaves out its end point, so a run from 3 to 5 colours pixels 2 to 4 of the cell.
  LineTo(dc, x0 + last, y);
}

void CTeletextFont::DrawChar(HDC dc, int fg, int bg, int column, int row, int glyph, int attr, BOOL drawGlyph) {
  const int x0 = column * m_cellW, y0 = row * m_cellH;
  RECT cell{x0, y0, x0 + m_cellW, y0 + m_cellH};
  // Done before the drawGlyph test, so a hidden character still shows its background. The mask
  // folds colours 8 to 15 on to the eight brushes.
  FillRect(dc, &cell, m_brushes[bg & 7]);
  if (!drawGlyph || m_cellH == 0) return;
  HGDIOBJ oldPen = SelectObject(dc, m_pens[fg & 7]);
  const BYTE* p = RunList(glyph);
  int s = 0;
  if (attr & 3) {
    // Double height: every pixel row twice; the lower half starts a cell further down.
    if (attr & 2) {
      // Passes over the runs that belong to the upper half. In a cell 12 high, glyph row 6 reaches
      // s = 12 and becomes row 0 after the subtraction.
      while (*p != kEnd && s < m_cellH) {
        if (*p > kSkip) s += 2 * (*p - kSkip), ++p;
        else p += 2;
      }
      s -= m_cellH;
    }
    while (*p != kEnd && s < m_cellH) {
      if (*p > kSkip) {
        s += 2 * (*p++ - kSkip);
        continue;
      }
      const int first = *p++, last = *p++;
      if (s < m_cellH) Line(dc, x0, y0 + s, first, last);
      // The second line is tested by itself, since with an odd cell height it can fall below the
      // cell.
      if (s + 1 < m_cellH) Line(dc, x0, y0 + s + 1, first, last);
    }
  } else if ((attr & 4) && glyph >= 0x80 && glyph <= 0xBF) {
    const int m = m_cellW / 2;
    // These rows stay empty to part the blocks: 3, 7 and 11 in a cell 12 high.
    const int gap1 = m_cellH / 3 - 1, gap2 = 2 * m_cellH / 3 - 1, gap3 = m_cellH - 1;
    while (*p != kEnd) {
      if (*p > kSkip) {
        s += *p++ - kSkip;
        continue;
      }
      int first = *p++, last = *p++;
      // Tested after both columns have been read, so the pointer already stands on the next entry.
      if (s == gap1 || s == gap2 || s == gap3) continue;
      if (first == m - 1) first = m;
      if (last == m - 1) last = m - 2;
      else if (last == m_cellW - 1) last = m_cellW - 2;
      // A run across the middle is split. With cells 10 wide m is 5, so a full run 0 to 9 is first
      // cut to end at 8 and then drawn as 0 to 3 and 5 to 8.
      if (first < m - 1 && last >= m) {
        Line(dc, x0, y0 + s, first, m - 2);
        Line(dc, x0, y0 + s, m, last);
      } else if (first <= last) {
        // Trimming can leave nothing: a run of column 9 alone ends at 8 and is dropped.
        Line(dc, x0, y0 + s, first, last);
      }
    }
  } else {
    while (*p != kEnd) {
      if (*p > kSkip) {
        s += *p++ - kSkip;
        continue;
      }
      const int first = *p++, last = *p++;
      Line(dc, x0, y0 + s, first, last);
    }
  }
  // The old pen goes back, because a pen still selected into a device context cannot be deleted.
  SelectObject(dc, oldPen);
}
