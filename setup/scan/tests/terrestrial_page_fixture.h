// The terrestrial page in a modeless sheet over a frame of its own window: the
// frame's device manager lists the receivers a test gives and notes what the
// page asks of it (the receiver assignment, the scan kind and the items).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "devices/ScanItem.h"
#include "mfc/app.h"
#include "mfc/propsheet.h"
#include "mfc/ui_test.h"
#include "scan/TerrestrialSetupPage.h"
#include "status_monitor_frame.h"
#include "win32/controls.h"
#include "win32/ctl_test.h"
#include "win32/scripted.h"

namespace scantest {

// The texts of a combo box's entries, in order.
inline std::vector<std::string> ComboEntries(HWND combo) {
  std::vector<std::string> out;
  const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.emplace_back(text);
  }
  return out;
}

class PageDevices : public apptest::MonitorDeviceManager {
 public:
  // One receiver per entry, by device index: its type bit and its name.
  std::vector<int> receiverTypes = {8};
  std::vector<std::string> receiverNames = {"Sarno Hybrid T/QAM"};
  int tunerInputs = 0;  // GetTunerInputCount of every receiver
  // The items of the last scan started: frequency and bandwidth; and its kind.
  std::vector<std::pair<int, int>> scannedItems;
  int scannedKind = -1;

  int GetLastDeviceIndex() const override { return static_cast<int>(receiverTypes.size()); }
  int GetDeviceType(int index) const override {
    if (index < 0) index = current;
    return index >= 0 && index < static_cast<int>(receiverTypes.size()) ? receiverTypes[index] : 0;
  }
  BOOL GetDeviceInfo(kxsdk::DeviceInfo* info, int index) override {
    if (index < 0 || index >= static_cast<int>(receiverNames.size())) return FALSE;
    std::strncpy(info->name, receiverNames[index].c_str(), sizeof info->name - 1);
    return TRUE;
  }
  int GetTunerInputCount(int) const override { return tunerInputs; }
  int GetCurrentTunerInput(int) const override { return -1; }
  int AssignDeviceInput(int input, int value, int index, int type) override {
    Log("AssignDeviceInput", input, value, index, type);
    return 0;
  }
  BOOL ReplaceTunerRecord(int kind, int index) override {
    Log("ReplaceTunerRecord", kind, index);
    return FALSE;
  }
  void StartScan(const int32_t*, ScanItem* list) override {
    scannedKind = GetScanKind();
    scannedItems.clear();
    for (const ScanItem* item = list; item; item = item->next) scannedItems.emplace_back(item->frequency, item->symbolRate);
  }
};

// A scan page in a modeless Channel Scan sheet over a frame of its own window,
// on the receivers a test gives; the frame's slot points to the page while it
// is open. texts: the home's language file.
template <class Page, Page* CMainFrame::*Slot>
class ScanPageTest : public apptest::StatusMonitorTest {
 protected:
  ScanPageTest(const char* program, const char* texts) : app_(program), texts_(texts) {}
  void SetUp() override {
    StatusMonitorTest::SetUp();
    win32::RegisterControlClasses();
    home_.Write("Language/English.txt", texts_);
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
  // The page in the sheet, shown; false when the sheet could not be made.
  bool Open() {
    if (sheet_.GetPageIndex(&page_) < 0) sheet_.AddPage(&page_);
    if (!sheet_.Create(&frame_)) return false;
    frame_.*Slot = &page_;
    mfc::test::Pump();
    return page_.GetSafeHwnd() != nullptr;
  }
  void Close() {
    frame_.*Slot = nullptr;
    if (sheet_.GetSafeHwnd()) sheet_.DestroyWindow();
    mfc::test::Pump();
  }

  CWinApp app_;
  PageDevices devices_;
  CPropertySheet sheet_{"Channel Scan"};
  Page page_;

 private:
  std::string texts_;
};

class TerrestrialPageTest : public ScanPageTest<CPageTerrestrialSetup, &CMainFrame::m_pTerrestrialSetupPage> {
 protected:
  TerrestrialPageTest()
      : ScanPageTest("scan_tests",
                     "Dialog14=Terrestrial\nString79=Nothing to scan\nString142=Channel\nString143=Frequency\n"
                     "String144=Bandwidth\nString145=Result\nString160=Radio\nString93=Stop the recording?\n") {}
  HWND Control(int id) { return ::GetDlgItem(page_.m_hWnd, id); }
  std::vector<std::string> ComboEntries(int id) { return scantest::ComboEntries(Control(id)); }
  void SetComboSelection(int id, int index) { ::SendMessage(Control(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  // The channel list's rows: each row's texts of columns 1 to 4 and its check.
  struct Row {
    std::string name, frequency, bandwidth, result;
    bool checked;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> Rows() {
    std::vector<Row> out;
    HWND list = Control(kTerChannelListId);
    const int count = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    auto text = [list](int row, int column) {
      char buffer[256] = {};
      LVITEM item{};
      item.iSubItem = column;
      item.pszText = buffer;
      item.cchTextMax = sizeof buffer;
      ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      return std::string(buffer);
    };
    for (int row = 0; row < count; ++row) {
      const UINT state = static_cast<UINT>(::SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
      out.push_back({text(row, 1), text(row, 2), text(row, 3), text(row, 4), ((state >> 12) - 1) == 1});
    }
    return out;
  }
  // Chooses a combo entry as the user does, through its dropped list.
  void Choose(int id, int index) {
    win32::test::ChooseEntry(page_.GetDlgItem(id)->m_hWnd, index);
    mfc::test::Pump();
  }

};

}  // namespace scantest
