// The switch panels on a page of their own over a frame with its own window:
// the page notes what the panels tell it, the frame's device manager lists
// the receivers a test gives, and the home holds a small satellite database.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "mfc/app.h"
#include "mfc/ui_test.h"
#include "satellite/SatellitePanel.h"
#include "scan/SetupMessages.h"
#include "terrestrial_page_fixture.h"
#include "win32/clock.h"
#include "win32/controls.h"
#include "win32/scripted.h"

namespace sattest {

// The page the panels sit on (the top window, as the sheet is): the lParam of
// every WM_SETUP_CHANGED, what it does on a Scan's (lParam 1), and the
// commands it gets.
class PanelPage : public CWnd {
 public:
  std::vector<LPARAM> changes;
  std::function<void()> onScan;
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(wParam);
    if (message != WM_SETUP_CHANGED) return CWnd::WindowProc(message, wParam, lParam);
    changes.push_back(lParam);
    if (lParam == 1 && onScan) onScan();
    return 0;
  }
};

// A panel class with its bars in reach.
template <class Panel>
class Exposed : public Panel {
 public:
  using Panel::Panel;
  using Panel::m_bars;
};

// "satellite.dll": groups of list-file names ("Astra_0192.lst"), no transponders.
inline std::string SatelliteFile(const std::vector<std::vector<std::string>>& groups) {
  std::string out;
  auto word = [&out](uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  auto field = [&out](const std::string& text) {
    std::string f = text.substr(0, 20);
    f.resize(20, '\0');
    out += f;
  };
  word(static_cast<uint32_t>(groups.size()));
  for (size_t g = 0; g < groups.size(); ++g) {
    field("Group " + std::to_string(g + 1));
    word(static_cast<uint32_t>(groups[g].size()));
    for (const std::string& satellite : groups[g]) {
      field(satellite);
      field("");
      word(0);
    }
  }
  return out;
}

// The database of most tests: the default satellite is not the first.
inline const std::vector<std::vector<std::string>>& HomeSatellites() {
  static const std::vector<std::vector<std::string>> groups = {{"Hotbird_0130.lst", "Astra_0192.lst"},
                                                               {"Eutelsat_0160.lst"}};
  return groups;
}

class PanelTest : public apptest::StatusMonitorTest {
 public:
  // A panel of the class on the page, created and shown; null when it could not be made.
  template <class Panel>
  Exposed<Panel>* Make() {
    auto panel = std::make_unique<Exposed<Panel>>(&page_);
    if (!panel->CreatePanel()) return nullptr;
    panel->ShowWindow(SW_SHOW);
    mfc::test::Pump();
    auto* made = panel.get();
    panel_ = std::move(panel);
    return made;
  }

 protected:
  void SetUp() override {
    win32::UseVirtualClock(true);
    StatusMonitorTest::SetUp();
    win32::RegisterControlClasses();
    devices_.receiverTypes = {1};
    devices_.receiverNames = {"Sarno Sat S2"};
    frame_.m_pDeviceManager = &devices_;
    frame_.m_strInstallPath = "C:";
    app_.m_pMainWnd = &frame_;
    home_.Write("satellite.dll", SatelliteFile(HomeSatellites()));
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
    ASSERT_TRUE(apptest::AttachPopupWindow(page_));
  }
  void TearDown() override {
    if (panel_ && panel_->GetSafeHwnd()) panel_->DestroyWindow();
    panel_.reset();
    apptest::DetachPopupWindow(page_);
    app_.m_pMainWnd = nullptr;
    win32::ClearModalScripts();
    frame_.m_pDeviceManager = nullptr;
    StatusMonitorTest::TearDown();
    win32::UseVirtualClock(false);
  }

  HWND Control(int id) const { return ::GetDlgItem(panel_->m_hWnd, id); }
  std::string Text(int id) const { return mfc::test::Text(panel_.get(), id); }
  bool Enabled(int id) const { return mfc::test::IsEnabled(panel_.get(), id); }
  bool Visible(int id) const { return mfc::test::IsVisible(panel_.get(), id); }
  std::vector<std::string> Entries(int id) const { return scantest::ComboEntries(Control(id)); }
  int Selection(int id) const { return static_cast<int>(::SendMessage(Control(id), CB_GETCURSEL, 0, 0)); }
  // Chooses a combo entry as the user does, through its dropped list.
  void Choose(int id, int index) {
    win32::test::ChooseEntry(Control(id), index);
    mfc::test::Pump();
  }
  void Click(int id) { mfc::test::Click(panel_.get(), id); }

  CWinApp app_{"satellite_tests"};
  scantest::PageDevices devices_;
  PanelPage page_;
  std::unique_ptr<CSatellitePanel> panel_;
};

// The controls of one section, as the tests name them.
struct SectionIds {
  int satellite, lnbType, lnb1, lnb2, power, scan;
};

// Each panel with its sections' controls and where their settings are kept.
struct PanelCase {
  const char* name;
  std::function<CSatellitePanel*(PanelTest*)> make;
  std::vector<SectionIds> sections;
  std::function<SatelliteLnbSetting&(CMainFrame&, int section)> setting;  // 0-based
  bool powerShown;  // the single LNB's own "ON" / "OFF"; the others a hidden "OFF" / "ON"
  int number;       // "Sat<number> Device"
  int device, deviceLabel, input;
};

template <class Panel>
std::function<CSatellitePanel*(PanelTest*)> Maker() {
  return [](PanelTest* test) -> CSatellitePanel* { return test->Make<Panel>(); };
}

inline std::vector<PanelCase> Panels() {
  return {
      {"single", Maker<CSingleLnbPanel>(), {{1376, 1375, 1377, 1378, 1380, 1379}},
       [](CMainFrame& f, int) -> SatelliteLnbSetting& { return f.m_satNoSwitch; }, true, 0, 2321, 2322, 2324},
      {"22kHz", Maker<CToneSwitchPanel>(),
       {{1297, 1295, 1386, 1387, 1457, 1269}, {1301, 1299, 1390, 1391, 1458, 1030}},
       // "22KHz Tone" keeps its keys in the frame's second place, "0KHz" in the first
       [](CMainFrame& f, int s) -> SatelliteLnbSetting& { return f.m_sat22k[1 - s]; }, false, 1, 2325, 2326, 2328},
      {"tone burst", Maker<CSimpleDiseqcPanel>(),
       {{1303, 1305, 1399, 1400, 1459, 1270}, {1307, 1309, 1401, 1403, 1460, 1271}},
       [](CMainFrame& f, int s) -> SatelliteLnbSetting& { return f.m_satSimpleDiseqc[s]; }, false, 2, 2338, 2337, 2340},
      {"DiSEqC 1.0", Maker<CDiseqc10Panel>(),
       {{1303, 1305, 1399, 1400, 1459, 1270},
        {1307, 1309, 1401, 1403, 1460, 1271},
        {1313, 1311, 1405, 1407, 1462, 1048},
        {1317, 1315, 1409, 1411, 1463, 1064}},
       [](CMainFrame& f, int s) -> SatelliteLnbSetting& { return f.m_satDiseqc10[s]; }, false, 3, 2330, 2329, 2332},
  };
}

}  // namespace sattest
