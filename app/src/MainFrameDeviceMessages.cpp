// Messages of the receiver layer about devices (current device, release,
// program started), the positioner's lock retry, the popups' close and the
// small messages and services of the frame.
#include <algorithm>
#include <cstdlib>

#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "app/PositionerDialogs.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceRecord.h"
#include "devices/DeviceStates.h"
#include "mfc/dialog.h"
#include "mfc/propsheet.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "win32/debug.h"

namespace {

constexpr UINT kPlayCommand = 32771;
constexpr UINT kPositionSlider = 32793;
constexpr int kTimeShiftEnd = 2;
constexpr WPARAM kStopNow = 1;  // WM_STOP_PLAYBACK that the frame posted to itself

bool IsFileState(int state) { return state == 3 || state == 5 || state == 10 || state == 11; }
bool IsTimeShiftState(int state) { return state >= 6 && state <= 9; }

}  // namespace

// --- Current device ---

LRESULT CMainFrame::OnCurrentDeviceMessage(WPARAM device, LPARAM hideVideo) {
  OnCurrentDeviceChanged(static_cast<int>(device), static_cast<int>(hideVideo));
  return 0;
}

void CMainFrame::OnCurrentDeviceChanged(int device, int hideVideo) {
  if (device < 0) device = 0;
  if (device >= kVideoSlots) {
    // The frame has windows and blocks for five devices only; a worker may name any.
    OutputDebugStringA("Current device change to a device beyond the frame's five ignored\n");
    return;
  }
  if (device == m_nCurrentDevice) {
    RenumberTitle(device);
    return;
  }
  const int previous = m_nCurrentDevice;
  m_nCurrentDevice = device;
  CDeviceManager* devices = m_pDeviceManager;
  CVideoWnd* video = m_pVideoWnd[device] && m_pVideoWnd[device]->GetSafeHwnd() ? m_pVideoWnd[device] : nullptr;
  // A change the frame starts itself (double click, colour keys) makes the device current there too;
  // one the receiver layer announces already did.
  if (devices && devices->GetCurrentDevice() != device)
    devices->SelectDeviceByWindow(video ? video->m_hWnd : nullptr, FALSE, device);
  CloseDvbTeletextWindow();
  PlaceVideoWindowsForDevice(previous);
  const bool minimisedMute = GetSafeHwnd() && IsIconic() && m_nMuteMinimize;
  if (devices && (hideVideo > 0 || minimisedMute)) devices->ShowVideo(FALSE);
  ResetPositionSlider(FALSE);

  const int state = GetDeviceState(FALSE, device);
  const GraphProgram* playing = devices ? devices->GetCurrentProgram(device) : nullptr;
  CString label;
  if (playing) {
    const ProgramRecord record = *reinterpret_cast<const ProgramRecord*>(playing);
    if (record.number == kSVideoNumber || record.number == kCompositeNumber)
      SelectAvLine();
    else
      SyncAudioState();
    m_pendingProgram = m_currentProgram = m_lastProgram = record;
    const char* name = record.kind == kSourceFM ? record.displayName : record.name;
    m_strPanelText = name;
    ShowPanelProgram(record.number, name);
    label = IsFileState(state) && devices ? CString(devices->GetPlayFileTitle(device).c_str()) : CString(name);
  } else {
    const DeviceRecord* own = devices ? devices->GetDeviceRecord(device) : nullptr;
    CString text;
    text.Format("%s #%d", own ? own->label : "", device + 1);
    if (m_pControlPanel) m_pControlPanel->SetChannelName(text);
    label = own ? own->label : "";
  }
  TitleDevicePopup(device, label);

  RenumberTitle(device);
  ApplyVideoAspect();
  UpdatePanelButtons();
  RepaintFrame();
  ShowDevicePlayback(device, state);
}

void CMainFrame::RenumberTitle(int device) {
  if (!GetSafeHwnd() || !m_pDeviceManager || !(m_bPipOn || m_bPopOn)) return;
  // The last index is the file-playback graph's: more than one receiver lies above 1.
  if (m_pDeviceManager->GetLastDeviceIndex() <= 1) return;
  CString title;
  GetWindowText(title);
  const int mark = title.ReverseFind('#');
  CString head = mark > 0 ? title.Left(mark + 1) : title + " #";
  CString numbered;
  numbered.Format("%s%d", static_cast<LPCSTR>(head), device + 1);
  SetWindowText(numbered);
}

void CMainFrame::CloseDvbTeletextWindow() {
  if (!m_pDvbTeletextDlg) return;
  if (m_pDvbTeletextDlg->GetSafeHwnd()) m_pDvbTeletextDlg->DestroyWindow();
  delete m_pDvbTeletextDlg;
  m_pDvbTeletextDlg = nullptr;
}

void CMainFrame::PlaceVideoWindowsForDevice(int previous) {
  const int current = m_nCurrentDevice;
  CVideoWnd* video = m_pVideoWnd[current];
  if (!GetSafeHwnd() || !video || !video->GetSafeHwnd()) return;
  if (m_bPipOn) {
    LayoutPip();
  } else {
    // The new current window fills the frame; in POP the others go to their sub windows.
    video->SetParent(this);
    LayoutVideoWindows();
    video->ShowWindow(SW_SHOW);
    if (m_bPopOn) {
      LayoutPop();
      if (previous >= 0 && previous < kVideoSlots && IsDeviceRunning(previous))
        SizeVideoToAspect(previous, PipAspectCode(previous));
    }
  }
  CVideoWnd* old = previous >= 0 && previous < kVideoSlots ? m_pVideoWnd[previous] : nullptr;
  if (old && old->GetSafeHwnd() && !IsDeviceRunning(previous)) old->ShowWindow(SW_HIDE);
}

void CMainFrame::TitleDevicePopup(int device, const CString& name) {
  CVideoWnd* video = m_pVideoWnd[device];
  CWnd* parent = video && video->GetSafeHwnd() ? video->GetParent() : nullptr;
  // Only a sub window of its own: the frame and another device's video window keep their titles.
  if (!parent || parent == this || dynamic_cast<CVideoWnd*>(parent)) return;
  CString title;
  title.Format("%s #%d", static_cast<LPCSTR>(name), device + 1);
  parent->SetWindowText(title);
}

void CMainFrame::ShowDevicePlayback(int device, int state) {
  const DeviceActivity* activity = ActivityOf(device);
  if (!m_pControlPanel || !activity) return;
  if (IsFileState(state)) {
    m_pControlPanel->SetPlaybackPosition(100, 100, 0);
    m_pControlPanel->SetSliderPos(kPositionSlider, activity->progressTicks);
    const int seconds = activity->playSeconds;
    m_pControlPanel->SetTimeShiftTime(seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else if (IsTimeShiftState(state)) {
    m_pControlPanel->SetPlaybackPosition(100, std::min(activity->bufferPercent, 100), activity->progressTicks);
  }
}

BOOL CMainFrame::ActivateVideoWindow(CWnd* window) {
  int device = 0;
  for (int i = 0; i < kVideoSlots; ++i)
    if (window && m_pVideoWnd[i] == window) device = i;
  const int state = GetDeviceState(FALSE, device);
  if (device == m_nCurrentDevice || state == 2 || state == kStateTransition) return FALSE;
  OnCurrentDeviceChanged(device, 0);
  return TRUE;
}

// --- Device release and program start ---

LRESULT CMainFrame::OnDeviceRelease(WPARAM wParam, LPARAM lParam) {
  const int device = static_cast<int>(wParam);
  if (device < 0) {
    OutputDebugStringA("Device release without a device ignored\n");
    return 0;
  }
  const bool isCurrent = device == CurrentDeviceIndex();
  switch (lParam) {
    case 1:
      SetDeviceState(kStateTransition, FALSE, device);
      break;
    case 2:
      if (isCurrent) SelectAvLine();
      break;
    case 3:
      if (AskQuestion("String70") != IDYES) break;
      if (isCurrent && m_nSubtitleKind == 2 && IsMainDevice(device)) CloseSubtitleOverlays(device);
      SendCommandOsd(kPlayCommand);
      if (m_pDeviceManager) m_pDeviceManager->ControlTimeShift(kTimeShiftEnd, device);
      RestoreAnalogLine(device);
      SetDeviceState(kStateLive, FALSE, device);
      if (isCurrent) {
        ResetPanelPlayback(FALSE);
        KillProgressTimer(device);
        if (IsMainDevice(device) && m_pDeviceManager) m_pDeviceManager->SetClosedCaptions(m_bClosedCaptions, 0);
      }
      LayoutTunerWindows(TRUE);
      m_bMainTickRefresh = TRUE;
      break;
    case 4:
      if (AskQuestion("String70") != IDYES) break;
      KillProgramTimers();
      if (isCurrent) ResetPositionSlider(FALSE);
      if (m_pDeviceManager) m_pDeviceManager->ControlTimeShift(kTimeShiftEnd, device);
      RestoreAnalogLine(device);
      LayoutTunerWindows(TRUE);
      SetDeviceState(kStateLive, FALSE, device);
      m_bMainTickRefresh = TRUE;
      break;
    default:
      StopDevice(device);
      break;
  }
  return 0;
}

LRESULT CMainFrame::OnProgramStarted(WPARAM wParam, LPARAM) {
  const auto* started = reinterpret_cast<const ProgramRecord*>(wParam);
  if (!started) return 0;
  // A copy: the analog start hands a record that lives only for the send.
  m_currentProgram = m_lastProgram = *started;
  m_strPanelText = m_currentProgram.name;
  if (m_pControlPanel) ShowPanelProgram(m_currentProgram.number, m_currentProgram.name);
  SyncPanelSelection(m_currentProgram.number, m_currentProgram.name);
  return 0;
}

// --- Positioner ---

int CMainFrame::RunLockFailDialog() {
  CLockFailDlg dialog(this);
  dialog.DoModal();
  return dialog.m_choice;
}

void CMainFrame::RunDrivingMotorDialog(int distance, ProgramRecord* program) {
  CDrivingMotorDlg dialog(this, distance);
  dialog.m_program = program;
  dialog.DoModal();
}

LRESULT CMainFrame::OnMotorWait(WPARAM wParam, LPARAM lParam) {
  if (wParam != 1) return 0;
  const int choice = RunLockFailDialog();
  if (choice >= 0) OnLockRetry(static_cast<WPARAM>(choice), lParam);
  return 0;
}

LRESULT CMainFrame::OnLockRetry(WPARAM wParam, LPARAM lParam) {
  if (wParam == 1 && m_pDeviceManager) {
    DisableSignalMonitor();
    m_pDeviceManager->PositionerGotoReference(static_cast<int>(lParam));
    // The dish turns to its reference and back to the satellite it aimed at.
    const int slot = m_nPositionerSlot;
    const int motor = slot >= 1 && slot <= kSatDegreeCount ? std::abs(2 * m_nSatDegree[slot - 1]) : 0;
    m_nPositionerDistance = motor;
    StartFrameTimer(TIMER_LOCK_RETRY, 2000 + 35 * static_cast<UINT>(motor));
    m_pDeviceManager->SetTuneRetry(TRUE);
    if (motor > 0) RunDrivingMotorDialog(motor, nullptr);
    EnableSignalMonitor();
  }
  ProgramRecord record = m_currentProgram;
  PlayChannel(&record);
  return 0;
}

// --- Popups and the small messages ---

LRESULT CMainFrame::OnClosePopups(WPARAM, LPARAM) {
  const HWND popup = GetSafeHwnd() ? ::GetLastActivePopup(m_hWnd) : nullptr;
  if (!popup) return 0;
  const int current = CurrentDeviceIndex();
  const CVideoWnd* video = current >= 0 && current < kVideoSlots ? m_pVideoWnd[current] : nullptr;
  if (popup == m_hWnd || (video && popup == video->GetSafeHwnd())) {
    m_hLastClosedPopup = nullptr;
    RepaintFrame();
    SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    return 1;
  }
  if (m_pDeviceManager && m_pDeviceManager->FindDeviceInState(kStateScanning)) {
    // The scan dialog closes itself once the cancelled scan ended.
    m_bScanCancel = TRUE;
    m_pDeviceManager->CancelScan(1);
    m_pDeviceManager->ResetScanStreams();
    return 0;
  }
  if (popup == m_hLastClosedPopup) {
    OutputDebugStringA("A popup did not close; the frame stays open\n");
    m_hLastClosedPopup = nullptr;
    return 0;
  }
  CWnd* object = CWnd::FromHandlePermanent(popup);
  if (auto* dialog = dynamic_cast<CDialog*>(object))
    dialog->EndDialog(0);
  else if (auto* sheet = dynamic_cast<CPropertySheet*>(object))
    sheet->EndDialog(0);
  else
    ::EndDialog(popup, 0);
  ::SendMessage(popup, WM_SYSCOMMAND, SC_CLOSE, 0);
  RepaintFrame();
  // The next round closes the next popup, and at last the frame.
  m_hLastClosedPopup = popup;
  PostMessage(WM_CLOSE_POPUPS);
  return 0;
}

LRESULT CMainFrame::OnStopPlayback(WPARAM wParam, LPARAM) {
  // The guide does not wait for the stop: it runs once this handler has returned.
  if (wParam == kStopNow)
    StopAndReturnToLive();
  else
    PostMessage(WM_STOP_PLAYBACK, kStopNow);
  return 0;
}

LRESULT CMainFrame::OnListSorted(WPARAM wParam, LPARAM) {
  const int column = static_cast<int>(wParam);
  m_nSortOrder = column;
  if (column == m_nLastSortColumn) {
    m_bSortAscending = !m_bSortAscending;
  } else {
    m_nLastSortColumn = column;
    m_bSortAscending = TRUE;
  }
  return 0;
}

LRESULT CMainFrame::OnHibernateAfterRecord(WPARAM, LPARAM) {
  m_bHibernateAfterRecord = TRUE;
  return 0;
}

LRESULT CMainFrame::OnTeletextClosed(WPARAM, LPARAM) {
  // The teletext windows' close comes with the guide and teletext commands: the window named is
  // destroyed and forgotten there.
  return 0;
}

LRESULT CMainFrame::OnReloadSkin(WPARAM, LPARAM) {
  // The guide's switch between its dialog and its skinned window comes with the guide commands.
  return 0;
}

LRESULT CMainFrame::OnBusyBox(WPARAM, LPARAM) {
  // The download's "Please wait" box comes with the downloads: shown, stepped and closed from here.
  return 0;
}

LRESULT CMainFrame::OnAskStopRecording(WPARAM, LPARAM) {
  // The stop question before hibernation comes with the power commands.
  return 0;
}

LRESULT CMainFrame::OnNoOpMessage(WPARAM, LPARAM) { return 0; }

void CMainFrame::OnUpdateNoOp(CCmdUI*) {}

// --- Frame services ---

void CMainFrame::SelectPanelChannel(int number) {
  if (m_pProgramListPanel && m_pProgramListPanel->GetSafeHwnd()) m_pProgramListPanel->SelectChannelAndScrollTop(number);
}

void CMainFrame::SetLcnEnabled(BOOL on) {
  m_nLcnSelect = on ? 1 : 0;
  if (m_pDeviceManager) m_pDeviceManager->SetServiceFilterAll(on);
}

void CMainFrame::SetOffsetScanEnabled(BOOL on) {
  if (m_pDeviceManager) m_pDeviceManager->SetOffsetSearchAll(on);
}

void CMainFrame::SetSnapshotSizeMode(int mode) {
  if (m_pDeviceManager) m_pDeviceManager->SetSnapshotSizeMode(mode);
}

BOOL CMainFrame::SaveAnalogList(ProgramNode* head) { return SaveProgramList(head, kListAnalog); }
