// The scan progress dialog: its first idle lets the waiting scan begin (and
// without one its button closes it), Esc, the close box and the button while
// scanning and after the end, the caption by the scan's mark.
#include <string>
#include <vector>

#include "ScanDialogFrame.h"
#include "scan/ScanProgressDlg.h"

namespace scantest {
namespace {

using V = std::vector<std::string>;

CScanProgressDlg* Progress(CDialog* d) { return static_cast<CScanProgressDlg*>(d); }

// What the dialog asked of the scan, in order.
V ScanCalls(const ScanDialogDevices& devices) {
  V out;
  for (const auto& c : devices.calls)
    if (c.rfind("CancelScan", 0) == 0 || c.rfind("ExchangeScanTotal", 0) == 0 || c.rfind("ResetScanStreams", 0) == 0)
      out.push_back(c);
  return out;
}

const V kCancel = {"CancelScan(0)", "ExchangeScanTotal(0)", "CancelScan(1)", "ResetScanStreams()"};

TEST_F(ScanDialogTest, TheFirstIdleReleasesTheWaitingScanOnce) {
  frame_.m_bScanCancel = TRUE;  // left by an earlier cancel
  CScanProgressDlg dialog;
  bool startedAtFirstIdle = false, startedAgain = true;
  std::string button;
  Run(dialog, [&](CDialog* d) {
    startedAtFirstIdle = devices_.Started();
    button = mfc::test::Text(d, kScanButtonId);
    ResetEvent(devices_.startEvent);
    // More idle moments: the dialog has let the scan go once.
    d->PostMessage(WM_NULL);
    mfc::test::Pump();
    startedAgain = devices_.Started();
    d->SetDlgItemText(kScanButtonId, "OK");
    mfc::test::Click(d, kScanButtonId);
  });
  EXPECT_TRUE(startedAtFirstIdle);
  EXPECT_FALSE(startedAgain);
  EXPECT_FALSE(frame_.m_bScanCancel) << "a message of this scan is not dropped";
  EXPECT_EQ(button, "Cancel");
}

// Without a scan waiting on its start no end message will come: the first
// idle makes the button "OK", and it closes the dialog.
TEST_F(ScanDialogTest, WithoutAWaitingScanTheButtonReadsOkAndCloses) {
  const struct {
    const char* name;
    bool deviceManager, event;
    int scannerState;  // an event left by a scan that has ended
  } cases[] = {{"no device manager", false, true, kStateScanning},
               {"no scan event", true, false, kStateScanning},
               {"a scan that never began", true, true, kStateIdle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    devices_.calls.clear();
    devices_.hasEvent = c.event;
    devices_.states[ScanDialogDevices::kScanner] = c.scannerState;
    frame_.m_pDeviceManager = c.deviceManager ? &devices_ : nullptr;
    CScanProgressDlg dialog;
    std::string button;
    bool closed = false;
    const INT_PTR result = Run(dialog, [&](CDialog* d) {
      button = mfc::test::Text(d, kScanButtonId);
      mfc::test::Click(d, kScanButtonId);
      closed = !Open(d);
      if (!closed) d->EndDialog(IDABORT);
    });
    EXPECT_EQ(button, "OK");
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(devices_.Started());
    EXPECT_EQ(ScanCalls(devices_), c.deviceManager ? V{"CancelScan(0)"} : V{});
  }
  frame_.m_pDeviceManager = &devices_;
}

TEST_F(ScanDialogTest, WithoutADeviceManagerTheDialogKeepsTheTemplatesLayout) {
  frame_.m_pDeviceManager = nullptr;
  frame_.m_bScanDetailsShown = FALSE;
  CScanProgressDlg dialog;
  bool rowsShown = false;
  Run(dialog, [&](CDialog* d) {
    rowsShown = mfc::test::IsVisible(d, kScanFrequencyLabelId) && mfc::test::IsVisible(d, kScanCarrierId);
    mfc::test::Click(d, kScanButtonId);
  });
  EXPECT_TRUE(rowsShown);
  EXPECT_FALSE(frame_.m_bScanDetailsShown) << "no scan used the compact layout";
  EXPECT_EQ(frame_.m_nPowerMgr, 0) << "no scan power mode";
  frame_.m_pDeviceManager = &devices_;
}

// While the scan runs: Esc does nothing; the close box and the button cancel
// the scan and leave the dialog open until the scan's end.
TEST_F(ScanDialogTest, EscChangesNothingTheCloseBoxAndTheButtonCancel) {
  const struct {
    const char* name;
    std::function<void(CDialog*)> act;
    V calls;
  } cases[] = {
      {"Esc", [](CDialog*) { mfc::test::Key(VK_ESCAPE); }, V{}},
      {"close box", [](CDialog* d) { d->SendMessage(WM_SYSCOMMAND, SC_CLOSE); mfc::test::Pump(); }, kCancel},
      {"button", [](CDialog* d) { mfc::test::Click(d, kScanButtonId); }, kCancel},
      {"Enter", [](CDialog*) { mfc::test::Key(VK_RETURN); }, kCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    devices_.calls.clear();
    frame_.m_bScanTotalSet = TRUE;
    CScanProgressDlg dialog;
    bool open = false;
    V calls;
    BOOL totalSet = FALSE, dropNext = FALSE;
    Run(dialog, [&](CDialog* d) {
      c.act(d);
      open = Open(d);
      calls = ScanCalls(devices_);
      totalSet = frame_.m_bScanTotalSet;
      dropNext = frame_.m_bScanCancel;
      d->EndDialog(IDABORT);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(totalSet, c.calls.empty());
    EXPECT_EQ(dropNext, !c.calls.empty()) << "the message already on its way is dropped";
    frame_.m_bScanCancel = FALSE;
  }
}

// The end of the scan turns the button into "OK": pressing it closes the
// dialog and cancels nothing. The end of a digital scan closes it at once.
TEST_F(ScanDialogTest, AfterTheEndTheButtonClosesInsteadOfCancelling) {
  CScanProgressDlg dialog;
  std::string button;
  bool openAfterEnd = false, closed = false;
  V calls;
  const INT_PTR result = Run(dialog, [&](CDialog* d) {
    frame_.m_pScanProgressDlg = Progress(d);
    devices_.SetScanKind(6);
    frame_.OnAnalogScanDone(0, 10);  // an analog end that leaves the dialog to the user
    button = mfc::test::Text(d, kScanButtonId);
    openAfterEnd = Open(d);
    devices_.calls.clear();
    mfc::test::Click(d, kScanButtonId);
    closed = !Open(d);
    calls = ScanCalls(devices_);
    if (!closed) d->EndDialog(IDABORT);
  });
  frame_.m_pScanProgressDlg = nullptr;
  EXPECT_EQ(button, "OK");
  EXPECT_TRUE(openAfterEnd);
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(calls, (V{"CancelScan(0)"}));

  CScanProgressDlg second;
  bool closedByEnd = false;
  Run(second, [&](CDialog* d) {
    frame_.m_pScanProgressDlg = Progress(d);
    devices_.SetScanKind(1);
    frame_.OnScanDone(0, 0);
    closedByEnd = !Open(d);
    if (!closedByEnd) d->EndDialog(IDABORT);
  });
  frame_.m_pScanProgressDlg = nullptr;
  EXPECT_TRUE(closedByEnd);
}

TEST_F(ScanDialogTest, TheCaptionFollowsTheScansMark) {
  const struct {
    const char* name;
    bool analog, openCable, withProgressText;
    const char* caption;
  } cases[] = {{"digital", false, false, true, "Searching"},
               {"analog", true, false, true, "Analog search"},
               {"open cable", false, true, true, "Scan Progress -C"},
               {"analog before open cable", true, true, true, "Analog search"},
               {"without its text", false, false, false, "Progress of the scan"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLanguage(c.withProgressText ? "Dialog23=Progress of the scan\nString176=Searching\nString177=Analog search\n"
                                     : "Dialog23=Progress of the scan\n");
    frame_.m_bAnalogScanPending = c.analog;
    frame_.m_bOpenCableScanRunning = c.openCable;
    CScanProgressDlg dialog;
    std::string caption;
    Run(dialog, [&](CDialog* d) {
      caption = Caption(d);
      d->EndDialog(IDABORT);
    });
    EXPECT_EQ(caption, c.caption);
  }
}

}  // namespace
}  // namespace scantest
