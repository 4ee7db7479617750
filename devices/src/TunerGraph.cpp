#include "devices/TunerGraph.h"

CTunerGraph::CTunerGraph() = default;

CTunerGraph::~CTunerGraph() = default;

void CTunerGraph::SetDecoderKind(int kind) { decoderKind_ = kind; }

void CTunerGraph::SetDeviceInfo(const DeviceRecord* record) {
  if (record) deviceRecord_ = *record;
}

void CTunerGraph::SetCaptureDeviceInfo(const DeviceRecord* record) {
  if (record) captureRecord_ = *record;
}

void CTunerGraph::SetGraphUse(int use) { graphUse_ = use; }

BOOL CTunerGraph::Start() {
  return TRUE;  // pending D1
}

void CTunerGraph::Stop() {
  // pending D1
}

void CTunerGraph::SetWindows(HWND videoOwner, HWND notify) {
  videoOwnerWindow_ = videoOwner;
  notifyWindow_ = notify;
}

HWND CTunerGraph::GetVideoOwnerWindow() const { return videoOwnerWindow_; }

void CTunerGraph::SetDeviceIndex(int index) { deviceIndex_ = index; }

int CTunerGraph::GetDeviceIndex() const { return deviceIndex_; }

DeviceRecord* CTunerGraph::GetDeviceRecord() { return &deviceRecord_; }

IDvdBurnControl* CTunerGraph::GetDvdBurnControl() const {
  return nullptr;  // pending D1
}

HRESULT CTunerGraph::SetLnbPower(BOOL) {
  return S_OK;  // pending D2
}

int CTunerGraph::ReconnectTuningGraph() {
  return 0;  // pending D1
}
