// The common main of the suite's windowed programs: "--version", the real
// desktop window when a display is there (its close button closes the main
// window), then the class library's message loop.
#pragma once

namespace display {

struct ProgramInfo {
  const char* name;     // the program's file name, also printed by --version
  const char* title;    // the desktop window's title
  const char* version;  // printed by --version
};

int RunProgram(int argc, char** argv, const ProgramInfo& info);  // the program's exit code

}  // namespace display
