// The first start of the program on a fresh default home: it opens the Channel
// Scan sheet, a scan on its terrestrial page fills the lists, and the next
// start plays the first channel found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameHome.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "codecs/decoders.h"
#include "devices/DeviceManager.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "mfc/propsheet.h"
#include "mfc/ui_test.h"
#include "sarn/clock_step.h"
#include "sarn/temp_home.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanSummaryDlg.h"
#include "scan/TerrestrialSetupPage.h"
#include "win32/clock.h"
#include "win32/ctl_test.h"
#include "win32/home.h"
#include "win32/window.h"

namespace {

using Names = std::vector<std::string>;

Names NamesOf(const ProgramNode* list) {
  Names names;
  for (; list; list = list->pNext) names.push_back(list->name);
  return names;
}

class FirstStartAirThreadedTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    g_bExitRequested = g_bOpenScanFirst = FALSE;
    g_nTunerCount = 0;
    g_strLanguageFile.Empty();
    ASSERT_TRUE(win32::PopulateHome(home_.Path()));  // what a new user's home gets, registry and all
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
    codecs::RegisterBuiltinCodecFilters();
    // The streams the scan locks on, made before the clock runs: their making is no part of a scan.
    auto air = drivers::InstalledHardware();
    ASSERT_NE(air, nullptr);
    for (const char* name : {"Valley 1", "Valley 2", "Valley 3"}) {
      std::string path;
      ASSERT_TRUE(drivers::CachedTransportStream(air->multiplexes.at(name), drivers::AirCacheFolder(), &path, &error_))
          << error_;
    }
    win32::UseVirtualClock(true);
  }
  void TearDown() override {
    win32::UseVirtualClock(false);
    if (HWND h = FindWindow(kMainWindowClassName, nullptr)) DestroyWindow(h);
    mfc::test::Pump();
    apptest::DropLeftQuit();
  }
  static void Step() { sarn::test::StepClockPumping(10, [] { mfc::test::Pump(); }); }

  // The user on the sheet's terrestrial page: the valley's band at 8 MHz, Start Scan, OK
  // on the progress once the scan has ended, OK on the summary, OK on the sheet.
  void ScanOnTheTerrestrialPage() {
    win32::test::OnNextDialog([this](HWND sheet) {
      sheet_ = win32::test::Text(sheet);
      // The user goes to the terrestrial tab; a page's window is made when it is first shown.
      for (int tab = 0; !win32::test::FindChild(sheet, kTerStartScanId) && ::SendMessage(sheet, PSM_SETCURSEL, tab, 0); ++tab)
        mfc::test::Pump();
      CWnd* page = CWnd::FromHandle(::GetParent(win32::test::FindChild(sheet, kTerStartScanId)));
      ASSERT_NE(page, nullptr);
      mfc::test::Click(page, kTerByFrequencyId);
      ::SetDlgItemTextA(page->m_hWnd, kTerStartFrequencyId, "474000");
      ::SetDlgItemTextA(page->m_hWnd, kTerEndFrequencyId, "618000");
      // 8 MHz steps: the band's three carriers without probing every megahertz.
      win32::test::ChooseEntry(::GetDlgItem(page->m_hWnd, kTerBandwidthId), 3);
      mfc::test::Pump();
      mfc::test::OnNextDialog([this](CDialog* progress) {
        const uint64_t startMs = win32::ClockMs();
        while (mfc::test::Text(progress, kScanButtonId) != "OK" && win32::ClockMs() - startMs < 600000) Step();
        mfc::test::OnNextDialog([this](CDialog* summary) {
          summary_ = mfc::test::Text(summary, kScanSummaryTextId);
          mfc::test::Click(summary, IDOK);
        });
        mfc::test::Click(progress, kScanButtonId);
      });
      mfc::test::Click(page, kTerStartScanId);
      ::SendMessage(sheet, WM_COMMAND, IDOK, 0);
    });
  }

  std::string error_, sheet_ = "none", summary_ = "none";
};

TEST_F(FirstStartAirThreadedTest, TheScanSheetComesFirstAndTheNextStartPlaysWhatItFound) {
  const Names valley = {"Valley One", "Valley Two", "Valley Radio", "Valley Sport", "Valley Kids", "Hill Local"};
  {
    ScanOnTheTerrestrialPage();
    CViewerApp app;
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(sheet_, "Channel Scan");
    EXPECT_EQ(summary_, "5 TV, 1 Radio");
    EXPECT_EQ(NamesOf(frame->GetTerrestrialList()), valley);
    EXPECT_STREQ(frame->GetCurrentProgram()->name, "Valley One");
    frame->PostMessage(WM_CLOSE);
    EXPECT_EQ(app.Run(), 0);
  }
  apptest::DropLeftQuit();
  {
    win32::test::OnNextDialog([this](HWND dialog) {
      sheet_ = "again: " + win32::test::Text(dialog);
      ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CViewerApp app;
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(sheet_, "Channel Scan") << "the second start opens no sheet";
    win32::ClearModalScripts();
    EXPECT_EQ(NamesOf(frame->GetTerrestrialList()), valley);
    // The start-up play's wait, then the receiver's channel change on its own threads.
    for (int step = 0; step < 800 && frame->GetDeviceState(FALSE, -1) != 1; ++step) Step();
    EXPECT_EQ(frame->GetDeviceState(FALSE, -1), 1);
    GraphProgram* playing = frame->GetDeviceManager()->GetCurrentProgram(-1);
    ASSERT_NE(playing, nullptr);
    EXPECT_STREQ(reinterpret_cast<const ProgramRecord*>(playing)->name, "Valley One");
    frame->PostMessage(WM_CLOSE);
    EXPECT_EQ(app.Run(), 0);
  }
}

}  // namespace
