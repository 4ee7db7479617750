// The end of a scan in the progress dialog: the button reads "OK", the tuning
// rows give way, and the services found show once, on the line of the
// dialog's layout.
#include <algorithm>
#include <string>
#include <vector>

#include "ScanDialogFrame.h"
#include "app/FrameMessages.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanSummaryDlg.h"

namespace scantest {
namespace {

class ScanProgressEndTest : public ScanDialogWindowTest {};

TEST_F(ScanProgressEndTest, TheFoundServicesShowOnceOnTheLineOfTheLayout) {
  const struct {
    const char* name;
    bool compact;
    int kind;
    std::vector<int> shown;  // at the end; every other row hidden
  } cases[] = {
      {"compact terrestrial list", true, 1, {kScanCarrierLabelId, kScanCarrierId, kScanFoundLineId}},
      {"detailed terrestrial band", false, 0, {kScanCarrierLabelId, kScanCarrierId, kScanFoundDetailId}},
      {"detailed satellite", false, 4, {kScanCarrierLabelId, kScanCarrierId, kScanFoundDetailId}},
      // A cable list's end keeps its rows: no found line takes their place.
      {"detailed cable list", false, 3,
       {kScanFrequencyLabelId, kScanFrequencyId, kScanRateLabelId, kScanRateId, kScanPolarisationLabelId,
        kScanPolarisationId, kScanCarrierLabelId, kScanCarrierId, kScanFoundDetailId}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.m_bScanDetailsShown = c.compact ? FALSE : TRUE;
    devices_.SetScanKind(c.kind);
    std::vector<int> shown;
    std::string button;
    mfc::test::OnNextDialog([&](CDialog* d) {
      mfc::test::OnNextDialog([](CDialog* summary) { mfc::test::Click(summary, IDOK); });
      auto* progress = static_cast<CScanProgressDlg*>(d);
      progress->SetTotal(2);
      progress->Step();
      frame_.SendMessage(WM_SCAN_DONE, 0, 0);
      button = mfc::test::Text(d, kScanButtonId);
      // The dialog itself is hidden once the end has closed it: each row's own style counts.
      for (int id : kScanRowIds)
        if (::GetWindowLong(::GetDlgItem(d->m_hWnd, id), GWL_STYLE) & WS_VISIBLE) shown.push_back(id);
    });
    frame_.ShowScanDialogs();
    EXPECT_EQ(button, "OK");
    std::vector<int> want = c.shown;
    std::sort(want.begin(), want.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, want);
  }
}

}  // namespace
}  // namespace scantest
