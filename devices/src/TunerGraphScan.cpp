// CTunerGraph: the start of a scan. The scan itself runs on the scan thread.
#include <cstring>

#include "TunerGraphInternal.h"
#include "devices/TunerGraph.h"
#include "win32/handle.h"
#include "win32/sync.h"

using namespace devices::detail;

void CTunerGraph::StartScan(const int32_t* params, ScanItem* list) {
  if (scanKind_ != 6) ReleaseCaptureGraph();
  // A thread of an earlier scan is joined, never left running beside the new one.
  JoinGraphThread(&scanThread_);
  if (params)
    std::memcpy(scanParams_, params, sizeof scanParams_);
  else
    std::memset(scanParams_, 0, sizeof scanParams_);
  scanList_ = list;
  if (scanStartEvent_) CloseHandle(scanStartEvent_);
  scanStartEvent_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  scanThread_ = StartGraphThread([this] { return ScanThread(); });
}

void CTunerGraph::SetAnalogScanChannels(int first, int last) {
  analogScanFirst_ = first;
  analogScanLast_ = last;
}
