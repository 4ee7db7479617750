// Names seen by every process of the runtime folder: each process that holds an
// object of a name keeps a shared flock on the name's lock file, so a name
// exists while an exclusive lock on it would fail. A guard lock makes the test
// and the taking one step across processes.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace win32::detail {

// A name made safe as a file name: [A-Za-z0-9{}-_.] kept, the rest as %XX;
// long names are cut and end in a hash.
std::string EscapeName(const std::string& name);

class NameLock {
 public:
  // Takes the shared lock on kind's lock file of name. *others tells whether
  // another holder (any process) had it already; with mustExist it fails
  // (null) when none had. inGuard, when given, runs under the guard before the
  // lock is taken and may refuse (null).
  static std::unique_ptr<NameLock> Take(const std::string& kind, const std::string& name, bool mustExist,
                                        const std::function<bool(bool others)>& inGuard, bool* others);
  // Runs under the guard when this was the last holder, before the lock file goes.
  void OnLast(std::function<void()> fn) { onLast_ = std::move(fn); }
  ~NameLock();
  NameLock(const NameLock&) = delete;
  NameLock& operator=(const NameLock&) = delete;

 private:
  NameLock(int fd, std::string path, std::string guard) : fd_(fd), path_(std::move(path)), guard_(std::move(guard)) {}
  int fd_;
  std::string path_;
  std::string guard_;
  std::function<void()> onLast_;
};

}  // namespace win32::detail
