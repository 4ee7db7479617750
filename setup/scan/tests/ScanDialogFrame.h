// The frame the scan dialogs take from the application's main window, over a
// device manager that notes what the dialogs ask of it and holds a scan that
// waits on its start event on device 1; the program's templates and a
// language file with texts of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DialogHome.h"
#include "RecordingDeviceManager.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "devices/DeviceStates.h"
#include "mfc/app.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"
#include "scan/ScanProgressDlg.h"
#include "win32/controls.h"
#include "win32/handle.h"
#include "win32/scripted.h"
#include "win32/sync.h"

namespace scantest {

// Every row of the progress dialog, labels and values.
constexpr int kScanRowIds[] = {kScanSatelliteLabelId, kScanSatelliteId,    kScanFrequencyLabelId,    kScanFrequencyId,
                               kScanRateLabelId,      kScanRateId,         kScanPolarisationLabelId, kScanPolarisationId,
                               kScanCarrierLabelId,   kScanCarrierId,      kScanFoundDetailId,       kScanFoundLineId};

class ScanDialogDevices : public apptest::RecordingDeviceManager {
 public:
  static constexpr int kScanner = 1;
  ScanDialogDevices() {
    startEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    states[kScanner] = kStateScanning;
  }
  ~ScanDialogDevices() override { CloseHandle(startEvent); }
  HANDLE GetScanEvent() const override { return hasEvent ? startEvent : nullptr; }
  int GetScanningDevice() const override { return kScanner; }
  bool Started() const { return WaitForSingleObject(startEvent, 0) == WAIT_OBJECT_0; }

  HANDLE startEvent;
  bool hasEvent = true;
};

class ScanDialogFrame : public CMainFrame {
 public:
  explicit ScanDialogFrame(CDeviceManager* devices) {
    m_pDeviceManager = devices;
    m_strInstallPath = "C:";
  }
  ~ScanDialogFrame() override {
    m_pDeviceManager = nullptr;
    for (ProgramNode** list : {&m_pTerrestrialList, &m_pFavoriteList}) {
      FreeProgramList(*list);
      *list = nullptr;
    }
  }
};

class ScanDialogTest : public apptest::DialogHomeTest {
 protected:
  ScanDialogTest() : DialogHomeTest("scan_tests") {}
  void SetUp() override {
    home_.Write("List/.keep", "");
    SetUpDialogs(&frame_,
                 "Dialog23=Progress of the scan\nString176=Searching\nString177=Analog search\nString160=Radio\n"
                 "String161=Channel:\nString162=Found\nString163=Bandwidth:\nString180=Country:\n");
  }
  void TearDown() override {
    DialogHomeTest::TearDown();
    mfc::test::Pump();
  }
  void WriteLanguage(const std::string& text) { home_.Write("Language/English.txt", text); }
  // Runs the dialog modally with script at its first idle; the dialog's result.
  static INT_PTR Run(CDialog& dialog, std::function<void(CDialog*)> script) {
    mfc::test::OnNextDialog(std::move(script));
    return dialog.DoModal();
  }
  static bool Open(CDialog* dialog) { return ::IsWindow(dialog->m_hWnd) && ::IsWindowVisible(dialog->m_hWnd); }
  static std::string Caption(CDialog* dialog) {
    char text[128] = {};
    ::GetWindowTextA(dialog->m_hWnd, text, sizeof text);
    return text;
  }

  ScanDialogDevices devices_;
  ScanDialogFrame frame_{&devices_};
};

// The same with the frame on a window of its own, so that scan messages can be sent to it.
class ScanDialogWindowTest : public ScanDialogTest {
 protected:
  void SetUp() override {
    ScanDialogTest::SetUp();
    HWND window = ::CreateWindowExA(0, AfxRegisterWndClass(0), "frame", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(frame_.SubclassWindow(window));
    frame_.CreateProgramListFile();
  }
  void TearDown() override {
    if (HWND window = frame_.UnsubclassWindow()) ::DestroyWindow(window);
    ScanDialogTest::TearDown();
  }
};

}  // namespace scantest
