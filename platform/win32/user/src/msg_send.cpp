// Sending: a direct call on the window's own thread; from another thread the
// message waits in the receiver's queue of sent messages, and the sender keeps
// handling messages sent to it until the answer comes, so threads that send to
// each other never deadlock.
#include "wnd_internal.h"

using namespace win32::detail;

namespace {

// The first answer wins. When a procedure has already called ReplyMessage, the second call made by
// Deliver finds done set and its return value is dropped. The sender is held weakly and may have
// been reset by a timeout or a notification, so with no sender left the result is stored but
// nobody is woken.
void Complete(SentMsg* s, LRESULT r) {
  Guard g(Mutex());
  if (s->done) return;
  s->result = r;
  s->done = true;
  if (auto snd = s->sender.lock()) WakeQueue(snd.get(), QS_SENDMESSAGE);
}

// Runs on the receiving thread, inside HandleSent, whose shared pointer keeps s alive while
// handling holds only the raw one. handling works as a stack: a procedure that itself sends and
// waits may get further messages delivered on top, and these are popped again before this one is.
void Deliver(const std::shared_ptr<SentMsg>& s) {
  auto q = MyQueue();
  {
    Guard g(Mutex());
    q->handling.push_back(s.get());
  }
  LRESULT r = 0;
  if (s->task) {
    r = s->task();
  } else {
    bool ok;
    {
      Guard g(Mutex());
      // The window may have been destroyed while the message sat in the queue; the sender then
      // gets 0 instead of waiting forever.
      ok = Find(s->hwnd) != nullptr;
    }
    if (ok) r = CallProc(s->hwnd, s->msg, s->wParam, s->lParam);
  }
  {
    Guard g(Mutex());
    q->handling.pop_back();
  }
  Complete(s.get(), r);
}

// Waits for the answer; false when the time ran out first or the waits of
// this thread were cancelled.
bool WaitReply(const std::shared_ptr<SentMsg>& s, DWORD timeout, bool handleOthers) {
  auto q = MyQueue();
  // A deadline of -1 stands for no limit. With a timeout of 5000 at time 10000 the end is 15000,
  // and a wake at 12000 leaves 3000 to wait, so wakes for other reasons don't extend the total.
  int64_t end = timeout == INFINITE ? -1 : NowMs() + timeout;
  for (;;) {
    {
      Guard g(Mutex());
      if (s->done) return true;
    }
    if (handleOthers) HandleSent();
    {
      Guard g(Mutex());
      // Handling other messages can take long, so done is tested again before the clock: an answer
      // that came in meanwhile counts even when the time is up.
      if (s->done) return true;
      if (q->cancelled || (end >= 0 && NowMs() >= end)) {
        // The message stays with the receiver after the sender gives up. Turning it into a
        // notification makes ReplyMessage refuse it, and dropping the sender keeps a late answer
        // from waking this thread.
        s->notify = true;
        s->sender.reset();
        return false;
      }
    }
    q->wake.Wait(end < 0 ? INFINITE : static_cast<DWORD>(end - NowMs()));
  }
}

// Queues s for the thread that owns its window; false for a bad window.
bool Enqueue(const std::shared_ptr<SentMsg>& s, DWORD thread) {
  Guard g(Mutex());
  auto q = QueueOf(thread);
  // Failure here means the thread has no live queue. The window itself is not looked up; Deliver
  // does that when the message's turn comes.
  if (!q || !q->alive) return false;
  q->sent.push_back(s);
  WakeQueue(q.get(), QS_SENDMESSAGE);
  return true;
}

enum class Route { Bad, Same, Other, Remote };

// *thread is written only for Same and Other. Remote handles are sorted out before Find, so they
// are not looked up among the local windows.
Route RouteOf(HWND h, DWORD* thread) {
  if (!h) return Route::Bad;
  if (IsRemote(h)) return Route::Remote;
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) return Route::Bad;
  *thread = w->thread;
  return w->thread == CurrentThread() ? Route::Same : Route::Other;
}

// Must run on the sending thread, because the calling thread's queue is recorded as the one to
// wake.
std::shared_ptr<SentMsg> NewSent(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto s = std::make_shared<SentMsg>();
  s->hwnd = h;
  s->msg = msg;
  s->wParam = wParam;
  s->lParam = lParam;
  s->sender = MyQueue();
  return s;
}

void Broadcast(UINT msg, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> all;
  {
    // The handles are copied so that no window procedure runs under this lock. A window destroyed
    // before its turn is turned away by RouteOf.
    Guard g(Mutex());
    for (HWND t : TopLevel())
      if (!Find(t)->messageOnly) all.push_back(t);
  }
  // The limit applies to each window separately: three windows on stuck threads can hold the
  // caller for about 15 seconds.
  for (HWND t : all) SendMessageTimeout(t, msg, wParam, lParam, SMTO_NORMAL, 5000, nullptr);
  RemoteBroadcast(msg, wParam, lParam);
}

}  // namespace

namespace win32::detail {

int HandleSent() {
  auto q = MyQueue();
  int n = 0;
  for (;;) {
    std::shared_ptr<SentMsg> s;
    {
      Guard g(Mutex());
      if (q->sent.empty()) return n;
      s = q->sent.front();
      // Taken off before it is delivered, so a nested HandleSent started by the procedure goes on
      // to the next message and does not repeat this one. Messages that arrive during delivery are
      // handled in the same loop.
      q->sent.pop_front();
    }
    Deliver(s);
    ++n;
  }
}

// On the target thread itself the task runs at once, whatever wait says. A return of 0 can also
// mean that the thread had no live queue or that nobody waited.
LRESULT RunOnThread(DWORD thread, std::function<LRESULT()> task, bool wait) {
  if (thread == CurrentThread()) return task();
  // Window and message stay empty because Deliver tests task first and then does not look at them.
  auto s = NewSent(nullptr, 0, 0, 0);
  s->task = std::move(task);
  s->notify = !wait;
  if (!Enqueue(s, thread)) return 0;
  if (!wait) return 0;
  WaitReply(s, INFINITE, true);
  return s->result;
}

// The timeout limits only the wait. A task that was queued but not answered in time is not
// withdrawn and can still run later, so whatever it captures must outlive this call. On the
// calling thread no limit applies.
bool RunOnThreadFor(DWORD thread, std::function<LRESULT()> task, DWORD timeout, LRESULT* result) {
  if (thread == CurrentThread()) {
    *result = task();
    return true;
  }
  auto s = NewSent(nullptr, 0, 0, 0);
  s->task = std::move(task);
  if (!Enqueue(s, thread) || !WaitReply(s, timeout, true)) return false;
  *result = s->result;
  return true;
}

// The flag ends a wait at its next check in WaitReply, and the wake makes a blocked thread reach
// that check. A message already answered by then still counts as answered.
void CancelWaits(ThreadQueue* q) {
  Guard g(Mutex());
  q->cancelled = true;
  WakeQueue(q, QS_SENDMESSAGE);
}

}  // namespace win32::detail

LRESULT SendMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (h == HWND_BROADCAST) {
    Broadcast(msg, wParam, lParam);
    return 0;
  }
  DWORD thread = 0;
  switch (RouteOf(h, &thread)) {
    case Route::Bad:
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    case Route::Same:
      return CallProc(h, msg, wParam, lParam);
    case Route::Remote: {
      LRESULT r = 0;
      RemoteSend(h, msg, wParam, lParam, INFINITE, &r);
      return r;
    }
    case Route::Other:
      break;
  }
  auto s = NewSent(h, msg, wParam, lParam);
  if (!Enqueue(s, thread)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Without a time limit this gives up only when CancelWaits was called for this thread.
  WaitReply(s, INFINITE, true);
  return s->result;
}

LRESULT SendMessageTimeout(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                           DWORD_PTR* result) {
  // Cleared first so that every failure leaves 0 behind. The return value tells only whether the
  // message was answered; the answer itself goes here.
  if (result) *result = 0;
  DWORD thread = 0;
  LRESULT r = 0;
  switch (RouteOf(h, &thread)) {
    case Route::Bad:
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    case Route::Same:
      // A direct call can't be interrupted, so the timeout has no effect for a window of the
      // calling thread.
      r = CallProc(h, msg, wParam, lParam);
      break;
    case Route::Remote:
      if (!RemoteSend(h, msg, wParam, lParam, timeout, &r)) return 0;  // its error says why
      break;
    case Route::Other: {
      auto s = NewSent(h, msg, wParam, lParam);
      if (!Enqueue(s, thread)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      // SMTO_BLOCK leaves messages sent to this thread in the queue during the wait, so two
      // threads sending to each other this way both sit until the time runs out. Cancelled waits
      // are reported as a timeout too.
      if (!WaitReply(s, timeout, !(flags & SMTO_BLOCK))) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
      }
      r = s->result;
      break;
    }
  }
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL SendNotifyMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (h == HWND_BROADCAST) return PostMessage(h, msg, wParam, lParam);
  DWORD thread = 0;
  switch (RouteOf(h, &thread)) {
    case Route::Bad:
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    case Route::Same:
      CallProc(h, msg, wParam, lParam);
      return TRUE;
    case Route::Remote:
      return RemotePost(h, msg, wParam, lParam) ? TRUE : FALSE;
    case Route::Other:
      break;
  }
  auto s = NewSent(h, msg, wParam, lParam);
  // Marked before it is queued, since the receiver may pick it up at once. The sender is dropped
  // because nobody waits for the result, so TRUE says only that the message was queued.
  s->notify = true;
  s->sender.reset();
  return Enqueue(s, thread) ? TRUE : FALSE;
}

// Looks at the innermost message being delivered. Direct calls on the same thread do not enter
// handling, so they alone give ISMEX_NOSEND.
DWORD InSendMessageEx(LPVOID) {
  auto q = MyQueue();
  Guard g(Mutex());
  if (q->handling.empty()) return ISMEX_NOSEND;
  SentMsg* s = q->handling.back();
  DWORD r = s->notify ? ISMEX_NOTIFY : ISMEX_SEND;
  if (s->done) r |= ISMEX_REPLIED;
  return r;
}

BOOL InSendMessage() { return InSendMessageEx(nullptr) != ISMEX_NOSEND ? TRUE : FALSE; }

// Lets the sender go on while the procedure is still running. The raw pointer stays valid after
// the lock is released, because this runs inside the Deliver call that holds the message.
BOOL ReplyMessage(LRESULT result) {
  auto q = MyQueue();
  SentMsg* s;
  {
    Guard g(Mutex());
    if (q->handling.empty()) return FALSE;
    s = q->handling.back();
    if (s->done || s->notify) return FALSE;
  }
  Complete(s, result);
  return TRUE;
}
