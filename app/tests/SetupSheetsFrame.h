// A frame for the setup-sheet tests: its own window only, on a recording
// device manager whose receivers' type bits and last device index a test
// sets; a sheet the frame runs is noted (caption, tabs, the frame's page
// pointers) and answered by the test instead of waiting for the user.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "frame_window.h"
#include "mfc/propsheet.h"
#include "satellite/SatelliteSetupPage.h"
#include "scan/TerrestrialSetupPage.h"
#include "win32/scripted.h"

namespace apptest {

class SheetDeviceManager : public RecordingDeviceManager {
 public:
  DWORD typeBits = 0;
  int lastIndex = kDevices - 1;
  DWORD GetAllDeviceTypes() const override { return typeBits; }
  int GetLastDeviceIndex() const override { return lastIndex; }
};

// What a sheet showed when it ran.
struct SheetRun {
  std::string caption;
  std::vector<std::string> tabs;
  bool terrestrialPageSet = false;  // the frame's pointer was the sheet's page while it ran
  bool satellitePageSet = false;
};

class SheetFrame : public OwnWindowFrame {
 public:
  INT_PTR RunSetupSheetModal(CPropertySheet* sheet) override {
    SheetRun run;
    run.caption = sheet->m_psh.pszCaption ? sheet->m_psh.pszCaption : "";
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
      run.tabs.push_back(sheet->GetPageTitle(i).GetString());
      if (m_pTerrestrialSetupPage && sheet->GetPage(i) == m_pTerrestrialSetupPage)
        run.terrestrialPageSet = m_pChannelScanSheet == sheet;
      if (m_pSatelliteSetupPage && sheet->GetPage(i) == m_pSatelliteSetupPage)
        run.satellitePageSet = m_pChannelScanSheet == sheet;
    }
    runs.push_back(run);
    return whileOpen ? whileOpen(this) : IDCANCEL;
  }
  void ShowChannelOnPanel(int number, const char* name) override {
    panelTexts.push_back(std::to_string(number) + " " + (name ? name : ""));
    CMainFrame::ShowChannelOnPanel(number, name);
  }
  std::vector<SheetRun> runs;
  std::vector<std::string> panelTexts;  // what ShowChannelOnPanel was given
  std::function<INT_PTR(SheetFrame*)> whileOpen;  // what the user does while the sheet is open
};

class SetupSheetsTest : public OwnFrameTest<SheetFrame> {
 protected:
  void SetUp() override {
    ResourceHomeTest::SetUp();
    languageFile_.Use(home_, "Dialog14=Terrestrial Setup\nString194=Back to the window\nString195=Whole screen\n");
    frame_ = OpenFrameWindow(new SheetFrame, &devices_, &window_);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    OwnFrameTest::TearDown();
    win32::ClearModalScripts();
  }

  SheetDeviceManager devices_;
};

}  // namespace apptest
