// CTunerGraph's digital playback graph: "DVB Source", the stream filters, the
// splitter, the decoders of the decoder kind and the renderers, built once by
// Start and taken apart by Stop; the disc recorder's forwarders.
#include "TunerGraphInternal.h"
#include "codecs/codec_ids.h"
#include "com/objbase.h"
#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "dshow/stdfilters.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"
#include "receive/ReceiveInterfaces.h"
#include "timeshift/DvdBurnControl.h"
#include "timeshift/TimeShiftControl.h"
#include "win32/library.h"

using devices::detail::ReleaseLocked;
using devices::detail::RemoveFromGraph;
using devices::detail::SafeRelease;

namespace {

// The installation registers the two stream filters; in a home that was never
// installed to they are registered from the program's folder, as the
// installer would, so that the graph still creates them through the registry.
void RegisterStreamFilterServer(REFCLSID clsid, LPCSTR module) {
  IUnknown* factory = nullptr;
  // Asking for the class object is a probe. Any answer but "class not registered", including other
  // failures, leaves the registry as it is.
  const HRESULT hr = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown,
                                      reinterpret_cast<void**>(&factory));
  if (factory) factory->Release();
  if (hr != REGDB_E_CLASSNOTREG) return;
  HMODULE server = LoadLibraryA(module);
  if (!server) return;
  // The result is dropped: if registration fails, creating the filter fails later and
  // BuildPlaybackGraph reports that.
  if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(server, "DllRegisterServer"))) reg();
  FreeLibrary(server);
}

template <class T>
void Query(IUnknown* from, REFIID iid, T** out) {
  // A field that is already set is left alone, so repeating an Add method neither leaks a
  // reference nor replaces a pointer in use. A missing interface leaves the field null, and
  // callers that depend on one test it afterwards. The object asked must not be null.
  if (!*out) from->QueryInterface(iid, reinterpret_cast<void**>(out));
}

// The decoder set of a decoder kind; a null class id is no filter.
struct DecoderSet {
  const GUID* video;
  // When true, failing to create the video decoder makes AddDecoders fail; when false, the graph
  // goes on without it.
  bool videoRequired;
  // A second video decoder for H.264. AddDecoders does not test whether it could be created, so
  // h264Decoder_ may stay null.
  const GUID* h264;
  const wchar_t* h264Name;
  const GUID* audio;
  const wchar_t* audioName;
};

// Kind 2 adds its video decoder per channel (AddVideoDecoder). The names are
// the ones the graph has always given these filters.
const DecoderSet* DecoderSetOf(int kind) {
  static const DecoderSet kSets[] = {
      {&CLSID_DecoderKind1Video, true, nullptr, nullptr, &CLSID_DecoderKind1Audio, L"Audio Decoder"},
      {nullptr, false, &CLSID_DecoderKind2H264, L"Cyberlink H.264 Deocder", &CLSID_DecoderKind2Audio,
       L"Audio Deocder"},
      {&CLSID_DecoderKind3Video, false, nullptr, nullptr, &CLSID_DecoderKind3Audio, L"Audio Decoder"},
      {&CLSID_DecoderKind4Video, true, nullptr, nullptr, &CLSID_DecoderKind4Audio, L"Audio Decoder"},
      {&CLSID_DecoderKind5Video, true, &CLSID_DecoderKind5H264, L"NewSoft H.264 Deocder", &CLSID_DecoderKind5Audio,
       L"Audio Decoder"},
  };
  // Kinds count from 1, so kind 5 reads kSets[4]. For a kind outside 1..5 AddDecoders adds the
  // splitter and no decoder.
  return kind >= 1 && kind <= 5 ? &kSets[kind - 1] : nullptr;
}

}  // namespace

// Can be called again after a failure: the steps skip what already exists, and what was added
// stays in its fields until ReleasePlaybackGraph.
HRESULT CTunerGraph::BuildPlaybackGraph() {
  // Both registrations come before AddReceiveFilter and AddTimeShiftFilter, which create these
  // classes through the registry.
  RegisterStreamFilterServer(CLSID_TimeShiftFilter, "kxts.ax");
  RegisterStreamFilterServer(CLSID_ReceiveFilter, "kxRcv.ax");
  if (!playbackGraph_ && FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                                 reinterpret_cast<void**>(&playbackGraph_))))
    return E_FAIL;
  // The first failure stops the chain, so later filters are not added. AddDecoders brings in the
  // splitter before any decoder.
  if (FAILED(AddSourceFilter()) || FAILED(AddReceiveFilter()) || FAILED(AddDecoders()) ||
      FAILED(QueryGraphControls()) || FAILED(AddTimeShiftFilter()))
    return E_FAIL;
  // The renderers' results are not tested, so S_OK does not promise that the graph has a picture
  // or sound renderer.
  if (rendererFlag_) CreateVideoRenderer();
  AddSoundRenderer();
  return S_OK;
}

HRESULT CTunerGraph::AddSourceFilter() {
  if (sourceFilter_) return S_OK;
  if (!playbackGraph_) return E_FAIL;
  HRESULT hr = AddFilterByClsid(playbackGraph_, CLSID_DvbSource, L"DVB Source", &sourceFilter_);
  if (FAILED(hr)) return hr;
  // The source's interfaces are optional: success depends on creating the filter alone, so users
  // of these fields must allow for null.
  Query(sourceFilter_, IID_IDvbSourceControl, &sourceControl_);
  Query(sourceFilter_, IID_IDvbSourceLnbSwitch, &sourceLnbSwitch_);
  Query(sourceFilter_, IID_IDvbSourceTunerSelect, &sourceTunerSelect_);
  Query(sourceFilter_, IID_IDvbSourcePower, &sourcePower_);
  Query(sourceFilter_, IID_IDvbSourceStreams, &sourceStreams_);
  Query(sourceFilter_, IID_IDvbSourceAudio, &sourceAudio_);
  Query(sourceFilter_, IID_IDvbSourceCi, &sourceCi_);
  {
    std::lock_guard<std::mutex> l(pointerLock_);  // a positioner worker may read it
    Query(sourceFilter_, IID_IDvbSourcePositioner, &sourcePositioner_);
  }
  Query(sourceFilter_, IID_IDvbSourceCiData, &sourceCiData_);
  Query(sourceFilter_, IID_IDvbSourceSubtitle, &sourceSubtitle_);
  Query(sourceFilter_, IID_IDvbSourceTeletext, &sourceTeletext_);
  const GUID* extras[] = {&IID_IDvbSourceExtra1, &IID_IDvbSourceExtra2, &IID_IDvbSourceExtra3, &IID_IDvbSourceExtra4};
  for (int i = 0; i < 4; ++i) Query(sourceFilter_, *extras[i], &sourceExtra_[i]);
  // The pin is held with a reference of its own, which RemoveSourceFilter gives back.
  if (!sourcePin_) sourceFilter_->FindPin(L"Stream 1", &sourcePin_);
  return S_OK;
}

HRESULT CTunerGraph::AddReceiveFilter() {
  if (receiveFilter_) return S_OK;
  if (!playbackGraph_) return E_FAIL;
  HRESULT hr = AddFilterByClsid(playbackGraph_, CLSID_ReceiveFilter, nullptr, &receiveFilter_);
  if (FAILED(hr)) return hr;
  {
    std::lock_guard<std::mutex> l(pointerLock_);  // the monitor polls it
    Query(receiveFilter_, IID_IReceiveControl, &receiveControl_);
  }
  Query(receiveFilter_, IID_IReceiveSettings, &receiveSettings_);
  // Unlike the source's interfaces, these two are required, since loading and playing a file
  // depend on them.
  if (!receiveControl_ || !receiveSettings_) return E_FAIL;
  if (!receivePin_) receiveFilter_->FindPin(L"Output", &receivePin_);
  return S_OK;
}

HRESULT CTunerGraph::AddTimeShiftFilter() {
  // Both are tested, so a filter that came without its control is asked again but not added a
  // second time.
  if (timeShiftFilter_ && timeShiftControl_) return S_OK;
  if (!playbackGraph_) return E_FAIL;
  if (!timeShiftFilter_) {
    HRESULT hr = AddFilterByClsid(playbackGraph_, CLSID_TimeShiftFilter, L"DVB Time-Shift", &timeShiftFilter_);
    if (FAILED(hr)) return hr;
  }
  if (!timeShiftInPin_) timeShiftFilter_->FindPin(L"Stream In", &timeShiftInPin_);
  if (!timeShiftOutPin_) timeShiftFilter_->FindPin(L"Stream Out", &timeShiftOutPin_);
  {
    std::lock_guard<std::mutex> l(pointerLock_);  // the monitor polls it
    Query(timeShiftFilter_, IID_ITimeShiftControl, &timeShiftControl_);
  }
  // The disc recorder is optional: without it the graph still plays and
  // shifts time, and every disc forwarder answers 0.
  Query(timeShiftFilter_, IID_IDvdBurnControl, &dvdBurnControl_);
  // The control interface decides the result; missing pins are not reported here.
  return timeShiftControl_ ? S_OK : E_FAIL;
}

HRESULT CTunerGraph::AddSplitter() {
  // An existing splitter is kept together with the interfaces queried when it was added.
  if (splitterFilter_) return S_OK;
  if (!playbackGraph_) return E_FAIL;
  if (FAILED(AddFilterByClsid(playbackGraph_, CLSID_DvbSplitter, L"DVB Splitter", &splitterFilter_))) return E_FAIL;
  if (!splitterInPin_) splitterFilter_->FindPin(L"Input", &splitterInPin_);
  Query(splitterFilter_, IID_ISplitterVideo, &splitterVideo_);
  Query(splitterFilter_, IID_ISplitterInfo, &splitterInfo_);
  Query(splitterFilter_, IID_ISplitterSubtitle, &splitterSubtitle_);
  Query(splitterFilter_, IID_ISplitterRate, &splitterRate_);
  return S_OK;
}

HRESULT CTunerGraph::AddDecoders() {
  if (FAILED(AddSplitter())) return E_FAIL;
  const DecoderSet* set = DecoderSetOf(decoderKind_);
  if (!set) return S_OK;
  // The test for videoRequired comes last, after the attempt: a failure ends the build for kinds
  // 1, 4 and 5, while kind 3 carries on without the decoder. Kind 2 has no class id here and skips
  // the attempt.
  if (set->video && !videoDecoder_ &&
      FAILED(AddFilterByClsid(playbackGraph_, *set->video, L"Video Decoder", &videoDecoder_)) && set->videoRequired)
    return E_FAIL;
  if (set->h264 && !h264Decoder_) AddFilterByClsid(playbackGraph_, *set->h264, set->h264Name, &h264Decoder_);
  if (!audioDecoder_) {
    HRESULT hr = AddFilterByClsid(playbackGraph_, *set->audio, set->audioName, &audioDecoder_);
    // The audio decoder is required for all five kinds; kind 3 passes on the original error and
    // the others answer E_FAIL.
    if (FAILED(hr)) return decoderKind_ == 3 ? hr : E_FAIL;
  }
  if (decoderKind_ == 2) {
    Query(audioDecoder_, IID_IDecoderAudioSettings, &audioSettings_);
    if (audioSettings_) audioSettings_->SetChannelMode(0);
  } else if (decoderKind_ == 5) {
    // Kind 5's display and speaker interfaces are needed for one setting each, so they stay local
    // and are released at once. A decoder without them is accepted.
    IDecoderVideoDisplay* display = nullptr;
    if (videoDecoder_ &&
        SUCCEEDED(videoDecoder_->QueryInterface(IID_IDecoderVideoDisplay, reinterpret_cast<void**>(&display)))) {
      display->SetDisplayMode(1, 0, 0);
      display->Release();
    }
    IDecoderAudioOutput* output = nullptr;
    if (SUCCEEDED(audioDecoder_->QueryInterface(IID_IDecoderAudioOutput, reinterpret_cast<void**>(&output)))) {
      output->SetSpeakers(1, 1);
      output->Release();
    }
  }
  return S_OK;
}

// Supplies the video decoder that AddDecoders leaves out for kind 2. Other kinds answer S_OK
// without a change, so callers need not check the kind first.
HRESULT CTunerGraph::AddVideoDecoder() {
  if (decoderKind_ != 2 || videoDecoder_) return S_OK;
  if (!playbackGraph_) return E_FAIL;
  return SUCCEEDED(AddFilterByClsid(playbackGraph_, CLSID_DecoderKind2Video, L"Video Decoder", &videoDecoder_))
             ? S_OK
             : E_FAIL;
}

// The mixer belongs to graphs with rendererFlag_ clear; with it set, BuildPlaybackGraph creates a
// video renderer instead and this call does nothing.
HRESULT CTunerGraph::AddOverlayMixer() {
  if (rendererFlag_ || overlayMixer_) return S_OK;
  if (!playbackGraph_) return E_FAIL;
  return AddFilterByClsid(playbackGraph_, CLSID_OverlayMixer2, L"Overlay Mixer2", &overlayMixer_);
}

HRESULT CTunerGraph::QueryGraphControls() {
  if (!playbackGraph_) return E_FAIL;
  Query(playbackGraph_, IID_IMediaControl, &mediaControl_);
  Query(playbackGraph_, IID_IVideoWindow, &videoWindow_);
  {
    // mediaEvents_ is guarded because ReleasePlaybackGraph clears it under the same lock; the
    // other two controls are not shared that way.
    std::lock_guard<std::mutex> l(pointerLock_);
    Query(playbackGraph_, IID_IMediaEventEx, &mediaEvents_);
  }
  return mediaControl_ && videoWindow_ && mediaEvents_ ? S_OK : E_FAIL;
}

// Brings back the time-shift filter after PlayFile has removed it, and adds kind 2's video
// decoder. Both results are dropped, so callers must look at the fields.
void CTunerGraph::EnsurePlaybackFilters() {
  AddTimeShiftFilter();
  AddVideoDecoder();
}

// The pin and interfaces go before the filter, because their references would keep it alive after
// it left the graph. Cleared fields let AddSourceFilter build everything anew.
void CTunerGraph::RemoveSourceFilter() {
  SafeRelease(sourcePin_);
  SafeRelease(sourceControl_);
  SafeRelease(sourceLnbSwitch_);
  SafeRelease(sourceTunerSelect_);
  SafeRelease(sourcePower_);
  SafeRelease(sourceStreams_);
  SafeRelease(sourceAudio_);
  SafeRelease(sourceCi_);
  // The field is cleared under the lock and released outside it, so a slow release does not hold
  // up other threads.
  ReleaseLocked(pointerLock_, sourcePositioner_);
  SafeRelease(sourceCiData_);
  SafeRelease(sourceSubtitle_);
  SafeRelease(sourceTeletext_);
  for (IUnknown*& extra : sourceExtra_) SafeRelease(extra);
  RemoveFromGraph(playbackGraph_, sourceFilter_);
}

void CTunerGraph::RemoveReceiveFilter() {
  SafeRelease(receivePin_);
  // A thread that took a Held copy keeps its own reference, so its call can finish after the field
  // is cleared.
  ReleaseLocked(pointerLock_, receiveControl_);
  SafeRelease(receiveSettings_);
  RemoveFromGraph(playbackGraph_, receiveFilter_);
}

// Also drops the disc recorder's interface, so the disc forwarders fall back to their defaults
// until AddTimeShiftFilter runs again.
void CTunerGraph::RemoveTimeShiftFilter() {
  SafeRelease(timeShiftInPin_);
  SafeRelease(timeShiftOutPin_);
  ReleaseLocked(pointerLock_, timeShiftControl_);
  SafeRelease(dvdBurnControl_);
  RemoveFromGraph(playbackGraph_, timeShiftFilter_);
}

void CTunerGraph::RemoveSplitter() {
  SafeRelease(splitterInPin_);
  SafeRelease(splitterVideo_);
  SafeRelease(splitterInfo_);
  SafeRelease(splitterSubtitle_);
  SafeRelease(splitterRate_);
  RemoveFromGraph(playbackGraph_, splitterFilter_);
}

void CTunerGraph::RemoveOverlayMixer() { RemoveFromGraph(playbackGraph_, overlayMixer_); }

void CTunerGraph::ReleasePlaybackGraph() {
  // Filters leave a stopped graph: the streaming threads of the stream
  // filters and the splitter end with it.
  if (mediaControl_) mediaControl_->Stop();
  // From here on, filters leave while playbackGraph_ is still set, because RemoveFromGraph with a
  // null graph would merely release them.
  RemoveSourceFilter();
  RemoveReceiveFilter();
  SafeRelease(basicAudio_);
  RemoveFromGraph(playbackGraph_, soundRenderer_);
  ReleaseLocked(pointerLock_, mediaEvents_);
  SafeRelease(videoWindow_);
  RemoveFromGraph(playbackGraph_, h264Decoder_);
  RemoveFromGraph(playbackGraph_, videoDecoder_);
  // Belongs to the audio decoder and so is released before that filter is removed.
  SafeRelease(audioSettings_);
  RemoveFromGraph(playbackGraph_, audioDecoder_);
  RemoveOverlayMixer();
  RemoveTimeShiftFilter();
  RemoveSplitter();
  RemoveFromGraph(playbackGraph_, vmr9_);
  RemoveFromGraph(playbackGraph_, videoRenderer_);
  // Kept until now because the Stop above needs it; like the other control interfaces it holds a
  // reference to the graph object, which must be gone for the last release to destroy the graph.
  SafeRelease(mediaControl_);
  // Filters intelligent connect brought in (the line-21 decoder) leave with the graph.
  SafeRelease(playbackGraph_);
}

// Breaks the connections but leaves the filters in the graph. The graph should be stopped first,
// since pins generally refuse to disconnect while their filter runs.
void CTunerGraph::DisconnectGraph(IGraphBuilder* graph) {
  IEnumFilters* filters = nullptr;
  if (!graph || FAILED(graph->EnumFilters(&filters)) || !filters) return;
  IBaseFilter* filter = nullptr;
  while (filters->Next(1, &filter, nullptr) == S_OK) {
    IEnumPins* pins = nullptr;
    if (SUCCEEDED(filter->EnumPins(&pins)) && pins) {
      IPin* pin = nullptr;
      while (pins->Next(1, &pin, nullptr) == S_OK) {
        // Disconnect frees one end of a connection. The walk covers the pins of all filters, so
        // the other end is freed when its own filter comes up; an unconnected pin is unaffected.
        pin->Disconnect();
        pin->Release();
      }
      pins->Release();
    }
    filter->Release();
  }
  filters->Release();
}

// The analog capture graph (its own code is still to come) holds no more than its device here.
void CTunerGraph::ReleaseCaptureGraph() { SafeRelease(captureFilter_); }

// Without a recorder the answer is S_OK, the same as success, so callers cannot learn from it
// whether a recorder exists; GetDvdDeviceCount tells them more.
HRESULT CTunerGraph::SetDvdVolumeTitle(const char* title) {
  return dvdBurnControl_ ? dvdBurnControl_->SetVolumeTitle(title) : S_OK;
}

HRESULT CTunerGraph::SetDvdRecordType(int type) { return dvdBurnControl_ ? dvdBurnControl_->SetRecordType(type) : S_OK; }

HRESULT CTunerGraph::SetDvdCurrentDevice(int index) {
  return dvdBurnControl_ ? dvdBurnControl_->SetCurDevice(index) : S_OK;
}

HRESULT CTunerGraph::GetDvdDeviceName(int index, char* name) {
  // Without a recorder name is left untouched despite the S_OK, so the caller should set it to an
  // empty string beforehand.
  return dvdBurnControl_ ? dvdBurnControl_->GetDeviceName(index, name) : S_OK;
}

int CTunerGraph::GetDvdDeviceCount() {
  // The recorder's interface comes from the time-shift filter, so that filter is added first if it
  // is absent. This lets the count be asked before the other forwarders are used.
  if (FAILED(AddTimeShiftFilter())) return 0;
  int count = 0;
  // A missing recorder and a failed query both count as 0 devices.
  return dvdBurnControl_ && SUCCEEDED(dvdBurnControl_->GetDeviceCnt(&count)) ? count : 0;
}

HRESULT CTunerGraph::OpenDvdTray(int value) {
  // Needs the notify window as well as the recorder; if either is missing, the tray is left alone
  // and the answer is S_OK.
  return dvdBurnControl_ && notifyWindow_ ? dvdBurnControl_->OpenTray(value) : S_OK;
}
