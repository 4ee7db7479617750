// The common main of the suite's windowed programs: "--version", native host
// windows for the program's windows when a display is there, "--screenshot FILE" (the desktop saved kScreenshotDelayMs after
// start, then the main window closed), then the class library's message loop.
#pragma once

namespace display {

struct ProgramInfo {
  const char* name;     // the program's file name, also printed by --version
  const char* title;    // the desktop window's title
  const char* version;  // printed by --version
};

constexpr unsigned kScreenshotDelayMs = 1000;  // on the process clock

// The program's exit code; 1 when the screenshot could not be written.
int RunProgram(int argc, char** argv, const ProgramInfo& info);

}  // namespace display
