/*
 * Implements Win32 file handles on POSIX descriptors, with Windows share modes and byte-range
 * locks enforced in user space by one in-process table keyed by device and inode. Opening a file
 * checks its access and share flags against the opens already registered for that inode, then
 * registers a FileObject whose destructor removes the entry and closes the descriptor. The handle
 * functions look the FileObject up, check its access rights where they matter, and turn errno into
 * a Win32 last error. Reads and writes consult the lock table before touching the descriptor. The
 * table's mutex is not recursive, so a registered FileObject must not be destroyed while it is
 * held.
 */
#include "win32/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "file_info.h"
#include "file_object.h"
#include "win32/atomic_file.h"
#include "win32/path.h"

namespace win32 {
namespace {

// The owner pointer serves as an identity to compare and is not dereferenced through the lock
// entry.
struct RangeLock {
  const FileObject* owner;
  uint64_t offset;
  uint64_t length;
};

// Shared state of one inode. The raw pointers in opens stay valid because ~FileObject removes
// itself under the table lock before its memory goes away.
struct OpenNode {
  std::vector<const FileObject*> opens;
  std::vector<RangeLock> locks;
};

struct OpenTable {
  std::mutex lock;
  // Keying by device and inode rather than by path makes two hard links, or two spellings of a
  // path, share one set of opens and locks.
  std::map<std::pair<dev_t, ino_t>, OpenNode> files;
};

// The table is allocated once and not destroyed, so a FileObject that dies during static
// destruction can still lock it.
OpenTable& Table() {
  static OpenTable* t = new OpenTable;
  return *t;
}

// GENERIC_EXECUTE counts as reading here, so it also selects a readable descriptor and passes
// CanRead.
bool WantsRead(DWORD a) { return a & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | GENERIC_EXECUTE); }
bool WantsWrite(DWORD a) { return a & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA); }
bool WantsDelete(DWORD a) { return a & (DELETE | GENERIC_ALL); }

// Does an open with (access, share) conflict with one already there?
bool Conflicts(DWORD access, DWORD share, DWORD oldAccess, DWORD oldShare) {
  // An open that wants neither data access nor deletion, such as a query for attributes, passes
  // whatever the share modes say.
  if (!WantsRead(access) && !WantsWrite(access) && !WantsDelete(access)) return false;
  // The test runs both ways: the new access must be allowed by the old share mode, and the old
  // access by the new one. For example, a reader sharing only FILE_SHARE_READ conflicts with an
  // existing writer that shares everything, because the writer's access is missing from the
  // reader's share mode.
  return (WantsRead(access) && !(oldShare & FILE_SHARE_READ)) ||
         (WantsWrite(access) && !(oldShare & FILE_SHARE_WRITE)) ||
         (WantsDelete(access) && !(oldShare & FILE_SHARE_DELETE)) ||
         (WantsRead(oldAccess) && !(share & FILE_SHARE_READ)) ||
         (WantsWrite(oldAccess) && !(share & FILE_SHARE_WRITE)) ||
         (WantsDelete(oldAccess) && !(share & FILE_SHARE_DELETE));
}

// Ranges are half open, so [0, 10) and [10, 20) do not overlap, while [0, 11) and [10, 20) do. A
// zero length overlaps nothing.
bool Overlaps(uint64_t a, uint64_t alen, uint64_t b, uint64_t blen) {
  return alen && blen && a < b + blen && b < a + alen;
}

int OpenFd(const std::string& host, int flags) {
  int fd;
  do {
    // O_NONBLOCK keeps the open of a FIFO without a peer from hanging, which matters because
    // OpenFileObject calls this with the table locked.
    fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  // Later reads and writes are meant to block, so the flag is dropped once the open has succeeded.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The returned shared_ptr keeps the descriptor open for the length of a call, even if another
// thread closes the handle meanwhile. On failure the last error is already set, so callers just
// return.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto f = LookupHandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

}  // namespace

FileObject::FileObject(int fd, dev_t dev, ino_t ino, DWORD access, DWORD share)
    : fd_(fd), dev_(dev), ino_(ino), access_(access), share_(share) {}

FileObject::~FileObject() {
  // Only objects that OpenFileObject has entered in the table have anything to remove.
  if (registered_) {
    OpenTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.files.find({dev_, ino_});
    if (it != t.files.end()) {
      auto& n = it->second;
      std::erase(n.opens, this);
      // Closing a file releases the locks taken through it, so a stale owner pointer cannot be
      // matched by a later object at the same address.
      std::erase_if(n.locks, [this](const RangeLock& l) { return l.owner == this; });
      if (n.opens.empty()) t.files.erase(it);
    }
  }
  if (fd_ >= 0) close(fd_);
}

bool FileObject::CanRead() const { return WantsRead(access_); }
bool FileObject::CanWrite() const { return WantsWrite(access_); }

// Tells whether a read or write may touch the range. Locks held through this same object do not
// stop it; those of other opens in the table do.
DWORD FileObject::CheckRange(uint64_t offset, uint64_t len) const {
  OpenTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.files.find({dev_, ino_});
  if (it == t.files.end()) return ERROR_SUCCESS;
  for (const auto& l : it->second.locks)
    if (l.owner != this && Overlaps(offset, len, l.offset, l.length)) return ERROR_LOCK_VIOLATION;
  return ERROR_SUCCESS;
}

DWORD FileObject::Lock(uint64_t offset, uint64_t len) {
  OpenTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.files.find({dev_, ino_});
  if (it == t.files.end()) return ERROR_INVALID_HANDLE;
  // Unlike CheckRange, this does not skip the object's own locks, so locking an overlapping range
  // twice through one handle fails. The check and the insertion share one hold of the mutex, so
  // two callers cannot both win.
  for (const auto& l : it->second.locks)
    if (Overlaps(offset, len, l.offset, l.length)) return ERROR_LOCK_VIOLATION;
  it->second.locks.push_back({this, offset, len});
  return ERROR_SUCCESS;
}

DWORD FileObject::Unlock(uint64_t offset, uint64_t len) {
  OpenTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.files.find({dev_, ino_});
  if (it == t.files.end()) return ERROR_NOT_LOCKED;
  auto& locks = it->second.locks;
  for (auto l = locks.begin(); l != locks.end(); ++l) {
    // The range must match a lock exactly. After locking [0, 100), unlocking [0, 50) finds nothing
    // and returns ERROR_NOT_LOCKED.
    if (l->owner == this && l->offset == offset && l->length == len) {
      locks.erase(l);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_NOT_LOCKED;
}

// Opens or creates the file, checks sharing, truncates if asked and registers the result, in that
// order. A null return means failure with the code in *error. A valid object can also come with
// ERROR_ALREADY_EXISTS, when CREATE_ALWAYS or OPEN_ALWAYS found the file there.
std::shared_ptr<FileObject> OpenFileObject(const std::string& winPath, DWORD access, DWORD share,
                                           DWORD disposition, DWORD flags, DWORD* error) {
  auto fail = [&](DWORD e) {
    *error = e;
    return std::shared_ptr<FileObject>();
  };
  // The five dispositions are consecutive values, so a range check covers them.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return fail(ERROR_INVALID_PARAMETER);
  if (disposition == TRUNCATE_EXISTING && !WantsWrite(access)) return fail(ERROR_INVALID_PARAMETER);
  if (flags & FILE_FLAG_OVERLAPPED) return fail(ERROR_INVALID_PARAMETER);
  std::string host;
  DWORD err = 0;
  if (!HostPath(winPath, &host, &err)) return fail(err);

  // An open for deletion or attributes alone still needs a descriptor and gets a read-only one;
  // CanRead and CanWrite go by the requested access, not by this mode.
  int mode = WantsWrite(access) ? (WantsRead(access) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (flags & FILE_FLAG_WRITE_THROUGH) mode |= O_DSYNC;

  OpenTable& t = Table();
  // Held from the open to the registration, so two threads opening the same file cannot both pass
  // the share check before either is listed.
  std::lock_guard<std::mutex> g(t.lock);
  // Open without creating first, so the answer knows whether the file was
  // there and nothing is truncated before the share check.
  bool existed = false;
  int fd = -1;
  // The file can appear or vanish between the plain open and the exclusive create, so the pair is
  // retried a few times. A dangling symbolic link uses up all four rounds: the first open reports
  // ENOENT and the create EEXIST.
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    if (disposition != CREATE_NEW) {
      fd = OpenFd(host, mode);
      if (fd >= 0) {
        existed = true;
        break;
      }
      // Only a missing file under CREATE_ALWAYS or OPEN_ALWAYS goes on to the create below.
      if (errno != ENOENT || disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)
        return fail(PathErrno(errno, host));
    }
    // O_EXCL proves that this call made the file, which is what lets existed stay false.
    fd = OpenFd(host, mode | O_CREAT | O_EXCL);
    if (fd < 0 && (errno != EEXIST || disposition == CREATE_NEW))
      return fail(errno == EEXIST ? ERROR_FILE_EXISTS : PathErrno(errno, host));
  }
  if (fd < 0) return fail(ERROR_SHARING_VIOLATION);

  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return fail(ERROR_ACCESS_DENIED);
  }
  // The read-only attribute binds root too.
  if (existed && WantsWrite(access) && !(st.st_mode & S_IWUSR)) {
    close(fd);
    return fail(ERROR_ACCESS_DENIED);
  }
  // This adds an empty node when the inode is not yet open, so a failure from here on must erase a
  // node left without opens. The reference stays valid because std::map does not move its
  // elements.
  OpenNode& node = t.files[{st.st_dev, st.st_ino}];
  for (const FileObject* o : node.opens) {
    if (Conflicts(access, share, o->access(), o->share())) {
      close(fd);
      if (node.opens.empty()) t.files.erase({st.st_dev, st.st_ino});
      return fail(ERROR_SHARING_VIOLATION);
    }
  }
  // Only regular files are cut; a device or FIFO opened with CREATE_ALWAYS is left as it is.
  if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && S_ISREG(st.st_mode) &&
      ftruncate(fd, 0) != 0) {
    // Saved first because close may overwrite errno.
    int e = errno;
    close(fd);
    if (node.opens.empty()) t.files.erase({st.st_dev, st.st_ino});
    return fail(ErrnoToWin32(e));
  }
  // The write bits are removed after the open, so the creating handle can still write while later
  // opens for writing are refused. A mode of 0644 becomes 0444.
  if (!existed && (flags & FILE_ATTRIBUTE_READONLY)) fchmod(fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  // Offset 0 with length 0 means the whole file. The advice is a hint, so its result is not
  // checked.
  if (flags & FILE_FLAG_SEQUENTIAL_SCAN) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (flags & FILE_FLAG_RANDOM_ACCESS) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);

  auto obj = std::make_shared<FileObject>(fd, st.st_dev, st.st_ino, access, share);
  // Set just before the object is listed, so that its destructor knows to take it out again.
  obj->registered_ = true;
  node.opens.push_back(obj.get());
  *error = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                  : ERROR_SUCCESS;
  return obj;
}

// Asks whether the file may be deleted or renamed away while handles to it exist. A path that
// cannot be examined gives ERROR_SUCCESS, leaving the caller's own operation to report the
// problem.
DWORD CheckDeleteShare(const std::string& hostPath) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return ERROR_SUCCESS;
  OpenTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.files.find({st.st_dev, st.st_ino});
  if (it == t.files.end()) return ERROR_SUCCESS;
  // The imagined open shares everything, so the outcome depends on whether each existing open
  // granted FILE_SHARE_DELETE.
  for (const FileObject* o : it->second.opens)
    if (Conflicts(DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, o->access(), o->share()))
      return ERROR_SHARING_VIOLATION;
  return ERROR_SUCCESS;
}

}  // namespace win32

using win32::FileObject;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
  if (!name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DWORD err = 0;
  auto obj = win32::OpenFileObject(name, access, share, disposition, flagsAndAttributes, &err);
  // Stored on success too, so the caller can see ERROR_ALREADY_EXISTS beside a valid handle.
  SetLastError(err);
  if (!obj) return INVALID_HANDLE_VALUE;
  return win32::NewHandle(std::move(obj));
}

namespace {

// The byte range a call covers: at the file pointer, or at the overlapped position.
bool CallPosition(const std::shared_ptr<FileObject>& f, LPOVERLAPPED overlapped, int64_t* pos) {
  if (overlapped) {
    *pos = static_cast<int64_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
    // An offset with its top bit set does not fit a signed off_t and is refused.
    return *pos >= 0;
  }
  *pos = lseek(f->fd(), 0, SEEK_CUR);
  // On a pipe lseek fails and leaves -1. That still counts as success, and the callers then skip
  // the lock check because there is no position to compare.
  return true;
}

// Reports the outcome of a transfer in the byte count, the OVERLAPPED fields and the last error
// alike. A failure partway still reports the bytes already moved.
BOOL Finish(LPOVERLAPPED overlapped, LPDWORD moved, DWORD done, DWORD error) {
  if (moved) *moved = done;
  if (overlapped) {
    overlapped->Internal = error;
    overlapped->InternalHigh = done;
  }
  SetLastError(error);
  return error == ERROR_SUCCESS;
}

}  // namespace

// Runs synchronously even with an OVERLAPPED, which here just supplies the position. Argument,
// access and lock failures return before Finish and leave the OVERLAPPED untouched.
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read) *read = 0;
  auto f = win32::FileOf(h);
  if (!f) return FALSE;
  int64_t pos = 0;
  if ((!buffer && toRead) || !CallPosition(f, overlapped, &pos)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->CanRead()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (pos >= 0 && toRead) {
    DWORD e = f->CheckRange(static_cast<uint64_t>(pos), toRead);
    if (e) {
      SetLastError(e);
      return FALSE;
    }
  }
  char* p = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < toRead) {
    // pread takes its own offset and leaves the file pointer alone, while read advances it. Both
    // may return less than asked, so the loop continues from done.
    ssize_t n = overlapped ? ::pread(f->fd(), p + done, toRead - done, static_cast<off_t>(pos + done))
                           : ::read(f->fd(), p + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Finish(overlapped, read, done, win32::ErrnoToWin32(errno));
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  // End of file is an error for a positioned read that got nothing, but a plain read reports
  // success with zero bytes.
  if (overlapped && toRead && done == 0) return Finish(overlapped, read, 0, ERROR_HANDLE_EOF);
  return Finish(overlapped, read, done, ERROR_SUCCESS);
}

// Mirrors ReadFile: the same order of checks, and the same choice between an explicit offset and
// the file pointer.
BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  auto f = win32::FileOf(h);
  if (!f) return FALSE;
  int64_t pos = 0;
  if ((!buffer && toWrite) || !CallPosition(f, overlapped, &pos)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->CanWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (pos >= 0 && toWrite) {
    DWORD e = f->CheckRange(static_cast<uint64_t>(pos), toWrite);
    if (e) {
      SetLastError(e);
      return FALSE;
    }
  }
  const char* p = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < toWrite) {
    ssize_t n = overlapped ? ::pwrite(f->fd(), p + done, toWrite - done, static_cast<off_t>(pos + done))
                           : ::write(f->fd(), p + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 makes no progress, so it is reported as a full disk instead of
    // looping forever.
    if (n <= 0) return Finish(overlapped, written, done, win32::ErrnoToWin32(n < 0 ? errno : ENOSPC));
    done += static_cast<DWORD>(n);
  }
  return Finish(overlapped, written, done, ERROR_SUCCESS);
}

namespace {

// Moves to base(method) + distance, refusing positions past limit; false
// with the Win32 error set.
bool Seek(const std::shared_ptr<FileObject>& f, int64_t distance, DWORD method, int64_t limit, int64_t* out) {
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    base = lseek(f->fd(), 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st;
    // The end is taken from fstat rather than by seeking there, so the pointer has not moved if a
    // check below refuses the target.
    base = fstat(f->fd(), &st) == 0 ? st.st_size : -1;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (base < 0) {
    SetLastError(win32::ErrnoToWin32(errno));
    return false;
  }
  // With a 100-byte file and FILE_END, a distance of -10 gives 90, while -101 gives -1 and
  // ERROR_NEGATIVE_SEEK. Positions past the end are allowed up to limit.
  int64_t target = base + distance;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  if (target > limit) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  off_t pos = lseek(f->fd(), target, SEEK_SET);
  if (pos < 0) {
    SetLastError(win32::ErrnoToWin32(errno));
    return false;
  }
  *out = pos;
  return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method) {
  auto f = win32::FileOf(h);
  if (!f) return INVALID_SET_FILE_POINTER;
  // With a high part, the low half must be taken as unsigned or its sign would overwrite the upper
  // bits. High 0 and low -1 mean 4294967295, but a lone distance of -1 means one byte back.
  int64_t d = distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                  static_cast<DWORD>(distance))
                           : static_cast<int64_t>(distance);
  // Without the high part the caller cannot see a position past 4 GiB.
  int64_t limit = distanceHigh ? INT64_MAX : 0xFFFFFFFELL;
  int64_t pos = 0;
  if (!Seek(f, d, method, limit, &pos)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  // With a high part, a valid low half can equal INVALID_SET_FILE_POINTER, so the cleared error is
  // what tells success from failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(pos));
}

BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
  auto f = win32::FileOf(h);
  if (!f) return FALSE;
  int64_t pos = 0;
  if (!Seek(f, distance.QuadPart, method, INT64_MAX, &pos)) return FALSE;
  if (newPosition) newPosition->QuadPart = pos;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

namespace {

bool SizeOf(HANDLE h, uint64_t* size) {
  auto f = win32::FileOf(h);
  if (!f) return false;
  struct stat st;
  if (fstat(f->fd(), &st) != 0) {
    SetLastError(win32::ErrnoToWin32(errno));
    return false;
  }
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

}  // namespace

DWORD GetFileSize(HANDLE h, LPDWORD high) {
  uint64_t size = 0;
  if (!SizeOf(h, &size)) return INVALID_FILE_SIZE;
  if (high) *high = static_cast<DWORD>(size >> 32);
  // A size whose low half equals INVALID_FILE_SIZE is told from a failure by this cleared error.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size) {
  uint64_t s = 0;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!SizeOf(h, &s)) return FALSE;
  size->QuadPart = static_cast<LONGLONG>(s);
  return TRUE;
}

BOOL SetEndOfFile(HANDLE h) {
  auto f = win32::FileOf(h);
  if (!f) return FALSE;
  if (!f->CanWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The file pointer becomes the new length: the file is cut there, or extended with zeros if the
  // pointer lies past the end.
  off_t pos = lseek(f->fd(), 0, SEEK_CUR);
  if (pos < 0 || ftruncate(f->fd(), pos) != 0) {
    SetLastError(win32::ErrnoToWin32(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  auto f = win32::FileOf(h);
  if (!f) return FALSE;
  // EINVAL means the descriptor is of a kind that cannot be synced, such as a pipe, and counts as
  // success.
  if (fsync(f->fd()) != 0 && errno != EINVAL) {
    SetLastError(win32::ErrnoToWin32(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto f = win32::FileOf(h);
  if (!f) return FALSE;
  win32::HostFileInfo info;
  int err = 0;
  if (!win32::QueryHostFd(f->fd(), &info, &err)) {
    SetLastError(win32::ErrnoToWin32(err));
    return FALSE;
  }
  if (creation) *creation = info.creation;
  if (lastAccess) *lastAccess = info.lastAccess;
  if (lastWrite) *lastWrite = info.lastWrite;
  return TRUE;
}

BOOL SetFileTime(HANDLE h, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto f = win32::FileOf(h);
  if (!f) return FALSE;
  auto pick = [](const FILETIME* ft) {
    // A null or all-zero FILETIME leaves that timestamp unchanged. The creation time argument is
    // ignored, as POSIX has no call to set it.
    timespec ts{0, UTIME_OMIT};
    if (ft && (ft->dwLowDateTime || ft->dwHighDateTime)) ts = win32::FromFileTime(*ft);
    return ts;
  };
  timespec times[2] = {pick(lastAccess), pick(lastWrite)};
  if (futimens(f->fd(), times) != 0) {
    SetLastError(win32::ErrnoToWin32(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileType(HANDLE h) {
  auto f = win32::FileOf(h);
  if (!f) return FILE_TYPE_UNKNOWN;
  struct stat st;
  if (fstat(f->fd(), &st) != 0) {
    SetLastError(win32::ErrnoToWin32(errno));
    return FILE_TYPE_UNKNOWN;
  }
  // Cleared so that a result can be told from FILE_TYPE_UNKNOWN returned with an error.
  SetLastError(ERROR_SUCCESS);
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_DISK;
}

namespace {

// Widening before the shift keeps the high half: low 0 and high 1 give 4294967296.
uint64_t Join64(DWORD low, DWORD high) { return (static_cast<uint64_t>(high) << 32) | low; }

}  // namespace

// Does not wait: a range that is already locked fails at once with ERROR_LOCK_VIOLATION.
BOOL LockFile(HANDLE h, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh) {
  auto f = win32::FileOf(h);
  if (!f) return FALSE;
  DWORD e = f->Lock(Join64(offsetLow, offsetHigh), Join64(bytesLow, bytesHigh));
  SetLastError(e);
  return e == ERROR_SUCCESS;
}

BOOL UnlockFile(HANDLE h, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh) {
  auto f = win32::FileOf(h);
  if (!f) return FALSE;
  DWORD e = f->Unlock(Join64(offsetLow, offsetHigh), Join64(bytesLow, bytesHigh));
  SetLastError(e);
  return e == ERROR_SUCCESS;
}
