#include <cstdio>
#include <cstring>

#include "app/ViewerApp.h"
#include "mfc/app.h"

#ifndef SARN_VERSION
#define SARN_VERSION "0.0.0"
#endif

CViewerApp theApp;

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("quorvane %s\n", SARN_VERSION);
      return 0;
    }
  }
  return AfxWinMain(argc, argv, "quorvane");
}
