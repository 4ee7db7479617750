#include "display/program.h"

#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "mfc/app.h"
#include "mfc/wnd.h"
#include "win32/message.h"
#include "win32/timer.h"

namespace display {

namespace {

VOID CALLBACK WatchHostWindow(HWND, UINT, UINT_PTR, DWORD) {
  if (!HostQuitRequested()) return;
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& info) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", info.name, info.version);
      return 0;
    }
  }
  // With a desktop there, the windows are shown in a real window; else headless.
  if (ShouldShow() && StartHost({info.title})) SetTimer(nullptr, 0, 100, WatchHostWindow);
  int code = AfxWinMain(argc, argv, info.name);
  StopHost();
  return code;
}

}  // namespace display
