#include "FileIo.h"

#include "win32/atomic_file.h"
#include "win32/file.h"
#include "win32/folders.h"
#include "win32/handle.h"
#include "win32/path.h"

namespace sarn::app {

bool ReadWinFile(const char* winPath, std::string* data, DWORD* error) {
  data->clear();
  HANDLE h = CreateFileA(winPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return false;
  }
  bool ok = true;
  char buf[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
      if (error) *error = GetLastError();
      ok = false;
      break;
    }
    if (got == 0) break;
    data->append(buf, got);
  }
  CloseHandle(h);
  return ok;
}

bool WriteWinFileAtomic(const char* winPath, const std::string& data, DWORD* error) {
  std::string host;
  DWORD err = 0;
  if (!win32::HostPath(winPath, &host, &err) || !win32::WriteFileAtomic(host, data, &err)) {
    if (error) *error = err;
    SetLastError(err);
    return false;
  }
  return true;
}

bool WinFileExists(const char* winPath) {
  DWORD attr = GetFileAttributesA(winPath);
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace sarn::app
