/*
 * Routes the main window's messages and commands to their handlers and covers the frame object's
 * life from constructor to destructor. RegisterWindowClass has to run before the window is
 * created, because PreCreateWindow asks for that class by name. When the window goes,
 * PostNcDestroy takes the frame out of the application object and the MFC base then deletes it,
 * which runs the destructor. The destructor waits for the monitor thread before it releases what
 * the frame holds. Command texts come from the language file, with the string table behind it.
 */
#include "app/MainFrame.h"

#include "app/AppGlobals.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "satellite/SatelliteDatabase.h"
#include "scan/ScanRequest.h"
#include "skin/SkinDialog.h"
#include "skin/SkinSet.h"
#include "app/FrameMessages.h"
#include "app/LanguageText.h"
#include "app/resource.h"
#include "gdi/image.h"
#include "mfc/app.h"
#include "win32/debug.h"
#include "win32/input.h"
#include "win32/resource.h"
#include "win32/accel.h"
#include "win32/handle.h"
#include "win32/menu.h"
#include "win32/sync.h"

// MFC takes the first entry that fits and then tries the base class, so ranges must not overlap
// other commands: 32826 to 32836 are eleven number-entry ids, and the navigation range starts
// right after them at 32837. Commands are matched by number alone, so an id changed here must
// change wherever it is sent from. The registered-message entry refers to the variable
// g_nActivateMessage, not to its value at this point, so the message can be registered after the
// table is built.
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_TOP_MOST, &CMainFrame::OnTopMost)
  ON_REGISTERED_MESSAGE(g_nActivateMessage, &CMainFrame::OnRegisteredActivate)
  ON_MESSAGE(WM_JOIN_WORKER, &CMainFrame::OnJoinWorker)
  ON_MESSAGE(WM_SCHEDULED_RECORD_READY, &CMainFrame::OnScheduledRecordReady)
  ON_MESSAGE(WM_SCHEDULE_NOTICE, &CMainFrame::OnScheduleNotice)
  // Channel keys and number entry.
  ON_WM_KEYDOWN()
  ON_COMMAND_RANGE(32826, 32836, &CMainFrame::OnChannelNumberEntry)
  ON_COMMAND_RANGE(33143, 33143, &CMainFrame::OnChannelNumberEntry)
  ON_COMMAND(32841, &CMainFrame::OnChannelUpKey)
  ON_COMMAND(32842, &CMainFrame::OnChannelDownKey)
  ON_COMMAND_RANGE(32837, 32840, &CMainFrame::OnNavigationKey)
  ON_COMMAND(32870, &CMainFrame::OnChannelUp)
  ON_COMMAND(32871, &CMainFrame::OnChannelDown)
  ON_UPDATE_COMMAND_UI(32870, &CMainFrame::OnUpdateChannelUpDown)
  ON_UPDATE_COMMAND_UI(32871, &CMainFrame::OnUpdateChannelUpDown)
  ON_UPDATE_COMMAND_UI(32816, &CMainFrame::OnUpdateLastChannel)
  ON_COMMAND_RANGE(32774, 32776, &CMainFrame::OnUserDefinition)
  ON_COMMAND(32814, &CMainFrame::OnLast)
  ON_COMMAND(32901, &CMainFrame::OnSignalSource)
  ON_UPDATE_COMMAND_UI(32901, &CMainFrame::OnUpdateSignalSource)

  // The Stop command.
  ON_COMMAND(ID_STOP, &CMainFrame::OnStop)

  // Audio commands and on-screen messages.
  ON_COMMAND(32892, &CMainFrame::OnMute)
  ON_COMMAND(32824, &CMainFrame::OnVolumeIncrease)
  ON_COMMAND(32825, &CMainFrame::OnVolumeDecrease)
  ON_COMMAND(32881, &CMainFrame::OnLeftSpeaker)   // Left Speaker ON
  ON_COMMAND(33119, &CMainFrame::OnLeftSpeaker)   // its "RR" button
  ON_COMMAND(32880, &CMainFrame::OnRightSpeaker)  // Right Speaker ON
  ON_COMMAND(33120, &CMainFrame::OnRightSpeaker)  // its "LL" button
  ON_COMMAND(33135, &CMainFrame::OnLeftRightSpeakerCtrl)
  ON_COMMAND(33121, &CMainFrame::OnLanguage)
  ON_UPDATE_COMMAND_UI(33121, &CMainFrame::OnUpdateLanguage)
  ON_MESSAGE(WM_SHOW_COMMAND_OSD, &CMainFrame::OnShowCommandOsd)

  // Window modes, PIP and POP, and the video windows.
  ON_WM_SYSCOMMAND()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_SIZING()
  ON_WM_MOVE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_NCLBUTTONDBLCLK()
  ON_COMMAND(kCmdMinimize, &CMainFrame::OnMinimizeCommand)
  ON_COMMAND(kCmdFullScreenRestore, &CMainFrame::OnFullScreenCommand)
  ON_COMMAND(kCmdFullScreen, &CMainFrame::OnFullScreenCommand)
  ON_COMMAND(kCmdControlPanel, &CMainFrame::OnControlPanelCommand)
  ON_COMMAND(kCmdPanelFullScreen, &CMainFrame::OnPanelFullScreenCommand)
  ON_COMMAND_RANGE(kCmdZoomIn, kCmdSubPicture, &CMainFrame::OnNotSupportedCommand)
  ON_COMMAND(kCmdPipPopSwitch, &CMainFrame::OnPipPopSwitch)
  ON_UPDATE_COMMAND_UI(kCmdPipPopSwitch, &CMainFrame::OnUpdatePipPopSwitch)
  ON_COMMAND(kCmdVideoWindowSwitch, &CMainFrame::OnVideoWindowSwitch)
  ON_UPDATE_COMMAND_UI(kCmdVideoWindowSwitch, &CMainFrame::OnUpdateVideoWindowSwitch)
  ON_COMMAND_RANGE(kCmdRed, kCmdBlue, &CMainFrame::OnColorKey)
  ON_COMMAND(kCmdVideoAdjustment, &CMainFrame::OnVideoAdjustment)

  // Signal poll, status monitor and the CAM.
  ON_MESSAGE(WM_SCAN_TUNE_STATUS, &CMainFrame::OnScanTuneStatus)
  ON_MESSAGE(WM_CHECK_CAM, &CMainFrame::OnCheckCam)
  ON_MESSAGE(WM_MONITOR_CAM_STATUS, &CMainFrame::OnMonitorCamStatus)
  ON_MESSAGE(WM_SETUP_PAGE_SIGNAL, &CMainFrame::OnSetupPageSignal)

  // Channel, playback and disc-recorder messages.
  ON_MESSAGE(WM_CHANNEL_STATUS, &CMainFrame::OnChannelStatus)
  ON_MESSAGE(WM_CHANNEL_CHANGED, &CMainFrame::OnChannelChanged)
  ON_MESSAGE(WM_CHANNEL_VIDEO_READY, &CMainFrame::OnChannelVideoReady)
  ON_MESSAGE(WM_PLAY_RECORDED_FILE, &CMainFrame::OnPlayRecordedFile)
  ON_MESSAGE(WM_PLAYBACK_END, &CMainFrame::OnPlaybackEnd)
  ON_MESSAGE(WM_TIMESHIFT_PUSH_END, &CMainFrame::OnTimeShiftPushEnd)
  ON_MESSAGE(WM_DEVICE_NOTIFY, &CMainFrame::OnDeviceNotify)
  ON_MESSAGE(WM_DVD_RECORD_FINISHED, &CMainFrame::OnDvdRecordFinished)
  ON_MESSAGE(WM_DVD_RECORD_EVENT, &CMainFrame::OnDvdRecordEvent)
  ON_MESSAGE(WM_STOP_INFO, &CMainFrame::OnStopInfo)
  ON_MESSAGE(WM_SHOW_FORMAT_INFO, &CMainFrame::OnShowFormatInfo)
  ON_MESSAGE(WM_FRAME_NOOP_508, &CMainFrame::OnNoOpMessage)

  // Device messages, the positioner, popups and the small messages.
  ON_MESSAGE(WM_CURRENT_DEVICE_CHANGED, &CMainFrame::OnCurrentDeviceMessage)
  ON_MESSAGE(WM_DEVICE_RELEASE, &CMainFrame::OnDeviceRelease)
  ON_MESSAGE(WM_PROGRAM_STARTED, &CMainFrame::OnProgramStarted)
  ON_MESSAGE(WM_MOTOR_WAIT, &CMainFrame::OnMotorWait)
  ON_MESSAGE(WM_LOCK_RETRY, &CMainFrame::OnLockRetry)
  ON_MESSAGE(WM_CLOSE_POPUPS, &CMainFrame::OnClosePopups)
  ON_MESSAGE(WM_STOP_PLAYBACK, &CMainFrame::OnStopPlayback)
  ON_MESSAGE(WM_LIST_SORTED, &CMainFrame::OnListSorted)
  ON_MESSAGE(WM_HIBERNATE_AFTER_RECORD, &CMainFrame::OnHibernateAfterRecord)
  ON_MESSAGE(WM_TELETEXT_CLOSED, &CMainFrame::OnTeletextClosed)
  ON_MESSAGE(WM_RELOAD_SKIN, &CMainFrame::OnReloadSkin)
  ON_MESSAGE(WM_BUSY_BOX, &CMainFrame::OnBusyBox)
  ON_MESSAGE(WM_ASK_STOP_RECORDING, &CMainFrame::OnAskStopRecording)
  ON_MESSAGE(WM_VIEWER_NOTIFY, &CMainFrame::OnNoOpMessage)
  ON_MESSAGE(WM_DISPLAYCHANGE, &CMainFrame::OnNoOpMessage)
  ON_MESSAGE(kMessage977, &CMainFrame::OnNoOpMessage)
  ON_UPDATE_COMMAND_UI(kCmdAdvancedGuide, &CMainFrame::OnUpdateNoOp)
  ON_UPDATE_COMMAND_UI(kCmdSkip, &CMainFrame::OnUpdateNoOp)

  // Recording commands.
  ON_COMMAND(32778, &CMainFrame::OnRecord)
  ON_UPDATE_COMMAND_UI(32778, &CMainFrame::OnUpdateRecord)
  ON_COMMAND(32780, &CMainFrame::OnRecording)

  // Time shift and trick play.
  ON_COMMAND(32874, &CMainFrame::OnTimeShifting)
  ON_UPDATE_COMMAND_UI(32874, &CMainFrame::OnUpdateTimeShifting)
  ON_COMMAND(32818, &CMainFrame::OnTimeShiftPause)
  ON_UPDATE_COMMAND_UI(32818, &CMainFrame::OnUpdateTimeShiftPause)
  ON_COMMAND(32872, &CMainFrame::OnFastForward)
  ON_COMMAND(32873, &CMainFrame::OnFastBackward)
  ON_UPDATE_COMMAND_UI(32872, &CMainFrame::OnUpdateFastForwardBackward)
  ON_UPDATE_COMMAND_UI(32873, &CMainFrame::OnUpdateFastForwardBackward)
  ON_COMMAND(33153, &CMainFrame::OnFmAndFastForward)
  ON_COMMAND(33152, &CMainFrame::OnFmAndFastBackward)
  ON_COMMAND(32882, &CMainFrame::OnExtendPanel)

  // File playback.
  ON_COMMAND(32771, &CMainFrame::OnPlay)
  ON_UPDATE_COMMAND_UI(32771, &CMainFrame::OnUpdatePlay)
  ON_COMMAND(32772, &CMainFrame::OnPause)
  ON_UPDATE_COMMAND_UI(32772, &CMainFrame::OnUpdatePause)
  ON_COMMAND(33142, &CMainFrame::OnReplay)
  ON_COMMAND(kCmdSkip, &CMainFrame::OnSkip)

  // Program lists.
  ON_COMMAND(32864, &CMainFrame::OnFavoriteList)  // Favorite List
  ON_COMMAND(32866, &CMainFrame::OnFavoriteList)  // Favorite List Key
  ON_COMMAND(32816, &CMainFrame::OnLastChannel)
  ON_COMMAND(32859, &CMainFrame::OnSignalFinder)
  ON_COMMAND(32860, &CMainFrame::OnSignalFinder)
  ON_UPDATE_COMMAND_UI(ID_STOP, &CMainFrame::OnUpdateStop)

  // Scan messages.
  ON_MESSAGE(WM_SCAN_PROGRESS, &CMainFrame::OnScanProgress)
  ON_MESSAGE(WM_SCAN_RESULT, &CMainFrame::OnScanResult)
  ON_MESSAGE(WM_SCAN_DONE, &CMainFrame::OnScanDone)
  ON_MESSAGE(WM_ANALOG_CHANNEL_FOUND, &CMainFrame::OnAnalogChannelFound)
  ON_MESSAGE(WM_ANALOG_SCAN_DONE, &CMainFrame::OnAnalogScanDone)
  ON_MESSAGE(WM_SHOW_SCAN_SUMMARY, &CMainFrame::OnShowScanSummary)

  // Setup sheets, the context menu, the skin menu and help.
  ON_COMMAND(33111, &CMainFrame::OnChannelScan)
  ON_COMMAND(32783, &CMainFrame::OnConfiguration)
  ON_WM_CONTEXTMENU()
  ON_COMMAND_RANGE(32020, 32120, &CMainFrame::OnMenuRange)
  ON_COMMAND(57670, &CMainFrame::OnHelp)

  // Timers' messages.
  ON_MESSAGE(WM_MULTI_CAPTURE_CLOSED, &CMainFrame::OnMultiCaptureClosed)

END_MESSAGE_MAP()

namespace {
constexpr char kWindowManagerClass[] = "WinManagerClass";
constexpr UINT kWindowManagerNotice = WM_USER + 4001;  // a new main window is coming up
// Equal to IDR_MAINFRAME without a clash: Windows tells resources apart by type as well as number,
// so an accelerator table, an icon and a menu can share 128.
constexpr UINT kAcceleratorTable = 128;
}  // namespace

// Runs before any window exists, so it only sets up members, the accelerator table and the
// digit-key callback.
CMainFrame::CMainFrame() {
  // SendMessage returns only after the manager's window has handled the notice, so construction
  // waits for it; with no such window nothing is sent.
  if (HWND manager = ::FindWindowA(kWindowManagerClass, nullptr)) ::SendMessageA(manager, kWindowManagerNotice, 0, 0);
  // The picture-in-picture switch brings this to off at creation.
  m_nPipMode = 2;
  // May be null when the table cannot be loaded, hence the test in the destructor.
  m_hAccel = ::LoadAcceleratorsA(AfxGetInstanceHandle(), MAKEINTRESOURCE(kAcceleratorTable));
  // Digit keys pressed in a skinned window reach the number entry.
  skin::Frame().processDigitKey = [this](UINT key) { ProcessDigitKey(key); };
}

// The monitor thread is waited for first, without a time limit, so that it does not run on over
// members being released. The calls before the m_bStarted test are made for every frame; the
// panels, video windows, device manager and channel lists are released only for a frame that was
// started.
CMainFrame::~CMainFrame() {
  // The close tore down what the start-up made; a frame destroyed without a
  // close (or a monitor that outlived the close's wait) is taken down here.
  JoinMonitorThread(INFINITE);
  // The callback holds this frame's address; left in place, a digit key in a skinned window would
  // call into a deleted object.
  skin::Frame().processDigitKey = nullptr;
  if (m_hAccel) ::DestroyAcceleratorTable(m_hAccel);
  UnregisterDeviceNotifications();
  DeleteSkinBitmaps();
  CloseSubtitleEvents();
  if (!m_bStarted) return;
  // The windows went with the frame's; their objects are left.
  delete m_pControlPanel;
  delete m_pProgramListPanel;
  // Slots that were never filled hold null, which delete ignores.
  for (int slot = 0; slot < kVideoSlots; ++slot) {
    // The sub-play dialog only points at the video window it hosts and does not own it, so both
    // are deleted here.
    delete m_pVideoWnd[slot];
    delete m_pSubPlayDlg[slot];
  }
  delete m_pDeviceManager;
  // The tree's transponder nodes own their program records, so those go with the tree and not with
  // the flat lists below.
  FreeSatelliteTree(m_pSatelliteTree);
  // A further program list kept by the frame has to be added here to be released.
  for (ProgramNode* list : {m_pCableList, m_pTerrestrialList, m_pAnalogList, m_pFmList, m_pFavoriteList})
    FreeProgramList(list);
}

// Must succeed before the frame's window is created. MFC's AfxRegisterClass also returns TRUE when
// the class is already registered.
BOOL CMainFrame::RegisterWindowClass() {
  // Zeroed, so the class has no background brush and no menu unless set below.
  WNDCLASS wc{};
  // Without CS_DBLCLKS Windows would send no client-area double clicks, and the map's
  // WM_LBUTTONDBLCLK entry would stay silent. The two redraw styles invalidate the whole client
  // area when its width or height changes.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  // MFC's common window procedure, which finds the CWnd for the handle and so leads to the message
  // map.
  wc.lpfnWndProc = &AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = ::LoadIcon(wc.hInstance, MAKEINTRESOURCE(IDR_MAINFRAME));
  // A null instance asks for the system's own arrow cursor.
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kMainWindowClassName;
  return AfxRegisterClass(&wc);
}

// The id in decimal is the key: 1469 looks for a line "1469=...". A missing file, a missing key
// and an empty text all come back empty and lead to the string table; if that has no entry either,
// the result is empty. Each call reads the file again.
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
  // The base goes first because MFC's version adds WS_EX_CLIENTEDGE and may choose a default
  // class; changes made before it could be undone.
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // A skinned frame: no menu bar, no border, no sunken client edge.
  if (cs.hMenu) {
    ::DestroyMenu(cs.hMenu);
    // Cleared so that window creation is not given the destroyed menu's handle.
    cs.hMenu = nullptr;
  }
  // WS_CAPTION (0x00C00000) contains WS_BORDER (0x00800000), so a captioned style keeps only
  // WS_DLGFRAME (0x00400000) and no longer has a full caption.
  cs.style &= ~WS_BORDER;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  // Must be the name RegisterWindowClass registered, or the window cannot be created.
  cs.lpszClass = kMainWindowClassName;
  return TRUE;
}

void CMainFrame::PostNcDestroy() {
  // A creation that failed before the window existed ends here too.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  // MFC's CFrameWnd deletes the object in this call, so it stays last and no member may be used
  // after it.
  CFrameWnd::PostNcDestroy();
}

// Takes a snapshot of the window at the moment of the call. Before creation or after destruction
// there is no handle, and the state is returned as constructed.
FrameWindowState CMainFrame::QueryWindowState() const {
  FrameWindowState state;
  if (!m_hWnd) return state;
  state.hasMainWindow = true;
  state.maximised = IsZoomed() != FALSE;
  state.minimised = IsIconic() != FALSE;
  // In screen coordinates; for a minimised window this is not the place it will be restored to.
  GetWindowRect(&state.mainRect);
  return state;
}

