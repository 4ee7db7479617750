#include <cstdio>
#include <cstring>
#include <string>

#include "app/AppGlobals.h"
#include "app/MainFrameLists.h"
#include "app/ViewerApp.h"
#include "win32/path.h"
#include "win32/process.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("quorvane 0.1.0\n");
      return 0;
    }
  }
  std::string error;
  if (!win32::InitProcess(&argc, argv, "quorvane", &error)) {
    std::fprintf(stderr, "quorvane: %s\n", error.c_str());
    return 1;
  }
  CViewerApp app;
  switch (app.CheckSingleInstance()) {
    case InstanceCheck::kAlreadyRunning:
      std::fprintf(stderr, "quorvane: already running\n");
      return 0;
    case InstanceCheck::kStartBlocked:
      return 0;
    case InstanceCheck::kFirst:
      break;
  }
  CMainFrameLists frame;
  app.LoadFrameSettings(&frame);
  app.NoteCommandLine();
  std::printf("quorvane 0.1.0, home %s, install folder %s\n", win32::HomeFolder().c_str(),
              static_cast<LPCTSTR>(frame.m_strInstallPath));
  return app.ExitInstance();
}
