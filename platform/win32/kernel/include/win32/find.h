// Listing folders: FindFirstFileA / FindNextFileA with Windows wildcards.
#pragma once

#include <string>

#include "win32/types.h"

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];  // always empty: there are no short names
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATA;
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

// Lists the entries of the pattern's folder whose names match its last
// component ('*' and '?' without regard to case; "*.*" matches names without
// a dot too). "." and ".." come first except at a drive's root, then the
// names in case-insensitive order. The first match goes to *data.
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches,
// ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// The next match; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
// Closes a find handle; ERROR_INVALID_HANDLE for anything else.
BOOL FindClose(HANDLE find);

namespace win32 {
// True when name matches the wildcard pattern under the Windows rules.
bool MatchWildcard(const std::string& pattern, const std::string& name);
}  // namespace win32
