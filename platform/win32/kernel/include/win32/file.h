// File handles: CreateFileA and the calls on the handle it answers. Share
// modes are enforced between the open handles of this process.
#pragma once

#include "win32/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003


// A position for ReadFile and WriteFile. Handles here are synchronous, so the
// call completes before it returns; hEvent is not signalled.
struct OVERLAPPED {
  ULONG_PTR Internal;      // the call's result code
  ULONG_PTR InternalHigh;  // bytes moved
  DWORD Offset;            // position, low part
  DWORD OffsetHigh;        // position, high part
  HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;

// Opens or creates a file. The disposition answers as Windows does: CREATE_NEW
// on an existing file fails with ERROR_FILE_EXISTS, OPEN_EXISTING and
// TRUNCATE_EXISTING on a missing one with ERROR_FILE_NOT_FOUND (or
// ERROR_PATH_NOT_FOUND when its folder is missing), CREATE_ALWAYS and
// OPEN_ALWAYS succeed with ERROR_ALREADY_EXISTS when the file was there.
// A folder, a read-only file opened for writing: ERROR_ACCESS_DENIED; an open
// that conflicts with another handle's share mode: ERROR_SHARING_VIOLATION.
// FILE_FLAG_WRITE_THROUGH writes reach the disk before WriteFile returns;
// FILE_FLAG_OVERLAPPED is refused (ERROR_INVALID_PARAMETER).
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to toRead bytes at the file pointer; fewer at the end of the file
// (TRUE, *read = 0 there). With overlapped, reads at its Offset/OffsetHigh and
// leaves the file pointer alone, so threads can share a handle; nothing left
// there: FALSE, ERROR_HANDLE_EOF.
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
// Writes at the file pointer, or with overlapped at its Offset/OffsetHigh
// (the file pointer stays). A full disk: FALSE, ERROR_DISK_FULL, *written =
// the bytes that did reach the file.
BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
// Moves the file pointer by the 64-bit distance (low, *high) or, with high
// null, by the signed 32-bit low. Answers the new low part (and the high part
// in *high); INVALID_SET_FILE_POINTER with GetLastError() != NO_ERROR on
// failure (ERROR_NEGATIVE_SEEK; ERROR_INVALID_PARAMETER when high is null and
// the result passes 4 GiB). Success always sets NO_ERROR.
DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method);
// 64-bit SetFilePointer; *newPosition may be null.
BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
// Size of the file: low part answered, high part in *high. INVALID_FILE_SIZE
// with GetLastError() != NO_ERROR on failure.
DWORD GetFileSize(HANDLE h, LPDWORD high);
BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size);
// Cuts or extends the file to the file pointer.
BOOL SetEndOfFile(HANDLE h);
// Pushes written data to the disk (fsync).
BOOL FlushFileBuffers(HANDLE h);
// Creation (birth time where the file system keeps it, else last write),
// last access and last write times; any pointer may be null.
BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
// Sets last access and last write times; a null or zero FILETIME keeps the
// old value. The creation time cannot be changed on Linux and is ignored.
BOOL SetFileTime(HANDLE h, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
// FILE_TYPE_DISK for files, FILE_TYPE_CHAR for devices, FILE_TYPE_PIPE for
// fifos and sockets; FILE_TYPE_UNKNOWN with ERROR_INVALID_HANDLE otherwise.
DWORD GetFileType(HANDLE h);
// Locks a byte range for this handle; ERROR_LOCK_VIOLATION when another lock
// of the file overlaps it. Reads and writes through other handles of this
// process into a locked range fail with ERROR_LOCK_VIOLATION.
BOOL LockFile(HANDLE h, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);
// Releases exactly a range this handle locked; ERROR_NOT_LOCKED otherwise.
BOOL UnlockFile(HANDLE h, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);
