// A frame for the device-message tests: the program's window class and the
// default home's skin (so the control panel is real), its five video and
// sub-play windows, a recording device manager, and the frame operations of
// other work (stops, the channel switch, the positioner dialogs, the close)
// noted among the device calls as "frame.Name(args)".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "popup_window.h"
#include "ResourceHome.h"
#include "WindowModesFrame.h"
#include "frame_window.h"
#include "message_boxes.h"
#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "app/resource.h"
#include "mfc/ui_test.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "skin/SkinButton.h"
#include "skin/SkinGroup.h"
#include "skin/SkinObject.h"
#include "skin/SkinSlider.h"
#include "win32/home.h"
#include "win32/scripted.h"
#include "win32/window.h"

namespace apptest {

class DeviceFrame : public NotingFrame<BareWindowsFrame> {
 public:
  explicit DeviceFrame(RecordingDeviceManager* devices) : NotingFrame(devices, false) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
      Note("SysClose");  // the test keeps its frame
      return 0;
    }
    if (message == WM_TIMER && wParam == TIMER_LOCK_RETRY) {
      KillTimer(TIMER_LOCK_RETRY);
      Note("LockRetryTimer");
      return 0;
    }
    return NotingFrame::WindowProc(message, wParam, lParam);
  }
  void StopDevice(int device) override { Note("StopDevice(" + std::to_string(device) + ")"); }
  void StopAndReturnToLive() override { Note("StopAndReturnToLive()"); }
  void PlayChannel(ProgramRecord* record) override { Note("PlayChannel(" + std::to_string(record->number) + ")"); }
  int RunLockFailDialog() override {
    Note("LockFailDialog(monitor " + std::to_string(m_bMonitorEnabled.load()) + ")");
    return lockChoice;
  }
  void RunDrivingMotorDialog(int distance, ProgramRecord*) override {
    Note("DrivingMotorDialog(" + std::to_string(distance) + ",monitor " + std::to_string(m_bMonitorEnabled.load()) +
         ")");
  }

  // The control panel's channel name, and its position slider (maximum, limit, position).
  std::string PanelName() const {
    CSkinObject* element = m_pControlPanel ? m_pControlPanel->GetSkinGroup()->FindObjectById(32800) : nullptr;
    CSkinButton* button = element ? element->GetButtonWindow() : nullptr;
    return button ? static_cast<LPCSTR>(button->GetCaption()) : "";
  }
  std::vector<int> PanelSlider() const {
    CSkinObject* element = m_pControlPanel ? m_pControlPanel->GetSkinGroup()->FindObjectById(32793) : nullptr;
    CSLDWND* slider = element ? element->GetSliderWindow() : nullptr;
    if (!slider) return {};
    int minimum = 0, maximum = 0;
    slider->GetRange(&minimum, &maximum);
    return {maximum, std::min(slider->GetLimit(), maximum), slider->GetPos()};  // no limit beyond the end
  }
  std::string Title() const {
    CString text;
    GetWindowText(text);
    return static_cast<LPCSTR>(text);
  }

  int lockChoice = -1;
};

class DeviceMessagesTest : public OwnFrameTest<DeviceFrame> {
 protected:
  void SetUp() override {
    DropLeftQuit();  // a frame closed by an earlier test of this program left its WM_QUIT
    ResourceHomeTest::SetUp();
    ASSERT_TRUE(win32::PopulateHome(home_.Path()));  // the default skin
    languageFile_.Use(home_, "String70=String70\n", "Keys.txt");
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
  }
  void TearDown() override {
    EXPECT_EQ(win32::PendingModalScripts(win32::kModalMessageBox), 0u) << "a question was not asked";
    win32::ClearModalScripts();
    OwnFrameTest::TearDown();  // the frame's windows go with it
  }
  // A shown frame with a control panel on the recording device manager, devices in the given states.
  DeviceFrame* Open(std::initializer_list<int> states = {1, 2, 2, 2, 2}) {
    int i = 0;
    for (int s : states) devices_.states[i++] = s;
    frame_ = new DeviceFrame(&devices_);
    CMainFrame::RegisterWindowClass();
    if (!frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) return nullptr;
    window_ = frame_->m_hWnd;
    frame_->m_strInstallPath = "C:";
    frame_->m_strSkin = "default";
    frame_->LoadSkins();
    frame_->m_pDeviceManager = &devices_;
    frame_->m_bDeviceManagerReady = TRUE;
    ShowFrame(frame_);
    mfc::test::Pump();
    devices_.calls.clear();
    return frame_;
  }
  // Answers the next message box.
  static void Answer(INT_PTR answer) {
    win32::QueueModalScript(win32::kModalMessageBox, [=](const win32::ModalShown&) { return answer; });
  }

  RecordingDeviceManager devices_;
};

// A record of a kind with a number and a name, as the device plays it.
inline ProgramRecord Played(int kind, int number, const char* name, const char* displayName = "") {
  ProgramRecord record{};
  record.kind = kind;
  record.number = number;
  record.tv = 1;
  std::snprintf(record.name, sizeof record.name, "%s", name);
  std::snprintf(record.displayName, sizeof record.displayName, "%s", displayName);
  return record;
}

inline GraphProgram* AsGraph(ProgramRecord* record) { return reinterpret_cast<GraphProgram*>(record); }

}  // namespace apptest
