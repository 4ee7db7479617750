// CTunerGraph's analog-side services that the device manager forwards: VBI
// teletext, the analog picture, recording and previews, FM steps and the
// sound card's mixer. The capture half's analog graph and the mixer code are
// not built, so each answers as it does while there is no analog graph or no
// open mixer: nothing is drawn, recorded or routed.
#include <algorithm>

#include "devices/TunerGraph.h"
#include "drivers/mixer.h"

int CTunerGraph::AttachTeletextWindow(int, HWND) { return 0; }

int CTunerGraph::GetTeletextPage(AM_WST_PAGE*) { return 0; }

int CTunerGraph::SetTeletextPage(DWORD, DWORD, BYTE*) { return 0; }

int CTunerGraph::SetTeletextHoldPage(int) { return 0; }

void CTunerGraph::SetTeletextWindowPosition(const RECT*, BOOL) {}

void CTunerGraph::SetTeletextAnswerMode(int) {}

void CTunerGraph::SetTeletextOpaque(int) {}

HRESULT CTunerGraph::ApplyAnalogCrop(int) { return S_OK; }  // no analog video to crop

void CTunerGraph::ReattachAnalogVideo() {}

HRESULT CTunerGraph::SelectAnalogInput(int, int, int) { return E_FAIL; }  // no crossbar

void CTunerGraph::RouteTvAudio(int, int) {}  // no crossbar

HRESULT CTunerGraph::TuneAnalogChannel(int, int, int, int) { return E_FAIL; }  // no TV tuner

HRESULT CTunerGraph::StartAnalogRecording(const char*, GraphProgram*, int) { return E_FAIL; }

HRESULT CTunerGraph::StopAnalogRecording() { return E_FAIL; }  // no analog graph

BOOL CTunerGraph::SaveAnalogSnapshot(const char*) { return FALSE; }

void CTunerGraph::PrepareAnalogSnapshotSeries() {}

void CTunerGraph::EndAnalogPreviewCapture() {}

BOOL CTunerGraph::CaptureChannelPreview(GraphProgram*, const char*) { return FALSE; }  // no TV tuner

IVideoWindow* CTunerGraph::GetAnalogVideoWindow() const { return nullptr; }

int CTunerGraph::GetAnalogScanChannelCount() const { return 0; }

namespace {

constexpr int kFmLowest = 88000000, kFmHighest = 108000000, kFmDefaultStep = 100000;

}  // namespace

// The stored frequency is kept in the band: stepping past an edge and back
// would otherwise give a frequency outside it.
int CTunerGraph::StepFmUp() {
  if (fmStep_ == 0) fmStep_ = kFmDefaultStep;
  fmFrequency_ = std::min(fmFrequency_ + fmStep_, kFmHighest);
  return fmFrequency_;
}

int CTunerGraph::StepFmDown() {
  if (fmStep_ == 0) fmStep_ = kFmDefaultStep;
  fmFrequency_ = std::max(fmFrequency_ - fmStep_, kFmLowest);
  return fmFrequency_;
}

int CTunerGraph::SetMixerControl(int operation, int, int) {
  switch (operation) {
    case 0: case 1: case 3: case 4: case 16: case 17: case 18: case 19: case 24:
      return FALSE;  // no device mixer open
    default:
      return operation;
  }
}

int CTunerGraph::OpenMixerForDevice(HWND, int) { return FALSE; }

const char* CTunerGraph::GetMixerDeviceName(int) { return ""; }

const char* CTunerGraph::GetMixerLineName(int) { return ""; }

int CTunerGraph::GetMixerLineCount() { return 0; }

void CTunerGraph::CloseSharedMixer() {}

void CTunerGraph::OpenMixerLineControl(HWND, int, int, int) {}

BOOL CTunerGraph::HasAudioOutput() { return waveOutGetNumDevs() > 0 || midiOutGetNumDevs() > 0 ? TRUE : FALSE; }
