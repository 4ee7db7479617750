// The device manager's picture and sound services: video placement and
// information, crops, picture values, volume and audio modes, the mixer.
#include <algorithm>

#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

// Passes picture and sound requests on to the graph of one device, to the analog graph or to every
// graph. Without a graph the answer varies by method: E_FAIL, zero, null or, as here, the resolved
// device index. Volume takes two steps: SetAudioSettings only stores the levels, and
// ApplyAudioSettings later sends the volume to a graph together with that graph's audio mode. The
// mixer functions are mostly static ones shared by all graphs, so there the graph lookup only
// decides whether the call is made.
int CDeviceManager::SetVideoPosition(const RECT* rect, int index, BOOL fullScreen) {
  index = Resolve(index);
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->SetVideoPosition(rect, fullScreen) : index;
}

// The window test in the loop condition keeps a null window from matching a graph that has no
// owner window. Without a match the answer is deviceCount_, one past the last device index.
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

// A negative index means the device started last, not the current one; the two differ when a
// device starts beside another that stays current.
HRESULT CDeviceManager::ApplyDigitalCrop(int flag, int index) {
  CTunerGraph* graph = GetGraph(index < 0 ? lastStartedDevice_ : index);
  return graph ? graph->ApplyDigitalCrop(flag != 0) : E_FAIL;
}

HRESULT CDeviceManager::ApplyAnalogCrop(int flag) {
  CTunerGraph* graph = AnalogGraph();
  return graph ? graph->ApplyAnalogCrop(flag) : E_FAIL;
}

void CDeviceManager::ReattachAnalogVideo(int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->ReattachAnalogVideo();
}

namespace {

// The five picture values in the interface order, through their outputs; an output left null keeps its value.
struct PictureValues {
  // The constructor's order b, h, s, c, t is the order of the array handed to the graph, so
  // outputs and values must keep the same positions.
  int* outputs[5];
  int values[5] = {};
  explicit PictureValues(int* b, int* h, int* s, int* c, int* t) : outputs{b, h, s, c, t} {
    // Values start from the caller's numbers, so an entry the graph leaves untouched goes back
    // unchanged. A null output starts at 0 and is skipped by Store.
    for (int i = 0; i < 5; ++i) values[i] = outputs[i] ? *outputs[i] : 0;
  }
  void Store() const {
    for (int i = 0; i < 5; ++i)
      if (outputs[i]) *outputs[i] = values[i];
  }
};

}  // namespace

// A reading of the current graph's picture values into the caller's outputs.
void CDeviceManager::ReadPictureValues(void (CTunerGraph::*read)(int*), int* brightness, int* hue, int* sharpness,
                                       int* contrast, int* saturation) {
  // Without a current graph the caller's outputs are not written, so they should hold sensible
  // values before the call.
  CTunerGraph* graph = GetGraph(-1);
  if (!graph) return;
  PictureValues picture(brightness, hue, sharpness, contrast, saturation);
  (graph->*read)(picture.values);
  picture.Store();
}

void CDeviceManager::GetVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation) {
  ReadPictureValues(&CTunerGraph::GetVideoProcAmp, brightness, hue, sharpness, contrast, saturation);
}

// The array has the same order as PictureValues: contrast comes fourth and saturation last.
void CDeviceManager::SetVideoProcAmp(int brightness, int hue, int sharpness, int contrast, int saturation) {
  const int values[5] = {brightness, hue, sharpness, contrast, saturation};
  if (CTunerGraph* graph = GetGraph(-1)) graph->SetVideoProcAmp(values);
}

// Goes through the same path as the plain reading, so what the graph leaves in the array after the
// reset reaches the caller.
void CDeviceManager::ResetVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation) {
  ReadPictureValues(&CTunerGraph::ResetVideoProcAmp, brightness, hue, sharpness, contrast, saturation);
}

// Nothing is drawn or reported while rendererFlag_ is off.
void CDeviceManager::SetOverlayBitmap(HDC dc, int width, int height, int index) {
  if (!rendererFlag_) return;
  if (CTunerGraph* graph = GetGraph(index)) graph->SetOverlayBitmap(dc, width, height);
}

int CDeviceManager::SetClosedCaptions(int a, int) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->SetClosedCaptions(a) : 0;
}

IVideoWindow* CDeviceManager::GetAnalogDeviceWindow() const {
  const CTunerGraph* graph = AnalogGraph();
  return graph ? graph->GetAnalogVideoWindow() : nullptr;
}

HRESULT CDeviceManager::ControlAudio(int operation, int value, int data, int index) {
  index = Resolve(index);
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->ControlAudio(operation, value, data) : index;
}

// Sends the stored volume first and then the operation for the graph's audio mode. The result is 0
// with or without a graph, so it says nothing about success.
int CDeviceManager::ApplyAudioSettings(int index) {
  CTunerGraph* graph = GetGraph(index);
  if (!graph) return 0;
  const int mode = graph->GetAudioMode();
  // A level above the frame's 25 steps would spill into the other channel's half.
  const int level = std::clamp(volumeLevel_, 0, 25);
  // Scales 0..25 to 0..0xFFFF. Level 10 gives 655350 / 25 = 26214, or 0x6666. The clamp has to
  // come before the cast, since a negative level would become a huge DWORD.
  const DWORD v = static_cast<DWORD>(level) * 0xFFFFu / 25u;
  // The same 16-bit level goes into both halves, one per channel: 0x6666 becomes 0x66666666, and
  // level 25 fills all 32 bits.
  graph->ControlAudio(0, static_cast<int>(v | v << 16), level);
  // Every mode but 1 first gets operation 1 with value 0, including modes the switch doesn't know.
  if (mode != 1) graph->ControlAudio(1, 0, 0);
  switch (mode) {
    case 0: graph->ControlAudio(1, 0, 0); break;
    case 1: graph->ControlAudio(1, 1, 0); break;
    // Modes 2 to 5 pass the single 16-bit level, not the doubled one, each with its own operation
    // number.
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

// Records the mode in the graph; the mode's volume operations are sent by ApplyAudioSettings,
// which reads it back.
int CDeviceManager::SetAudioMode(int mode, int index) {
  index = Resolve(index);
  CTunerGraph* graph = GetGraph(index);
  if (!graph) return index;
  graph->SetAudioMode(mode);
  return 0;
}

// Nothing reaches a graph here. The volume is kept as given and limited to 0..25 only when it is
// applied.
void CDeviceManager::SetAudioSettings(int volume, int left, int right) {
  volumeLevel_ = volume;
  leftLevel_ = left;
  rightLevel_ = right;
}

void CDeviceManager::SetAudioChannelMode(int channel, int outputMode) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->SetAudioChannelMode(channel, outputMode);
}

// The count returned is deviceCount_, whatever the single graphs made of the call.
int CDeviceManager::SetAudioOutputModeAll(int flag, BOOL force) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetAudioOutputMode(flag, force); });
  return deviceCount_;
}

// The default without a graph is 1, while GetBestTvAudioMode answers 0 in the same case.
int CDeviceManager::GetTvAudioMode(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetTvAudioMode() : 1;
}

int CDeviceManager::GetBestTvAudioMode(int, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetBestTvAudioMode() : 0;
}

void CDeviceManager::RouteTvAudio(int a, int b) {
  if (CTunerGraph* graph = AnalogGraph()) graph->RouteTvAudio(a, b);
}

// Looks at slot 0 rather than the current device, so the answer doesn't depend on which device is
// current.
int CDeviceManager::HasAudioOutput() const { return GetGraph(0) ? CTunerGraph::HasAudioOutput() : 0; }

// The index does not reach the mixer, because the static call takes no device; it only selects the
// graph that must exist.
int CDeviceManager::SetMixerControl(int operation, int value, int line, int index) {
  index = Resolve(index);
  return GetGraph(index) ? CTunerGraph::SetMixerControl(operation, value, line) : index;
}

int CDeviceManager::OpenMixerForDevice(HWND window, int, int, int, int mixerId, int index) {
  return GetGraph(index) ? CTunerGraph::OpenMixerForDevice(window, mixerId) : 0;
}

void CDeviceManager::SetMixerDeviceAll(int mixerId) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetMixerDevice(mixerId); });
}

// Null means there is no current graph, which callers must check before using the name as a
// string.
const char* CDeviceManager::GetMixerDeviceName(int mixerId) const {
  return GetGraph(-1) ? CTunerGraph::GetMixerDeviceName(mixerId) : nullptr;
}

// The receivers' own audio capture devices belong to the capture half's analog
// graph, which is not built: with a current graph the name is empty.
const char* CDeviceManager::GetAudioCaptureNameA() const { return GetGraph(-1) ? "" : nullptr; }

const char* CDeviceManager::GetAudioCaptureNameB() const { return GetGraph(-1) ? "" : nullptr; }

const char* CDeviceManager::GetAudioCaptureNameC() const { return GetGraph(-1) ? "" : nullptr; }

int CDeviceManager::GetMixerLineCount() const { return GetGraph(-1) ? CTunerGraph::GetMixerLineCount() : 0; }

const char* CDeviceManager::GetMixerLineName(int line) const {
  return GetGraph(-1) ? CTunerGraph::GetMixerLineName(line) : nullptr;
}

// The shared mixer is closed from within the graph loop, so with no graph to visit the close is
// not called.
void CDeviceManager::CloseMixer() {
  ForEveryGraph([](CTunerGraph&) { CTunerGraph::CloseSharedMixer(); });
}

void CDeviceManager::OpenMixerLineControl(HWND window, int destinationType, int sourceType, int controlType) {
  ForEveryGraph([&](CTunerGraph&) { CTunerGraph::OpenMixerLineControl(window, destinationType, sourceType, controlType); });
}

void CDeviceManager::SetDecoderOptionAll(int value) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetDecoderOption(value); });
}

// Any nonzero BOOL counts as on; the comparison turns it into a plain true or false.
void CDeviceManager::SetCropEnabledAll(BOOL on) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetCropEnabled(on != 0); });
}
