/*
 * Turns a line or block of text into a GDI region shaped like its characters. BuildTextRegion
 * walks the text and asks Glyph for each character; Glyph keeps a sorted cache and has MakeGlyph
 * draw what is missing. A cached glyph holds the background of its cell as region data at natural
 * size, so one entry serves any position or scale. The memory DC and its font, set up in the
 * constructor, do all the glyph drawing. The finished region stays owned by the object and is kept
 * together with its text.
 */
#include "skin/SkOSDTextRegion.h"

#include <algorithm>

#include "gdi/gdi.h"

COsdTextRegion::COsdTextRegion(const LOGFONT& font) {
  m_dc = CreateCompatibleDC(nullptr);
  m_font = CreateFontIndirect(&font);
  // The font the DC came with is remembered because the destructor must put it back before m_font
  // can be deleted.
  if (m_dc && m_font) m_oldFont = SelectObject(m_dc, m_font);
}

COsdTextRegion::~COsdTextRegion() {
  if (m_lastRegion) DeleteObject(m_lastRegion);
  if (m_dc) {
    if (m_oldFont) SelectObject(m_dc, m_oldFont);
    DeleteDC(m_dc);
  }
  if (m_font) DeleteObject(m_font);
}

const COsdGlyph* COsdTextRegion::FindCached(signed char c) const {
  // The binary search relies on m_glyphs being sorted by signed value, so byte 0xE9 counts as -23
  // and sorts before every ASCII character.
  auto it = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), c,
                             [](const std::unique_ptr<COsdGlyph>& g, signed char v) { return g->character < v; });
  return it != m_glyphs.end() && (*it)->character == c ? it->get() : nullptr;
}

std::unique_ptr<COsdGlyph> COsdTextRegion::MakeGlyph(signed char c) {
  auto glyph = std::make_unique<COsdGlyph>();
  glyph->character = c;
  char ch = static_cast<char>(c);
  SIZE cell{};
  GetTextExtentPoint32(m_dc, &ch, 1, &cell);
  glyph->width = cell.cx;
  glyph->height = cell.cy;
  // A character without extent gets no region data; BuildTextRegion then draws nothing for it but
  // still advances the pen.
  if (cell.cx <= 0 || cell.cy <= 0) return glyph;
  // The character in black on an opaque white cell; the region keeps the white. The cell is
  // drawn twice its extent each way, as glyphs of large sizes reach past their extent.
  const int bw = cell.cx * 2, bh = cell.cy * 2;
  HBITMAP bmp = CreateBitmap(bw, bh, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(m_dc, bmp);
  SetBkMode(m_dc, OPAQUE);
  SetBkColor(m_dc, RGB(255, 255, 255));
  SetTextColor(m_dc, RGB(0, 0, 0));
  RECT all{0, 0, bw, bh};
  ExtTextOut(m_dc, 0, 0, ETO_OPAQUE, &all, &ch, 1, nullptr);
  // The bitmap has to leave the DC before it can be deleted below.
  SelectObject(m_dc, old);
  HRGN rgn = CreateRectRgn(0, 0, bw, bh);
  if (HRGN black = gdi::RegionOfColor(bmp, RGB(0, 0, 0))) {
    CombineRgn(rgn, rgn, black, RGN_DIFF);
    DeleteObject(black);
  }
  DeleteObject(bmp);
  // The first call only reports the size needed; the second fills the buffer. The data outlives
  // the region handle and is what ExtCreateRegion reads later.
  DWORD bytes = GetRegionData(rgn, 0, nullptr);
  glyph->regionData.resize(bytes);
  GetRegionData(rgn, bytes, reinterpret_cast<LPRGNDATA>(glyph->regionData.data()));
  DeleteObject(rgn);
  return glyph;
}

COsdGlyph* COsdTextRegion::Glyph(signed char c) {
  auto byChar = [](const std::unique_ptr<COsdGlyph>& g, signed char v) { return g->character < v; };
  auto it = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), c, byChar);
  if (it != m_glyphs.end() && (*it)->character == c) {
    ++(*it)->useCount;
    return it->get();
  }
  // Ageing happens only when a new glyph is needed and the cache is over its limit. Each count
  // drops by one and glyphs at zero or below go, so one hit more often lasts for more rounds. The
  // glyph pointers handed out earlier may be gone after this.
  if (m_glyphs.size() > kMaxGlyphs) {
    for (auto& g : m_glyphs) --g->useCount;
    m_glyphs.erase(std::remove_if(m_glyphs.begin(), m_glyphs.end(), [](const auto& g) { return g->useCount <= 0; }),
                   m_glyphs.end());
    // Erasing invalidates the iterator, so the insert position is looked up again to keep the
    // order.
    it = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), c, byChar);
  }
  return m_glyphs.insert(it, MakeGlyph(c))->get();
}

HRGN COsdTextRegion::BuildTextRegion(const CString& text, int, int, const RECT& origin, HDC dc, int,
                                     const LOGFONT* scale) {
  // The caller must not delete the returned region: it is valid until a call with other text or
  // the destructor deletes it.
  if (m_lastRegion && text == m_lastText) return m_lastRegion;
  if (m_lastRegion) DeleteObject(m_lastRegion);
  m_lastRegion = nullptr;
  SIZE extent{};
  GetTextExtentPoint32(dc ? dc : m_dc, text, text.GetLength(), &extent);
  m_lastExtent = extent;
  // Each glyph is its cell less the cell's background, put together by union: starting from
  // the text's one-line extent, as an XOR of backgrounds would, inverts every further line.
  HRGN result = CreateRectRgn(0, 0, 0, 0);
  const bool scaleX = scale && scale->lfWidth != 0, scaleY = scale && scale->lfHeight != 0;
  // An lfWidth of 32 gives a factor of 2.0, and the pen then steps 32 for each character whatever
  // the glyph's own width. A zero field leaves that axis unscaled.
  const float sx = scaleX ? static_cast<float>(scale->lfWidth) / 16.0f : 1.0f;
  const float sy = scaleY ? static_cast<float>(scale->lfHeight) / 24.0f : 1.0f;
  int penX = origin.left, penY = origin.top;
  for (int i = 0; i < text.GetLength(); ++i) {
    signed char c = static_cast<signed char>(text[i]);
    COsdGlyph* g = Glyph(c);
    const int lineStep = scaleY ? static_cast<int>(scale->lfHeight) : g->height;
    if (c == '\n') {
      penX = origin.left;
      penY += lineStep;
      continue;
    }
    if (!g->regionData.empty()) {
      XFORM xf{sx, 0, 0, sy, static_cast<FLOAT>(penX), static_cast<FLOAT>(penY)};
      HRGN background = ExtCreateRegion(&xf, static_cast<DWORD>(g->regionData.size()),
                                        reinterpret_cast<const RGNDATA*>(g->regionData.data()));
      // The cell has the doubled extent MakeGlyph drew: a width of 10 at factor 1.5 gives 30. The
      // background lies within it, so the XOR leaves just the character.
      HRGN cell = CreateRectRgn(penX, penY, penX + static_cast<int>(2 * g->width * sx),
                                penY + static_cast<int>(2 * g->height * sy));
      if (background) CombineRgn(cell, cell, background, RGN_XOR);
      CombineRgn(result, result, cell, RGN_OR);
      DeleteObject(cell);
      if (background) DeleteObject(background);
    }
    penX += scaleX ? static_cast<int>(scale->lfWidth) : g->width;
  }
  m_lastText = text;
  m_lastRegion = result;
  return result;
}
