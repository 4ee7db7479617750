/*
 * Reads and replaces files given by Windows path. ReadWinFile takes a whole file in one call,
 * while WinFileReader holds its handle between reads and closes it in its destructor. Both loop
 * over ReadFile, which signals the end of the file by succeeding with zero bytes. Writing is
 * handed on to the win32 layer's atomic replacement.
 */
#include "FileIo.h"

#include <algorithm>

#include "win32/atomic_file.h"
#include "win32/file.h"
#include "win32/folders.h"
#include "win32/handle.h"

namespace sarn::app {

bool ReadWinFile(const char* winPath, std::string* data, DWORD* error) {
  data->clear();
  HANDLE h = CreateFileA(winPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return false;
  }
  // Read straight into a buffer of the file's size; a file that grows meanwhile
  // is read on to its end in further steps.
  LARGE_INTEGER size{};
  // The extra byte leaves room for the read that finds the end: a 100000-byte file gets a
  // 100001-byte buffer, the second read asks for 1 byte and gets 0, and the buffer never has to
  // double.
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0) data->resize(static_cast<size_t>(size.QuadPart) + 1);
  if (data->size() < 64 * 1024) data->resize(64 * 1024);
  bool ok = true;
  size_t have = 0;
  for (;;) {
    if (have == data->size()) data->resize(have * 2);
    // ReadFile counts in a DWORD, so one step is capped at 1 GiB.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(data->size() - have, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(h, data->data() + have, want, &got, nullptr)) {
      // Taken before CloseHandle, which could change the last error.
      if (error) *error = GetLastError();
      ok = false;
      break;
    }
    if (got == 0) break;
    have += got;
  }
  // Cuts the buffer to the bytes really read; after a read error that is the part before it.
  data->resize(have);
  CloseHandle(h);
  return ok;
}

WinFileReader::~WinFileReader() {
  if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
}

bool WinFileReader::Open(const char* winPath, DWORD* error) {
  h_ = CreateFileA(winPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h_ != INVALID_HANDLE_VALUE) return true;
  if (error) *error = GetLastError();
  return false;
}

uint64_t WinFileReader::Size() const {
  LARGE_INTEGER size{};
  return GetFileSizeEx(h_, &size) && size.QuadPart > 0 ? static_cast<uint64_t>(size.QuadPart) : 0;
}

bool WinFileReader::Read(void* buffer, size_t n, size_t* got) {
  *got = 0;
  while (*got < n) {
    DWORD step = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n - *got, 1u << 30));
    if (!ReadFile(h_, static_cast<char*>(buffer) + *got, want, &step, nullptr)) return false;
    // End of the file: still a success, with *got below n.
    if (step == 0) break;
    *got += step;
  }
  return true;
}

bool WriteWinFileAtomic(const char* winPath, const std::string& data, DWORD* error) {
  // A null path goes on as an empty one, since a std::string must not be built from null.
  return win32::WriteWinFileAtomic(winPath ? winPath : "", data, error);
}

bool WinFileExists(const char* winPath) {
  DWORD attr = GetFileAttributesA(winPath);
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace sarn::app
