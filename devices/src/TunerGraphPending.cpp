// CTunerGraph's graph operations that later work builds out; each keeps the
// program running with the least it needs.
#include "TunerGraphInternal.h"
#include "bda/ks.h"
#include "com/objbase.h"
#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "dshow/devenum.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"
#include "receive/ReceiveInterfaces.h"
#include "timeshift/DvdBurnControl.h"
#include "timeshift/TimeShiftControl.h"

using devices::detail::SafeRelease;

int CTunerGraph::StartChannelChange(const GraphProgram* program) {
  // pending D3
  if (!program) return 0;
  graphUse_ = 1;
  currentProgram_ = *program;
  return 0;
}

void CTunerGraph::StopPlayback() {
  // pending D3
}

void CTunerGraph::EndFastForward(int) {
  // pending D3
}

void CTunerGraph::EndFastBackward(int) {
  // pending D3
}

void CTunerGraph::RunScan() {
  // pending S1
}

void CTunerGraph::PumpCiData() {
  // pending D3
}
