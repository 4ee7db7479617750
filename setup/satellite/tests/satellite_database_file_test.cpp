// Reading "satellite.dll": the satellite chooser's texts, the names the
// frame's list loader takes, the transponder lists, missing and damaged files.
#include <ostream>
#include <string>
#include <vector>

#include "app/ScanParams.h"
#include "mfc/controls.h"
#include "satellite_database_fixture.h"
#include "scan/ScanRequest.h"

namespace sattest {
namespace {

using V = std::vector<std::string>;

// Two groups; the second holds a full 20-byte field (no NUL), a field without
// a position, a lower-case position and a second satellite at 0192.
const std::vector<Group> kTwoGroups = {
    {"Europe", {{"Astra_0192.lst", {{11494, 22000, 1, 0, 0, 20}, {12188, 27500, 1, 0, 0, 23}}},
                {"Hotbird_0130.lst", {{10719, 27500, 0, 0, 0, 20}}}}},
    {"Other", {{"Eutelsat13AB_0160.ls", {{11000, 30000, 0}}},
               {"Nowhere", {}},
               {"Turksat_042e.lst", {{12000, 27500, 1}}},
               {"Second_0192.lst", {{10700, 22000, 0}}}}},
};

// The combo tests fill a real dropdown, which as a child window needs a parent. SetUp therefore
// makes the base fixture first, then the parent, then the combo, and Items() reads the result back
// through the control.
class ComboTest : public SatelliteDatabaseTest {
 protected:
  void SetUp() override {
    SatelliteDatabaseTest::SetUp();
    parent_.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr);
    // The style leaves out CBS_SORT, so the control keeps the order of insertion. That lets the
    // tests check file order by index.
    combo_.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 150, 100), &parent_, 1);
  }
  void TearDown() override {
    // Destroying the parent destroys its child combo too, so both windows are gone before the base
    // fixture detaches the main frame.
    parent_.DestroyWindow();
    SatelliteDatabaseTest::TearDown();
  }
  V Items() {
    V out;
    for (int i = 0; i < combo_.GetCount(); ++i) {
      CString text;
      combo_.GetLBText(i, text);
      out.push_back(static_cast<const char*>(text));
    }
    return out;
  }
  CWnd parent_;
  CComboBox combo_;
};

TEST_F(ComboTest, ListsEverySatelliteOfEveryGroupInFileOrder) {
  WriteDatabase(kTwoGroups);
  // The stale entry must be gone afterwards, which shows that filling replaces the old contents
  // instead of adding to them.
  combo_.AddString("left from before");
  CSatelliteDatabase().FillSatelliteCombo(&combo_);
  // A satellite name is split at the underscore: "Astra_0192.lst" becomes "Astra" and "0192".
  // "Nowhere" has no underscore, so its brackets stay empty. The Eutelsat name fills all 20 bytes
  // without a NUL, so the reader must end it at the field's length.
  EXPECT_EQ(Items(), (V{"Astra  (0192)", "Hotbird  (0130)", "Eutelsat13AB  (0160)", "Nowhere  ()",
                        "Turksat  (042e)", "Second  (0192)"}));
  EXPECT_EQ(Messages(), V{});
}

TEST_F(ComboTest, AMissingOrEmptyFileLeavesTheComboEmpty) {
  combo_.AddString("left from before");
  CSatelliteDatabase().FillSatelliteCombo(&combo_);
  EXPECT_EQ(Items(), V{});
  EXPECT_EQ(Messages(), V{"no list"});

  // An empty group list writes just the four-byte count 0, so here the file exists but holds no
  // satellite.
  WriteDatabase({});
  CSatelliteDatabase().FillSatelliteCombo(&combo_);
  EXPECT_EQ(Items(), V{});
  EXPECT_EQ(Messages(), V{"no list"});
}

struct NameCase {
  const char* position;
  const char* name;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of NameCase.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.position << "\" -> \"" << c.name << '"'; }

class FindNameTest : public SatelliteDatabaseTest, public ::testing::WithParamInterface<NameCase> {};

// Position 0192 occurs twice in the data, and Astra is expected because it comes before Second in
// the file.
TEST_P(FindNameTest, NamesTheFirstSatelliteAtThePositionWhateverItsCase) {
  WriteDatabase(kTwoGroups);
  EXPECT_EQ(std::string(CSatelliteDatabase().FindSatelliteName(GetParam().position)), GetParam().name);
  EXPECT_EQ(Messages(), V{});
}

// "042E" and "042e" both reach the stored lower-case position. The empty position gives no name
// although "Nowhere" has an empty one, and "01920" shows that a longer text does not match by its
// first four characters.
INSTANTIATE_TEST_SUITE_P(Positions, FindNameTest,
                         ::testing::Values(NameCase{"0192", "Astra"}, NameCase{"0130", "Hotbird"},
                                           NameCase{"0160", "Eutelsat13AB"}, NameCase{"042E", "Turksat"},
                                           NameCase{"042e", "Turksat"}, NameCase{"0282", ""}, NameCase{"", ""},
                                           NameCase{"01920", ""}));

TEST_F(SatelliteDatabaseTest, FindSatelliteNameWithoutAFileIsEmptyAndSaysSo) {
  EXPECT_EQ(CSatelliteDatabase().FindSatelliteName("0192"), "");
  EXPECT_EQ(Messages(), V{"no list"});
}

// The install folder comes from the main frame. Without a frame the readers return empty results
// and AddTransponder leaves the stored bytes as they were. Unlike a missing file, this case shows
// no message box.
TEST_F(SatelliteDatabaseTest, WithoutAMainFrameNothingIsReadOrShown) {
  WriteDatabase(kTwoGroups);
  app_.m_pMainWnd = nullptr;
  CSatelliteDatabase database;
  EXPECT_EQ(database.FindSatelliteName("0192"), "");
  EXPECT_EQ(database.ReadTransponders("0192"), nullptr);
  EXPECT_EQ(database.ReadTransponderList("0192"), nullptr);
  database.AddTransponder("0192", {1, 2, 0, 20});
  EXPECT_EQ(Stored(), DatabaseBytes(kTwoGroups));
  EXPECT_EQ(Messages(), V{});
}

TEST_F(SatelliteDatabaseTest, TransponderListsTakeTheFirstSatelliteWhosePositionMatchesExactly) {
  WriteDatabase(kTwoGroups);
  // Only the first satellite at 0192 counts: the 10700 MHz transponder of Second is not merged
  // into the list. In the text, H stands for a nonzero polarization word and V for zero, and the
  // number after the slash is the modulation word.
  EXPECT_EQ(List("0192"), "11494H22000/20 12188H27500/23");
  EXPECT_EQ(List("0130"), "10719V27500/20");
  EXPECT_EQ(List("042e"), "12000H27500/0");
  EXPECT_EQ(List("0160"), "11000V30000/0");
  // Exact comparison of the first four characters.
  EXPECT_EQ(List("042E"), "");
  // Text after the fourth character is ignored here, unlike in FindSatelliteName, while the three
  // characters of "019" are too few to match.
  EXPECT_EQ(List("0192 and more"), "11494H22000/20 12188H27500/23");
  EXPECT_EQ(List("019"), "");
  EXPECT_EQ(Messages(), V{});
}

TEST_F(SatelliteDatabaseTest, ReadTranspondersCopiesEachRecordAndCountsIt) {
  // The stored link word means nothing: a record with one reads as one without.
  WriteDatabase({{"G", {{"Sat_0100.lst", {{11000, 27500, 1, 1, 7, 23, 0xDEADBEEF, 0x40}, {12000, 22000, 0, 0, 0, 20}}}}}});
  CSatelliteDatabase database;
  // The count starts at 3 to show that reading adds to it: 3 plus the two records gives 5.
  database.m_nItemCount = 3;
  ScanItem* items = database.ReadTransponders("0100");
  ASSERT_NE(items, nullptr);
  ASSERT_NE(items->next, nullptr);
  EXPECT_EQ(items->next->next, nullptr);
  EXPECT_EQ(database.m_nItemCount, 5);
  const ScanItem& first = *items;
  EXPECT_EQ(first.frequency, 11000);
  EXPECT_EQ(first.symbolRate, 27500);
  EXPECT_EQ(first.polarisation, 1);
  EXPECT_EQ(first.reserved1, 1);
  EXPECT_EQ(first.progressMark, 7);
  EXPECT_EQ(first.modulation, 23);
  // The pattern 0x40 fills the 32 bytes with 0x40 to 0x5F. Read as little-endian words, the first
  // four bytes 40 41 42 43 give 0x43424140, and the last four give 0x5F5E5D5C.
  EXPECT_EQ(first.reserved2[0], 0x43424140);
  EXPECT_EQ(first.reserved2[7], 0x5F5E5D5C);
  EXPECT_EQ(items->next->frequency, 12000);
  EXPECT_EQ(items->next->reserved2[0], 0);
  // The returned list belongs to the caller, who has to free it.
  FreeScanItems(items);
}

// Both readers report the missing file with the transponder text, not with the "no list" text that
// the combo and the name search use.
TEST_F(SatelliteDatabaseTest, MissingFileReadersSayTheTranspondersCannotBeRead) {
  CSatelliteDatabase database;
  EXPECT_EQ(database.ReadTransponders("0192"), nullptr);
  EXPECT_EQ(database.ReadTransponderList("0192"), nullptr);
  EXPECT_EQ(database.m_nItemCount, 0);
  EXPECT_EQ(Messages(), (V{"no transponders", "no transponders"}));
}

// Files that end before their counts do: the readers take what is there.
TEST_F(SatelliteDatabaseTest, TruncatedFilesAreReadUpToTheirEnd) {
  std::string bytes;
  Word(bytes, 3);  // groups
  Field(bytes, "Europe");
  Word(bytes, 1000000);  // satellites
  Field(bytes, "Astra_0192.lst");
  Field(bytes, "");
  // This is the largest 32-bit count, or -1 if taken as signed. The two whole records after it
  // must still be read.
  Word(bytes, 0xFFFFFFFFu);  // records
  bytes += RecordBytes({11494, 22000, 1, 0, 0, 20});
  bytes += RecordBytes({12188, 27500, 1, 0, 0, 23});
  // Half of a 60-byte record: its frequency is present, but an incomplete record must not appear
  // in the list.
  bytes += RecordBytes({10719, 27500, 0}).substr(0, 30);
  // The second cut, at 38 bytes, ends ten bytes into the satellite's name field. The text
  // "Astra_0192" is complete there, but the field is not, so nothing may be found. The third cut
  // ends inside the group count.
  for (size_t cut : {bytes.size(), size_t{4 + 24 + 10}, size_t{3}}) {
    SCOPED_TRACE(cut);
    home_.Write("satellite.dll", bytes.substr(0, cut));
    const bool all = cut == bytes.size();
    EXPECT_EQ(List("0192"), all ? "11494H22000/20 12188H27500/23" : "");
    EXPECT_EQ(List("0130"), "");
    CSatelliteDatabase database;
    EXPECT_EQ(database.FindSatelliteName("0192"), all ? "Astra" : "");
    ScanItem* items = database.ReadTransponders("0192");
    EXPECT_EQ(database.m_nItemCount, all ? 2 : 0);
    FreeScanItems(items);
  }
  // A file that is cut short is read silently; the message boxes belong to a missing one.
  EXPECT_EQ(Messages(), V{});
}

}  // namespace
}  // namespace sattest
