// CCommandLineInfo and the application's reading and carrying out of it.
#include "mfc/cmdline.h"

#include <strings.h>

#include "mfc/app.h"
#include "mfc/docview.h"
#include "win32/process.h"

// Turns the program's arguments into a CCommandLineInfo and then acts on it. ParseCommandLine
// feeds ParseParam one argument at a time; flags choose the command, and plain arguments fill the
// name fields in order of arrival. ProcessShellCommand runs after that, and its result tells the
// caller whether the program should go on.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
  if (!pszParam) return;
  if (bFlag) {
    if (strcasecmp(pszParam, "pt") == 0) m_nShellCommand = FilePrintTo;
    else if (strcasecmp(pszParam, "p") == 0) m_nShellCommand = FilePrint;
    else if (strcasecmp(pszParam, "dde") == 0) m_nShellCommand = FileDDE;
    else if (strcasecmp(pszParam, "nologo") == 0) m_bShowSplash = FALSE;
    else if (strcasecmp(pszParam, "Embedding") == 0) m_bRunEmbedded = TRUE, m_bShowSplash = FALSE;
    else if (strcasecmp(pszParam, "Automation") == 0) m_bRunAutomated = TRUE, m_bShowSplash = FALSE;
    else if (strcasecmp(pszParam, "Register") == 0 || strcasecmp(pszParam, "Regserver") == 0) m_nShellCommand = AppRegister;
    else if (strcasecmp(pszParam, "Unregister") == 0 || strcasecmp(pszParam, "Unregserver") == 0)
      m_nShellCommand = AppUnregister;
    // An unknown flag is dropped here and never taken for a file name.
    return;
  }
  if (m_strFileName.IsEmpty()) {
    m_strFileName = pszParam;
    // Only FileNew gives way, so "/p a.txt" still prints while "a.txt" alone opens.
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  } else if (m_nShellCommand == FilePrintTo) {
    // With /pt already seen, the arguments after the file become printer, driver and port in that
    // order; further ones are ignored.
    if (m_strPrinterName.IsEmpty()) m_strPrinterName = pszParam;
    else if (m_strDriverName.IsEmpty()) m_strDriverName = pszParam;
    else if (m_strPortName.IsEmpty()) m_strPortName = pszParam;
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  const std::vector<std::string>& args = win32::Arguments();
  // Argument 0 is the program itself.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" or "/" has no name after it and counts as a plain argument.
    bool flag = a.size() > 1 && (a[0] == '/' || a[0] == '-');
    rCmdInfo.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == args.size());
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      // OnFileNew gives no result here, so the presence of a main window stands for success.
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
      // The file printed without the print dialog, then the program ends.
      if (!OpenDocumentFile(rCmdInfo.m_strFileName) || !m_pMainWnd) return FALSE;
      ::SendMessage(m_pMainWnd->m_hWnd, WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
      // SendMessage returns only after the window has handled the command, so the print request is
      // dealt with before FALSE ends the program.
      return FALSE;
    }
    case CCommandLineInfo::FileNothing:
      return TRUE;
    default:
      // Shell registration and DDE are not offered here: the program ends.
      return FALSE;
  }
}
