// A frame for the stop tests: it runs on the recording device manager and a
// windowless control panel, in a temporary home, and notes the frame steps of
// later work (recording end, subtitles, the power policy) among the device
// calls so that their order shows.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "frame_window.h"
#include "language_file.h"
#include "message_boxes.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "panels/ControlPanel.h"
#include "sarn/temp_home.h"
#include "win32/scripted.h"

namespace apptest {

// A time-shift end takes the receiver back to live play, as the graph does.
class StopDeviceManager : public RecordingDeviceManager {
 public:
  int ControlTimeShift(int operation, int index) override {
    const int result = RecordingDeviceManager::ControlTimeShift(operation, index);
    if (operation == 2) State(index) = 1;
    return result;
  }
};

// Its steps are noted by their names alone; its waits are slept on the clock.
class StopFrame : public NotingFrame<CMainFrame> {
 public:
  // withPanel: a control panel without a window, as the general stop needs one.
  explicit StopFrame(RecordingDeviceManager* devices, bool withPanel = true) : NotingFrame(devices, false, "") {
    m_pDeviceManager = devices;
    m_strInstallPath = "C:";
    m_strCapturePath = "C:\\Capture";
    if (withPanel) m_pControlPanel = new CControlPanel(this, nullptr);
  }
  ~StopFrame() override {
    m_pDeviceManager = nullptr;  // the test owns it
    delete m_pControlPanel;
    m_pControlPanel = nullptr;
  }
  void FinishRecording(int device) override { Note("FinishRecording(" + std::to_string(device) + ")"); }
  void OnSubTitle() override { Note("SubTitle()"); }
  void RestoreSavedPowerPolicy() override { Note("RestorePower()"); }
};

// The calls of the stop's own concern, in order: what the frame's other helpers ask is left out.
inline std::vector<std::string> StopCalls(const RecordingDeviceManager& devices) {
  static const std::initializer_list<const char*> kNames = {
      "StopDevice(",   "StopAnalogPlayback(", "StopFmDevice(",      "ControlTimeShift(", "EndFastForward(",
      "EndFastBackward(", "SetDeviceState(", "SetPlayMode(",        "SetClosedCaptions(", "ControlAudio(",
      "SetMixerControl(", "OpenMixerForDevice(", "FinishRecording(", "SubTitle(",          "RestorePower("};
  std::vector<std::string> out;
  for (const auto& call : devices.calls)
    for (const char* name : kNames)
      if (call.rfind(name, 0) == 0) {
        out.push_back(call);
        break;
      }
  return out;
}

class StopTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    languageFile_.Use(home_, "String93=Stop the recording?\nString75=No capture folder\n");
    home_.Write("Capture/.keep", "");
  }
  void TearDown() override { win32::ClearModalScripts(); }

  TestLanguage languageFile_;
};

}  // namespace apptest
