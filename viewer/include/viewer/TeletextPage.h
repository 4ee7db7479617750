// CTeletextPage: the page on screen as character, attribute and colour planes
// of 25 x 40 cells, the level-1 decoder that fills them from a page file, the
// links found on it, and the drawing of its cells with the glyph font.
#pragma once

#include <cstdint>

#include "win32/types.h"

class CTeletextFont;

// Attribute flags of a cell.
#define TTX_ATTR_DOUBLE_UPPER 1
#define TTX_ATTR_DOUBLE_LOWER 2
#define TTX_ATTR_SEPARATED 4
#define TTX_ATTR_CONCEAL 8
#define TTX_ATTR_FLASH 16

struct TeletextLink {
  int cell = 0;  // 0: no entry (links start at cell 40)
  int page = 0;  // 100..899
};

class CTeletextPage {
 public:
  static constexpr int kColumns = 40;
  static constexpr int kRows = 25;
  static constexpr int kCells = kColumns * kRows;
  static constexpr int kHeaderBytes = 12;
  static constexpr int kFileBytes = 1024;       // the most of a page file read
  static constexpr int kStoredBytes = 971;      // page bytes of a .ttx record
  static constexpr int kUnchangedBytes = 52;    // header and row 0 do not make a new page
  static constexpr int kMaxLinks = 64;
  static constexpr BYTE kParityErrorGlyph = 0xFE;

  explicit CTeletextPage(CTeletextFont* font);  // font may be null: Draw then draws nothing

  // Decodes a page file into the display planes: 1 when they now hold a new
  // page, 0 when the file is missing, 52 bytes or fewer, or unchanged.
  int LoadPageFile(const char* path);
  // Decodes a page file into the search text plane; a missing file leaves it all 0.
  void LoadPageText(const char* path);
  // Decodes the stored record onto the display planes and empties the raw copy.
  // recordPage: the record's page number (hundreds digit of row 0).
  void DecodeStoredPage(int recordPage = 0);
  // The waiting page: blank, with text in row 13 (teletext mode) or none (subtitle mode).
  void ShowDetecting(const char* text);

  // Draws cells first..end-1 (clockOnly: the clock cells and the flashing ones); toggles the flash phase.
  void Draw(HDC dc, int first, int end, BOOL clockOnly);
  void DrawCell(HDC dc, int cell);  // one cell, its glyph hidden while concealed or flashed off

  void ClearLinks();  // the user went to another page

  BYTE m_chars[kCells];     // glyph numbers
  BYTE m_attrs[kCells];     // TTX_ATTR_* flags
  BYTE m_colours[kCells];   // foreground low nibble, background high nibble
  BYTE m_search[kCells];    // glyphs of the page decoded for the text search
  BYTE m_raw[kFileBytes];   // the page file as last loaded for display (zero beyond what was read)
  BYTE m_stored[kStoredBytes];  // the .ttx record shown in stored-page mode
  int m_nPage = 0;          // header page number of the page last decoded
  int m_nOption = 0;        // its national option, 0..7
  int m_nHours = 0, m_nMinutes = 0, m_nSeconds = 0;  // clock in row 0, kept by the view
  TeletextLink m_links[kMaxLinks];
  int m_nLinks = 0;
  bool m_bFlashOn = false;

 private:
  enum class Variant { kDisplay, kSearch, kStored };
  // Decodes size bytes of a page (header first) into the planes of the variant.
  void Decode(const BYTE* bytes, int size, Variant variant, int knownPage, int subpage);
  void ScanLinks();

  CTeletextFont* m_pFont;
};

namespace norvue {

// The glyph of alphanumeric code c (0x20..0x7F) under national option (0..7).
BYTE NationalGlyph(int option, int c);
// Reads up to max bytes of a file (Windows path) into buf; the count, -1 when it cannot be opened.
int ReadFileBytes(const char* path, BYTE* buf, int max);

}  // namespace norvue
