// The built-in tuning-space, tune-request and locator classes: plain holders
// of the values a network provider reads.
#include <string>

#include "bda/tuner.h"
#include "com/cunknown.h"
#include "com/objbase.h"

namespace {

// The dispatch slots: these objects are used through their own interfaces only.
#define SARN_NO_DISPATCH                                                                              \
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {                                                  \
    if (n) *n = 0;                                                                                   \
    return S_OK;                                                                                     \
  }                                                                                                  \
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }                   \
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }  \
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { \
    return E_NOTIMPL;                                                                                \
  }

// Makes a getter and setter pair over one field. The getter refuses a null pointer, and the setter
// stores whatever it is given with no range check. It copies plain values and touches no reference
// counts, so interface pointers and strings have hand-written accessors instead.
#define SARN_PROP(Name, Type, field)                                      \
  STDMETHODIMP get_##Name(Type* v) override {                             \
    if (!v) return E_POINTER;                                             \
    *v = field;                                                           \
    return S_OK;                                                          \
  }                                                                       \
  STDMETHODIMP put_##Name(Type v) override {                              \
    field = v;                                                            \
    return S_OK;                                                          \
  }

// Hands out a fresh BSTR that the caller must free with SysFreeString. An empty string still gives
// a non-null, zero-length BSTR and S_OK, so a null result means the allocation failed.
HRESULT CopyBstr(const std::wstring& s, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(s.c_str());
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Gives a new object to the caller through the interface asked for. The temporary reference keeps
// the object alive during the query: on success the caller's reference is the one left (0, 1, 2,
// then 1), and on failure the release drops the last one and destroys the object. Callers
// therefore pass a bare new object and never delete it.
template <class T>
HRESULT Hand(T* obj, REFIID riid, void** ppv) {
  obj->NonDelegatingAddRef();
  HRESULT hr = obj->NonDelegatingQueryInterface(riid, ppv);
  obj->NonDelegatingRelease();
  return hr;
}

// The values of all three locator kinds in one block, so Clone can copy them in one step. Numbers
// start at -1 and enums at their NOT_SET value to mark what was never set; the two VARIANT_BOOL
// fields have no such mark and start as false.
struct LocatorValues {
  LONG frequency = -1, symbolRate = -1, bandwidth = -1;
  FECMethod innerFec = BDA_FEC_METHOD_NOT_SET, outerFec = BDA_FEC_METHOD_NOT_SET, lpInnerFec = BDA_FEC_METHOD_NOT_SET;
  BinaryConvolutionCodeRate innerRate = BDA_BCC_RATE_NOT_SET, outerRate = BDA_BCC_RATE_NOT_SET,
                            lpInnerRate = BDA_BCC_RATE_NOT_SET;
  ModulationType modulation = BDA_MOD_NOT_SET;
  HierarchyAlpha alpha = BDA_HALPHA_NOT_SET;
  GuardInterval guard = BDA_GUARD_NOT_SET;
  TransmissionMode mode = BDA_XMIT_MODE_NOT_SET;
  VARIANT_BOOL otherFrequency = VARIANT_FALSE, west = VARIANT_FALSE;
  Polarisation polarisation = BDA_POLARISATION_NOT_SET;
  LONG orbital = -1, azimuth = -1, elevation = -1;
};

enum class LocatorKind { T, S, C };

// One class for the three locators; each answers only its own interface.
class CLocator final : public CUnknown, public IDVBTLocator, public IDVBSLocator, public IDVBCLocator {
 public:
  CLocator(LocatorKind kind, const LocatorValues& v) : CUnknown("Locator", nullptr), kind_(kind), v_(v) {}
  DECLARE_IUNKNOWN
  SARN_NO_DISPATCH
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The common interfaces are answered for every kind, while the specific ones also need the
    // matching kind_. The class inherits all three, so without that test a terrestrial locator
    // would also pass as a satellite or cable one.
    if (riid == IID_ILocator || riid == IID_IDispatch) return GetInterface(Primary(), ppv);
    if (riid == IID_IDVBTLocator && kind_ == LocatorKind::T) return GetInterface(static_cast<IDVBTLocator*>(this), ppv);
    if (riid == IID_IDVBSLocator && kind_ == LocatorKind::S) return GetInterface(static_cast<IDVBSLocator*>(this), ppv);
    if (riid == IID_IDVBCLocator && kind_ == LocatorKind::C) return GetInterface(static_cast<IDVBCLocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  // Each override fills the slot of that name in every base that declares it, so a value set
  // through one interface pointer is read back through another. Values foreign to the kind have
  // storage too, but no interface the object answers leads to them.
  SARN_PROP(CarrierFrequency, LONG, v_.frequency)
  SARN_PROP(InnerFEC, FECMethod, v_.innerFec)
  SARN_PROP(InnerFECRate, BinaryConvolutionCodeRate, v_.innerRate)
  SARN_PROP(OuterFEC, FECMethod, v_.outerFec)
  SARN_PROP(OuterFECRate, BinaryConvolutionCodeRate, v_.outerRate)
  SARN_PROP(Modulation, ModulationType, v_.modulation)
  SARN_PROP(SymbolRate, LONG, v_.symbolRate)
  SARN_PROP(Bandwidth, LONG, v_.bandwidth)
  SARN_PROP(LPInnerFEC, FECMethod, v_.lpInnerFec)
  SARN_PROP(LPInnerFECRate, BinaryConvolutionCodeRate, v_.lpInnerRate)
  SARN_PROP(HAlpha, HierarchyAlpha, v_.alpha)
  SARN_PROP(Guard, GuardInterval, v_.guard)
  SARN_PROP(Mode, TransmissionMode, v_.mode)
  SARN_PROP(OtherFrequencyInUse, VARIANT_BOOL, v_.otherFrequency)
  SARN_PROP(SignalPolarisation, Polarisation, v_.polarisation)
  SARN_PROP(WestPosition, VARIANT_BOOL, v_.west)
  SARN_PROP(OrbitalPosition, LONG, v_.orbital)
  SARN_PROP(Azimuth, LONG, v_.azimuth)
  SARN_PROP(Elevation, LONG, v_.elevation)
  STDMETHODIMP Clone(ILocator** copy) override {
    if (!copy) return E_POINTER;
    // The copy gets the same kind and its own LocatorValues, so later changes to either locator
    // don't reach the other.
    return Hand(new CLocator(kind_, v_), IID_ILocator, reinterpret_cast<void**>(copy));
  }

 private:
  // ILocator is reachable through three bases, so a direct cast would be ambiguous. Going through
  // the interface of the object's own kind picks one of them, and the same one each time.
  ILocator* Primary() {
    if (kind_ == LocatorKind::S) return static_cast<IDVBSLocator*>(this);
    if (kind_ == LocatorKind::C) return static_cast<IDVBCLocator*>(this);
    return static_cast<IDVBTLocator*>(this);
  }
  LocatorKind kind_;
  LocatorValues v_;
};

// A tune request owns one reference to its tuning space and one to its locator; either may be
// null. The three ids are plain values.
class CTuneRequest final : public CUnknown, public IDVBTuneRequest {
 public:
  // Takes its own references, so the caller still has to release the ones it passed in.
  CTuneRequest(ITuningSpace* space, ILocator* locator) : CUnknown("Tune Request", nullptr), space_(space), locator_(locator) {
    if (space_) space_->AddRef();
    if (locator_) locator_->AddRef();
  }
  ~CTuneRequest() override {
    if (space_) space_->Release();
    if (locator_) locator_->Release();
  }
  DECLARE_IUNKNOWN
  SARN_NO_DISPATCH
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ITuneRequest || riid == IID_IDVBTuneRequest || riid == IID_IDispatch)
      return GetInterface(static_cast<IDVBTuneRequest*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP get_TuningSpace(ITuningSpace** s) override {
    if (!s) return E_POINTER;
    *s = space_;
    if (space_) space_->AddRef();
    // A request without a tuning space returns S_FALSE and a null pointer, which SUCCEEDED() lets
    // through; callers must check the pointer. get_Locator returns S_OK even when it hands out
    // null.
    return space_ ? S_OK : S_FALSE;
  }
  STDMETHODIMP get_Components(IComponents**) override { return E_NOTIMPL; }
  // The copy shares the tuning space but gets its own locator, so retuning the copy leaves the
  // original alone. The locator is cloned first, so a failure there returns before a new request
  // exists.
  STDMETHODIMP Clone(ITuneRequest** copy) override {
    if (!copy) return E_POINTER;
    ILocator* loc = nullptr;
    if (locator_ && FAILED(locator_->Clone(&loc))) return E_OUTOFMEMORY;
    auto* r = new CTuneRequest(space_, loc);
    // The new request took its own reference in the constructor; this drops the one Clone handed
    // out, leaving the request as the sole owner.
    if (loc) loc->Release();
    r->onid_ = onid_, r->tsid_ = tsid_, r->sid_ = sid_;
    return Hand(r, IID_ITuneRequest, reinterpret_cast<void**>(copy));
  }
  STDMETHODIMP get_Locator(ILocator** l) override {
    if (!l) return E_POINTER;
    *l = locator_;
    if (locator_) locator_->AddRef();
    return S_OK;
  }
  STDMETHODIMP put_Locator(ILocator* l) override {
    // AddRef comes before Release in case the same locator is set again: with one reference held,
    // the count goes 1, 2, 1. The other order would reach 0 and destroy the object about to be
    // stored. A null argument just clears the locator.
    if (l) l->AddRef();
    if (locator_) locator_->Release();
    locator_ = l;
    return S_OK;
  }
  SARN_PROP(ONID, LONG, onid_)
  SARN_PROP(TSID, LONG, tsid_)
  SARN_PROP(SID, LONG, sid_)

 private:
  ITuningSpace* space_;
  ILocator* locator_;
  LONG onid_ = -1, tsid_ = -1, sid_ = -1;
};

// Serves both terrestrial and satellite spaces. It always derives from the satellite interface,
// and satellite_ decides whether callers can get at it.
class CTuningSpace final : public CUnknown, public IDVBSTuningSpace {
 public:
  CTuningSpace(REFCLSID clsid, bool satellite) : CUnknown("Tuning Space", nullptr), clsid_(clsid), satellite_(satellite) {
    // Only starting values: put_SystemType and the network type setters can change them later,
    // without affecting satellite_ or the interfaces answered.
    systemType_ = satellite ? DVB_Satellite : DVB_Terrestrial;
    networkType_ = satellite ? DVB_SATELLITE_TV_NETWORK_TYPE : DVB_TERRESTRIAL_TV_NETWORK_TYPE;
  }
  ~CTuningSpace() override {
    if (defaultLocator_) defaultLocator_->Release();
  }
  DECLARE_IUNKNOWN
  SARN_NO_DISPATCH
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ITuningSpace || riid == IID_IDVBTuningSpace || riid == IID_IDVBTuningSpace2 ||
        riid == IID_IDispatch || (satellite_ && riid == IID_IDVBSTuningSpace))
      return GetInterface(static_cast<IDVBSTuningSpace*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP get_UniqueName(BSTR* n) override { return CopyBstr(uniqueName_, n); }
  // A null BSTR is a valid empty string and is stored as L"", since assigning a null pointer to a
  // wstring is undefined. The other string setters here do the same.
  STDMETHODIMP put_UniqueName(BSTR n) override { uniqueName_ = n ? n : L""; return S_OK; }
  STDMETHODIMP get_FriendlyName(BSTR* n) override { return CopyBstr(friendlyName_, n); }
  STDMETHODIMP put_FriendlyName(BSTR n) override { friendlyName_ = n ? n : L""; return S_OK; }
  STDMETHODIMP get_CLSID(BSTR* c) override { return GuidText(clsid_, c); }
  STDMETHODIMP get_NetworkType(BSTR* t) override { return GuidText(networkType_, t); }
  STDMETHODIMP put_NetworkType(BSTR t) override {
    GUID g;
    // Parses into a local first, so bad text returns E_INVALIDARG and leaves the stored network
    // type as it was.
    if (!t || FAILED(CLSIDFromString(t, &g))) return E_INVALIDARG;
    networkType_ = g;
    return S_OK;
  }
  STDMETHODIMP get__NetworkType(GUID* t) override {
    if (!t) return E_POINTER;
    *t = networkType_;
    return S_OK;
  }
  STDMETHODIMP put__NetworkType(REFCLSID t) override { networkType_ = t; return S_OK; }
  STDMETHODIMP CreateTuneRequest(ITuneRequest** r) override {
    if (!r) return E_POINTER;
    // The request holds a reference to this space, so the space lives at least as long as its
    // requests. The space keeps no pointer back, so no reference cycle forms.
    return Hand(new CTuneRequest(this, nullptr), IID_ITuneRequest, reinterpret_cast<void**>(r));
  }
  STDMETHODIMP EnumCategoryGUIDs(IEnumGUID**) override { return E_NOTIMPL; }
  STDMETHODIMP EnumDeviceMonikers(IEnumMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP get_DefaultPreferredComponentTypes(IComponentTypes**) override { return E_NOTIMPL; }
  STDMETHODIMP put_DefaultPreferredComponentTypes(IComponentTypes*) override { return E_NOTIMPL; }
  STDMETHODIMP get_FrequencyMapping(BSTR* m) override { return CopyBstr(frequencyMapping_, m); }
  STDMETHODIMP put_FrequencyMapping(BSTR m) override { frequencyMapping_ = m ? m : L""; return S_OK; }
  STDMETHODIMP get_DefaultLocator(ILocator** l) override {
    if (!l) return E_POINTER;
    *l = defaultLocator_;
    if (defaultLocator_) defaultLocator_->AddRef();
    return S_OK;
  }
  STDMETHODIMP put_DefaultLocator(ILocator* l) override {
    // Same order as in the tune request's put_Locator, for the same reason.
    if (l) l->AddRef();
    if (defaultLocator_) defaultLocator_->Release();
    defaultLocator_ = l;
    return S_OK;
  }
  STDMETHODIMP Clone(ITuningSpace** copy) override {
    if (!copy) return E_POINTER;
    // The constructor sets the class id, the kind and the defaults; the assignments then overwrite
    // what setters may have changed. A field added to this class must be added here too, or clones
    // fall back to its default.
    auto* s = new CTuningSpace(clsid_, satellite_);
    s->uniqueName_ = uniqueName_, s->friendlyName_ = friendlyName_, s->networkType_ = networkType_;
    s->systemType_ = systemType_, s->networkId_ = networkId_, s->low_ = low_, s->high_ = high_;
    s->switch_ = switch_, s->inputRange_ = inputRange_, s->inversion_ = inversion_;
    s->frequencyMapping_ = frequencyMapping_;
    // The default locator is cloned rather than shared. The reference written into the new space
    // belongs to it and is released by its destructor.
    if (defaultLocator_) defaultLocator_->Clone(&s->defaultLocator_);
    return Hand(s, IID_ITuningSpace, reinterpret_cast<void**>(copy));
  }
  SARN_PROP(SystemType, DVBSystemType, systemType_)
  SARN_PROP(NetworkID, LONG, networkId_)
  SARN_PROP(LowOscillator, LONG, low_)
  SARN_PROP(HighOscillator, LONG, high_)
  SARN_PROP(LNBSwitch, LONG, switch_)
  STDMETHODIMP get_InputRange(BSTR* r) override { return CopyBstr(inputRange_, r); }
  STDMETHODIMP put_InputRange(BSTR r) override { inputRange_ = r ? r : L""; return S_OK; }
  SARN_PROP(SpectralInversion, SpectralInversion, inversion_)

 private:
  static HRESULT GuidText(REFGUID g, BSTR* out) {
    if (!out) return E_POINTER;
    // The text form takes 38 characters (32 hex digits, 4 dashes, 2 braces) plus the terminator,
    // 39 in all, so 40 is enough.
    WCHAR buf[40];
    StringFromGUID2(g, buf, 40);
    *out = SysAllocString(buf);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  CLSID clsid_;
  bool satellite_;
  std::wstring uniqueName_, friendlyName_, frequencyMapping_, inputRange_;
  GUID networkType_;
  DVBSystemType systemType_;
  LONG networkId_ = -1, low_ = -1, high_ = -1, switch_ = -1;
  SpectralInversion inversion_ = BDA_SPECTRAL_INVERSION_NOT_SET;
  ILocator* defaultLocator_ = nullptr;
};

// Common part of the class factories. It takes a callable rather than an object so that nothing is
// built when aggregation is refused.
template <class Make>
HRESULT Create(LPUNKNOWN outer, REFIID riid, void** ppv, Make make) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return Hand(make(), riid, ppv);
}

HRESULT CreateTLocator(LPUNKNOWN o, REFIID r, void** p) {
  // The empty braces give a default LocatorValues, so a new locator starts with everything unset.
  return Create(o, r, p, [] { return new CLocator(LocatorKind::T, {}); });
}
HRESULT CreateSLocator(LPUNKNOWN o, REFIID r, void** p) {
  return Create(o, r, p, [] { return new CLocator(LocatorKind::S, {}); });
}
HRESULT CreateCLocator(LPUNKNOWN o, REFIID r, void** p) {
  return Create(o, r, p, [] { return new CLocator(LocatorKind::C, {}); });
}
HRESULT CreateTuneRequest(LPUNKNOWN o, REFIID r, void** p) {
  // Created by class id, a request has no space and no locator; the space can't be set afterwards,
  // so a request tied to one comes from CreateTuneRequest or from cloning such a request.
  return Create(o, r, p, [] { return new CTuneRequest(nullptr, nullptr); });
}
HRESULT CreateDvbSpace(LPUNKNOWN o, REFIID r, void** p) {
  return Create(o, r, p, [] { return new CTuningSpace(CLSID_DVBTuningSpace, false); });
}
HRESULT CreateDvbsSpace(LPUNKNOWN o, REFIID r, void** p) {
  return Create(o, r, p, [] { return new CTuningSpace(CLSID_DVBSTuningSpace, true); });
}

// Registers the six classes from the constructor of a namespace-scope object, during static
// initialisation. This works only if the linker keeps this object file.
struct Builtins {
  Builtins() {
    com::RegisterBuiltinClass(CLSID_DVBTLocator, CreateTLocator);
    com::RegisterBuiltinClass(CLSID_DVBSLocator, CreateSLocator);
    com::RegisterBuiltinClass(CLSID_DVBCLocator, CreateCLocator);
    com::RegisterBuiltinClass(CLSID_DVBTuneRequest, CreateTuneRequest);
    com::RegisterBuiltinClass(CLSID_DVBTuningSpace, CreateDvbSpace);
    com::RegisterBuiltinClass(CLSID_DVBSTuningSpace, CreateDvbsSpace);
  }
} g_builtins;

}  // namespace

// Pulled into every program that links the library (see CMakeLists).
extern "C" void sarn_bda_builtins() {}
