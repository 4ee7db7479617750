// A frame with its window for the file-playback tests: the file playback and
// the stops run for real on the recording device manager and a control panel
// without a window; what belongs to other work (the channel switch, the panel's
// channel text, subtitles, the power policy, the FM auto-scan) is noted among
// the device calls as "frame.Name(args)". Files are written into the home,
// which is drive C:.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "frame_window.h"
#include "message_boxes.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "mfc/ui_test.h"
#include "panels/ControlPanel.h"
#include "recording/RecordFile.h"
#include "win32/scripted.h"

namespace apptest {

// A small MPEG program stream: a pack, then a video (when asked) and an audio PES
// at each of the times given in seconds; its playing time is the last minus the first.
inline std::string ProgramStreamFile(std::initializer_list<int> seconds, bool video = true) {
  std::string out;
  auto put = [&](std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(static_cast<char>(b));
  };
  auto pes = [&](int id, uint64_t pts) {
    put({0x00, 0x00, 0x01, id, 0x00, 8 + 16, 0x80, 0x80, 0x05});
    put({static_cast<int>(0x21 | ((pts >> 29) & 0x0E)), static_cast<int>((pts >> 22) & 0xFF),
         static_cast<int>(((pts >> 14) & 0xFE) | 1), static_cast<int>((pts >> 7) & 0xFF),
         static_cast<int>(((pts << 1) & 0xFE) | 1)});
    out.append(16, '\x55');
  };
  for (int s : seconds) {
    put({0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8});
    if (video) pes(0xE0, uint64_t(s) * 90000);
    pes(0xC0, uint64_t(s) * 90000);
  }
  return out;
}

// Its waits are slept on the clock.
class PlaybackFrame : public NotingFrame<> {
 public:
  explicit PlaybackFrame(RecordingDeviceManager* devices) : NotingFrame(devices, false) {
    m_strInstallPath = "C:";
    m_strCapturePath = "C:\\Capture";
    m_pControlPanel = new CControlPanel(this, nullptr);
  }
  ~PlaybackFrame() override {
    delete m_pControlPanel;
    m_pControlPanel = nullptr;
  }
  void PlayChannel(ProgramRecord* record) override {
    Note("PlayChannel(" + (record ? std::to_string(record->number) : std::string("none")) + ")");
  }
  void ShowChannelOnPanel(int number, const char* name) override {
    Note("Panel(" + std::to_string(number) + "," + name + ")");
  }
  void OnSubTitle() override { Note("SubTitle()"); }
  void RestoreSavedPowerPolicy() override { Note("RestorePower()"); }
  void FinishRecording(int device) override { Note("FinishRecording(" + std::to_string(device) + ")"); }
  void StartFmAutoScanCommand(BOOL forward) override { Note("FmAutoScan(" + std::to_string(forward) + ")"); }
};

// What an update handler made of its command.
struct PlaybackUi : CCmdUI {
  void Enable(BOOL on) override { enabled = on; }
  BOOL enabled = TRUE;
};

class FilePlaybackTest : public OwnFrameTest<PlaybackFrame> {
 protected:
  void SetUp() override {
    ResourceHomeTest::SetUp();
    languageFile_.Use(home_, "String32=Missing:\nString33=(gone)\nString153=String153\nPlaybackFailed=Not played: %s\n"
                             "String75=No capture folder\n");
    home_.Write("Capture/.keep", "");
    home_.Write("Rec/.keep", "");
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
  }
  void TearDown() override {
    OwnFrameTest::TearDown();
    win32::ClearModalScripts();
  }
  // The frame on the recording device manager; device 0, current, is also the file-playback receiver.
  PlaybackFrame* Open(int state = 2) {
    devices_ = std::make_unique<RecordingDeviceManager>();
    devices_->states[0] = state;
    devices_->playbackDevice = 0;
    frame_ = OpenFrameWindow(new PlaybackFrame(devices_.get()), devices_.get(), &window_);
    return frame_;
  }
  // A recording in the home's "Rec" folder; its Windows path.
  std::string Recording(const std::string& name, const std::string& bytes = ProgramStreamFile({0, 90})) {
    home_.Write("Rec/" + name, bytes);
    return "C:\\Rec\\" + name;
  }
  // The recordings of an earlier case of a table go.
  void ClearRecordings() {
    std::filesystem::remove_all(home_.Path() + "/Rec");
    home_.Write("Rec/.keep", "");
  }
  void AddToPlayList(std::initializer_list<std::string> paths) {
    for (const std::string& path : paths) {
      auto* entry = new CRecordFile;
      entry->FilePath(path.c_str());
      ASSERT_TRUE(frame_->m_playList.Add(entry));
    }
  }
  std::vector<std::string> Only(const std::set<std::string>& prefixes) const { return devices_->CallsOfAny(prefixes); }
  // The files the receiver was asked to play since the calls were last cleared.
  std::vector<std::string> Played() const {
    std::vector<std::string> out;
    for (const std::string& call : devices_->CallsOf("PlayRecordedFile(")) {
      const size_t start = call.find('(') + 1;
      out.push_back(call.substr(start, call.find(',') - start));
    }
    return out;
  }
  bool Update(UINT id) {
    PlaybackUi ui;
    ui.m_nID = id;
    ui.DoUpdate(frame_, FALSE);
    return ui.enabled != FALSE;
  }

  std::unique_ptr<RecordingDeviceManager> devices_;
};

}  // namespace apptest
