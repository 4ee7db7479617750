#include "win32/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "win32/path.h"

namespace win32 {
namespace {

std::mutex g_hookLock;
std::function<bool(const std::string&)> g_hook;

// Temporaries this process is writing now.
std::mutex g_activeLock;
std::set<std::string>& Active() {
  static auto* s = new std::set<std::string>;
  return *s;
}

// A temporary is ".NAME" + kTempMark + "PID." + six characters of mkstemp.
const char kTempMark[] = ".sarn-tmp.";

bool Fail(DWORD* error, DWORD code) {
  if (error) *error = code;
  return false;
}

// The base name and writer of a temporary's file name; false for other names.
bool ParseTemporary(const std::string& name, std::string* base, pid_t* pid) {
  if (name.size() < 2 || name[0] != '.') return false;
  size_t mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark < 2) return false;
  size_t digits = mark + sizeof kTempMark - 1;
  size_t dot = name.find('.', digits);
  if (dot == std::string::npos || dot == digits || name.size() - dot - 1 != 6) return false;
  long long n = 0;
  for (size_t i = digits; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 1000000000) return false;
    n = n * 10 + (name[i] - '0');
  }
  if (base) *base = name.substr(1, mark - 1);
  *pid = static_cast<pid_t>(n);
  return true;
}

// When the process pid started, in seconds since the epoch; -1 when unknown.
long long ProcessStart(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  size_t close = line.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) {
      static const long long boot = [] {
        std::ifstream s("/proc/stat");
        std::string key;
        long long v = -1;
        while (s >> key)
          if (key == "btime" && s >> v) break;
        return v;
      }();
      long ticks = sysconf(_SC_CLK_TCK);
      if (boot < 0 || ticks <= 0) return -1;
      return boot + std::atoll(field.c_str()) / ticks;
    }
  return -1;
}

// Whether the writer of a temporary is gone: this process and not writing it
// now, a process that no longer runs, or a later process under a reused pid.
bool WriterGone(const std::string& path, pid_t pid) {
  if (pid == getpid()) {
    std::lock_guard<std::mutex> g(g_activeLock);
    return Active().count(path) == 0;
  }
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  long long started = ProcessStart(pid);
  return started >= 0 && started > static_cast<long long>(st.st_mtim.tv_sec) + 1;
}

// Removes the temporaries in dir whose writer is gone; only those of base
// when it is given.
int RemoveOrphans(const std::string& dir, const std::string* base) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = readdir(d)) {
    std::string of;
    pid_t pid = 0;
    if (!ParseTemporary(e->d_name, &of, &pid) || (base && of != *base)) continue;
    std::string path = dir + "/" + e->d_name;
    if (WriterGone(path, pid) && unlink(path.c_str()) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

// Ends the mark of a temporary as being written (made by WriteFileAtomic).
class ActiveTemporary {
 public:
  explicit ActiveTemporary(const std::string& path) : path_(path) {}
  ActiveTemporary(const ActiveTemporary&) = delete;
  ActiveTemporary& operator=(const ActiveTemporary&) = delete;
  ~ActiveTemporary() {
    std::lock_guard<std::mutex> g(g_activeLock);
    Active().erase(path_);
  }

 private:
  std::string path_;
};

}  // namespace

bool IsAtomicWriteTemporary(const std::string& name) {
  pid_t pid = 0;
  return ParseTemporary(name, nullptr, &pid);
}

int RemoveOrphanedTemporaries(const std::string& dir, int depth) {
  int removed = RemoveOrphans(dir, nullptr);
  if (depth <= 0) return removed;
  DIR* d = opendir(dir.c_str());
  if (!d) return removed;
  std::vector<std::string> subs;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    std::string path = dir + "/" + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subs.push_back(path);  // links are not followed
  }
  closedir(d);
  for (const std::string& sub : subs) removed += RemoveOrphanedTemporaries(sub, depth - 1);
  return removed;
}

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

bool WriteFileAtomic(const std::string& hostPath, const std::string& data, DWORD* error, Durability durability) {
  const bool flush = durability == Durability::kNow;
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
  std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  // Earlier writes of this file that died before their rename left these.
  RemoveOrphans(dir, &base);
  std::string tmpl = dir + "/." + base + kTempMark + std::to_string(getpid()) + ".XXXXXX";
  int fd;
  {
    // Marked as it is made, so no sweep of this process takes it for an orphan.
    std::lock_guard<std::mutex> g(g_activeLock);
    fd = mkstemp(tmpl.data());
    if (fd >= 0) Active().insert(tmpl);
  }
  // The temporary is created, so a missing name is a missing folder.
  if (fd < 0) return Fail(error, errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
  ActiveTemporary active(tmpl);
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
  if (flush && fsync(fd) != 0) {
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
  if (flush) {
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
  }
  if (error) *error = ERROR_SUCCESS;
  return true;
}

bool FlushToDisk(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return ok;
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

bool WriteWinFileAtomic(const std::string& winPath, const std::string& data, DWORD* error) {
  std::string host;
  DWORD err = 0;
  if (!HostPath(winPath, &host, &err) || !WriteFileAtomic(host, data, &err)) {
    if (error) *error = err;
    SetLastError(err);
    return false;
  }
  return true;
}

}  // namespace win32
