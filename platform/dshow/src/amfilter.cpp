/*
 * Supplies the default behaviour of filters and their pins: state changes, the connection
 * handshake, and enumeration of pins and media types. A filter passes each state change on to its
 * connected pins, under the lock it was given. Connect picks a type through AgreeMediaType and
 * TryMediaTypes, and AttemptConnection then settles it with the other pin's ReceiveConnection;
 * virtual hooks let derived pins check, prepare and undo each step. Pins count their references on
 * their filter, so holding a pin or an enumerator keeps the whole filter alive.
 */
#include "dshow/amfilter.h"

#include <cstring>
#include <cwchar>

#include "com/objbase.h"
#include "dshow/setup.h"
#include "dshow/wstr.h"

CBaseFilter::CBaseFilter(LPCSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid)
    : CUnknown(name, outer), m_clsid(clsid), m_pLock(lock) {}

CBaseFilter::CBaseFilter(LPCSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid, HRESULT*)
    : CBaseFilter(name, outer, lock, clsid) {}

CBaseFilter::~CBaseFilter() {
  if (m_pClock) m_pClock->Release();
}

namespace {

// IAMovieSetup of a filter: its references are the filter's.
class CMovieSetup final : public IAMovieSetup {
 public:
  // The count of this object starts at zero and the first reference comes from GetInterface. The
  // one reference on the filter is held for the object's whole life.
  explicit CMovieSetup(CBaseFilter* f) : filter_(f) { filter_->AddRef(); }
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IAMovieSetup) return GetInterface(this, ppv);
    // Everything else, IUnknown included, is answered by the filter, so a caller sees the filter's
    // identity and not this helper's.
    return filter_->QueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++ref_); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = --ref_;
    if (n == 0) {
      // The filter may go away with this call, which does no harm here because nothing below
      // touches it.
      filter_->Release();
      delete this;
    }
    return static_cast<ULONG>(n);
  }
  STDMETHODIMP Register() override {
    const AMOVIESETUP_FILTER* setup = filter_->GetSetupData();
    // A filter without setup data has nothing to register, and S_FALSE says so without counting as
    // a failure.
    return setup ? dshow::RegisterFilter(*setup, true) : S_FALSE;
  }
  STDMETHODIMP Unregister() override {
    const AMOVIESETUP_FILTER* setup = filter_->GetSetupData();
    return setup ? dshow::RegisterFilter(*setup, false) : S_FALSE;
  }

 private:
  CBaseFilter* filter_;
  std::atomic<LONG> ref_{0};
};

}  // namespace

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // IBaseFilter derives from the other two interfaces, so one pointer serves all three.
  if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
    return GetInterface(static_cast<IBaseFilter*>(this), ppv);
  if (riid == IID_IAMovieSetup) {
    // Tested before the helper is created, which would otherwise have no owner.
    if (!ppv) return E_POINTER;
    auto* setup = new (std::nothrow) CMovieSetup(this);
    if (!setup) return E_OUTOFMEMORY;
    return GetInterface(setup, ppv);
  }
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = m_clsid;
  return S_OK;
}

// Every connected pin is told to stop even when an earlier one fails. The filter ends up stopped
// in any case, and the first failure is what the caller gets.
STDMETHODIMP CBaseFilter::Stop() {
  CAutoLock l(m_pLock);
  HRESULT result = S_OK;
  if (m_State != State_Stopped) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Inactive();
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      }
    }
  }
  m_State = State_Stopped;
  return result;
}

STDMETHODIMP CBaseFilter::Pause() {
  CAutoLock l(m_pLock);
  // Pins are activated only on the way up from stopped. Coming from running, just the state
  // changes.
  if (m_State == State_Stopped) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Active();
        if (FAILED(hr)) return hr;
      }
    }
  }
  m_State = State_Paused;
  return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME start) {
  CAutoLock l(m_pLock);
  m_tStart = start;
  if (m_State == State_Stopped) {
    // A stopped filter passes through Pause first, so its pins are active before they are told to
    // run. The nested call takes the same lock again, which CCritSec allows.
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  // On a filter that is already running only the start time above is updated, and the pins are not
  // called again.
  if (m_State != State_Running) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Run(start);
        if (FAILED(hr)) return hr;
      }
    }
  }
  m_State = State_Running;
  return S_OK;
}

// The timeout is ignored, as the state changes of this class are over when their calls return.
STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = m_State;
  return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  CAutoLock l(m_pLock);
  // The new clock is referenced before the old one is released, so setting the same clock again
  // cannot destroy it in between.
  if (clock) clock->AddRef();
  if (m_pClock) m_pClock->Release();
  m_pClock = clock;
  return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  CAutoLock l(m_pLock);
  *clock = m_pClock;
  if (m_pClock) m_pClock->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) CEnumPins(this, nullptr);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The id is the pin's name, the same text that QueryId hands out. The pin found is returned with a
// reference.
STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  CAutoLock l(m_pLock);
  for (int i = 0, n = GetPinCount(); i < n; ++i) {
    CBasePin* p = GetPin(i);
    if (p && std::wcscmp(p->Name(), id) == 0) return GetInterface(static_cast<IPin*>(p), reinterpret_cast<void**>(pin));
  }
  *pin = nullptr;
  return VFW_E_NOT_FOUND;
}

// The caller must release pGraph when it is not null. A long name is cut to fit the array.
STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  dshow::CopyWide(info->achName, MAX_FILTER_NAME, m_pName.c_str());
  info->pGraph = m_pGraph;
  if (m_pGraph) m_pGraph->AddRef();
  return S_OK;
}

// A null graph means the filter leaves: the graph and sink pointers are cleared together, and
// NotifyEvent has nowhere to send to from then on. The graph pointer carries no reference, since
// graph and filter would otherwise keep each other alive.
STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  CAutoLock l(m_pLock);
  m_pGraph = graph;
  m_pSink = nullptr;
  if (graph) {
    IMediaEventSink* sink = nullptr;
    // Not kept referenced: the graph outlives its filters' membership.
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
      m_pSink = sink;
      sink->Release();
    }
  }
  m_pName = name ? name : L"";
  return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT CBaseFilter::NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
  IMediaEventSink* sink = m_pSink;
  if (!sink) return E_NOTIMPL;
  // For EC_COMPLETE the second parameter given by the caller is replaced by this filter, which
  // tells the graph who has finished.
  if (code == EC_COMPLETE) param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
  return sink->Notify(code, param1, param2);
}

HRESULT CBaseFilter::ReconnectPin(IPin* pin, const AM_MEDIA_TYPE*) {
  if (!m_pGraph) return E_NOINTERFACE;
  return m_pGraph->Reconnect(pin);
}

BOOL CBaseFilter::IsActive() {
  CAutoLock l(m_pLock);
  return m_State != State_Stopped;
}

BOOL CBaseFilter::IsStopped() { return m_State == State_Stopped; }

CBasePin::CBasePin(LPCSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT*, LPCWSTR name, PIN_DIRECTION dir)
    : CUnknown(objectName, nullptr), m_pName(name ? name : L""), m_dir(dir), m_pLock(lock), m_pFilter(filter) {}

CBasePin::~CBasePin() {
  if (m_Connected) m_Connected->Release();
}

// A pin lives as long as its filter: its references count there.
STDMETHODIMP_(ULONG) CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }
// The pin is not deleted when its users let go of it; this release can end the filter instead.
STDMETHODIMP_(ULONG) CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

STDMETHODIMP CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IPin) return GetInterface(static_cast<IPin*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBasePin::Connect(IPin* receive, const AM_MEDIA_TYPE* pmt) {
  if (!receive) return E_POINTER;
  CAutoLock l(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  // A change of connection needs a stopped filter unless the pin says it can reconnect while
  // active.
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  CMediaType partial;
  // A null type means any type will do. Otherwise it is a wish that may leave parts open, and
  // AgreeMediaType fills them in.
  if (pmt) partial = *pmt;
  return AgreeMediaType(receive, pmt ? &partial : nullptr);
}

HRESULT CBasePin::AgreeMediaType(IPin* receive, const CMediaType* pmt) {
  // A complete type leaves nothing to negotiate, so it gets a single attempt and its result is
  // final.
  if (pmt && !pmt->IsPartiallySpecified()) return AttemptConnection(receive, pmt);
  HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
  for (int round = 0; round < 2; ++round) {
    IEnumMediaTypes* types = nullptr;
    // Both pins' lists get a turn and the flag only picks the order. When it is set, round 0 uses
    // this pin's types and round 1 the other's; when it is clear, the comparison is false in round
    // 0 and true in round 1, which swaps them.
    bool mine = (round == 0) == static_cast<bool>(m_bTryMyTypesFirst);
    HRESULT hr = mine ? EnumMediaTypes(&types) : receive->EnumMediaTypes(&types);
    // A pin that cannot list its types does not end the search, since the other list may still
    // hold a match.
    if (FAILED(hr) || !types) continue;
    hr = TryMediaTypes(receive, pmt, types);
    types->Release();
    if (SUCCEEDED(hr)) return S_OK;
    // Keep the most telling failure: a real error beats "no acceptable type".
    if (hr != E_FAIL && hr != E_INVALIDARG && hr != VFW_E_TYPE_NOT_ACCEPTED && hr != VFW_E_NO_ACCEPTABLE_TYPES)
      failure = hr;
  }
  return failure;
}

HRESULT CBasePin::TryMediaTypes(IPin* receive, const CMediaType* partial, IEnumMediaTypes* types) {
  HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
  for (;;) {
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG fetched = 0;
    if (types->Next(1, &mt, &fetched) != S_OK || fetched != 1) break;
    // The type is copied and the enumerator's one freed at once, so that no way out of the loop
    // has to do it.
    CMediaType candidate(*mt);
    DeleteMediaType(mt);
    // Types that contradict the caller's wish are skipped without bothering the other pin.
    if (partial && !candidate.MatchesPartial(partial)) continue;
    HRESULT hr = AttemptConnection(receive, &candidate);
    if (SUCCEEDED(hr)) return hr;
    // Plain refusals are expected while trying a list. Any other error is remembered, the latest
    // one winning, and is reported if no type works.
    if (hr != E_FAIL && hr != E_INVALIDARG && hr != VFW_E_TYPE_NOT_ACCEPTED) failure = hr;
  }
  return failure;
}

// Expects the pin's lock to be held. Either both ends are connected on return, or this pin is back
// to unconnected and BreakConnect has undone whatever CheckConnect or later hooks set up.
HRESULT CBasePin::AttemptConnection(IPin* receive, const CMediaType* pmt) {
  HRESULT hr = CheckConnect(receive);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(pmt);
  if (hr == S_OK) {
    // The peer is recorded before SetMediaType and ReceiveConnection run, so that overridden hooks
    // and calls back from the other pin find it in place.
    m_Connected = receive;
    m_Connected->AddRef();
    hr = SetMediaType(pmt);
    if (SUCCEEDED(hr)) {
      hr = receive->ReceiveConnection(static_cast<IPin*>(this), pmt);
      if (SUCCEEDED(hr)) {
        hr = CompleteConnect(receive);
        if (SUCCEEDED(hr)) return hr;
        // The other pin already regards itself as connected, so it has to be told when the last
        // step fails on this side.
        receive->Disconnect();
      }
    }
  } else if (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) {
    // CheckMediaType accepts with S_OK only. S_FALSE is a success code and must become a real
    // failure, or TryMediaTypes would take the refused type for a connection.
    hr = VFW_E_TYPE_NOT_ACCEPTED;
  }
  if (m_Connected) {
    m_Connected->Release();
    m_Connected = nullptr;
  }
  BreakConnect();
  return hr;
}

// The receiving half of AttemptConnection, called by the connecting pin. It makes the same checks
// in the same order but never calls ReceiveConnection or Disconnect on the connector, which cleans
// up its own side from the result.
STDMETHODIMP CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) {
  if (!connector || !pmt) return E_POINTER;
  CAutoLock l(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(connector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  CMediaType mt(*pmt);
  hr = CheckMediaType(&mt);
  if (hr != S_OK) {
    BreakConnect();
    return (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  }
  m_Connected = connector;
  m_Connected->AddRef();
  hr = SetMediaType(&mt);
  if (SUCCEEDED(hr)) hr = CompleteConnect(connector);
  if (FAILED(hr)) {
    m_Connected->Release();
    m_Connected = nullptr;
    BreakConnect();
  }
  return hr;
}

STDMETHODIMP CBasePin::Disconnect() {
  CAutoLock l(m_pLock);
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  return DisconnectInternal();
}

// Undoes this end only; the peer needs a Disconnect of its own. BreakConnect runs while
// m_Connected is still set, so an override can reach the peer, and if it fails the connection
// stays.
HRESULT CBasePin::DisconnectInternal() {
  if (!m_Connected) return S_FALSE;
  HRESULT hr = BreakConnect();
  if (FAILED(hr)) return hr;
  m_Connected->Release();
  m_Connected = nullptr;
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  CAutoLock l(m_pLock);
  *pin = m_Connected;
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  m_Connected->AddRef();
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  CAutoLock l(m_pLock);
  if (!m_Connected) {
    // The structure is cleared so that a caller who frees it regardless of the result finds no
    // stray pointers.
    std::memset(mt, 0, sizeof *mt);
    return VFW_E_NOT_CONNECTED;
  }
  // The copy has its own format block, which the caller must free.
  return CopyMediaType(mt, &m_mt);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = m_pFilter;
  // The caller must release the filter it gets here.
  m_pFilter->AddRef();
  info->dir = m_dir;
  dshow::CopyWide(info->achName, MAX_PIN_NAME, m_pName.c_str());
  return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* dir) {
  if (!dir) return E_POINTER;
  *dir = m_dir;
  return S_OK;
}

// The text is task memory, to be freed by the caller with CoTaskMemFree.
STDMETHODIMP CBasePin::QueryId(LPWSTR* id) {
  if (!id) return E_POINTER;
  *id = dshow::TaskMemWide(m_pName.c_str());
  return *id ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  CMediaType mt(*pmt);
  HRESULT hr = CheckMediaType(&mt);
  // Each error from the check becomes S_FALSE, so the caller gets a plain yes or no.
  return FAILED(hr) ? S_FALSE : hr;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) CEnumMediaTypes(this, nullptr);
  return *out ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

STDMETHODIMP CBasePin::EndOfStream() { return S_OK; }

// The default only records the segment and passes nothing downstream.
STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  m_tStart = start;
  m_tStop = stop;
  m_dRate = rate;
  return S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* mt) { return m_mt.Set(*mt); }
HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION dir;
  HRESULT hr = pin->QueryDirection(&dir);
  if (FAILED(hr)) return hr;
  // An input can only meet an output, so equal directions are refused.
  return dir == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}
HRESULT CBasePin::BreakConnect() { return S_OK; }
HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }
// A pin that does not override this offers no types. The end of the list is a success code, so
// callers must compare with S_OK and not use SUCCEEDED.
HRESULT CBasePin::GetMediaType(int pos, CMediaType*) { return pos < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS; }

// Takes a snapshot of the pins. They are stored without references of their own, because the
// reference on the filter keeps them alive. A clone copies the snapshot and the position.
CEnumPins::CEnumPins(CBaseFilter* filter, const CEnumPins* copy) : filter_(filter) {
  filter_->AddRef();
  if (copy) {
    pins_ = copy->pins_;
    pos_ = copy->pos_;
  } else {
    for (int i = 0, n = filter->GetPinCount(); i < n; ++i)
      if (CBasePin* p = filter->GetPin(i)) pins_.push_back(static_cast<IPin*>(p));
  }
}

CEnumPins::~CEnumPins() { filter_->Release(); }

STDMETHODIMP CEnumPins::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumPins) return GetInterface(this, ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CEnumPins::AddRef() { return static_cast<ULONG>(++ref_); }
STDMETHODIMP_(ULONG) CEnumPins::Release() {
  LONG n = --ref_;
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

STDMETHODIMP CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (!pins) return E_POINTER;
  // A changed pin count makes the snapshot stale, and Next keeps failing until Reset takes a new
  // one.
  if (filter_->GetPinCount() != static_cast<int>(pins_.size())) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG n = 0;
  while (n < count && pos_ < pins_.size()) {
    pins[n] = pins_[pos_++];
    pins[n]->AddRef();
    ++n;
  }
  if (fetched) *fetched = n;
  // S_FALSE means fewer than asked: with three pins and a count of 2, the first call gives two and
  // S_OK, the second gives one and S_FALSE.
  return n == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG count) {
  // Skipping is all or nothing. Landing exactly on the end is still fine, while going past it
  // leaves the position where it was.
  if (pos_ + count > pins_.size()) return S_FALSE;
  pos_ += count;
  return S_OK;
}

STDMETHODIMP CEnumPins::Reset() {
  pins_.clear();
  for (int i = 0, n = filter_->GetPinCount(); i < n; ++i)
    if (CBasePin* p = filter_->GetPin(i)) pins_.push_back(static_cast<IPin*>(p));
  pos_ = 0;
  return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) CEnumPins(filter_, this);
  return *out ? S_OK : E_OUTOFMEMORY;
}

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, const CEnumMediaTypes* copy) : pin_(pin) {
  pin_->AddRef();
  if (copy) pos_ = copy->pos_;
}

CEnumMediaTypes::~CEnumMediaTypes() { pin_->Release(); }

STDMETHODIMP CEnumMediaTypes::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumMediaTypes) return GetInterface(this, ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CEnumMediaTypes::AddRef() { return static_cast<ULONG>(++ref_); }
STDMETHODIMP_(ULONG) CEnumMediaTypes::Release() {
  LONG n = --ref_;
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

STDMETHODIMP CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (!types) return E_POINTER;
  ULONG n = 0;
  while (n < count) {
    CMediaType mt;
    // The pin is asked afresh for each position, so unlike CEnumPins there is no snapshot, and a
    // pin whose types change shows the new ones at once.
    if (pin_->GetMediaType(pos_, &mt) != S_OK) break;
    ++pos_;
    types[n] = CreateMediaType(&mt);
    if (!types[n]) break;
    ++n;
  }
  if (fetched) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Skip(ULONG count) {
  pos_ += static_cast<int>(count);
  CMediaType mt;
  // The last type skipped is the one that must exist. With three types, Skip(3) from the start
  // tests position 2 and succeeds, while Skip(4) tests position 3 and gives S_FALSE. The position
  // has moved in both cases.
  return pin_->GetMediaType(pos_ - 1, &mt) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Reset() {
  pos_ = 0;
  return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) CEnumMediaTypes(pin_, this);
  return *out ? S_OK : E_OUTOFMEMORY;
}
