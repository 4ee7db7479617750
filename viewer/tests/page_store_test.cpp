/*
 * Tests two ways of keeping many pages: an index of the page files in a folder, and a TTX file
 * that packs pages into records. The index holds the subpages of a page in rising order in a row
 * ended by -1; Rescan adds what it finds and reports each addition through a callback. The TTX
 * test writes one file, then reads records by position from it and from altered copies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "page_builder.h"
#include "viewer/PageIndex.h"
#include "viewer/TtxFile.h"

namespace {

using norvue::CPageIndex;
using norvue::TtxRecord;

class PageStore : public sarn::test::HomeTest {};

TEST_F(PageStore, TheIndexKeepsSubpagesInOrderAndTakesOnlyPageFileNames) {
  for (const char* name : {"100_00.dat", "100_02.dat", "100_01.dat", "150_05.dat", "099_00.dat", "900_00.dat",
                           "1x0_00.dat", "12_345.dat", "100_03.txt", "345_1.dat"})
    home_.Write(std::string("TeleText/Data/") + name, "x");
  CPageIndex index;
  std::vector<int> seen;
  index.Rescan("C:\\TeleText\\Data\\", [&](int page) { seen.push_back(page); });
  EXPECT_EQ(index.Count(100), 3);
  EXPECT_EQ(std::vector<int>(index.Row(100), index.Row(100) + 4), (std::vector<int>{0, 1, 2, -1}));
  EXPECT_EQ(index.First(150), 5);
  EXPECT_EQ(index.Last(100), 2);
  // The only file for page 345 has a one-digit subpage in its name and is refused.
  EXPECT_EQ(index.First(345), -1);
  // The callback runs once for each subpage added, so page 100 comes three times.
  EXPECT_EQ(seen, (std::vector<int>{100, 100, 100, 150}));
  EXPECT_EQ(index.Row(99), nullptr);
  EXPECT_EQ(index.Row(900), nullptr);

  // A rescan adds only what is new; nothing goes when files go.
  home_.Write("TeleText/Data/100_07.dat", "x");
  std::remove(home_.File("TeleText/Data/100_01.dat").c_str());
  seen.clear();
  index.Rescan("C:\\TeleText\\Data\\", [&](int page) { seen.push_back(page); });
  EXPECT_EQ(seen, (std::vector<int>{100}));
  EXPECT_EQ(std::vector<int>(index.Row(100), index.Row(100) + 5), (std::vector<int>{0, 1, 2, 7, -1}));
}

// Subpages 99 down to 36 make 64 entries, the most that a row takes. They are added in falling
// order, so First and Last also show that Add keeps the row sorted.
TEST(PageIndexRows, AFullRowTakesNoMore) {
  CPageIndex index;
  for (int s = 99; s >= 36; --s) EXPECT_TRUE(index.Add(500, s));
  EXPECT_FALSE(index.Add(500, 3));
  EXPECT_FALSE(index.Add(500, 40));  // already there
  EXPECT_EQ(index.Count(500), 64);
  EXPECT_EQ(index.First(500), 36);
  EXPECT_EQ(index.Last(500), 99);
  EXPECT_FALSE(index.Add(900, 0));
  // -1 is the end mark of a row, so it cannot be a subpage.
  EXPECT_FALSE(index.Add(200, -1));
}

TEST_F(PageStore, TtxFilesHoldTheirRecordsAndTheCountIsCheckedAgainstTheSize) {
  std::vector<TtxRecord> records(3);
  for (int i = 0; i < 3; ++i) {
    records[i].page = 300 + i;
    records[i].subpage = i;
    std::memset(records[i].bytes, 'a' + i, sizeof records[i].bytes);
  }
  ASSERT_TRUE(norvue::WriteTtxFile("C:\\saved.ttx", 2, records));
  std::string file = home_.Read("saved.ttx");
  ASSERT_EQ(file.size(), 8u + 3 * 979);
  // Two little-endian numbers: the 2 given to WriteTtxFile and the record count. The literals
  // contain zero bytes, so their length is given.
  EXPECT_EQ(file.substr(0, 8), std::string("\x02\0\0\0\x03\0\0\0", 8));
  // The first record starts with page 300, which is 0x012C, and subpage 0.
  EXPECT_EQ(file.substr(8, 8), std::string("\x2C\x01\0\0\0\0\0\0", 8));

  TtxRecord r;
  int count = 0;
  ASSERT_TRUE(norvue::ReadTtxRecord("C:\\saved.ttx", 2, &r, &count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(r.page, 302);
  EXPECT_EQ(r.bytes[970], 'c');
  EXPECT_FALSE(norvue::ReadTtxRecord("C:\\saved.ttx", 3, &r, &count));

  // A count the file does not hold: only the whole records present count.
  std::string lying = file.substr(0, 4) + std::string("\xFF\xFF\x00\x00", 4) + file.substr(8, 979 * 2 + 500);
  // The header claims 65535 records, but only two whole ones fit before the 500 bytes left over.
  home_.Write("lying.ttx", lying);
  EXPECT_TRUE(norvue::ReadTtxRecord("C:\\lying.ttx", 1, &r, &count));
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(norvue::ReadTtxRecord("C:\\lying.ttx", 2, &r, &count));
  // Read as a signed number the count is -1, which must count as no records.
  home_.Write("negative.ttx", file.substr(0, 4) + std::string("\xFF\xFF\xFF\xFF", 4) + file.substr(8));
  EXPECT_FALSE(norvue::ReadTtxRecord("C:\\negative.ttx", 0, &r, &count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(norvue::ReadTtxRecord("C:\\missing.ttx", 0, &r, &count));
  home_.Write("short.ttx", "\x01\0\0");
  EXPECT_FALSE(norvue::ReadTtxRecord("C:\\short.ttx", 0, &r, &count));
}

}  // namespace
