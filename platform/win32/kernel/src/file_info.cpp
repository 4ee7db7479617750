/*
 * Translates host file metadata, times and path errors into their Windows forms. Path and
 * descriptor queries both go through one statx call, whose result is turned into attributes, size
 * and FILETIMEs. The remaining functions convert times both ways, refine a missing-file errno by
 * looking at the parent folder, and copy strings out under the Windows length convention. Nothing
 * here keeps state between calls.
 */
#include "file_info.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "win32/atomic_file.h"
#include "win32/file.h"

namespace win32 {
namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDelta = 116444736000000000LL;

bool FromStatx(const struct statx& sx, HostFileInfo* out) {
  out->isDir = S_ISDIR(sx.stx_mode);
  out->size = out->isDir ? 0 : sx.stx_size;
  DWORD attr = out->isDir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Read-only follows the owner's write bit alone, the same bit OpenFileObject tests before
  // allowing a write.
  if (!(sx.stx_mode & S_IWUSR)) attr |= FILE_ATTRIBUTE_READONLY;
  out->attributes = attr;
  out->lastAccess = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  out->lastWrite = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  // The file system may not supply a birth time even though it was requested, so the returned mask
  // decides.
  out->creation = (sx.stx_mask & STATX_BTIME) ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                              : out->lastWrite;
  return true;
}

bool Query(int dirfd, const char* path, int flags, HostFileInfo* out, int* err) {
  struct statx sx;
  if (statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    if (err) *err = errno;
    return false;
  }
  return FromStatx(sx, out);
}

}  // namespace

bool QueryHostPath(const std::string& host, HostFileInfo* out, int* err) {
  return Query(AT_FDCWD, host.c_str(), 0, out, err);
}

// An empty path with AT_EMPTY_PATH makes statx describe the descriptor itself.
bool QueryHostFd(int fd, HostFileInfo* out, int* err) { return Query(fd, "", AT_EMPTY_PATH, out, err); }

FILETIME ToFileTime(int64_t sec, uint32_t nsec) {
  int64_t t = sec * 10000000LL + nsec / 100 + kEpochDelta;
  // Times before 1601 have no FILETIME and become 0.
  if (t < 0) t = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t));
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
  return ft;
}

timespec FromFileTime(const FILETIME& ft) {
  int64_t t = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) -
              kEpochDelta;
  timespec ts;
  ts.tv_sec = t / 10000000LL;
  int64_t rest = t % 10000000LL;
  // Division truncates toward zero, but tv_nsec must not be negative. One tick before 1970 gives t
  // = -1, which becomes -1 second and 999999900 nanoseconds.
  if (rest < 0) {
    rest += 10000000LL;
    ts.tv_sec -= 1;
  }
  ts.tv_nsec = static_cast<long>(rest * 100);
  return ts;
}

DWORD MissingError(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
  // For "/a/b" the folder is "/a"; for "/b" it is the root, which substr would have returned as an
  // empty string.
  std::string dir = slash == 0 ? "/" : host.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

DWORD PathErrno(int err, const std::string& host) {
  if (err == ENOENT) return MissingError(host);
  return ErrnoToWin32(err);
}

DWORD CopyOut(const std::string& src, char* dst, DWORD size) {
  // The NUL needs a byte too: "abc" with size 3 copies nothing and returns 4, and with size 4 it
  // is copied and returns 3.
  if (!dst || size <= src.size()) return static_cast<DWORD>(src.size() + 1);
  std::memcpy(dst, src.data(), src.size());
  dst[src.size()] = 0;
  return static_cast<DWORD>(src.size());
}

}  // namespace win32
