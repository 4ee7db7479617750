// WM_SCAN_RESULT: the found records are counted as TV or radio and handed to
// the running request of the scan's kind, which owns them from then on; what
// no request takes is freed (the sanitizer build sees a leak).
#include "ScanFrame.h"

namespace apptest {
namespace {

using V = std::vector<std::string>;

struct ResultCase {
  int kind;
  V pages;
  int terrestrialKept, cableKept;  // records the request of the kind holds afterwards
  V satelliteCalls;
};

class ScanResultTest : public ScanMessagesTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ScanResultTest, CountsAndHandsTheRecordsToTheKindsRequest) {
  const ResultCase& c = GetParam();
  StoreRequests(3);
  devices_.SetScanKind(c.kind);
  // A TV service and two with video PID 0: radio.
  ProgramNode* found = FoundRecords({101, 0, 0});

  EXPECT_EQ(Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(found), 3), 0);

  EXPECT_EQ(frame_.m_nScanTvCount, 1);
  EXPECT_EQ(frame_.m_nScanRadioCount, 2);
  EXPECT_EQ(dialog_.m_strFoundDetail, "1 TV, 2 Radio");
  EXPECT_EQ(dialog_.m_strFoundLine, "1 TV, 2 Radio");
  EXPECT_EQ(PageMessages(), c.pages);
  EXPECT_EQ(Length(frame_.m_pTerrestrialScanRequest->m_pFound), c.terrestrialKept);
  EXPECT_EQ(Length(frame_.m_pCableScanRequest->m_pFound), c.cableKept);
  EXPECT_EQ(devices_.CallsOf("AddScanResult"), c.satelliteCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScanResultTest,
    ::testing::Values(ResultCase{0, V{}, 3, 0, V{}}, ResultCase{1, V{"terrestrial:FOUND(3,3)"}, 3, 0, V{}},
                      ResultCase{2, V{}, 0, 3, V{}}, ResultCase{9, V{}, 0, 3, V{}},
                      ResultCase{3, V{"cable:FOUND(3,3)"}, 0, 3, V{}},
                      ResultCase{10, V{"cable:FOUND(3,3)"}, 0, 3, V{}},
                      ResultCase{4, V{}, 0, 0, V{"AddScanResult(3,3)"}},
                      ResultCase{5, V{"satellite:FOUND(3,3)"}, 0, 0, V{"AddScanResult(3,3)"}},
                      // The analog scan has no request: its records are freed.
                      ResultCase{6, V{}, 0, 0, V{}}));

TEST_F(ScanMessagesTest, ResultsOfAScanAddUpInScanOrder) {
  StoreRequests(2);
  devices_.SetScanKind(1);
  Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(FoundRecords({101, 102})), 2);
  Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(FoundRecords({0})), 1);
  EXPECT_EQ(dialog_.m_strFoundLine, "2 TV, 1 Radio");
  std::vector<int> pids;
  for (const ProgramNode* p = frame_.m_pTerrestrialScanRequest->m_pFound; p; p = p->pNext) pids.push_back(p->videoPid);
  EXPECT_EQ(pids, (std::vector<int>{101, 102, 0}));
}

struct MissingCase {
  const char* what;
  int kind;
  bool deviceManager;
};

class ScanResultWithoutRequestTest : public ScanMessagesTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ScanResultWithoutRequestTest, FreesTheRecordsAndAnswersMinusOne) {
  const MissingCase& c = GetParam();
  devices_.SetScanKind(c.kind);
  if (!c.deviceManager) frame_.m_pDeviceManager = nullptr;
  EXPECT_EQ(Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(FoundRecords({101, 0})), 2), -1) << c.what;
  EXPECT_TRUE(PageMessages().empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanResultWithoutRequestTest,
                         ::testing::Values(MissingCase{"terrestrial list", 1, true}, MissingCase{"cable band", 2, true},
                                           MissingCase{"satellite", 5, true},
                                           MissingCase{"no device manager", 0, false}));

TEST_F(ScanMessagesTest, ACancelSwallowsOneResultsDisplayButKeepsItsRecords) {
  StoreRequests(3);
  devices_.SetScanKind(3);
  frame_.m_bScanCancel = TRUE;

  EXPECT_EQ(Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(FoundRecords({101, 0})), 2), 0);
  // Nothing shows of it, but its records are the request's and counted for the summary.
  EXPECT_TRUE(cablePage_.got.empty());
  EXPECT_EQ(dialog_.m_strFoundLine, "");
  EXPECT_EQ(Length(frame_.m_pCableScanRequest->m_pFound), 2);
  EXPECT_FALSE(frame_.m_bScanCancel);

  Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(FoundRecords({102})), 1);
  EXPECT_EQ(cablePage_.got, (V{"FOUND(1,1)"}));
  EXPECT_EQ(dialog_.m_strFoundLine, "2 TV, 1 Radio");
  EXPECT_EQ(Length(frame_.m_pCableScanRequest->m_pFound), 3);
}

TEST_F(ScanMessagesTest, AResultWithoutProgressDialogIsKeptUncounted) {
  StoreRequests(3);
  devices_.SetScanKind(0);
  frame_.m_pScanProgressDlg = nullptr;
  EXPECT_EQ(Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(FoundRecords({101})), 1), 0);
  EXPECT_EQ(frame_.m_nScanTvCount, 0);
  EXPECT_EQ(Length(frame_.m_pTerrestrialScanRequest->m_pFound), 1);
}

TEST_F(ScanMessagesTest, RecordsWithACountOfZeroAreFreedNotKept) {
  StoreRequests(3);
  devices_.SetScanKind(2);
  EXPECT_EQ(Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(FoundRecords({101})), 0), 0);
  EXPECT_EQ(frame_.m_pCableScanRequest->m_pFound, nullptr);
  // An empty carrier: nothing found, nothing handed over.
  EXPECT_EQ(Send(WM_SCAN_RESULT, 0, 0), 0);
  EXPECT_EQ(frame_.m_pCableScanRequest->m_pFound, nullptr);
}

}  // namespace
}  // namespace apptest
