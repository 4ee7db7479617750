// What a file's host metadata looks like to Windows: attributes and FILETIMEs.
#pragma once

#include <ctime>
#include <string>

#include "win32/types.h"

namespace win32 {

struct HostFileInfo {
  DWORD attributes = 0;
  FILETIME creation{};  // birth time where the file system keeps it, else mtime
  FILETIME lastAccess{};
  FILETIME lastWrite{};
  uint64_t size = 0;
  bool isDir = false;
};

// Metadata of a host path (symbolic links followed); false with *err = errno.
bool QueryHostPath(const std::string& host, HostFileInfo* out, int* err);
// Metadata of an open descriptor.
bool QueryHostFd(int fd, HostFileInfo* out, int* err);

// FILETIME (100 ns since 1601) of a Unix time and back.
FILETIME ToFileTime(int64_t sec, uint32_t nsec);
timespec FromFileTime(const FILETIME& ft);

// ERROR_PATH_NOT_FOUND when the folder holding host is missing, else
// ERROR_FILE_NOT_FOUND: the answer for a name that does not exist.
DWORD MissingError(const std::string& host);
// The Win32 code for errno err when touching host (ENOENT refined as above).
DWORD PathErrno(int err, const std::string& host);

// Bounded copy of src into dst[size] with a terminating NUL; the Windows
// length answer: strlen(src) when it fits, else the size needed with the NUL.
DWORD CopyOut(const std::string& src, char* dst, DWORD size);

}  // namespace win32
