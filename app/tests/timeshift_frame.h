// A frame with its window (no start-up) and a windowless control panel for
// the time-shift and trick-play commands, on a recording device manager whose
// time-shift steps move the device state as the receiver's graph moves it.
// The frame's waits, the Pause of a file and the SubTitle command are noted
// among the device calls ("frame.Name(args)"); the clock is virtual.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "devices/DeviceStates.h"
#include "mfc/ui_test.h"
#include "panels/ControlPanel.h"
#include "win32/clock.h"
#include "win32/window.h"

namespace apptest {

class TimeShiftDeviceManager : public RecordingDeviceManager {
 public:
  int shiftResult = 1;  // ControlTimeShift: 0 refuses (no room for a ring), the state stays
  int analogFlags = 0;  // GetFlags: bit 0 analog recording, bit 1 analog time shift
  int h264 = 0;         // IsH264Decoder
  BOOL captureRecord = FALSE;  // FindAnalogCaptureRecord's found
  std::string timeShiftFolder;

  // 1 starts the ring paused, 7 pauses, 6 runs on, 2 ends it: the graph's own steps.
  int ControlTimeShift(int operation, int index) override {
    Log("ControlTimeShift", operation, index);
    if (!shiftResult) return 0;
    switch (operation) {
      case 1: case 7: State(index) = kStateTimeShiftPaused; break;
      case 6: State(index) = kStateTimeShiftPlaying; break;
      case 2: State(index) = kStateLive; break;
      default: return 0;
    }
    return 1;
  }
  void StartFastForward(int index) override { Log("StartFastForward", index); }
  void StartFastBackward(int index) override { Log("StartFastBackward", index); }
  void SetPlaybackRate(int rate, int index) override { Log("SetPlaybackRate", rate, index); }
  void SetTimeShiftFolder(const char* path) override {
    timeShiftFolder = path;
    Note("SetTimeShiftFolder");
  }
  void SetAnalogTimeShiftOptionsAll(int a, int b) override { Log("SetAnalogTimeShiftOptionsAll", a, b); }
  void SetAudioSourceIndex(int value, int index) override { Log("SetAudioSourceIndex", value, index); }
  int GetFlags() const override { return analogFlags; }
  int IsH264Decoder(int) const override { return h264; }
  CaptureRecordSlot FindAnalogCaptureRecord() const override { return {0, captureRecord}; }
};

class TimeShiftFrame : public CMainFrame {
 public:
  explicit TimeShiftFrame(TimeShiftDeviceManager* devices) : devices_(devices) {
    m_pControlPanel = new CControlPanel(this, nullptr);
  }
  ~TimeShiftFrame() override {
    delete m_pControlPanel;
    m_pControlPanel = nullptr;
  }
  // Only the frame's own window: the start-up would open the receivers.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return CFrameWnd::OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    return CMainFrame::WindowProc(message, wParam, lParam);
  }
  void OnSubTitle() override { Note("SubTitle()"); }
  void CheckRecordDisk() override { Note("CheckRecordDisk()"); }
  using CMainFrame::OnPause;

 protected:
  void WaitMs(DWORD ms) override { Note("Wait(" + std::to_string(ms) + ")"); }

 private:
  void Note(const std::string& what) { devices_->Note("frame." + what); }
  TimeShiftDeviceManager* devices_;
};

class TimeShiftTest : public ResourceHomeTest {
 protected:
  void SetUp() override {
    ResourceHomeTest::SetUp();
    home_.Write("Language/English.txt", "String153=Fast forward or backward ended.\n");
    savedLanguage_ = g_strLanguageFile;
    g_strLanguageFile = "C:\\Language\\English.txt";
    win32::UseVirtualClock(true);
  }
  void TearDown() override {
    Close();
    g_strLanguageFile = savedLanguage_;
    win32::UseVirtualClock(false);
  }
  void Close() {
    if (frame_ && ::IsWindow(window_)) {
      frame_->m_pDeviceManager = nullptr;
      frame_->m_bExitInProgress = TRUE;
      frame_->DestroyWindow();
    }
    frame_ = nullptr;
    mfc::test::Pump();
  }
  // A fresh frame over a fresh device manager whose current device 0 (the main one) is in
  // the state and play mode given; the frame's settings as a new home has them.
  TimeShiftFrame* Open(int state, int playMode = kPlayLiveTv) {
    Close();
    devicesOwned_ = std::make_unique<TimeShiftDeviceManager>();
    devices_ = devicesOwned_.get();
    devices_->states[0] = state;
    devices_->playModes[0] = playMode;
    frame_ = new TimeShiftFrame(devices_);
    CMainFrame::RegisterWindowClass();
    if (!frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) return nullptr;
    window_ = frame_->m_hWnd;
    frame_->m_pDeviceManager = devices_;
    frame_->m_bDeviceManagerReady = TRUE;
    frame_->m_strInstallPath = "C:";
    frame_->m_currentProgram.kind = kSourceTerrestrial;
    devices_->calls.clear();
    return frame_;
  }
  std::vector<std::string> Only(const std::set<std::string>& prefixes) const { return devices_->CallsOfAny(prefixes); }
  // Whether the frame's window has the timer (taking it away).
  bool HadTimer(UINT_PTR id) const { return ::KillTimer(window_, id) != FALSE; }
  // The on-screen message line now; empty when it is not shown.
  std::string Message() const {
    const CSkOSD& line = frame_->m_osd[CMainFrame::kOsdMessage];
    return line.GetSafeHwnd() ? std::string(static_cast<LPCSTR>(line.GetText())) : std::string();
  }
  std::string StatusText() const { return static_cast<LPCSTR>(frame_->m_osd[CMainFrame::kOsdStatus].GetText()); }

  std::unique_ptr<TimeShiftDeviceManager> devicesOwned_;
  TimeShiftDeviceManager* devices_ = nullptr;  // the one of the frame opened last
  TimeShiftFrame* frame_ = nullptr;
  HWND window_ = nullptr;
  CString savedLanguage_;
};

}  // namespace apptest
