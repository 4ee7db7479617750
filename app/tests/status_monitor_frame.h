// A frame for the status-monitor tests: a window of its own with the
// on-screen texts (its start-up never runs), a device manager that answers
// the signal and CI queries from a script and notes which threads asked, and
// the panel and the CI sheet noted instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "language_file.h"
#include "ResourceHome.h"
#include "popup_window.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "drivers/sdk_command.h"

namespace apptest {

class MonitorDeviceManager : public RecordingDeviceManager {
 public:
  struct Signal {
    int strength = 0;
    int quality = 0;
    BYTE locked = 0;
  };
  Signal signals[kDevices];
  int types[kDevices] = {};    // 0: the common deviceType
  int classes[kDevices] = {};  // 0: the common deviceClass
  int playbackDevice = -1;
  int ciStatus = 0, ciMenuState = 0;
  uint32_t ciMenuCount = 0;    // what GetCiMenu writes as the record's menu count
  bool ciRecordZeroed = false; // the record GetCiMenu got was all zeros

  int GetSignalStatus(int* strength, int* quality, BYTE* locked, int index) override {
    Seen();
    Log("GetSignalStatus", index);
    const Signal& s = signals[Resolve(index)];
    *strength = s.strength, *quality = s.quality, *locked = s.locked;
    return 1;
  }
  int TuneProgram(Program* program, int index) override { return Log("TuneProgram", Number(program), index), 1; }
  void ShowVideo(BOOL show) override { Log("ShowVideo", show); }
  int GetDeviceType(int index) const override {
    Seen();
    const int t = types[Resolve(index)];
    return t ? t : deviceType;
  }
  int GetDeviceClass(int index) const override {
    const int c = classes[Resolve(index)];
    return c ? c : deviceClass;
  }
  int GetDeviceState(int index) const override {
    Seen();
    return RecordingDeviceManager::GetDeviceState(index);
  }
  int GetPlaybackDeviceIndex() const override { return playbackDevice; }
  int GetCiStatus(int* status, int* menuState, int index) override {
    Seen();
    Log("GetCiStatus", index);
    *status = ciStatus, *menuState = ciMenuState;
    return 1;
  }
  int GetCiMenu(BYTE* record, int* value, int index) override {
    Log("GetCiMenu", index);
    constexpr size_t kRecord = offsetof(kxsdk::CiMenuBlock, extra);
    ciRecordZeroed = true;
    for (size_t i = 0; i < kRecord; ++i) ciRecordZeroed = ciRecordZeroed && record[i] == 0;
    std::memcpy(record + offsetof(kxsdk::CiMenuBlock, itemCount), &ciMenuCount, sizeof ciMenuCount);
    *value = 0;
    return 1;
  }

  // The threads that asked the device state, type, signal or CI.
  std::vector<DWORD> QueryThreads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }
  size_t Count(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return CallsOf(prefix).size();
  }

 private:
  void Seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.push_back(GetCurrentThreadId());
  }
  mutable std::mutex mutex_;
  mutable std::vector<DWORD> threads_;
};

class MonitorFrame : public CMainFrame {
 public:
  using CMainFrame::CreateOsdWindows;
  using CMainFrame::JoinMonitorThread;
  void WaitMs(DWORD ms) override { waits.push_back(ms); }
  void RunCiMenuSheet() override {
    ++sheetsRun;
    camClosesSetupAtSheet = m_bCamClosesSetup;
  }
  void ShowCamOnPanel(BOOL present) override { cam.push_back(present); }
  void ShowSignalLevelsOnPanel(int strength, int quality) override { levels.push_back({strength, quality}); }

  struct Levels {
    int strength, quality;
  };
  std::vector<DWORD> waits;
  int sheetsRun = 0;
  BOOL camClosesSetupAtSheet = FALSE;
  std::vector<BOOL> cam;
  std::vector<Levels> levels;
};

class StatusMonitorTest : public ResourceHomeTest {
 protected:
  void SetUp() override {
    ResourceHomeTest::SetUp();
    DropLeftQuit();
    languageFile_.Use(home_, "String198=No signal\r\nString199=Weak signal\r\n");
    ASSERT_TRUE(AttachPopupWindow(frame_));
    frame_.m_pDeviceManager = &devices_;
    frame_.CreateOsdWindows();
    devices_.states[0] = 1;
    devices_.playModes[0] = 1;
  }
  void TearDown() override {
    frame_.JoinMonitorThread(INFINITE);
    frame_.m_pDeviceManager = nullptr;
    DetachPopupWindow(frame_);
  }
  // The no-signal / weak-signal text on screen; empty while it is hidden.
  std::string SignalText() const {
    const CSkOSD& osd = frame_.m_osd[CMainFrame::kOsdSignal];
    return osd.GetSafeHwnd() && osd.IsWindowVisible() ? static_cast<LPCSTR>(osd.GetText()) : "";
  }

  MonitorDeviceManager devices_;
  MonitorFrame frame_;
  TestLanguage languageFile_;
};

}  // namespace apptest
