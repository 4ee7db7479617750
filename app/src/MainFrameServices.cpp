// The frame operations the player panels call: device state and play mode
// through the device manager, the settings they read and write, and the
// commands whose bodies the frame's own files bring.
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "panels/ControlPanel.h"

namespace {
constexpr int kLastStartedDevice = 100;  // the device manager's index of the device last started
}

int CMainFrame::GetDeviceState(BOOL alternate, int device) const {
  if (!m_pDeviceManager) return 2;
  return m_pDeviceManager->GetDeviceState(alternate ? kLastStartedDevice : device);
}

void CMainFrame::SetDeviceState(int state, BOOL alternate, int device) {
  if (m_pDeviceManager) m_pDeviceManager->SetDeviceState(state, alternate ? kLastStartedDevice : device);
  UpdatePanelButtons();
}

int CMainFrame::GetPlayMode(BOOL alternate, int device) const {
  if (!m_pDeviceManager) return 0;
  return m_pDeviceManager->GetPlayMode(alternate ? kLastStartedDevice : device);
}

void CMainFrame::SetPlayMode(int mode, BOOL alternate, int device) {
  if (m_pDeviceManager) m_pDeviceManager->SetPlayMode(mode, alternate ? kLastStartedDevice : device);
  UpdatePanelButtons();
}

CString CMainFrame::GetTooltipPart(const CString& text) {
  int at = text.ReverseFind('\n');
  return at < 0 ? text : text.Mid(at + 1);
}

CString CMainFrame::GetLabelPart(const CString& text) {
  int at = text.Find('\n');
  return at <= 0 ? text : text.Left(at);
}

void CMainFrame::UpdatePanelButtons() {
  if (m_pControlPanel) m_pControlPanel->UpdateButtonStates();
}

int CMainFrame::VolumeChannelLevel(int volume) {
  const unsigned product = static_cast<unsigned>(volume) * 65535u;
  return static_cast<int>(product / 25u + (product % 25u ? 1u : 0u));
}

void CMainFrame::SetVolumeLevel(int level) {
  m_nVolume = level < 0 ? 0 : level > 25 ? 25 : level;
  if (m_pDeviceManager) {
    const int channel = VolumeChannelLevel(m_nVolume);
    m_pDeviceManager->SetAudioSettings(m_nVolume, channel, channel);
  }
}

void CMainFrame::SetSatelliteTree(SatelliteNode* root) {
  m_pSatelliteTree = root;
  MarkListChanged(kListSatellite);
}

ProgramNode* CMainFrame::SetCableList(ProgramNode* head) {
  m_pCableList = head;
  MarkListChanged(kListCable);
  return head;
}

void CMainFrame::SetTerrestrialList(ProgramNode* head) {
  m_pTerrestrialList = head;
  MarkListChanged(kListTerrestrial);
}

void CMainFrame::SetFavoriteList(ProgramNode* head) {
  m_pFavoriteList = head;
  MarkListChanged(kListFavorite);
}

void CMainFrame::MergeSatelliteScanResults(SatelliteNode* found) {
  if (!found) return;
  MergeSatelliteIntoTree(found);
  MarkListChanged(kListSatellite);
  SaveSatelliteTree(m_pSatelliteTree);
  RebuildFavoriteList();
}

void CMainFrame::MergeCableScanResults(ProgramNode* found) {
  if (!found) return;
  MergeIntoCableList(found);
  MarkListChanged(kListCable);
  SaveCableList(m_pCableList);
  RebuildFavoriteList();
}

void CMainFrame::MergeTerrestrialScanResults(ProgramNode* found) {
  if (!found) return;
  MergeIntoTerrestrialList(found);
  MarkListChanged(kListTerrestrial);
  SaveTerrestrialList(m_pTerrestrialList);
  RebuildFavoriteList();
}

UINT CMainFrame::GetPlaybackLength() const {
  switch (GetDeviceState(FALSE, -1)) {
    case 3: case 5: case 10: case 11:
      return static_cast<UINT>(m_nPlayFileSeconds);
    default:
      break;
  }
  int device = m_pDeviceManager ? m_pDeviceManager->GetCurrentDevice() : m_nCurrentDevice;
  if (device < 0 || device >= kDeviceActivityCount) return 0;
  return static_cast<UINT>(m_deviceActivity[device].bufferPercent) * static_cast<UINT>(m_nMaxTimeShiftSpan) * 60u /
         100u;
}

void CMainFrame::UpdateInfoBanner() {
  // The information banner's refresh: programme information is not built yet.
}

void CMainFrame::ShowProgramInfoOsd() {
  // The programme information on the OSD: programme information is not built yet.
}

void CMainFrame::UpdateEpgRecord(int) {
  // The guide's record check of a device that just showed video: the guide is not built yet.
}

BOOL CMainFrame::TakeSnapshot(BOOL) {
  // The picture capture into the capture folder is not built yet: no picture is taken.
  return FALSE;
}

DeviceActivity* CMainFrame::ActivityOf(int device) {
  return device >= 0 && device < kDeviceActivityCount ? &m_deviceActivity[device] : nullptr;
}
