// A panel's test home: the program's resources (template 151), a skin folder
// the test fills (skintest::SkinTest), a main frame window the panels belong
// to, and the panels a test opens, destroyed at its end.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SkinFixture.h"
#include "app/MainFrame.h"
#include "codecs/decoders.h"
#include "devices/DeviceManager.h"
#include "drivers/receiver_state.h"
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
  // The test sets up what the panels read: creating the window runs only the base
  // frame's creation, not the frame's start-up with its receivers and skin.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return CFrameWnd::OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    return CMainFrame::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> commands;      // command ids that reached the frame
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
  // Commands routed on from a panel arrive here (not through the frame's WM_COMMAND).
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (!info && code == CN_COMMAND) commands.push_back(id);
    return CMainFrame::OnCmdMsg(id, code, extra, info);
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
    if (frame_) frame_->m_pDeviceManager = nullptr;
    devices_.reset();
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

  // The default home's receivers (four and the file-playback graph, all idle) as the
  // frame's device manager. Their graphs run worker threads.
  void StartDevices() {
    std::ifstream in(win32::ResourceFolder() + "/home/hardware.ini");
    std::stringstream text;
    text << in.rdbuf();
    home_.Write("hardware.ini", text.str());
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
    codecs::RegisterBuiltinCodecFilters();  // the decoders the program's start makes available
    devices_ = std::make_unique<CDeviceManager>();
    HWND windows[1] = {frame_->GetSafeHwnd()};
    devices_->SetWindows(frame_->GetSafeHwnd(), windows, 1);
    ASSERT_TRUE(devices_->DiscoverDevices());
    frame_->m_pDeviceManager = devices_.get();
  }

  CTestFrame* frame_ = nullptr;
  std::unique_ptr<CDeviceManager> devices_;
  CSkinSet skin_;
  std::vector<std::unique_ptr<CDialog>> panels_;
};

}  // namespace paneltest
