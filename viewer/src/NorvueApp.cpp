/*
 * Starts the viewer: it loads the resources, registers the document template and the window class,
 * takes a page number from the command line and opens one empty document with its frame and view.
 * The order in InitInstance matters, as the view's constructor reads the subtitle page and the
 * frame's creation uses the class and the texts.
 */
#include "viewer/NorvueApp.h"

#include <cstdio>
#include <cstdlib>

#include "mfc/dialog.h"
#include "mfc/docview.h"
#include "viewer/NorvueDoc.h"
#include "viewer/NorvueFrame.h"
#include "viewer/ViewerIds.h"
#include "win32/commctrl.h"
#include "win32/home.h"
#include "win32/library.h"
#include "win32/process.h"
#include "win32/resource.h"

namespace {

// Tests and scripts start the program and want it to close itself once shown.
constexpr char kExitAfterStart[] = "--exit-after-start";

}  // namespace

BEGIN_MESSAGE_MAP(CNorvueApp, CWinApp)
  ON_COMMAND(ID_NORVUE_ABOUT, &CNorvueApp::OnAppAbout)
  ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
  ON_COMMAND(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

int CNorvueApp::SubtitlePageFromArguments(const std::vector<std::string>& args) {
  // Index 0 is the program itself. The first argument that is neither empty nor a switch decides:
  // 150 gives 150, while 15a gives 0 and later arguments are not looked at.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.empty() || a[0] == '/' || a[0] == '-') continue;
    // Nine digits, at most 999999999, still fit an int, so atoi cannot overflow.
    if (a.size() > 9) return 0;
    for (char c : a)
      if (c < '0' || c > '9') return 0;
    return std::atoi(a.c_str());
  }
  return 0;
}

bool CNorvueApp::LoadProgramResources(std::string* error) {
  HMODULE module = GetModuleHandleA(nullptr);
  if (!win32::LoadResourceScript(module, win32::ResourceFolder() + "/norvue.rc", error)) return false;
  win32::SetDefaultResourceModule(module);
  return true;
}

BOOL CNorvueApp::InitInstance() {
  std::string error;
  // Without resources the viewer has no menu or texts, but still shows pages.
  if (!LoadProgramResources(&error)) std::fprintf(stderr, "norvue: %s\n", error.c_str());
  InitCommonControls();
  AfxEnableControlContainer();
  Enable3dControls();
  SetRegistryKey("Local AppWizard-Generated Applications");
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(IDR_NORVUE, RUNTIME_CLASS(CNorvueDoc), norvue::FrameClass(),
                                        RUNTIME_CLASS(CNorvueView)));

  norvue::g_nSubtitlePage = SubtitlePageFromArguments(win32::Arguments());
  if (!norvue::RegisterViewerWindowClass()) return FALSE;

  // A new, empty document whatever the command line says: the frame and the view come with it.
  OnFileNew();
  CWnd* frame = m_pMainWnd;
  if (!frame || !frame->m_hWnd) return FALSE;
  frame->SetWindowText(norvue::SubtitleMode() ? "Subtitle Viewer" : norvue::ViewerString(IDS_VIEWER_TITLE).c_str());
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  // Posted rather than sent, so the close is handled by the message loop after InitInstance has
  // returned.
  for (const std::string& arg : win32::Arguments())
    if (arg == kExitAfterStart) frame->PostMessage(WM_CLOSE);
  return TRUE;
}

void CNorvueApp::OnAppAbout() {
  CDialog about(IDD_NORVUE_ABOUT, AfxGetMainWnd());
  about.DoModal();
}
