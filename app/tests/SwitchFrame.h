// A frame for the channel-switch tests: a recording device manager, the
// frame's own stop, recording and time-shift operations noted in the same
// call list ("frame.Name(args)"), waits noted instead of slept, and the
// password dialog answered by the test. The language texts are the keys'
// own names, so a question shows which key it asked.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "frame_window.h"
#include "language_file.h"
#include "message_boxes.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "sarn/temp_home.h"
#include "win32/msgbox.h"
#include "win32/scripted.h"

namespace apptest {

class SwitchFrame : public NotingFrame<CMainFrame> {
 public:
  explicit SwitchFrame(RecordingDeviceManager* devices) : NotingFrame(devices) {
    m_pDeviceManager = devices;
    CreateProgramListFile();  // IsSameProgram compares through it
  }
  ~SwitchFrame() override { m_pDeviceManager = nullptr; }

  void StopAndReturnToLive() override {
    Note("StopAndReturnToLive");
    if (stopGoesIdle) devices->State(-1) = 2;
  }
  void StopDevice(int device) override {
    Note("StopDevice(" + std::to_string(device) + ")");
    if (stopGoesIdle) devices->State(device) = 2;
  }
  void FinishRecording(int device) override { Note("FinishRecording(" + std::to_string(device) + ")"); }
  void OnTimeShifting() override { Note("OnTimeShifting()"); }
  void OnCurrentDeviceChanged(int device, int) override { Note("OnCurrentDeviceChanged(" + std::to_string(device) + ")"); }
  void SetVolume(int, BOOL) override {}
  void RunDrivingMotorDialog(int distance, ProgramRecord* program) override {
    Note("DrivingMotorDialog(" + std::to_string(distance) + "," + std::to_string(program ? program->number : -1) + ")");
  }
  using CMainFrame::RestorePositionerAtStart;

  bool stopGoesIdle = true;
  bool passwordRight = false;

 protected:
  void RunParentalPasswordDialog() override {
    Note("PasswordDialog");
    if (passwordRight) UnlockParentalControl();
  }
};

// A record of a kind with a number; digital ones on a transponder.
inline ProgramRecord Record(int kind, int number, int frequency = 11000) {
  ProgramRecord r{};
  r.kind = kind;
  r.number = number;
  r.tv = 1;
  r.serviceKey1 = kind == kSourceFM ? frequency : number;
  r.serviceKey2 = number;
  r.audioPids[0] = 100 + number;  // services of one transponder differ by their streams
  r.tuning.frequency = frequency;
  r.tuning.symbolRate = 27500;
  r.tuning.lnbType = 1;
  std::snprintf(r.name, sizeof r.name, "Service %d", number);
  std::snprintf(r.displayName, sizeof r.displayName, "%d Service", number);
  return r;
}

class SwitchTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    languageFile_.Use(home_, "String70=String70\nString93=String93\nString71=String71\nString72=String72\n"
                             "String74=String74\nString196=String196\n");
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
    CMainFrame::s_lastAnalogStandard[0] = CMainFrame::s_lastAnalogStandard[1] = 0;
  }
  void TearDown() override {
    EXPECT_EQ(win32::PendingModalScripts(win32::kModalMessageBox), 0u) << "a question was not asked";
    win32::ClearModalScripts();
  }
  // The calls whose names begin with one of the prefixes, in order.
  static std::vector<std::string> Only(const RecordingDeviceManager& d, const std::set<std::string>& prefixes) {
    return d.CallsOfAny(prefixes);
  }

  RecordingDeviceManager devices_;
  TestLanguage languageFile_;
};

}  // namespace apptest
