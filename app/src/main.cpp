/*
 * Registers the codec libraries, then hands control to display::RunProgram with the program's
 * names and version.
 */
#include "app/ViewerApp.h"
#include "codecs/builtins.h"
#include "display/program.h"

#ifndef SARN_VERSION
#define SARN_VERSION "0.0.0"
#endif

CViewerApp theApp;

int main(int argc, char** argv) {
  codecs::RegisterCodecLibraries();
  return display::RunProgram(argc, argv, {"quorvane", "Sarnovite", SARN_VERSION});
}
