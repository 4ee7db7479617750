// Objects seen across processes by name: shared memory (file mappings) and
// registered window messages. Named mutexes are in win32/sync.h; every
// process of one runtime folder sees them.
#pragma once

#include "win32/types.h"

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define SEC_COMMIT 0x08000000u
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_MAPPED_ALIGNMENT 1132L

// Shared memory of a name (POSIX shared memory under the runtime folder's tag),
// or private to the process when unnamed. Only file == INVALID_HANDLE_VALUE is
// offered. A name that exists gives ERROR_ALREADY_EXISTS and keeps its size.
// The memory goes when the last handle and view in every process is gone.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCSTR name);  // NULL on failure (ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED).
HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                         LPCSTR name);  // As CreateFileMappingA.
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);  // NULL, ERROR_FILE_NOT_FOUND when no process holds it.
HANDLE OpenFileMapping(DWORD access, BOOL inherit, LPCSTR name);   // As OpenFileMappingA.
// Maps bytes (0: to the end) from a page-aligned offset; NULL on failure
// (ERROR_ACCESS_DENIED for write access to a read-only mapping).
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID view);                // FALSE, ERROR_INVALID_ADDRESS when view is not a view's start.
BOOL FlushViewOfFile(LPCVOID address, SIZE_T bytes);  // Writes back a range of a view (0: to its end).

// A number in 0xC000..0xFFFF, the same for the same name (case-insensitive) in
// every process; 0 with ERROR_INVALID_PARAMETER for an empty name.
UINT RegisterWindowMessageA(LPCSTR name);
UINT RegisterWindowMessage(LPCSTR name);  // As RegisterWindowMessageA.

namespace win32 {
// The shared-memory file of a mapping handle and its size, for memory other
// parts lay over it (DIB sections); false for other handles. The fd stays the
// mapping's.
bool FileMappingMemory(HANDLE mapping, int* fd, uint64_t* size);
// Size of the view starting at view; 0 when it is not a view's start.
size_t ViewSize(LPCVOID view);
}  // namespace win32
