// COsdTextRegion: an alternative builder of the on-screen display's window
// region from cached glyph regions instead of the rendered bitmap. It keeps the
// region of each character it has met (pruned past 512 entries) and answers the
// previous region again for the same text.
#pragma once

#include <memory>
#include <vector>

#include "gdi/region.h"
#include "gdi/text.h"
#include "mfc/cstring.h"

// One cached character: the region of its cell's background (the glyph is the hole).
struct COsdGlyph {
  int useCount = 0;
  signed char character = 0;
  std::vector<char> regionData;  // RGNDATA of the cell drawn at twice its extent
  int width = 0, height = 0;      // the character's extent
};

class COsdTextRegion {
 public:
  static constexpr size_t kMaxGlyphs = 512;

  explicit COsdTextRegion(const LOGFONT& font);  // glyphs are measured and drawn in this font
  ~COsdTextRegion();
  COsdTextRegion(const COsdTextRegion&) = delete;
  COsdTextRegion& operator=(const COsdTextRegion&) = delete;

  // The region of the text's glyphs from origin's top-left: each cell less its background,
  // scaled by scale's lfWidth / 16 and lfHeight / 24 when given. The same text
  // answers the last region again. The region stays the renderer's: callers copy it.
  // width, height and flag are not used.
  HRGN BuildTextRegion(const CString& text, int width, int height, const RECT& origin, HDC dc, int flag,
                       const LOGFONT* scale);
  size_t GlyphCount() const { return m_glyphs.size(); }
  const COsdGlyph* FindCached(signed char c) const;  // null when not cached

 private:
  COsdGlyph* Glyph(signed char c);
  std::unique_ptr<COsdGlyph> MakeGlyph(signed char c);

  HDC m_dc = nullptr;  // owned, the font selected
  HFONT m_font = nullptr;
  HGDIOBJ m_oldFont = nullptr;
  std::vector<std::unique_ptr<COsdGlyph>> m_glyphs;  // by ascending character
  CString m_lastText;
  HRGN m_lastRegion = nullptr;
  SIZE m_lastExtent = {0, 0};
};
