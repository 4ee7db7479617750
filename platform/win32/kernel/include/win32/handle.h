// Kernel handles: one table for every object a HANDLE names (files, events,
// mutexes, semaphores, threads, file mappings, find handles ...).
#pragma once

#include <memory>

#include "win32/types.h"

namespace win32 {

// Base of every object behind a HANDLE. An object lives while a handle or a
// user (a waiting thread, a mapped view) holds it.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Enters obj into the table and returns its new handle (never null, never
// INVALID_HANDLE_VALUE).
HANDLE NewHandle(std::shared_ptr<KernelObject> obj);
// The object of a handle, or null for a closed or foreign handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE h);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(LookupHandle(h));
}
// Removes a handle from the table; false when it was not there.
bool ReleaseHandle(HANDLE h);
// Number of open handles (tests look for leaks with it).
size_t OpenHandleCount();

}  // namespace win32

BOOL CloseHandle(HANDLE h);
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                     DWORD access, BOOL inherit, DWORD options);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
