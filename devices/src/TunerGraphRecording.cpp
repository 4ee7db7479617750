// CTunerGraph's recordings: the source filter writing the tuned service to a
// file, and the stop and state of the time-shift filter's disc recorder.
#include "TunerGraphInternal.h"
#include "devices/TunerGraph.h"
#include "timeshift/DvdBurnControl.h"

using namespace devices::detail;

HRESULT CTunerGraph::StartSourceRecording(const char* name, int a, int b) {
  return sourceControl_ ? sourceControl_->StartRecording(name, a, b) : E_FAIL;
}

HRESULT CTunerGraph::StopSourceRecording() { return sourceControl_ ? sourceControl_->StopRecording() : E_FAIL; }

int CTunerGraph::StopDvdRecording() {
  if (!dvdBurnControl_) return 0;
  // The previous stop has ended long ago or ends now; its handle is not lost.
  JoinGraphThread(&dvdStopThread_);
  dvdStopThread_ = StartGraphThread([this] { return DvdRecordStopThread(); });
  return 0;
}

BYTE CTunerGraph::IsDvdRecordEnabled() {
  BYTE enabled = 0;
  if (dvdBurnControl_) dvdBurnControl_->IsEnabled(&enabled);
  return enabled;
}
