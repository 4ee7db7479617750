// WM_SCAN_DONE and WM_SHOW_SCAN_SUMMARY: the end of a scan per kind (pages,
// running flags, the graph's result slot, the dialog's OK path) and the
// summary of the services found.
#include "ScanFrame.h"

namespace apptest {
namespace {

using V = std::vector<std::string>;

struct DoneCase {
  int kind;
  V pages;
  bool openCableRunning, analogRunning;  // afterwards; both were set
  V calls;
};

class ScanDoneTest : public ScanMessagesTest, public ::testing::WithParamInterface<DoneCase> {};

TEST_P(ScanDoneTest, EndsTheScanOfItsKind) {
  const DoneCase& c = GetParam();
  StoreRequests(3);
  devices_.SetScanKind(c.kind);
  frame_.m_bOpenCableScanRunning = TRUE;
  frame_.m_bAnalogScanRunning = TRUE;
  frame_.m_bScanTotalSet = TRUE;

  EXPECT_EQ(Send(WM_SCAN_DONE, 0, 0), 0);

  EXPECT_EQ(PageMessages(), c.pages);
  EXPECT_EQ(frame_.m_bOpenCableScanRunning, c.openCableRunning);
  EXPECT_EQ(frame_.m_bAnalogScanRunning, c.analogRunning);
  EXPECT_EQ(devices_.calls, c.calls);
  EXPECT_TRUE(frame_.m_bScanDone);
  EXPECT_FALSE(frame_.m_bScanTotalSet);
}

const V kEnd = {"ExchangeScanResults(0)", "StopScan()"};
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScanDoneTest,
    ::testing::Values(DoneCase{0, V{}, true, true, kEnd}, DoneCase{1, V{"terrestrial:END"}, true, true, kEnd},
                      DoneCase{2, V{}, true, true, kEnd}, DoneCase{3, V{"cable:END"}, false, true, kEnd},
                      DoneCase{10, V{"cable:END"}, false, true, kEnd}, DoneCase{4, V{}, true, true, kEnd},
                      DoneCase{5, V{"satellite:END"}, true, true, kEnd}, DoneCase{9, V{}, true, true, kEnd},
                      // The analog scan's end goes on as its own end, which leaves the dialog to the OK path.
                      DoneCase{6, V{}, true, false,
                               V{"ExchangeScanResults(0)", "StopScan()", "ExchangeScanResults(0)",
                                 "RecheckAnalogPage()"}}));

TEST_F(ScanMessagesTest, AnEndWithoutProgressDialogStillEndsTheScan) {
  StoreRequests(3);
  devices_.SetScanKind(10);
  frame_.m_bOpenCableScanRunning = TRUE;
  frame_.m_pScanProgressDlg = nullptr;
  EXPECT_EQ(Send(WM_SCAN_DONE, 0, 0), -1);
  // A flag left set would hold back every scheduled recording.
  EXPECT_FALSE(frame_.m_bOpenCableScanRunning);
  EXPECT_EQ(cablePage_.got, (V{"END"}));
  EXPECT_EQ(devices_.calls, (V{"ExchangeScanResults(0)"}));
}

TEST_F(ScanMessagesTest, AnEndWithoutDeviceManagerOnlyMarksTheScanFinished) {
  frame_.m_pDeviceManager = nullptr;
  frame_.m_bOpenCableScanRunning = TRUE;
  EXPECT_EQ(Send(WM_SCAN_DONE, 0, 0), -1);
  EXPECT_TRUE(frame_.m_bScanDone);
  EXPECT_TRUE(frame_.m_bOpenCableScanRunning);
}

TEST_F(ScanMessagesTest, TheSummaryShowsTheCountsThenResetsThem) {
  StoreRequests(3);
  devices_.SetScanKind(0);
  Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(FoundRecords({101, 102, 0})), 3);
  Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(FoundRecords({103, 0})), 2);

  EXPECT_EQ(Send(WM_SHOW_SCAN_SUMMARY, 0, 0), 0);

  EXPECT_EQ(frame_.summaries, (V{"3 TV, 2 Radio"}));
  EXPECT_EQ(frame_.m_nScanTvCount, 0);
  EXPECT_EQ(frame_.m_nScanRadioCount, 0);
}

}  // namespace
}  // namespace apptest
