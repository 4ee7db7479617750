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

HRESULT CTunerGraph::BuildPlaybackGraph() {
  // pending D2
  if (!playbackGraph_ && FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                                 reinterpret_cast<void**>(&playbackGraph_))))
    return E_FAIL;
  if (!mediaControl_) playbackGraph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mediaControl_));
  if (!videoWindow_) playbackGraph_->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&videoWindow_));
  if (!mediaEvents_) playbackGraph_->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&mediaEvents_));
  return S_OK;
}

void CTunerGraph::ReleasePlaybackGraph() {
  // pending D2
  SafeRelease(sourcePin_);
  SafeRelease(sourceControl_);
  SafeRelease(sourceTunerSelect_);
  SafeRelease(sourcePower_);
  SafeRelease(sourceStreams_);
  SafeRelease(sourceCiData_);
  SafeRelease(sourceFilter_);
  SafeRelease(receiveControl_);
  SafeRelease(receiveSettings_);
  SafeRelease(receiveFilter_);
  SafeRelease(dvdBurnControl_);
  SafeRelease(timeShiftControl_);
  SafeRelease(timeShiftFilter_);
  SafeRelease(splitterInfo_);
  SafeRelease(splitterFilter_);
  SafeRelease(videoDecoder_);
  SafeRelease(overlayMixer_);
  SafeRelease(mediaEvents_);
  SafeRelease(videoWindow_);
  SafeRelease(mediaControl_);
  SafeRelease(playbackGraph_);
}

void CTunerGraph::ReleaseCaptureGraph() {
  SafeRelease(captureFilter_);  // pending D2
}

void CTunerGraph::EnsurePlaybackFilters() {
  // pending D2
}

void CTunerGraph::ConfigureVideoDecoderPins() {
  // pending D2
}

void CTunerGraph::SetClosedCaptions(int) {
  // pending D2
}

void CTunerGraph::SetOverlayKey(COLORREF) {
  // pending D2
}

HRESULT CTunerGraph::ControlAudio(int, int, int) {
  return S_OK;  // pending D2
}

void CTunerGraph::ApplyDigitalCrop(bool) {
  // pending D2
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
