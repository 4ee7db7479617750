// The transponder editor's operations on "satellite.dll": what each leaves in
// the file, byte for byte, and that a failed write keeps the old file.
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "satellite_database_fixture.h"
#include "win32/atomic_file.h"

namespace sattest {
namespace {

using V = std::vector<std::string>;

const Record kA{11494, 22000, 1, 0, 0, 20, 0, 0x10};
const Record kB{12188, 27500, 1, 0, 0, 23, 0, 0x20};
const Record kC{10719, 27500, 0, 0, 0, 20, 0, 0x30};
const Record kOther{10700, 22000, 0, 0, 0, 20, 0, 0x50};

Record Added(uint32_t f, uint32_t sr, uint32_t pol, uint32_t mod) { return {f, sr, pol, 1, 0, mod}; }
Record Moved(Record r, uint32_t f, uint32_t sr, uint32_t pol, uint32_t mod) {
  r.frequency = f;
  r.symbolRate = sr;
  r.polarization = pol;
  r.modulation = mod;
  return r;
}

// Two satellites at 0192: the first in its own group.
std::vector<Group> TwoAt0192(std::vector<Record> first, std::vector<Record> second) {
  return {{"Europe", {{"Astra_0192.lst", first}, {"Hotbird_0130.lst", {kC}}}},
          {"More", {{"Second_0192.lst", second}}}};
}

struct EditCase {
  const char* name;
  std::vector<Group> before;
  std::function<void(CSatelliteDatabase&)> edit;
  std::vector<Group> after;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditTest : public SatelliteDatabaseTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTest, RewritesTheFileWithTheChange) {
  WriteDatabase(GetParam().before);
  CSatelliteDatabase database;
  GetParam().edit(database);
  EXPECT_EQ(Stored(), DatabaseBytes(GetParam().after));
  EXPECT_EQ(Messages(), V{});
}

INSTANTIATE_TEST_SUITE_P(
    Operations, EditTest,
    ::testing::Values(
        // A new record comes last in the first satellite of the position: offset 12 = 1, 20 = the code, the rest 0.
        EditCase{"AddAppendsToTheFirstSatelliteOnly", TwoAt0192({kA}, {kOther}),
                 [](CSatelliteDatabase& d) { d.AddTransponder("0192", {12500, 29900, 0, 24}); },
                 TwoAt0192({kA, Added(12500, 29900, 0, 24)}, {kOther})},
        EditCase{"AddToASatelliteWithoutRecords", TwoAt0192({}, {}),
                 [](CSatelliteDatabase& d) { d.AddTransponder("0192", {11000, 27500, 1, 22}); },
                 TwoAt0192({Added(11000, 27500, 1, 22)}, {})},
        // Every record of the first satellite with the old carrier, the kept bytes untouched.
        EditCase{"UpdateChangesEveryMatchingRecordOfTheFirstSatellite", TwoAt0192({kA, kB, kA}, {kA}),
                 [](CSatelliteDatabase& d) { d.UpdateTransponder("0192", {11494, 22000, 1, 0}, {11495, 22001, 0, 23}); },
                 TwoAt0192({Moved(kA, 11495, 22001, 0, 23), kB, Moved(kA, 11495, 22001, 0, 23)}, {kA})},
        EditCase{"DeleteRemovesTheFirstMatchOnly", TwoAt0192({kA, kB, kA}, {kA}),
                 [](CSatelliteDatabase& d) { d.DeleteTransponder("0192", {11494, 22000, 1, 0}); },
                 TwoAt0192({kB, kA}, {kA})},
        EditCase{"DeleteMovesOnToTheNextSatelliteOfThePosition", TwoAt0192({kB}, {kOther, kA}),
                 [](CSatelliteDatabase& d) { d.DeleteTransponder("0192", {11494, 22000, 1, 0}); },
                 TwoAt0192({kB}, {kOther})},
        EditCase{"DeletingTheOnlyRecordKeepsTheSatellite", TwoAt0192({kA}, {}),
                 [](CSatelliteDatabase& d) { d.DeleteTransponder("0192", {11494, 22000, 1, 0}); },
                 TwoAt0192({}, {})},
        // The modulation is no part of a record's match.
        EditCase{"DeleteIgnoresTheModulation", TwoAt0192({kA}, {}),
                 [](CSatelliteDatabase& d) { d.DeleteTransponder("0192", {11494, 22000, 1, 24}); },
                 TwoAt0192({}, {})},
        // Positions compare exactly; an unmatched walk rewrites the file unchanged.
        EditCase{"APositionOfAnotherCaseMatchesNothing",
                 {{"G", {{"Turksat_042e.lst", {kA}}}}},
                 [](CSatelliteDatabase& d) { d.AddTransponder("042E", {1, 2, 0, 20}); },
                 {{"G", {{"Turksat_042e.lst", {kA}}}}}},
        // The stored link word is written as 0.
        EditCase{"LinkWordsAreWrittenAsZero",
                 {{"G", {{"Sat_0100.lst", {Record{11000, 27500, 1, 0, 0, 20, 0xDEADBEEF, 0x40}}}}}},
                 [](CSatelliteDatabase& d) { d.UpdateTransponder("0100", {1, 1, 1, 0}, {2, 2, 2, 0}); },
                 {{"G", {{"Sat_0100.lst", {Record{11000, 27500, 1, 0, 0, 20, 0, 0x40}}}}}}},
        // A full 20-byte field (no NUL) is the name, the position and ".ls".
        EditCase{"AFullNameFieldKeepsItsPosition",
                 {{"G", {{"Eutelsat13AB_0160.ls", {}}}}},
                 [](CSatelliteDatabase& d) { d.AddTransponder("0160", {11000, 30000, 0, 20}); },
                 {{"G", {{"Eutelsat13AB_0160.ls", {Added(11000, 30000, 0, 20)}}}}}}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// The file is left as it is: no group, no position, or no file at all.
TEST_F(SatelliteDatabaseTest, EditsWithNothingToEditLeaveTheFileAlone) {
  std::string noGroups;
  Word(noGroups, 0);
  noGroups += "trailing bytes a rewrite would drop";
  for (const char* position : {"0192", ""}) {
    home_.Write("satellite.dll", noGroups);
    CSatelliteDatabase database;
    database.AddTransponder(position, {11000, 27500, 1, 20});
    database.UpdateTransponder(position, {11000, 27500, 1, 20}, {1, 1, 1, 1});
    database.DeleteTransponder(position, {11000, 27500, 1, 20});
    EXPECT_EQ(Stored(), noGroups);
  }
  EXPECT_EQ(Messages(), V{});

  WriteDatabase(TwoAt0192({kA}, {}));
  CSatelliteDatabase().AddTransponder("", {11000, 27500, 1, 20});
  EXPECT_EQ(Stored(), DatabaseBytes(TwoAt0192({kA}, {})));

  home_.Write("satellite.dll", "");
  std::remove(home_.File("satellite.dll").c_str());
  CSatelliteDatabase().AddTransponder("0192", {11000, 27500, 1, 20});
  CSatelliteDatabase().DeleteTransponder("0192", {11000, 27500, 1, 20});
  EXPECT_FALSE(std::ifstream(home_.File("satellite.dll")).good());
  EXPECT_EQ(Messages(), (V{"no transponders", "no transponders"}));
}

// A damaged file is written back as far as it could be read, its counts those of what was there.
TEST_F(SatelliteDatabaseTest, AnEditOfATruncatedFileWritesWhatWasThere) {
  std::string bytes = DatabaseBytes(TwoAt0192({kA, kB}, {kOther}));
  const size_t firstSatelliteEnd = 4 + 24 + 44 + 2 * 60;
  bytes[4 + 24 + 40] = '\x09';  // nine records promised, two there
  home_.Write("satellite.dll", bytes.substr(0, firstSatelliteEnd + 10));
  CSatelliteDatabase().AddTransponder("0192", {12500, 29900, 0, 24});
  EXPECT_EQ(Stored(), DatabaseBytes({{"Europe", {{"Astra_0192.lst", {kA, kB, Added(12500, 29900, 0, 24)}}}}}));
}

class FailedWriteTest : public SatelliteDatabaseTest {
 protected:
  void TearDown() override {
    win32::SetAtomicWriteHook(nullptr);
    SatelliteDatabaseTest::TearDown();
  }
};

// A write that cannot finish (a full disk, a crash before the rename) keeps the old file and says so.
TEST_F(FailedWriteTest, KeepsTheOldFileAndSaysItWasNotSaved) {
  WriteDatabase(TwoAt0192({kA}, {}));
  win32::SetAtomicWriteHook([](const std::string&) { return false; });
  CSatelliteDatabase database;
  database.AddTransponder("0192", {12500, 29900, 0, 24});
  EXPECT_EQ(Stored(), DatabaseBytes(TwoAt0192({kA}, {})));
  EXPECT_EQ(Messages(), V{"not saved"});
  // The next edit starts from the file again.
  win32::SetAtomicWriteHook(nullptr);
  database.AddTransponder("0192", {12600, 29900, 0, 24});
  EXPECT_EQ(Stored(), DatabaseBytes(TwoAt0192({kA, Added(12600, 29900, 0, 24)}, {})));
}

}  // namespace
}  // namespace sattest
