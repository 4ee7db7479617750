// The frame's device manager at start-up: its creation with the frame's
// windows and settings, the retry while no receiver is found, the positioner
// at start and the FM settings handed to every device.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "app/DeviceNotSupportedDlg.h"
#include "app/MainFrame.h"
#include "app/RegistryKey.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "win32/sync.h"
#include "win32/clock.h"

namespace {
// Device type codes for which RestorePositionerAtStart moves the dish; other types leave it
// untouched.
constexpr int kSatelliteDeviceTypes[] = {2, 1, 256};
constexpr int kMixerSpeakers = 4;            // destination component type
constexpr int kMixerNoSource = -1;
constexpr int kMixerVolume = 0x50030001;     // control type
}  // namespace

// Can run several times: the manager object survives a failed discovery and is used again by the
// next try. A non-null m_pDeviceManager therefore does not mean ready; m_bDeviceManagerReady does.
BOOL CMainFrame::CreateDeviceManager() {
  if (!m_pDeviceManager) m_pDeviceManager = new CDeviceManager;
  CDeviceManager* devices = m_pDeviceManager;

  HWND videoWindows[kVideoSlots] = {};
  for (int slot = 0; slot < kVideoSlots; ++slot) videoWindows[slot] = m_pVideoWnd[slot]->GetSafeHwnd();
  devices->SetWindows(m_hWnd, videoWindows, kVideoSlots);
  devices->SetRendererFlag(m_nVmr9RendType != 0 ? 1 : 0);
  devices->SetDecoderKind(m_nDecoderType);
  devices->CopyIntArray(&m_nDeviceSignal[0][0], 4, 2);
  // What stands above is handed over again on each try; what follows runs only after a successful
  // discovery.
  if (!devices->DiscoverDevices()) return FALSE;

  devices->SetWeakSignalLimitsAll(m_nSelectWeakSignal, 0, 0);
  devices->SetMixerDeviceAll(m_nAvAudioInput);
  const int speakerLevel = VolumeChannelLevel(m_nVolume);
  devices->SetAudioSettings(m_nVolume, speakerLevel, speakerLevel);
  devices->SetAudioSourceKindAll(CRegistryKey::GetWindowsVersion());

  // A first cell of 100 asks for computed inputs. They replace the stored ones only if the table's
  // first entry is not 0, and the table must hold as many integers as m_nDeviceSignal.
  if (m_nDeviceSignal[0][0] == 100) {
    const int* table = devices->ComputeTunerInputs();
    if (table && table[0] != 0) std::memcpy(m_nDeviceSignal, table, sizeof m_nDeviceSignal);
  }

  for (int slot = 0; slot < kVideoSlots; ++slot) {
    if (!m_hSubtitleEvents[slot])
      m_hSubtitleEvents[slot] = CreateEventA(nullptr, TRUE, FALSE, "SUBTILE_RENDER_EVENT_CALLBACK");
    devices->SetSubtitleCallback(&CMainFrame::SubtitleEventCallback, slot);
  }

  // Starting from 0 gives SetVideoProcAmp defined values even for a level that the read leaves
  // unfilled.
  int brightness = 0, hue = 0, sharpness = 0, contrast = 0, saturation = 0;
  devices->GetVideoProcAmp(&brightness, &hue, &sharpness, &contrast, &saturation);
  devices->SetVideoProcAmp(brightness, hue, sharpness, contrast, saturation);

  devices->OpenMixerLineControl(m_hWnd, kMixerSpeakers, kMixerNoSource, kMixerVolume);
  return TRUE;
}

void CMainFrame::RunDeviceNotSupported() {
  m_bDeviceRetryGiveUp = false;
  CDeviceNotSupportedDlg dialog(this, &m_bDeviceRetryGiveUp);
  // The dialog lives on this stack frame, so the pointer is valid only during DoModal and is
  // cleared right after it.
  m_pDeviceNotSupportedDlg = &dialog;
  dialog.DoModal();
  m_pDeviceNotSupportedDlg = nullptr;
  if (!m_bDeviceManagerReady) StopFrameTimer(TIMER_DEVICE_RETRY);
}

void CMainFrame::RetryDeviceManager() {
  if (m_pDeviceManager && m_bDeviceManagerReady) return;  // the retry runs only before a manager exists
  // Giving up still allows one last try: the timer is stopped first, then this call attempts the
  // creation once more.
  bool lastTry = m_bDeviceRetryGiveUp;
  if (lastTry) StopFrameTimer(TIMER_DEVICE_RETRY);
  if (!CreateDeviceManager()) return;
  StopFrameTimer(TIMER_DEVICE_RETRY);
  // Set before the dialog is told to close, because OnCreate tests the flag as soon as DoModal has
  // returned.
  m_bDeviceManagerReady = TRUE;
  if (m_pDeviceNotSupportedDlg && m_pDeviceNotSupportedDlg->GetSafeHwnd())
    m_pDeviceNotSupportedDlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void CMainFrame::RestorePositionerAtStart() {
  if (!m_pDeviceManager || !m_bDiseqcPositioner) return;
  const int type = m_pDeviceManager->GetDeviceType(-1);
  if (std::find(std::begin(kSatelliteDeviceTypes), std::end(kSatelliteDeviceTypes), type) ==
      std::end(kSatelliteDeviceTypes))
    return;
  // Taken before the member is cleared below. Only the size of the turn matters to the dialog, so
  // -192 and 192 both give 192, and 0 shows no dialog.
  const int restore = std::abs(m_nLastSatDegree);
  m_pDeviceManager->SetLnbPower(TRUE);
  WaitMs(2000);  // the LNB's supply settles before the positioners move
  m_pDeviceManager->PositionerGotoReference(-2);
  m_nLastSatDegree = 0;
  if (restore > 0) RunDrivingMotorDialog(restore, nullptr);
}

void CMainFrame::ReadStartupSignal() {
  if (!m_pDeviceManager) return;
  m_pDeviceManager->GetSignalStatus(&m_nSignalStrength, &m_nSignalQuality, &m_bSignalLocked, -1);
}

// OnCreate calls this last, and without a manager it does nothing.
void CMainFrame::HandFmSettingsToDevices() {
  if (!m_pDeviceManager) return;
  m_pDeviceManager->SetFmFrequencyAll(static_cast<int>(m_uFmCurrentFrequency));
  m_pDeviceManager->SetFmStepAll(static_cast<int>(m_uFmStep));
  m_pDeviceManager->SetFmPageValuesAll(m_nAnalogAudioCardId, m_nFmAudioSelect);
}
