#include "dshow/wxutil.h"

#include <chrono>
#include <set>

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
  return ready();
}

void CAMThread::NotifyWaiters() { g_awaitChanged.NotifyAll(); }

CAMThread::~CAMThread() { Close(); }

BOOL CAMThread::Create() {
  CAutoLock l(&m_AccessLock);
  if (thread_.joinable()) return FALSE;
  {
    std::lock_guard<std::mutex> g(m_);
    hasRequest_ = hasReply_ = exited_ = false;
  }
  thread_ = std::thread([this] {
    ThreadProc();
    std::lock_guard<std::mutex> g(m_);
    exited_ = true;
    cv_.notify_all();
  });
  return TRUE;
}

DWORD CAMThread::CallWorker(DWORD request) {
  CAutoLock l(&m_AccessLock);
  if (!thread_.joinable()) return static_cast<DWORD>(E_FAIL);
  AwaitMark mark(thread_.get_id());
  std::unique_lock<std::mutex> g(m_);
  if (exited_) return static_cast<DWORD>(E_FAIL);
  request_ = request;
  hasRequest_ = true;
  hasReply_ = false;
  cv_.notify_all();
  cv_.wait(g, [&] { return hasReply_ || exited_; });
  if (!hasReply_) {
    hasRequest_ = false;
    return static_cast<DWORD>(E_FAIL);
  }
  hasReply_ = false;
  return reply_;
}

void CAMThread::Close() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    thread_.join();
}

BOOL CAMThread::HasExited() {
  std::lock_guard<std::mutex> g(m_);
  return exited_;
}

DWORD CAMThread::GetRequest() {
  std::unique_lock<std::mutex> g(m_);
  cv_.wait(g, [&] { return hasRequest_; });
  hasRequest_ = false;
  return request_;
}

BOOL CAMThread::CheckRequest(DWORD* request) {
  std::lock_guard<std::mutex> g(m_);
  if (!hasRequest_) return FALSE;
  // The request stays pending until GetRequest takes it.
  if (request) *request = request_;
  return TRUE;
}

void CAMThread::Reply(DWORD value) {
  std::lock_guard<std::mutex> g(m_);
  reply_ = value;
  hasReply_ = true;
  cv_.notify_all();
}
