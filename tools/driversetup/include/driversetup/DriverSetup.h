// The driver-setup launcher: four calls of the driver-setup library
// "KXDrvSetup64.dll" in a fixed order, each given the receiver's product
// identifier, and an exit code that says how far the installation came.
#pragma once

#include <string>

#include "win32/types.h"

namespace driversetup {

// The library's calls the launcher makes.
struct Calls {
  int (*cleanTempDirectory)() = nullptr;          // result ignored
  int (*copyAllDirectory)(int product) = nullptr;  // result ignored
  int (*removeOldDriver)(int product) = nullptr;   // 0: go on
  int (*updateDevice)(int product) = nullptr;      // 1: installed
};

enum ExitCode {
  kInstalled = 0,
  kNotStarted = 1,     // no home folder, or the library or one of its calls is missing
  kOldDriverKept = 2,  // the old driver files could not be removed
  kUpdateFailed = 3,   // the update failed on its retry as well
};

// Where the library is taken from: the program's own folder, never a search.
std::string LibraryPath();

// Loads the library from path and binds its four calls; null (and *calls
// untouched) when the library or any call is missing.
HMODULE BindLibrary(const std::string& path, Calls* calls);

// Clean, copy, remove the old driver and, when that worked, update (once
// more when the first update fails). The exit code.
int Install(const Calls& calls, int product);

// The whole program: binds the library from LibraryPath and installs.
int Run(int product);

}  // namespace driversetup
