// Threads on pthreads. The thread keeps its own object alive, so closing the
// handle never stops it; the object is signalled when the thread ends.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>

#include "waitable.h"
#include "win32/thread.h"

namespace win32::detail {
namespace {

// Runs callables on detached pthreads and gives each a waitable object that records its state.
// StartThread passes Trampoline a shared reference to the object and waits until the new thread
// has published its id; Trampoline then holds the body back while the suspend count is above zero.
// A return value or an ExitThread code goes through t_exitCode, which Finisher copies into the
// object before it wakes the waiters. The object's lock guards its id, suspend count, priority and
// end state.
class Thread : public Waitable {
 public:
  bool Ready(DWORD) const override { return finished; }
  // Waiting on an ended thread takes nothing from it: finished stays true, so later waits succeed
  // as well.
  bool Acquire(DWORD) override { return false; }

  std::condition_variable changed;  // tid known, resumed
  std::function<DWORD()> body;
  DWORD tid = 0;
  DWORD exitCode = STILL_ACTIVE;
  DWORD suspendCount = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  bool finished = false;
};

// Null on threads that did not come through Trampoline; the priority calls then fall back on
// t_priority.
thread_local Thread* t_self = nullptr;
thread_local DWORD t_exitCode = 0;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;  // for threads not made here

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

std::atomic<void (*)()> g_endHook{nullptr};

// Ends the thread's life as an object: runs the end hook while its
// thread-local state lives, abandons its mutexes, then signals.
struct Finisher {
  std::shared_ptr<Thread> t;
  ~Finisher() {
    if (auto hook = g_endHook.load()) hook();
    AbandonOwnedMutexes();
    // Taken only now, so neither the hook nor the abandoning of mutexes runs under it. It is
    // released at the end of this body, before the member t drops what may be the last reference
    // to the object holding the mutex.
    std::lock_guard<std::mutex> g(t->lock);
    t->exitCode = t_exitCode;
    t->finished = true;
    t->WakeWaiters();
  }
};

void* Trampoline(void* arg) {
  std::unique_ptr<std::shared_ptr<Thread>> owned(static_cast<std::shared_ptr<Thread>*>(arg));
  Finisher fin{*owned};
  owned.reset();
  Thread& t = *fin.t;
  t_self = &t;
  {
    std::unique_lock<std::mutex> lk(t.lock);
    // The id goes out before the suspend wait; otherwise StartThread would block forever on a
    // thread created suspended, whose handle the caller does not have yet.
    t.tid = CurrentThreadId();
    t.changed.notify_all();
    t.changed.wait(lk, [&] { return t.suspendCount == 0; });
  }
  // Moved into a local so that the callable and its captures are destroyed before fin, hence
  // before the thread is signalled.
  std::function<DWORD()> body = std::move(t.body);
  t_exitCode = body();
  return nullptr;
}

}  // namespace

DWORD CurrentThreadId() {
  static thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

}  // namespace win32::detail

using namespace win32::detail;

namespace win32 {

void SetThreadEndHook(void (*hook)()) { g_endHook = hook; }

HANDLE StartThread(std::function<DWORD()> fn, DWORD flags, DWORD* threadId) {
  auto t = std::make_shared<Thread>();
  t->body = std::move(fn);
  t->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE h = NewHandle(t);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t pt;
  auto* arg = new std::shared_ptr<Thread>(t);
  int rc = pthread_create(&pt, &attr, Trampoline, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // Trampoline never ran, so the reference it would have taken over is still owned here.
    delete arg;
    ReleaseHandle(h);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  std::unique_lock<std::mutex> lk(t->lock);
  t->changed.wait(lk, [&] { return t->tid != 0; });
  if (threadId) *threadId = t->tid;
  return h;
}

}  // namespace win32

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  return win32::StartThread([start, param] { return start(param); }, flags, threadId);
}

BOOL GetExitCodeThread(HANDLE h, LPDWORD code) {
  auto t = win32::LookupHandleAs<Thread>(h);
  if (!t || !code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(t->lock);
  *code = t->finished ? t->exitCode : STILL_ACTIVE;
  return TRUE;
}

void ExitThread(DWORD code) {
  // Trampoline's own assignment is skipped on this path, so the code is stored first; glibc's
  // pthread_exit unwinds the stack, which runs Finisher and publishes it.
  t_exitCode = code;
  pthread_exit(nullptr);
}

DWORD GetCurrentThreadId() { return CurrentThreadId(); }
HANDLE GetCurrentThread() { return kCurrentThread; }

DWORD GetThreadId(HANDLE h) {
  if (h == kCurrentThread) return CurrentThreadId();
  auto t = win32::LookupHandleAs<Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> g(t->lock);
  return t->tid;
}

BOOL SetThreadPriority(HANDLE h, int priority) {
  if (h == kCurrentThread) {
    if (t_self) {
      std::lock_guard<std::mutex> g(t_self->lock);
      t_self->priority = priority;
    } else {
      t_priority = priority;
    }
    return TRUE;
  }
  auto t = win32::LookupHandleAs<Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(t->lock);
  t->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE h) {
  if (h == kCurrentThread) {
    if (!t_self) return t_priority;
    std::lock_guard<std::mutex> g(t_self->lock);
    return t_self->priority;
  }
  auto t = win32::LookupHandleAs<Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard<std::mutex> g(t->lock);
  return t->priority;
}

DWORD ResumeThread(HANDLE h) {
  auto t = win32::LookupHandleAs<Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  std::lock_guard<std::mutex> g(t->lock);
  DWORD prev = t->suspendCount;
  // Resuming a thread that is not suspended returns 0 and changes nothing. With a count of 1 this
  // returns 1, drops the count to 0 and lets Trampoline go on to the body.
  if (prev > 0 && --t->suspendCount == 0) t->changed.notify_all();
  return prev;
}
