// A view of the viewer inside a plain parent window, with the program's
// resources and the English glyph file in the test's home folder.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "mfc/wnd.h"
#include "page_builder.h"
#include "viewer/NorvueView.h"
#include "win32/controls.h"
#include "win32/library.h"
#include "win32/resource.h"
#include "win32/scripted.h"

namespace norvue::test {

inline void LoadViewerResources() {
  HMODULE module = GetModuleHandleA(nullptr);
  std::string error;
  win32::LoadResourceScript(module, std::string(SARN_RESOURCE_DIR) + "/norvue.rc", &error);
  win32::SetDefaultResourceModule(module);
}

// Handles what is queued, up to the first timer message (timers come only when
// nothing else waits). The view's 100 ms tick redraws the page: in full screen under
// load it can take longer than its period, so the queue would never run dry.
inline void PumpPosted() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_TIMER) DispatchMessage(&m);
}

inline std::string ShippedFile(const std::string& rel) {
  std::ifstream in(std::string(SARN_RESOURCE_DIR) + "/" + rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ViewerTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    LoadViewerResources();
    win32::ClearModalScripts();
    win32::RegisterControlClasses();  // as the program's frame does with its combo boxes
    g_nSubtitlePage = 0;
    home_.Write("English.b", ShippedFile("home/English.b"));
  }
  void TearDown() override {
    if (parent_.m_hWnd) parent_.DestroyWindow();  // the view goes with its window
    view_ = nullptr;
    g_nSubtitlePage = 0;
  }
  // Creates the view (client 400 x 300) in a parent window.
  CNorvueView& MakeView(int width = 400, int height = 300) {
    parent_.CreateEx(0, AfxRegisterWndClass(0), "Viewer test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                     nullptr);
    view_ = new CNorvueView;
    view_->Create(&parent_, RECT{0, 0, width, height}, 0xE900);
    return *view_;
  }
  std::string Page(const std::string& name, const PageBytes& page, const std::string& folder = "TeleText/Data") {
    return WritePage(home_, name, page, folder);
  }

  CWnd parent_;
  CNorvueView* view_ = nullptr;  // deletes itself with its window
};

}  // namespace norvue::test
