// Drives as the drive table of the path layer (win32::MapDrive) describes
// them: type, free space, volume information.
#pragma once

#include "win32/path.h"
#include "win32/types.h"

#define FILE_CASE_SENSITIVE_SEARCH 0x00000001u
#define FILE_CASE_PRESERVED_NAMES 0x00000002u
#define FILE_UNICODE_ON_DISK 0x00000004u
#define FILE_PERSISTENT_ACLS 0x00000008u
#define FILE_SUPPORTS_SPARSE_FILES 0x00000040u
#define FILE_READ_ONLY_VOLUME 0x00080000u

// DRIVE_* of the drive of root ("C:", "C:\", a path on it; null: the current
// directory's drive). DRIVE_NO_ROOT_DIR for an unmapped drive, DRIVE_REMOTE
// for a UNC name.
UINT GetDriveTypeA(LPCSTR root);
// Bit 0 for A: ... bit 25 for Z:, one per mapped drive.
DWORD GetLogicalDrives();
// "C:\<NUL>Z:\<NUL><NUL>": length without the last NUL, or the size needed
// (more than size) when the buffer is too small.
DWORD GetLogicalDriveStringsA(DWORD size, LPSTR buffer);
// Free space for the caller, total size and total free space of the drive
// holding dir (null: the current drive): the drive row's freeBytes /
// totalBytes when set, else the host file system's (statvfs). Any out pointer
// may be null. ERROR_INVALID_DRIVE, ERROR_BAD_NETPATH, ERROR_PATH_NOT_FOUND.
BOOL GetDiskFreeSpaceExA(LPCSTR dir, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                         PULARGE_INTEGER totalFree);
// The 32-bit answer: 512-byte sectors, 8 per cluster, and cluster counts
// capped so that no size passes 2 GB (0x7FFFFFFF bytes), as Windows caps it.
BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                       LPDWORD freeClusters, LPDWORD totalClusters);
// Label, serial number, maximum name length (255), FILE_* flags and
// file-system name ("NTFS", "FAT32", "CDFS", "UDF" ...) of the drive's row.
// Null pointers are skipped; ERROR_INSUFFICIENT_BUFFER when a name does not fit.
BOOL GetVolumeInformationA(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serial,
                           LPDWORD maxComponentLength, LPDWORD fsFlags, LPSTR fsName, DWORD fsNameSize);
