/*
 * Maps handle values to shared kernel objects in one table for the process, guarded by a mutex.
 * Lookups hand out shared ownership, so an object in use survives the closing of its handle; it is
 * destroyed once the last handle and the last user let go.
 */
#include "win32/handle.h"

#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace win32 {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x100;
};

HandleTable& Table() {
  // Allocated once and not freed, so handles can still be closed while static objects are being
  // destroyed.
  static HandleTable* t = new HandleTable;
  return *t;
}

// The pseudo handle of the current process, as GetCurrentProcess answers.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

}  // namespace

HANDLE NewHandle(std::shared_ptr<KernelObject> obj) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  uintptr_t h = t.next;
  // Values count up as 0x100, 0x104, 0x108 and are not put back after a close, so a stale handle
  // does not reach a newer object.
  t.next += 4;
  t.objects.emplace(h, std::move(obj));
  return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE h) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  return it == t.objects.end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE h) {
  std::shared_ptr<KernelObject> last;  // destroyed outside the lock
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.objects.end()) return false;
  last = std::move(it->second);
  t.objects.erase(it);
  return true;
}

size_t OpenHandleCount() {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.objects.size();
}

}  // namespace win32

BOOL CloseHandle(HANDLE h) {
  if (!win32::ReleaseHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD options) {
  if (source == win32::kCurrentProcess) {
    if (target) *target = source;
    return TRUE;
  }
  auto obj = win32::LookupHandle(source);
  if (!obj || !target) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *target = win32::NewHandle(obj);
  // The source goes after the new handle exists, so the object keeps an owner throughout.
  if (options & DUPLICATE_CLOSE_SOURCE) win32::ReleaseHandle(source);
  return TRUE;
}

HANDLE GetCurrentProcess() { return win32::kCurrentProcess; }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
