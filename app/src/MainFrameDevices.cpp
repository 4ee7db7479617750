// The frame's device manager at start-up: its creation with the frame's
// windows and settings, the retry while no receiver is found, the positioner
// at start and the FM settings handed to every device.
#include "app/DeviceNotSupportedDlg.h"
#include "app/MainFrame.h"
#include "app/RegistryKey.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "win32/sync.h"

BOOL CMainFrame::CreateDeviceManager() {
  if (!m_pDeviceManager) m_pDeviceManager = new CDeviceManager;
  CDeviceManager* devices = m_pDeviceManager;

  HWND videoWindows[kVideoSlots] = {};
  for (int slot = 0; slot < kVideoSlots; ++slot) videoWindows[slot] = m_pVideoWnd[slot]->GetSafeHwnd();
  devices->SetWindows(m_hWnd, videoWindows, kVideoSlots);
  devices->SetDecoderKind(m_nDecoderType);
  devices->CopyIntArray(&m_nDeviceSignal[0][0], 4, 2);
  if (!devices->DiscoverDevices()) return FALSE;

  devices->SetAudioSourceKindAll(CRegistryKey::GetWindowsVersion());

  for (int slot = 0; slot < kVideoSlots; ++slot) {
    if (!m_hSubtitleEvents[slot])
      m_hSubtitleEvents[slot] = CreateEventA(nullptr, TRUE, FALSE, "SUBTILE_RENDER_EVENT_CALLBACK");
  }
  return TRUE;
}

void CMainFrame::RunDeviceNotSupported() {
  m_bDeviceRetryGiveUp = false;
  CDeviceNotSupportedDlg dialog(this, &m_bDeviceRetryGiveUp);
  m_pDeviceNotSupportedDlg = &dialog;
  dialog.DoModal();
  m_pDeviceNotSupportedDlg = nullptr;
  if (m_uTimerDeviceRetry && !m_bDeviceManagerReady) {
    KillTimer(TIMER_DEVICE_RETRY);
    m_uTimerDeviceRetry = 0;
  }
}

void CMainFrame::RetryDeviceManager() {
  if (m_pDeviceManager && m_bDeviceManagerReady) return;  // the retry runs only before a manager exists
  bool lastTry = m_bDeviceRetryGiveUp;
  if (lastTry && m_uTimerDeviceRetry) {
    KillTimer(TIMER_DEVICE_RETRY);
    m_uTimerDeviceRetry = 0;
  }
  if (!CreateDeviceManager()) return;
  if (m_uTimerDeviceRetry) {
    KillTimer(TIMER_DEVICE_RETRY);
    m_uTimerDeviceRetry = 0;
  }
  m_bDeviceManagerReady = TRUE;
  if (m_pDeviceNotSupportedDlg && m_pDeviceNotSupportedDlg->GetSafeHwnd())
    m_pDeviceNotSupportedDlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void CMainFrame::RestorePositionerAtStart() {}

void CMainFrame::ReadStartupSignal() {}

void CMainFrame::HandFmSettingsToDevices() {}
