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
#include "frame_window.h"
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

class TimeShiftFrame : public NotingFrame<> {
 public:
  explicit TimeShiftFrame(TimeShiftDeviceManager* devices) : NotingFrame(devices) {
    m_pControlPanel = new CControlPanel(this, nullptr);
  }
  ~TimeShiftFrame() override {
    delete m_pControlPanel;
    m_pControlPanel = nullptr;
  }
  void OnSubTitle() override { Note("SubTitle()"); }
  void CheckRecordDisk() override { Note("CheckRecordDisk()"); }
  using CMainFrame::OnPause;
};

class TimeShiftTest : public OwnFrameTest<TimeShiftFrame> {
 protected:
  void SetUp() override {
    ResourceHomeTest::SetUp();
    languageFile_.Use(home_, "String153=Fast forward or backward ended.\n");
    win32::UseVirtualClock(true);
  }
  void TearDown() override {
    OwnFrameTest::TearDown();
    win32::UseVirtualClock(false);
  }
  // A fresh frame over a fresh device manager whose current device 0 (the main one) is in
  // the state and play mode given; the frame's settings as a new home has them.
  TimeShiftFrame* Open(int state, int playMode = kPlayLiveTv) {
    Close();
    devicesOwned_ = std::make_unique<TimeShiftDeviceManager>();
    devices_ = devicesOwned_.get();
    devices_->states[0] = state;
    devices_->playModes[0] = playMode;
    frame_ = OpenFrameWindow(new TimeShiftFrame(devices_), devices_, &window_);
    if (!frame_) return nullptr;
    frame_->m_strInstallPath = "C:";
    frame_->m_currentProgram.kind = kSourceTerrestrial;
    devices_->calls.clear();
    return frame_;
  }
  std::vector<std::string> Only(const std::set<std::string>& prefixes) const { return devices_->CallsOfAny(prefixes); }
  // The on-screen message line now; empty when it is not shown.
  std::string Message() const {
    const CSkOSD& line = frame_->m_osd[CMainFrame::kOsdMessage];
    return line.GetSafeHwnd() ? std::string(static_cast<LPCSTR>(line.GetText())) : std::string();
  }

  std::unique_ptr<TimeShiftDeviceManager> devicesOwned_;
  TimeShiftDeviceManager* devices_ = nullptr;  // the one of the frame opened last
};

}  // namespace apptest
