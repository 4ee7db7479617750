#include "display/program.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "display/display.h"
#include "mfc/app.h"
#include "mfc/wnd.h"
#include "win32/format_message.h"
#include "win32/message.h"
#include "win32/modal_ui.h"
#include "win32/timer.h"

namespace display {

namespace {

std::string g_screenshot;
const char* g_programName = "";
bool g_screenshotFailed = false;

// Saves the desktop once the program has been up a while, then ends it as its close box would.
VOID CALLBACK TakeScreenshot(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (!Screenshot(g_screenshot)) {
    const DWORD error = GetLastError();
    std::string why = win32::SystemMessage(error);
    if (why.empty()) why = "error " + std::to_string(error);
    std::fprintf(stderr, "%s: cannot write the screenshot %s: %s\n", g_programName, g_screenshot.c_str(),
                 why.c_str());
    g_screenshotFailed = true;
  }
  win32::CancelModalWindows();  // a message box, menu or dialog up at the time ends as the user would end it
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->PostMessage(WM_CLOSE);
  else PostQuitMessage(0);
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& info) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", info.name, info.version);
      return 0;
    }
  }
  g_programName = info.name;
  g_screenshot = TakeScreenshotOption(&argc, argv);
  if (!g_screenshot.empty()) SetTimer(nullptr, 0, kScreenshotDelayMs, TakeScreenshot);
  // With a desktop there, the windows are shown in a real window; else headless.
  if (ShouldShow()) StartNativeWindows();
  int code = AfxWinMain(argc, argv, info.name);
  StopNativeWindows();
  return g_screenshotFailed ? 1 : code;
}

}  // namespace display
