// CWinApp: the application object, its profile settings and the program entry.
#include "mfc/app.h"

#include <atomic>
#include <cstring>
#include <string>

#include "mfc/docview.h"
#include "mfc/wnd.h"
#include "win32/commctrl.h"
#include "win32/input.h"
#include "win32/library.h"
#include "win32/powrprof.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/rawinput.h"
#include "win32/registry.h"
#include "win32/resource.h"

// Holds the program's single application object and starts the program around it. The object
// registers itself in a process-wide pointer when it is built, so it must exist before AfxWinMain
// runs; that function sets up the process, fills in the command line, then calls InitInstance and
// either Run or ExitInstance. Settings go to an INI file until SetRegistryKey is called and to the
// current user's registry from then on, and each profile method picks the store by testing
// m_pszRegistryKey.
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace mfc::detail {
void SetCurrentThreadObject(CWinThread* t);
CWinThread* CurrentThreadObject();
}  // namespace mfc::detail

namespace {
// Set by the constructor and cleared by the destructor; AfxGetApp answers null outside that span.
std::atomic<CWinApp*> g_app{nullptr};
std::atomic<bool> g_container{false};
std::atomic<bool> g_3d{false};

// HKCU\Software\<key>\<app>\<section>, created when asked to.
HKEY SectionKey(const CWinApp& app, LPCSTR section, bool create) {
  // With key "Vendor", profile name "Editor" and section "View" the path is
  // Software\Vendor\Editor\View; a null or empty section gives the Editor key itself.
  // m_pszRegistryKey must not be null here, which the callers test first. The caller closes the
  // key returned.
  std::string path = std::string("Software\\") + app.m_pszRegistryKey + "\\" + app.m_pszProfileName;
  if (section && *section) path += std::string("\\") + section;
  HKEY key = nullptr;
  LSTATUS rc = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        &key, nullptr)
                      : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
  return rc == ERROR_SUCCESS ? key : nullptr;
}
}  // namespace

CWinApp::CWinApp(LPCSTR lpszAppName) {
  g_app = this;
  mfc::detail::SetCurrentThreadObject(this);
  m_nThreadID = GetCurrentThreadId();
  m_bAutoDelete = FALSE;
  m_strExeName = CString(win32::ModuleName());
  m_strAppName = lpszAppName ? CString(lpszAppName) : m_strExeName;
  m_strProfileName = m_strExeName + ".INI";
  // These pointers look into the CString members, so code that assigns one of those strings must
  // set its pointer again, as SetRegistryKey does.
  m_pszExeName = m_strExeName;
  m_pszAppName = m_strAppName;
  m_pszProfileName = m_strProfileName;
  char module[MAX_PATH] = {};
  CString help(GetModuleFileNameA(nullptr, module, MAX_PATH) ? module : "");
  // The extension is cut only when the dot comes after the last backslash: C:\bin\tool.exe gives
  // C:\bin\tool.HLP, while in C:\my.dir\tool the dot at 5 is before the backslash at 9 and the
  // path stays whole.
  if (int dot = help.ReverseFind('.'); dot > help.ReverseFind('\\')) help = help.Left(dot);
  m_strHelpFilePath = help + ".HLP";
  m_pszHelpFilePath = m_strHelpFilePath;
  m_hInstance = AfxGetInstanceHandle();
  m_lpCmdLine = m_strCmdLine.GetBuffer(0);
}

CWinApp::~CWinApp() {
  // The application owns the templates given to AddDocTemplate.
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  CWinApp* self = this;
  // Clears the pointer only if it still names this object, so a later application object keeps its
  // registration. The exchange may overwrite its first argument, hence the local copy.
  g_app.compare_exchange_strong(self, nullptr);
  if (mfc::detail::CurrentThreadObject() == this) mfc::detail::SetCurrentThreadObject(nullptr);
}

BOOL CWinApp::InitInstance() { return TRUE; }
// After the loop ends on WM_QUIT, wParam is the code given to PostQuitMessage.
int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinApp::Run() {
  // Without a main window nothing could ever end the loop.
  if (!m_pMainWnd) PostQuitMessage(0);
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
  m_pszRegistryKey = m_strRegistryKey;
  // The profile name stops being an INI file name and becomes a level of the registry path, so the
  // .INI ending goes.
  m_strProfileName = m_strAppName;
  m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  std::string key;
  win32::FindResourceString(m_hInstance, nIDRegistryKey, &key);
  SetRegistryKey(key.c_str());
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  if (!lpszDefault) lpszDefault = "";
  if (!m_pszRegistryKey) {
    char buf[4096];
    GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault, buf, sizeof buf, m_pszProfileName);
    return CString(buf);
  }
  HKEY key = SectionKey(*this, lpszSection, false);
  if (!key) return CString(lpszDefault);
  DWORD type = 0, size = 0;
  CString out(lpszDefault);
  // The first query has no buffer and only learns type and size; the second reads the text. Any
  // failure, or a type other than REG_SZ, leaves the default in place.
  if (RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::string v(size, '\0');
    if (RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(v.data()), &size) == ERROR_SUCCESS)
      out = CString(v.c_str());
  }
  RegCloseKey(key);
  return out;
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  if (!m_pszRegistryKey) return GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
  HKEY key = SectionKey(*this, lpszSection, false);
  if (!key) return static_cast<UINT>(nDefault);
  // The size limits the read to four bytes, so a longer value fails and gives the default. The
  // type test is still needed: the string "12" with its terminator would fit.
  DWORD type = 0, value = 0, size = sizeof value;
  UINT out = static_cast<UINT>(nDefault);
  if (RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD)
    out = value;
  RegCloseKey(key);
  return out;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  if (!m_pszRegistryKey) return WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
  if (!lpszEntry) {
    // A null entry removes the whole section.
    std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
    HKEY app = nullptr;
    // The parent key is opened, because a section is removed as a subkey of it. The result is
    // FALSE when the parent or the section is absent.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &app) != ERROR_SUCCESS) return FALSE;
    LSTATUS rc = RegDeleteKeyA(app, lpszSection);
    RegCloseKey(app);
    return rc == ERROR_SUCCESS;
  }
  HKEY key = SectionKey(*this, lpszSection, true);
  if (!key) return FALSE;
  // The stored size counts the terminating null, so "abc" takes 4 bytes. A null value deletes the
  // entry instead, and deleting one that is absent answers FALSE.
  LSTATUS rc = lpszValue ? RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                          static_cast<DWORD>(std::char_traits<char>::length(lpszValue) + 1))
                         : RegDeleteValueA(key, lpszEntry);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  if (!m_pszRegistryKey)
    return WritePrivateProfileStringA(lpszSection, lpszEntry, std::to_string(nValue).c_str(), m_pszProfileName);
  HKEY key = SectionKey(*this, lpszSection, true);
  if (!key) return FALSE;
  // A negative number keeps its bits: -1 is stored as 0xFFFFFFFF, and casting GetProfileInt's
  // result to int gives -1 again.
  DWORD v = static_cast<DWORD>(nValue);
  LSTATUS rc = RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const {
  // The cursor is loaded from a file found for the resource name; null when there is none.
  std::string file = win32::FindImageFile(m_hInstance, win32::ImageKind::Cursor, lpszResourceName);
  return file.empty() ? nullptr : LoadCursorFromFile(file.c_str());
}

HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }

BOOL CWinApp::Enable3dControls() {
  g_3d = true;
  return TRUE;
}
BOOL CWinApp::Enable3dControlsStatic() { return Enable3dControls(); }

CWinApp* AfxGetApp() { return g_app.load(); }
HINSTANCE AfxGetInstanceHandle() { return win32::DefaultResourceModule(); }
HINSTANCE AfxGetResourceHandle() { return win32::DefaultResourceModule(); }
LPCSTR AfxGetAppName() {
  CWinApp* app = g_app.load();
  return app ? app->m_pszAppName : "";
}
BOOL AfxEnableControlContainer() {
  g_container = true;
  return TRUE;
}
void AfxPostQuitMessage(int nExitCode) { PostQuitMessage(nExitCode); }

bool mfc::ControlContainerEnabled() { return g_container; }
bool mfc::Enable3dControlsCalled() { return g_3d; }

int AfxWinMain(int argc, char** argv, const char* moduleName) {
  std::string error;
  if (!win32::InitProcess(&argc, argv, moduleName, &error)) return 1;
  // The system DLLs the programs look functions up in.
  win32::RegisterRawInputLibrary();
  win32::RegisterPowerLibrary();
  // The class library registers the standard and common controls for its programs.
  InitCommonControls();
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  // The object is normally a global built before InitProcess, so the module and thread values
  // taken in its constructor are set again here.
  app->m_hInstance = AfxGetInstanceHandle();
  app->m_nThreadID = GetCurrentThreadId();
  mfc::detail::SetCurrentThreadObject(app);
  // m_lpCmdLine: what follows the program on the command line.
  static CString args;
  const char* line = GetCommandLineA();
  // A quoted program name may contain spaces, so it ends at the closing quote: "C:\my dir\app.exe"
  // a.txt leaves a.txt. Without a closing quote nothing is left.
  if (*line == '"') {
    const char* end = std::strchr(line + 1, '"');
    line = end ? end + 1 : line + std::strlen(line);
  } else {
    while (*line && *line != ' ') ++line;
  }
  while (*line == ' ') ++line;
  args = line;
  // The string is static, so this pointer stays valid while the program runs.
  app->m_lpCmdLine = args.GetBuffer(0);
  // A FALSE from InitInstance skips the message loop; a main window already made is destroyed
  // before ExitInstance supplies the exit code.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}
