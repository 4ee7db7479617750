// Objects a thread can wait on, and the in-process name space of named ones.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clock_wait.h"
#include "win32/handle.h"

namespace win32::detail {

class Waitable : public KernelObject {
 public:
  std::mutex lock;  // guards the object's state and its waiters
  std::vector<Waiter*> waiters;

  // Under lock: a wait by thread tid would be satisfied now.
  virtual bool Ready(DWORD tid) const = 0;
  // Under lock, after Ready: takes the object for tid; true when it was abandoned.
  virtual bool Acquire(DWORD tid) = 0;
  // Under lock: wakes every waiter so it checks again.
  void WakeWaiters() {
    for (Waiter* w : waiters) Wake(*w);
  }
};

// The thread id of the caller (cached gettid).
DWORD CurrentThreadId();

// Waits on objs (all or any) until satisfied or the clock passes the time-out.
DWORD WaitObjects(const std::vector<std::shared_ptr<Waitable>>& objs, bool all, DWORD ms);

// Looks a name up in the process's name space; null when absent.
std::shared_ptr<KernelObject> FindNamed(const std::string& name);
// The object of name, or a new one from make() (which may answer null on
// failure) entered under it; *existed tells which.
std::shared_ptr<KernelObject> FindOrAddNamed(
    const std::string& name, const std::function<std::shared_ptr<KernelObject>()>& make, bool* existed);

// Marks every mutex that the calling thread still owns as abandoned.
void AbandonOwnedMutexes();

}  // namespace win32::detail
