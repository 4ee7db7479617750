// The frame's creation: OnCreate builds the windows, the device manager, the
// lists and the skin in the order the rest of the program relies on.
#include <cstring>
#include <utility>

#include "app/AppGlobals.h"
#include "app/CountryCode.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/PowerManager.h"
#include "app/SplashWnd.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "gdi/image.h"
#include "mfc/app.h"
#include "panels/ControlPanel.h"
#include "satellite/SatelliteDatabase.h"
#include "win32/find.h"
#include "win32/msgbox.h"
#include "win32/power.h"
#include "win32/process.h"
#include "win32/rawinput.h"
#include "win32/handle.h"
#include "win32/thread.h"

namespace {

// The array has static storage, so the pointer to it that OnCreate stores in m_pszAppName stays
// valid for the whole run.
constexpr char kFrameTitle[] = "Quorvane digital TV";
constexpr UINT kSplashResource = 100;
// Bits 9 to 16 of the device type word. CheckFirstRun splits the same range in two: the mask
// 0x19800 (bits 11, 12, 15 and 16) and the single values 0x200, 0x400, 0x2000 and 0x4000 (bits 9,
// 10, 13 and 14).
constexpr DWORD kAnyAnalogBits = 0x1FE00;

// The interface classes whose arrivals and removals the frame is told of.
const GUID kNotifiedInterfaces[] = {
    {0x9d835c9c, 0xf025, 0x44ac, {0x90, 0xba, 0xbc, 0x53, 0x79, 0x26, 0x44, 0x42}},
    {0x7a7b9e46, 0x3b87, 0x4fe6, {0xbf, 0x59, 0x54, 0xae, 0xa2, 0xdf, 0x0d, 0x02}},
    {0x7872b1a4, 0xc36a, 0x47c0, {0xbb, 0x6c, 0xb4, 0x29, 0x6a, 0xa8, 0xfb, 0xb5}},
    {0x5a39e088, 0xd606, 0x49b6, {0x97, 0x64, 0x9f, 0xd9, 0xe2, 0x83, 0xcd, 0xe5}},
    {0xc8d17f84, 0x6d35, 0x4050, {0xa2, 0xe5, 0x90, 0x40, 0xf5, 0x7f, 0x16, 0x00}},
    {0x60ae926e, 0x0666, 0x4f40, {0xbf, 0x01, 0x94, 0x1a, 0xd6, 0x68, 0x6f, 0xcc}},
    {0x6c9a2ed6, 0x6fec, 0x476d, {0xbb, 0xa7, 0xb2, 0x2c, 0xda, 0x9d, 0xb5, 0xd8}},
    {0xed8d9895, 0x489e, 0x401f, {0x82, 0x3e, 0x32, 0xdc, 0xf3, 0xe1, 0x3d, 0x07}},
    {0xcc0c654b, 0x1a35, 0x43c9, {0xb0, 0x66, 0x22, 0x6d, 0xc4, 0x63, 0xf5, 0x7d}},
    {0x65e8773d, 0x8f56, 0x11d0, {0xa3, 0xb9, 0x00, 0xa0, 0xc9, 0x22, 0x31, 0x96}},  // capture
    {0x89110a6a, 0x2732, 0x4846, {0xbe, 0xa1, 0x4c, 0x8f, 0xdc, 0x8f, 0x03, 0xd8}},
};

// Gives null when the file is missing or is no bitmap. Width and height 0 without LR_DEFAULTSIZE
// keep the picture's own size, and the caller owns the handle.
HBITMAP LoadBitmapFile(const CString& path) {
  return static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

}  // namespace

std::atomic<int> CMainFrame::s_monitorRun{0};

// Returning -1 makes Windows abandon the window. The steps build on each other: the video windows
// come before CreateDeviceManager, which collects their handles; the device type word comes before
// the lists it selects; the lists come before the highest number, the favourite counts,
// CheckFirstRun and the start-up play.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  m_bStarted = TRUE;

  CString splashPath;
  splashPath.Format("%s\\Skins\\%s\\Splash.bmp", static_cast<LPCSTR>(m_strInstallPath),
                    static_cast<LPCSTR>(m_strSkin));
  // The splash paints the frame's bitmap: it goes before the frame can, also when the creation fails.
  struct SplashGuard {
    BOOL shown = FALSE;
    ~SplashGuard() {
      if (shown) CSplashWnd::HideSplashScreen();
    }
  } splash;
  // Without a readable picture the creation goes on with no splash, and shown stays FALSE, so the
  // guard has nothing to hide.
  if (HBITMAP picture = LoadBitmapFile(splashPath); picture && m_splashBitmap.Attach(picture))
    splash.shown = CSplashWnd::ShowSplashScreen(kSplashResource, &m_splashBitmap, nullptr);

  const RECT tiny = {0, 0, 1, 1};
  for (int slot = 0; slot < kVideoSlots; ++slot) {
    m_pVideoWnd[slot] = CreateVideoToolWindow(tiny, 0);
    m_pSubPlayDlg[slot] = CreateSubPlayWindow(tiny, 0, FALSE);
    if (m_pVideoWnd[slot]) m_pVideoWnd[slot]->SetIndex(slot);  // window index = device index
  }
  if (CVideoWnd* current = m_pVideoWnd[m_nCurrentDevice]) current->ShowWindow(SW_SHOW);
  LayoutVideoWindows();

  SetTitle(kFrameTitle);  // the title the frame keeps when it updates its caption
  SetWindowText(kFrameTitle);
  // MFC takes the default caption of AfxMessageBox from this pointer.
  if (CWinApp* app = AfxGetApp()) app->m_pszAppName = kFrameTitle;

  ExchangeProgramClasses(0);
  ExchangeIniSettings(0);

  if (CreateDeviceManager()) {
    m_bDeviceManagerReady = TRUE;
  } else {
    // Started before the dialog because DoModal blocks here: its message loop delivers the timer's
    // ticks while the user waits.
    StartFrameTimer(TIMER_DEVICE_RETRY, 1000);
    RunDeviceNotSupported();
    // RetryDeviceManager may have set the flag while the dialog was open; creation then continues
    // as if the first try had worked.
    if (!m_bDeviceManagerReady) {
      // Set before the close is sent, since SendMessage runs the handlers before it returns.
      g_bExitRequested = TRUE;
      SendMessage(WM_SYSCOMMAND, SC_CLOSE);
      return -1;
    }
  }
  if (m_pDeviceManager) {
    m_dwDeviceTypeWord = m_pDeviceManager->GetAllDeviceTypes();
    if (m_dwDeviceTypeWord & kAnyAnalogBits) m_bAnalogDevice = TRUE;
    if (m_dwDeviceTypeWord == 0) {
      g_bExitRequested = TRUE;
      MessageBoxA(m_hWnd, GetLanguageText(g_strLanguageFile, "String69"), kFrameTitle, MB_OK | MB_ICONSTOP);
      SendMessage(WM_SYSCOMMAND, SC_CLOSE);
      return -1;
    }
    RestorePositionerAtStart();
    g_nTunerCount = m_pDeviceManager->CountTunerRecords();
  }

  if (m_nAscend == 0) {
    m_nAscend = 2;
    m_nAscendTimes = 3;
  }
  SetWindowAspect(m_nAspectChoice);

  StartStatusMonitor();
  StartFrameTimer(TIMER_MAIN_TICK, 1000);

  // LoadSatelliteTree returns null without this file object, so it is created ahead of the lists.
  CreateProgramListFile();
  m_pAnalogList = LoadProgramList(kListAnalog, FALSE);
  // These three lists need a matching bit in the type word; the analog, FM and favourite lists are
  // loaded whatever the devices are.
  if (m_dwDeviceTypeWord & kSatelliteListTypes) m_pSatelliteTree = LoadSatelliteTree();
  if (m_dwDeviceTypeWord & kCableListTypes) m_pCableList = LoadProgramList(kListCable, FALSE);
  if (m_dwDeviceTypeWord & kTerrestrialListTypes) m_pTerrestrialList = LoadProgramList(kListTerrestrial, FALSE);
  m_pFmList = LoadProgramList(kListFM, FALSE);
  m_pFavoriteList = LoadProgramList(kListFavorite, TRUE);
  UpdateHighestProgramNumber();
  CountFavoriteCategories();

  ProgramRecord current{};
  // Read into a zeroed local, so that a failed read leaves m_currentProgram alone. Any result
  // other than the two failures counts as read, which the start-up play below requires.
  CurrentProgramSource source = LoadCurrentProgram(m_pFavoriteList, &current);
  m_bCurrentProgramRead =
      source != CurrentProgramSource::kReadFailed && source != CurrentProgramSource::kOpenFailed;
  if (m_bCurrentProgramRead) m_currentProgram = current;

  LoadSkins();

  m_recordFileList.LoadOrSave(m_strInstallPath + "\\Record.rcd", FALSE);
  m_playList.LoadOrSave(m_strInstallPath + "\\RecordFile.rcd", FALSE);
  m_scheduleList.LoadOrSave(m_strInstallPath + "\\Schedule.sch", FALSE);

  PlaceWindowsAtStart();

  SwitchPipPop();  // from 2, set at construction, to off
  CreateOsdWindows();

  if (m_pControlPanel) m_pControlPanel->SetTimeShiftTime(0, 0, 0);
  // The exchange clears the flag as it reads it, so the guard's destructor does not hide the
  // splash a second time.
  if (std::exchange(splash.shown, FALSE)) CSplashWnd::HideSplashScreen();

  // OnTopMost inverts the stored flag back and applies it.
  m_nTopMost = m_nTopMost ? 0 : 1;
  OnTopMost();

  m_nCountryCode = GetCountryCode();
  CheckFirstRun();
  RegisterDeviceNotifications();

  // The stored numbers do not rise with the priority: 0 is high, 1 normal, 2 real time. Windows
  // gives real time only to a process with the privilege for it and otherwise uses high. Other
  // values leave the priority unchanged.
  switch (m_nAppPriority) {
    case 0: SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS); break;
    case 1: SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS); break;
    case 2: SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS); break;
    default: break;
  }
  // Disc writers are counted by the disc-recording code, which keeps writer 0's
  // name in m_strDiscWriterName or clears "RecordToDVDBurn"; until it is there the
  // setting is kept as stored.

  if (m_nFullMode == 1) SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);

  // An FM or favourite list alone does not start playback. The play is left to the timer, whose
  // message is handled only once messages are pumped again.
  if (m_nPlayStart && m_bCurrentProgramRead &&
      (m_pSatelliteTree || m_pCableList || m_pTerrestrialList || m_pAnalogList)) {
    ReadStartupSignal();
    StartFrameTimer(TIMER_STARTUP_PLAY, 1000);
  }

  RegisterRemoteControl();
  // The last run ended while its viewing power policy was in force: the user's policy back.
  if (m_nPowerMgr > 0) {
    CPowerManager().SetPowerMode(1, TRUE);
    m_nPowerMgr = 0;
  }
  m_nMultiCaptureTimeWork = m_nMultiCaptureTime;
  m_nMultiCaptureNumberWork = m_nMultiCaptureNumber;
  SetSnapshotSizeMode(m_nNativeFormat);
  HandFmSettingsToDevices();
  return 0;
}

// A static function, because Windows passes a thread only one pointer: the frame arrives as that
// parameter and must outlive RunStatusMonitor.
DWORD WINAPI CMainFrame::MonitorThreadStart(LPVOID frame) {
  if (frame) static_cast<CMainFrame*>(frame)->RunStatusMonitor();
  return 0;
}

// The maximum is only ever raised here: from 10, the numbers 5, 12 and 9 give 12. Analog, FM and
// favourite records are left out.
void CMainFrame::UpdateHighestProgramNumber() {
  auto take = [this](const ProgramNode* p) {
    for (; p; p = p->pNext)
      if (p->number > m_nHighestProgramNumber) m_nHighestProgramNumber = p->number;
  };
  // Satellite records hang two levels down, one chain for each transponder; the other lists are
  // single chains.
  for (const SatelliteNode* sat = m_pSatelliteTree; sat; sat = sat->next)
    for (const TransponderNode* tp = sat->transponders; tp; tp = tp->next) take(tp->records);
  take(m_pCableList);
  take(m_pTerrestrialList);
}

void CMainFrame::CountFavoriteCategories() {
  // The counters only add, so a second pass would double them. A null list returns before the flag
  // is set, which lets a later call still count.
  static bool counted = false;
  if (counted || !m_pFavoriteList) return;
  counted = true;
  // Indices into m_nFavoriteCount: changing their order changes the meaning of the array's
  // elements.
  enum { kSat, kCab, kTer, kScrambled, kFree, kTv, kRadio, kAnalog, kAll };
  for (const ProgramNode* p = m_pFavoriteList; p; p = p->pNext) {
    if (p->kind == 1) ++m_nFavoriteCount[kSat];
    if (p->kind == 2 || p->kind == 5) ++m_nFavoriteCount[kCab];
    if (p->kind == 3) ++m_nFavoriteCount[kTer];
    if (p->kind == 4) ++m_nFavoriteCount[kAnalog];
    // The last three steps apply to every entry, so scrambled plus free, and TV plus radio, each
    // add up to the total. An unscrambled entry of kind 5 with videoPid 0 raises kCab, kFree,
    // kRadio and kAll.
    ++m_nFavoriteCount[p->scrambled ? kScrambled : kFree];
    ++m_nFavoriteCount[p->videoPid ? kTv : kRadio];
    ++m_nFavoriteCount[kAll];
  }
}

void CMainFrame::CheckFirstRun() {
  // Goes on only with exactly one tuner and none of these four lists loaded; FM and favourite
  // lists do not count as set up.
  if (m_pCableList || m_pTerrestrialList || m_pSatelliteTree || m_pAnalogList || g_nTunerCount != 1) return;
  m_bFirstRunWizard = TRUE;
  DWORD word = m_pDeviceManager ? m_pDeviceManager->GetAllDeviceTypes() : 0;
  if (word & 0x700000) g_bSingleOpenCable = TRUE;
  if (word) {
    if (word & 0x19800) g_bSingleAnalog = TRUE;
    else if (word & kSatelliteListTypes) g_bSingleSatellite = TRUE;
    else if (word & kTerrestrialListTypes) g_bSingleTerrestrial = TRUE;
  }
  if (word & 0x19800) g_bSingleAnalog = TRUE;
  // Compares the whole word, not a mask: 0x200 matches, but 0x600, with two bits set, does not.
  bool singleAnalogInput = word == 0x200 || word == 0x400 || word == 0x2000 || word == 0x4000;
  if (m_nFirstRun == 2 && !singleAnalogInput) {
    // pending C5: the setup wizard, modal
  }
  if ((word & 0x84) || singleAnalogInput) {
    g_bOpenScanFirst = TRUE;
  } else {
    // The first-run wizard call of the disc and wizard code: with one known tuner it
    // sets the satellite or terrestrial flag and runs the setup wizard with start mode 1.
  }
}

SatelliteNode* CMainFrame::LoadSatelliteTree() {
  if (!m_pProgramListFile) return nullptr;
  CString folder = m_strInstallPath + "\\List\\";
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(folder + "*.lst", &found);
  if (find == INVALID_HANDLE_VALUE) return nullptr;
  SatelliteNode* head = nullptr;
  // Points at the link to fill next, first head and then the last node's next, so nodes are
  // appended in the order found without a special case for the empty list.
  SatelliteNode** tail = &head;
  CSatelliteDatabase database;
  do {
    // In a do-while loop, continue jumps to the condition, so the search still moves on to the
    // next file.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    TransponderNode* blocks = m_pProgramListFile->LoadSatelliteFile(folder + found.cFileName, TRUE);
    if (!blocks) continue;  // not a satellite list
    auto* node = new SatelliteNode;
    CString name = found.cFileName;
    // Cuts at the last dot only: "a.b.lst" gives the stem "a.b", which is also the key for the
    // display name.
    int dot = name.ReverseFind('.');
    node->fileStem = dot >= 0 ? name.Left(dot) : name;
    node->displayName = database.FindSatelliteName(node->fileStem);
    node->transponders = blocks;
    *tail = node;
    tail = &node->next;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return head;
}

void CMainFrame::RegisterDeviceNotifications() {
  for (size_t i = 0; i < std::size(kNotifiedInterfaces); ++i) {
    DEV_BROADCAST_DEVICEINTERFACE filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kNotifiedInterfaces[i];
    // Handle i belongs to interface class i, so m_hDeviceNotify needs at least as many elements as
    // the table. The window receives the events as WM_DEVICECHANGE.
    m_hDeviceNotify[i] = RegisterDeviceNotificationA(m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  }
}

void CMainFrame::RegisterRemoteControl() {
  // Each entry is usage page, usage, flags and target window. With flags 0, WM_INPUT reaches the
  // frame only while the program is in the foreground.
  RAWINPUTDEVICE devices[3] = {
      {0xFFBC, 0x88, 0, m_hWnd},  // the receivers' remote control
      {0x0C, 0x01, 0, m_hWnd},    // consumer control
      {0x01, 0x80, 0, m_hWnd},    // system control
  };
  RegisterRawInputDevices(devices, 3, sizeof devices[0]);
}
