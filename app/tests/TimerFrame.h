// A frame with a window and no start-up for the timer tests: window timers run
// on the virtual clock, the device manager is the recording fake, and the frame
// operations of other work are noted among its calls instead of run.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "frame_window.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "mfc/ui_test.h"
#include "win32/clock.h"
#include "win32/commctrl.h"

namespace apptest {

class TimerFrame : public NotingFrame<> {
 public:
  using CMainFrame::OnTimer;

  TimerFrame() : NotingFrame(nullptr, true, "") {}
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
  void CheckRecordDisk() override { Note("CheckRecordDisk()"); }
  void UpdateInfoBanner() override { Note("UpdateInfoBanner() slot " + Num(int(m_uTimerInfoBanner))); }
  void ShowProgramInfoOsd() override { Note("ShowProgramInfoOsd()"); }
  void UpdateEpgRecord(int device) override { Note("UpdateEpgRecord(" + Num(device) + ")"); }
  BOOL TakeSnapshot(BOOL series) override {
    Note("TakeSnapshot(" + Num(series) + ") " + std::string(static_cast<LPCSTR>(m_strSeriesPictureName)));
    return TRUE;
  }

  bool realPlay = false;  // the frame's own channel switch instead of the note
};

// The frame on the device manager, device 0 live; its timers are stopped before it goes.
template <class Frame>
class TimerFrameTest : public OwnFrameTest<Frame> {
 protected:
  void OpenTimerFrame(Frame* frame) {
    frame->devices = &devices_;
    this->killTimersAtClose_ = true;
    this->frame_ = OpenFrameWindow(frame, &devices_, &this->window_);
    ASSERT_NE(this->frame_, nullptr);
    devices_.states[0] = 1;
    devices_.playModes[0] = 1;
  }

  RecordingDeviceManager devices_;
};

class FrameTimersTest : public TimerFrameTest<TimerFrame> {
 protected:
  void SetUp() override {
    ResourceHomeTest::SetUp();
    win32::UseVirtualClock(true);
    InitCommonControls();  // the program's application object does it at start
    OpenTimerFrame(new TimerFrame);
  }
  // The virtual clock on by ms in steps of step, each step's timers handled.
  static void Run(DWORD ms, DWORD step = 10) { mfc::test::AdvanceAndPump(ms, step); }
};

}  // namespace apptest
