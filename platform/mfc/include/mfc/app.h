// CWinApp: the one application object of a program: its start, profile
// settings (registry or ini file), resources, and the entry that runs it.
#pragma once

#include <vector>

#include "mfc/collections.h"
#include "mfc/cstring.h"
#include "mfc/thread.h"
#include "win32/window.h"

class CCommandLineInfo;
class CDocTemplate;
class CDocument;

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);  // becomes AfxGetApp() and the main thread's object
  ~CWinApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;

  // Profile settings go to HKCU\Software\<key>\<app>\<section> once a key is set,
  // else to the ini file m_pszProfileName.
  void SetRegistryKey(LPCSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);  // the key from the string table
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);  // null value deletes the entry
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);

  HCURSOR LoadCursor(UINT nIDResource) const;   // a CURSOR file of the resource script; null when absent
  HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;  // IDC_ARROW ...

  // Documents: the application owns its templates (deleted with it).
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;  // null without templates
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  // The file opened through the template that takes it best; null (with a message) on failure.
  virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  BOOL SaveAllModified();  // FALSE when the user cancelled a save
  void CloseAllDocuments(BOOL bEndSession);
  // The recent-file list: nMaxMRU entries read from the profile ("Recent File List", "File1" ...).
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  virtual void AddToRecentFileList(LPCSTR lpszPathName);  // first in the list, written to the profile
  int GetRecentFileCount() const { return static_cast<int>(m_recentFiles.size()); }

  // The program's arguments after its name, each through rCmdInfo.ParseParam.
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  // Carries it out: a new document, the file opened (FALSE when it fails), printed (then FALSE: the
  // program ends), or nothing; registration and DDE are not offered (FALSE).
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  // Standard command handlers for the application's message map.
  afx_msg void OnFileNew();    // a new document of the first template
  afx_msg void OnFileOpen();   // the open dialog with the templates' filters, then OpenDocumentFile
  afx_msg void OnFilePrintSetup();  // the print setup dialog (scripted under "print setup")
  afx_msg void OnAppExit();    // closes the main window
  afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);  // the list in the menu; greyed "Recent File" when empty
  afx_msg BOOL OnOpenRecentFile(UINT nID);

  BOOL Enable3dControls();        // recorded; TRUE
  BOOL Enable3dControlsStatic();  // recorded; TRUE

  LPCSTR m_pszAppName = nullptr;      // from the constructor, else the module name
  LPCSTR m_pszExeName = nullptr;      // the module name
  LPCSTR m_pszRegistryKey = nullptr;  // SetRegistryKey's key
  LPCSTR m_pszProfileName = nullptr;  // the app name, or "<exe>.INI" without a key
  LPCSTR m_pszHelpFilePath = nullptr; // the program's path with ".HLP" for its extension
  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;        // the arguments after the program
  int m_nCmdShow = SW_SHOWNORMAL;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CDocTemplate*> m_templates;
  std::vector<CString> m_recentFiles;
  UINT m_nMaxMRU = 0;
  CString m_strAppName, m_strExeName, m_strRegistryKey, m_strProfileName, m_strCmdLine, m_strHelpFilePath;
};

CWinApp* AfxGetApp();              // the application object, or null
HINSTANCE AfxGetInstanceHandle();  // the module of the application (null: the default module)
HINSTANCE AfxGetResourceHandle();
LPCSTR AfxGetAppName();            // m_pszAppName, or "" without an application
BOOL AfxEnableControlContainer();  // recorded; TRUE
void AfxPostQuitMessage(int nExitCode);

// The program's entry: win32::InitProcess, then the application object's
// InitInstance and Run (ExitInstance when InitInstance fails). Answers the exit code.
int AfxWinMain(int argc, char** argv, const char* moduleName);

namespace mfc {
bool ControlContainerEnabled();  // AfxEnableControlContainer was called
bool Enable3dControlsCalled();   // Enable3dControls(Static) was called
}  // namespace mfc
