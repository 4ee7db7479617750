// CWinThread: workers and UI threads, the message pump and idle work.
#include "mfc/thread.h"

#include "mfc/app.h"
#include "mfc/dc.h"
#include "mfc/menu.h"
#include "mfc/wnd.h"
#include "win32/handle.h"
#include "win32/message.h"

namespace mfc::detail {
CWnd* ToolTipWindowFor(HWND hwnd);
}  // namespace mfc::detail

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {
// Set by Main for its run and cleared before the object goes, so each thread finds only its own
// object.
thread_local CWinThread* t_thread = nullptr;
}

namespace mfc::detail {
void SetCurrentThreadObject(CWinThread* t) { t_thread = t; }
CWinThread* CurrentThreadObject() { return t_thread; }
}  // namespace mfc::detail

CWinThread* AfxGetThread() { return t_thread; }

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
  // Deleting from another thread leaves that thread's pointer alone, as the variable is per
  // thread.
  if (t_thread == this) t_thread = nullptr;
}

// Runs on the new thread. A worker's exit code is its procedure's result; a UI thread enters Run
// only if InitInstance succeeds, and gets its code from ExitInstance either way.
DWORD CWinThread::Main() {
  t_thread = this;
  DWORD code;
  if (m_pfnThreadProc) {
    code = m_pfnThreadProc(m_pThreadParams);
  } else {
    code = static_cast<DWORD>(InitInstance() ? Run() : ExitInstance());
  }
  // Windows left open are destroyed while the thread object and its state live.
  win32::DestroyThreadWindows();
  t_thread = nullptr;
  // May delete this, so the exit code sits in a local and no member is used afterwards.
  Delete();
  return code;
}

// The stack size and security attributes are ignored.
BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT, LPSECURITY_ATTRIBUTES) {
  DWORD id = 0;
  // Started suspended so the handle and id are set before the thread can end.
  m_hThread = win32::StartThread([this] { return Main(); }, dwCreateFlags | CREATE_SUSPENDED, &id);
  if (!m_hThread) return FALSE;
  m_nThreadID = id;
  // The last use of the object here: once running, the thread may finish and delete it.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
  return TRUE;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
BOOL CWinThread::SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

void CWinThread::Delete() {
  // With m_bAutoDelete off, the object and its open handle stay with whoever holds the pointer.
  if (m_bAutoDelete) delete this;
}

// A UI thread class must override this to reach Run, since FALSE sends Main straight to
// ExitInstance.
BOOL CWinThread::InitInstance() { return FALSE; }
// After WM_QUIT, wParam holds the value given to PostQuitMessage.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }
CWnd* CWinThread::GetMainWnd() { return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd; }

// Alternates between idle work and pumping. With the base OnIdle, an empty queue gives OnIdle(0),
// which asks for more, then OnIdle(1), which ends the round; PumpMessage then blocks until a
// message arrives. A message that counts for IsIdleMessage starts a new round from 0.
int CWinThread::Run() {
  bool idle = true;
  LONG count = 0;
  for (;;) {
    while (idle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
      if (!OnIdle(count++)) idle = false;
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = true;
        count = 0;
      }
    } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage() {
  // GetMessage gives 0 for WM_QUIT, which makes Run leave its loop.
  if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return TRUE;
}

// TRUE means the message was consumed, so PumpMessage neither translates nor dispatches it.
BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg->hwnd) {
    // Thread messages go to ON_THREAD_MESSAGE entries.
    if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(pMsg->message)) {
      AFX_MSGCALL call;
      call.message = pMsg->message;
      call.wParam = pMsg->wParam;
      call.lParam = pMsg->lParam;
      e->pfn(this, call);
      return TRUE;
    }
    return FALSE;
  }
  // Mouse messages move the tooltips of the first window above that enabled them.
  if ((pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST))
    if (CWnd* tips = mfc::detail::ToolTipWindowFor(pMsg->hwnd)) tips->FilterToolTipMessage(pMsg);
  CWnd* mainWnd = GetMainWnd();
  HWND stop = mainWnd ? mainWnd->m_hWnd : nullptr;
  if (CWnd::WalkPreTranslateTree(stop, pMsg)) return TRUE;
  // A window outside the main window's tree still gets the main window's accelerators.
  if (stop) {
    // Climbs to the outermost window to tell whether the message belongs to the main window's
    // tree.
    HWND top = pMsg->hwnd;
    while (HWND p = ::GetParent(top)) top = p;
    if (top != stop) return mainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  static thread_local POINT last{-1, -1};
  static thread_local UINT lastMsg = 0;
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // Windows can send mouse moves without motion. Two WM_MOUSEMOVE at (10,20) in a row give TRUE,
    // then FALSE, so a resting pointer does not keep restarting idle work.
    bool same = pMsg->message == lastMsg && pMsg->pt.x == last.x && pMsg->pt.y == last.y;
    last = pMsg->pt;
    lastMsg = pMsg->message;
    return !same;
  }
  // Painting and timers do not restart idle work; a steady timer would otherwise trigger a command
  // update on every tick.
  return pMsg->message != WM_PAINT && pMsg->message != WM_TIMER;
}

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* mainWnd = m_pMainWnd;
    if (mainWnd && mainWnd->m_hWnd && ::IsWindowVisible(mainWnd->m_hWnd)) {
      ::SendMessage(mainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      // The TRUE in wParam reaches CToolBar::OnIdleUpdateCmdUI as the flag to disable buttons that
      // have no handler.
      mainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
    return TRUE;
  }
  // The second idle call frees the temporary wrapper objects, so a pointer from FromHandle must
  // not be kept across idle time.
  CWnd::DeleteTempMap();
  CMenu::DeleteTempMap();
  CDC::DeleteTempMap();
  return FALSE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (!pfnThreadProc) return nullptr;
  auto* t = new CWinThread(pfnThreadProc, pParam);
  // Created suspended whatever the caller asked, so the priority is set before the thread can run,
  // finish and delete t. A caller that wants to keep using the object should pass CREATE_SUSPENDED
  // and clear m_bAutoDelete before resuming.
  if (!t->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete t;
    return nullptr;
  }
  t->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) t->ResumeThread();
  return t;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  // The check makes the static_cast below valid. CreateObject can still give null, for example for
  // a class without dynamic creation.
  if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
  auto* t = static_cast<CWinThread*>(pThreadClass->CreateObject());
  if (!t) return nullptr;
  if (!t->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete t;
    return nullptr;
  }
  t->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) t->ResumeThread();
  return t;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete) {
  if (CWinThread* t = t_thread) {
    // Cleared first so that nothing finds the object through AfxGetThread while it is being
    // deleted. Delete still honours m_bAutoDelete.
    t_thread = nullptr;
    if (bDelete) t->Delete();
  }
  ExitThread(nExitCode);
}

BOOL AfxPumpMessage() {
  // A thread without a CWinThread object takes the same steps below, with a local MSG instead of
  // m_msgCur.
  if (CWinThread* t = t_thread) return t->PumpMessage();
  MSG m;
  if (!::GetMessage(&m, nullptr, 0, 0)) return FALSE;
  if (!AfxPreTranslateMessage(&m)) {
    ::TranslateMessage(&m);
    ::DispatchMessage(&m);
  }
  return TRUE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg) {
  if (CWinThread* t = t_thread) return t->PreTranslateMessage(pMsg);
  return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}
