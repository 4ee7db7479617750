// What the channel list makes of a record: the category that takes it, its
// icon and texts, the AV input records, and the list's geometry and colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "panels/ProgramListPanel.h"

namespace {

using namespace programlist;

// Checks the panel's free functions on hand-made records and numbers, without a window or a frame.
// The helper zeroes a record and sets just the fields that decide its category; tests of icons,
// labels and AV inputs build theirs directly. Most tests run a table of inputs against one
// function and put the case into the failure text.
ProgramRecord Record(int kind, int videoPid, int scrambled, int checked = 0) {
  ProgramRecord r{};
  r.kind = kind;
  r.videoPid = videoPid;
  r.scrambled = static_cast<uint8_t>(scrambled);
  r.checked = checked;
  return r;
}

// The category follows from single fields: a non-zero scrambled value (7 counts like 1) picks 1
// over 2, and a non-zero video PID picks 3 over 4. The source kind picks 5 to 8, with open cable
// counted as cable. FM needs the checked mark for category 10, but an unchecked station still
// falls under 2 and 4.
TEST(ProgramListCategories, EachTakesTheRecordsItsFieldsName) {
  // Columns: categories 1 (scrambled) .. 7 (terrestrial), 8 (analog), 10 (FM, checked).
  struct Case {
    const char* what;
    ProgramRecord record;
    const char* takes;  // one letter per category 1 2 3 4 5 6 7 8 10
  } cases[] = {
      {"free satellite TV", Record(kSourceSatellite, 101, 0), "-++-+----"},
      {"pay satellite TV", Record(kSourceSatellite, 101, 1), "+-+-+----"},
      {"free cable radio", Record(kSourceCable, 0, 0), "-+-+-+---"},
      {"open cable TV", Record(kSourceOpenCable, 33, 0), "-++--+---"},
      {"pay terrestrial radio", Record(kSourceTerrestrial, 0, 7), "+--+--+--"},
      {"analog channel", Record(kSourceAnalog, 1, 0), "-++----+-"},
      {"checked FM station", Record(kSourceFM, 0, 0, 1), "-+-+----+"},
      {"unchecked FM station", Record(kSourceFM, 0, 0, 0), "-+-+-----"},
  };
  const int categories[] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  // Builds one sign per category and compares the whole string, so a wrong sign shows its place.
  // Free satellite TV gives -++-+----, taken by 2, 3 and 5.
  for (const Case& c : cases) {
    std::string got;
    for (int category : categories) got += CategoryTakes(category, c.record) ? '+' : '-';
    EXPECT_EQ(got, c.takes) << c.what;
  }
  EXPECT_FALSE(CategoryTakes(9, Record(kSourceSatellite, 1, 0)));
}

// Category numbers have a gap at 9, so arrays use an index instead. The two conversions must undo
// each other over the whole index range, and a number that is no category gives -1, or command 0.
TEST(ProgramListCategories, FilterButtonsAndIndexes) {
  EXPECT_EQ(FilterCommand(1), kScramble);
  EXPECT_EQ(FilterCommand(5), kSatellite);
  EXPECT_EQ(FilterCommand(8), kAnalog);
  EXPECT_EQ(FilterCommand(10), kFm);
  EXPECT_EQ(FilterCommand(9), 0u);
  for (int i = 0; i < kCategoryCount; ++i) EXPECT_EQ(CategoryIndex(CategoryOfIndex(i)), i);
  EXPECT_EQ(CategoryIndex(9), -1);
  EXPECT_EQ(CategoryIndex(0), -1);
}

// A positive tv value gives icon 2, zero or a negative one gives 4, and the mark adds 1. So tv 5
// without a mark is 2, and tv -1 with a mark is 5.
TEST(ProgramListRows, IconsByTvValueAndRedMark) {
  struct Case {
    int tv;
    int marked;
    int icon;
  } cases[] = {{1, 1, 3}, {1, 0, 2}, {5, 0, 2}, {0, 0, 4}, {0, 1, 5}, {-1, 1, 5}};
  for (const Case& c : cases) {
    ProgramRecord r{};
    r.tv = c.tv;
    r.ciService = static_cast<uint8_t>(c.marked);
    EXPECT_EQ(RowIcon(r), c.icon) << c.tv << " " << c.marked;
  }
}

// Whole megahertz come first, then two digits of hundredths. For 98050000 the rest is 50000, five
// hundredths, which must be padded to 05. For 107995000 the rest is cut to 99, not rounded up to
// 108.00.
TEST(ProgramListRows, FmLabelKeepsTheHundredthsLeadingZero) {
  struct Case {
    int hz;
    const char* label;
  } cases[] = {{98500000, "Radio One [98.50MHZ]"},
               {87600000, "Radio One [87.60MHZ]"},
               {98050000, "Radio One [98.05MHZ]"},
               {100000000, "Radio One [100.00MHZ]"},
               {107995000, "Radio One [107.99MHZ]"}};
  for (const Case& c : cases) {
    ProgramRecord r{};
    std::strcpy(r.name, "  Radio One");
    r.serviceKey1 = c.hz;
    EXPECT_EQ(std::string(FmLabel(r)), c.label) << c.hz;
  }
  ProgramRecord r{};
  std::strcpy(r.name, "   Spaced");
  EXPECT_EQ(std::string(ServiceName(r)), "Spaced");
}

TEST(ProgramListRows, AvInputRecords) {
  ProgramRecord sv = AvInputRecord(kSVideoNumber, 2, 1, 49);
  EXPECT_EQ(sv.kind, kSourceAnalog);
  EXPECT_EQ(sv.number, 998);
  EXPECT_EQ(sv.deviceIndex, 2);
  EXPECT_EQ(sv.tuning.lnbType, 1);
  EXPECT_EQ(sv.tuning.symbolRate, 49);
  // Video PID and tv are set to 1 although neither is an argument, so CategoryTakes counts an AV
  // input as TV, not radio.
  EXPECT_EQ(sv.videoPid, 1);
  EXPECT_EQ(sv.tv, 1);
  EXPECT_STREQ(sv.name, "S-VIDEO");
  EXPECT_STREQ(sv.displayName, "S-VIDEO");
  EXPECT_EQ(sv.className[0], '\0');
  ProgramRecord cv = AvInputRecord(kCompositeNumber, 0, 0, 0);
  EXPECT_STREQ(cv.name, "Composite");
  EXPECT_EQ(cv.tuning.lnbType, 0);
  EXPECT_EQ(cv.ciService, 0);
  EXPECT_EQ(cv.scrambled, 0);
}

// A window that holds a whole number of rows, or one pixel more, counts one row less: 192 / 16 is
// 12 but the result is 11. With a remainder of 8 the full quotient of 12 stands.
TEST(ProgramListGeometry, RowsPerPageAndBackground) {
  EXPECT_EQ(RowsPerPage(200, 16), 12);  // remainder 8
  EXPECT_EQ(RowsPerPage(192, 16), 11);  // remainder 0
  EXPECT_EQ(RowsPerPage(193, 16), 11);  // remainder 1
  EXPECT_EQ(RowsPerPage(200, 0), 0);    // no row to measure: no division
  // Averaged per channel: adding the COLORREFs as numbers would carry red into green.
  const COLORREF samples[4] = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(1, 0, 0), RGB(1, 0, 0)};
  // Red is (255 + 255 + 1 + 1) / 4 = 128, and the other channels stay 0.
  EXPECT_EQ(AverageColor(samples), RGB(128, 0, 0));
  const COLORREF mixed[4] = {RGB(10, 20, 30), RGB(20, 40, 60), RGB(30, 60, 90), RGB(40, 80, 120)};
  EXPECT_EQ(AverageColor(mixed), RGB(25, 50, 75));
}

// The key names the order that a press would bring. With its own direction in force a button names
// the next column: kAscend at direction 1 and column 1 gives 155. With the opposite direction it
// names the current column, 154. Direction 0 fits neither pattern: column 2 gives the next
// column's key, columns 1 and 3 the first one's.
TEST(ProgramListSort, ColumnCycleAndTooltipKeys) {
  EXPECT_EQ(NextSortColumn(1), 2);
  EXPECT_EQ(NextSortColumn(2), 3);
  EXPECT_EQ(NextSortColumn(3), 1);
  struct Case {
    UINT button;
    int direction;
    const char* keys;  // sort columns 1, 2, 3
  } cases[] = {{kAscend, 0, "154 156 154"},  {kAscend, 1, "155 156 154"},  {kAscend, 2, "154 155 156"},
               {kDescend, 0, "157 159 157"}, {kDescend, 2, "158 159 157"}, {kDescend, 1, "157 158 159"}};
  for (const Case& c : cases) {
    std::string got;
    // substr(6) drops the key's prefix and throws on a string shorter than six characters, so the
    // combinations that give an empty key are checked outside the loop.
    for (int column = 1; column <= 3; ++column)
      got += (column > 1 ? " " : "") + std::string(SortTooltipKey(c.button, c.direction, column)).substr(6);
    EXPECT_EQ(got, c.keys) << c.button << " " << c.direction;
  }
  EXPECT_EQ(std::string(SortTooltipKey(kAscend, 3, 1)), "");
  EXPECT_EQ(std::string(SortTooltipKey(kAscend, 1, 4)), "");
  EXPECT_EQ(std::string(SortTooltipKey(kFm, 1, 1)), "");
}

}  // namespace
