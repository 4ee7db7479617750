/*
 * Backs the Local and Global allocation calls with malloc and one shared table of live blocks, so
 * a handle from either family works in the other. The handle is the block's own address, and it is
 * checked against the table under a mutex before use. Blocks never move, so the lock count affects
 * nothing but the result of an unlock.
 */
#include "win32/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Block {
  SIZE_T size;
  unsigned locks;
};

std::mutex g_mutex;
std::unordered_map<void*, Block>& Blocks() {
  static std::unordered_map<void*, Block> blocks;
  return blocks;
}

HANDLE Alloc(UINT flags, SIZE_T bytes) {
  // malloc(0) may return null, which would look like a failure. The table still records the size
  // as 0.
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & LMEM_ZEROINIT) std::memset(p, 0, bytes);
  std::lock_guard<std::mutex> lock(g_mutex);
  Blocks()[p] = Block{bytes, 0};
  return p;
}

HANDLE Free(HANDLE mem) {
  if (!mem) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The entry must go before free: once the memory is free, another thread could be given the
    // same address, and its new entry would be erased instead. A second free finds no entry and
    // hands the handle back as failed.
    if (Blocks().erase(mem) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return mem;
    }
  }
  std::free(mem);
  return nullptr;
}

LPVOID Lock(HANDLE mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Blocks().find(mem);
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++it->second.locks;
  return mem;
}

BOOL Unlock(HANDLE mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Blocks().find(mem);
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (it->second.locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // After two locks the first unlock gives TRUE, the second FALSE with NO_ERROR, and a third FALSE
  // with ERROR_NOT_LOCKED.
  if (--it->second.locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T Size(HANDLE mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Blocks().find(mem);
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return it->second.size;
}

}  // namespace

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return Alloc(flags, bytes); }
HLOCAL LocalFree(HLOCAL mem) { return Free(mem); }
LPVOID LocalLock(HLOCAL mem) { return Lock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return Unlock(mem); }
SIZE_T LocalSize(HLOCAL mem) { return Size(mem); }
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return Alloc(flags, bytes); }
HGLOBAL GlobalFree(HGLOBAL mem) { return Free(mem); }
LPVOID GlobalLock(HGLOBAL mem) { return Lock(mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return Unlock(mem); }
SIZE_T GlobalSize(HGLOBAL mem) { return Size(mem); }

namespace win32 {
size_t LiveMemoryBlocks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Blocks().size();
}
}  // namespace win32
