/*
 * Answers the drive and volume queries from the table of mapped drives. DriveOf turns a root or
 * path into its drive row, and the space queries then go through SpaceOf, which takes the figures
 * set in the row and asks the host file system for missing ones. DriveOf hands its error back to
 * the caller, while SpaceOf has already set the last error when it fails.
 */
#include "win32/drive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstring>
#include <string>

#include "file_info.h"
#include "win32/atomic_file.h"

namespace win32 {
namespace {

BOOL Fail(DWORD e) {
  SetLastError(e);
  return FALSE;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The drive row of a root or path; false with the Win32 error.
bool DriveOf(LPCSTR root, DriveInfo* drive, DWORD* error) {
  std::string path = root ? root : "";
  // Tested first, since a network path has no drive letter to look up.
  if (IsUncPath(path)) {
    *error = ERROR_BAD_NETPATH;
    return false;
  }
  // A null or empty root means the drive of the current directory.
  std::string full = NormalizeWinPath(path.empty() ? CurrentDirectory() : path);
  if (full.empty() || !GetDriveInfo(full[0], drive)) {
    *error = ERROR_INVALID_DRIVE;
    return false;
  }
  return true;
}

struct Space {
  uint64_t freeToCaller = 0;
  uint64_t total = 0;
  uint64_t totalFree = 0;
};

bool SpaceOf(LPCSTR dir, Space* out) {
  DriveInfo drive;
  DWORD err = 0;
  if (!DriveOf(dir, &drive, &err)) return Fail(err);
  std::string host = drive.hostRoot.empty() ? "/" : drive.hostRoot;
  // A given directory must exist on the host, even when both figures are set in the row. It also
  // decides which host file system is measured.
  if (dir && *dir) {
    if (!HostPath(dir, &host, &err)) return Fail(err);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(ERROR_PATH_NOT_FOUND);
  }
  // A negative figure means that the row sets none. One may be set and the other not, so the host
  // values are filled in first and replaced below.
  if (drive.freeBytes < 0 || drive.totalBytes < 0) {
    struct statvfs vfs;
    if (statvfs(host.c_str(), &vfs) != 0) return Fail(ErrnoToWin32(errno));
    // f_bavail leaves out blocks reserved for privileged users, which f_bfree includes; both count
    // in units of f_frsize.
    out->freeToCaller = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    out->totalFree = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    out->total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  }
  if (drive.freeBytes >= 0) out->freeToCaller = out->totalFree = static_cast<uint64_t>(drive.freeBytes);
  if (drive.totalBytes >= 0) out->total = static_cast<uint64_t>(drive.totalBytes);
  return true;
}

DWORD VolumeFlags(const std::string& fs) {
  auto is = [&](const char* name) { return strcasecmp(fs.c_str(), name) == 0; };
  if (is("NTFS"))
    return FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | FILE_PERSISTENT_ACLS | FILE_SUPPORTS_SPARSE_FILES;
  if (is("CDFS") || is("UDF")) return FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | FILE_READ_ONLY_VOLUME;
  return FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
}

}  // namespace
}  // namespace win32

UINT GetDriveTypeA(LPCSTR root) {
  if (root && win32::IsUncPath(root)) return DRIVE_REMOTE;
  win32::DriveInfo drive;
  DWORD err = 0;
  if (!win32::DriveOf(root, &drive, &err)) return DRIVE_NO_ROOT_DIR;
  return drive.type;
}

DWORD GetLogicalDrives() {
  DWORD mask = 0;
  for (char c : win32::MappedDrives()) {
    char u = win32::Upper(c);
    // Bit 0 stands for A, so drives A and C give 1 + 4 = 5.
    if (u >= 'A' && u <= 'Z') mask |= 1u << (u - 'A');
  }
  return mask;
}

DWORD GetLogicalDriveStringsA(DWORD size, LPSTR buffer) {
  std::string all;
  for (char c : win32::MappedDrives()) {
    all += c;
    all += ":\\";
    all += '\0';
  }
  // The final extra NUL is counted only when the buffer is too small or missing. For C and D the
  // strings take 8 bytes: the answer is then 9, but 8 after a copy.
  if (!buffer || size < all.size() + 1) return static_cast<DWORD>(all.size() + 1);
  std::memcpy(buffer, all.data(), all.size());
  buffer[all.size()] = 0;
  return static_cast<DWORD>(all.size());
}

BOOL GetDiskFreeSpaceExA(LPCSTR dir, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                         PULARGE_INTEGER totalFree) {
  win32::Space s;
  if (!win32::SpaceOf(dir, &s)) return FALSE;
  if (freeToCaller) freeToCaller->QuadPart = s.freeToCaller;
  if (total) total->QuadPart = s.total;
  if (totalFree) totalFree->QuadPart = s.totalFree;
  return TRUE;
}

BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                       LPDWORD totalClusters) {
  win32::Space s;
  if (!win32::SpaceOf(root, &s)) return FALSE;
  constexpr uint64_t kSector = 512, kPerCluster = 8, kCluster = kSector * kPerCluster;
  // Keeps clusters times 4096 bytes within a signed 32-bit value, for callers that multiply in 32
  // bits. The cap is 524287 clusters, just under 2 GiB, so a 100 GiB disk with half of it free
  // reports 524287 for both counts.
  constexpr uint64_t kMaxClusters = 0x7FFFFFFFull / kCluster;
  uint64_t total = std::min(s.total / kCluster, kMaxClusters);
  uint64_t free = std::min(s.freeToCaller / kCluster, total);
  if (sectorsPerCluster) *sectorsPerCluster = kPerCluster;
  if (bytesPerSector) *bytesPerSector = kSector;
  if (freeClusters) *freeClusters = static_cast<DWORD>(free);
  if (totalClusters) *totalClusters = static_cast<DWORD>(total);
  return TRUE;
}

BOOL GetVolumeInformationA(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serial,
                           LPDWORD maxComponentLength, LPDWORD fsFlags, LPSTR fsName, DWORD fsNameSize) {
  win32::DriveInfo drive;
  DWORD err = 0;
  if (!win32::DriveOf(root, &drive, &err)) return win32::Fail(err);
  // The size must exceed the length to leave room for the NUL: a label of 4 characters needs 5.
  // Both buffers are tested before either is written, so this failure leaves them untouched.
  if ((volumeName && volumeNameSize <= drive.label.size()) || (fsName && fsNameSize <= drive.fsName.size()))
    return win32::Fail(ERROR_INSUFFICIENT_BUFFER);
  if (volumeName) win32::CopyOut(drive.label, volumeName, volumeNameSize);
  if (fsName) win32::CopyOut(drive.fsName, fsName, fsNameSize);
  if (serial) *serial = drive.serial;
  if (maxComponentLength) *maxComponentLength = 255;
  if (fsFlags) *fsFlags = win32::VolumeFlags(drive.fsName);
  return TRUE;
}
