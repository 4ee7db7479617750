#include <cstdio>
#include <cstring>

#include "app/ViewerApp.h"
#include "codecs/builtins.h"
#include "display/display.h"
#include "mfc/app.h"
#include "mfc/wnd.h"
#include "win32/message.h"
#include "win32/timer.h"

#ifndef SARN_VERSION
#define SARN_VERSION "0.0.0"
#endif

CViewerApp theApp;

namespace {

// The host window's close button closes the main window like its own would.
VOID CALLBACK WatchHostWindow(HWND, UINT, UINT_PTR, DWORD) {
  if (!display::HostQuitRequested()) return;
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("quorvane %s\n", SARN_VERSION);
      return 0;
    }
  }
  codecs::RegisterCodecLibraries();
  // With a desktop there, the windows are shown in a real window; else headless.
  if (display::ShouldShow() && display::StartHost({"Sarnovite"})) SetTimer(nullptr, 0, 100, WatchHostWindow);
  int code = AfxWinMain(argc, argv, "quorvane");
  display::StopHost();
  return code;
}
