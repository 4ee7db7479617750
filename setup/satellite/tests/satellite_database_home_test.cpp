// The default home's "satellite.dll" (made by scripts/make-satellite-db):
// every satellite has a name and a distinct position, the data ends where the
// counts say, and the simulated air's carriers are among its transponders.
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "mfc/controls.h"
#include "satellite_database_fixture.h"

namespace sattest {
namespace {

using V = std::vector<std::string>;

// A file that cannot be opened gives an empty string, which the size check at the start of the
// walk below turns into a failure.
std::string DefaultDatabase() {
  std::ifstream in(SARN_RESOURCE_DIR "/home/satellite.dll", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a little-endian word from its highest byte down: E6 2C 00 00 gives 0x2CE6, which is
// 11494. The index is not checked, so callers must first make sure that four bytes remain.
uint32_t WordAt(const std::string& data, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(data[at + i]);
  return v;
}

class DefaultDatabaseTest : public SatelliteDatabaseTest {
 protected:
  void SetUp() override {
    SatelliteDatabaseTest::SetUp();
    data_ = DefaultDatabase();
    // The copy in the test's home is what CSatelliteDatabase reads, while data_ keeps the same
    // bytes for the walk over the raw layout.
    home_.Write("satellite.dll", data_);
  }
  std::string data_;
};

TEST_F(DefaultDatabaseTest, EndsWhereItsCountsSay) {
  ASSERT_GE(data_.size(), 4u);
  size_t at = 0;
  const uint32_t groups = WordAt(data_, at);
  at += 4;
  for (uint32_t g = 0; g < groups; ++g) {
    // A group header is a 20-byte name and a satellite count. Checking for all 24 bytes first also
    // catches a previous satellite whose records ran past the end.
    ASSERT_LE(at + 24, data_.size());
    const uint32_t satellites = WordAt(data_, at + 20);
    at += 24;
    for (uint32_t s = 0; s < satellites; ++s) {
      ASSERT_LE(at + 44, data_.size());
      // Skips two 20-byte fields, the record count and 60 bytes per record, so a satellite with
      // one record takes 104 bytes. The ull suffix makes the product 64 bits wide; a huge count
      // would otherwise wrap and could land inside the data again.
      at += 40 + 4 + 60ull * WordAt(data_, at + 40);
    }
  }
  EXPECT_EQ(at, data_.size());
}

// Lookups stop at the first satellite of a position, so a second one at the same position could
// not be reached by it.
TEST_F(DefaultDatabaseTest, ListsNamedSatellitesAtDistinctPositions) {
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr);
  CComboBox combo;
  combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 150, 100), &parent, 1);
  CSatelliteDatabase().FillSatelliteCombo(&combo);
  const std::regex form("[A-Za-z0-9]+  \\(([0-9]{4})\\)");
  std::set<std::string> positions;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    std::cmatch m;
    ASSERT_TRUE(std::regex_match(static_cast<const char*>(text), m, form)) << text;
    // insert reports false in second when the position is already in the set, which marks a
    // duplicate.
    EXPECT_TRUE(positions.insert(m[1]).second) << text;
  }
  // Without this check an empty combo would pass, because the loop would have nothing to test.
  EXPECT_GT(positions.size(), 2u);
  parent.DestroyWindow();
  CSatelliteDatabase database;
  EXPECT_EQ(database.FindSatelliteName("0192"), "Astra");
  EXPECT_EQ(database.FindSatelliteName("0130"), "Hotbird");
  EXPECT_EQ(Messages(), V{});
}

TEST_F(DefaultDatabaseTest, HoldsTheSimulatedAirsCarriers) {
  struct Want {
    const char* position;
    const char* carrier;
  };
  for (const Want& want : {Want{"0192", "11494H22000/20"}, Want{"0192", "12188H27500/23"},
                           Want{"0130", "10719V27500/20"}}) {
    // The spaces around the list and the carrier force a match of whole entries, so
    // "11494H22000/20" is not found inside "11494H22000/200".
    const std::string list = " " + List(want.position) + " ";
    EXPECT_NE(list.find(std::string(" ") + want.carrier + " "), std::string::npos) << want.position << want.carrier;
  }
}

}  // namespace
}  // namespace sattest
