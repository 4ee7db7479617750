// A panel's test home: the program's resources (template 151), a skin folder
// the test fills (skintest::SkinTest), a main frame window the panels belong
// to, and the panels a test opens, destroyed at its end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkinFixture.h"
#include "app/MainFrame.h"
#include "mfc/app.h"
#include "mfc/ui_test.h"
#include "skin/SkinDialog.h"
#include "skin/SkinSet.h"
#include "win32/home.h"
#include "win32/resource.h"
#include "win32/window.h"

namespace paneltest {

// A frame that records the commands and frame calls the panels make.
class CTestFrame : public CMainFrame {
 public:
  std::vector<UINT> commands;      // WM_COMMAND ids that reached the frame
  std::vector<std::string> calls;  // frame operations, e.g. "SetVolume 7"

  void SetVolume(int level, BOOL keepMute) override { Call("SetVolume", level, keepMute); }
  void SetVolumeLevel(int level) override {
    Call("SetVolumeLevel", level);
    CMainFrame::SetVolumeLevel(level);
  }
  void PlayChannel(ProgramRecord* record) override { Call("PlayChannel", record ? record->number : -1); }
  void StopAndReturnToLive() override { Call("StopAndReturnToLive"); }
  void FinishRecording(int device) override { Call("FinishRecording", device); }
  void SeekToPercent(int percent) override { Call("SeekToPercent", percent); }
  void StartFmStepHold(int kind) override { Call("StartFmStepHold", kind); }
  void StopFmStepHold() override { Call("StopFmStepHold"); }
  void StopAutoScan() override { Call("StopAutoScan"); }
  void RecreateProgramListPanel(int category) override { Call("RecreateProgramListPanel", category); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return CMainFrame::OnCommand(wParam, lParam);
  }

 private:
  template <class... Args>
  void Call(const char* name, Args... args) {
    std::string text = name;
    ((text += " " + std::to_string(args)), ...);
    calls.push_back(text);
  }
};

class PanelTest : public skintest::SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(Module(), win32::ResourceFolder() + "/quorvane.rc", &error)) << error;
    win32::SetDefaultResourceModule(Module());
    CMainFrame::RegisterWindowClass();
    frame_ = new CTestFrame;  // the window deletes it when destroyed
    ASSERT_TRUE(frame_->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW));
  }
  void TearDown() override {
    panels_.clear();
    if (frame_ && frame_->GetSafeHwnd()) frame_->DestroyWindow();
    mfc::test::Pump();
    CWnd::DeleteTempMap();
    skin::Frame() = skin::FrameHooks{};
    win32::UnloadResources(Module());
    SkinTest::TearDown();
  }
  static HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5C000)); }

  // Loads the test skin written with WriteSkin; false when it does not load.
  bool LoadSkin() { return skin_.Load(SkinPath(), 0) == 1; }

  // A panel of the frame on a group of the loaded skin, created on template 151 and shown.
  template <class Panel>
  Panel* Open(const char* group) {
    auto panel = std::make_unique<Panel>(frame_, skin_.FindGroup(group));
    panel->SetZoomMode(0);
    if (!panel->Create(IDD_SKINDIALOG, frame_)) return nullptr;
    panel->ShowWindow(SW_SHOWNORMAL);
    Panel* raw = panel.get();
    panels_.push_back(std::move(panel));
    return raw;
  }

  CTestFrame* frame_ = nullptr;
  CSkinSet skin_;
  std::vector<std::unique_ptr<CDialog>> panels_;
};

}  // namespace paneltest
