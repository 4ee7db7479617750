// A frame with a window of its own (its start-up never runs) on the recording
// device manager, and a language file with the audio texts: what the audio
// commands and on-screen messages need.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FrameHome.h"
#include "RecordingDeviceManager.h"
#include "language_file.h"
#include "popup_window.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "mfc/app.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"
#include "win32/home.h"
#include "win32/resource.h"
#include "win32/window.h"

namespace apptest {

// The frame's on-screen text windows made as its start-up makes them.
class AudioFrame : public CMainFrame {
 public:
  using CMainFrame::CreateOsdWindows;
};

class AudioFrameTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    languageFile_.Use(home_, "String10=Sound on\r\nString16=Left speaker off\r\nString17=Right speaker off\r\n"
                             "String198=No signal\r\nString199=Weak signal\r\n");
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(Module(), win32::ResourceFolder() + "/quorvane.rc", &error)) << error;
    win32::SetDefaultResourceModule(Module());
    ASSERT_TRUE(AttachPopupWindow(frame_));
    frame_.m_pDeviceManager = &devices_;
    frame_.CreateOsdWindows();
  }
  void TearDown() override {
    frame_.m_pDeviceManager = nullptr;
    DetachPopupWindow(frame_);
    win32::UnloadResources(Module());
  }
  static HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5A000)); }

  const CSkOSD& Osd(int role) const { return frame_.m_osd[role]; }
  // The text a window shows now: empty when it is hidden or has no window.
  CString Shown(int role) const {
    const CSkOSD& osd = frame_.m_osd[role];
    return osd.GetSafeHwnd() && osd.IsWindowVisible() ? osd.GetText() : CString();
  }

  RecordingDeviceManager devices_;
  AudioFrame frame_;
  TestLanguage languageFile_;
};

}  // namespace apptest
