// The BDA tuner filter of a receiver's front end: pins on request, a two-node
// topology (RF tuner, demodulator), tuning through the nodes onto the air.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bda_pins.h"
#include "drivers/diseqc.h"
#include "drivers/hotplug.h"
#include "drivers/linuxdvb_frontend.h"
#include "win32/debug.h"

namespace drivers {

namespace {

// The values are also the node ids that GetNodeTypes reports and GetControlNode takes.
enum NodeType : ULONG { kRfNode = 0, kDemodNode = 1 };
// A pin's type serves as its id and as its index in pins_, so the values must stay 0 and 1.
enum PinType : ULONG { kAntennaPin = 0, kTransportPin = 1 };

// Values the tuning interfaces collect until CommitChanges.
struct TuningValues {
  // Counted in units of multiplier hertz; 0 means not set yet and makes CheckChanges and
  // CommitChanges refuse.
  ULONG frequency = 0;
  // Hertz per unit of frequency. The default of 1000 makes the frequency plain kHz.
  ULONG multiplier = 1000;
  ::Polarisation polarity = BDA_POLARISATION_NOT_SET;
  ULONG range = 0;
  ULONG bandwidth = 0;
  ULONG autotune = 0;
  // On a simulated tune CommitChanges turns these into MHz. If low and high are both 0, the
  // receiver's own LNB setup stays in force.
  ULONG lnbLowKHz = 0, lnbHighKHz = 0, lnbSwitchKHz = 0;
  ModulationType modulation = BDA_MOD_NOT_SET;
  FECMethod innerFec = BDA_FEC_METHOD_NOT_SET, outerFec = BDA_FEC_METHOD_NOT_SET;
  BinaryConvolutionCodeRate innerRate = BDA_BCC_RATE_NOT_SET, outerRate = BDA_BCC_RATE_NOT_SET;
  ULONG symbolRate = 0;
  SpectralInversion inversion = BDA_SPECTRAL_INVERSION_NOT_SET;
  // When not 0 it takes precedence over bandwidth in a terrestrial tune.
  ULONG ksRate = 0;  // the bandwidth property some tuners take through IKsControl
};

// The set some tuners take their bandwidth (or symbol rate) through.
DEFINE_GUID(kBandwidthPropertySet, 0xC6EFE5EB, 0x855A, 0x4F1B, 0xB7, 0xAA, 0x87, 0xB5, 0xE1, 0xDC, 0x41, 0x13);

// A modulation outside this list gives 0, which goes into the tune as it is.
int QamOf(ModulationType m) {
  switch (m) {
    case BDA_MOD_16QAM: return 16;
    case BDA_MOD_32QAM: return 32;
    case BDA_MOD_64QAM: return 64;
    case BDA_MOD_128QAM: return 128;
    case BDA_MOD_256QAM: return 256;
    default: return 0;
  }
}

class CTunerFilter;

// A control node: its interfaces act on the filter's tuning values.
class CTunerNode final : public CUnknown,
                         public IBDA_FrequencyFilter,
                         public IBDA_LNBInfo,
                         public IBDA_DigitalDemodulator,
                         public IBDA_SignalStatistics,
                         public IBDA_DeviceControl {
 public:
  CTunerNode(CTunerFilter* filter, NodeType type);
  ~CTunerNode() override;
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

// Makes a put and get pair for one field of the filter's pending values. A put tunes nothing, and
// a get returns the collected value, which may not have been committed yet.
#define SARN_NODE_VALUE(Name, Type, field)                 \
  STDMETHODIMP put_##Name(Type v) override {               \
    CAutoLock l(Lock());                                   \
    Values().field = v;                                    \
    return S_OK;                                           \
  }                                                        \
  STDMETHODIMP get_##Name(Type* v) override {              \
    if (!v) return E_POINTER;                              \
    CAutoLock l(Lock());                                   \
    *v = Values().field;                                   \
    return S_OK;                                           \
  }
// The same pair for interface methods whose put takes a pointer too, hence the null test on both
// sides.
#define SARN_NODE_POINTER(Name, Type, field)               \
  STDMETHODIMP put_##Name(Type* v) override {              \
    if (!v) return E_POINTER;                              \
    CAutoLock l(Lock());                                   \
    Values().field = *v;                                   \
    return S_OK;                                           \
  }                                                        \
  STDMETHODIMP get_##Name(Type* v) override {              \
    if (!v) return E_POINTER;                              \
    CAutoLock l(Lock());                                   \
    *v = Values().field;                                   \
    return S_OK;                                           \
  }
  // Name becomes part of the method name and must match the interface letter by letter,
  // "Oscilator" included, or the method would override nothing.
  SARN_NODE_VALUE(Autotune, ULONG, autotune)
  SARN_NODE_VALUE(Frequency, ULONG, frequency)
  SARN_NODE_VALUE(Polarity, ::Polarisation, polarity)
  SARN_NODE_VALUE(Range, ULONG, range)
  SARN_NODE_VALUE(Bandwidth, ULONG, bandwidth)
  SARN_NODE_VALUE(LocalOscilatorFrequencyLowBand, ULONG, lnbLowKHz)
  SARN_NODE_VALUE(LocalOscilatorFrequencyHighBand, ULONG, lnbHighKHz)
  SARN_NODE_VALUE(HighLowSwitchFrequency, ULONG, lnbSwitchKHz)
  SARN_NODE_POINTER(ModulationType, ModulationType, modulation)
  SARN_NODE_POINTER(InnerFECMethod, FECMethod, innerFec)
  SARN_NODE_POINTER(InnerFECRate, BinaryConvolutionCodeRate, innerRate)
  SARN_NODE_POINTER(OuterFECMethod, FECMethod, outerFec)
  SARN_NODE_POINTER(OuterFECRate, BinaryConvolutionCodeRate, outerRate)
  SARN_NODE_POINTER(SymbolRate, ULONG, symbolRate)
  SARN_NODE_POINTER(SpectralInversion, SpectralInversion, inversion)
#undef SARN_NODE_VALUE
#undef SARN_NODE_POINTER
  STDMETHODIMP put_FrequencyMultiplier(ULONG v) override {
    // Written out by hand for this test: a multiplier of 0 would turn any frequency into 0 kHz.
    if (v == 0) return E_INVALIDARG;
    CAutoLock l(Lock());
    Values().multiplier = v;
    return S_OK;
  }
  STDMETHODIMP get_FrequencyMultiplier(ULONG* v) override {
    if (!v) return E_POINTER;
    CAutoLock l(Lock());
    *v = Values().multiplier;
    return S_OK;
  }

  // Statistics come from the air; they cannot be written.
  STDMETHODIMP put_SignalStrength(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_SignalStrength(LONG* v) override;
  STDMETHODIMP put_SignalQuality(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_SignalQuality(LONG* v) override;
  STDMETHODIMP put_SignalPresent(BOOLEAN) override { return E_NOTIMPL; }
  STDMETHODIMP get_SignalPresent(BOOLEAN* v) override;
  STDMETHODIMP put_SignalLocked(BOOLEAN) override { return E_NOTIMPL; }
  STDMETHODIMP get_SignalLocked(BOOLEAN* v) override;
  // Kept in the node itself, not in the filter, so another node starts at 100 again.
  STDMETHODIMP put_SampleTime(LONG ms) override {
    sampleTime_ = ms;
    return S_OK;
  }
  STDMETHODIMP get_SampleTime(LONG* ms) override {
    if (!ms) return E_POINTER;
    *ms = sampleTime_;
    return S_OK;
  }

  STDMETHODIMP StartChanges() override;
  STDMETHODIMP CheckChanges() override;
  STDMETHODIMP CommitChanges() override;
  STDMETHODIMP GetChangeState(ULONG* state) override;

 private:
  TuningValues& Values();  // the filter's; under Lock()
  CCritSec* Lock();
  // Counted by hand in the constructor and destructor. The filter keeps no pointer to its nodes,
  // so the two do not hold each other alive.
  CTunerFilter* filter_;
  NodeType type_;
  LONG sampleTime_ = 100;
};

// The network provider creates the transport pin, joins the pins with CreateTopology and fetches
// control nodes with GetControlNode. The nodes write into pending_, and CommitChanges sends that
// to the card or the simulated receiver. Everything shared between the nodes lives here under
// lock_.
class CTunerFilter final : public CBaseFilter,
                           public IBDA_Topology,
                           public IBDA_DeviceControl,
                           public IKsControl,
                           public IReceiverIdentity {
 public:
  CTunerFilter(std::shared_ptr<ReceiverState> state, int frontEnd)
      : CBaseFilter("BDA tuner", nullptr, &lock_, CLSID_Proxy), state_(std::move(state)), frontEnd_(frontEnd) {
    HRESULT hr = S_OK;
    // The antenna pin is there from the start, while the transport pin waits for CreatePin. The
    // member state_ is used because the parameter has been moved from.
    pins_[kAntennaPin].reset(new CAntennaInputPin(this, &lock_, &hr, state_, frontEnd_));
  }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IBDA_Topology) return GetInterface(static_cast<IBDA_Topology*>(this), ppv);
    if (riid == IID_IBDA_DeviceControl) return GetInterface(static_cast<IBDA_DeviceControl*>(this), ppv);
    if (riid == IID_IKsControl) return GetInterface(static_cast<IKsControl*>(this), ppv);
    if (riid == IID_IReceiverIdentity) return GetInterface(static_cast<IReceiverIdentity*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }

  int GetPinCount() override {
    CAutoLock l(&lock_);
    return (pins_[0] ? 1 : 0) + (pins_[1] ? 1 : 0);
  }
  CBasePin* GetPin(int n) override {
    CAutoLock l(&lock_);
    // Empty slots are passed over without counting, so if the antenna pin has been deleted, the
    // transport pin is number 0. A negative n finds nothing.
    for (auto& p : pins_)
      if (p && n-- == 0) return p.get();
    return nullptr;
  }

  // IBDA_Topology
  STDMETHODIMP GetNodeTypes(ULONG* count, ULONG max, ULONG types[]) override {
    if (!count) return E_POINTER;
    *count = 2;
    // The full count is reported even if max is smaller or types is null, so a caller can ask for
    // the size first and fetch the list with a second call.
    for (ULONG i = 0; i < 2 && i < max && types; ++i) types[i] = i;
    return S_OK;
  }
  STDMETHODIMP GetNodeDescriptors(ULONG* count, ULONG max, BDANODE_DESCRIPTOR d[]) override {
    if (!count) return E_POINTER;
    *count = 2;
    // The second node depends on the front end, so two front ends of one receiver can describe
    // different demodulators.
    const GUID functions[2] = {KSNODE_BDA_RF_TUNER, DemodulatorFunction()};
    // The same GUID serves as the node's function and as its name.
    for (ULONG i = 0; i < 2 && i < max && d; ++i) d[i] = {i, functions[i], functions[i]};
    return S_OK;
  }
  STDMETHODIMP GetNodeInterfaces(ULONG nodeType, ULONG* count, ULONG max, GUID interfaces[]) override {
    if (!count) return E_POINTER;
    // Has to stay within what CTunerNode::NonDelegatingQueryInterface answers for the same node
    // type, since callers query the node for what they read here.
    std::vector<GUID> list;
    if (nodeType == kRfNode)
      list = {IID_IBDA_FrequencyFilter, IID_IBDA_LNBInfo, IID_IBDA_SignalStatistics};
    else if (nodeType == kDemodNode)
      list = {IID_IBDA_DigitalDemodulator, IID_IBDA_SignalStatistics};
    else
      return E_INVALIDARG;
    *count = static_cast<ULONG>(list.size());
    for (ULONG i = 0; i < list.size() && i < max && interfaces; ++i) interfaces[i] = list[i];
    return S_OK;
  }
  STDMETHODIMP GetPinTypes(ULONG* count, ULONG max, ULONG types[]) override {
    if (!count) return E_POINTER;
    *count = 2;
    for (ULONG i = 0; i < 2 && i < max && types; ++i) types[i] = i;
    return S_OK;
  }
  STDMETHODIMP GetTemplateConnections(ULONG* count, ULONG max, BDA_TEMPLATE_CONNECTION c[]) override {
    if (!count) return E_POINTER;
    // ~0u in a node field means the filter's own pin. Read in order, the signal goes from the
    // antenna pin to the RF node, on to the demodulator and out at the transport pin.
    const BDA_TEMPLATE_CONNECTION joints[3] = {{~0u, kAntennaPin, kRfNode, 0}, {kRfNode, 1, kDemodNode, 0},
                                               {kDemodNode, 1, ~0u, kTransportPin}};
    *count = 3;
    for (ULONG i = 0; i < 3 && i < max && c; ++i) c[i] = joints[i];
    return S_OK;
  }
  // One pin per type; its id is its type. Asking again for a pin that exists answers its id.
  STDMETHODIMP CreatePin(ULONG type, ULONG* id) override {
    if (!id) return E_POINTER;
    if (type > kTransportPin) return E_INVALIDARG;
    CAutoLock l(&lock_);
    if (!pins_[type]) {
      HRESULT hr = S_OK;
      if (type == kAntennaPin)
        pins_[type].reset(new CAntennaInputPin(this, &lock_, &hr, state_, frontEnd_));
      else
        pins_[type].reset(new CTransportOutputPin(this, &lock_, &hr, kTunerOutputPin, state_->Index(), frontEnd_));
      // Tells enumerators already handed out that their list of pins is out of date.
      IncrementPinVersion();
    }
    *id = type;
    return S_OK;
  }
  STDMETHODIMP DeletePin(ULONG id) override {
    CAutoLock l(&lock_);
    if (id > kTransportPin || !pins_[id]) return E_INVALIDARG;
    // A connected pin is still referenced by its partner, so it must be disconnected before it can
    // go.
    if (pins_[id]->IsConnected()) return VFW_E_ALREADY_CONNECTED;
    pins_[id].reset();
    // The topology needs both pins. GetControlNode fails until the pin is created and
    // CreateTopology called again, but nodes already handed out go on working.
    topology_ = false;
    IncrementPinVersion();
    return S_OK;
  }
  STDMETHODIMP SetMediaType(ULONG id, AM_MEDIA_TYPE* mt) override {
    CAutoLock l(&lock_);
    if (!mt) return E_POINTER;
    // The type is not stored; the call confirms that the pin exists, and what may connect is left
    // to the pin's own CheckMediaType.
    return id <= kTransportPin && pins_[id] ? S_OK : E_INVALIDARG;
  }
  STDMETHODIMP SetMedium(ULONG id, REGPINMEDIUM* medium) override {
    CAutoLock l(&lock_);
    if (!medium) return E_POINTER;
    return id <= kTransportPin && pins_[id] ? S_OK : E_INVALIDARG;
  }
  STDMETHODIMP CreateTopology(ULONG in, ULONG out) override {
    CAutoLock l(&lock_);
    // There is one possible path, antenna to transport, and both pins must exist, so CreatePin for
    // the transport pin has to come before this.
    if (in != kAntennaPin || out != kTransportPin || !pins_[in] || !pins_[out]) return E_INVALIDARG;
    topology_ = true;
    return S_OK;
  }
  STDMETHODIMP GetControlNode(ULONG in, ULONG out, ULONG nodeType, IUnknown** node) override {
    if (!node) return E_POINTER;
    *node = nullptr;
    {
      CAutoLock l(&lock_);
      // Without a completed CreateTopology there is no node to be had, whatever the node type.
      if (!topology_ || in != kAntennaPin || out != kTransportPin) return E_FAIL;
    }
    if (nodeType > kDemodNode) return E_INVALIDARG;
    // Each call makes a new node object. They all work on the filter's one set of values, so what
    // is put through one can be read and committed through another.
    auto* n = new CTunerNode(this, static_cast<NodeType>(nodeType));
    n->NonDelegatingAddRef();
    // The caller gets plain IUnknown and asks it for the control interfaces. If the query fails,
    // the release below destroys the node.
    HRESULT hr = n->NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(node));
    n->NonDelegatingRelease();
    return hr;
  }

  // IBDA_DeviceControl: values are collected after StartChanges and tune on CommitChanges.
  STDMETHODIMP StartChanges() override {
    CAutoLock l(&lock_);
    // Sets the flag and leaves the collected values alone, so a retune that changes just the
    // frequency keeps the polarisation and symbol rate of the last one.
    changing_ = true;
    return S_OK;
  }
  STDMETHODIMP CheckChanges() override {
    CAutoLock l(&lock_);
    // The same test as in CommitChanges; the other values have no influence on it.
    return pending_.frequency != 0 && pending_.multiplier != 0 ? S_OK : E_INVALIDARG;
  }
  STDMETHODIMP CommitChanges() override;
  STDMETHODIMP GetChangeState(ULONG* state) override {
    if (!state) return E_POINTER;
    CAutoLock l(&lock_);
    *state = changing_ ? BDA_CHANGES_PENDING : BDA_CHANGES_COMPLETE;
    return S_OK;
  }

  // IKsControl: the bandwidth property (id 3, 4 bytes) of the tuners that take it.
  STDMETHODIMP KsProperty(PKSPROPERTY p, ULONG length, LPVOID data, ULONG dataLength, ULONG* returned) override {
    if (returned) *returned = 0;
    if (!p || length < sizeof(KSPROPERTY)) return E_INVALIDARG;
    if (p->Set != kBandwidthPropertySet) return E_PROP_SET_UNSUPPORTED;
    if (p->Id != 3) return E_PROP_ID_UNSUPPORTED;
    if (!data || dataLength < 4) return E_INVALIDARG;
    CAutoLock l(&lock_);
    // Tested before the get flag, so a request carrying both is a write. The value is just stored
    // and takes effect with the next CommitChanges.
    if (p->Flags & KSPROPERTY_TYPE_SET) {
      std::memcpy(&pending_.ksRate, data, 4);
      return S_OK;
    }
    if (p->Flags & KSPROPERTY_TYPE_GET) {
      std::memcpy(data, &pending_.ksRate, 4);
      if (returned) *returned = 4;
      return S_OK;
    }
    return E_INVALIDARG;
  }
  STDMETHODIMP KsMethod(PKSMETHOD, ULONG, LPVOID, ULONG, ULONG*) override { return E_PROP_SET_UNSUPPORTED; }
  STDMETHODIMP KsEvent(PKSEVENT, ULONG, LPVOID, ULONG, ULONG*) override { return E_PROP_SET_UNSUPPORTED; }

  STDMETHODIMP_(int) ReceiverIndex() override { return state_->Index(); }
  STDMETHODIMP_(int) FrontEndIndex() override { return frontEnd_; }

  // A Path=linuxdvb receiver: its card tunes and answers the statistics.
  bool OnCard() const { return state_->Config().dvbAdapter >= 0; }
  // Nothing from a card that is gone; one found gone now is reported.
  DvbSignal CardSignal() {
    // Stays at its defaults if no tune has opened the card yet or the receiver is marked as
    // absent.
    DvbSignal s;
    {
      // The lock ends with this block, so the report below is made without holding it.
      CAutoLock l(&lock_);
      if (card_ && state_->Present()) s = card_->Signal();
    }
    if (s.gone) ReportReceiverGone(state_->Index());
    // The caller gets an empty signal from a card that has gone, not the last readings.
    return s.gone ? DvbSignal{} : s;
  }

  TuningValues& Pending() { return pending_; }
  CCritSec* TuningLock() { return &lock_; }
  ReceiverState& State() { return *state_; }
  int FrontEndNumber() const { return frontEnd_; }

 private:
  // The front end's own entry wins. Without one the family follows from the receiver's network
  // kind and device type, and if that gives nothing it is terrestrial.
  Family FrontEndFamily() const {
    const Receiver& r = state_->Config();
    if (frontEnd_ < static_cast<int>(r.frontEnds.size())) return r.frontEnds[frontEnd_].family;
    return FamilyOfDevice(r.networkKind, r.deviceType).value_or(Family::Terrestrial);
  }
  int FrontEndKind() const {
    const Receiver& r = state_->Config();
    // A front end with kind 0 has none of its own and takes the receiver's.
    if (frontEnd_ < static_cast<int>(r.frontEnds.size()) && r.frontEnds[frontEnd_].networkKind)
      return r.frontEnds[frontEnd_].networkKind;
    return r.networkKind;
  }
  GUID DemodulatorFunction() const {
    switch (FrontEndFamily()) {
      case Family::Satellite: return KSNODE_BDA_QPSK_DEMODULATOR;
      case Family::Cable:
      case Family::OpenCable: return KSNODE_BDA_QAM_DEMODULATOR;
      case Family::Terrestrial: break;
    }
    const int kind = FrontEndKind();
    // TuneCard sets its atsc flag for the same three kinds; change both together, or the node
    // shown and the tune sent would disagree.
    return kind == 37 || kind == 38 || kind == 40 ? KSNODE_BDA_8VSB_DEMODULATOR : KSNODE_BDA_COFDM_DEMODULATOR;
  }

  // Declared ahead of the pins, which hold its address: members are destroyed in reverse order, so
  // the lock outlives them.
  CCritSec lock_;
  std::shared_ptr<ReceiverState> state_;
  int frontEnd_;
  // Indexed by PinType; an empty slot means the pin does not exist at present.
  std::unique_ptr<CBasePin> pins_[2];
  bool topology_ = false;
  bool changing_ = false;
  // Kept after a commit, as the starting point of the next change.
  TuningValues pending_;
  std::shared_ptr<LinuxDvbFrontEnd> card_;  // opened on the first tune

  // Atomic because CommitToCard works on it after TuneCard has released the lock.
  std::atomic<int> lastCardError_{0};  // logged once until the card answers again

  HRESULT CommitToCard(const TuningValues& v, int64_t kHz, Family family);
  int TuneCard(const TuningValues& v, int64_t kHz, Family family);  // 0 or a negative errno
};

// The card gets the tune as the simulated tuner would take it; a device that
// is missing, gone or held by another program fails the commit.
HRESULT CTunerFilter::CommitToCard(const TuningValues& v, int64_t kHz, Family family) {
  // Takes and releases lock_ inside, so the report and the log line below are made without it.
  const int code = TuneCard(v, kHz, family);
  if (code == -ENODEV) ReportReceiverGone(state_->Index());
  // Exchange stores the new code and returns the old one, so -16 twice in a row is logged once.
  // After a successful tune has set it back to 0, the next -16 is logged again.
  if (code < 0 && code != lastCardError_.exchange(code))
    OutputDebugStringA(("DVB card of receiver " + std::to_string(state_->Index() + 1) + " (" + state_->Config().name +
                        "): " + std::strerror(-code))
                           .c_str());
  if (code == 0) lastCardError_ = 0;
  return CardResult(code);
}

int CTunerFilter::TuneCard(const TuningValues& v, int64_t kHz, Family family) {
  const Receiver& r = state_->Config();
  CAutoLock l(&lock_);
  // A receiver marked as absent fails here before any device is opened.
  if (!state_->Present()) return -ENODEV;
  if (card_ && card_->Gone()) card_.reset();  // unplugged and back: the new device
  if (!card_) {
    int code = 0;
    // Done under the lock, so two commits at once cannot both open the device. On failure card_
    // stays empty and the next commit tries again.
    card_ = ReceiverCard(r, frontEnd_, &code);
    if (!card_) return code;
  }
  DvbTuneParameters p;
  p.family = family;
  p.frequencyKHz = kHz;
  const int kind = FrontEndKind();
  p.atsc = kind == 37 || kind == 38 || kind == 40;
  // Stays empty except for a satellite tune with a switch port from 1 to 4.
  std::vector<std::vector<uint8_t>> diseqc;
  if (family == Family::Satellite) {
    const LnbSetup lnb = state_->Lnb();
    p.symbolRateKsps = static_cast<int>(v.symbolRate);
    // 8PSK selects second-generation satellite; any other modulation, unset included, is tuned as
    // first generation.
    p.secondGeneration = v.modulation == BDA_MOD_8PSK;
    p.satellite.lnb = lnb.lnb;
    p.satellite.toneMode = lnb.toneMode;
    p.satellite.polarisation = v.polarity == BDA_POLARISATION_LINEAR_V ? drivers::Polarisation::Vertical
                                                                        : drivers::Polarisation::Horizontal;
    p.lnbPower = lnb.power;
    p.toneBurst = lnb.toneSelector == 2 ? 2 : 0;
    if (lnb.diseqcPort >= 1 && lnb.diseqcPort <= 4) {
      // A copy that carries the frequency, made to ask Air::ToneOn which LNB band applies; the
      // switch message needs the band as well as the polarisation.
      SatelliteRequest probe = p.satellite;
      probe.frequencyKHz = kHz;
      diseqc.push_back(DiseqcCommittedSwitch(lnb.diseqcPort, p.satellite.polarisation == drivers::Polarisation::Horizontal,
                                             Air::ToneOn(probe)));
    }
  } else if (family == Family::Terrestrial) {
    // The property set through IKsControl wins over the standard bandwidth value.
    const ULONG bw = v.ksRate ? v.ksRate : v.bandwidth;
    // Just 6, 7 and 8 are passed on, as whole MHz. A value of 8000 gives 0, no stated bandwidth.
    p.bandwidthMHz = bw >= 6 && bw <= 8 ? static_cast<int>(bw) : 0;
  } else {
    p.symbolRateKsps = static_cast<int>(v.symbolRate);
    p.qam = QamOf(v.modulation);
  }
  // Runs with lock_ held, so puts on the nodes and reads of the card's signal wait until the call
  // returns.
  return card_->Tune(p, diseqc);
}

STDMETHODIMP CTunerFilter::CommitChanges() {
  TuningValues v;
  {
    CAutoLock l(&lock_);
    // Refused values leave changing_ set, so the change still counts as pending and can be
    // completed.
    if (pending_.frequency == 0 || pending_.multiplier == 0) return E_INVALIDARG;
    // From here the change is reported as complete, even if the card then fails the tune.
    changing_ = false;
    // The tune works on this copy, so puts that arrive after the lock is released belong to the
    // next commit.
    v = pending_;
  }
  const Receiver& r = state_->Config();
  // Has to come before the tune, because the receiver's Tune and TuneSatellite are not told the
  // front end.
  state_->SelectFrontEnd(frontEnd_);
  // 474000 with multiplier 1000 and 474 with 1000000 both give 474000 kHz. The product is formed
  // in 64 bits: 11747000 times 1000 would not fit into 32.
  int64_t kHz = static_cast<int64_t>(v.frequency) * v.multiplier / 1000;
  // These tuners are told a frequency 1750 kHz below the channel's centre (a
  // card given their row too). A second front end has a device row of its
  // own, which is no USB tuner's.
  const bool usb = frontEnd_ == 0 && IsUsbTuner(r.match);
  // Told 472250 kHz, the tune goes to 474000.
  if (usb) kHz += 1750;
  // Checked after the frequency is worked out, so card and simulated receiver get the same kHz.
  // What follows is for the simulated receiver.
  if (OnCard()) return CommitToCard(v, kHz, FrontEndFamily());
  const Family family = FrontEndFamily();
  if (family == Family::Satellite) {
    LnbSetup lnb = state_->Lnb();
    // One of the two oscillator values is enough to replace all three settings. 9750000, 10600000
    // and 11700000 kHz become 9750, 10600 and 11700 MHz, and they stay in the receiver for later
    // tunes.
    if (v.lnbLowKHz || v.lnbHighKHz) {
      lnb.lnb.lowMHz = static_cast<int>(v.lnbLowKHz / 1000);
      lnb.lnb.highMHz = static_cast<int>(v.lnbHighKHz / 1000);
      lnb.lnb.switchMHz = static_cast<int>(v.lnbSwitchKHz / 1000);
      state_->SetLnb(lnb);
    }
    const ::Polarisation p = v.polarity;
    // A polarisation that was never set ends up as horizontal.
    const drivers::Polarisation pol = p == BDA_POLARISATION_LINEAR_V   ? drivers::Polarisation::Vertical
                                      : p == BDA_POLARISATION_CIRCULAR_L ? drivers::Polarisation::Left
                                      : p == BDA_POLARISATION_CIRCULAR_R ? drivers::Polarisation::Right
                                                                         : drivers::Polarisation::Horizontal;
    // A DiSEqC 1.0 switch gets its port with the band and polarisation of the tune.
    if (lnb.diseqcPort >= 1 && lnb.diseqcPort <= 4) {
      // Built to find the LNB band of this frequency; it uses the oscillator values just taken
      // over, so it must come after them.
      SatelliteRequest probe;
      probe.frequencyKHz = kHz;
      probe.lnb = lnb.lnb;
      probe.toneMode = lnb.toneMode;
      // The switch message knows two polarisations, so circular left goes with horizontal and
      // circular right with vertical.
      const bool horizontal = pol == drivers::Polarisation::Horizontal || pol == drivers::Polarisation::Left;
      auto msg = DiseqcCommittedSwitch(lnb.diseqcPort, horizontal, Air::ToneOn(probe));
      // Sent ahead of the tune, in the order a real switch needs: first the path to the dish, then
      // the search for the carrier.
      state_->SendDiseqc(msg.data(), msg.size());
    }
    state_->TuneSatellite(kHz, static_cast<int>(v.symbolRate), pol);
    // Says that the tune was passed on, not that a signal was found; the statistics interfaces
    // tell that.
    return S_OK;
  }
  TuneRequest req;
  req.frequencyKHz = kHz;
  if (family == Family::Terrestrial) {
    const ULONG bw = v.ksRate ? v.ksRate : v.bandwidth;
    // A USB tuner's request carries 0 whatever was set; for the others 6, 7 and 8 pass.
    req.bandwidthMHz = !usb && bw >= 6 && bw <= 8 ? static_cast<int>(bw) : 0;
  } else {
    // For a USB tuner the symbol rate is likewise left at 0, while the modulation is still passed
    // on.
    req.symbolRateKsps = usb ? 0 : static_cast<int>(v.symbolRate);
    req.qam = QamOf(v.modulation);
  }
  state_->Tune(family, req);
  return S_OK;
}

CTunerNode::CTunerNode(CTunerFilter* filter, NodeType type) : CUnknown("BDA node", nullptr), filter_(filter), type_(type) {
  // The node reaches into the filter for values and lock, so it keeps the filter alive for as long
  // as it is held itself.
  filter_->AddRef();
}

CTunerNode::~CTunerNode() { filter_->Release(); }

STDMETHODIMP CTunerNode::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // An interface of the other node type falls through to the base class and is refused. Of the two
  // nodes the RF node is the one that answers IBDA_DeviceControl.
  if (type_ == kRfNode) {
    if (riid == IID_IBDA_FrequencyFilter) return GetInterface(static_cast<IBDA_FrequencyFilter*>(this), ppv);
    if (riid == IID_IBDA_LNBInfo) return GetInterface(static_cast<IBDA_LNBInfo*>(this), ppv);
    if (riid == IID_IBDA_DeviceControl) return GetInterface(static_cast<IBDA_DeviceControl*>(this), ppv);
  } else if (riid == IID_IBDA_DigitalDemodulator) {
    return GetInterface(static_cast<IBDA_DigitalDemodulator*>(this), ppv);
  }
  if (riid == IID_IBDA_SignalStatistics) return GetInterface(static_cast<IBDA_SignalStatistics*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

TuningValues& CTunerNode::Values() { return filter_->Pending(); }
CCritSec* CTunerNode::Lock() { return filter_->TuningLock(); }

STDMETHODIMP CTunerNode::get_SignalStrength(LONG* v) {
  if (!v) return E_POINTER;
  // A card that has gone reads as an empty signal with S_OK, not as an error, and asking is also
  // how its absence can be noticed and reported.
  if (filter_->OnCard()) {
    *v = filter_->CardSignal().strength;
    return S_OK;
  }
  *v = filter_->State().StrengthNow();
  return S_OK;
}

STDMETHODIMP CTunerNode::get_SignalQuality(LONG* v) {
  if (!v) return E_POINTER;
  if (filter_->OnCard()) {
    *v = filter_->CardSignal().quality;
    return S_OK;
  }
  *v = filter_->State().QualityNow();
  return S_OK;
}

// For a simulated receiver the tuned signal counts as present only while the tuner has power; a
// card gives its own answer.
STDMETHODIMP CTunerNode::get_SignalPresent(BOOLEAN* v) {
  if (!v) return E_POINTER;
  if (filter_->OnCard()) {
    *v = filter_->CardSignal().present;
    return S_OK;
  }
  *v = filter_->State().Tuned().signal.present && filter_->State().TunerPower();
  return S_OK;
}

STDMETHODIMP CTunerNode::get_SignalLocked(BOOLEAN* v) {
  if (!v) return E_POINTER;
  if (filter_->OnCard()) {
    *v = filter_->CardSignal().locked;
    return S_OK;
  }
  *v = filter_->State().LockedNow();
  return S_OK;
}

STDMETHODIMP CTunerNode::StartChanges() { return filter_->StartChanges(); }
STDMETHODIMP CTunerNode::CheckChanges() { return filter_->CheckChanges(); }
// Commits the whole filter, including values that were set through the demodulator node.
STDMETHODIMP CTunerNode::CommitChanges() { return filter_->CommitChanges(); }
STDMETHODIMP CTunerNode::GetChangeState(ULONG* s) { return filter_->GetChangeState(s); }

// Gives a new object to its caller. The temporary reference makes a failed query destroy the
// object, while a successful one leaves the caller's reference as the sole owner.
template <class T>
HRESULT Hand(T* obj, REFIID riid, void** ppv) {
  obj->NonDelegatingAddRef();
  HRESULT hr = obj->NonDelegatingQueryInterface(riid, ppv);
  obj->NonDelegatingRelease();
  return hr;
}

}  // namespace

HRESULT CreateBdaTunerFilter(int receiverIndex, int frontEnd, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto state = ReceiverState::Of(receiverIndex);
  if (!state) return E_INVALIDARG;
  // A receiver with an empty front-end list still has one front end, number 0, described by the
  // receiver's own settings.
  const int frontEnds = std::max<int>(1, static_cast<int>(state->Config().frontEnds.size()));
  if (frontEnd < 0 || frontEnd >= frontEnds) return E_INVALIDARG;
  return Hand(new CTunerFilter(std::move(state), frontEnd), riid, ppv);
}

// Works on pins that answer IReceiverIdentity, the antenna input and the transport outputs. A null
// pin or one without the interface, such as the receiver filter's input, gives -1.
int ReceiverIndexOfPin(IPin* pin) {
  if (!pin) return -1;
  IReceiverIdentity* id = nullptr;
  if (FAILED(pin->QueryInterface(IID_IReceiverIdentity, reinterpret_cast<void**>(&id)))) return -1;
  int index = id->ReceiverIndex();
  id->Release();
  return index;
}

}  // namespace drivers
