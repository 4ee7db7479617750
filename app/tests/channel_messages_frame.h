// A bare frame with its window for the channel-message tests: messages go
// through the frame's message map to a recording device manager; the frame
// steps of other work (stops, recording, time shift, file playback) are noted
// in the same call list as "frame.Name(args)", and waits are noted, not slept.
// The language texts are the keys' names, so a text shows which key it came from.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "frame_window.h"
#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "app/resource.h"
#include "mfc/ui_test.h"
#include "win32/scripted.h"
#include "win32/window.h"

namespace apptest {

class ChannelFrame : public NotingFrame<> {
 public:
  explicit ChannelFrame(RecordingDeviceManager* devices) : NotingFrame(devices) {
    CreateProgramListFile();  // the switch compares programs through it
  }
  ~ChannelFrame() override {
    for (CVideoWnd*& video : m_pVideoWnd) {
      delete video;  // the window went with the frame's
      video = nullptr;
    }
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER) messages.push_back(message);
    return NotingFrame::WindowProc(message, wParam, lParam);
  }
  void StopAndReturnToLive() override {
    Note("StopAndReturnToLive");
    devices->State(-1) = 2;
  }
  void StopDevice(int device) override {
    Note("StopDevice(" + std::to_string(device) + ")");
    devices->State(device) = 2;
  }
  void FinishRecording(int device) override { Note("FinishRecording(" + std::to_string(device) + ")"); }
  void OnTimeShifting() override { Note("OnTimeShifting()"); }
  void OnCurrentDeviceChanged(int device, int) override {
    Note("OnCurrentDeviceChanged(" + std::to_string(device) + ")");
    devices->current = device;
  }
  BOOL PlayRecordedFile(const char* path) override {
    Note(std::string("Play(") + path + ")");
    m_strPlayFilePath = path;
    devices->State(-1) = playState;
    return TRUE;
  }
  // Without a next volume the current receiver stops, as the file playback does.
  void PlayAdjacentVolume(BOOL forward) override {
    Note("PlayAdjacentVolume(" + std::to_string(forward) + ")");
    if (!nextVolume) devices->State(-1) = 2;
  }
  void OnSubTitle() override { Note("SubTitle()"); }
  void BeginRecording() override {
    Note("BeginRecording()");
    recordingThread = GetCurrentThreadId();
  }

  int playState = 5;              // the state a started file puts the current device in
  bool nextVolume = false;        // the file played has a next volume
  std::vector<UINT> messages;     // the WM_USER-range messages the window received, in order
  DWORD recordingThread = 0;
};

class ChannelMessagesTest : public OwnFrameTest<ChannelFrame> {
 protected:
  void SetUp() override {
    ResourceHomeTest::SetUp();
    languageFile_.Use(home_,
                      "String72=String72\nString73=No lock!Check the aerial!\nString74=String74\nString105=String105\n"
                      "String198=String198\nString199=String199\n");
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
  }
  void TearDown() override {
    OwnFrameTest::TearDown();
    win32::ClearModalScripts();
  }
  // The frame with its window on the recording device manager, devices in the given states.
  ChannelFrame* Open(std::initializer_list<int> states = {1, 2, 2, 2, 2}) {
    // What the cases of a table change goes back to the start.
    int i = 0;
    for (int s : states) devices_.states[i++] = s;
    devices_.current = 0;
    devices_.channelChangeRunning = 0;
    devices_.playResult = TRUE;
    for (GraphProgram*& p : devices_.playing) p = nullptr;
    frame_ = OpenFrameWindow(new ChannelFrame(&devices_), &devices_, &window_);
    if (!frame_) return nullptr;
    devices_.calls.clear();
    return frame_;
  }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return frame_->SendMessage(message, wParam, lParam); }
  std::vector<std::string> Only(const std::set<std::string>& prefixes) const { return devices_.CallsOfAny(prefixes); }
  std::string SignalText() const { return OsdText(CMainFrame::kOsdSignal); }

  RecordingDeviceManager devices_;
};

}  // namespace apptest
