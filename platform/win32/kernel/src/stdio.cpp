/*
 * Offers C-style open, remove and rename on Windows paths and reports failures through errno.
 */
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "win32/folders.h"
#include "win32/path.h"
#include "win32/stdio_file.h"

namespace win32 {

FILE* OpenStdio(const char* winPath, const char* mode) {
  std::string m;
  // Drops the t of text mode, so rt is checked and opened as r.
  for (const char* p = mode ? mode : ""; *p; ++p)
    if (*p != 't') m += *p;
  std::string host;
  if (!winPath || m.empty() || (m[0] != 'r' && m[0] != 'w' && m[0] != 'a') || !HostPath(winPath, &host)) {
    errno = winPath && *winPath ? EINVAL : ENOENT;
    return nullptr;
  }
  // The read-only attribute holds for root as well.
  struct stat st;
  // Only modes that can write are tested; r and rb skip this. A file that doesn't exist yet falls
  // through to fopen.
  if ((m[0] != 'r' || m.find('+') != std::string::npos) && stat(host.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    errno = EACCES;
    return nullptr;
  }
  m += 'e';  // close on exec
  return std::fopen(host.c_str(), m.c_str());
}

int RemoveFile(const char* winPath) {
  if (DeleteFileA(winPath)) return 0;
  DWORD e = GetLastError();
  // Errors other than a missing file or path all become EACCES.
  errno = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? ENOENT : EACCES;
  return -1;
}

int RenameFile(const char* oldPath, const char* newPath) {
  if (MoveFileA(oldPath, newPath)) return 0;
  DWORD e = GetLastError();
  errno = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? ENOENT : EACCES;
  return -1;
}

}  // namespace win32
