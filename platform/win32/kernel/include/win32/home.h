// The home folder of the suite (the install folder of the system) and the
// per-user runtime folder for locks, sockets and shared memory.
#pragma once

#include <string>

namespace win32 {

// Chooses the home folder: "--home DIR" (taken out of argv), else
// $SARNOVITE_HOME, else $XDG_DATA_HOME/sarnovite, else ~/.local/share/sarnovite.
// Creates it, fills in what is missing from the resources' home template and
// maps C: to it. False with *error set when the folder cannot be made.
bool InitHome(int* argc, char** argv, std::string* error);

// Copies every file of the home template that dir does not have yet; files
// already there are never overwritten.
bool PopulateHome(const std::string& dir);

// The source of the home template and other shipped data: $SARNOVITE_RESOURCES,
// else the resources folder of the build.
std::string ResourceFolder();

// Per-user folder for lock files and sockets, created mode 0700:
// $SARNOVITE_RUNTIME_DIR, else $XDG_RUNTIME_DIR/sarnovite, else /tmp/sarnovite-UID.
std::string RuntimeFolder();

// A short stable tag of the runtime folder, so names of system-wide objects
// (POSIX shared memory) of two runtime folders never meet.
std::string RuntimeTag();

}  // namespace win32
