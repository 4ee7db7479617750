// CTunerGraph's byte positions of the time-shift ring and the played file,
// the ring's size limit, and the values of the time-shift filter's disc recorder.
#include <cstdint>

#include "devices/TunerGraph.h"
#include "receive/ReceiveInterfaces.h"
#include "timeshift/DvdBurnControl.h"
#include "timeshift/TimeShiftControl.h"

// Leaves *bytes as the caller set it when neither branch applies or the control's pointer is null,
// so the caller must preset a value that means "no position".
void CTunerGraph::GetPlayedBytes(LONGLONG* bytes) {
  if (!bytes) return;
  const int mode = playMode_;
  if ((mode == kPlayLiveTv || mode == kPlayLiveRadio) && timeShiftControl_)
    timeShiftControl_->GetPlayPosition(bytes);
  else if ((mode == kPlayFileTv || mode == kPlayFileRadio) && receiveControl_)
    receiveControl_->GetPosition(bytes);
}

void CTunerGraph::GetTotalBytes(LONGLONG* bytes) {
  if (!bytes) return;
  const int mode = playMode_;
  if ((mode == kPlayLiveTv || mode == kPlayLiveRadio) && timeShiftControl_) {
    LONG state = 0;
    // The two state flags read opposite ways: here a non-zero state lets the length through, while
    // for a played file it is zero that does.
    if (SUCCEEDED(timeShiftControl_->GetState(&state)) && state) timeShiftControl_->GetBufferedLength(bytes);
  } else if ((mode == kPlayFileTv || mode == kPlayFileRadio) && receiveControl_) {
    // Starts at 1 so that the length is asked for only after GetState has itself reported 0.
    LONG ended = 1;
    if (SUCCEEDED(receiveControl_->GetState(&ended)) && !ended) receiveControl_->GetLength(bytes);
  }
}

// Only ever shrinks the ring: with a capacity of 4 GB a limit of 2 GB is set, while one of 8 GB
// changes nothing.
void CTunerGraph::LimitTimeShiftBuffer(LONGLONG bytes) {
  if (!timeShiftControl_) return;
  LONGLONG capacity = 0;
  if (SUCCEEDED(timeShiftControl_->GetBufferSize(&capacity)) && bytes < capacity)
    timeShiftControl_->SetBufferSize(bytes);
}

HRESULT CTunerGraph::StartDvdRecording() { return dvdBurnControl_ ? dvdBurnControl_->StartRecording() : 0; }

HRESULT CTunerGraph::FinalizeDvd() {
  if (!dvdBurnControl_ || !notifyWindow_) return 0;
  // The recorder takes the window that receives its events as a 32-bit value.
  return dvdBurnControl_->FinalizeDisc(0, static_cast<int>(reinterpret_cast<intptr_t>(notifyWindow_)));
}

// A result of 0 means an empty recording, no recorder or a failed query alike.
LONGLONG CTunerGraph::GetDvdRecordedSize() {
  LONGLONG bytes = 0;
  return dvdBurnControl_ && SUCCEEDED(dvdBurnControl_->GetRecordedSize(&bytes)) ? bytes : 0;
}

LONGLONG CTunerGraph::GetDvdFreeSpace() {
  LONGLONG bytes = 0;
  return dvdBurnControl_ && SUCCEEDED(dvdBurnControl_->GetDiscFreeSpace(&bytes)) ? bytes : 0;
}

// Compares with 0 rather than using SUCCEEDED, so another success code such as S_FALSE also gives
// 0.
int CTunerGraph::GetDvdStatus() {
  int type = 0;
  return dvdBurnControl_ && dvdBurnControl_->CheckMedia(&type) == 0 ? type : 0;
}
