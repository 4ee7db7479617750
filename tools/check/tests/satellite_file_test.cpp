/*
 * Checks the satellite database reader against files built byte by byte. Database appends records
 * in file order and Bytes puts the group count in front; the loaders then fill the fixture's
 * tables and report the last index used. Damaged files come from counts that promise more than was
 * written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "check/SatelliteFile.h"
#include "sarn/temp_home.h"

namespace {

// A satellite database written as the file holds it.
class Database {
 public:
  // The count is written as given and the records are added separately, so a group can announce
  // more satellites than follow.
  void Group(const char* name, int satellites) {
    Field(name);
    U32(static_cast<uint32_t>(satellites));
  }
  // One record is two 20-byte fields, a 4-byte count and 60 bytes for each transponder.
  void Satellite(const char* field, std::vector<std::array<uint32_t, 3>> transponders) {
    Field(field);
    Field("reserved");
    U32(static_cast<uint32_t>(transponders.size()));
    for (const auto& t : transponders) {
      U32(t[0]);
      U32(t[1]);
      U32(t[2]);
      // Words 3 to 14 hold a pattern that would show up in the results if the reader took a wrong
      // step or copied them.
      for (int i = 3; i < 15; ++i) U32(0xEEEEEEEE);
    }
  }
  std::string Bytes(uint32_t groups) const {
    std::string out(4, 0);
    // Numbers are stored low byte first: 2 groups give 02 00 00 00.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(groups >> (8 * i));
    return out + body_;
  }

 private:
  void Field(const char* text) {
    // Shorter text is padded with zeros; text of 20 characters or more fills the field and has no
    // terminator.
    char f[20] = {};
    std::memcpy(f, text, std::min<size_t>(std::strlen(text), 20));
    body_.append(f, 20);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) body_.push_back(static_cast<char>(v >> (8 * i)));
  }
  std::string body_;
};

class SatelliteFileTest : public sarn::test::HomeTest {
 protected:
  SatelliteListEntry table_[kMaxSatellites];
  TransponderListEntry entries_[kMaxTransponderEntries];
  // Starts at a value no test expects, so a loader that does not set it is noticed.
  int last_ = 99, lastEntry_ = 99;
};

TEST_F(SatelliteFileTest, ListsSatellitesAndOnlyTheChosenOnesTransponders) {
  Database db;
  db.Group("Europe", 3);
  db.Satellite("Astra_0192.lst", {{11494, 22000, 1}, {10744, 22000, 1}});
  db.Satellite("Hotbird_0130.lst", {{10719, 27500, 0}});
  db.Satellite("NoPosition", {});
  db.Group("Wide", 1);
  std::vector<std::array<uint32_t, 3>> many;
  // More than the table's 180 entries. Frequencies rise by one, so entry 179 must be 10700 + 179 =
  // 10879.
  for (uint32_t i = 0; i < 200; ++i) many.push_back({10700 + i, 27500, i & 1});
  db.Satellite("Big_0300.lst", many);
  home_.Write("satellite.dll", db.Bytes(2));

  ASSERT_TRUE(LoadSatelliteList("C:\\satellite.dll", &last_, table_, nullptr));
  // An index, not a count: four satellites from both groups end at 3.
  ASSERT_EQ(last_, 3);
  EXPECT_STREQ(table_[0].name, "Astra");
  EXPECT_STREQ(table_[0].position, "0192");
  EXPECT_STREQ(table_[1].name, "Hotbird");
  EXPECT_STREQ(table_[2].name, "NoPosition");
  EXPECT_STREQ(table_[2].position, "");
  EXPECT_STREQ(table_[3].position, "0300");

  ASSERT_TRUE(LoadSatelliteTransponders("C:\\satellite.dll", &last_, table_, "Astra(0192)", entries_, &lastEntry_));
  ASSERT_EQ(lastEntry_, 1) << "the satellites after it add nothing";
  EXPECT_EQ(entries_[1].index, 1u);
  EXPECT_EQ(entries_[1].frequencyMHz, 10744u);
  EXPECT_EQ(entries_[1].symbolRateKsps, 22000u);
  EXPECT_EQ(entries_[1].polarization, 1u);
  EXPECT_EQ(entries_[1].reserved[0], 0u);

  ASSERT_TRUE(LoadSatelliteTransponders("C:\\satellite.dll", &last_, table_, "Big(0300)", entries_, &lastEntry_));
  EXPECT_EQ(lastEntry_, kMaxTransponderEntries - 1) << "the first 180 of 200";
  EXPECT_EQ(entries_[179].frequencyMHz, 10879u);

  ASSERT_TRUE(LoadSatelliteTransponders("C:\\satellite.dll", &last_, table_, "astra(0192)", entries_, &lastEntry_));
  // An unknown name is no error: the call succeeds with an empty list.
  EXPECT_EQ(lastEntry_, -1) << "names compare with case";
}

TEST_F(SatelliteFileTest, MissingOrCutFilesFail) {
  EXPECT_FALSE(LoadSatelliteList("C:\\satellite.dll", &last_, table_, nullptr));
  EXPECT_EQ(last_, -1);
  Database db;
  db.Group("Europe", 2);
  db.Satellite("Astra_0192.lst", {{11494, 22000, 1}});
  // The second satellite the group announces is missing; so are two groups' worth of counts.
  for (uint32_t groups : {1u, 3u}) {
    home_.Write("satellite.dll", db.Bytes(groups));
    EXPECT_FALSE(LoadSatelliteList("C:\\satellite.dll", &last_, table_, nullptr)) << groups;
  }
  // A transponder count far past the file's end.
  Database huge;
  huge.Group("G", 1);
  huge.Satellite("X_0001.lst", {});
  std::string bytes = huge.Bytes(1);
  // The record ends with its count, so this sets the count's highest byte: 0x7F000000 transponders
  // with no data behind them.
  bytes[bytes.size() - 1] = static_cast<char>(0x7F);
  home_.Write("satellite.dll", bytes);
  EXPECT_FALSE(LoadSatelliteTransponders("C:\\satellite.dll", &last_, table_, "X(0001)", entries_, &lastEntry_));
}

}  // namespace
