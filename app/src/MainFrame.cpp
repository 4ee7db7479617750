#include "app/MainFrame.h"

#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/resource.h"
#include "app/LanguageText.h"
#include "app/resource.h"
#include "gdi/image.h"
#include "mfc/app.h"
#include "win32/debug.h"
#include "win32/input.h"
#include "win32/resource.h"

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_TOP_MOST, &CMainFrame::OnTopMost)
  ON_REGISTERED_MESSAGE(g_nActivateMessage, &CMainFrame::OnRegisteredActivate)
  ON_MESSAGE(WM_JOIN_WORKER, &CMainFrame::OnJoinWorker)
  ON_MESSAGE(WM_SCHEDULED_RECORD_READY, &CMainFrame::OnScheduledRecordReady)
END_MESSAGE_MAP()

BOOL CMainFrame::RegisterWindowClass() {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = ::LoadIcon(wc.hInstance, MAKEINTRESOURCE(IDR_MAINFRAME));
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kMainWindowClassName;
  return AfxRegisterClass(&wc);
}

CString CMainFrame::GetCommandText(UINT id) const {
  CString key;
  key.Format("%u", id);
  CString text = GetLanguageText(g_strLanguageFile, key);
  if (text.IsEmpty()) {
    std::string fromTable;
    if (win32::FindResourceString(AfxGetInstanceHandle(), id, &fromTable)) text = fromTable.c_str();
  }
  return text;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = kMainWindowClassName;
  return CFrameWnd::PreCreateWindow(cs);
}

void CMainFrame::PostNcDestroy() {
  // A creation that failed before the window existed ends here too.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  CFrameWnd::PostNcDestroy();
}

FrameWindowState CMainFrame::QueryWindowState() const {
  FrameWindowState state;
  if (!m_hWnd) return state;
  state.hasMainWindow = true;
  state.maximised = IsZoomed() != FALSE;
  state.minimised = IsIconic() != FALSE;
  GetWindowRect(&state.mainRect);
  return state;
}

void CMainFrame::BuildSetupSheet() {
  // pending S2
}

void CMainFrame::OnChannelScan() {
  // pending S2
}

void CMainFrame::OpenChannelScan() { OnChannelScan(); }
