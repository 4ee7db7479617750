/*
 * Checks the page decoder from file bytes to screen cells. The tests build page bytes in memory,
 * let WritePage store them in a temporary home folder and load them by path, so the file name
 * supplies the page and subpage and the bytes supply the text. CTeletextPage holds a character, an
 * attribute and a colour for a cell, at index row * 40 + column, and a load returns 1 for a new
 * page and 0 otherwise. The stored-page tests fill m_stored themselves and call DecodeStoredPage.
 * The last test covers the rules for file names alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "page_builder.h"
#include "viewer/PageFileName.h"
#include "viewer/TeletextPage.h"

namespace {

using norvue::test::PageBytes;
using norvue::test::WritePage;

// One expected cell. The loop below honours -1 for attr and colour, so a case can leave out what
// it is not about; the glyph is compared for each entry.
struct CellWant {
  int row, column;
  int glyph, attr, colour;  // -1: not checked
};

// A function that fills an empty page, and the cells to look at after the load. The name goes into
// the failure trace.
struct DecodeCase {
  const char* what;
  std::function<void(PageBytes&)> build;
  std::vector<CellWant> cells;
};

class PageDecoder : public sarn::test::HomeTest {};

// The cases cover spacing attributes, national options and the cells the decoder fills by itself.
// A spacing attribute takes up a cell of its own, shown as a space unless a mosaic is held.
// Attributes are single bits: 1 upper half, 2 lower half, 4 separated, 8 concealed, 16 flashing.
TEST_F(PageDecoder, PageFilesDecodeIntoThePlanes) {
  // A colour byte has the background in its high four bits and the foreground in the low four:
  // 0x04 then 0x1D gives 0x44, blue on blue, and 0x1C brings back 0x04. In mosaic mode 0x20-0x3F
  // maps to 0x80-0x9F and 0x60-0x7F to 0xA0-0xBF, so 0x25 becomes 0x85. The raw 0x03 has two bits
  // set and fails the odd parity check, so the x after it stays red instead of turning yellow.
  // Hold works from its own cell on, while the release code still shows the held mosaic.
  const DecodeCase cases[] = {
      {"letters are white on black from the row's start",
       [](PageBytes& p) { p.Text(3, 0, "Ab"); },
       {{3, 0, 'A', 0, 0x07}, {3, 1, 'b', 0, 0x07}, {3, 2, ' ', 0, 0x07}}},
      {"a parity error shows 0xFE and leaves the state",
       [](PageBytes& p) { p.Codes(3, 0, {0x01}).Raw(3, 1, 0x03).Codes(3, 2, {'x'}); },
       {{3, 0, ' ', 0, 0x07}, {3, 1, 0xFE, 0, 0x01}, {3, 2, 'x', 0, 0x01}}},
      {"a colour takes effect from the next cell",
       [](PageBytes& p) { p.Codes(4, 0, {'a', 0x02, 'b', 0x06, 'c'}); },
       {{4, 0, 'a', 0, 0x07}, {4, 1, ' ', 0, 0x07}, {4, 2, 'b', 0, 0x02}, {4, 3, ' ', 0, 0x02}, {4, 4, 'c', 0, 0x06}}},
      {"new and black background change their own cell",
       [](PageBytes& p) { p.Codes(4, 0, {0x04, 0x1D, 'z', 0x1C, 'y'}); },
       {{4, 1, ' ', 0, 0x44}, {4, 2, 'z', 0, 0x44}, {4, 3, ' ', 0, 0x04}, {4, 4, 'y', 0, 0x04}}},
      {"mosaic mode: codes 0x20-0x3F and 0x60-0x7F are mosaics, 0x40-0x5F letters",
       [](PageBytes& p) { p.Codes(5, 0, {0x11, 0x20, 0x3F, 0x40, 0x5F, 0x60, 0x7F}); },
       {{5, 0, ' ', 0, 0x07}, {5, 1, 0x80, 0, 0x01}, {5, 2, 0x9F, 0, 0x01}, {5, 3, 0x40, 0, 0x01},
        {5, 4, 0x5F, 0, 0x01}, {5, 5, 0xA0, 0, 0x01}, {5, 6, 0xBF, 0, 0x01}}},
      {"an alphanumeric colour ends mosaic mode",
       [](PageBytes& p) { p.Codes(5, 0, {0x12, 0x21, 0x03, 0x21}); },
       {{5, 1, 0x81, 0, 0x02}, {5, 3, '!', 0, 0x03}}},
      {"hold shows the last mosaic in place of spacing attributes",
       [](PageBytes& p) { p.Codes(6, 0, {0x11, 0x7F, 0x1E, 0x12, 0x1F, 0x13}); },
       {{6, 1, 0xBF, 0, 0x01}, {6, 2, 0xBF, 0, 0x01}, {6, 3, 0xBF, 0, 0x01}, {6, 4, 0xBF, 0, 0x02},
        {6, 5, ' ', 0, 0x02}}},
      {"separated mosaics mark their own cell at once",
       [](PageBytes& p) { p.Codes(7, 0, {0x11, 0x1A, 0x25, 0x19, 0x25}); },
       {{7, 1, ' ', 4, -1}, {7, 2, 0x85, 4, -1}, {7, 3, ' ', 4, -1}, {7, 4, 0x85, 0, -1}}},
      {"conceal and flash flag the cells after them",
       [](PageBytes& p) { p.Codes(8, 0, {0x18, 'a', 0x03, 'b', 0x08, 'c', 0x09, 'd'}); },
       {{8, 1, 'a', 8, -1}, {8, 3, 'b', 0, -1}, {8, 5, 'c', 16, -1}, {8, 6, ' ', 16, -1}, {8, 7, 'd', 0, -1}}},
      {"double height: the next row repeats the upper halves, the row after decodes normally",
       [](PageBytes& p) {
         // Codes 0x0D and 0x0C act after their own cells, so only columns 2 and 3 of row 5 are
         // upper halves. Row 6 repeats these two as lower halves, has blanks elsewhere, and loses
         // its own text XYZXY.
         p.Codes(5, 0, {'a', 0x0D, 'B', 0x0C, 'c'}).Text(6, 0, "XYZXY").Text(7, 0, "ok");
       },
       {{5, 0, 'a', 0, 7}, {5, 1, ' ', 0, 7}, {5, 2, 'B', 1, 7}, {5, 3, ' ', 1, 7}, {5, 4, 'c', 0, 7},
        {6, 0, ' ', 0, 7}, {6, 1, ' ', 0, 7}, {6, 2, 'B', 2, 7}, {6, 3, ' ', 2, 7}, {6, 4, ' ', 0, 7},
        {7, 0, 'o', 0, 7}}},
      {"option 0 shows code 0x23 as glyph 0x65",
       [](PageBytes& p) { p.Option(0).Codes(9, 0, {0x23, 0x24}); },
       {{9, 0, 0x65, 0, -1}, {9, 1, 0x24, 0, -1}}},
      {"option 1 takes the first national glyphs",
       [](PageBytes& p) { p.Option(1).Codes(9, 0, {0x23, 0x7E, 0x5F}); },
       {{9, 0, 0xC0, 0, -1}, {9, 1, 0xCB, 0, -1}, {9, 2, 0x5F, 0, -1}}},
      {"option 2 and option 6 share glyphs",
       [](PageBytes& p) { p.Option(2).Codes(9, 0, {0x23, 0x60, 0x7D}); },
       {{9, 0, 0x5F, 0, -1}, {9, 1, 0xC0, 0, -1}, {9, 2, 0xD5, 0, -1}}},
      {"option 6",
       [](PageBytes& p) { p.Option(6).Codes(9, 0, {0x40, 0x7C, 0x23}); },
       {{9, 0, 0xC0, 0, -1}, {9, 1, 0xE0, 0, -1}, {9, 2, 0x23, 0, -1}}},
      {"an option above 7 counts as option 0",
       [](PageBytes& p) { p.Option(9).Codes(9, 0, {0x23, 0x40}); },
       {{9, 0, 0x65, 0, -1}, {9, 1, 0x40, 0, -1}}},
      {"row 0 starts with the page and subpage of the file name in yellow",
       [](PageBytes& p) { p.Text(0, 0, "xxxxxxxxxxxxHEAD"); },
       {{0, 0, 'P', 0, 3}, {0, 4, ' ', 0, 3}, {0, 5, '1', 0, 3}, {0, 7, '3', 0, 3}, {0, 8, '/', 0, 3},
        {0, 9, '0', 0, 3}, {0, 10, '7', 0, 3}, {0, 11, ' ', 0, 3}, {0, 12, 'H', 0, 7}}},
      {"row 24 is always blank",
       [](PageBytes& p) { p.Codes(24, 0, {0x01, 'Q'}); },
       {{24, 0, ' ', 0, 0}, {24, 1, ' ', 0, 0}}},
      {"cells a short file lacks are black spaces",
       [](PageBytes& p) { p.Text(2, 0, "ab").Truncate(12 + 81); },
       {{2, 0, 'a', 0, 7}, {2, 1, ' ', 0, 0}, {3, 0, ' ', 0, 0}}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    PageBytes bytes;
    c.build(bytes);
    // The row 0 case relies on this name: columns 5 to 10 must read 123/07, whatever the file's
    // bytes say there.
    std::string path = WritePage(home_, "123_07.dat", bytes);
    // A new object for each case, because a load that finds the same text below row 0 as before
    // returns 0 and would end the test.
    CTeletextPage page(nullptr);
    ASSERT_EQ(page.LoadPageFile(path.c_str()), 1);
    for (const CellWant& w : c.cells) {
      const int n = w.row * 40 + w.column;
      SCOPED_TRACE("row " + std::to_string(w.row) + " column " + std::to_string(w.column));
      EXPECT_EQ(page.m_chars[n], w.glyph);
      if (w.attr >= 0) {
        EXPECT_EQ(page.m_attrs[n], w.attr);
      }
      if (w.colour >= 0) {
        EXPECT_EQ(page.m_colours[n], w.colour);
      }
    }
  }
}

// The file ends after row 1, at 12 header bytes and 80 cells, so the row that would take the lower
// halves is not there. A state kept beyond the load would spoil a row of the second page.
TEST_F(PageDecoder, DoubleHeightOnTheLastRowReadDoesNotReachTheNextPage) {
  // Row 1 ends the file with double height on; the next load starts fresh.
  std::string first = WritePage(home_, "100_00.dat", PageBytes().Codes(1, 0, {0x0D, 'D'}).Truncate(12 + 80));
  // Column 12 is the first one in row 0 that is taken from the file.
  std::string second = WritePage(home_, "101_00.dat", PageBytes().Text(0, 12, "top").Text(1, 0, "next"));
  CTeletextPage page(nullptr);
  ASSERT_EQ(page.LoadPageFile(first.c_str()), 1);
  // Cell 41 is row 1, column 1: the D after the double height code.
  EXPECT_EQ(page.m_attrs[41], TTX_ATTR_DOUBLE_UPPER);
  ASSERT_EQ(page.LoadPageFile(second.c_str()), 1);
  EXPECT_EQ(page.m_chars[12], 't');
  EXPECT_EQ(page.m_chars[40], 'n');
  EXPECT_EQ(page.m_attrs[40], 0);
}

// Row 0 can change, as a running clock does, without making the page a new one.
TEST_F(PageDecoder, OnlyAChangeBelowRowZeroIsANewPage) {
  CTeletextPage page(nullptr);
  EXPECT_EQ(page.LoadPageFile("C:\\TeleText\\Data\\100_00.dat"), 0);  // missing
  // 52 bytes are the 12-byte header and row 0, with no row below it.
  std::string path = WritePage(home_, "100_00.dat", PageBytes().Truncate(52));
  EXPECT_EQ(page.LoadPageFile(path.c_str()), 0);  // too short
  WritePage(home_, "100_00.dat", PageBytes().Text(5, 0, "one"));
  ASSERT_EQ(page.LoadPageFile(path.c_str()), 1);
  // The page number in the header and the clock differ, but row 5 does not, so the result is 0.
  WritePage(home_, "100_00.dat", PageBytes().Text(5, 0, "one").HeaderPage(0x42).Text(0, 32, "12:00:01"));
  EXPECT_EQ(page.LoadPageFile(path.c_str()), 0);
  EXPECT_EQ(page.m_chars[5 * 40], 'o');
  WritePage(home_, "100_00.dat", PageBytes().Text(5, 0, "two"));
  EXPECT_EQ(page.LoadPageFile(path.c_str()), 1);
  EXPECT_EQ(page.m_chars[5 * 40], 't');
  // The raw bytes follow the file's layout, header first, and keep the parity bit: t is 0x74 with
  // four bits set, stored as 0xF4, so the top bit is masked off.
  EXPECT_EQ(page.m_raw[12 + 5 * 40] & 0x7F, 't');
}

// A link is a number from 100 to 899 that touches no other digit, except for a 0 in front. Its
// cell is that of the first digit after such a 0: 0123 in row 3 gives cell 121. The 123 that the
// decoder puts into row 0 from the file name must not count, or the cases without links would
// fail.
TEST_F(PageDecoder, LinksAreThreeDigitPagesStandingAlone) {
  const struct {
    const char* what;
    int row;
    std::string text;
    std::vector<TeletextLink> links;
  } cases[] = {
      {"See page 123", 3, "See page 123", {{3 * 40 + 9, 123}}},
      {"1234 is no link", 3, "1234 ", {}},
      {"a 0 before is allowed", 3, "0123 ", {{3 * 40 + 1, 123}}},
      {"900 is never a link", 3, "900 ", {}},
      {"two links", 4, "100 and 899.", {{4 * 40, 100}, {4 * 40 + 8, 899}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = WritePage(home_, "123_00.dat", PageBytes().Text(c.row, 0, c.text));
    CTeletextPage page(nullptr);
    ASSERT_EQ(page.LoadPageFile(path.c_str()), 1);
    // An ASSERT, because the loop below reads as many entries as were expected.
    ASSERT_EQ(page.m_nLinks, static_cast<int>(c.links.size()));
    for (size_t i = 0; i < c.links.size(); ++i) {
      EXPECT_EQ(page.m_links[i].cell, c.links[i].cell);
      EXPECT_EQ(page.m_links[i].page, c.links[i].page);
    }
  }
  // A number continuing from the previous row's digit is refused.
  std::string path = WritePage(home_, "123_00.dat", PageBytes().Text(3, 39, "5").Text(4, 0, "100 "));
  CTeletextPage page(nullptr);
  ASSERT_EQ(page.LoadPageFile(path.c_str()), 1);
  EXPECT_EQ(page.m_nLinks, 0);
}

TEST_F(PageDecoder, ReloadsKeepTheLinksFoundAndStopAtSixtyFour) {
  PageBytes many;
  // Eight numbers a row, five columns apart, put 100 to 169 into rows 1 to 9. The 64th is 163, and
  // the last six find no room.
  for (int i = 0; i < 70; ++i) many.Text(1 + i / 8, (i % 8) * 5, std::to_string(100 + i));
  std::string path = WritePage(home_, "123_00.dat", many);
  CTeletextPage page(nullptr);
  ASSERT_EQ(page.LoadPageFile(path.c_str()), 1);
  EXPECT_EQ(page.m_nLinks, 64);
  EXPECT_EQ(page.m_links[63].page, 163);

  // Empties the full list for the second half. There 200 is on the page in both loads but must be
  // listed once, with 300 after it.
  page.ClearLinks();
  WritePage(home_, "123_00.dat", PageBytes().Text(2, 0, "200"));
  ASSERT_EQ(page.LoadPageFile(path.c_str()), 1);
  WritePage(home_, "123_00.dat", PageBytes().Text(2, 0, "200").Text(3, 0, "300"));
  ASSERT_EQ(page.LoadPageFile(path.c_str()), 1);
  ASSERT_EQ(page.m_nLinks, 2);
  EXPECT_EQ(page.m_links[0].page, 200);
  EXPECT_EQ(page.m_links[1].page, 300);
}

// LoadPageText fills m_search, while DecodeStoredPage writes to the display planes. Both build row
// 0 with dashes and the page number, where 0x45 in the header gives the 45 of 345.
TEST_F(PageDecoder, SearchTextAndStoredPageShowTheHeaderPage) {
  PageBytes bytes;
  bytes.HeaderPage(0x45).Text(0, 0, "zzzzzzzzzzzzHead").Codes(3, 0, {0x0D, 'U'}).Text(4, 0, "gone").Text(5, 0, "text");
  std::string path = WritePage(home_, "345_01.dat", bytes);
  CTeletextPage page(nullptr);
  page.LoadPageText(path.c_str());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(page.m_search), 16), "    --- 345 Head");
  EXPECT_EQ(page.m_search[4 * 40 + 1], 'U');  // lower half of the double-height row
  // Column 2 held the n of "gone": the row below double height shows nothing of its own text.
  EXPECT_EQ(page.m_search[4 * 40 + 2], ' ');
  EXPECT_EQ(page.m_search[5 * 40], 't');
  EXPECT_EQ(page.m_chars[0], ' ');  // the display planes stay

  std::string bytesOnDisk = home_.Read("TeleText/Data/345_01.dat");
  std::memcpy(page.m_stored, bytesOnDisk.data() , CTeletextPage::kStoredBytes);
  // A leftover raw byte, which DecodeStoredPage must clear.
  page.m_raw[100] = 1;
  page.DecodeStoredPage(345);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(page.m_chars), 16), "    --- 345 Head");
  // Cell 5 is a dash, in green, and cell 9 a digit of the page number, in white.
  EXPECT_EQ(page.m_colours[5], 2);
  EXPECT_EQ(page.m_colours[9], 7);
  EXPECT_EQ(page.m_raw[100], 0);
  EXPECT_EQ(page.m_nLinks, 0);
}

// The header has only tens and units, one decimal digit in each half byte, so record page 812 with
// 0x45 gives 800 + 45 = 845. A record page that supplies no usable hundreds digit, such as 0, 1000
// or a negative number, leaves three spaces.
TEST(StoredPage, RowZeroTakesTheHundredsFromTheRecordsPage) {
  const struct {
    int recordPage;
    uint8_t header;  // tens and units
    const char* row0;
  } cases[] = {
      {345, 0x45, "    --- 345 "},
      {812, 0x45, "    --- 845 "},
      {345, 0x4C, "    --- 345 "},  // no decimal units: the record's own number
      {0, 0x45, "    ---     "},
      {1000, 0x45, "    ---     "},
      {std::numeric_limits<int>::max(), 0x99, "    ---     "},
      {-345, 0x45, "    ---     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recordPage);
    const std::string bytes = PageBytes().HeaderPage(c.header).Str();
    CTeletextPage page(nullptr);
    std::memcpy(page.m_stored, bytes.data(), CTeletextPage::kStoredBytes);
    page.DecodeStoredPage(c.recordPage);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(page.m_chars), 12), c.row0);
  }
}

// The text starts at cell 529, which is row 13, column 9: 22 characters centred in 40 columns
// leave 9 on each side.
TEST_F(PageDecoder, TheWaitingPage) {
  CTeletextPage page(nullptr);
  page.m_raw[60] = 5;
  page.ShowDetecting("Status : Detecting ...");
  EXPECT_EQ(page.m_raw[60], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(page.m_chars + 529), 22), "Status : Detecting ...");
  EXPECT_EQ(page.m_chars[528], ' ');
  EXPECT_EQ(page.m_colours[0], 7);
  // The text of the first call must be wiped as well.
  page.ShowDetecting(nullptr);  // subtitle mode: blank
  EXPECT_EQ(page.m_chars[529], ' ');
}

// A valid name is three digits from 100 to 899, an underscore, two digits and .dat in upper or
// lower case, with nothing after it.
TEST(PageFileNames, OnlyNamesOfThePageFileForm) {
  const struct {
    const char* name;
    bool ok;
    int page, subpage;
  } cases[] = {
      {"123_07.dat", true, 123, 7}, {"899_99.DAT", true, 899, 99}, {"100_00.dat", true, 100, 0},
      {"099_00.dat", false, 0, 0},  {"900_00.dat", false, 0, 0},   {"12a_00.dat", false, 0, 0},
      {"123-00.dat", false, 0, 0},  {"123_0.dat", false, 0, 0},    {"123_001.dat", false, 0, 0},
      {"123_00.txt", false, 0, 0},  {"123_00.dat.bak", false, 0, 0}, {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    // Both are looked at only on success; the test asks nothing of them for a refused name.
    int page = -1, subpage = -1;
    EXPECT_EQ(norvue::ParsePageFileName(c.name, &page, &subpage), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(page, c.page) << c.name;
      EXPECT_EQ(subpage, c.subpage) << c.name;
    }
  }
  // The subpage is padded to two digits, the form that ParsePageFileName requires.
  EXPECT_EQ(norvue::PageFileName(123, 7), "123_07.dat");
  EXPECT_EQ(norvue::PageFileName(456, 12), "456_12.dat");
}

}  // namespace
