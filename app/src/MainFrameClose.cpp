// The frame's close: it may be refused or held, then it stops the current
// device, saves the settings and lists, frees what it owns and destroys the
// window. A receiver that never leaves its state holds the close only up to
// a time-out; the release of the device manager then stops it by force.
#include <utility>

#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "mfc/docview.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "skin/SkinSet.h"
#include "win32/clock.h"
#include "win32/commctrl.h"
#include "win32/debug.h"
#include "win32/handle.h"
#include "win32/msgbox.h"
#include "win32/power.h"
#include "win32/window.h"

namespace {

constexpr char kCompanionToolTitle[] = "Pemtoolix";
constexpr DWORD kMixerVolumeControl = 0x50030001;
constexpr int kMixerMute = 4;
constexpr int kNoLine = 100;

// Takes the pointer by reference and leaves it null, so a second call does nothing. The window is
// destroyed before its object is deleted.
template <class Window>
void DestroyAndDelete(Window*& window) {
  if (!window) return;
  if (window->GetSafeHwnd()) window->DestroyWindow();
  delete window;
  window = nullptr;
}

}  // namespace

// May run several times for one close: each return before the teardown leaves the window open, and
// a held close comes back through the timer. m_bCloseBegun keeps the question and BeginClose from
// running again.
void CMainFrame::OnClose() {
  // A start that failed closes the frame itself; its device manager, which found
  // no receiver, answers "changing" for the current device, yet nothing plays.
  if (g_bExitRequested) m_bForcedClose = TRUE;
  // A current device that is changing state holds the close, up to the time-out.
  if (!m_bForcedClose && GetDeviceState(FALSE, -1) == 0) {
    HoldClose();
    return;
  }
  if (!m_bCloseBegun) {
    m_bHibernateAfterRecord = FALSE;
    if (GetDeviceState(FALSE, -1) == 4) {
      CString question = GetLanguageText(g_strLanguageFile, "String93");
      // No is the default button, so pressing Enter keeps the recording.
      if (MessageBox(question, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        // An earlier hold may have set the start time; left in place, it would make a later close
        // time out too soon.
        EndCloseHold();  // the user keeps the recording and the frame
        return;
      }
      m_bSilentStop = TRUE;
      FinishRecording(-1);
      // With the recording finished, the device is set to live, and StopCurrentDevice below takes
      // it from there.
      SetDeviceState(1, FALSE, -1);
      Invalidate();
    }
    BeginClose();
  }
  if (!StopCurrentDevice()) {
    HoldClose();
    return;
  }
  // The retry timer must be gone before the teardown, or a tick could enter OnClose again.
  EndCloseHold();

  m_nInfoStreamSelection = 0;
  // The mixer lines are reached through the device manager, so they are restored before it is
  // released.
  RestoreMixer();
  ReleaseDeviceManager();
  // After a failed start nothing is written, so the files of the last good run are not replaced by
  // incomplete data.
  if (!g_bExitRequested) {
    ExchangeIniSettings(1);
    ExchangeProgramClasses(1);
    m_recordFileList.LoadOrSave(m_strInstallPath + "\\Record.rcd", TRUE);
    m_playList.LoadOrSave(m_strInstallPath + "\\RecordFile.rcd", TRUE);
    m_scheduleList.LoadOrSave(m_strInstallPath + "\\Schedule.sch", TRUE);
  }
  // Needs the list windows, which still exist here; they go in OnDestroy.
  ReleaseListScrollBars();
  // Closing goes on: the registry keeps the changes and tries again at exit.
  if (!SaveSettings()) {
    CString line;
    line.Format("Settings not saved (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    OutputDebugStringA(line);
  }
  DeleteSkinBitmaps();
  if (!g_bExitRequested) SaveCurrentProgram(m_currentProgram);
  SaveAndFreeLists();
  KillFrameTimers();
  DestroyOsdWindows();
  // The base class destroys the window, which leads to OnDestroy and the rest of the cleanup.
  CFrameWnd::OnClose();
}

void CMainFrame::BeginClose() {
  // Set before the calls below that can dispatch messages, so a close arriving meanwhile does not
  // begin a second time.
  m_bCloseBegun = TRUE;
  SendMessage(WM_JOIN_WORKER);
  m_workers.StopAndJoin(kWorkerJoinMs);
  DestroyAndDelete(m_pDvbTeletextDlg);
  DestroyAndDelete(m_pAnalogTeletextDlg);
  // OnDestroy frees the panels and the device manager only when this is set.
  m_bExitInProgress = TRUE;
  DestroyAndDelete(m_pSubtitleDlg);
  // The command is posted, not sent, so a tool that does not respond cannot hold up the close.
  if (HWND tool = ::FindWindowA(nullptr, kCompanionToolTitle)) ::PostMessage(tool, WM_COMMAND, ID_APP_EXIT, 0);
  UnregisterDeviceNotifications();
  // The disc is closed before the receivers go: the dialog runs until it is written.
  if (m_bDiscRecording) RunRecordStatusDialog(CurrentDeviceIndex());
}

// Repeats the stop until the device reaches state 2, since one stop may only lead to another
// state. If a pass goes from 4 to 1, the loop continues; if the next leaves 1 on the same device,
// it returns false and the caller holds the close instead of looping forever.
bool CMainFrame::StopCurrentDevice() {
  while (GetDeviceState(FALSE, -1) != 2) {
    if (m_bForcedClose) return true;  // the release of the device manager stops every graph
    const int state = GetDeviceState(FALSE, -1);
    const int device = m_nCurrentDevice;
    m_bStopping = TRUE;
    StopAndReturnToLive();
    m_bStopping = FALSE;
    if (GetDeviceState(FALSE, -1) == state && m_nCurrentDevice == device) return false;
  }
  return true;
}

void CMainFrame::HoldClose() {
  // Only the first hold sets the time, so all retries count towards one time-out; 0 means no hold.
  if (!m_ullCloseHeldSince) m_ullCloseHeldSince = GetTickCount64();
  // Reusing the timer id restarts the same timer and does not add another.
  if (m_hWnd) SetTimer(kTimerCloseWait, kCloseRetryMs, &CMainFrame::CloseWaitTimerProc);
}

void CMainFrame::EndCloseHold() {
  if (m_hWnd) KillTimer(kTimerCloseWait);
  m_ullCloseHeldSince = 0;
}

void CALLBACK CMainFrame::CloseWaitTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
  // A tick for a handle with no permanent frame object gives null and is dropped.
  if (auto* frame = dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(window))) frame->OnCloseWaitTick();
}

void CMainFrame::OnCloseWaitTick() {
  // Each tick is single: if the close is still held, OnClose sets the timer again through
  // HoldClose. No further tick can then arrive while OnClose shows its question.
  KillTimer(kTimerCloseWait);
  if (!m_ullCloseHeldSince) return;
  if (GetTickCount64() - m_ullCloseHeldSince >= kCloseTimeoutMs && !m_bForcedClose) {
    // With this set, OnClose skips its wait for state 0 and StopCurrentDevice returns true without
    // waiting for state 2.
    m_bForcedClose = TRUE;
    OutputDebugStringA("Close forced: the current receiver did not leave its state\n");
  }
  OnClose();
}

// Mixer settings outlive the program, so the lines are sounded again whatever m_bMute says.
void CMainFrame::RestoreMixer() {
  if (!m_pDeviceManager) return;
  if (m_nFmAudioSelect != kNotChosen) m_pDeviceManager->SetMixerControl(kMixerMute, 0, m_nFmAudioSelect, -1);
  if (m_nAvAudioInput != kNotChosen && m_nAvAudioSelect != kNoLine &&
      m_pDeviceManager->OpenMixerForDevice(m_hWnd, -1, -1, static_cast<int>(kMixerVolumeControl), m_nAvAudioInput,
                                           -1))
    m_pDeviceManager->SetMixerControl(kMixerMute, 0, m_nAvAudioSelect, -1);
}

void CMainFrame::ReleaseListScrollBars() {
  if (!m_pProgramListPanel) return;
  // Category numbers start at 1 and include the FM one; lists that are absent or have no window
  // are passed over.
  for (int category = 1; category <= programlist::kFmCategory; ++category)
    if (CWnd* list = m_pProgramListPanel->GetList(category); list && list->GetSafeHwnd())
      UninitializeFlatSB(list->GetSafeHwnd());
}

// Every list is freed, but cable, terrestrial and satellite lists are saved only when the device
// type word includes them, so an unused kind is not written.
void CMainFrame::SaveAndFreeLists() {
  const bool save = !g_bExitRequested;
  if (save && (m_dwDeviceTypeWord & kSatelliteListTypes)) SaveSatelliteTree(m_pSatelliteTree);
  FreeSatelliteTree(m_pSatelliteTree);
  m_pSatelliteTree = nullptr;
  struct {
    // Points to the frame's own member, so the loop can null the head after freeing the nodes.
    ProgramNode** head;
    int kind;
    bool present;
  } lists[] = {
      {&m_pCableList, kListCable, (m_dwDeviceTypeWord & kCableListTypes) != 0},
      {&m_pTerrestrialList, kListTerrestrial, (m_dwDeviceTypeWord & kTerrestrialListTypes) != 0},
      {&m_pAnalogList, kListAnalog, true},
      {&m_pFmList, kListFM, true},
      {&m_pFavoriteList, kListFavorite, true},
  };
  for (auto& list : lists) {
    if (save && list.present) SaveProgramList(*list.head, list.kind);
    FreeProgramList(*list.head);
    *list.head = nullptr;
  }
}

void CMainFrame::UnregisterDeviceNotifications() {
  // The member is nulled before the handle is given up, so a repeated call finds nothing to
  // release.
  for (HANDLE& notify : m_hDeviceNotify)
    if (notify) UnregisterDeviceNotification(std::exchange(notify, nullptr));
}

void CMainFrame::CloseSubtitleEvents() {
  for (HANDLE& event : m_hSubtitleEvents)
    if (event) CloseHandle(std::exchange(event, nullptr));
}

void CMainFrame::DeleteSkinBitmaps() {
  for (HBITMAP* bitmap : {&m_hDigitalRadioBitmap, &m_hFmRadioBitmap, &m_hLogoBitmap})
    if (*bitmap) DeleteObject(std::exchange(*bitmap, nullptr));
}

void CMainFrame::DestroyOsdWindows() {
  // The OSD objects are members of the frame, so only their windows are destroyed here.
  for (CSkOSD& osd : m_osd)
    if (osd.GetSafeHwnd()) osd.DestroyWindow();
}

void CMainFrame::OnDestroy() {
  if (m_bExitInProgress) {
    // The control panel and the video windows go before the device manager, and the skin sets go
    // after the panels.
    DestroyAndDelete(m_pControlPanel);
    for (int slot = 0; slot < kVideoSlots; ++slot) {
      DestroyAndDelete(m_pVideoWnd[slot]);
      DestroyAndDelete(m_pSubPlayDlg[slot]);
    }
    delete m_pDeviceManager;
    m_pDeviceManager = nullptr;
    m_pProgramListFile.reset();
    DestroyAndDelete(m_pProgramListPanel);
    DestroyAndDelete(m_pSetupSheet);
    m_pSkinSet.reset();
    delete m_pEpgSkinSet;
    m_pEpgSkinSet = nullptr;
  }
  CFrameWnd::OnDestroy();
}

// While the frame is minimised only the setting changes; the window order is left alone.
void CMainFrame::OnTopMost() {
  m_nTopMost = m_nTopMost ? 0 : 1;
  const CWnd* order = m_nTopMost ? &wndTopMost : &wndNoTopMost;
  if (IsZoomed()) {
    // A maximised frame loses its caption and border and is stretched over the whole desktop
    // rectangle.
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
    ModifyStyleEx(0, WS_EX_TOPMOST);
    RECT desk{};
    ::GetWindowRect(::GetDesktopWindow(), &desk);
    SetWindowPos(order, desk.left, desk.top, desk.right - desk.left, desk.bottom - desk.top,
                 SWP_SHOWWINDOW);
  } else if (!IsIconic()) {
    ModifyStyleEx(0, WS_EX_TOPMOST);
    RECT rc{};
    GetWindowRect(&rc);
    // Passes the window's present rectangle, so only its place in the window order changes.
    SetWindowPos(order, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_SHOWWINDOW);
  }
  Invalidate(FALSE);
}
