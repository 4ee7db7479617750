// The crossbar, TV tuner and TV audio filters of an analog receiver.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "analog_pins.h"
#include "dshow/uuids.h"

namespace drivers {

namespace {

// Both limits are in Hz, because in FM mode the channel argument of the tuner interface carries a
// frequency.
constexpr long kFmMinHz = 87500000, kFmMaxHz = 108000000;
constexpr long kMinChannel = 1, kMaxChannel = 997;
// SignalPresent, AutoTune and the available audio modes share this threshold. The analog state has
// its own constant of the same value for the video lock, so changing one alone would let the tuner
// and the picture disagree.
constexpr int kLockStrength = 20;

// Video carrier of a channel: band I/III below 21, UHF from 21 on (8 MHz raster).
long VideoHz(long channel) {
  // Channel 23 gives 471.25 + 2 * 8 = 487.25 MHz; channel 5 takes the line below and gives 48.25 +
  // 3 * 7 = 69.25 MHz.
  if (channel >= 21) return 471250000 + (channel - 21) * 8000000;
  return 48250000 + (channel - 2) * 7000000;
}

// A filter of fixed pins, owned by it, in list order.
class CPinnedFilter : public CBaseFilter {
 public:
  // The base class is built before lock_, so it may only keep the address here and must not enter
  // the lock during construction.
  CPinnedFilter(LPCSTR name, std::shared_ptr<AnalogState> state)
      : CBaseFilter(name, nullptr, &lock_, CLSID_Proxy), state_(std::move(state)) {}
  int GetPinCount() override { return static_cast<int>(pins_.size()); }
  // The pointer is borrowed: the filter keeps ownership and no reference is added. An index
  // outside the list gives null, which ends an enumeration.
  CBasePin* GetPin(int n) override { return n >= 0 && n < GetPinCount() ? pins_[n].get() : nullptr; }

 protected:
  // The order of the AddInput and AddOutput calls fixes the index by which GetPin finds each pin,
  // so derived constructors decide the layout.
  void AddOutput(LPCWSTR name, const GUID& major) {
    HRESULT hr = S_OK;
    pins_.emplace_back(new CAnalogLinkOutput(this, &lock_, &hr, name, major));
  }
  void AddInput(LPCWSTR name, const GUID& major) {
    HRESULT hr = S_OK;
    pins_.emplace_back(new CAnalogLinkInput(this, &lock_, &hr, name, major));
  }
  CCritSec lock_;
  std::shared_ptr<AnalogState> state_;
  // Declared after lock_, so the pins are destroyed first, while the lock whose address they were
  // given still exists.
  std::vector<std::unique_ptr<CBasePin>> pins_;
};

// The related value is an index into the same table the entry stands in: inputs name inputs and
// outputs name outputs.
struct XbarPin {
  const wchar_t* name;
  long type;
  long related;
};
// The rows must stay in the order of the input constants, since Route stores the index and the
// state compares it with those constants. The relations run both ways: composite video names the
// first audio line, and that line names composite video.
constexpr XbarPin kInputs[kXbarInputCount] = {
    {L"Video Tuner In", PhysConn_Video_Tuner, kXbarAudioTuner},
    {L"Video Composite In", PhysConn_Video_Composite, kXbarAudioLine},
    {L"Video SVideo In", PhysConn_Video_SVideo, kXbarAudioLine2},
    {L"Audio Tuner In", PhysConn_Audio_Tuner, kXbarVideoTuner},
    {L"Audio Line In", PhysConn_Audio_Line, kXbarVideoComposite},
    {L"Audio Line In 2", PhysConn_Audio_Line, kXbarVideoSVideo},
};
// Same rule as for the inputs: Route and get_IsRoutedTo choose between the video and audio route
// by this index.
constexpr XbarPin kOutputs[kXbarOutputCount] = {
    {L"Video Decoder Out", PhysConn_Video_VideoDecoder, static_cast<long>(kXbarAudioDecoder)},
    {L"Audio Decoder Out", PhysConn_Audio_AudioDecoder, static_cast<long>(kXbarVideoDecoder)},
};

// Relies on the numbering of the DirectShow connector types, where the audio connectors start at
// PhysConn_Audio_Tuner and the video ones lie below it.
bool IsVideo(long type) { return type < PhysConn_Audio_Tuner; }

class CCrossbarFilter final : public CPinnedFilter, public IAMCrossbar, public AnalogChainMember {
 public:
  explicit CCrossbarFilter(std::shared_ptr<AnalogState> state) : CPinnedFilter("Analog crossbar", std::move(state)) {
    // Inputs are added before outputs, so crossbar input n is filter pin n, while crossbar output
    // n is filter pin kXbarInputCount + n.
    for (const auto& p : kInputs) AddInput(p.name, IsVideo(p.type) ? MEDIATYPE_AnalogVideo : MEDIATYPE_AnalogAudio);
    for (const auto& p : kOutputs) AddOutput(p.name, IsVideo(p.type) ? MEDIATYPE_AnalogVideo : MEDIATYPE_AnalogAudio);
  }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IAMCrossbar) return GetInterface(static_cast<IAMCrossbar*>(this), ppv);
    return CPinnedFilter::NonDelegatingQueryInterface(riid, ppv);
  }

  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override {
    HRESULT hr = CPinnedFilter::JoinFilterGraph(graph, name);
    // The graph pointer is null when the filter leaves, so linking is tried only on a successful
    // join. It comes after the base call because the filter must already be a member of the graph
    // to be connected there. Linking reports nothing back, and the join succeeds either way.
    if (SUCCEEDED(hr) && graph && ChainByHand(state_->Config().kind)) LinkByHandChain(graph, this);
    return hr;
  }
  int ChainReceiver() const override { return state_->Index(); }
  bool IsChainCrossbar() const override { return true; }

  STDMETHODIMP get_PinCounts(long* outputs, long* inputs) override {
    if (!outputs || !inputs) return E_POINTER;
    *outputs = kXbarOutputCount;
    *inputs = kXbarInputCount;
    return S_OK;
  }
  // An input of -1 stands for no input and is accepted for both outputs. A video output with an
  // audio input, or the reverse, is a valid question with the answer S_FALSE.
  STDMETHODIMP CanRoute(long out, long in) override {
    if (out < 0 || out >= kXbarOutputCount || in < -1 || in >= kXbarInputCount) return E_INVALIDARG;
    if (in == -1) return S_OK;
    return IsVideo(kOutputs[out].type) == IsVideo(kInputs[in].type) ? S_OK : S_FALSE;
  }
  STDMETHODIMP Route(long out, long in) override {
    // S_FALSE is a success code, so the test is for S_OK exactly; a FAILED test would let an audio
    // input be routed to the video output.
    if (CanRoute(out, in) != S_OK) return E_INVALIDARG;
    // The conditional yields a reference to one of the two fields, so a single assignment serves
    // both outputs. Storing -1 leaves that output without an input, and VideoLocked then reports
    // no lock.
    state_->Change([&](AnalogTuning& t) { (out == kXbarVideoDecoder ? t.videoRoute : t.audioRoute) = in; });
    return S_OK;
  }
  STDMETHODIMP get_IsRoutedTo(long out, long* in) override {
    if (!in) return E_POINTER;
    if (out < 0 || out >= kXbarOutputCount) return E_INVALIDARG;
    AnalogTuning t = state_->Tuning();
    *in = out == kXbarVideoDecoder ? t.videoRoute : t.audioRoute;
    return S_OK;
  }
  STDMETHODIMP get_CrossbarPinInfo(BOOL isInput, long index, long* related, long* type) override {
    if (!related || !type) return E_POINTER;
    // The bound depends on the direction, because the two tables differ in length and the index is
    // used on one of them right after.
    const long count = isInput ? static_cast<long>(kXbarInputCount) : static_cast<long>(kXbarOutputCount);
    if (index < 0 || index >= count) return E_INVALIDARG;
    const XbarPin& p = isInput ? kInputs[index] : kOutputs[index];
    *related = p.related;
    *type = p.type;
    return S_OK;
  }
};

// Channel, mode and the other tuning values live in the shared receiver state, so the crossbar and
// TV audio filters of the same receiver see a change at once. The filter itself keeps only the
// registered callbacks and its input types.
class CTvTunerFilter final : public CPinnedFilter, public IAMTVTuner, public IKsPropertySet {
 public:
  explicit CTvTunerFilter(std::shared_ptr<AnalogState> state) : CPinnedFilter("Analog TV tuner", std::move(state)) {
    AddOutput(kTunerVideoPinName, MEDIATYPE_AnalogVideo);
    AddOutput(kTunerAudioPinName, MEDIATYPE_AnalogAudio);
  }
  ~CTvTunerFilter() override {
    // Gives back the references taken at registration for clients that never unregistered.
    for (auto* n : notify_) n->Release();
  }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IAMTVTuner) return GetInterface(static_cast<IAMTVTuner*>(this), ppv);
    // IAMTuner is the base of IAMTVTuner, so it has to be answered separately for clients that ask
    // only for the general tuner interface.
    if (riid == IID_IAMTuner) return GetInterface(static_cast<IAMTuner*>(this), ppv);
    if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    return CPinnedFilter::NonDelegatingQueryInterface(riid, ppv);
  }

  // The meaning of the channel follows the current mode: 100000000 is accepted in FM mode as 100
  // MHz but refused in TV mode, where the limit is 997. The mode must therefore be set first. The
  // two sub-channel arguments are ignored.
  STDMETHODIMP put_Channel(long channel, long, long) override {
    long min = 0, max = 0;
    ChannelMinMax(&min, &max);
    if (channel < min || channel > max) return E_INVALIDARG;
    // TV channel and FM frequency are separate fields, so switching the mode and back returns to
    // the earlier setting.
    state_->Change([&](AnalogTuning& t) { (t.mode == AMTUNER_MODE_FM_RADIO ? t.fmHz : t.channel) = channel; });
    // Sent after the state has changed, so a callback that reads the channel gets the new one.
    Notify();
    return S_OK;
  }
  STDMETHODIMP get_Channel(long* channel, long* video, long* audio) override {
    if (!channel || !video || !audio) return E_POINTER;
    AnalogTuning t = state_->Tuning();
    *channel = t.mode == AMTUNER_MODE_FM_RADIO ? t.fmHz : t.channel;
    *video = *audio = AMTUNER_SUBCHAN_DEFAULT;
    return S_OK;
  }
  // The range is that of the current mode, and put_Channel checks against it, so both change
  // together when the mode does.
  STDMETHODIMP ChannelMinMax(long* min, long* max) override {
    if (!min || !max) return E_POINTER;
    const bool fm = state_->Tuning().mode == AMTUNER_MODE_FM_RADIO;
    *min = fm ? kFmMinHz : kMinChannel;
    *max = fm ? kFmMaxHz : kMaxChannel;
    return S_OK;
  }
  STDMETHODIMP put_CountryCode(long country) override {
    if (country <= 0) return E_INVALIDARG;
    state_->Change([&](AnalogTuning& t) { t.country = country; });
    return S_OK;
  }
  STDMETHODIMP get_CountryCode(long* country) override {
    if (!country) return E_POINTER;
    *country = state_->Tuning().country;
    return S_OK;
  }
  STDMETHODIMP put_TuningSpace(long space) override {
    state_->Change([&](AnalogTuning& t) { t.tuningSpace = space; });
    return S_OK;
  }
  STDMETHODIMP get_TuningSpace(long* space) override {
    if (!space) return E_POINTER;
    *space = state_->Tuning().tuningSpace;
    return S_OK;
  }
  STDMETHODIMP Logon(HANDLE) override { return S_OK; }
  STDMETHODIMP Logout() override { return S_OK; }
  // Reports only present or not present: a strength of 19 is no signal and 20 is one. The exact
  // figure is available through the tuner status property.
  STDMETHODIMP SignalPresent(long* strength) override {
    if (!strength) return E_POINTER;
    *strength = state_->TunerStrength() >= kLockStrength ? AMTUNER_SIGNALPRESENT : AMTUNER_NOSIGNAL;
    return S_OK;
  }
  STDMETHODIMP put_Mode(AMTunerModeType mode) override {
    long modes = 0;
    GetAvailableModes(&modes);
    // The first test refuses 0 and modes the receiver lacks, such as FM without an FM section. The
    // second refuses combined bits: TV and FM together are 3, and 3 & 2 is not zero.
    if ((mode & modes) == 0 || (mode & (mode - 1)) != 0) return E_INVALIDARG;
    state_->Change([&](AnalogTuning& t) { t.mode = mode; });
    Notify();
    return S_OK;
  }
  STDMETHODIMP get_Mode(AMTunerModeType* mode) override {
    if (!mode) return E_POINTER;
    *mode = static_cast<AMTunerModeType>(state_->Tuning().mode);
    return S_OK;
  }
  STDMETHODIMP GetAvailableModes(long* modes) override {
    if (!modes) return E_POINTER;
    *modes = AMTUNER_MODE_TV | (state_->Config().fm ? AMTUNER_MODE_FM_RADIO : 0);
    return S_OK;
  }
  // A callback must ask for the change event, the one event raised here. Registering the same
  // pointer twice makes two entries, and it is then called twice for each change.
  STDMETHODIMP RegisterNotificationCallBack(IAMTunerNotification* notify, long events) override {
    if (!notify) return E_POINTER;
    if (!(events & AMTUNER_EVENT_CHANGED)) return E_INVALIDARG;
    CAutoLock l(&lock_);
    notify->AddRef();
    notify_.push_back(notify);
    return S_OK;
  }
  // Removes one entry for each call and releases its reference, so a callback registered twice has
  // to be unregistered twice. An unknown pointer, null included, is refused.
  STDMETHODIMP UnRegisterNotificationCallBack(IAMTunerNotification* notify) override {
    CAutoLock l(&lock_);
    auto it = std::find(notify_.begin(), notify_.end(), notify);
    if (it == notify_.end()) return E_INVALIDARG;
    (*it)->Release();
    notify_.erase(it);
    return S_OK;
  }

  STDMETHODIMP get_AvailableTVFormats(long* standards) override {
    if (!standards) return E_POINTER;
    *standards = 0x1 | 0x10 | 0x40 | 0x100 | 0x20 | 0x1000 | 0x40000;
    return S_OK;
  }
  STDMETHODIMP get_TVFormat(long* standard) override {
    if (!standard) return E_POINTER;
    *standard = state_->Tuning().standard;
    return S_OK;
  }
  // Tunes and answers whether something is there: a channel of the air (TV)
  // or a station within the capture window (FM, channel in Hz).
  STDMETHODIMP AutoTune(long channel, long* found) override {
    if (!found) return E_POINTER;
    *found = 0;
    // Goes through put_Channel, so the range check and the notification apply here too. The
    // receiver stays on the new channel even when nothing is found there.
    HRESULT hr = put_Channel(channel, AMTUNER_SUBCHAN_DEFAULT, AMTUNER_SUBCHAN_DEFAULT);
    if (FAILED(hr)) return hr;
    *found = state_->TunerStrength() >= kLockStrength ? 1 : 0;
    return S_OK;
  }
  STDMETHODIMP StoreAutoTune() override { return S_OK; }  // the fine tuning is exact; nothing to keep
  // The input methods below accept the indexes 0 and 1 to match this count; a change here needs
  // their checks and the size of inputTypes_ changed as well.
  STDMETHODIMP get_NumInputConnections(long* count) override {
    if (!count) return E_POINTER;
    *count = 2;
    return S_OK;
  }
  STDMETHODIMP put_InputType(long index, TunerInputType type) override {
    if (index < 0 || index > 1 || (type != TunerInputCable && type != TunerInputAntenna)) return E_INVALIDARG;
    CAutoLock l(&lock_);
    inputTypes_[index] = type;
    // The type of input 0 belongs to the shared receiver state, while that of input 1 is known
    // only to this filter object and is lost with it.
    if (index == 0) state_->Change([&](AnalogTuning& t) { t.inputType = type; });
    return S_OK;
  }
  STDMETHODIMP get_InputType(long index, TunerInputType* type) override {
    if (!type) return E_POINTER;
    if (index < 0 || index > 1) return E_INVALIDARG;
    // The filter's lock is taken first and the state's lock inside it, within Tuning. Code that
    // holds the state's lock must not wait for this one, or the two could deadlock.
    CAutoLock l(&lock_);
    *type = index == 0 ? static_cast<TunerInputType>(state_->Tuning().inputType) : inputTypes_[index];
    return S_OK;
  }
  // Records the choice in the shared state only; neither the channel nor the input types change
  // with it.
  STDMETHODIMP put_ConnectInput(long index) override {
    if (index < 0 || index > 1) return E_INVALIDARG;
    state_->Change([&](AnalogTuning& t) { t.connectInput = index; });
    return S_OK;
  }
  STDMETHODIMP get_ConnectInput(long* index) override {
    if (!index) return E_POINTER;
    *index = state_->Tuning().connectInput;
    return S_OK;
  }
  STDMETHODIMP get_VideoFrequency(long* hz) override {
    if (!hz) return E_POINTER;
    // One snapshot is used for both mode and channel, so they cannot come from different moments.
    // The answer is 0 in FM mode, which has no picture, and before a positive channel is set.
    AnalogTuning t = state_->Tuning();
    *hz = t.mode == AMTUNER_MODE_FM_RADIO || t.channel <= 0 ? 0 : VideoHz(t.channel);
    return S_OK;
  }
  // In TV mode the sound carrier lies 5.5 MHz above the picture: channel 21 gives 471.25 + 5.5 =
  // 476.75 MHz. In FM mode it is the tuned frequency itself.
  STDMETHODIMP get_AudioFrequency(long* hz) override {
    if (!hz) return E_POINTER;
    AnalogTuning t = state_->Tuning();
    *hz = t.mode == AMTUNER_MODE_FM_RADIO ? t.fmHz : t.channel <= 0 ? 0 : VideoHz(t.channel) + 5500000;
    return S_OK;
  }

  // IKsPropertySet: the tuner status (read only).
  STDMETHODIMP Set(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID, DWORD) override {
    // An unknown set and an unknown property get different errors, so a caller can tell them
    // apart. The status property is known but read only, hence E_NOTIMPL.
    if (set != PROPSETID_TUNER) return E_PROP_SET_UNSUPPORTED;
    return id == KSPROPERTY_TUNER_STATUS ? E_NOTIMPL : E_PROP_ID_UNSUPPORTED;
  }
  STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD length, DWORD* returned) override {
    if (set != PROPSETID_TUNER) return E_PROP_SET_UNSUPPORTED;
    if (id != KSPROPERTY_TUNER_STATUS) return E_PROP_ID_UNSUPPORTED;
    if (!data) return E_POINTER;
    // Two buffer layouts are accepted: the whole structure, or only the fields that follow the
    // KSPROPERTY header. This is the size of the shorter one, and less than that is refused before
    // anything is written.
    const DWORD fields = sizeof(KSPROPERTY_TUNER_STATUS_S) - sizeof(KSPROPERTY);
    if (length < fields) return E_UNEXPECTED;
    AnalogTuning t = state_->Tuning();
    KSPROPERTY_TUNER_STATUS_S s{};
    s.Property.Set = PROPSETID_TUNER;
    s.Property.Id = KSPROPERTY_TUNER_STATUS;
    int offset = 0;
    if (t.mode == AMTUNER_MODE_FM_RADIO) {
      s.CurrentFrequency = static_cast<ULONG>(t.fmHz);
      // Only an FM lookup can change the offset, so it stays 0 in TV mode and on receivers without
      // FM.
      if (state_->Config().fm) FmStationAt(state_->AirOf(), t.fmHz, &offset);
    } else {
      s.CurrentFrequency = t.channel > 0 ? static_cast<ULONG>(VideoHz(t.channel)) : 0;
    }
    // The field is unsigned, so a negative offset would keep its bit pattern: -50000 becomes
    // 4294917296, and a reader has to cast it back to a signed type.
    s.PLLOffset = static_cast<ULONG>(offset);
    s.SignalStrength = static_cast<ULONG>(state_->TunerStrength());
    // The buffer length alone decides the layout. A caller with room for the whole structure gets
    // the header too, so its fields start further in than in the short form.
    if (length >= sizeof s) {
      std::memcpy(data, &s, sizeof s);
      if (returned) *returned = sizeof s;
    } else {
      // Skips the header so that the first byte written is the first status field, with the
      // returned size matching the shorter copy.
      std::memcpy(data, reinterpret_cast<BYTE*>(&s) + sizeof(KSPROPERTY), fields);
      if (returned) *returned = fields;
    }
    return S_OK;
  }
  STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override {
    if (!support) return E_POINTER;
    if (set != PROPSETID_TUNER) return E_PROP_SET_UNSUPPORTED;
    if (id != KSPROPERTY_TUNER_STATUS) return E_PROP_ID_UNSUPPORTED;
    *support = KSPROPERTY_SUPPORT_GET;
    return S_OK;
  }

 private:
  // Must be called without lock_ held, as put_Channel and put_Mode do. Callbacks run outside the
  // lock, so they may register, unregister or tune again without disturbing this loop.
  void Notify() {
    std::vector<IAMTunerNotification*> copy;
    {
      CAutoLock l(&lock_);
      copy = notify_;
      // The extra reference keeps each callback alive if another thread unregisters it before its
      // turn. It can still receive this one event after being unregistered.
      for (auto* n : copy) n->AddRef();
    }
    for (auto* n : copy) {
      n->OnEvent(AMTUNER_EVENT_CHANGED);
      n->Release();
    }
  }
  // Guarded by lock_; each entry owns one reference.
  std::vector<IAMTunerNotification*> notify_;
  TunerInputType inputTypes_[2] = {TunerInputAntenna, TunerInputAntenna};
};

// The chosen audio mode lives in the shared receiver state, and the available modes follow the
// tuner's signal, so this filter needs no direct link to the tuner object.
class CTvAudioFilter final : public CPinnedFilter, public IAMTVAudio {
 public:
  explicit CTvAudioFilter(std::shared_ptr<AnalogState> state) : CPinnedFilter("Analog TV audio", std::move(state)) {
    AddInput(kTvAudioInName, MEDIATYPE_AnalogAudio);
    AddOutput(kTvAudioOutName, MEDIATYPE_AnalogAudio);
  }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IAMTVAudio) return GetInterface(static_cast<IAMTVAudio*>(this), ppv);
    return CPinnedFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP GetHardwareSupportedTVAudioModes(long* modes) override {
    if (!modes) return E_POINTER;
    *modes = kModes;
    return S_OK;
  }
  // Without a signal only mono is available.
  STDMETHODIMP GetAvailableTVAudioModes(long* modes) override {
    if (!modes) return E_POINTER;
    *modes = state_->TunerStrength() >= kLockStrength ? kModes : static_cast<long>(AMTVAUDIO_MODE_MONO);
    return S_OK;
  }
  STDMETHODIMP get_TVAudioMode(long* mode) override {
    if (!mode) return E_POINTER;
    *mode = state_->Tuning().tvAudioMode;
    return S_OK;
  }
  // One of mono / stereo, optionally with one language.
  STDMETHODIMP put_TVAudioMode(long mode) override {
    const long channels = mode & (AMTVAUDIO_MODE_MONO | AMTVAUDIO_MODE_STEREO);
    const long language = mode & (AMTVAUDIO_MODE_LANG_A | AMTVAUDIO_MODE_LANG_B | AMTVAUDIO_MODE_LANG_C);
    // A value with one bit set has nothing in common with itself minus one, so each group may hold
    // at most one bit. Mono with stereo is 3, and 3 & 2 refuses it; stereo with language A passes.
    // Language C is outside kModes and fails the first test.
    if ((mode & ~kModes) || (channels & (channels - 1)) || (language & (language - 1)) || mode == 0) return E_INVALIDARG;
    state_->Change([&](AnalogTuning& t) { t.tvAudioMode = mode; });
    return S_OK;
  }
  STDMETHODIMP RegisterNotificationCallBack(IAMTunerNotification*, long) override { return E_NOTIMPL; }
  STDMETHODIMP UnRegisterNotificationCallBack(IAMTunerNotification*) override { return E_NOTIMPL; }

 private:
  // Serves both as the answer to what the hardware supports and as the mask for put_TVAudioMode,
  // so what is reported and what is accepted stay the same.
  static constexpr long kModes = AMTVAUDIO_MODE_MONO | AMTVAUDIO_MODE_STEREO | AMTVAUDIO_MODE_LANG_A | AMTVAUDIO_MODE_LANG_B;
};

// F has to be constructible from the receiver state alone. The output is cleared before the index
// is checked, so a caller finds null there after a bad index, which is answered with E_INVALIDARG.
template <class F>
HRESULT Make(int receiverIndex, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto state = AnalogState::Of(receiverIndex);
  if (!state) return E_INVALIDARG;
  // The filter takes over this reference to the state, so it keeps working on the same state even
  // after the cache has been cleared or rebuilt for other hardware.
  return HandOut(new F(std::move(state)), riid, ppv);
}

}  // namespace

HRESULT CreateAnalogCrossbarFilter(int receiverIndex, REFIID riid, void** ppv) {
  return Make<CCrossbarFilter>(receiverIndex, riid, ppv);
}
HRESULT CreateAnalogTunerFilter(int receiverIndex, REFIID riid, void** ppv) {
  return Make<CTvTunerFilter>(receiverIndex, riid, ppv);
}
HRESULT CreateAnalogTvAudioFilter(int receiverIndex, REFIID riid, void** ppv) {
  return Make<CTvAudioFilter>(receiverIndex, riid, ppv);
}

}  // namespace drivers
