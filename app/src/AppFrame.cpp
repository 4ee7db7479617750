/*
 * Finds the application's main window and returns it as the frame, null when it has another type.
 */
#include "app/AppFrame.h"

#include "app/MainFrame.h"
#include "mfc/app.h"

CMainFrame* AppMainFrame() {
  CWinApp* app = AfxGetApp();
  CWnd* main = app && app->m_pMainWnd ? app->m_pMainWnd : AfxGetMainWnd();
  return dynamic_cast<CMainFrame*>(main);
}
