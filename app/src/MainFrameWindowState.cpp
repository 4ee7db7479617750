// The frame's window states: full screen, minimised and normal through the
// system commands, the commands that ask for them, sizing with the aspect
// lock, the mouse and cursor, the keyboard, and the picture-adjustment command.
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "mfc/cmdtarget.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "win32/accel.h"
#include "win32/input.h"
#include "win32/clock.h"
#include "win32/window.h"

namespace {

constexpr char kFrameTitle[] = "Quorvane digital TV";
constexpr char kRecordingTitle[] = "Recording";
constexpr UINT kPlayCommand = 32771;
constexpr UINT kRestoreByCaption = 0xF122;
constexpr int kMuteOperation = 1;
constexpr int kMutedAudioMode = 1;
// Flags of WM_WINDOWPOSCHANGED when the frame is minimised, and when it is restored.
constexpr UINT kPosMinimised = 0x8130;
constexpr UINT kPosRestored = 0x8120;
constexpr UINT kPosRestoredNoZ = 0x8124;

bool Visible(CWnd* window) { return window && window->GetSafeHwnd() && window->IsWindowVisible(); }
void Show(CWnd* window, bool show) {
  if (window && window->GetSafeHwnd()) window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

}  // namespace

void CMainFrame::HideTransientOsdWindows() {
  for (int i = 0; i < kOsdCount; ++i)
    if (i != kOsdMuteIndicator && i != kOsdSignal && Visible(&m_osd[i])) m_osd[i].ShowWindow(SW_HIDE);
}

void CMainFrame::StoreNormalWindowRect() {
  GetWindowRect(&m_rcSavedWindow);
  // With the flag field the close's save reads the text back; without it the rectangle is lost.
  m_strPlayWindowPos = FormatWindowRect(m_rcSavedWindow, 0);
}

void CMainFrame::OnSysCommand(UINT id, LPARAM lParam) {
  const UINT command = id & 0xFFF0;
  const bool windowState = command == SC_MINIMIZE || command == SC_MAXIMIZE || command == SC_RESTORE;
  if (windowState) HideTransientOsdWindows();
  // A channel change under way holds the close; a start without receivers (state 0 for want
  // of a graph) or an exit already decided does not.
  if (command == SC_CLOSE && m_bDeviceManagerReady && !g_bExitRequested && GetDeviceState(FALSE, -1) == 0) return;

  const BOOL wasMinimised = IsIconic();
  if (m_uCursorTimer) {
    KillTimer(TIMER_HIDE_CURSOR);
    m_uCursorTimer = 0;
  } else {
    ::ShowCursor(TRUE);
  }
  const BOOL wasMaximised = IsZoomed();
  if (wasMaximised) m_bListPanelInFull = Visible(m_pProgramListPanel);

  if (command == SC_MAXIMIZE) {
    if (!wasMaximised) m_bListPanelBeforeFull = Visible(m_pProgramListPanel);
    if (!(wasMaximised && m_bListPanelInFull)) Show(m_pProgramListPanel, false);
    Show(m_pControlPanel, false);
    if (!wasMinimised && !wasMaximised) StoreNormalWindowRect();
    // Saved before the frame grows: the growth lays the PIP windows out from their slots.
    if (!wasMinimised) SavePipLayout();
    if (!wasMaximised) m_dwStyleBeforeFull = GetStyle() & (WS_CAPTION | WS_THICKFRAME);
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
    ModifyStyleEx(0, WS_EX_TOPMOST);
    RECT desk{};
    ::GetWindowRect(::GetDesktopWindow(), &desk);
    SetWindowPos(m_nTopMost ? &wndTopMost : &wndTop, desk.left, desk.top, desk.right - desk.left,
                 desk.bottom - desk.top, SWP_SHOWWINDOW);
    m_uCursorTimer = SetTimer(TIMER_HIDE_CURSOR, kCursorHideMs, nullptr);
    SetFocus();
    if (!wasMinimised && m_pSubtitleDlg) LayoutTunerWindows(TRUE);
  } else if (command == SC_RESTORE) {
    if (wasMaximised) {
      // Only what full screen took: the skinned frame has no caption of its own.
      ModifyStyle(0, m_dwStyleBeforeFull);
      ModifyStyleEx(WS_EX_TOPMOST, 0);
    }
    Show(m_pControlPanel, m_nShowPanel != 0);
  } else if (command == SC_MINIMIZE) {
    if (!wasMinimised && !wasMaximised) StoreNormalWindowRect();
    Show(&m_osd[kOsdMessage], false);
    Show(&m_osd[kOsdVolumeBar], false);
    SavePipLayout();
  }

  CFrameWnd::OnSysCommand(id, lParam);
  if (command == SC_CLOSE || !GetSafeHwnd()) return;
  if (command == SC_MAXIMIZE) {
    // The maximised placement is the work area with room for borders: full screen is the desktop.
    RECT desk{};
    ::GetWindowRect(::GetDesktopWindow(), &desk);
    SetWindowPos(nullptr, desk.left, desk.top, desk.right - desk.left, desk.bottom - desk.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  if (command == SC_RESTORE && !wasMinimised) {
    if (!IsRectEmpty(&m_rcNormalPlacement)) {
      m_rcSavedWindow = m_rcNormalPlacement;
      m_rcNormalPlacement = RECT{};
    }
    // A frame that never had a normal rectangle keeps the one the restore gave it.
    if (!IsRectEmpty(&m_rcSavedWindow))
      SetWindowPos(m_nTopMost ? &wndTopMost : &wndNoTopMost, m_rcSavedWindow.left, m_rcSavedWindow.top,
                   m_rcSavedWindow.right - m_rcSavedWindow.left, m_rcSavedWindow.bottom - m_rcSavedWindow.top,
                   SWP_SHOWWINDOW);
    if (m_bListPanelBeforeFull) Show(m_pProgramListPanel, true);
    if (IsZoomed()) {
      Show(m_pProgramListPanel, false);
      Show(m_pControlPanel, false);
    }
  }
  if ((command == SC_RESTORE || command == SC_MAXIMIZE) && IsDeviceRunning(-1)) ::Sleep(50);
  if (!m_bExitInProgress) {
    if (IsZoomed())
      SetVideoWindowMode(m_nFullScreenRatio);
    else if (m_pDeviceManager)
      m_pDeviceManager->SetAspectRatioMode(2, -1);
  }
  if (m_nMuteMinimize == 1 && m_pDeviceManager) {
    if (command == SC_MINIMIZE) {
      m_pDeviceManager->ControlAudio(kMuteOperation, 1, 0, -1);
      m_pDeviceManager->SetAudioMode(kMutedAudioMode, -1);
    } else if (wasMinimised && !m_bMute) {
      m_pDeviceManager->ControlAudio(kMuteOperation, 0, 0, -1);
      ApplySpeakerMode(-1);
    }
  }
  if (IsZoomed() && m_nShowPanelFullScreen == 1) Show(m_pControlPanel, true);
  // The analog video and the PIP windows come back after every restore, whatever the
  // mute-on-minimise setting says about the sound.
  if (command == SC_RESTORE) {
    if (m_pDeviceManager) m_pDeviceManager->ReattachAnalogVideo(-1);
    if (m_bPipOn) LayoutPip();
    Invalidate(TRUE);
  }
  UpdateTitleForState();
}

void CMainFrame::UpdateTitleForState() {
  CString title;
  GetWindowText(title);
  if (!IsIconic()) {
    if (title.CompareNoCase(kRecordingTitle) != 0) return;
    if (m_bPipOn || m_bPopOn)
      title.Format("%s #%d", kFrameTitle, CurrentDeviceIndex() + 1);
    else
      title = kFrameTitle;
    SetWindowText(title);
  } else if (GetDeviceState(FALSE, -1) == 4) {
    SetWindowText(kRecordingTitle);
  }
}

void CMainFrame::OnWindowPosChanged(WINDOWPOS* pos) {
  CFrameWnd::OnWindowPosChanged(pos);
  if (m_nMuteMinimize != 1 || !m_pDeviceManager || !pos) return;
  if (pos->flags == kPosMinimised) {
    m_nMuteMinimizeDevice = CurrentDeviceIndex();
    m_pDeviceManager->ControlAudio(kMuteOperation, 1, 0, m_nMuteMinimizeDevice);
    m_pDeviceManager->SetAudioMode(kMutedAudioMode, m_nMuteMinimizeDevice);
  } else if ((pos->flags == kPosRestored || pos->flags == kPosRestoredNoZ) && m_nMuteMinimizeDevice >= 0) {
    if (!m_bMute) {
      m_pDeviceManager->ControlAudio(kMuteOperation, 0, 0, m_nMuteMinimizeDevice);
      ApplySpeakerMode(m_nMuteMinimizeDevice);
    }
    m_nMuteMinimizeDevice = -1;
  }
}

void CMainFrame::OnSizing(UINT side, LPRECT rect) {
  CFrameWnd::OnSizing(side, rect);
  FitSizingRect(side, rect, m_nAspectChoice);
}

void CMainFrame::OnMove(int x, int y) {
  CFrameWnd::OnMove(x, y);
  if (m_bMovedOnce) {
    const int dx = x - m_ptLastMove.x;
    const int dy = y - m_ptLastMove.y;
    for (int i : {kOsdSignal, kOsdStatus}) {
      CSkOSD& osd = m_osd[i];
      if (!osd.GetSafeHwnd() || (!dx && !dy)) continue;
      RECT rc{};
      osd.GetWindowRect(&rc);
      if (osd.GetStyle() & WS_CHILD) ScreenToClient(&rc);
      osd.SetWindowPos(nullptr, rc.left + dx, rc.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  m_ptLastMove = POINT{x, y};
  m_bMovedOnce = TRUE;
}

void CMainFrame::OnMouseMove(UINT flags, CPoint point) {
  if ((point.x != m_ptLastMouse.x || point.y != m_ptLastMouse.y) && IsZoomed()) {
    if (m_uCursorTimer)
      KillTimer(TIMER_HIDE_CURSOR);
    else
      ::ShowCursor(TRUE);
    m_uCursorTimer = SetTimer(TIMER_HIDE_CURSOR, kCursorHideMs, nullptr);
  }
  m_ptLastMouse = POINT{point.x, point.y};
  CFrameWnd::OnMouseMove(flags, point);
}

void CMainFrame::OnLButtonDown(UINT flags, CPoint point) {
  if (m_pSubtitleDlg) LayoutTunerWindows(FALSE);  // the PIP windows back above the subtitles
  CFrameWnd::OnLButtonDown(flags, point);
}

void CMainFrame::OnLButtonDblClk(UINT, CPoint) { OnFullScreenCommand(); }
void CMainFrame::OnNcLButtonDblClk(UINT, CPoint) { OnFullScreenCommand(); }

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && GetDeviceState(FALSE, -1) == 4 &&
      (msg->wParam == VK_RETURN || (msg->wParam == 'N' && (::GetKeyState(VK_CONTROL) & 0x8000)))) {
    SendMessage(WM_COMMAND, kPlayCommand, 0);
    return TRUE;
  }
  if (m_hAccel && GetSafeHwnd() && ::TranslateAccelerator(m_hWnd, m_hAccel, msg)) return TRUE;
  // The frame's own table is the same table 128: translated above, never twice.
  return CWnd::PreTranslateMessage(msg);
}

void CMainFrame::OnMinimizeCommand() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE); }

void CMainFrame::OnFullScreenCommand() { SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE); }

void CMainFrame::OnControlPanelCommand() {
  if (!m_pControlPanel) return;
  m_nShowPanel = m_nShowPanel ? 0 : 1;
  Show(m_pControlPanel, m_nShowPanel && !IsZoomed());
}

void CMainFrame::OnPanelFullScreenCommand() {
  m_nShowPanelFullScreen = m_nShowPanelFullScreen ? 0 : 1;
  if (IsZoomed()) Show(m_pControlPanel, m_nShowPanelFullScreen != 0);
}

void CMainFrame::OnNotSupportedCommand(UINT) { ShowOsdMessage("Function not supported", 0); }

void CMainFrame::OnVideoAdjustment() {
  const int state = GetDeviceState(FALSE, -1);
  const bool live = state == 1 || state == 4 || (state >= 6 && state <= 9);
  const bool file = state == 5 || state == 10 || state == 11;
  if (!live && !(file && m_bPlayedFileIsTv)) return;
  if (IsZoomed()) {
    if (m_uCursorTimer) {
      KillTimer(TIMER_HIDE_CURSOR);
      m_uCursorTimer = 0;
    } else {
      ::ShowCursor(TRUE);
    }
  }
  RunVideoAdjustmentDialog(m_currentProgram.kind == 4 && !file);
  if (GetSafeHwnd()) SetActiveWindow();
}

void CMainFrame::RunVideoAdjustmentDialog(BOOL analog) {
  // The setup pages' picture dialogs come with them; until then the values the dialogs
  // would show are read, so a device without values gets them from its renderer.
  int values[5] = {};
  ExchangeVideoAdjustment(1, values);
  (void)analog;
}
