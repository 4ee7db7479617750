// CTunerGraph's channel change from the caller's side: its start (one change
// at a time), the stop of what plays, and the CI data pump the change starts.
#include <algorithm>
#include <thread>

#include "TunerGraphInternal.h"
#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "dshow/strmif.h"
#include "receive/ReceiveInterfaces.h"
#include "win32/message.h"
#include "win32/sync.h"
#include "win32/thread.h"

using namespace devices::detail;

namespace {

constexpr int kCiReadSize = 1024;  // what the source filter hands out at most per read
constexpr int kCiChunk = 255;      // what one command's count byte carries

}  // namespace

bool CTunerGraph::OnChannelThread() const { return channelThreadId_ == GetCurrentThreadId(); }

int CTunerGraph::StartChannelChange(const GraphProgram* program) {
  if (!program || !sourceControl_ || !videoWindow_ || !mediaControl_ || !sourcePin_ || !sourceLnbSwitch_) return 0;
  std::lock_guard<std::recursive_mutex> l(channelLock_);
  // Inside a message the running change sent, waiting for it would wait for
  // ever: that change is still being reported, so this one is refused.
  if (channelThread_ && InSendMessage() && WaitForSingleObject(channelThread_, 0) == WAIT_TIMEOUT) return 0;
  // The running change gives up the wait it may be in and ends before the
  // next one takes the record and the graph.
  WaitForChannelChange(true);
  graphUse_ = 1;
  currentProgram_ = *program;
  // The thread reads the graph's own copy: the caller's record may go away.
  programSource_ = &currentProgram_;
  changeStarting_ = true;
  channelThread_ = StartGraphThread([this] { return ChannelChangeThread(); });
  if (!channelThread_) changeStarting_ = false;
  return channelThread_ ? 1 : 0;
}

bool CTunerGraph::WaitForChannelChange(bool untilEnd) {
  std::lock_guard<std::recursive_mutex> l(channelLock_);
  while (channelThread_) {
    // A change waiting in a cancellable step gives up and stops the graph itself.
    if (cancellable_.exchange(false) && !untilEnd) return false;
    const DWORD r = MsgWaitForMultipleObjects(1, &channelThread_, FALSE, 50, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0 + 1) {
      MSG m;
      PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // handles what the change sends meanwhile
    } else if (r != WAIT_TIMEOUT) {
      JoinGraphThread(&channelThread_);
    }
  }
  return true;
}

void CTunerGraph::StopPlayback() {
  if (!mediaControl_ || !playbackGraph_ || !sourceControl_) return;
  ciPumpRun_ = false;
  // A change just started marks itself busy at once; until then it counts as not begun.
  while (changeStarting_ && !OnChannelThread()) std::this_thread::yield();
  if (!OnChannelThread() && channelChangeBusy_) {
    // A change waiting for a lock or in Render gives up by itself and calls
    // this again; any other step runs to its end first. Inside a message the
    // change sent, it is not waited for.
    if (cancellable_.exchange(false)) return;
    if (!InSendMessage() && !WaitForChannelChange(false)) return;
  }

  mediaControl_->Stop();
  sourceControl_->SetStream(0, 0, 0, 0, 0, 0, 0, 0);
  if (splitterSubtitle_) splitterSubtitle_->EnableOutput(0);

  if (ciDelivered_.exchange(false) && sourceCiData_) {
    BYTE pending[kCiReadSize];
    int count = 0;
    if (SUCCEEDED(sourceCiData_->ReadRemainingCiData(pending, &count)) && count > 0) SendCiBytes(pending, count);
  }

  if (videoWindow_) videoWindow_->put_Visible(OAFALSE);
  for (IPin* pin : {splitterInPin_, timeShiftOutPin_, timeShiftInPin_, sourcePin_, receivePin_})
    if (pin) pin->Disconnect();
  DisconnectGraph(playbackGraph_);

  // The analog time shift keeps its filter; this graph has none running.
  RemoveTimeShiftFilter();
  if (decoderKind_ == 2) RemoveFromGraph(playbackGraph_, videoDecoder_);
  if (receiveControl_) receiveControl_->CloseFile();
}

BOOL CTunerGraph::SendCiBytes(const BYTE* data, int count) {
  count = std::min(count, kCiReadSize);
  for (int offset = 0; offset < count; offset += kCiChunk) {
    const int n = std::min(kCiChunk, count - offset);
    if (!CmdSendCiData(data + offset, static_cast<BYTE>(n))) return FALSE;
  }
  return count > 0 ? TRUE : FALSE;
}

void CTunerGraph::PumpCiData() {
  ciDelivered_ = false;
  while (ciPumpRun_) {
    BYTE data[kCiReadSize];
    int count = 0;
    if (sourceCiData_ && SUCCEEDED(sourceCiData_->ReadCiData(data, &count)) && count > 0 &&
        SendCiBytes(data, count)) {
      ciDelivered_ = true;
      return;
    }
    if (!Pause(500)) return;
  }
}
