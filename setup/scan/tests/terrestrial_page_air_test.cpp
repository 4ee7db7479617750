// The terrestrial page on a started frame over the default home's air, driven
// as a user drives it: each scan mode (a frequency range, the ticked rows of
// the country's channel list, every row of it) finds the air's terrestrial
// services; the progress dialog counts them, the summary tells TV and radio,
// the page marks the rows' results, and the lists and the channel-list panel
// hold the services afterwards.
#include <algorithm>
#include <string>
#include <vector>

#include "FrameHome.h"
#include "app/MainFrame.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "mfc/propsheet.h"
#include "panels/ProgramListCtrl.h"
#include "panels/ProgramListPanel.h"
#include "sarn/clock_step.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanSummaryDlg.h"
#include "scan/TerrestrialSetupPage.h"
#include "win32/clock.h"
#include "win32/ctl_test.h"

namespace scantest {
namespace {

using Names = std::vector<std::string>;

class TerrestrialPageAirThreadedTest : public apptest::StartedFrameTest {
 protected:
  void TearDown() override {
    if (sheet_.GetSafeHwnd()) sheet_.DestroyWindow();
    apptest::StartedFrameTest::TearDown();
    win32::UseVirtualClock(false);
  }
  // The streams the scans lock on, made before the clock runs.
  static void MakeStreams() {
    auto air = drivers::InstalledHardware();
    ASSERT_NE(air, nullptr);
    for (const char* name : {"Valley 1", "Valley 2", "Valley 3"}) {
      std::string path, error;
      ASSERT_TRUE(drivers::CachedTransportStream(air->multiplexes.at(name), drivers::AirCacheFolder(), &path, &error))
          << error;
    }
  }
  static void Step() { sarn::test::StepClockPumping(10, [] { mfc::test::Pump(); }); }

  // What the scan's two dialogs showed; the user closes each once the scan has ended.
  struct Dialogs {
    bool ended = false;
    std::string found, summary;
  };
  static void WatchScan(Dialogs* seen) {
    mfc::test::OnNextDialog([seen](CDialog* progress) {
      mfc::test::OnNextDialog([seen](CDialog* summary) {
        seen->summary = mfc::test::Text(summary, kScanSummaryTextId);
        mfc::test::Click(summary, IDOK);
      });
      const uint64_t start = win32::ClockMs();
      while (mfc::test::Text(progress, kScanButtonId) != "OK" && win32::ClockMs() - start < 300000) Step();
      seen->ended = mfc::test::Text(progress, kScanButtonId) == "OK";
      seen->found = mfc::test::Text(progress, kScanFoundLineId);
      if (seen->found.empty()) seen->found = mfc::test::Text(progress, kScanFoundDetailId);
      mfc::test::Click(progress, kScanButtonId);
    });
  }
  HWND Control(int id) { return ::GetDlgItem(page_.m_hWnd, id); }
  std::string Result(int row) {
    char text[64] = {};
    LVITEM item{};
    item.iSubItem = kTerResultColumn;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessage(Control(kTerChannelListId), LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  static Names NamesOf(const ProgramNode* list) {
    Names out;
    for (; list; list = list->pNext) out.emplace_back(list->name);
    return out;
  }

  CPropertySheet sheet_{"Channel Scan"};
  CPageTerrestrialSetup page_;
};

TEST_F(TerrestrialPageAirThreadedTest, EachScanModeFindsTheAirsTerrestrialServices) {
  MakeStreams();
  win32::UseVirtualClock(true);
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->GetDeviceManager(), nullptr);
  const Names valley = {"Valley One", "Valley Two", "Valley Radio", "Valley Sport", "Valley Kids", "Hill Local"};

  // The default home's first country uses the 8 MHz raster from 474 MHz: the air's
  // carriers are its rows 0, 6 and 18. Without a regional code the page opens on it.
  frame->m_nCountryCode = 0;
  const struct {
    const char* name;
    int storedMode;  // "Scan all Channels" is only taken from the stored settings
    int radio;
  } cases[] = {{"frequency range", 0, kTerByFrequencyId}, {"country list", 0, kTerByCountryId}, {"all channels", 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame->m_nTerScanType = c.storedMode;
    sheet_.AddPage(&page_);
    ASSERT_TRUE(sheet_.Create(frame));
    frame->m_pTerrestrialSetupPage = &page_;
    mfc::test::Pump();
    if (c.radio) mfc::test::Click(&page_, c.radio);
    if (c.radio == kTerByFrequencyId) {
      win32::test::SetText(Control(kTerStartFrequencyId), "474000");
      win32::test::SetText(Control(kTerEndFrequencyId), "618000");
      mfc::test::Pump();
      win32::test::ChooseEntry(Control(kTerBandwidthId), 3);  // "8"
      mfc::test::Pump();
    } else if (c.radio == kTerByCountryId) {
      mfc::test::Click(&page_, kTerUnselectAllId);
      for (int row : {0, 6, 18}) {
        ::SendMessage(Control(kTerChannelListId), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        win32::test::ClickCheckBox(Control(kTerChannelListId), row);
        mfc::test::Pump();
      }
    }

    Dialogs seen;
    WatchScan(&seen);
    mfc::test::Click(&page_, kTerStartScanId);
    EXPECT_TRUE(seen.ended) << "the scan ends";
    EXPECT_EQ(seen.found, "5 TV, 1 Radio");
    EXPECT_EQ(seen.summary, "5 TV, 1 Radio");
    EXPECT_EQ(NamesOf(frame->m_pTerrestrialList), valley);
    if (c.radio == kTerByCountryId) {
      EXPECT_EQ(Result(0), "2TV, 1 Radio");
      EXPECT_EQ(Result(6), "2TV, 0 Radio");
      EXPECT_EQ(Result(18), "1TV, 0 Radio");
      EXPECT_EQ(Result(1), "") << "a row not ticked is not scanned";
    }

    // The summary's OK drops the channel-list panel; Favorite List shows it again, in the panel's sort order.
    mfc::test::Pump();
    if (!frame->m_pProgramListPanel) frame->SendMessage(WM_COMMAND, 32864);
    mfc::test::Pump();
    CProgramListPanel* panel = frame->m_pProgramListPanel;
    ASSERT_NE(panel, nullptr);
    CProgramListCtrl* rows = panel->GetVisibleList();
    ASSERT_NE(rows, nullptr);
    Names shown;
    for (int i = 0; i < rows->GetItemCount(); ++i) shown.emplace_back(static_cast<const char*>(rows->GetItemText(i, 2)));
    Names sorted = valley;
    std::sort(sorted.begin(), sorted.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, sorted);

    frame->m_pTerrestrialSetupPage = nullptr;
    sheet_.DestroyWindow();
    sheet_.RemovePage(&page_);
    mfc::test::Pump();
  }
}

}  // namespace
}  // namespace scantest
