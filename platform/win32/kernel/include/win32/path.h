// The Windows path layer: Windows paths of the system reach the disk here.
// Backslashes and slashes both separate, repeated separators collapse, drive
// letters map to host folders (C: is the home folder), and every existing
// component resolves without regard to case. UNC names are remote and refused.
#pragma once

#include <string>

#include "win32/types.h"

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

namespace win32 {

// One row of the drive table.
struct DriveInfo {
  char letter = 'C';        // upper case
  std::string hostRoot;     // host folder the drive's root maps to
  UINT type = DRIVE_FIXED;  // DRIVE_* as GetDriveType answers
  std::string fsName = "NTFS";  // GetVolumeInformation's file-system name
  std::string label;        // volume label
  DWORD serial = 0;         // volume serial number
  int64_t freeBytes = -1;   // free space reported; -1 = real free space of hostRoot
  int64_t totalBytes = -1;  // size reported; -1 = real size of hostRoot
};

// Adds or replaces a drive. The letter is case-insensitive.
void MapDrive(const DriveInfo& drive);
// Removes a drive; C: cannot be removed.
void UnmapDrive(char letter);
// Copies the row of a mapped drive; false when the letter is not mapped.
bool GetDriveInfo(char letter, DriveInfo* out);
// Letters of all mapped drives, in order.
std::string MappedDrives();

// Makes hostDir (created when missing) the home folder and maps C: to it;
// the current directory becomes "C:\". False when it cannot be created.
bool SetHomeFolder(const std::string& hostDir);
// Host path of the home folder (no trailing slash); empty before it is set.
std::string HomeFolder();

// Absolute, normalised Windows path ("C:\a\b", root "C:\") of a Windows path
// taken relative to the current directory. Empty for an empty or UNC path.
std::string NormalizeWinPath(const std::string& winPath);
// True for "\\server\share" names.
bool IsUncPath(const std::string& winPath);

// Host path of a Windows path. Components that exist are matched without
// regard to case; the rest are kept as given, so a file can be created there.
// False with *error set (ERROR_BAD_NETPATH for UNC, ERROR_INVALID_DRIVE for an
// unmapped drive, ERROR_PATH_NOT_FOUND for an empty path).
bool HostPath(const std::string& winPath, std::string* host, DWORD* error = nullptr);
// Host path of rel ('/'-separated; from the root when it starts with '/')
// below the host folder dir, each existing part matched without regard to
// (ASCII) case; from the first part that does not exist on, the parts are kept
// as given. True when every part exists.
bool ResolveHostNoCase(const std::string& dir, const std::string& rel, std::string* host);
// Shorthand: the host path, or empty (and SetLastError) on failure.
std::string ToHost(const std::string& winPath);
// Windows path of a host path, through the drive whose root holds it (the
// longest match); empty when no drive holds it.
std::string ToWinPath(const std::string& hostPath);

// The process's one current directory, as a normalised Windows path.
std::string CurrentDirectory();
// Changes it; false (ERROR_PATH_NOT_FOUND / ERROR_DIRECTORY) when the folder
// does not exist.
bool SetCurrentDir(const std::string& winPath);

}  // namespace win32
