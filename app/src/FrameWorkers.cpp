#include "app/FrameWorkers.h"

#include <algorithm>

#include "win32/clock.h"
#include "win32/debug.h"
#include "win32/handle.h"
#include "win32/message.h"
#include "win32/sync.h"

namespace {

bool Ended(const CWinThread& thread) { return WaitForSingleObject(thread.m_hThread, 0) == WAIT_OBJECT_0; }

}  // namespace

bool JoinHandlingSentMessages(HANDLE thread, DWORD timeoutMs) {
  if (!thread) return true;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    DWORD wait = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG spent = GetTickCount64() - start;
      if (spent >= timeoutMs) return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
      wait = static_cast<DWORD>(timeoutMs - spent);
    }
    const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, wait, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // handles what was sent
  }
}

CFrameWorkers::CFrameWorkers() : stopEvent_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CFrameWorkers::~CFrameWorkers() {
  StopAndJoin(INFINITE);
  if (stopEvent_) CloseHandle(stopEvent_);
}

bool CFrameWorkers::WaitForStop(DWORD ms) const {
  if (Stopping()) return true;
  if (!stopEvent_) {
    Sleep(ms);
    return Stopping();
  }
  return WaitForSingleObject(stopEvent_, ms) == WAIT_OBJECT_0;
}

bool CFrameWorkers::Start(AFX_THREADPROC proc, LPVOID param) {
  if (Stopping()) return false;
  Running();  // lets the ended ones go
  // Suspended first, so the object outlives the thread and its handle can be waited on.
  CWinThread* thread = AfxBeginThread(proc, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!thread) return false;
  thread->m_bAutoDelete = FALSE;
  threads_.emplace_back(thread);
  thread->ResumeThread();
  return true;
}

size_t CFrameWorkers::Running() {
  std::erase_if(threads_, [](const std::unique_ptr<CWinThread>& t) { return Ended(*t); });
  return threads_.size();
}

bool CFrameWorkers::StopAndJoin(DWORD timeoutMs) {
  stop_ = true;
  if (stopEvent_) SetEvent(stopEvent_);
  const ULONGLONG start = GetTickCount64();
  while (Running() > 0) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG spent = GetTickCount64() - start;
      if (spent >= timeoutMs) break;
      left = static_cast<DWORD>(timeoutMs - spent);
    }
    // A worker may be sending to this thread: its message is handled here, or neither would go on.
    JoinHandlingSentMessages(threads_.front()->m_hThread, left);
  }
  if (threads_.empty()) return true;
  OutputDebugStringA("Frame workers still running at close\n");
  // Their objects must outlive them: they are let go, not deleted.
  for (std::unique_ptr<CWinThread>& t : threads_) (void)t.release();
  threads_.clear();
  return false;
}
