#include "win32/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace win32 {
namespace {

std::mutex g_hookLock;
std::function<bool(const std::string&)> g_hook;

bool Fail(DWORD* error, DWORD code) {
  if (error) *error = code;
  return false;
}

}  // namespace

DWORD ErrnoToWin32(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EFBIG: return ERROR_DISK_FULL;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
  }
}

void SetAtomicWriteHook(std::function<bool(const std::string&)> hook) {
  std::lock_guard<std::mutex> g(g_hookLock);
  g_hook = std::move(hook);
}

bool WriteFileAtomic(const std::string& hostPath, const std::string& data, DWORD* error) {
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
  std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  std::string tmpl = dir + "/." + base + ".XXXXXX";
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return Fail(error, ErrnoToWin32(errno));
  // Keep the old file's permissions; a new file gets the usual 0644.
  struct stat old;
  fchmod(fd, stat(hostPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = n < 0 ? errno : ENOSPC;
      close(fd);
      unlink(tmpl.c_str());
      return Fail(error, ErrnoToWin32(e));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    int e = errno;
    close(fd);
    unlink(tmpl.c_str());
    return Fail(error, ErrnoToWin32(e));
  }
  if (close(fd) != 0) {
    int e = errno;
    unlink(tmpl.c_str());
    return Fail(error, ErrnoToWin32(e));
  }
  {
    std::lock_guard<std::mutex> g(g_hookLock);
    if (g_hook && !g_hook(tmpl)) return Fail(error, ERROR_WRITE_FAULT);
  }
  if (rename(tmpl.c_str(), hostPath.c_str()) != 0) {
    int e = errno;
    unlink(tmpl.c_str());
    return Fail(error, ErrnoToWin32(e));
  }
  // Make the rename itself durable.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  if (error) *error = ERROR_SUCCESS;
  return true;
}

bool ReadWholeFile(const std::string& hostPath, std::string* data, DWORD* error) {
  int fd = open(hostPath.c_str(), O_RDONLY);
  if (fd < 0) return Fail(error, ErrnoToWin32(errno));
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      close(fd);
      return Fail(error, ErrnoToWin32(e));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  *data = std::move(out);
  if (error) *error = ERROR_SUCCESS;
  return true;
}

}  // namespace win32
