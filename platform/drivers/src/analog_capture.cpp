// The analog video capture filter and the device audio capture filter.
#include <memory>

#include "analog_pins.h"
#include "dshow/capture.h"
#include "drivers/receiver_state.h"
#include "dshow/uuids.h"

namespace drivers {

namespace {

IPin* PinNamed(IBaseFilter* f, LPCWSTR name) {  // referenced, or null
  IPin* p = nullptr;
  return SUCCEEDED(f->FindPin(name, &p)) ? p : nullptr;
}

// Either filter may be null, as when a card has no tuner; its pin is then null too. The references
// from PinNamed are released here whether or not the link succeeds.
void LinkNamed(IBaseFilter* from, LPCWSTR out, IBaseFilter* to, LPCWSTR in) {
  IPin* o = from ? PinNamed(from, out) : nullptr;
  IPin* i = to ? PinNamed(to, in) : nullptr;
  LinkPins(o, i);
  if (o) o->Release();
  if (i) i->Release();
}

// The video capture filter of one receiver. Its pins and its control interfaces share one
// AnalogState, so a setting made through an interface reaches the streams through that object. It
// also takes part in the search for the matching crossbar as an AnalogChainMember.
class CAnalogCaptureFilter final : public CSource,
                                   public IAMAnalogVideoDecoder,
                                   public IAMVideoProcAmp,
                                   public AnalogChainMember {
 public:
  explicit CAnalogCaptureFilter(std::shared_ptr<AnalogState> state)
      : CSource("Analog capture", nullptr, CLSID_Proxy), state_(std::move(state)) {
    HRESULT hr = S_OK;
    input_ = std::make_unique<CAnalogLinkInput>(this, pStateLock(), &hr, kCaptureVideoInName, MEDIATYPE_AnalogVideo);
    // The streams register with the CSource base, which owns and deletes them, so the pointers are
    // not kept. The order of creation is the order of the pins.
    new CVideoStream(&hr, this, kCapturePinName, PIN_CATEGORY_CAPTURE, state_);
    new CVideoStream(&hr, this, kPreviewPinName, PIN_CATEGORY_PREVIEW, state_);
    // This kind has its VBI pin before the audio pin, the others after it. Code that picks pins by
    // index sees the difference.
    if (state_->Config().kind == AnalogKind::Rzq41b) {
      new CVbiStream(&hr, this, state_);
      new CAudioStream(&hr, this, kCaptureAudioPinName, state_);
    } else {
      new CAudioStream(&hr, this, kCaptureAudioPinName, state_);
      new CVbiStream(&hr, this, state_);
    }
  }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The two control interfaces must be answered here, since the base class does not know them;
    // everything else goes on to CSource.
    if (riid == IID_IAMAnalogVideoDecoder) return GetInterface(static_cast<IAMAnalogVideoDecoder*>(this), ppv);
    if (riid == IID_IAMVideoProcAmp) return GetInterface(static_cast<IAMVideoProcAmp*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
  }

  // Outputs first (as the graph code counts them), then the analog video input.
  int GetPinCount() override { return CSource::GetPinCount() + 1; }
  // The input takes the index just after the outputs: with four streams at 0 to 3 it is pin 4.
  // This must agree with GetPinCount, or enumeration would miss it.
  CBasePin* GetPin(int n) override {
    if (n == CSource::GetPinCount()) return input_.get();
    return CSource::GetPin(n);
  }
  // CSource reads the id as a pin number, while CBaseFilter compares it with the pin names.
  // PinNamed looks pins up by name and relies on the latter.
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override { return CBaseFilter::FindPin(id, pin); }

  // Joining a graph brings the chain the builder looks for upstream, as the
  // kernel-streaming mediums of a real card do.
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override {
    HRESULT hr = CSource::JoinFilterGraph(graph, name);
    // The graph is null when the filter leaves, and then nothing is built. An input that is
    // already connected keeps its chain. A failure to build the chain does not change the result
    // of joining.
    if (SUCCEEDED(hr) && graph && !input_->IsConnected()) {
      if (ChainByHand(state_->Config().kind)) LinkByHandChain(graph, this);
      else AddChain(graph);
    }
    return hr;
  }
  // LinkByHandChain pairs two filters with an equal receiver number and opposite answers to
  // IsChainCrossbar.
  int ChainReceiver() const override { return state_->Index(); }
  bool IsChainCrossbar() const override { return false; }

  // IAMAnalogVideoDecoder
  STDMETHODIMP get_AvailableTVFormats(long* standards) override {
    if (!standards) return E_POINTER;
    *standards = kStandards;
    return S_OK;
  }
  STDMETHODIMP put_TVFormat(long standard) override {
    // Exactly one supported bit may be set. For 0x3 the second test gives 0x3 & 0x2 = 0x2, so it
    // is refused; for 0x10 it gives 0x10 & 0xF = 0, so it passes.
    if ((standard & kStandards) == 0 || (standard & (standard - 1)) != 0) return E_INVALIDARG;
    state_->Change([&](AnalogTuning& t) { t.standard = standard; });
    return S_OK;
  }
  STDMETHODIMP get_TVFormat(long* standard) override {
    if (!standard) return E_POINTER;
    *standard = state_->Tuning().standard;
    return S_OK;
  }
  STDMETHODIMP get_HorizontalLocked(long* locked) override {
    if (!locked) return E_POINTER;
    *locked = state_->VideoLocked() ? 1 : 0;
    return S_OK;
  }
  STDMETHODIMP put_VCRHorizontalLocking(long locking) override {
    state_->Change([&](AnalogTuning& t) { t.vcrLocking = locking != 0; });
    return S_OK;
  }
  STDMETHODIMP get_VCRHorizontalLocking(long* locking) override {
    if (!locking) return E_POINTER;
    *locking = state_->Tuning().vcrLocking ? 1 : 0;
    return S_OK;
  }
  STDMETHODIMP get_NumberOfLines(long* lines) override {
    if (!lines) return E_POINTER;
    // Four of the standards that put_TVFormat accepts have 525 lines; any other value reports 625.
    const long s = state_->Tuning().standard;
    *lines = s == 1 || s == 2 || s == 4 || s == 0x200 ? 525 : 625;
    return S_OK;
  }
  STDMETHODIMP put_OutputEnable(long enable) override {
    state_->Change([&](AnalogTuning& t) { t.outputEnable = enable != 0; });
    return S_OK;
  }
  STDMETHODIMP get_OutputEnable(long* enable) override {
    if (!enable) return E_POINTER;
    *enable = state_->Tuning().outputEnable ? 1 : 0;
    return S_OK;
  }

  // IAMVideoProcAmp: brightness, contrast, hue, saturation and sharpness.
  STDMETHODIMP GetRange(long property, long* min, long* max, long* step, long* def, long* caps) override {
    if (!min || !max || !step || !def || !caps) return E_POINTER;
    // The property is used as an array index below, so this check has to come first. Set and Get
    // do the same.
    if (property < 0 || property >= kProcAmpCount) return E_PROP_ID_UNSUPPORTED;
    const Range& r = kRanges[property];
    *min = r.min, *max = r.max, *step = 1, *def = r.def, *caps = VideoProcAmp_Flags_Manual;
    return S_OK;
  }
  STDMETHODIMP Set(long property, long value, long flags) override {
    if (property < 0 || property >= kProcAmpCount) return E_PROP_ID_UNSUPPORTED;
    // GetRange offers manual control only, so a request for automatic control is refused. Values
    // out of range are refused as well, not clamped.
    if (flags & VideoProcAmp_Flags_Auto) return E_INVALIDARG;
    if (value < kRanges[property].min || value > kRanges[property].max) return E_INVALIDARG;
    state_->Change([&](AnalogTuning& t) { t.procAmp[property] = value; });
    return S_OK;
  }
  STDMETHODIMP Get(long property, long* value, long* flags) override {
    if (!value || !flags) return E_POINTER;
    if (property < 0 || property >= kProcAmpCount) return E_PROP_ID_UNSUPPORTED;
    *value = state_->Tuning().procAmp[property];
    *flags = VideoProcAmp_Flags_Manual;
    return S_OK;
  }

 private:
  static constexpr long kStandards = 0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x1000 |
                                     0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x40000;
  struct Range {
    long min, max, def;
  };
  // Indexed by the property number, so the order must stay brightness, contrast, hue, saturation,
  // sharpness. Hue, at index 2, is the one with a signed range around 0.
  static constexpr Range kRanges[kProcAmpCount] = {{0, 255, 128}, {0, 255, 128}, {-128, 127, 0}, {0, 255, 128}, {0, 15, 8}};

  // Builds tuner, TV audio and crossbar in front of this filter and links them by pin name. Sound
  // runs from the tuner through the TV audio filter to the crossbar, while video goes to the
  // crossbar directly.
  void AddChain(IFilterGraph* graph) {
    const int index = state_->Index();
    IBaseFilter *xbar = nullptr, *tuner = nullptr, *audio = nullptr;
    // Without a crossbar there is nothing to link to, so the chain is given up. A missing tuner or
    // audio filter is tolerated: its pointer stays null and the steps below skip it.
    if (FAILED(CreateAnalogCrossbarFilter(index, IID_IBaseFilter, reinterpret_cast<void**>(&xbar)))) return;
    if (state_->Config().kind != AnalogKind::Pci3)
      CreateAnalogTunerFilter(index, IID_IBaseFilter, reinterpret_cast<void**>(&tuner));
    if (tuner) CreateAnalogTvAudioFilter(index, IID_IBaseFilter, reinterpret_cast<void**>(&audio));
    graph->AddFilter(xbar, L"Analog Crossbar");
    if (tuner) graph->AddFilter(tuner, L"Analog TV Tuner");
    if (audio) graph->AddFilter(audio, L"Analog TV Audio");
    LinkNamed(tuner, kTunerVideoPinName, xbar, kXbarVideoTunerInName);
    LinkNamed(tuner, kTunerAudioPinName, audio, kTvAudioInName);
    LinkNamed(audio, kTvAudioOutName, xbar, kXbarAudioTunerInName);
    IPin* in = PinNamed(this, kCaptureVideoInName);
    IPin* out = PinNamed(xbar, kXbarVideoDecoderOutName);
    LinkPins(out, in);
    if (in) in->Release();
    if (out) out->Release();
    // Drops the references from creation; the graph holds its own for the filters it accepted.
    for (IBaseFilter* f : {xbar, tuner, audio})
      if (f) f->Release();
  }

  std::shared_ptr<AnalogState> state_;
  std::unique_ptr<CAnalogLinkInput> input_;
};

// Offers a single audio pin. The state may be null here: a line-in device that no receiver is
// wired to is still created.
class CAnalogAudioCapture final : public CSource {
 public:
  explicit CAnalogAudioCapture(std::shared_ptr<AnalogState> state)
      : CSource("Analog audio capture", nullptr, CLSID_Proxy) {
    HRESULT hr = S_OK;
    new CAudioStream(&hr, this, L"Capture", std::move(state));
  }
};

}  // namespace

// For these kinds the capture filter adds no filters of its own on joining; it only links to a
// crossbar already in the graph.
bool ChainByHand(AnalogKind k) {
  return k == AnalogKind::E0 || k == AnalogKind::E1 || k == AnalogKind::Q1 || k == AnalogKind::Q2;
}

// Works from either end: the joining filter may be the crossbar or the capture filter, and it
// looks for its counterpart. If that is not in the graph yet, nothing happens.
void LinkByHandChain(IFilterGraph* graph, IBaseFilter* joining) {
  auto* self = dynamic_cast<AnalogChainMember*>(joining);
  IEnumFilters* e = nullptr;
  if (!self || FAILED(graph->EnumFilters(&e))) return;
  IBaseFilter* other = nullptr;
  IBaseFilter* f = nullptr;
  // Next returns a referenced filter. The match keeps its reference until the end of the function,
  // the rest are released at once. Testing other first stops the loop before another filter is
  // fetched and its reference lost.
  while (!other && e->Next(1, &f, nullptr) == S_OK) {
    auto* m = dynamic_cast<AnalogChainMember*>(f);
    if (f != joining && m && m->ChainReceiver() == self->ChainReceiver() &&
        m->IsChainCrossbar() != self->IsChainCrossbar())
      other = f;
    else
      f->Release();
  }
  e->Release();
  if (!other) return;
  IBaseFilter* xbar = self->IsChainCrossbar() ? joining : other;
  IBaseFilter* capture = self->IsChainCrossbar() ? other : joining;
  IPin* out = PinNamed(xbar, kXbarVideoDecoderOutName);
  IPin* in = PinNamed(capture, kCaptureVideoInName);
  IPin* peer = nullptr;
  // Links only when the crossbar output is free, so an existing connection stays. If it is
  // connected, ConnectedTo hands out a referenced peer, which has to be released.
  if (out && in && out->ConnectedTo(&peer) == VFW_E_NOT_CONNECTED) LinkPins(out, in);
  if (peer) peer->Release();
  if (out) out->Release();
  if (in) in->Release();
  other->Release();
}

HRESULT CreateAnalogCaptureFilter(int receiverIndex, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto state = AnalogState::Of(receiverIndex);
  // An index without a receiver gives no state and is refused before a filter is built.
  if (!state) return E_INVALIDARG;
  return HandOut(new CAnalogCaptureFilter(std::move(state)), riid, ppv);
}

HRESULT CreateLineInCaptureFilter(const std::string& soundName, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto hw = InstalledHardware();
  bool known = false;
  if (hw)
    for (const auto& d : hw->sounds) known = known || EqualsNoCase(d.name, soundName);
  // The name must belong to an installed sound device; with no hardware installed, every name is
  // refused.
  if (!known) return E_INVALIDARG;
  std::shared_ptr<AnalogState> state;
  auto air = AnalogState::Air();
  // Takes the first receiver whose LineIn names this device and yields a state. If there is none,
  // the state stays null and the filter is created all the same.
  for (size_t i = 0; i < air->receivers.size() && !state; ++i)
    if (EqualsNoCase(air->receivers[i].lineIn, soundName)) state = AnalogState::Of(static_cast<int>(i));
  return HandOut(new CAnalogAudioCapture(std::move(state)), riid, ppv);
}

HRESULT CreateAnalogAudioCaptureFilter(int receiverIndex, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto state = AnalogState::Of(receiverIndex);
  if (!state) return E_INVALIDARG;
  return HandOut(new CAnalogAudioCapture(std::move(state)), riid, ppv);
}

}  // namespace drivers
