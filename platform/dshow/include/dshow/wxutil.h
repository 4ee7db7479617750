// Locks, events and the worker thread of the class library.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "win32/clock_condition.h"
#include "win32/types.h"

// A re-entrant lock that knows its owner.
class CCritSec {
 public:
  CCritSec() = default;
  CCritSec(const CCritSec&) = delete;
  CCritSec& operator=(const CCritSec&) = delete;
  void Lock();
  bool TryLock();  // takes it when free (or already ours) without waiting
  void Unlock();
  bool OwnedByCurrentThread() const;  // for checks

 private:
  std::recursive_mutex m_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
};

// Holds a CCritSec for a scope.
class CAutoLock {
 public:
  explicit CAutoLock(CCritSec* lock) : lock_(lock) { lock_->Lock(); }
  ~CAutoLock() { lock_->Unlock(); }
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

 private:
  CCritSec* lock_;
};

BOOL CritCheckIn(const CCritSec* lock);   // the calling thread holds the lock
BOOL CritCheckOut(const CCritSec* lock);  // it does not

// A manual- or auto-reset event; timed waits follow the process clock.
class CAMEvent {
 public:
  explicit CAMEvent(BOOL manualReset = FALSE) : manual_(manualReset) {}
  void Set();
  void Reset();
  // True when signalled within ms (INFINITE waits for ever); an auto event resets.
  BOOL Wait(DWORD ms = INFINITE);
  BOOL Check() { return Wait(0); }

 private:
  std::mutex m_;
  win32::ClockCondition cv_;
  bool manual_;
  bool set_ = false;
};

// A counted semaphore for allocators; timed waits follow the process clock.
class CAMSemaphore {
 public:
  void Release(LONG count);
  BOOL Wait(DWORD ms = INFINITE);

 private:
  std::mutex m_;
  win32::ClockCondition cv_;
  LONG count_ = 0;
};

// Marks a thread as waited for, as CallWorker does, for the scope: its waits
// for a graph's state lock give up instead of deadlocking with this one.
class CAwaitThread {
 public:
  explicit CAwaitThread(std::thread::id id);
  ~CAwaitThread();
  CAwaitThread(const CAwaitThread&) = delete;
  CAwaitThread& operator=(const CAwaitThread&) = delete;

 private:
  std::thread::id id_;
};

// A worker thread that takes one request at a time from its creator
// (CallWorker blocks until the worker has Reply'd).
class CAMThread {
 public:
  CAMThread();
  virtual ~CAMThread();  // joins the worker; on the worker itself it retires it (JoinRetired)
  CAMThread(const CAMThread&) = delete;
  CAMThread& operator=(const CAMThread&) = delete;

  BOOL Create();                 // starts ThreadProc; FALSE when already running
  // Hands a request over and answers the worker's reply; E_FAIL when there
  // is no worker or its ThreadProc returned without answering.
  DWORD CallWorker(DWORD request);
  // Joins a thread whose ThreadProc has returned or will return. Called on the
  // worker itself it returns at once: the next Close, Create or destructor on
  // another thread joins it.
  void Close();
  BOOL ThreadExists() const { return thread_.joinable(); }
  BOOL IsWorkerThread() const { return thread_.get_id() == std::this_thread::get_id(); }  // called on the worker
  BOOL HasExited();  // ThreadProc returned (the thread may still need Close)
  // Joins the workers whose object was destroyed on the worker itself; they
  // are leaving. Create and Close join those that have left.
  static void JoinRetired();
  // The calling thread is a worker that another thread waits for in CallWorker;
  // it must not wait for that thread in turn.
  static bool IsAwaited();
  // For tests: waits until another thread waits in CallWorker for the thread
  // id (true), or ms of the process clock ran out (false).
  static bool WaitUntilAwaited(std::thread::id id, DWORD ms);
  // With lock held: waits, lock released, until ready() holds (true) or the
  // calling thread becomes a worker that another thread waits for (false).
  // Who makes ready() hold calls NotifyWaiters.
  static bool WaitUnlessAwaited(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready);
  static void NotifyWaiters();
  // On the worker: waits for the next request / peeks at one without waiting.
  DWORD GetRequest();
  BOOL CheckRequest(DWORD* request);
  void Reply(DWORD value);  // answers the request being served
  virtual DWORD ThreadProc() = 0;

  struct Channel;  // requests and replies; the thread keeps it past the object's end

 protected:
  CCritSec m_AccessLock;  // one caller at a time
  CCritSec m_WorkerLock;

 private:
  std::shared_ptr<Channel> ch_;
  std::thread thread_;
};
