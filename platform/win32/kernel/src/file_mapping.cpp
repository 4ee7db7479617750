// File mappings over POSIX shared memory. A named one lives in
// "/sarnovite.<tag>.<escaped name>"; its lock file tells whether any process
// still holds it, and the last holder unlinks it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "named_lock.h"
#include "waitable.h"
#include "win32/home.h"
#include "win32/named.h"

namespace win32::detail {
namespace {

// Owns the memory descriptor and, for a named mapping, the hold on its name. Handles and views
// share it through shared_ptr, so the memory outlives a closed handle while a view remains.
class FileMapping : public KernelObject {
 public:
  FileMapping(int fd, uint64_t size, bool writable, std::unique_ptr<NameLock> name)
      : fd(fd), size(size), writable(writable), name_(std::move(name)) {}
  ~FileMapping() override {
    close(fd);
    name_.reset();  // after the fd: the last holder removes the memory
  }
  const int fd;
  const uint64_t size;
  const bool writable;

 private:
  // Null for an unnamed mapping, whose memory vanishes with its last descriptor and view.
  std::unique_ptr<NameLock> name_;
};

struct View {
  // The length asked for, not rounded up to whole pages.
  size_t size;
  std::shared_ptr<FileMapping> mapping;  // a view keeps its mapping alive
};

struct Views {
  std::mutex lock;
  // Keyed by the start address of the view, which lets FlushViewOfFile find the view around an
  // inner address.
  std::map<uintptr_t, View> views;
};

// Not destroyed at exit, so views can still be released during static destruction.
Views& AllViews() {
  static Views* v = new Views;
  return *v;
}

std::string ShmName(const std::string& name) { return "/sarnovite." + RuntimeTag() + "." + EscapeName(name); }

uint64_t FdSize(int fd) {
  struct stat sb;
  return fstat(fd, &sb) == 0 ? static_cast<uint64_t>(sb.st_size) : 0;
}

// Opens (or, when no process holds the name, makes afresh) the named memory.
std::shared_ptr<FileMapping> OpenNamed(const std::string& name, bool create, uint64_t size, bool writable,
                                       bool* existed) {
  std::string shm = ShmName(name);
  int fd = -1;
  DWORD error = ERROR_SUCCESS;
  // The callback learns whether others hold the name and so chooses between making fresh memory
  // and joining theirs. It returns false when it has no descriptor, leaving the reason in error.
  auto held = NameLock::Take(
      "map", name, !create,
      [&](bool others) {
        if (!others) {
          shm_unlink(shm.c_str());  // left by a process that died
          // Reached when nobody holds the name, where new memory needs a size. Joining existing
          // memory ignores the size argument and takes the real one from the descriptor.
          if (size == 0) {
            error = ERROR_INVALID_PARAMETER;
            return false;
          }
          // Opened for writing even for a read-only mapping, because ftruncate needs it. O_EXCL
          // ensures the memory is new and therefore zero filled.
          fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
          if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) != 0) {
            close(fd);
            fd = -1;
            // Removes the name again so that a failed creation does not leave empty memory behind.
            shm_unlink(shm.c_str());
          }
        } else {
          fd = shm_open(shm.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
        }
        if (fd < 0 && error == ERROR_SUCCESS) error = ERROR_ACCESS_DENIED;
        return fd >= 0;
      },
      existed);
  // When the callback recorded no error of its own, the failure is reported as a name that was not
  // found.
  if (!held) {
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // The name is captured by value because the action runs long after this function has returned.
  held->OnLast([shm] { shm_unlink(shm.c_str()); });
  return std::make_shared<FileMapping>(fd, FdSize(fd), writable, std::move(held));
}

}  // namespace
}  // namespace win32::detail

using namespace win32::detail;

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return NULL;
  }
  // The page protection sits in the low byte; section flags above it are dropped.
  DWORD page = protect & 0xFF;
  if (page != PAGE_READWRITE && page != PAGE_READONLY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  bool writable = page == PAGE_READWRITE;
  uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  // Without a name there is nothing to share by lookup, so an anonymous memfd does and no NameLock
  // is needed.
  if (!name || !*name) {
    if (size == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return NULL;
    }
    int fd = memfd_create("sarn-mapping", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (fd >= 0) close(fd);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return NULL;
    }
    SetLastError(ERROR_SUCCESS);
    return win32::NewHandle(std::make_shared<FileMapping>(fd, size, writable, nullptr));
  }
  // Two flags because the name may already be known in this process or be held by another one;
  // either makes the result ERROR_ALREADY_EXISTS.
  bool existed = false, elsewhere = false;
  auto obj = FindOrAddNamed(
      name,
      [&]() -> std::shared_ptr<win32::KernelObject> { return OpenNamed(name, true, size, writable, &elsewhere); },
      &existed);
  if (!obj) return NULL;
  // Named objects of different kinds share one lookup, so the name may belong to something other
  // than a mapping.
  auto m = std::dynamic_pointer_cast<FileMapping>(obj);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  SetLastError(existed || elsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return win32::NewHandle(m);
}

HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                         LPCSTR name) {
  return CreateFileMappingA(file, sa, protect, sizeHigh, sizeLow, name);
}

HANDLE OpenFileMappingA(DWORD access, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  bool writable = (access & FILE_MAP_WRITE) != 0;
  bool existed = false, elsewhere = false;
  auto obj = FindOrAddNamed(
      name,
      [&]() -> std::shared_ptr<win32::KernelObject> { return OpenNamed(name, false, 0, writable, &elsewhere); },
      &existed);
  if (!obj) return NULL;
  auto m = std::dynamic_pointer_cast<FileMapping>(obj);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  // The lookup can return an object this process opened earlier as read-only, so the access has to
  // be checked again here.
  if (writable && !m->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return NULL;
  }
  return win32::NewHandle(m);
}

HANDLE OpenFileMapping(DWORD access, BOOL inherit, LPCSTR name) { return OpenFileMappingA(access, inherit, name); }

LPVOID MapViewOfFile(HANDLE h, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  auto m = win32::LookupHandleAs<FileMapping>(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  bool write = (access & FILE_MAP_WRITE) != 0;
  if (write && !m->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return NULL;
  }
  uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  // mmap accepts only page-aligned offsets. With 4096-byte pages, 8192 passes and 5000 is refused.
  if (offset % static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return NULL;
  }
  // Comparing with the space left avoids an overflow in offset + bytes. For a size of 10000 and an
  // offset of 4096, up to 5904 bytes are allowed.
  if (offset >= m->size || (bytes != 0 && bytes > m->size - offset)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return NULL;
  }
  // Zero bytes means everything from the offset to the end.
  size_t len = bytes ? bytes : static_cast<size_t>(m->size - offset);
  void* p = mmap(nullptr, len, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, m->fd,
                 static_cast<off_t>(offset));
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  Views& v = AllViews();
  std::lock_guard<std::mutex> g(v.lock);
  // Storing the shared_ptr lets the caller close the mapping handle while the view stays usable.
  v.views[reinterpret_cast<uintptr_t>(p)] = View{len, m};
  return p;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  std::shared_ptr<FileMapping> last;  // released outside the lock
  Views& v = AllViews();
  std::lock_guard<std::mutex> g(v.lock);
  auto it = v.views.find(reinterpret_cast<uintptr_t>(view));
  if (it == v.views.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  // Unmapping and erasing happen under one hold of the lock. Otherwise another thread could map a
  // new view at the freed address and have its entry erased here.
  munmap(const_cast<void*>(view), it->second.size);
  last = std::move(it->second.mapping);
  v.views.erase(it);
  return TRUE;
}

BOOL FlushViewOfFile(LPCVOID address, SIZE_T bytes) {
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  Views& v = AllViews();
  std::lock_guard<std::mutex> g(v.lock);
  // Finds the first view starting after the address; the one before it is the only candidate that
  // can contain it.
  auto it = v.views.upper_bound(a);
  if (it == v.views.begin()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  --it;
  uintptr_t end = it->first + it->second.size;
  if (a >= end) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // msync needs a page-aligned start. With 4096-byte pages, address 0x11010 and 0x20 bytes flush
  // from 0x11000 to 0x11030. Zero or too many bytes stop at the end of the view.
  uintptr_t from = a & ~(page - 1);
  uintptr_t to = bytes == 0 || bytes > end - a ? end : a + bytes;
  msync(reinterpret_cast<void*>(from), to - from, MS_SYNC);
  return TRUE;
}

namespace win32 {

// Lends out the descriptor without duplicating it. The mapping still owns it, so the caller must
// not close it or use it after the mapping is gone.
bool FileMappingMemory(HANDLE mapping, int* fd, uint64_t* size) {
  auto m = LookupHandleAs<FileMapping>(mapping);
  if (!m) return false;
  if (fd) *fd = m->fd;
  if (size) *size = m->size;
  return true;
}

// Accepts only the exact start address of a view; an address inside one gives 0, like an unknown
// one.
size_t ViewSize(LPCVOID view) {
  Views& v = AllViews();
  std::lock_guard<std::mutex> g(v.lock);
  auto it = v.views.find(reinterpret_cast<uintptr_t>(view));
  return it == v.views.end() ? 0 : it->second.size;
}

}  // namespace win32
