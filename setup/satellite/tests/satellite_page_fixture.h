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

class SatellitePageTest : public apptest::StatusMonitorTest {
 protected:
  void SetUp() override {
    StatusMonitorTest::SetUp();
    win32::RegisterControlClasses();
    home_.Write("Language/English.txt", "Dialog12=Satellite Setup\n");
    home_.Write("satellite.dll", ResourceFile("satellite.dll"));
    devices_.receiverTypes = {8, 1, 2};
    devices_.receiverNames = {"Sarno Hybrid T/QAM", "Sarno Sat S2", "Sarno Sat CI"};
    frame_.m_pDeviceManager = &devices_;
    frame_.m_strInstallPath = "C:";
    app_.m_pMainWnd = &frame_;
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
  }
  void TearDown() override {
    Close();
    app_.m_pMainWnd = nullptr;
    win32::ClearModalScripts();
    frame_.m_pDeviceManager = nullptr;
    StatusMonitorTest::TearDown();
  }
  bool Open() {
    if (sheet_.GetPageIndex(&page_) < 0) sheet_.AddPage(&page_);
    if (!sheet_.Create(&frame_)) return false;
    frame_.m_pSatelliteSetupPage = &page_;
    mfc::test::Pump();
    return page_.GetSafeHwnd() != nullptr;
  }
  void Close() {
    frame_.m_pSatelliteSetupPage = nullptr;
    if (sheet_.GetSafeHwnd()) sheet_.DestroyWindow();
    mfc::test::Pump();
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
  std::vector<std::string> ComboEntries(int id) {
    std::vector<std::string> out;
    HWND combo = ::GetDlgItem(page_.m_hWnd, id);
    const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[256] = {};
      ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  }

  CWinApp app_{"satellite_tests"};
  scantest::PageDevices devices_;
  CPropertySheet sheet_{"Channel Scan"};
  CPageSatelliteSetup page_;
};

}  // namespace sattest
