// Events, mutexes, semaphores and the wait on any or all of them. Each waiter
// registers with the objects it waits on; a signal wakes only those waiters.
#include <algorithm>
#include <unordered_map>

#include "named_lock.h"
#include "waitable.h"
#include "win32/sync.h"

namespace win32::detail {
namespace {

// Set, Reset and Pulse take the object's lock themselves, while Ready and Acquire rely on
// WaitObjects already holding it.
class Event : public Waitable {
 public:
  Event(bool manual, bool initial) : manual_(manual), signaled_(initial) {}
  bool Ready(DWORD) const override { return signaled_; }
  bool Acquire(DWORD) override {
    // An auto-reset event is used up by the wait that takes it; a manual one stays signaled until
    // Reset or Pulse.
    if (!manual_) signaled_ = false;
    return false;
  }
  void Set() {
    std::lock_guard<std::mutex> g(lock);
    signaled_ = true;
    WakeWaiters();
  }
  void Reset() {
    std::lock_guard<std::mutex> g(lock);
    signaled_ = false;
  }
  // Releases only threads already registered as waiting and leaves the event unsignaled. The flag
  // is down again before they can look at it, so each gets a note in its pulses, which TryTake
  // accepts in place of Ready. An auto-reset event notes just the first waiter.
  void Pulse() {
    std::lock_guard<std::mutex> g(lock);
    for (Waiter* w : waiters) {
      std::lock_guard<std::mutex> wg(w->m);
      w->pulses.push_back(this);
      w->signaled = true;
      w->cv.notify_all();
      if (!manual_) break;
    }
    signaled_ = false;
  }

 private:
  bool manual_;
  bool signaled_;
};

// An owner_ of 0 means free. count_ is the nesting depth: a thread that acquired the mutex twice
// must release it twice.
class Mutex : public Waitable, public std::enable_shared_from_this<Mutex> {
 public:
  explicit Mutex(std::unique_ptr<NameLock> name) : name_(std::move(name)) {}
  bool Ready(DWORD tid) const override { return owner_ == 0 || owner_ == tid; }
  bool Acquire(DWORD tid) override;
  bool Release(DWORD tid);
  // Frees the mutex at any nesting depth and leaves a mark, which the next Acquire reports once
  // and clears.
  void Abandon(DWORD tid) {
    std::lock_guard<std::mutex> g(lock);
    if (owner_ != tid) return;
    owner_ = 0;
    count_ = 0;
    abandoned_ = true;
    WakeWaiters();
  }

 private:
  std::unique_ptr<NameLock> name_;  // other processes see the name while we live
  DWORD owner_ = 0;
  LONG count_ = 0;
  bool abandoned_ = false;
};

// Mutexes the thread owns, abandoned when it ends.
struct OwnedMutexes {
  std::vector<std::weak_ptr<Mutex>> list;
  ~OwnedMutexes() { AbandonOwnedMutexes(); }
};
// Each thread has its own list, so Acquire and Release must run on the thread whose id they are
// given.
thread_local OwnedMutexes t_owned;

bool Mutex::Acquire(DWORD tid) {
  if (owner_ != tid) {
    owner_ = tid;
    count_ = 0;
    // Noted on the first acquisition, not on nested ones. The weak pointer keeps the list from
    // holding a mutex alive.
    t_owned.list.push_back(weak_from_this());
  }
  ++count_;
  bool was = abandoned_;
  abandoned_ = false;
  return was;
}

bool Mutex::Release(DWORD tid) {
  std::lock_guard<std::mutex> g(lock);
  if (owner_ != tid) return false;
  // From depth 2 the first call leaves the mutex owned; the second reaches 0, frees it and drops
  // it from the thread's list, along with entries whose mutex is gone.
  if (--count_ == 0) {
    owner_ = 0;
    auto& l = t_owned.list;
    l.erase(std::remove_if(l.begin(), l.end(),
                           [this](const std::weak_ptr<Mutex>& w) {
                             auto p = w.lock();
                             return !p || p.get() == this;
                           }),
            l.end());
    WakeWaiters();
  }
  return true;
}

class Semaphore : public Waitable {
 public:
  Semaphore(LONG count, LONG max) : count_(count), max_(max) {}
  bool Ready(DWORD) const override { return count_ > 0; }
  bool Acquire(DWORD) override {
    --count_;
    return false;
  }
  bool Release(LONG n, LONG* prev) {
    std::lock_guard<std::mutex> g(lock);
    // Written as a subtraction so that no sum can overflow: with max_ 5 and count_ 3, n may be 2
    // but not 3. A refused release changes neither count_ nor *prev.
    if (n <= 0 || n > max_ - count_) return false;
    if (prev) *prev = count_;
    count_ += n;
    WakeWaiters();
    return true;
  }

 private:
  LONG count_;
  LONG max_;
};

// All kinds of object share these names, so an event and a mutex can't both use one. An entry
// doesn't keep its object alive; it may outlast it until a purge or until the name is used again.
struct NameTable {
  std::mutex lock;
  std::unordered_map<std::string, std::weak_ptr<KernelObject>> names;
  size_t purgeAt = 64;
};

NameTable& Names() {
  static NameTable* t = new NameTable;
  return *t;
}

constexpr DWORD kNotYet = 0xFFFFFFFEu;

bool PulsedBy(const Waiter& w, const Waitable* obj) {
  return std::find(w.pulses.begin(), w.pulses.end(), obj) != w.pulses.end();
}

// Under the locks of all objects: takes what satisfies the wait, or kNotYet.
DWORD TryTake(const std::vector<std::shared_ptr<Waitable>>& objs, bool all, DWORD tid, const Waiter& w) {
  auto ready = [&](const Waitable* o) { return o->Ready(tid) || PulsedBy(w, o); };
  // Nothing is taken until all objects are ready, so a wait for all holds none of them while it
  // sleeps.
  if (all) {
    for (auto& o : objs)
      if (!ready(o.get())) return kNotYet;
    DWORD abandoned = kNotYet;
    // Acquire stands before the test of abandoned, so the remaining objects are still taken after
    // an abandoned one; the first such index is reported. An object that was only pulsed isn't
    // acquired, as Pulse has already cleared it.
    for (size_t i = 0; i < objs.size(); ++i)
      if (objs[i]->Ready(tid) && objs[i]->Acquire(tid) && abandoned == kNotYet)
        abandoned = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
    return abandoned == kNotYet ? WAIT_OBJECT_0 : abandoned;
  }
  // The lowest index wins: with objects 1 and 2 ready, the result is WAIT_OBJECT_0 + 1, or
  // WAIT_ABANDONED_0 + 1, and object 2 is left as it was.
  for (size_t i = 0; i < objs.size(); ++i) {
    Waitable* o = objs[i].get();
    if (PulsedBy(w, o)) return WAIT_OBJECT_0 + static_cast<DWORD>(i);
    if (o->Ready(tid))
      return (o->Acquire(tid) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
  }
  return kNotYet;
}

}  // namespace

void AbandonOwnedMutexes() {
  std::vector<std::weak_ptr<Mutex>> list;
  list.swap(t_owned.list);
  DWORD tid = CurrentThreadId();
  for (auto& w : list)
    if (auto m = w.lock()) m->Abandon(tid);
}

// Tries to take the objects and, if that fails, sleeps until a signal or the deadline and tries
// again. A wake-up is only a hint: another thread may have been faster, so the state is checked
// anew in each round.
DWORD WaitObjects(const std::vector<std::shared_ptr<Waitable>>& objs, bool all, DWORD ms) {
  std::vector<Waitable*> order;
  for (auto& o : objs) order.push_back(o.get());
  // Locking in address order keeps two waits that list the same objects differently from
  // deadlocking. Duplicates must go because a thread may not lock a std::mutex twice; a wait for
  // any tolerates them, a wait for all is refused.
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  if (all && order.size() != objs.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  const DWORD tid = CurrentThreadId();
  const int64_t deadline = DeadlineAfter(ms);
  Waiter w;
  bool registered = false;
  // With ms 0, a failed first try becomes WAIT_TIMEOUT at once and the waiter is never registered.
  bool timedOut = ms == 0;
  for (;;) {
    for (Waitable* o : order) o->lock.lock();
    DWORD r = TryTake(objs, all, tid, w);
    if (r == kNotYet && timedOut) r = WAIT_TIMEOUT;
    if (r == kNotYet && !registered) {
      // Done under the same locks as the failed try, so a signal can't slip in between the check
      // and the registration.
      for (Waitable* o : order) o->waiters.push_back(&w);
      registered = true;
    }
    if (r != kNotYet && registered) {
      // The lists hold raw pointers to w on this stack, so it must leave all of them before the
      // function returns.
      for (Waitable* o : order) {
        auto& v = o->waiters;
        v.erase(std::find(v.begin(), v.end(), &w));
      }
    }
    {
      // TryTake has already weighed these signals. They are cleared while the object locks are
      // held; after the unlock this could wipe out a new one.
      std::lock_guard<std::mutex> g(w.m);
      w.signaled = false;
      w.pulses.clear();
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->lock.unlock();
    if (r != kNotYet) return r;
    // A timeout still leads to one more try, so an object signaled at the last moment is taken.
    if (!WaitSignal(w, deadline)) timedOut = true;
  }
}

std::shared_ptr<KernelObject> FindNamed(const std::string& name) {
  NameTable& t = Names();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.names.find(name);
  return it == t.names.end() ? nullptr : it->second.lock();
}

std::shared_ptr<KernelObject> FindOrAddNamed(
    const std::string& name, const std::function<std::shared_ptr<KernelObject>()>& make, bool* existed) {
  NameTable& t = Names();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.names.find(name);
  if (it != t.names.end()) {
    if (auto obj = it->second.lock()) {
      *existed = true;
      return obj;
    }
  }
  *existed = false;
  // Runs with the table lock held, so two threads asking for a new name end up with one object.
  // For the same reason make must not use the name table itself.
  auto obj = make();
  if (!obj) return nullptr;
  t.names[name] = obj;
  // If 40 of 64 entries are still alive, the next purge comes at 80 entries, so the table isn't
  // scanned on every insertion.
  if (t.names.size() >= t.purgeAt) {
    std::erase_if(t.names, [](const auto& kv) { return kv.second.expired(); });
    t.purgeAt = std::max<size_t>(64, t.names.size() * 2);
  }
  return obj;
}

namespace {

// The common part of Create* of a kind T: unnamed, new named or existing named.
template <class T>
HANDLE CreateKind(LPCSTR name, const std::function<std::shared_ptr<T>(bool* existed)>& make) {
  if (!name || !*name) {
    bool existed = false;
    auto obj = make(&existed);
    if (!obj) return NULL;
    SetLastError(ERROR_SUCCESS);
    return NewHandle(obj);
  }
  bool existed = false, elsewhere = false;
  auto obj = FindOrAddNamed(
      name, [&]() -> std::shared_ptr<KernelObject> { return make(&elsewhere); }, &existed);
  if (!obj) return NULL;
  // The name may belong to an object of another kind; the cast then gives null.
  auto typed = std::dynamic_pointer_cast<T>(obj);
  if (!typed) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  // existed covers this process, and elsewhere is what make reports. The caller gets a usable
  // handle either way and tells the cases apart by the last error.
  SetLastError(existed || elsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return NewHandle(typed);
}

template <class T>
HANDLE OpenKind(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  auto obj = FindNamed(name);
  if (!obj) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return NULL;
  }
  auto typed = std::dynamic_pointer_cast<T>(obj);
  if (!typed) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  return NewHandle(typed);
}

template <class T>
std::shared_ptr<T> Lookup(HANDLE h) {
  auto obj = LookupHandleAs<T>(h);
  if (!obj) SetLastError(ERROR_INVALID_HANDLE);
  return obj;
}

std::shared_ptr<Mutex> MakeMutex(LPCSTR name, bool initialOwner, bool* existed) {
  std::unique_ptr<NameLock> held;
  if (name && *name) {
    held = NameLock::Take("mutex", name, false, nullptr, existed);
    if (!held) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  auto m = std::make_shared<Mutex>(std::move(held));
  // A mutex that existed before isn't taken, even if ownership was asked for; the caller has to
  // wait for it.
  if (initialOwner && !*existed) {
    std::lock_guard<std::mutex> g(m->lock);
    m->Acquire(CurrentThreadId());
  }
  return m;
}

}  // namespace
}  // namespace win32::detail

using namespace win32::detail;

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return CreateKind<Event>(name, [&](bool*) { return std::make_shared<Event>(manualReset, initialState); });
}
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return CreateEventA(sa, manualReset, initialState, name);
}
HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) { return OpenKind<Event>(name); }
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name) { return OpenEventA(access, inherit, name); }

BOOL SetEvent(HANDLE h) {
  auto e = Lookup<Event>(h);
  if (!e) return FALSE;
  e->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE h) {
  auto e = Lookup<Event>(h);
  if (!e) return FALSE;
  e->Reset();
  return TRUE;
}

BOOL PulseEvent(HANDLE h) {
  auto e = Lookup<Event>(h);
  if (!e) return FALSE;
  e->Pulse();
  return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  return CreateKind<Mutex>(name, [&](bool* existed) { return MakeMutex(name, initialOwner, existed); });
}
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name) {
  return CreateMutexA(sa, initialOwner, name);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  if (FindNamed(name)) return OpenKind<Mutex>(name);
  // Held by another process only: this process gets its own view of it.
  bool existed = false;
  // Looks the name up again under the table lock, so an entry added by another thread since the
  // check above is used instead of a second object.
  auto obj = FindOrAddNamed(
      name,
      [&]() -> std::shared_ptr<win32::KernelObject> {
        auto held = NameLock::Take("mutex", name, true, nullptr, &existed);
        if (!held) return nullptr;
        return std::make_shared<Mutex>(std::move(held));
      },
      &existed);
  auto m = std::dynamic_pointer_cast<Mutex>(obj);
  if (!m) {
    SetLastError(obj ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
    return NULL;
  }
  return win32::NewHandle(m);
}
HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name) { return OpenMutexA(access, inherit, name); }

BOOL ReleaseMutex(HANDLE h) {
  auto m = Lookup<Mutex>(h);
  if (!m) return FALSE;
  if (!m->Release(CurrentThreadId())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  return CreateKind<Semaphore>(
      name, [&](bool*) { return std::make_shared<Semaphore>(initialCount, maximumCount); });
}
HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES sa, LONG initialCount, LONG maximumCount, LPCSTR name) {
  return CreateSemaphoreA(sa, initialCount, maximumCount, name);
}
HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) { return OpenKind<Semaphore>(name); }
HANDLE OpenSemaphore(DWORD access, BOOL inherit, LPCSTR name) { return OpenSemaphoreA(access, inherit, name); }

BOOL ReleaseSemaphore(HANDLE h, LONG count, LPLONG previous) {
  auto s = Lookup<Semaphore>(h);
  if (!s) return FALSE;
  if (!s->Release(count, previous)) {
    SetLastError(count <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objs;
  for (DWORD i = 0; i < count; ++i) {
    // The shared pointers keep the objects alive during the wait, even if another thread closes a
    // handle meanwhile.
    auto o = win32::LookupHandleAs<Waitable>(handles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objs.push_back(std::move(o));
  }
  return WaitObjects(objs, waitAll != FALSE, ms);
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }
DWORD WaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL) { return WaitForSingleObject(h, ms); }
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, BOOL) {
  return WaitForMultipleObjects(count, handles, waitAll, ms);
}
