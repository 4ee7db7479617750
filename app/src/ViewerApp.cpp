/*
 * Starts and ends the program around one main frame. InitInstance turns away a second or blocked
 * start, then loads the resources and settings and, for a first-run value of 2, probes the
 * receivers, all before the frame's window is created. What it learns goes into globals such as
 * g_strLanguageFile and g_nTunerCount. The single-instance mutex stays open from the check until
 * ExitInstance or the destructor.
 */
#include "app/ViewerApp.h"

#include <cstdio>

#include "app/AboutDlg.h"
#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/SplashWnd.h"
#include "devices/DeviceManager.h"
#include "skin/SkinDialog.h"
#include "app/resource.h"
#include "win32/home.h"
#include "win32/library.h"
#include "win32/resource.h"
#include "win32/handle.h"
#include "win32/named.h"
#include "win32/process.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace {

constexpr char kRegistryKey[] = "Tarquel Technology";
// Tests and scripts start the program and want it to close itself once shown.
constexpr char kExitAfterStart[] = "--exit-after-start";

}  // namespace

BEGIN_MESSAGE_MAP(CViewerApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, &CViewerApp::OnAppAbout)
END_MESSAGE_MAP()

CViewerApp::~CViewerApp() {
  if (m_hSingleInstanceMutex) CloseHandle(m_hSingleInstanceMutex);
}

// On failure this returns before the default resource module is set, which then stays as it was.
bool CViewerApp::LoadProgramResources(std::string* error) {
  HMODULE module = GetModuleHandleA(nullptr);
  if (!win32::LoadResourceScript(module, win32::ResourceFolder() + "/quorvane.rc", error)) return false;
  win32::SetDefaultResourceModule(module);
  return true;
}

BOOL CViewerApp::InitInstance() {
  if (CheckSingleInstance() != InstanceCheck::kFirst) return FALSE;
  std::string error;
  // Without its resources the frame has no title or menu and the About box
  // no template; the start goes on as far as it can.
  if (!LoadProgramResources(&error)) std::fprintf(stderr, "quorvane: %s\n", error.c_str());
  AfxEnableControlContainer();
  CSplashWnd::EnableSplashScreen(TRUE);
  Enable3dControls();
  SetRegistryKey(kRegistryKey);

  CMainFrame* frame = NewFrame();
  // Set before LoadFrame, so that code run during creation can find the frame through
  // AfxGetMainWnd.
  m_pMainWnd = frame;
  // Skinned windows take their tooltip texts from the language file of the settings.
  skin::Frame().languageFile = [] { return g_strLanguageFile; };
  CMainFrame::RegisterWindowClass();
  LoadFrameSettings(frame);
  if (frame->m_nFirstRun == 2) ProbeReceivers();

  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    // A frame that was destroyed has left m_pMainWnd; one that never got
    // that far is still ours.
    if (m_pMainWnd == frame) delete frame;
    m_pMainWnd = nullptr;
    NoteCommandLine();
    return TRUE;
  }
  bool exitAfterStart = false;
  for (const std::string& arg : SplitCommandLine(GetCommandLineA()))
    if (arg == kExitAfterStart) exitAfterStart = true;
  if (!g_bExitRequested) {
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    // A start that closes itself at once opens no sheet: it would wait for the user.
    if (frame->m_nFirstRun == 1) {
      if (!exitAfterStart) OpenFirstRunPage(frame);
      frame->m_nFirstRun = 0;
    }
  }
  NoteCommandLine();
  // Posted, so the close is handled by the message loop after this start has returned.
  if (exitAfterStart) frame->PostMessage(WM_CLOSE);
  return TRUE;
}

void CViewerApp::OpenFirstRunPage(CMainFrame* frame) {
  const BOOL noLists =
      !frame->GetSatelliteTree() && !frame->GetCableList() && !frame->GetTerrestrialList() && !frame->m_pAnalogList;
  if (ChooseFirstRunPage(frame->m_dwDeviceTypeWord, noLists) == FirstRunPage::kChannelScan)
    frame->OpenChannelScan();
  else
    frame->BuildSetupSheet();
}

CMainFrame* CViewerApp::NewFrame() { return new CMainFrame; }

void CViewerApp::OnAppAbout() {
  if (!AfxGetMainWnd()) return;
  CAboutDlg about;
  about.DoModal();
}

InstanceCheck CViewerApp::CheckSingleInstance() {
  g_nActivateMessage = RegisterWindowMessageA(kActivateMessageName);
  // An existing mutex also yields a valid handle; GetLastError alone tells the cases apart, so no
  // other call may come between.
  m_hSingleInstanceMutex = CreateMutexA(nullptr, TRUE, kSingleInstanceMutexName);
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (HWND first = FindWindowA(kMainWindowClassName, nullptr)) SetForegroundWindow(first);
    return InstanceCheck::kAlreadyRunning;
  }
  // Only the existence of this mutex counts: nothing waits on it and its handle is closed at once.
  HANDLE block = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kStartBlockMutexName);
  if (block) {
    CloseHandle(block);
    return InstanceCheck::kStartBlocked;
  }
  return InstanceCheck::kFirst;
}

void CViewerApp::LoadFrameSettings(CMainFrameSettings* frame) {
  frame->LoadSettings();
  g_strLanguageFile = LanguageFilePath(frame->m_strInstallPath, frame->m_strLanguage);
  CString stored = frame->m_strPasswordStored;
  // A stored password of spaces alone counts as none.
  g_bPasswordSet = CMainFrameSettings::TrimSpaces(stored).IsEmpty() ? FALSE : TRUE;
}

void CViewerApp::NoteCommandLine() {
  if (HasSwitchW(GetCommandLineA())) g_bSwitchW = TRUE;
}

int CViewerApp::ExitInstance() {
  if (m_hSingleInstanceMutex) {
    CloseHandle(m_hSingleInstanceMutex);
    // Cleared so that the destructor does not close the handle again.
    m_hSingleInstanceMutex = nullptr;
  }
  return CWinApp::ExitInstance();
}

// Both values are read before ReleaseDevices, and the temporary manager is gone before the frame's
// window is created.
void CViewerApp::ProbeReceivers() {
  CDeviceManager probe;
  probe.DiscoverDevices();
  DWORD typeWord = probe.GetAllDeviceTypes();
  int tunerCount = probe.CountTunerRecords();
  probe.ReleaseDevices();
  ApplyReceiverKinds(typeWord, tunerCount);
}

// A flag is set only for a single tuner with a nonzero type word; two tuners change just
// g_nTunerCount. The first matching mask wins: 0x20 misses 0x19800 and 0x103, meets 0x78 and sets
// g_bSingleTerrestrial.
void CViewerApp::ApplyReceiverKinds(DWORD typeWord, int tunerCount) {
  g_nTunerCount = tunerCount;
  if (tunerCount != 1 || typeWord == 0) return;
  if (typeWord & 0x19800)
    g_bSingleAnalog = TRUE;
  else if (typeWord & 0x103)
    g_bSingleSatellite = TRUE;
  else if (typeWord & 0x78)
    g_bSingleTerrestrial = TRUE;
  else if (typeWord & 0x700000)
    g_bSingleOpenCable = TRUE;
}

// Sets g_bOpenScanFirst but never clears it, so an earlier TRUE also leads to the scan. The
// single-bit test works by word & (word - 1): 0x400 & 0x3FF is 0 and passes, while 0x600 & 0x5FF
// is 0x400 and does not.
FirstRunPage CViewerApp::ChooseFirstRunPage(DWORD deviceTypeWord, BOOL noChannelLists) {
  if (deviceTypeWord == 4 || deviceTypeWord == 128) g_bOpenScanFirst = TRUE;
  // A single analog kind: exactly one of the bits 0x200 .. 0x10000.
  bool singleAnalog = deviceTypeWord >= 0x200 && deviceTypeWord <= 0x10000 &&
                      (deviceTypeWord & (deviceTypeWord - 1)) == 0;
  if (singleAnalog) g_bOpenScanFirst = TRUE;
  // Before any scan the Configuration sheet has no channel to show: the scan comes first.
  if (noChannelLists) return FirstRunPage::kChannelScan;
  return g_bOpenScanFirst ? FirstRunPage::kChannelScan : FirstRunPage::kSetupSheet;
}

// Splits at spaces and tabs outside quotes. Plain quotes are dropped, and an unclosed one runs to
// the end. Null or blank input gives an empty list, while a bare "" gives one empty argument.
std::vector<std::string> CViewerApp::SplitCommandLine(const char* commandLine) {
  std::vector<std::string> args;
  if (!commandLine) return args;
  const char* p = commandLine;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        size_t slashes = 0;
        while (*p == '\\') ++slashes, ++p;
        if (*p == '"') {
          // Backslashes are special only before a quote, where each pair becomes one. Three add a
          // backslash and a literal quote; two add a backslash and leave the quote for the next
          // round, where it toggles quoted.
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg.push_back('"');
            ++p;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (*p == '"') {
        quoted = !quoted;
        ++p;
      } else {
        arg.push_back(*p++);
      }
    }
    args.push_back(arg);
  }
  return args;
}

bool CViewerApp::HasSwitchW(const char* commandLine) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  // Starts at 1 to pass over the program name. The match is exact, so "/W" does not count.
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i] == "/w") return true;
  return false;
}
