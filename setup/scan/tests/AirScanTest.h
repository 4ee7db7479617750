// A started frame over the default home's simulated air for the scans'
// tests: the streams the scans lock on are made before the virtual clock
// runs, and the user answers the scan's progress and summary dialogs.
#pragma once

#include <initializer_list>
#include <string>

#include "FrameHome.h"
#include "app/MainFrame.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "sarn/clock_step.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanSummaryDlg.h"
#include "win32/clock.h"

namespace scantest {

class AirScanTest : public apptest::StartedFrameTest {
 protected:
  void TearDown() override {
    StartedAppTest::TearDown();
    win32::UseVirtualClock(false);
  }
  // The streams the scans lock on, made before the clock runs: their making is no part of a scan.
  CMainFrame* StartOnTheAir(std::initializer_list<const char*> muxes) {
    auto air = drivers::InstalledHardware();
    EXPECT_NE(air, nullptr);
    if (!air) return nullptr;
    for (const char* name : muxes) {
      std::string path, error;
      EXPECT_TRUE(drivers::CachedTransportStream(air->multiplexes.at(name), drivers::AirCacheFolder(), &path, &error))
          << error;
    }
    win32::UseVirtualClock(true);
    CMainFrame* frame = Start();
    EXPECT_TRUE(frame && frame->GetDeviceManager());
    return frame && frame->GetDeviceManager() ? frame : nullptr;
  }
  // The user waits on the progress dialog until the scan has ended, presses
  // its OK, and then the summary's. What both showed last is kept.
  void AnswerScanDialogs() {
    mfc::test::OnNextDialog([this](CDialog* progress) {
      const uint64_t startMs = win32::ClockMs();
      while (mfc::test::Text(progress, kScanButtonId) != "OK" && win32::ClockMs() - startMs < 600000)
        sarn::test::StepClockPumping(10, [] { mfc::test::Pump(); });
      satellite_ = mfc::test::Text(progress, kScanSatelliteId);
      mfc::test::OnNextDialog([this](CDialog* dialog) {
        summary_ = mfc::test::Text(dialog, kScanSummaryTextId);
        mfc::test::Click(dialog, IDOK);
      });
      mfc::test::Click(progress, kScanButtonId);
    });
  }
  std::string summary_;
  std::string satellite_;  // the progress dialog's satellite row
};

}  // namespace scantest
