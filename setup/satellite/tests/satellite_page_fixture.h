// The satellite page in a modeless sheet over a frame of its own window, on
// the receivers a test gives; the home holds the program's satellite list.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "satellite/SatellitePanel.h"
#include "satellite/SatelliteSetupPage.h"
#include "terrestrial_page_fixture.h"

namespace sattest {

inline std::string ResourceFile(const char* name) {
  std::ifstream in(std::string(SARN_RESOURCE_DIR "/home/") + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SatellitePageTest : public scantest::ScanPageTest<CPageSatelliteSetup, &CMainFrame::m_pSatelliteSetupPage> {
 protected:
  SatellitePageTest() : ScanPageTest("satellite_tests", "Dialog12=Satellite Setup\n") {}
  void SetUp() override {
    ScanPageTest::SetUp();
    home_.Write("satellite.dll", ResourceFile("satellite.dll"));
    devices_.receiverTypes = {8, 1, 2};
    devices_.receiverNames = {"Sarno Hybrid T/QAM", "Sarno Sat S2", "Sarno Sat CI"};
  }
  void Ok() {
    sheet_.PressButton(PSBTN_OK);
    mfc::test::Pump();
  }
  // The mode whose panel shows; -1 none, -2 more than one.
  int ShownMode() const {
    int shown = -1;
    for (int mode = 0; mode < 5; ++mode) {
      CSatellitePanel* panel = page_.GetPanel(mode);
      if (panel && panel->GetSafeHwnd() && (panel->GetStyle() & WS_VISIBLE)) shown = shown == -1 ? mode : -2;
    }
    return shown;
  }
  HWND PanelControl(int mode, int id) const { return ::GetDlgItem(page_.GetPanel(mode)->m_hWnd, id); }
  std::string PanelText(int mode, int id) const {
    char text[256] = {};
    ::GetWindowTextA(PanelControl(mode, id), text, sizeof text);
    return text;
  }
  std::vector<std::string> ComboEntries(int id) { return scantest::ComboEntries(::GetDlgItem(page_.m_hWnd, id)); }

};

}  // namespace sattest
