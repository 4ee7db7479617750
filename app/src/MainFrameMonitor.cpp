// The signal poll, the status monitor's loop and the CAM checks. The monitor
// thread reads only the atomic flags and sends: every device query and
// everything it shows runs on the interface thread.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "drivers/sdk_command.h"
#include "mfc/dialog.h"
#include "mfc/propsheet.h"
#include "panels/ControlPanel.h"
#include "satellite/SatelliteSetupPage.h"
#include "scan/TerrestrialSetupPage.h"
#include "win32/clock.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/thread.h"

namespace {

constexpr DWORD kMonitorPeriodMs = 2000;
constexpr DWORD kCiMenuSettleMs = 1000;
// The CI MMI record is the head of the driver's menu block: its menu count is the block's item count.
constexpr size_t kCiMmiRecordBytes = offsetof(kxsdk::CiMenuBlock, extra);
constexpr size_t kCiMenuCountOffset = offsetof(kxsdk::CiMenuBlock, itemCount);
static_assert(kCiMmiRecordBytes == 1680);

constexpr int kSatelliteTypeBits = 0x1 | 0x2 | 0x100;
constexpr int kTerrestrialTypeBits = 0x8 | 0x10 | 0x20 | 0x40;
constexpr int kAnalogGraphClass = 2;
constexpr int kRetuneQuality = 5;  // at or below it a satellite receiver tunes its channel again
constexpr int kWeakSignalMode = 5;

bool HasCiSlot(int type) { return type == 0x2 || type == 0x4 || type == 0x20 || type == 0x200000; }

bool CamPresent(int status) { return status == 1 || status == 2 || status == 12; }

// The states in which a receiver keeps a channel tuned.
bool HoldsChannel(int state) {
  switch (state) {
    case 1: case 4: case 6: case 7: case 8: case 9: return true;
    default: return false;
  }
}

}  // namespace

void CMainFrame::StartStatusMonitor() {
  if (m_hMonitorThread) return;
  if (!m_hMonitorWake) m_hMonitorWake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  else ResetEvent(m_hMonitorWake);
  m_hMonitorWindow = m_hWnd;  // the thread sends here; it never reads the frame's window member
  m_bMonitorJoining = FALSE;
  s_monitorRun = 1;  // before the thread runs: a close that clears it first is never undone
  m_hMonitorThread = CreateThread(nullptr, 0, &CMainFrame::MonitorThreadStart, this, 0, nullptr);
}

void CMainFrame::RunStatusMonitor() {
  while (s_monitorRun) {
    if (m_bDeviceSwitchIdle && m_bMonitorEnabled) {
      // Both wait for the interface thread, which asks the device state and the CI itself.
      ::SendMessage(m_hMonitorWindow, WM_SCAN_TUNE_STATUS, 0, 0);
      ::SendMessage(m_hMonitorWindow, WM_MONITOR_CAM_STATUS, 0, 0);
    }
    if (!s_monitorRun) break;
    // The close sets the event with the run flag cleared: it never waits out the period.
    if (m_hMonitorWake) WaitForSingleObject(m_hMonitorWake, kMonitorPeriodMs);
    else Sleep(kMonitorPeriodMs);
  }
}

bool CMainFrame::MonitorRoundAllowed() {
  if (m_bMonitorJoining || !m_pDeviceManager || !m_bDeviceSwitchIdle || !m_bMonitorEnabled) return false;
  const int state = GetDeviceState(FALSE, -1);
  return state != 0 && state != 12;  // in transition or scanning: the receiver is left alone
}

LRESULT CMainFrame::OnScanTuneStatus(WPARAM, LPARAM lParam) {
  switch (lParam) {
    case 2: m_bScanTuning = TRUE; return 0;
    case 3: m_bScanTuning = FALSE; return 0;
    case 1: break;
    case 0:
      if (!MonitorRoundAllowed()) return 0;
      break;
    default: return 0;
  }
  if (!m_pDeviceManager) return 0;
  m_pDeviceManager->GetSignalStatus(&m_nSignalStrength, &m_nSignalQuality, &m_bSignalLocked, -1);
  if (lParam == 0) {
    RetuneWeakSatellites();
    SwitchWeakSignalMode();
    const BOOL weak = GetPlayMode(FALSE, -1) == kWeakSignalMode;
    if (weak != IsSignalTextShown()) SetVideoHidden(weak);
  }
  ShowSignalLevelsOnPanel(m_nSignalStrength, m_nSignalQuality);
  ShowSignalOnSetupPages(m_nSignalStrength, m_nSignalQuality);
  return 0;
}

void CMainFrame::RetuneWeakSatellites() {
  const int current = CurrentDeviceIndex();
  const int playback = m_pDeviceManager->GetPlaybackDeviceIndex();
  const int last = m_pDeviceManager->GetLastDeviceIndex();
  for (int device = 0; device <= last; ++device) {
    if (device == playback || !(m_pDeviceManager->GetDeviceType(device) & kSatelliteTypeBits)) continue;
    if (!HoldsChannel(GetDeviceState(FALSE, device))) continue;
    if (m_pDeviceManager->GetDeviceClass(device) != kAnalogGraphClass) continue;
    int quality = m_nSignalQuality;
    if (device != current) {
      int strength = 0;
      BYTE locked = 0;
      quality = 0;
      m_pDeviceManager->GetSignalStatus(&strength, &quality, &locked, device);
    }
    if (quality > kRetuneQuality) continue;
    if (GraphProgram* program = m_pDeviceManager->GetCurrentProgram(device))
      m_pDeviceManager->TuneProgram(program, device);
  }
}

void CMainFrame::SwitchWeakSignalMode() {
  // The four seconds after a channel change (the settle counter) and a change that found
  // no signal at all are left alone: the channel change shows its own text then.
  if (m_bNoSignal || !m_nSelectWeakSignal || m_currentProgram.kind != kSourceTerrestrial || m_nChannelSettle != 0) return;
  if (!(m_pDeviceManager->GetDeviceType(-1) & kTerrestrialTypeBits)) return;
  const int mode = GetPlayMode(FALSE, -1);
  if (m_nSignalQuality < m_nQualityLimit) {
    if (mode == 1 || mode == 2) {
      SetPlayMode(kWeakSignalMode, FALSE, -1);
      SetVideoHidden(TRUE);
    }
  } else if (mode == kWeakSignalMode) {
    SetPlayMode(m_currentProgram.tv >= 1 ? 1 : 2, FALSE, -1);
    SetVideoHidden(FALSE);
  }
}

BOOL CMainFrame::IsSignalTextShown() const {
  const CSkOSD& signal = m_osd[kOsdSignal];
  return signal.GetSafeHwnd() && signal.IsWindowVisible();
}

void CMainFrame::SetVideoHidden(BOOL hide) {
  if (m_pDeviceManager) m_pDeviceManager->ShowVideo(hide ? FALSE : TRUE);
  ShowSignalMessage(hide, 0);
  RepaintFrame();
}

void CMainFrame::ShowSignalLevelsOnPanel(int strength, int quality) {
  if (m_pControlPanel) m_pControlPanel->SetSignalLevels(strength, quality);
}

void CMainFrame::ShowCamOnPanel(BOOL present) {
  if (m_pControlPanel) m_pControlPanel->SetCamState(present);
}

void CMainFrame::ShowSignalOnSetupPages(int strength, int quality) {
  if (m_hWnd) ::PostMessage(m_hWnd, WM_SETUP_PAGE_SIGNAL, static_cast<WPARAM>(strength), static_cast<LPARAM>(quality));
}

LRESULT CMainFrame::OnSetupPageSignal(WPARAM strength, LPARAM quality) {
  // The page is looked up when the values arrive: a sheet closed meanwhile gets nothing.
  if (m_pTerrestrialSetupPage && m_pTerrestrialSetupPage->GetSafeHwnd())
    m_pTerrestrialSetupPage->ShowSignal(static_cast<int>(strength), static_cast<int>(quality));
  if (m_pSatelliteSetupPage && m_pSatelliteSetupPage->GetSafeHwnd())
    m_pSatelliteSetupPage->ShowSignal(static_cast<int>(strength), static_cast<int>(quality));
  // pending C3: the open cable page shows them too
  return 0;
}

LRESULT CMainFrame::OnMonitorCamStatus(WPARAM, LPARAM) {
  if (!MonitorRoundAllowed()) return 0;
  const int device = CurrentDeviceIndex();
  if (!HasCiSlot(m_pDeviceManager->GetDeviceType(device))) return 0;
  int status = 0;
  int menuState = 0;
  m_pDeviceManager->GetCiStatus(&status, &menuState, device);
  if (!CamPresent(status)) {
    // A CAM the CI page still shows keeps its picture on the panel.
    if (m_nCiPageCamState == 0) ShowCamOnPanel(FALSE);
    return 0;
  }
  ShowCamOnPanel(TRUE);
  const int mode = GetPlayMode(FALSE, -1);
  if (mode != 1 && mode != 2) return 0;
  if (menuState == 3 || menuState == 4) {
    OnCheckCam(0, 0);
  } else if ((menuState == 5 || menuState == 6) && m_bCamClosesSetup) {
    EndOpenSetupSheet();
  }
  return 0;
}

void CMainFrame::EndOpenSetupSheet() {
  if (auto* sheet = dynamic_cast<CPropertySheet*>(m_pSetupSheet); sheet && sheet->GetSafeHwnd()) {
    sheet->EndDialog(0);
  } else if (auto* dialog = dynamic_cast<CDialog*>(m_pSetupSheet); dialog && dialog->GetSafeHwnd()) {
    dialog->EndDialog(0);
  }
}

LRESULT CMainFrame::OnCheckCam(WPARAM, LPARAM) {
  if (!m_pDeviceManager || m_pSetupSheet) return 0;
  // The module of the current device is asked: its state is what called for the menu.
  const int device = CurrentDeviceIndex();
  if (!HasCiSlot(m_pDeviceManager->GetDeviceType(device))) return 0;
  BYTE record[kCiMmiRecordBytes] = {};
  int value = 0;
  m_pDeviceManager->GetCiMenu(record, &value, device);
  WaitMs(kCiMenuSettleMs);
  uint32_t menuCount = 0;
  std::memcpy(&menuCount, record + kCiMenuCountOffset, sizeof menuCount);
  int status = 0;
  int menuState = 0;
  m_pDeviceManager->GetCiStatus(&status, &menuState, device);
  if (menuCount < 1 || menuCount > 3) return 0;
  if (menuState == 5 || menuState == 6 || menuState == 18 || menuState == 19) return 0;
  m_bCamClosesSetup = TRUE;
  RunCiMenuSheet();
  return 0;
}

void CMainFrame::RunCiMenuSheet() {
  // pending C1: the setup sheet titled with the tooltip part of string 32783, holding only
  // the CI menu page, kept in m_pSetupSheet while it runs modally over the activated frame
}
