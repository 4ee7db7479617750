// Whole-file reads and atomic replacements of Windows paths, for the files
// that hold the user's channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win32/types.h"

namespace sarn::app {

// Reads the whole file (shared read); false with *error when it cannot be opened or read.
bool ReadWinFile(const char* winPath, std::string* data, DWORD* error = nullptr);

// A file opened for reading (shared read), closed when the reader goes.
class WinFileReader {
 public:
  WinFileReader() = default;
  ~WinFileReader();
  WinFileReader(const WinFileReader&) = delete;
  WinFileReader& operator=(const WinFileReader&) = delete;

  // False with *error when the file cannot be opened.
  bool Open(const char* winPath, DWORD* error = nullptr);
  // The file's size now (0 when unknown).
  uint64_t Size() const;
  // Reads up to n bytes, fewer only at the end of the file; false on a read error.
  bool Read(void* buffer, size_t n, size_t* got);

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Replaces the file with data through a temporary file and a rename; false
// with *error (and the old file untouched) on failure.
bool WriteWinFileAtomic(const char* winPath, const std::string& data, DWORD* error = nullptr);

// True when the file exists and is not a folder.
bool WinFileExists(const char* winPath);

}  // namespace sarn::app
