// Who holds what of a scan: the caller owns its request, the frame's slot
// points to it only while the scan runs, the items and the records found are
// freed exactly once (the sanitizer build sees a leak or a use after free),
// and every result handed over reaches the lists, also after a Cancel.
#include "ScanRequestFrame.h"

namespace scantest {
namespace {

using V = std::vector<std::string>;

struct RefusedCase {
  const char* name;
  enum { kNoMainWindow, kNoDeviceManager, kNoList, kNoPage } missing;
  int call;  // 0 terrestrial list, 1 terrestrial band, 2 cable list, 3 cable band
};

class RefusedScanTest : public ScanRequestTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedScanTest, StartsNothingShowsNothingAndKeepsNoSlot) {
  const RefusedCase& c = GetParam();
  if (c.missing == RefusedCase::kNoMainWindow) app_.m_pMainWnd = nullptr;
  if (c.missing == RefusedCase::kNoDeviceManager) frame_.m_pDeviceManager = nullptr;
  const bool list = c.call % 2 == 0;
  ScanItem* items = !list || c.missing == RefusedCase::kNoList ? nullptr : Items({{474000, 8}});
  CWnd* page = c.missing == RefusedCase::kNoPage ? nullptr : &cablePage_;
  BOOL found = TRUE;
  {
    // The request takes the items in every case and frees them with itself.
    CTerrestrialScanRequest terrestrial;
    CCableScanRequest cable;
    switch (c.call) {
      case 0: found = terrestrial.ScanList(items, page); break;
      case 1: found = terrestrial.ScanRange(); break;
      case 2: found = cable.ScanList(items, page, FALSE); break;
      default: found = cable.ScanRange(TRUE); break;
    }
    EXPECT_EQ(c.call == 0 ? terrestrial.m_pItems : cable.m_pItems, items);
  }
  EXPECT_FALSE(found);
  EXPECT_TRUE(scanner_.calls.empty());
  EXPECT_EQ(frame_.progressRuns, 0);
  EXPECT_TRUE(frame_.summaries.empty());
  EXPECT_EQ(frame_.m_pTerrestrialScanRequest, nullptr);
  EXPECT_EQ(frame_.m_pCableScanRequest, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedScanTest,
    ::testing::Values(RefusedCase{"TerrestrialListWithoutMainWindow", RefusedCase::kNoMainWindow, 0},
                      RefusedCase{"TerrestrialBandWithoutMainWindow", RefusedCase::kNoMainWindow, 1},
                      RefusedCase{"CableListWithoutDeviceManager", RefusedCase::kNoDeviceManager, 2},
                      RefusedCase{"OpenCableBandWithoutDeviceManager", RefusedCase::kNoDeviceManager, 3},
                      RefusedCase{"TerrestrialWithoutList", RefusedCase::kNoList, 0},
                      RefusedCase{"CableWithoutList", RefusedCase::kNoList, 2},
                      RefusedCase{"CableWithoutPage", RefusedCase::kNoPage, 2}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(ScanRequestTest, WhileTheScanRunsTheSlotPointsToTheCallersRequest) {
  CCableScanRequest request;
  const CCableScanRequest* during = nullptr;
  frame_.whileProgressShows = [&] {
    during = frame_.m_pCableScanRequest;
    RunWorker();
  };
  servicesAt = {{346000, 1}};
  EXPECT_TRUE(request.ScanList(Items({{346000, 6900}}), &cablePage_, FALSE));
  EXPECT_EQ(during, &request);
  EXPECT_EQ(frame_.m_pCableScanRequest, nullptr);
}

TEST_F(ScanRequestTest, ACancelledScanMergesTheResultThatWasOnItsWay) {
  servicesAt = {{474000, 2}, {522000, 1}, {618000, 3}};
  cancelAt = 2;
  CTerrestrialScanRequest request;
  EXPECT_TRUE(request.ScanList(Items({{474000, 8}, {522000, 8}, {618000, 8}}), &terrestrialPage_));
  // The page hears nothing of the carrier after the Cancel; its service is in the list all the same.
  EXPECT_EQ(terrestrialPage_.got, (V{"ITEM(1,0)", "FOUND(2,2)", "ITEM(2,0)", "END"}));
  EXPECT_EQ(Names(frame_.m_pTerrestrialList), (V{"474-1", "474-2", "522-1"}));
  EXPECT_EQ(frame_.summaries, (V{"2 TV, 1 Radio"}));
}

TEST_F(ScanRequestTest, AScanThatNeverStartsShowsTheDialogsAndLetsGoOfTheRequest) {
  scanner_.starts = false;
  CTerrestrialScanRequest request;
  EXPECT_FALSE(request.ScanList(Items({{474000, 8}}), &terrestrialPage_));
  EXPECT_EQ(frame_.progressRuns, 1);
  EXPECT_EQ(frame_.summaries, (V{"0 TV, 0 Radio"}));
  EXPECT_EQ(frame_.m_pTerrestrialScanRequest, nullptr);
  EXPECT_TRUE(terrestrialPage_.got.empty());
}

TEST_F(ScanRequestTest, ResultsWithoutAnEndStillReachTheLists) {
  // The receiver stopped mid-scan: a result came, the end never did.
  frame_.whileProgressShows = [&] {
    ScanParams carrier = scanner_.block;
    Send(WM_SCAN_PROGRESS, 1, reinterpret_cast<LPARAM>(&carrier));
    Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(Records(carrier, 2, kSourceCable)), 2);
  };
  CCableScanRequest request;
  request.SetRange({354000, 354000, 6900, 8, 64});
  EXPECT_TRUE(request.ScanRange(FALSE));
  EXPECT_EQ(Names(frame_.m_pCableList), (V{"354-1", "354-2"}));
  EXPECT_EQ(frame_.m_pCableScanRequest, nullptr);
  EXPECT_EQ(request.m_pFound, nullptr);
}

TEST_F(ScanRequestTest, ASecondScanOfTheSameRequestAnswersForItself) {
  servicesAt = {{474000, 1}};
  CTerrestrialScanRequest request;
  EXPECT_TRUE(request.ScanList(Items({{474000, 8}}), &terrestrialPage_));
  EXPECT_FALSE(request.ScanList(Items({{522000, 8}}), &terrestrialPage_));
  EXPECT_EQ(request.m_nFoundServices, 0);
  EXPECT_EQ(Names(frame_.m_pTerrestrialList), (V{"474-1"}));
}

}  // namespace
}  // namespace scantest
