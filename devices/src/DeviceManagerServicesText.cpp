// The device manager's text services: programme-guide events, the analog and
// digital teletext, the subtitle streams and pages.
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

HRESULT CDeviceManager::GetEpgEvents(drivers::EpgEvent**, int*, int index) {
  if (!GetGraph(index == -1 ? -1 : index)) return E_FAIL;
  return E_FAIL;  // pending D3
}

void CDeviceManager::RequestProgramInfo() {
  // pending D3
}

int CDeviceManager::AttachTeletextWindow(int, HWND, int) {
  return 0;  // pending D3
}

int CDeviceManager::GetTeletextPage(AM_WST_PAGE*, int) {
  return 0;  // pending D3
}

int CDeviceManager::SetTeletextPage(DWORD, DWORD, BYTE*, int) {
  return 0;  // pending D3
}

int CDeviceManager::SetTeletextHoldPage(int, int) {
  return 0;  // pending D3
}

void CDeviceManager::SetTeletextWindowPosition(const RECT*, BOOL, int) {
  // pending D3
}

void CDeviceManager::SetTeletextAnswerMode(int, int) {
  // pending D3
}

void CDeviceManager::SetTeletextOpaque(int, int) {
  // pending D3
}

HRESULT CDeviceManager::TeletextSetPid(HWND, int, int, int, int, int) {
  return E_FAIL;  // pending D3
}

HRESULT CDeviceManager::TeletextStart(int) {
  return E_FAIL;  // pending D3
}

HRESULT CDeviceManager::TeletextGetPage(int, int, int) {
  return E_FAIL;  // pending D3
}

HRESULT CDeviceManager::TeletextStop(int) {
  return E_FAIL;  // pending D3
}

HRESULT CDeviceManager::TeletextGetPageList(int*, int*, int) {
  return E_FAIL;  // pending D3
}

HRESULT CDeviceManager::TeletextGetSubPages(int*, int*, int) {
  return E_FAIL;  // pending D3
}

HRESULT CDeviceManager::TeletextGetPageText(int, int, BYTE*, int) {
  return E_FAIL;  // pending D3
}

HRESULT CDeviceManager::TeletextGetLinks(int*, int*, int) {
  return E_FAIL;  // pending D3
}

HRESULT CDeviceManager::TeletextSelect(int, BYTE*, int, int) {
  return E_FAIL;  // pending D3
}

int CDeviceManager::SelectStream(int, BYTE*, int) {
  return 0;  // pending D3
}

int CDeviceManager::GetStreamList(int, BYTE*, int) {
  return 0;  // pending D3
}

void CDeviceManager::SetStreamOption(int, int) {
  // pending D3
}

int CDeviceManager::SetSubtitleCallback(SubtitleCallback, int) {
  return 0;  // pending D3
}

int CDeviceManager::SetSubtitlePid(BYTE*, int, int) {
  return 0;  // pending D3
}

HRESULT CDeviceManager::GetSubtitleInfo(BYTE*, int) {
  return E_FAIL;  // pending D3
}

int CDeviceManager::SelectSubtitle(int, int, int) {
  return 0;  // pending D3
}

int CDeviceManager::GetSubtitlePage(drivers::sdk::SubtitlePage**, int, int) {
  return 0;  // pending D3
}

void CDeviceManager::ReleaseSubtitlePage(drivers::sdk::SubtitlePage*, int) {
  // pending D3
}
