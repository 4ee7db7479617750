// The favourite list built from the program lists (all digital records, or the
// checked ones), the current program after a scan, and the end of a scan
// handing each request's services to the merge of its kind.
#include <memory>
#include <utility>

#include "program_lists_fixture.h"
#include "satellite/SatelliteDatabase.h"
#include "scan/ScanRequest.h"

namespace apptest {
namespace {

class FavoritesTest : public ProgramListsTest {
 protected:
  void SetUp() override {
    ProgramListsTest::SetUp();
    frame_.m_pSatelliteTree = Tree({{11000, 101, 1, "S1", 0, "", 1, "Nordsat"},
                                    {12000, 102, 2, "S2", 0, "", 0, "Nordsat"},
                                    {11500, 103, 3, "S3", 0, "", 1, "Sudsat"}});
    frame_.m_pCableList = List({{506, 104, 4, "C1", 0, "", 0}, {514, 105, 5, "C2"}}, kSourceCable);
    frame_.m_pTerrestrialList = List({{474, 106, 6, "T1"}}, kSourceTerrestrial);
    frame_.m_pAnalogList = List({{0, 0, 7, "Analog"}}, kSourceAnalog);
    frame_.m_pFavoriteList = List({{1, 1, 99, "Old"}}, kSourceCable);
  }
};

TEST_F(FavoritesTest, RebuiltFromEveryDigitalList) {
  frame_.RebuildFavoriteList();
  EXPECT_EQ(Describe(frame_.m_pFavoriteList), "11000/1 S1, 12000/2 S2 -, 11500/3 S3, 506/4 C1 -, 514/5 C2, 474/6 T1");
  // Copies: the lists' own records stay theirs.
  frame_.m_pCableList->number = 40;
  EXPECT_EQ(frame_.m_pFavoriteList->pNext->pNext->pNext->number, 4);
  EXPECT_FALSE(frame_.m_bFavoritesChanged);
}

TEST_F(FavoritesTest, BuiltFromTheCheckedRecordsAndSaved) {
  frame_.BuildFavoriteListFromChecked();
  const std::string checked = "11000/1 S1, 11500/3 S3, 514/5 C2, 474/6 T1";
  EXPECT_EQ(Describe(frame_.m_pFavoriteList), checked);
  EXPECT_TRUE(frame_.m_bFavoritesChanged);
  ProgramNode* saved = frame_.LoadProgramList(kListFavorite, TRUE);
  EXPECT_EQ(Describe(saved), checked);
  CMainFrameLists::FreeProgramList(saved);
}

TEST_F(FavoritesTest, NoDigitalRecordLeavesNoFavourites) {
  CMainFrameLists::FreeSatelliteTree(frame_.m_pSatelliteTree);
  CMainFrameLists::FreeProgramList(frame_.m_pCableList);
  CMainFrameLists::FreeProgramList(frame_.m_pTerrestrialList);
  frame_.m_pSatelliteTree = nullptr;
  frame_.m_pCableList = frame_.m_pTerrestrialList = nullptr;
  frame_.RebuildFavoriteList();
  EXPECT_EQ(frame_.m_pFavoriteList, nullptr) << "the analog list is not part of it";
}

struct CurrentCase {
  const char* name;
  bool scanDone;
  const char* current;   // the current program's name
  bool favourites;       // the favourite list holds T1 and C2
  const char* after;     // the current program's name afterwards
  int number;
};

class CurrentAfterScanTest : public ProgramListsTest, public ::testing::WithParamInterface<CurrentCase> {};

TEST_P(CurrentAfterScanTest, KeepsOrReplacesTheCurrentProgram) {
  const CurrentCase& c = GetParam();
  frame_.m_bScanDone = c.scanDone;
  if (c.favourites) frame_.m_pFavoriteList = List({{474, 106, 6, "T1"}, {514, 105, 5, "C2"}}, kSourceTerrestrial);
  std::unique_ptr<ProgramNode> current(Node({11000, 101, 9, c.current}, kSourceSatellite));
  frame_.m_currentProgram = *current;
  frame_.RefreshCurrentProgramAfterScan();
  EXPECT_STREQ(frame_.m_currentProgram.name, c.after);
  EXPECT_EQ(frame_.m_currentProgram.number, c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentAfterScanTest,
    ::testing::Values(CurrentCase{"StillAFavouriteWhateverTheCase", true, "c2", true, "c2", 9},
                      CurrentCase{"GoneBecomesTheFirstFavourite", true, "Lost", true, "T1", 6},
                      CurrentCase{"NoFavouritesKeepsIt", true, "Lost", false, "Lost", 9},
                      CurrentCase{"WithoutAScanNothingChanges", false, "Lost", true, "Lost", 9}),
    [](const ::testing::TestParamInfo<CurrentCase>& info) { return std::string(info.param.name); });

// A satellite database whose scan found one satellite.
class FoundTreeDatabase : public CSatelliteDatabase {
 public:
  SatelliteNode* TakeFoundTree() override { return std::exchange(found, nullptr); }
  ~FoundTreeDatabase() override { CMainFrameLists::FreeSatelliteTree(found); }
  SatelliteNode* found = Tree({{11000, 101, 0, "Found", 0, "", 1, "Nordsat"}});
};

TEST_F(ProgramListsTest, TheEndOfAScanMergesEveryRequestsServices) {
  frame_.m_pCableList = List({{506, 104, 1, "Kept"}}, kSourceCable);
  frame_.m_nHighestProgramNumber = 1;
  // The requests are their callers'; the frame's slots point to them.
  FoundTreeDatabase satellite;
  CCableScanRequest cable;
  CTerrestrialScanRequest terrestrial;
  frame_.m_pSatelliteScan = &satellite;
  frame_.m_pCableScanRequest = &cable;
  cable.AddResult(List({{506, 104, 0, "No Name"}, {514, 105, 0, "New"}}, kSourceCable), 2);
  cable.m_pItems = NewScanItem();
  frame_.m_pTerrestrialScanRequest = &terrestrial;
  terrestrial.AddResult(List({{474, 106, 0, "T1"}}, kSourceTerrestrial), 1);

  frame_.ReleaseScanRequests();

  EXPECT_EQ(frame_.m_pSatelliteScan, nullptr);
  EXPECT_EQ(frame_.m_pCableScanRequest, nullptr);
  EXPECT_EQ(frame_.m_pTerrestrialScanRequest, nullptr);
  // The merge took the records and freed the items; the counts of what was found stay.
  EXPECT_EQ(cable.m_pFound, nullptr);
  EXPECT_EQ(cable.m_pItems, nullptr);
  EXPECT_EQ(cable.m_nFoundServices, 2);
  EXPECT_EQ(terrestrial.m_nFoundServices, 1);
  // Satellite first, then cable, then terrestrial: the numbers follow that order.
  EXPECT_EQ(Describe(frame_.m_pSatelliteTree), "Nordsat: 11000/2 Found");
  EXPECT_EQ(Describe(frame_.m_pCableList), "506/1 Kept, 514/3 New");
  EXPECT_EQ(Describe(frame_.m_pTerrestrialList), "474/4 T1");
  EXPECT_EQ(Describe(frame_.m_pFavoriteList), "11000/2 Found, 506/1 Kept, 514/3 New, 474/4 T1");
  ProgramNode* saved = frame_.LoadProgramList(kListCable, FALSE);
  EXPECT_EQ(Describe(saved), "506/1 Kept, 514/3 New");
  CMainFrameLists::FreeProgramList(saved);
}

TEST_F(ProgramListsTest, AnEndWithoutRequestsLeavesTheLists) {
  frame_.m_pCableList = List({{506, 104, 1, "Kept"}}, kSourceCable);
  frame_.ReleaseScanRequests();
  EXPECT_EQ(Describe(frame_.m_pCableList), "506/1 Kept");
  EXPECT_EQ(frame_.m_pFavoriteList, nullptr) << "nothing was merged, nothing rebuilt";
}

}  // namespace
}  // namespace apptest
