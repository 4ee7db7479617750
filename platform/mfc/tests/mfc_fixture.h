// The class-library tests' home: a module with the fixture resources, an
// application object per test, and cleanup of windows a test left.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/frame_res.h"
#include "mfc/afx.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"
#include "win32/resource.h"
#include "win32/scripted.h"

namespace mfctest {

inline HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x6B000)); }

class MfcTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(Module(), SARN_FIXTURE_DIR "/frame.rc", &error)) << error;
    win32::SetDefaultResourceModule(Module());
    win32::ClearModalScripts();
    win32::ResetInputState();
  }
  void TearDown() override {
    std::vector<HWND> tops;
    EnumWindows([](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
                reinterpret_cast<LPARAM>(&tops));
    for (HWND h : tops)
      if (IsWindow(h)) DestroyWindow(h);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    CWnd::DeleteTempMap();
    win32::UnloadResources(Module());
  }
};

// A plain window class of the tests' own.
inline LPCSTR TestClass() { return AfxRegisterWndClass(0); }

}  // namespace mfctest
