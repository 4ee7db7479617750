// CWinThread: a thread with a message pump (idle work, the PreTranslateMessage
// chain) or a worker with a controlling function; AfxBeginThread starts one.
#pragma once

#include "mfc/cmdtarget.h"
#include "win32/message.h"
#include "win32/thread.h"

class CWnd;

// Ends the calling thread (started by AfxBeginThread) with an exit code.
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();  // a UI thread: InitInstance then Run
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);  // a worker
  ~CWinThread() override;

  // Starts the thread (CREATE_SUSPENDED allowed); FALSE when it cannot.
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  DWORD ResumeThread();
  BOOL SetThreadPriority(int nPriority);
  int GetThreadPriority();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
  operator HANDLE() const { return m_hThread; }

  virtual BOOL InitInstance();   // FALSE ends the thread at once (ExitInstance still runs)
  virtual int ExitInstance();    // the thread's exit code
  virtual int Run();             // the message loop; ExitInstance's answer when WM_QUIT comes
  virtual BOOL PreTranslateMessage(MSG* pMsg);  // the target window and its parents, then the main window
  virtual BOOL PumpMessage();    // one message; FALSE for WM_QUIT
  virtual BOOL OnIdle(LONG lCount);  // TRUE: more idle work; count 0 updates the main window's controls
  virtual BOOL IsIdleMessage(MSG* pMsg);  // whether a message starts a new idle period
  virtual CWnd* GetMainWnd();    // m_pMainWnd (or the active one)

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;     // the object deletes itself when the thread ends
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};

  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

  void Delete();  // deletes the object when m_bAutoDelete
 private:
  DWORD Main();
};

// Starts a worker running pfn(pParam); the object deletes itself at the end
// unless m_bAutoDelete is cleared (start it CREATE_SUSPENDED to do so). Null on failure.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Starts a UI thread of a DYNCREATE class derived from CWinThread. Null on failure.
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxGetThread();  // the calling thread's object: the application on the main thread, or null
BOOL AfxPumpMessage();       // one message through the current thread's PumpMessage
BOOL AfxPreTranslateMessage(MSG* pMsg);  // the current thread's PreTranslateMessage chain
