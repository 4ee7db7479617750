/*
 * Turns the raw bytes of a teletext page into planes of cells: a glyph, an attribute byte and a
 * colour byte for each. The entry points differ in where the bytes come from and which planes they
 * fill, and they meet in Decode, which walks the rows once and carries the control state from cell
 * to cell. m_raw holds the bytes of the last file loaded for display, so an unchanged file is not
 * decoded again; clearing it forces the next load through. Links found on displayed pages gather
 * in m_links until ClearLinks is called.
 */
#include "viewer/TeletextPage.h"

#include <cstring>

#include "viewer/PageFileName.h"
#include "win32/file.h"
#include "win32/handle.h"

namespace norvue {

namespace {

struct Replacement {
  BYTE code, glyph;
};

// Codes each national option shows with a glyph other than its own number.
constexpr Replacement kOption1[] = {{0x23, 0xC0}, {0x24, 0xC1}, {0x40, 0xC2}, {0x5B, 0xC3}, {0x5C, 0xC4}, {0x5D, 0xC5},
                                    {0x5E, 0xC6}, {0x60, 0xC7}, {0x7B, 0xC8}, {0x7C, 0xC9}, {0x7D, 0xCA}, {0x7E, 0xCB}};
// Codes are replaced in one step, not in a chain: 0x23 shows glyph 0x5F, which stays as it is
// although code 0x5F itself shows 0xD2.
constexpr Replacement kOption2[] = {{0x23, 0x5F}, {0x24, 0xCC}, {0x40, 0xCD}, {0x5B, 0xCE}, {0x5C, 0xCF},
                                    {0x5D, 0xD0}, {0x5E, 0xD1}, {0x5F, 0xD2}, {0x60, 0xC0}, {0x7B, 0xD3},
                                    {0x7C, 0xD4}, {0x7D, 0xD5}, {0x7E, 0xD6}};
constexpr Replacement kOption4[] = {{0x23, 0x5F}, {0x40, 0xD7}, {0x5B, 0xCE}, {0x5C, 0xCF}, {0x5D, 0xD1}, {0x5E, 0xD8},
                                    {0x5F, 0xD2}, {0x60, 0xD9}, {0x7B, 0xD3}, {0x7C, 0xD4}, {0x7D, 0xD6}, {0x7E, 0xDA}};
constexpr Replacement kOption5[] = {{0x23, 0xCB}, {0x40, 0xCB}, {0x5B, 0xDE}, {0x5C, 0xC0}, {0x5D, 0xDF}, {0x5E, 0xE2},
                                    {0x5F, 0xE3}, {0x60, 0xDC}, {0x7B, 0xD6}, {0x7C, 0xDD}, {0x7D, 0xC7}, {0x7E, 0xC2}};
constexpr Replacement kOption6[] = {{0x40, 0xC0}, {0x5B, 0xD9}, {0x5C, 0xCB}, {0x60, 0xC5},
                                    {0x7B, 0xC2}, {0x7C, 0xE0}, {0x7D, 0xC7}, {0x7E, 0xE1}};

// Starts with each code showing its own number, so the lists above need only the exceptions.
// Options 3 and 7 have no list and keep the plain numbering.
struct NationalTable {
  BYTE glyph[8][0x80];
  NationalTable() {
    for (auto& option : glyph)
      for (int c = 0; c < 0x80; ++c) option[c] = static_cast<BYTE>(c);
    glyph[0][0x23] = 0x65;
    auto apply = [this](int option, const auto& list) {
      for (const Replacement& r : list) glyph[option][r.code] = r.glyph;
    };
    apply(1, kOption1);
    apply(2, kOption2);
    apply(4, kOption4);
    apply(5, kOption5);
    apply(6, kOption6);
  }
};

// Built on the first call and shared from then on; C++ makes the initialisation of a local static
// happen once even between threads.
const NationalTable& Table() {
  static const NationalTable table;
  return table;
}

// True when the number of set bits is odd. 0xC1 has three and passes, leaving 0x41 once the top
// bit is masked off; a bare 0x41 has two and fails.
bool OddParity(BYTE b) { return __builtin_parity(b) == 1; }
bool IsDigit(BYTE g) { return g >= '0' && g <= '9'; }

// Page number of row 0: tens and units from header byte 5 when they are decimal
// digits, the hundreds (and any digit the header lacks) from the page the
// caller knows, which only counts when it has three digits.
int HeaderPageNumber(const BYTE* bytes, int size, int knownPage) {
  int page = knownPage;
  if (size > 5) {
    int tens = bytes[5] >> 4, units = bytes[5] & 0x0F;
    // With known page 123 a header byte of 0x45 gives 145, while 0x4A is not decimal and leaves
    // 123. A known page of -1 comes back unchanged.
    if (tens <= 9 && units <= 9 && knownPage >= 100 && knownPage <= 999)
      page = (knownPage / 100) * 100 + tens * 10 + units;
  }
  return page;
}

}  // namespace

// Takes any arguments: an option outside 0 to 7 counts as 0, and the mask keeps the code inside
// the table's 0x80 columns.
BYTE NationalGlyph(int option, int c) {
  if (option < 0 || option > 7) option = 0;
  return Table().glyph[option][c & 0x7F];
}

// Returns the number of bytes read, at most max, or -1 when the file cannot be opened. A read
// error part way ends the loop and returns what had arrived. Sharing for writing lets the file be
// read while another program has it open to write.
int ReadFileBytes(const char* path, BYTE* buf, int max) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  int total = 0;
  while (total < max) {
    DWORD got = 0;
    if (!ReadFile(h, buf + total, static_cast<DWORD>(max - total), &got, nullptr) || got == 0) break;
    total += static_cast<int>(got);
  }
  CloseHandle(h);
  return total;
}

}  // namespace norvue

using norvue::HeaderPageNumber;
using norvue::IsDigit;
using norvue::OddParity;

CTeletextPage::CTeletextPage(CTeletextFont* font) : m_pFont(font) {
  std::memset(m_chars, ' ', sizeof m_chars);
  std::memset(m_attrs, 0, sizeof m_attrs);
  std::memset(m_colours, 0, sizeof m_colours);
  std::memset(m_search, 0, sizeof m_search);
  std::memset(m_raw, 0, sizeof m_raw);
  std::memset(m_stored, 0, sizeof m_stored);
}

// Returns 1 when a new page was decoded for display, and 0 when the planes were left as they are.
int CTeletextPage::LoadPageFile(const char* path) {
  BYTE buf[kFileBytes] = {};
  int size = norvue::ReadFileBytes(path, buf, kFileBytes);
  // Also catches the -1 of a file that cannot be opened, and keeps the length of the comparison
  // below positive.
  if (size <= kUnchangedBytes) return 0;
  if (std::memcmp(buf + kUnchangedBytes, m_raw + kUnchangedBytes, size - kUnchangedBytes) == 0) return 0;
  // The whole buffer is kept, so the part past the end of a short file is zero rather than left
  // over from the page before.
  std::memcpy(m_raw, buf, sizeof m_raw);
  int page = 0, subpage = 0;
  if (!norvue::ParsePageFileName(norvue::FileNamePart(path), &page, &subpage)) page = subpage = -1;
  Decode(buf, size, Variant::kDisplay, page, subpage);
  return 1;
}

// Fills m_search and leaves m_raw and the display planes alone, so a search does not disturb the
// page on screen. Decode still sets m_nOption and m_nPage from the file searched.
void CTeletextPage::LoadPageText(const char* path) {
  BYTE buf[kFileBytes] = {};
  int size = norvue::ReadFileBytes(path, buf, kFileBytes);
  int page = 0, subpage = 0;
  if (!norvue::ParsePageFileName(norvue::FileNamePart(path), &page, &subpage)) page = subpage = -1;
  // A missing file, or one of 52 bytes or fewer (ignored as on display), has no text.
  if (size <= kUnchangedBytes) {
    std::memset(m_search, 0, sizeof m_search);
    return;
  }
  Decode(buf, size, Variant::kSearch, page, subpage);
}

void CTeletextPage::DecodeStoredPage(int recordPage) {
  Decode(m_stored, kStoredBytes, Variant::kStored, recordPage, 0);
  // The planes now show something other than the last file, so its bytes must not make
  // LoadPageFile skip the next load.
  std::memset(m_raw, 0, sizeof m_raw);
}

void CTeletextPage::Decode(const BYTE* bytes, int size, Variant variant, int knownPage, int subpage) {
  const bool display = variant != Variant::kSearch;
  BYTE* chars = display ? m_chars : m_search;
  // Cells beyond the end of a short input keep this filling.
  std::memset(chars, display ? ' ' : 0, kCells);
  // The search variant keeps the display planes; its attributes live here only.
  BYTE attrs[kCells] = {};
  BYTE colours[kCells] = {};
  m_nOption = size > 9 && bytes[9] <= 7 ? bytes[9] : 0;
  m_nPage = HeaderPageNumber(bytes, size, knownPage);

  // The double-height flag carries into the next row only, and only within this page.
  bool doubleSeen = false;
  BYTE colour = 7;
  bool mosaic = false, hold = false, separated = false, conceal = false, flash = false, doubleHeight = false;
  BYTE held = ' ';
  const int cells = size - kHeaderBytes < kCells ? size - kHeaderBytes : kCells;
  for (int n = 0; n < cells; ++n) {
    // Control codes act only to the end of their row, so each row starts white on black, colour 7,
    // with every mode off.
    if (n % kColumns == 0) {
      colour = 7;
      mosaic = hold = separated = conceal = flash = doubleHeight = false;
      held = ' ';
      // The row under one with double height is not read from the input. It repeats the double
      // cells above, marked as lower halves, and is blank elsewhere, but keeps the colours above
      // so that backgrounds run on.
      if (doubleSeen && n >= kColumns) {
        for (int i = n; i < n + kColumns; ++i) {
          const int above = i - kColumns;
          colours[i] = colours[above];
          if (attrs[above] & (TTX_ATTR_DOUBLE_UPPER | TTX_ATTR_DOUBLE_LOWER)) {
            chars[i] = chars[above];
            attrs[i] = static_cast<BYTE>((attrs[above] & ~TTX_ATTR_DOUBLE_UPPER) | TTX_ATTR_DOUBLE_LOWER);
          } else {
            chars[i] = ' ';
            attrs[i] = 0;
          }
        }
        doubleSeen = false;
        // The loop's own increment then lands on the first cell of the next row, which is read
        // normally because the flag is cleared.
        n += kColumns - 1;
        continue;
      }
      doubleSeen = false;
    }
    // The attributes are taken before this cell's code is looked at, so most codes act from the
    // next cell on. Those that act at once change attr, cellColour or glyph themselves.
    BYTE attr = 0;
    if (doubleHeight) attr |= TTX_ATTR_DOUBLE_UPPER;
    if (separated) attr |= TTX_ATTR_SEPARATED;
    if (conceal) attr |= TTX_ATTR_CONCEAL;
    if (flash) attr |= TTX_ATTR_FLASH;
    BYTE cellColour = colour;
    BYTE nextColour = colour;
    BYTE glyph;
    const BYTE b = bytes[kHeaderBytes + n];
    // A damaged byte shows the error glyph and changes no mode, whatever code it may have been.
    if (!OddParity(b)) {
      glyph = kParityErrorGlyph;
    } else {
      const BYTE c = b & 0x7F;
      if (c >= 0x20) {
        // In mosaic mode 0x40 to 0x5F still show as letters. The rest move to two blocks of
        // glyphs: 0x35 becomes 0x95 and 0x75 becomes 0xB5.
        if (mosaic && !(c >= 0x40 && c <= 0x5F))
          glyph = static_cast<BYTE>(c < 0x60 ? c + 0x60 : c + 0x40);
        else
          glyph = norvue::NationalGlyph(m_nOption, c);
      } else {
        // A control code takes up a cell, shown blank or, while mosaics are held, as a repeat of
        // the glyph to its left.
        glyph = hold && mosaic ? held : ' ';
        const BYTE fg = colour & 0x0F;
        switch (c) {
          case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
            // The low four bits are the foreground and the high four the background, which a
            // change of text colour keeps.
            nextColour = static_cast<BYTE>((colour & 0xF0) | c);
            mosaic = conceal = false;
            break;
          case 0x08: flash = true; break;
          case 0x09: flash = false; break;
          case 0x0C: doubleHeight = false; break;
          case 0x0D:
            doubleHeight = true;
            // Stays set even if 0x0C ends double height later in the row, since the row below is
            // already partly covered.
            doubleSeen = true;
            break;
          case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
            nextColour = static_cast<BYTE>((colour & 0xF0) | (c - 0x10));
            mosaic = true;
            conceal = false;
            break;
          case 0x18: conceal = true; break;
          case 0x19: separated = false; break;
          case 0x1A:
            separated = true;
            attr |= TTX_ATTR_SEPARATED;
            break;
          case 0x1C:
            cellColour = nextColour = static_cast<BYTE>(colour & 0x0F);
            break;
          case 0x1D:
            // The background takes the current foreground: 0x02 becomes 0x22. A later code 0x07
            // then gives 0x27, colour 7 on 2.
            cellColour = nextColour = static_cast<BYTE>((fg << 4) | fg);
            break;
          case 0x1E:
            hold = true;
            if (mosaic) glyph = held;
            break;
          case 0x1F: hold = false; break;
          default: break;
        }
      }
    }
    chars[n] = glyph;
    attrs[n] = attr;
    colours[n] = cellColour;
    held = glyph;
    colour = nextColour;
    if (n < kHeaderBytes) {
      // Row 0 starts with the page address, never shown as decoded.
      chars[n] = ' ';
      colours[n] = n >= 4 && n <= 6 ? 2 : 7;
      if (variant != Variant::kDisplay) {
        if (n >= 4 && n <= 6) chars[n] = '-';
        if (n >= 8 && n <= 10 && m_nPage >= 100 && m_nPage <= 999) {
          static const int kDiv[3] = {100, 10, 1};
          // Page 145 puts 1, 4 and 5 in cells 8, 9 and 10.
          chars[n] = static_cast<BYTE>('0' + (m_nPage / kDiv[n - 8]) % 10);
        }
      }
    }
  }

  if (display) {
    std::memcpy(m_attrs, attrs, sizeof m_attrs);
    std::memcpy(m_colours, colours, sizeof m_colours);
  }
  // The title comes from the file name, not the header: page 150, subpage 3 reads "Page 150/03".
  // Without a usable name the digits stay blank.
  if (variant == Variant::kDisplay) {
    char title[13] = "Page        ";
    if (knownPage >= 0) {
      title[5] = static_cast<char>('0' + knownPage / 100 % 10);
      title[6] = static_cast<char>('0' + knownPage / 10 % 10);
      title[7] = static_cast<char>('0' + knownPage % 10);
      title[8] = '/';
      title[9] = static_cast<char>('0' + subpage / 10 % 10);
      title[10] = static_cast<char>('0' + subpage % 10);
    }
    for (int n = 0; n < kHeaderBytes; ++n) {
      m_chars[n] = static_cast<BYTE>(title[n]);
      m_attrs[n] = 0;
      m_colours[n] = 3;
    }
  }
  for (int n = (kRows - 1) * kColumns; n < kCells; ++n) {
    chars[n] = ' ';
    if (display) m_attrs[n] = m_colours[n] = 0;
  }
  if (variant == Variant::kDisplay) ScanLinks();
}

// Finds page numbers in the displayed text and adds them to the links already held.
void CTeletextPage::ScanLinks() {
  // Starting at row 1 skips the title and keeps g[-1] inside the plane.
  for (int n = kColumns; n <= 995; ++n) {
    const BYTE* g = m_chars + n;
    // Takes 100 to 899 standing as exactly three digits. In "1234" the 123 fails on the digit
    // after it and the 234 on the digit before it.
    if (g[0] < '1' || g[0] > '8' || !IsDigit(g[1]) || !IsDigit(g[2]) || IsDigit(g[3])) continue;
    if (g[-1] >= '1' && g[-1] <= '9') continue;
    bool known = false;
    // A cell already in the list keeps its first entry, so decoding again adds no duplicates.
    for (int i = 0; i < m_nLinks; ++i) known = known || m_links[i].cell == n;
    if (known) continue;
    if (m_nLinks >= kMaxLinks) return;
    m_links[m_nLinks++] = {n, (g[0] - '0') * 100 + (g[1] - '0') * 10 + (g[2] - '0')};
  }
}

void CTeletextPage::ClearLinks() {
  for (TeletextLink& link : m_links) link = {};
  m_nLinks = 0;
}

void CTeletextPage::ShowDetecting(const char* text) {
  // Makes the next LoadPageFile decode its page even if it is the one shown before.
  std::memset(m_raw, 0, sizeof m_raw);
  std::memset(m_chars, ' ', sizeof m_chars);
  std::memset(m_attrs, 0, sizeof m_attrs);
  std::memset(m_colours, 7, sizeof m_colours);
  if (!text) return;
  // One line of 22 cells from column 9 of row 13; longer text is cut and shorter text padded with
  // spaces.
  constexpr int kFirst = 13 * kColumns + 9, kWidth = 22;
  size_t len = std::strlen(text);
  for (int i = 0; i < kWidth; ++i) m_chars[kFirst + i] = i < static_cast<int>(len) ? static_cast<BYTE>(text[i]) : ' ';
}
