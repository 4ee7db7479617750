// A frame with a window and no start-up for the timer tests: window timers run
// on the virtual clock, the device manager is the recording fake, and the frame
// operations of other work are noted among its calls instead of run.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "mfc/ui_test.h"
#include "win32/clock.h"
#include "win32/commctrl.h"

namespace apptest {

class TimerFrame : public CMainFrame {
 public:
  using CMainFrame::KillFrameTimers;
  using CMainFrame::OnTimer;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return CFrameWnd::OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    return CMainFrame::WindowProc(message, wParam, lParam);
  }
  void Note(const std::string& step) const { if (devices) devices->Note(step); }
  static std::string Num(int n) { return std::to_string(n); }

  void PlayChannel(ProgramRecord* record) override {
    if (realPlay) return CMainFrame::PlayChannel(record);
    Note("PlayChannel(" + Num(record ? record->number : -1) + ") startup slot " + Num(int(m_uTimerStartupPlay)));
  }
  void StopAndReturnToLive() override { Note("StopAndReturnToLive()"); }
  void StopDevice(int device) override { Note("StopDevice(" + Num(device) + ")"); }
  // A finished recording leaves the device live, as the recording end does.
  void FinishRecording(int device) override {
    Note("FinishRecording(" + Num(device) + ")");
    if (devices) devices->states[device] = 1;
  }
  void WaitMs(DWORD ms) override { Note("Wait(" + Num(int(ms)) + ")"); }
  void CheckRecordDisk() override { Note("CheckRecordDisk()"); }
  void UpdateInfoBanner() override { Note("UpdateInfoBanner() slot " + Num(int(m_uTimerInfoBanner))); }
  void ShowProgramInfoOsd() override { Note("ShowProgramInfoOsd()"); }
  void UpdateEpgRecord(int device) override { Note("UpdateEpgRecord(" + Num(device) + ")"); }
  BOOL TakeSnapshot(BOOL series) override {
    Note("TakeSnapshot(" + Num(series) + ") " + std::string(static_cast<LPCSTR>(m_strSeriesPictureName)));
    return TRUE;
  }

  RecordingDeviceManager* devices = nullptr;
  bool realPlay = false;  // the frame's own channel switch instead of the note
};

class FrameTimersTest : public ResourceHomeTest {
 protected:
  void SetUp() override {
    ResourceHomeTest::SetUp();
    win32::UseVirtualClock(true);
    InitCommonControls();  // the program's application object does it at start
    frame_ = new TimerFrame;
    frame_->devices = &devices_;
    CMainFrame::RegisterWindowClass();
    ASSERT_TRUE(frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    window_ = frame_->m_hWnd;
    frame_->m_pDeviceManager = &devices_;
    frame_->m_bDeviceManagerReady = TRUE;
    devices_.states[0] = 1;
    devices_.playModes[0] = 1;
  }
  void TearDown() override {
    if (frame_ && ::IsWindow(window_)) {
      frame_->KillFrameTimers();
      frame_->m_pDeviceManager = nullptr;
      frame_->m_bExitInProgress = TRUE;
      frame_->DestroyWindow();
    }
    mfc::test::Pump();
  }
  // The virtual clock on by ms in steps of step, each step's timers handled.
  static void Run(DWORD ms, DWORD step = 10) { mfc::test::AdvanceAndPump(ms, step); }

  RecordingDeviceManager devices_;
  TimerFrame* frame_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace apptest
