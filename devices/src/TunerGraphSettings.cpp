// CTunerGraph's values that the device manager stores in it or reads from it.
#include <algorithm>
#include <cstdio>

#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "win32/sync.h"

void CTunerGraph::SetTimeShiftFolder(const char* path) {
  if (path) std::snprintf(timeShiftFolder_, sizeof timeShiftFolder_, "%s", path);
}

ScanItem* CTunerGraph::ExchangeScanList(ScanItem* list) {
  if (list) scanList_ = list;
  return scanList_;
}

int CTunerGraph::ExchangeScanTotal(const int* value) {
  if (value) scanStepCount_ = *value;
  return scanStepCount_;
}

void CTunerGraph::SetScanParameters(const int* values, int count) {
  if (!values || count <= 0) return;
  // The symbol rates of a cable list scan; the scan block comes with StartScan.
  const int n = std::min(count, static_cast<int>(sizeof scanSymbolRates_ / sizeof scanSymbolRates_[0]));
  std::copy(values, values + n, scanSymbolRates_);
}

void CTunerGraph::PauseOrRunGraph(bool pause) {
  if (!mediaControl_) return;
  if (pause)
    mediaControl_->Pause();
  else
    mediaControl_->Run();
}

// The handle is started and joined on the caller's thread, which is the one asking.
bool CTunerGraph::IsChannelThreadRunning() const {
  return channelThread_ && WaitForSingleObject(channelThread_, 0) == WAIT_TIMEOUT;
}
