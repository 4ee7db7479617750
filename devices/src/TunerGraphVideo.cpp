// CTunerGraph's picture on the digital playback graph: the video renderer of
// the renderer flag, window placement, aspect ratio, colour key and overlay
// bitmap, crop, the splitter's stream information, closed captions and the
// decoder options.
#include "TunerGraphInternal.h"
#include "codecs/codec_ids.h"
#include "devices/TunerGraph.h"
#include "dshow/amline21.h"
#include "dshow/control.h"
#include "dshow/stdfilters.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"
#include "dshow/vmr.h"

using devices::detail::RemoveFromGraph;

namespace {

// A filter of the graph by name, borrowed (the graph keeps it).
IBaseFilter* FilterNamed(IGraphBuilder* graph, LPCWSTR name) {
  IBaseFilter* filter = nullptr;
  if (!graph || FAILED(graph->FindFilterByName(name, &filter)) || !filter) return nullptr;
  // FindFilterByName adds a reference, which is given back here. Callers must not release the
  // result, nor use it once the filter has left the graph.
  filter->Release();
  return filter;
}

// Null comes back for a null object as well as for a missing interface, so callers need one test.
// A result that is not null is theirs to release.
template <class T>
T* QueryOf(IUnknown* from, REFIID iid) {
  T* out = nullptr;
  if (from) from->QueryInterface(iid, reinterpret_cast<void**>(&out));
  return out;
}

// IMixerPinConfig2 of the Overlay Mixer's first input, or null.
IMixerPinConfig2* MixerInputConfig(IBaseFilter* mixer) {
  IPin* input = nullptr;
  if (!mixer || FAILED(mixer->FindPin(L"Input0", &input)) || !input) return nullptr;
  auto* config = QueryOf<IMixerPinConfig2>(input, IID_IMixerPinConfig2);
  input->Release();
  return config;
}

}  // namespace

void CTunerGraph::SetRendererFlag(int flag) {
  rendererFlag_ = flag;
  CreateVideoRenderer();
}

// The other renderer is removed before the wanted one is added, so the class does not keep both in
// the graph. Setting the same flag again is harmless, as the add functions return early when their
// filter exists.
void CTunerGraph::CreateVideoRenderer() {
  if (rendererFlag_) {
    RemoveFromGraph(playbackGraph_, videoRenderer_);
    AddVmr9();
  } else {
    RemoveFromGraph(playbackGraph_, vmr9_);
    AddVideoRenderer();
  }
}

HRESULT CTunerGraph::AddVmr9() {
  if (vmr9_) return S_OK;
  if (!playbackGraph_) return E_FAIL;
  return SUCCEEDED(AddFilterByClsid(playbackGraph_, CLSID_VideoMixingRenderer9, L"VMR9", &vmr9_)) ? S_OK : E_FAIL;
}

HRESULT CTunerGraph::AddVideoRenderer() {
  if (videoRenderer_) return S_OK;
  if (!playbackGraph_) return E_FAIL;
  return AddFilterByClsid(playbackGraph_, CLSID_VideoRenderer, nullptr, &videoRenderer_);
}

IBaseFilter* CTunerGraph::FindVmr9() {
  // The fallback name differs from the "VMR9" under which AddVmr9 adds its own filter, so it finds
  // a renderer that entered the graph in another way.
  return vmr9_ ? vmr9_ : FilterNamed(playbackGraph_, L"Video Mixing Renderer 9");
}

int CTunerGraph::SetVideoPosition(const RECT* rect, BOOL fullScreen) {
  // The analog graph's window is placed by the analog graph's own code.
  if (videoWindow_) {
    // Full screen wins over the rectangle. Otherwise edges are turned into a size: left 10, top
    // 20, right 330, bottom 260 gives a window of 320 by 240 at 10, 20.
    if (fullScreen)
      videoWindow_->put_FullScreenMode(OATRUE);
    else if (rect)
      videoWindow_->SetWindowPosition(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  }
  return 0;
}

HRESULT CTunerGraph::GetVideoInfo(int* width, int* height, int* aspect) {
  // All three pointers are needed; if one is missing nothing is read, the stored size stays and
  // S_OK is still returned.
  if (splitterInfo_ && width && height && aspect) {
    splitterInfo_->GetVideoInfo(width, height, aspect);
    videoWidth_ = *width;
    videoHeight_ = *height;
  }
  return S_OK;
}

// Without the splitter's interface the answer is S_OK with the buffer untouched, so callers should
// initialise it. The two similar getters below behave the same way.
HRESULT CTunerGraph::GetAudioInfo(BYTE* info) { return splitterInfo_ ? splitterInfo_->GetAudioInfo(info) : S_OK; }

HRESULT CTunerGraph::GetAspectRatio(int* aspect) {
  return splitterInfo_ ? splitterInfo_->GetAspectRatio(aspect) : S_OK;
}

HRESULT CTunerGraph::GetStreamInfo7(BYTE* info) { return splitterInfo_ ? splitterInfo_->GetStreamInfo(info) : S_OK; }

// Applies the mode to the first renderer that fits: VMR9 if the flag is set, else the Overlay
// Mixer, else the plain video renderer. A renderer without the needed interface gives S_OK and no
// change.
HRESULT CTunerGraph::SetAspectRatioMode(int mode) {
  if (!playbackGraph_) return E_FAIL;
  // The VMR has no crop mode, so modes 0 and 1 both become letter box here and other values turn
  // ratio keeping off. The Overlay Mixer below tells all three apart.
  const DWORD vmrMode = mode == 0 || mode == 1 ? VMR9ARMode_LetterBox : VMR9ARMode_None;
  if (rendererFlag_) {
    auto* control = QueryOf<IVMRAspectRatioControl9>(FindVmr9(), IID_IVMRAspectRatioControl9);
    if (!control) return S_OK;
    const HRESULT hr = control->SetAspectRatioMode(vmrMode);
    control->Release();
    return hr;
  }
  IBaseFilter* mixer = overlayMixer_ ? overlayMixer_ : FilterNamed(playbackGraph_, L"Overlay Mixer2");
  if (mixer) {
    IMixerPinConfig2* config = MixerInputConfig(mixer);
    if (!config) return S_OK;
    const HRESULT hr = config->SetAspectRatioMode(mode == 0   ? AM_ARMODE_LETTER_BOX
                                                  : mode == 1 ? AM_ARMODE_CROP
                                                              : AM_ARMODE_STRETCHED);
    config->Release();
    return hr;
  }
  IBaseFilter* renderer = videoRenderer_ ? videoRenderer_ : FilterNamed(playbackGraph_, L"Video Renderer");
  auto* control = QueryOf<IVMRAspectRatioControl>(renderer, IID_IVMRAspectRatioControl);
  if (!control) return S_OK;
  const HRESULT hr = control->SetAspectRatioMode(vmrMode);
  control->Release();
  return hr;
}

BOOL CTunerGraph::IsH264Decoder() {
  IPin* freeInput = nullptr;
  return h264Decoder_ && FAILED(FindPin(h264Decoder_, nullptr, PINDIR_INPUT, &freeInput)) ? TRUE : FALSE;
}

int CTunerGraph::GetPlaybackRate() { return splitterRate_ ? splitterRate_->GetRate() : 0; }

// The device context is stored, not copied, and later SetOverlayKey calls use it again, so it must
// stay valid until it is replaced. The key 0x100010 is red 16, green 0, blue 16.
void CTunerGraph::SetOverlayBitmap(HDC dc, int width, int height) {
  overlayDc_ = dc;
  overlayWidth_ = width;
  overlayHeight_ = height;
  SetOverlayKey(0x100010);
}

// The key does different work on the two paths: VMR9 makes pixels of that colour in the bitmap
// transparent, while the Overlay Mixer shows the video where that colour is drawn.
HRESULT CTunerGraph::SetOverlayKey(COLORREF key) {
  if (!playbackGraph_) return E_FAIL;
  if (rendererFlag_) {
    auto* mixer = QueryOf<IVMRMixerBitmap9>(FindVmr9(), IID_IVMRMixerBitmap9);
    if (!mixer) return S_OK;
    VMR9AlphaBitmap bitmap{};
    // The bitmap's first 8 lines stay off the picture, as the crop hides them.
    if (overlayDc_ && overlayHeight_ > 0) {
      const float h = static_cast<float>(overlayHeight_);
      bitmap.dwFlags = VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey;
      bitmap.hdc = overlayDc_;
      bitmap.rSrc = RECT{0, 8, overlayWidth_, overlayHeight_};
      bitmap.rDest = VMR9NormalizedRect{0.0f, 8.0f / h, 1.0f, 8.0f / h + 1.0f};
      bitmap.fAlpha = 1.0f;
      bitmap.clrSrcKey = key;
    } else {
      // Without a device context or a height, the bitmap shown before is switched off.
      bitmap.dwFlags = VMR9AlphaBitmap_Disable;
    }
    const HRESULT hr = mixer->SetAlphaBitmap(&bitmap);
    mixer->Release();
    return hr;
  }
  IMixerPinConfig2* config = MixerInputConfig(overlayMixer_);
  if (!config) return S_OK;
  COLORKEY current{};
  DWORD colour = 0;
  config->GetColorKey(&current, &colour);
  // The same colour as low and high end makes the range a single RGB value.
  COLORKEY rgb{CK_RGB, 0, key, key};
  const HRESULT hr = config->SetColorKey(&rgb);
  config->Release();
  return hr;
}

HRESULT CTunerGraph::ApplyDigitalCrop(bool on) {
  auto* video = QueryOf<IBasicVideo2>(playbackGraph_, IID_IBasicVideo2);
  if (!video) return S_OK;
  long left = 0, top = 0, width = 0, height = 0;
  HRESULT hr = video->GetSourcePosition(&left, &top, &width, &height);
  // A source size of zero means there is no picture to crop yet, so nothing is moved.
  if (SUCCEEDED(hr) && width != 0 && height != 0) {
    // Moved only once each way: a second "on" sees top at 8.
    if (on && top <= 0)
      hr = video->SetSourcePosition(left, top + 8, width, height - 8);
    else if (!on && top >= 1)
      hr = video->SetSourcePosition(left, top - 8, width, height + 8);
  }
  video->Release();
  return hr;
}

void CTunerGraph::ShowVideo(BOOL show) {
  // Without the splitter's video interface the window is left alone too, so stream and window are
  // switched together.
  if (!splitterVideo_) return;
  splitterVideo_->EnableVideo(show);
  if (videoWindow_) videoWindow_->put_Visible(show ? OATRUE : OAFALSE);
}

void CTunerGraph::SetDecoderOption(int value) {
  if (decoderKind_ != 5) return;
  auto* option = QueryOf<IDecoderVideoOption>(videoDecoder_, IID_IDecoderVideoOption);
  if (!option) return;
  LONG current = 0, second = 0;
  BYTE block[20] = {};
  // The block is read first so that it can be handed back unchanged with the new value; if the
  // read fails nothing is set.
  if (SUCCEEDED(option->GetOption(&current, &second, block))) option->SetOption(value, block);
  option->Release();
}

HRESULT CTunerGraph::ConfigureVideoDecoderPins() {
  if (!playbackGraph_) return E_FAIL;
  if (decoderKind_ != 2 || !videoDecoder_) return S_OK;
  IPin* second = nullptr;
  if (SUCCEEDED(FindNthPin(videoDecoder_, nullptr, PINDIR_OUTPUT, &second, 2)) && second) {
    IPin* peer = nullptr;
    // Only an unconnected pin is rendered, so a repeated call does not build a second branch.
    if (SUCCEEDED(second->ConnectedTo(&peer)) && peer)
      peer->Release();
    else
      playbackGraph_->Render(second);
  }
  return S_OK;
}

// Both decoder names are tried in turn. TRUE is returned even when neither is in the graph, so it
// does not prove that captions were switched.
BOOL CTunerGraph::SetClosedCaptions(int on) {
  IBaseFilter* decoder = FilterNamed(playbackGraph_, L"Line 21 Decoder");
  if (!decoder) decoder = FilterNamed(playbackGraph_, L"Line 21 Decoder 2");
  if (auto* line21 = QueryOf<IAMLine21Decoder>(decoder, IID_IAMLine21Decoder)) {
    line21->SetServiceState(on ? AM_L21_CCSTATE_On : AM_L21_CCSTATE_Off);
    line21->Release();
  }
  return TRUE;
}
