// Names in the file system: attributes, folders, moves, copies, deletes,
// temporary names, full paths, the current directory and the special folders
// (all of them folders of the home).
#pragma once

#include <string>

#include "win32/file.h"
#include "win32/types.h"

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
typedef WIN32_FILE_ATTRIBUTE_DATA* LPWIN32_FILE_ATTRIBUTE_DATA;

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_APPDATA 0x001a
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

// Attributes of a file or folder: DIRECTORY for folders, ARCHIVE for files,
// READONLY when the owner cannot write. INVALID_FILE_ATTRIBUTES with
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when it does not exist.
DWORD GetFileAttributesA(LPCSTR name);
// Attributes, times and size of a file; level must be GetFileExInfoStandard.
BOOL GetFileAttributesExA(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info);
// Only FILE_ATTRIBUTE_READONLY is kept (as the owner's write permission);
// the other bits are accepted and have no effect.
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
// Creates one folder: ERROR_ALREADY_EXISTS when the name exists,
// ERROR_PATH_NOT_FOUND when its parent is missing.
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security);
// Removes an empty folder (ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file).
BOOL RemoveDirectoryA(LPCSTR name);
// Creates every folder of path up to its last backslash; FALSE when one of
// them is a file or cannot be made.
BOOL MakeSureDirectoryPathExists(PCSTR path);
// Renames a file or folder; never replaces: ERROR_ALREADY_EXISTS when the new
// name exists. Changing only the case of a name works.
BOOL MoveFileA(LPCSTR existing, LPCSTR newName);
// MoveFileA with MOVEFILE_REPLACE_EXISTING (replaces a file, never a folder)
// and MOVEFILE_COPY_ALLOWED (a file moves to another file system by copy and
// delete; without it ERROR_NOT_SAME_DEVICE). Files open in this process without
// FILE_SHARE_DELETE: ERROR_SHARING_VIOLATION.
BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags);
// Copies a file with its permissions and last write time; failIfExists:
// ERROR_FILE_EXISTS when newName exists.
BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists);
// Deletes a file: ERROR_FILE_NOT_FOUND when missing, ERROR_ACCESS_DENIED for a
// folder or a read-only file, ERROR_SHARING_VIOLATION when a handle of this
// process has it open without FILE_SHARE_DELETE.
BOOL DeleteFileA(LPCSTR name);
// "C:\Temp\" (created when missing). Length without the NUL, or the size
// needed with it when the buffer is too small.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
// path\<up to 3 chars of prefix><hex>.TMP into buffer (MAX_PATH chars). With
// unique 0 a name not in use is chosen and the empty file created; otherwise
// the name of unique's low 16 bits is made and nothing created. Answers the
// number used; 0 on failure (ERROR_DIRECTORY when path is not a folder).
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer);
// Absolute, normalised Windows path of name; *filePart (may be null) points
// at its last component in buffer, or null when it ends with a backslash.
// Answers as GetTempPathA; 0 for an empty or UNC name.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);
// The process's current directory ("C:\" at start); answers as GetTempPathA.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
// ERROR_PATH_NOT_FOUND / ERROR_DIRECTORY when the folder does not exist.
BOOL SetCurrentDirectoryA(LPCSTR path);
// "C:\Windows", created when missing; answers as GetTempPathA.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
// "C:\Windows\System32", created when missing.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
// The special folder csidl (see CSIDL_*) into path (MAX_PATH chars). It is
// created when missing whatever create says, as such folders always exist on
// Windows. FALSE for an unknown csidl.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
// The same as an HRESULT: S_OK, E_INVALIDARG for an unknown csidl, E_FAIL
// when the folder cannot be made.
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
// 0 when name exists and allows mode (0 exists, 2 write, 4 read, 6 both);
// -1 with errno ENOENT or EACCES.
int _access(const char* name, int mode);
// TRUE when the file or folder exists.
BOOL PathFileExistsA(LPCSTR path);

namespace win32 {
// Windows path of a special folder, e.g. "C:\My Documents"; empty when
// csidl is unknown.
std::string SpecialFolder(int csidl);
}  // namespace win32
