// A frame with a window and no start-up for the record-command tests: the
// recording start and end, the waits and the status dialog are noted among the
// device calls instead of run, so that the command's steps show in order.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "TimerFrame.h"
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "popup_window.h"
#include "mfc/app.h"
#include "mfc/ui_test.h"
#include "win32/clock.h"
#include "win32/commctrl.h"
#include "win32/controls.h"
#include "win32/scripted.h"

namespace apptest {

// The timer tests' frame, whose waits and stops are noted as well.
class RecordCommandFrame : public TimerFrame {
 public:
  using CMainFrame::BeginClose;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SHOW_COMMAND_OSD) return Note("Osd(" + Num(int(wParam)) + ")"), 0;
    if (message == WM_COMMAND && LOWORD(wParam) == ID_STOP) return Note("Stop()"), 0;
    return TimerFrame::WindowProc(message, wParam, lParam);
  }

  // The recording's start leaves the current device in stateAfterBegin (1: it failed).
  void BeginRecording() override {
    Note("BeginRecording()");
    if (devices) devices->State(-1) = stateAfterBegin;
  }
  void FinishRecording(int device) override {
    Note("FinishRecording(" + Num(device) + ")");
    if (devices) devices->State(device) = 1;
  }
  void RunRecordLengthDialog(int device) override {
    Note("LengthDialog(" + Num(device) + ")");
    CMainFrame::RunRecordLengthDialog(device);
  }
  void RunRecordStatusDialog(int device) override {
    Note("StatusDialog(" + Num(device) + ")");
    if (realStatusDialog) CMainFrame::RunRecordStatusDialog(device);
  }
  BOOL GetDiskSpace(const char*, ULONGLONG* total, ULONGLONG* free) override {
    *total = freeBytes * 2;
    *free = freeBytes;
    return TRUE;
  }
  void StartDiscWriterThread() override { Note("StartDiscWriterThread()"); }
  BOOL PlayRecordedFile(const char* path) override {
    Note(std::string("PlayRecordedFile(") + path + ")");
    return playResult;
  }

  int stateAfterBegin = 4;
  bool realStatusDialog = false;
  ULONGLONG freeBytes = 0;  // of the set-up page's folder
  BOOL playResult = TRUE;
};

class RecordCommandTest : public TimerFrameTest<RecordCommandFrame> {
 protected:
  void SetUp() override {
    DropLeftQuit();  // a frame closed by an earlier test of this program left its WM_QUIT
    ResourceHomeTest::SetUp();
    win32::UseVirtualClock(true);
    win32::RegisterControlClasses();
    InitCommonControls();
    languageFile_.Use(home_, "Dialog29=Recording Status\nDialog30=Set Record length\nDialog11=Record Schedule\n"
                             "Dialog17=Recording Setup\nDialog18=Record List\nString151=Hide Details\n"
                             "String152=Show Details\nString203=No disc space\n");
    auto* frame = new RecordCommandFrame;
    app_.m_pMainWnd = frame;
    OpenTimerFrame(frame);
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
  }
  void TearDown() override {
    win32::ClearModalScripts();
    Close();
    app_.m_pMainWnd = nullptr;  // gone with the frame's window already
    DropLeftQuit();
  }
  // The frame's own steps and the device calls of the command's concern, in order.
  std::vector<std::string> Steps() const {
    return devices_.CallsOfAny({"Osd(", "BeginRecording(", "LengthDialog(", "StatusDialog(", "Wait(",
                                "FinishRecording(", "StopAndReturnToLive(", "StartDiscWriterThread(",
                                "PlayRecordedFile(", "Stop("});
  }

  CWinApp app_{"app_tests"};
};

}  // namespace apptest
