/*
 * Supplies the locks, events, semaphore and worker thread that filters are built on. CallWorker
 * puts a request into a shared channel and sleeps until the worker takes it with GetRequest and
 * answers with Reply, or until ThreadProc returns. Meanwhile the worker's id is in the awaited
 * set, so a worker blocked in WaitUnlessAwaited wakes and can go back to its requests. A worker
 * that destroys its own object cannot join itself, so its thread is put on a retired list and
 * joined later by another thread.
 */
#include "dshow/wxutil.h"

#include <chrono>
#include <set>
#include <vector>

void CCritSec::Lock() {
  m_.lock();
  owner_ = std::this_thread::get_id();
  ++depth_;
}

bool CCritSec::TryLock() {
  if (!m_.try_lock()) return false;
  owner_ = std::this_thread::get_id();
  ++depth_;
  return true;
}

void CCritSec::Unlock() {
  // The owner is cleared while the mutex is still held; done after unlock, it could wipe out the
  // id of the next owner.
  if (--depth_ == 0) owner_ = std::thread::id();
  m_.unlock();
}

bool CCritSec::OwnedByCurrentThread() const { return owner_.load() == std::this_thread::get_id(); }

BOOL CritCheckIn(const CCritSec* lock) { return lock->OwnedByCurrentThread(); }
BOOL CritCheckOut(const CCritSec* lock) { return !lock->OwnedByCurrentThread(); }

void CAMEvent::Set() {
  std::lock_guard<std::mutex> g(m_);
  set_ = true;
  cv_.NotifyAll();
}

void CAMEvent::Reset() {
  std::lock_guard<std::mutex> g(m_);
  set_ = false;
}

BOOL CAMEvent::Wait(DWORD ms) {
  std::unique_lock<std::mutex> g(m_);
  if (!cv_.WaitFor(g, ms, [&] { return set_; })) return FALSE;
  // An auto-reset event is used up here under the lock, so one Set lets a single waiter through
  // even though NotifyAll wakes them all.
  if (!manual_) set_ = false;
  return TRUE;
}

void CAMSemaphore::Release(LONG count) {
  std::lock_guard<std::mutex> g(m_);
  count_ += count;
  cv_.NotifyAll();
}

BOOL CAMSemaphore::Wait(DWORD ms) {
  std::unique_lock<std::mutex> g(m_);
  if (!cv_.WaitFor(g, ms, [&] { return count_ > 0; })) return FALSE;
  --count_;
  return TRUE;
}

namespace {

std::mutex g_awaitedLock;
win32::ClockCondition g_awaitChanged;  // a thread became awaited, or a WaitUnlessAwaited condition changed
std::multiset<std::thread::id>& Awaited() {
  static std::multiset<std::thread::id> ids;
  return ids;
}

// Marks a worker as waited for while a CallWorker is outstanding.
class AwaitMark {
 public:
  explicit AwaitMark(std::thread::id id) : id_(id) {
    {
      std::lock_guard<std::mutex> g(g_awaitedLock);
      Awaited().insert(id_);
    }
    g_awaitChanged.NotifyAll();
  }
  ~AwaitMark() {
    std::lock_guard<std::mutex> g(g_awaitedLock);
    // Erasing by iterator takes out one entry; erasing by id would also drop the marks of other
    // callers waiting for the same thread.
    Awaited().erase(Awaited().find(id_));
  }

 private:
  std::thread::id id_;
};

}  // namespace

CAwaitThread::CAwaitThread(std::thread::id id) : id_(id) {
  {
    std::lock_guard<std::mutex> g(g_awaitedLock);
    Awaited().insert(id_);
  }
  g_awaitChanged.NotifyAll();
}

CAwaitThread::~CAwaitThread() {
  std::lock_guard<std::mutex> g(g_awaitedLock);
  Awaited().erase(Awaited().find(id_));
}

bool CAMThread::IsAwaited() {
  std::lock_guard<std::mutex> g(g_awaitedLock);
  return Awaited().count(std::this_thread::get_id()) > 0;
}

bool CAMThread::WaitUnlessAwaited(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready) {
  g_awaitChanged.WaitFor(lock, INFINITE, [&] { return ready() || IsAwaited(); });
  // False means the wait ended because another thread is waiting for this one; the condition still
  // does not hold, and the caller should turn to its pending request.
  return ready();
}

void CAMThread::NotifyWaiters() { g_awaitChanged.NotifyAll(); }

bool CAMThread::WaitUntilAwaited(std::thread::id id, DWORD ms) {
  std::unique_lock<std::mutex> g(g_awaitedLock);
  return g_awaitChanged.WaitFor(g, ms, [&] { return Awaited().count(id) > 0; });
}

struct CAMThread::Channel {
  std::mutex m;
  std::condition_variable cv;
  bool hasRequest = false;
  bool hasReply = false;
  bool exited = false;
  DWORD request = 0;
  DWORD reply = 0;
};

namespace {

// Workers whose object was destroyed on the worker itself: nobody else holds
// them any more, so they wait here to be joined.
struct Retired {
  std::thread thread;
  std::shared_ptr<CAMThread::Channel> ch;
};
std::mutex g_retiredLock;
std::vector<Retired>& RetiredThreads() {
  static auto* v = new std::vector<Retired>;  // still reachable from threads ending at exit
  return *v;
}

// Joins retired workers other than the calling thread; only those whose
// ThreadProc has returned unless all are asked for.
void JoinRetiredThreads(bool all) {
  std::vector<Retired> take;
  {
    std::lock_guard<std::mutex> g(g_retiredLock);
    auto& v = RetiredThreads();
    for (auto it = v.begin(); it != v.end();) {
      bool left;
      {
        std::lock_guard<std::mutex> c(it->ch->m);
        left = it->ch->exited;
      }
      if (it->thread.get_id() != std::this_thread::get_id() && (all || left)) {
        take.push_back(std::move(*it));
        it = v.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined after g_retiredLock is let go, because a thread still running may need that lock to
  // retire an object of its own.
  for (Retired& r : take) r.thread.join();
}

}  // namespace

void CAMThread::JoinRetired() { JoinRetiredThreads(true); }

CAMThread::CAMThread() : ch_(std::make_shared<Channel>()) {}

CAMThread::~CAMThread() {
  if (thread_.joinable() && IsWorkerThread()) {
    // Destroying a joinable std::thread ends the program, so the handle is moved out before the
    // members go. The channel goes with it, to tell later whether ThreadProc has returned.
    std::lock_guard<std::mutex> g(g_retiredLock);
    RetiredThreads().push_back(Retired{std::move(thread_), ch_});
    return;
  }
  Close();
}

BOOL CAMThread::Create() {
  // The worker starts once thread_ is set (it asks IsWorkerThread) and this
  // call is done with the object (the worker may destroy it); after
  // ThreadProc it touches only the channel.
  std::shared_ptr<Channel> ch = ch_;
  // Declared before l and so released after it: the new worker, held at this mutex, cannot run and
  // destroy the object while m_AccessLock is still in use.
  std::unique_lock<std::mutex> start(ch->m, std::defer_lock);
  CAutoLock l(&m_AccessLock);
  JoinRetiredThreads(false);
  if (thread_.joinable()) return FALSE;
  start.lock();
  ch->hasRequest = ch->hasReply = ch->exited = false;
  thread_ = std::thread([this, ch] {
    { std::lock_guard<std::mutex> started(ch->m); }
    ThreadProc();
    std::lock_guard<std::mutex> g(ch->m);
    ch->exited = true;
    ch->cv.notify_all();
  });
  return TRUE;
}

DWORD CAMThread::CallWorker(DWORD request) {
  CAutoLock l(&m_AccessLock);
  if (!thread_.joinable()) return static_cast<DWORD>(E_FAIL);
  // Marked before the request is posted and until the call returns, so a worker stuck in
  // WaitUnlessAwaited gives way instead of leaving both threads waiting for each other.
  AwaitMark mark(thread_.get_id());
  Channel& c = *ch_;
  std::unique_lock<std::mutex> g(c.m);
  if (c.exited) return static_cast<DWORD>(E_FAIL);
  c.request = request;
  c.hasRequest = true;
  c.hasReply = false;
  c.cv.notify_all();
  c.cv.wait(g, [&] { return c.hasReply || c.exited; });
  if (!c.hasReply) {
    // The worker ended without answering; the request is withdrawn so that it does not linger in
    // the channel.
    c.hasRequest = false;
    return static_cast<DWORD>(E_FAIL);
  }
  c.hasReply = false;
  return c.reply;
}

void CAMThread::Close() {
  // This waits for ThreadProc to return but does not ask it to, so the worker must already have
  // been told to finish.
  if (thread_.joinable() && !IsWorkerThread()) thread_.join();
  JoinRetiredThreads(false);
}

BOOL CAMThread::HasExited() {
  std::lock_guard<std::mutex> g(ch_->m);
  return ch_->exited;
}

DWORD CAMThread::GetRequest() {
  std::unique_lock<std::mutex> g(ch_->m);
  ch_->cv.wait(g, [&] { return ch_->hasRequest; });
  ch_->hasRequest = false;
  return ch_->request;
}

BOOL CAMThread::CheckRequest(DWORD* request) {
  std::lock_guard<std::mutex> g(ch_->m);
  if (!ch_->hasRequest) return FALSE;
  // The request stays pending until GetRequest takes it.
  if (request) *request = ch_->request;
  return TRUE;
}

void CAMThread::Reply(DWORD value) {
  std::lock_guard<std::mutex> g(ch_->m);
  ch_->reply = value;
  ch_->hasReply = true;
  ch_->cv.notify_all();
}
