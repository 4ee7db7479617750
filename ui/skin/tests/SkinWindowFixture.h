// A top-level parent window for the control tests that records the messages
// its controls post to it, and cleans up the windows a test leaves.
#pragma once

#include <vector>

#include "SkinFixture.h"
#include "mfc/ui_test.h"
#include "mfc/wnd.h"
#include "win32/ui_test.h"

namespace skintest {

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class CRecorder : public CWnd {
 public:
  BOOL Make(int width = 300, int height = 200) {
    return CreateEx(0, AfxRegisterWndClass(0), "Recorder", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                    nullptr);
  }
  // Messages from the controls: the skin range, commands and the forwarded mouse messages.
  std::vector<Posted> Of(UINT message) const {
    std::vector<Posted> out;
    for (const Posted& p : posted)
      if (p.message == message) out.push_back(p);
    return out;
  }
  std::vector<Posted> posted;
  std::vector<std::pair<UINT, int>> routed;  // commands that reached the parent's own handlers (id, code)

 protected:
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (!info && code != CN_UPDATE_COMMAND_UI) routed.emplace_back(id, code);
    return CWnd::OnCmdMsg(id, code, extra, info);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if ((message >= WM_USER + 3008 && message <= WM_USER + 3015) || message == WM_COMMAND ||
        message == WM_CONTEXTMENU || message == WM_MOUSELEAVE || message == WM_MOUSEMOVE)
      posted.push_back(Posted{message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ControlTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    win32::ResetInputState();
    ASSERT_TRUE(parent_.Make());
  }
  void TearDown() override {
    if (parent_.GetSafeHwnd()) parent_.DestroyWindow();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    CWnd::DeleteTempMap();
    SkinTest::TearDown();
  }
  // Sends a mouse message at a client point, then handles what it posted.
  static void Mouse(CWnd* w, UINT message, int x, int y, WPARAM keys = 0) {
    w->SendMessage(message, keys, MAKELPARAM(x, y));
    mfc::test::Pump();
  }
  CRecorder parent_;
};

}  // namespace skintest
