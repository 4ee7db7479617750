// The device manager's picture and sound services: video placement and
// information, crops, picture values, volume and audio modes, the mixer.
#include <algorithm>

#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

int CDeviceManager::SetVideoPosition(const RECT* rect, int index, BOOL fullScreen) {
  index = Resolve(index);
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->SetVideoPosition(rect, fullScreen) : index;
}

int CDeviceManager::SetVideoPositionByWindow(const RECT* rect, HWND window, BOOL fullScreen) {
  for (int i = 0; window && i < deviceCount_ && i < kMaxDevices; ++i)
    if (graphs_[i] && graphs_[i]->GetVideoOwnerWindow() == window) return graphs_[i]->SetVideoPosition(rect, fullScreen);
  return deviceCount_;
}

void CDeviceManager::ShowVideo(BOOL show) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->ShowVideo(show);
}

HRESULT CDeviceManager::GetVideoInfo(int* width, int* height, int* aspect, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetVideoInfo(width, height, aspect) : E_FAIL;
}

HRESULT CDeviceManager::GetAudioInfo(BYTE* info, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetAudioInfo(info) : E_FAIL;
}

HRESULT CDeviceManager::GetAspectRatio(int* aspect, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetAspectRatio(aspect) : E_FAIL;
}

HRESULT CDeviceManager::GetStreamInfo7(BYTE* info, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetStreamInfo7(info) : E_FAIL;
}

HRESULT CDeviceManager::SetAspectRatioMode(int mode, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->SetAspectRatioMode(mode) : E_FAIL;
}

HRESULT CDeviceManager::ApplyDigitalCrop(int flag, int index) {
  CTunerGraph* graph = GetGraph(index < 0 ? lastStartedDevice_ : index);
  return graph ? graph->ApplyDigitalCrop(flag != 0) : E_FAIL;
}

HRESULT CDeviceManager::ApplyAnalogCrop(int) {
  if (!AnalogGraph()) return E_FAIL;
  return E_FAIL;  // pending D3
}

void CDeviceManager::ReattachAnalogVideo(int) {
  // pending D3
}

void CDeviceManager::GetVideoProcAmp(int*, int*, int*, int*, int*) {
  // pending D3
}

void CDeviceManager::SetVideoProcAmp(int, int, int, int, int) {
  // pending D3
}

void CDeviceManager::ResetVideoProcAmp(int*, int*, int*, int*, int*) {
  // pending D3
}

void CDeviceManager::SetOverlayBitmap(HDC dc, int width, int height, int index) {
  if (!rendererFlag_) return;
  if (CTunerGraph* graph = GetGraph(index)) graph->SetOverlayBitmap(dc, width, height);
}

int CDeviceManager::SetClosedCaptions(int a, int) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->SetClosedCaptions(a) : 0;
}

IVideoWindow* CDeviceManager::GetAnalogDeviceWindow() const {
  return nullptr;  // pending D3
}

HRESULT CDeviceManager::ControlAudio(int operation, int value, int data, int index) {
  index = Resolve(index);
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->ControlAudio(operation, value, data) : index;
}

int CDeviceManager::ApplyAudioSettings(int index) {
  CTunerGraph* graph = GetGraph(index);
  if (!graph) return 0;
  const int mode = graph->GetAudioMode();
  // A level above the frame's 25 steps would spill into the other channel's half.
  const int level = std::clamp(volumeLevel_, 0, 25);
  const DWORD v = static_cast<DWORD>(level) * 0xFFFFu / 25u;
  graph->ControlAudio(0, static_cast<int>(v | v << 16), level);
  if (mode != 1) graph->ControlAudio(1, 0, 0);
  switch (mode) {
    case 0: graph->ControlAudio(1, 0, 0); break;
    case 1: graph->ControlAudio(1, 1, 0); break;
    case 2: graph->ControlAudio(6, static_cast<int>(v), 0); break;
    case 3: graph->ControlAudio(3, static_cast<int>(v), 0); break;
    case 4: graph->ControlAudio(4, static_cast<int>(v), 0); break;
    case 5: graph->ControlAudio(7, static_cast<int>(v), 0); break;
    default: break;
  }
  return 0;
}

int CDeviceManager::GetAudioMode(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetAudioMode() : 0;
}

int CDeviceManager::SetAudioMode(int mode, int index) {
  index = Resolve(index);
  CTunerGraph* graph = GetGraph(index);
  if (!graph) return index;
  graph->SetAudioMode(mode);
  return 0;
}

void CDeviceManager::SetAudioSettings(int volume, int left, int right) {
  volumeLevel_ = volume;
  leftLevel_ = left;
  rightLevel_ = right;
}

void CDeviceManager::SetAudioChannelMode(int, int) {
  // pending D3
}

int CDeviceManager::SetAudioOutputModeAll(int flag, BOOL force) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetAudioOutputMode(flag, force); });
  return deviceCount_;
}

int CDeviceManager::GetTvAudioMode(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetTvAudioMode() : 1;
}

int CDeviceManager::GetBestTvAudioMode(int, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetBestTvAudioMode() : 0;
}

void CDeviceManager::RouteTvAudio(int, int) {
  // pending D3
}

int CDeviceManager::HasAudioOutput() const {
  return 0;  // pending D3
}

int CDeviceManager::SetMixerControl(int, int, int, int index) {
  index = Resolve(index);
  return index;  // pending D3
}

int CDeviceManager::OpenMixerForDevice(HWND, int, int, int, int, int) {
  return 0;  // pending D3
}

void CDeviceManager::SetMixerDeviceAll(int mixerId) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetMixerDevice(mixerId); });
}

const char* CDeviceManager::GetMixerDeviceName(int) const {
  return nullptr;  // pending D3
}

const char* CDeviceManager::GetAudioCaptureNameA() const {
  return nullptr;  // pending D3
}

const char* CDeviceManager::GetAudioCaptureNameB() const {
  return nullptr;  // pending D3
}

const char* CDeviceManager::GetAudioCaptureNameC() const {
  return nullptr;  // pending D3
}

int CDeviceManager::GetMixerLineCount() const {
  return 0;  // pending D3
}

const char* CDeviceManager::GetMixerLineName(int) const {
  return nullptr;  // pending D3
}

void CDeviceManager::CloseMixer() {
  // pending D3
}

void CDeviceManager::OpenMixerLineControl(HWND, int, int, int) {
  // pending D3
}

void CDeviceManager::SetDecoderOptionAll(int value) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetDecoderOption(value); });
}

void CDeviceManager::SetCropEnabledAll(BOOL on) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetCropEnabled(on != 0); });
}
