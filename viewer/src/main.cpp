#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "mfc/app.h"
#include "mfc/wnd.h"
#include "viewer/NorvueApp.h"
#include "win32/message.h"
#include "win32/timer.h"

#ifndef SARN_VERSION
#define SARN_VERSION "0.0.0"
#endif

CNorvueApp theApp;

namespace {

// The host window's close button closes the viewer like its own would.
VOID CALLBACK WatchHostWindow(HWND, UINT, UINT_PTR, DWORD) {
  if (!display::HostQuitRequested()) return;
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("norvue %s\n", SARN_VERSION);
      return 0;
    }
  }
  if (display::ShouldShow() && display::StartHost({"Norvue"})) SetTimer(nullptr, 0, 100, WatchHostWindow);
  int code = AfxWinMain(argc, argv, "norvue");
  display::StopHost();
  return code;
}
