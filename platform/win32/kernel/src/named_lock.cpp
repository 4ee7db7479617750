/*
 * Tests, takes and gives up names with flock on files of the runtime folder, each step under one
 * folder-wide guard file. The kernel drops the locks of a dead process, so a file left behind does
 * not count as a holder. Callbacks run while the guard is held and must not take or destroy
 * another NameLock, which would wait for the guard forever.
 */
#include "named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "win32/home.h"

namespace win32::detail {
namespace {

// The guard: an exclusive flock on one file of the runtime folder, held while a
// name is tested and taken or given up.
class Guard {
 public:
  explicit Guard(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~Guard() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool Safe(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '{' ||
         c == '}' || c == '-' || c == '_' || c == '.';
}

}  // namespace

std::string EscapeName(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    // "A\b" becomes "A%5Cb". '%' and '#' are escaped as well, so a plain '#' in the result comes
    // only from the hash ending.
    if (Safe(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (out.size() > 160) {
    uint64_t h = 1469598103934665603ull;
    // Hashes the full name, not the cut text, so long names with the same beginning get different
    // endings unless the hashes collide.
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    char tail[20];
    snprintf(tail, sizeof tail, "#%016llx", static_cast<unsigned long long>(h));
    out = out.substr(0, 140) + tail;
  }
  return out;
}

std::unique_ptr<NameLock> NameLock::Take(const std::string& kind, const std::string& name, bool mustExist,
                                         const std::function<bool(bool)>& inGuard, bool* others) {
  std::string dir = RuntimeFolder();
  std::string guardPath = dir + "/.names.lock";
  std::string path = dir + "/" + kind + "-" + EscapeName(name) + ".lock";
  Guard guard(guardPath);
  if (!guard.ok()) return nullptr;
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (mustExist ? 0 : O_CREAT), 0600);
  if (fd < 0) {
    if (others) *others = false;
    return nullptr;
  }
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (others) *others = held;
  // Gaining the exclusive lock means no holder is left, so a refused or stale file can be removed.
  if ((mustExist && !held) || (inGuard && !inGuard(held))) {
    if (!held) unlink(path.c_str());
    close(fd);
    return nullptr;
  }
  // Under the guard nobody else tests the name, so the conversion is safe.
  flock(fd, LOCK_SH);
  return std::unique_ptr<NameLock>(new NameLock(fd, path, guardPath));
}

NameLock::~NameLock() {
  Guard guard(guard_);
  // The upgrade succeeds only for the last holder. Without the guard, another process could open
  // the file just before the unlink and then hold a name that nobody else finds.
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    if (onLast_) onLast_();
    unlink(path_.c_str());
  }
  close(fd_);
}

}  // namespace win32::detail
