// Whole-file reads and atomic replacements of Windows paths, for the files
// that hold the user's channels.
#pragma once

#include <string>

#include "win32/types.h"

namespace sarn::app {

// Reads the whole file (shared read); false with *error when it cannot be opened or read.
bool ReadWinFile(const char* winPath, std::string* data, DWORD* error = nullptr);

// Replaces the file with data through a temporary file and a rename; false
// with *error (and the old file untouched) on failure.
bool WriteWinFileAtomic(const char* winPath, const std::string& data, DWORD* error = nullptr);

// True when the file exists and is not a folder.
bool WinFileExists(const char* winPath);

}  // namespace sarn::app
