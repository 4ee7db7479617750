// A frame with a window and no start-up for the recording tests: the device
// manager is the recording fake, the record folder lies on a drive D: of the
// home whose file system and free space a test sets, the virtual clock stands
// at 10:15:00 on 20 December 2026 (Berlin), and the frame steps of other work
// (the status dialog, the disc recorder, the waits) are noted among the calls.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "frame_window.h"
#include "message_boxes.h"
#include "popup_window.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "mfc/ui_test.h"
#include "win32/clock.h"
#include "win32/path.h"
#include "win32/scripted.h"

namespace apptest {

class RecordingFrame : public NotingFrame<> {
 public:
  RecordingFrame() : NotingFrame(nullptr, true, "") {}
  void RunRecordStatusDialog(int device) override { Note("RecordStatus(" + std::to_string(device) + ")"); }
  BOOL IsDiscWriterReady() override { return discWriterReady; }
  void ReleaseDiscWriter() override { Note("ReleaseDiscWriter()"); }
  void StartDiscWriterThread() override { Note("StartDiscWriterThread()"); }
  BOOL RenameRecordFile(const char* from, const char* to) override {
    if (failRenames > 0) {
      --failRenames;
      Note(std::string("RenameFailed(") + to + ")");
      return FALSE;
    }
    return CMainFrame::RenameRecordFile(from, to);
  }

  BOOL discWriterReady = FALSE;
  int failRenames = 0;  // renames that fail before they work again
};

class RecordingFrameTest : public OwnFrameTest<RecordingFrame> {
 protected:
  static constexpr time_t kNow = 1797758100;  // 2026-12-20 09:15:00 UTC, 10:15:00 in Berlin
  static constexpr const char* kStamp = "(201226101500)";
  static constexpr const char* kTimeText = "(20-12-26 10-15-00)";

  void SetUp() override {
    ResourceHomeTest::SetUp();
    ASSERT_TRUE(win32::SetTimeZone("Europe/Berlin"));
    win32::UseVirtualClock(true);
    win32::SetVirtualTime(kNow);
    languageFile_.Use(home_,
                      "String21=no folder\nString27=disk too full to start\nString28=disk full, recording stopped\n"
                      "String29=disk full, time shift stopped\nString31=not renamed\nString101=no disc picture\n"
                      "String102=no disc\nString108=Disc\nRecordNotStarted=not started\n"
                      "RecordNotContinued=not continued\n");
    MapRecordDrive("NTFS", int64_t{20} << 30);
    DropLeftQuit();  // a frame of an earlier test may have left its quit behind
    AnswerMessageBoxes(&shown_, 16);
    auto* frame = new RecordingFrame;
    frame->devices = &devices_;
    killTimersAtClose_ = true;
    frame_ = OpenFrameWindow(frame, &devices_, &window_, false);
    ASSERT_NE(frame_, nullptr);
    frame_->m_strInstallPath = "C:";
    frame_->m_strRecordDirectory = "D:\\Rec";
    frame_->m_nOsd = 0;
    devices_.states[0] = 1;
    devices_.playModes[0] = 1;
    devices_.recordBytes = "recorded";
    Tune(frame_->m_currentProgram, kSourceTerrestrial, 7, "Valley One");
  }
  void TearDown() override {
    Close();
    win32::UnmapDrive('D');
    win32::UseVirtualClock(false);
    win32::SetTimeZone("");
    win32::ClearModalScripts();
  }

  // The record drive D: in the home's folder "d", with its file system and free bytes.
  void MapRecordDrive(const char* fsName, int64_t freeBytes) {
    std::filesystem::create_directories(RecordHost());
    win32::DriveInfo drive;
    drive.letter = 'D';
    drive.hostRoot = home_.Path() + "/d";
    drive.fsName = fsName;
    drive.freeBytes = freeBytes;
    drive.totalBytes = int64_t{64} << 30;
    win32::MapDrive(drive);
  }
  std::string RecordHost() const { return home_.Path() + "/d/Rec/"; }
  // The names of the record folder's files, in order.
  std::vector<std::string> RecordFolder() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(RecordHost(), error)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Tune(ProgramRecord& program, int kind, int number, const char* name) {
    program = ProgramRecord{};
    program.kind = kind;
    program.number = number;
    program.tv = kind == kSourceFM ? 0 : 1;
    program.audioPids[0] = 0x101;
    std::snprintf(program.displayName, sizeof program.displayName, "%s", name);
    std::snprintf(program.name, sizeof program.name, "%s", name);
  }
  // The names and paths of the recordings list.
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (int i = 0; i < frame_->m_recordFileList.GetCount(); ++i)
      out.push_back(std::string(frame_->m_recordFileList.GetAt(i)->GetFileName()));
    return out;
  }
  bool DiskCheckRuns() const { return frame_->m_uTimerDiskCheck != 0; }

  RecordingDeviceManager devices_;
  std::vector<std::string> shown_;  // texts of the message boxes, in order
};

}  // namespace apptest
