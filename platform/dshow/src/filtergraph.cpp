/*
 * Keeps a set of DirectShow filters as one graph: it connects their pins, puts in registered
 * filters where a direct link fails, and takes them through stop, pause and run. Rendering
 * recurses through RenderPin, ConnectToFreeInput and RenderOutputs, one filter further downstream
 * each time, and undoes attempts that fail. Rendering, Connect and state changes share a lock that
 * its thread may take again, while the filter list and the event queue have locks of their own.
 * State changes and seeking walk a referenced snapshot of the filters, downstream ones first. A
 * static object at the end registers the classes.
 */
#include "filtergraph.h"

#include "renderers.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <functional>
#include <set>

#include "com/objbase.h"
#include "dshow/amalloc.h"
#include "dshow/asyncrdr.h"
#include "dshow/mtype.h"
#include "dshow/setup.h"
#include "dshow/wstr.h"
#include "win32/handle.h"
#include "win32/message.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace dshow {

namespace {

// Bounds the recursion. RenderPin works at depths 0 to 5, so at most six links in a row.
// ConnectVia puts in a filter at depths 0 to 4 and at depth 5 only tries the direct link, so at
// most five filters come between two pins.
const int kMaxDepth = 5;

// Walks a fixed list of filters, so changes to the graph after its creation do not show. It holds
// one reference to each filter until it is destroyed.
class CEnumFilters final : public IEnumFilters {
 public:
  // Takes over the references the caller holds on the filters; it adds none.
  explicit CEnumFilters(std::vector<IBaseFilter*> f) : filters_(std::move(f)) {}
  ~CEnumFilters() {
    for (auto* f : filters_) f->Release();
  }
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumFilters) return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++ref_); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = --ref_;
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  STDMETHODIMP Next(ULONG count, IBaseFilter** out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG n = 0;
    while (n < count && pos_ < filters_.size()) {
      out[n] = filters_[pos_++];
      out[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    // S_FALSE tells the caller that fewer than count were left; those that were are still handed
    // out, each with a reference for the caller.
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    // A skip past the end does not move at all: with three filters and pos_ at 2, Skip(2) returns
    // S_FALSE and leaves pos_ at 2.
    if (pos_ + count > filters_.size()) return S_FALSE;
    pos_ += count;
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    pos_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumFilters** out) override {
    if (!out) return E_POINTER;
    // The copy's destructor releases every filter too, so it needs references of its own.
    for (auto* f : filters_) f->AddRef();
    auto* e = new (std::nothrow) CEnumFilters(filters_);
    if (!e) return E_OUTOFMEMORY;
    e->pos_ = pos_;
    *out = e;
    return S_OK;
  }

 private:
  // Starts at one, the creator's reference, so EnumFilters and Clone hand the new object out
  // without AddRef.
  std::atomic<LONG> ref_{1};
  std::vector<IBaseFilter*> filters_;
  size_t pos_ = 0;
};

// The pins of a filter, referenced.
std::vector<IPin*> Pins(IBaseFilter* f) {
  std::vector<IPin*> pins;
  IEnumPins* e = nullptr;
  // A filter that cannot list its pins is treated as having none.
  if (FAILED(f->EnumPins(&e)) || !e) return pins;
  IPin* p = nullptr;
  while (e->Next(1, &p, nullptr) == S_OK) pins.push_back(p);
  e->Release();
  return pins;
}

void ReleaseAll(std::vector<IPin*>& pins) {
  for (auto* p : pins) p->Release();
  pins.clear();
}

PIN_DIRECTION Direction(IPin* p) {
  // A pin that does not answer counts as an input, so it is never picked as an output to render.
  PIN_DIRECTION d = PINDIR_INPUT;
  p->QueryDirection(&d);
  return d;
}

// ConnectedTo hands out a reference to the peer, which must be dropped even though only the answer
// matters.
bool Connected(IPin* p) {
  IPin* peer = nullptr;
  if (p->ConnectedTo(&peer) != S_OK || !peer) return false;
  peer->Release();
  return true;
}

// The caller must release the result, which is null when the pin gives no information.
IBaseFilter* FilterOf(IPin* p) {
  PIN_INFO info{};
  if (FAILED(p->QueryPinInfo(&info))) return nullptr;
  return info.pFilter;  // referenced
}

// Whether f lies upstream of (or is) target: connecting target's output into f
// would close a loop.
bool IsUpstream(IBaseFilter* f, IBaseFilter* target, int depth = 0) {
  // Searches from target back through its connected inputs. In a chain A to B to C with target C,
  // it compares C, then B, then A, so f = A is found at depth 2. The null test also ends a branch
  // whose peer names no filter.
  if (!f || !target) return false;
  if (f == target) return true;
  // Keeps the recursion finite, even if the connections already form a loop.
  if (depth > 32) return false;
  bool found = false;
  auto pins = Pins(target);
  for (auto* in : pins) {
    if (found || Direction(in) != PINDIR_INPUT) continue;
    IPin* peer = nullptr;
    if (in->ConnectedTo(&peer) != S_OK || !peer) continue;
    IBaseFilter* before = FilterOf(peer);
    peer->Release();
    found = IsUpstream(f, before, depth + 1);
    if (before) before->Release();
  }
  ReleaseAll(pins);
  return found;
}

// The types a pin offers, in order (task memory).
std::vector<AM_MEDIA_TYPE*> OfferedTypes(IPin* p) {
  // At most 64 types are taken, so an enumerator without an end cannot hold up the caller. The
  // caller frees each one with DeleteMediaType, as TryRegistered does.
  std::vector<AM_MEDIA_TYPE*> types;
  IEnumMediaTypes* e = nullptr;
  if (FAILED(p->EnumMediaTypes(&e)) || !e) return types;
  AM_MEDIA_TYPE* mt = nullptr;
  while (types.size() < 64 && e->Next(1, &mt, nullptr) == S_OK) types.push_back(mt);
  e->Release();
  return types;
}

// One match between any registered type and any offered one is enough. A registered pin without
// types admits only an output that lists none.
bool PinAdmits(const RegisteredPin& pin, const std::vector<AM_MEDIA_TYPE*>& types) {
  if (types.empty()) return true;  // an output that lists nothing may suit anyone
  for (const auto& r : pin.types)
    for (auto* mt : types)
      if (TypeMatches(r, *mt)) return true;
  return false;
}

}  // namespace

CFilterGraph::CFilterGraph(LPUNKNOWN outer) : CUnknown("Filter Graph", outer) {
  // A manual-reset event, at first not signalled: it stays set while events are queued, and
  // GetEvent or WaitForCompletion resets it once the queue is empty.
  m_eventHandle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CFilterGraph::~CFilterGraph() {
  // Streaming has to end before the filters are taken apart below.
  Stop();
  std::vector<IBaseFilter*> all;
  {
    // RemoveFilter erases from m_filters, so the loop needs a copy. The copy adds no references:
    // the graph's own keeps each filter alive until RemoveFilter drops it.
    std::lock_guard<std::recursive_mutex> g(m_lock);
    for (auto& e : m_filters) all.push_back(e.filter);
  }
  for (auto* f : all) RemoveFilter(f);
  if (m_clock) m_clock->Release();
  if (m_systemClock) m_systemClock->Release();
  if (m_eventHandle) CloseHandle(m_eventHandle);
}

HRESULT CFilterGraph::Create(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* g = new (std::nothrow) CFilterGraph(outer);
  if (!g) return E_OUTOFMEMORY;
  // This reference keeps the object alive during the query. If the query fails, the release below
  // is the last one and destroys the graph.
  g->NonDelegatingAddRef();
  HRESULT hr = g->NonDelegatingQueryInterface(riid, ppv);
  g->NonDelegatingRelease();
  return hr;
}

// Each cast picks the base whose method table the caller expects. The class has several COM bases
// at different addresses, so passing plain this would give a wrong pointer for some of them.
STDMETHODIMP CFilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IGraphBuilder || riid == IID_IFilterGraph)
    return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
  if (riid == IID_IMediaControl) return GetInterface(static_cast<IMediaControl*>(this), ppv);
  if (riid == IID_IMediaEventEx || riid == IID_IMediaEvent)
    return GetInterface(static_cast<IMediaEventEx*>(this), ppv);
  if (riid == IID_IMediaEventSink) return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
  if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  if (riid == IID_IMediaFilter || riid == IID_IPersist) return GetInterface(static_cast<IMediaFilter*>(this), ppv);
  if (riid == IID_IBasicAudio) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
  if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  if (riid == IID_IBasicVideo || riid == IID_IBasicVideo2) return GetInterface(static_cast<IBasicVideo2*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Waits for the state lock unless the calling thread is a streaming worker
// that the lock's holder waits for (a stop in progress): then it gives up.
CFilterGraph::StateLock::StateLock(CFilterGraph* graph) : m_graph(graph) {
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock<std::mutex> l(graph->m_stateMutex);
  // The owning thread may enter again. RunFrom needs this, as it calls Pause while it holds the
  // lock.
  auto free = [&] { return graph->m_stateOwner == std::thread::id() || graph->m_stateOwner == me; };
  // On giving up the lock is not held, so each user must test Held() and leave the state alone if
  // it is false; they return VFW_E_WRONG_STATE.
  if (!CAMThread::WaitUnlessAwaited(l, free)) return;
  graph->m_stateOwner = me;
  ++graph->m_stateDepth;
  m_held = true;
}

CFilterGraph::StateLock::~StateLock() {
  if (!m_held) return;
  {
    std::lock_guard<std::mutex> l(m_graph->m_stateMutex);
    // Only the outermost lock of a thread clears the owner; inner ones just count down.
    if (--m_graph->m_stateDepth == 0) m_graph->m_stateOwner = std::thread::id();
  }
  // Wakes threads waiting in the constructor. It comes after the inner mutex is released, so that
  // they can take it and test the owner again.
  CAMThread::NotifyWaiters();
}

// Gives each filter a reference, so it survives a RemoveFilter made while the list is in use. The
// caller has to release every entry or pass the references on.
std::vector<IBaseFilter*> CFilterGraph::Snapshot() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  std::vector<IBaseFilter*> v;
  for (auto& e : m_filters) {
    e.filter->AddRef();
    v.push_back(e.filter);
  }
  return v;
}

// Compares plain pointers, so a filter is recognised only by the IBaseFilter pointer it was added
// with.
bool CFilterGraph::InGraph(IBaseFilter* f) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (auto& e : m_filters)
    if (e.filter == f) return true;
  return false;
}

// The filter list's lock is not held while the filter is called: a filter
// asks the graph for its filters under its own lock.
STDMETHODIMP CFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (!filter) return E_POINTER;
  if (InGraph(filter)) return VFW_E_DUPLICATE_NAME;
  std::wstring base;
  if (name) {
    base = name;
  } else {
    CLSID clsid;
    FILTER_INFO info{};
    // An unnamed filter gets its registered name, else the name it gives itself, else "Filter".
    if (SUCCEEDED(filter->GetClassID(&clsid)) && RegisteredFilterName(clsid, &base)) {
    } else if (SUCCEEDED(filter->QueryFilterInfo(&info))) {
      base = info.achName;
      // QueryFilterInfo returns a referenced graph pointer, which is of no use here.
      if (info.pGraph) info.pGraph->Release();
    }
    if (base.empty()) base = L"Filter";
  }
  std::unique_lock<std::recursive_mutex> g(m_lock);
  std::wstring unique = base;
  HRESULT result = S_OK;
  // The number is added to base, not to the last attempt: if "Filter" and "Filter 0001" are taken,
  // the third is "Filter 0002". VFW_S_DUPLICATE_NAME is still a success and tells a caller who
  // gave a name that it was changed.
  for (int n = 1;; ++n) {
    bool taken = false;
    for (auto& e : m_filters) taken = taken || e.name == unique;
    if (!taken) break;
    // A given name that is taken gets a number, as an unnamed filter does.
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L" %04d", n);
    unique = base + suffix;
    if (name) result = VFW_S_DUPLICATE_NAME;
  }
  g.unlock();
  // The filter joins before it is listed, so a refusal leaves neither an entry nor a reference
  // behind.
  HRESULT hr = filter->JoinFilterGraph(static_cast<IFilterGraph*>(static_cast<IGraphBuilder*>(this)), unique.c_str());
  if (FAILED(hr)) return hr;
  // The graph's own reference, which RemoveFilter releases.
  filter->AddRef();
  g.lock();
  m_filters.push_back({filter, unique});
  return result;
}

STDMETHODIMP CFilterGraph::RemoveFilter(IBaseFilter* filter) {
  if (!filter) return E_POINTER;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    auto it = std::find_if(m_filters.begin(), m_filters.end(), [&](const Entry& e) { return e.filter == filter; });
    if (it == m_filters.end()) return VFW_E_NOT_FOUND;
    // Erasing under the lock lets only one caller go on with the removal. The reference of the
    // erased entry now belongs to this call and keeps the filter alive down to the Release at the
    // end.
    m_filters.erase(it);
  }
  // The filter is stopped before its pins are parted, as pins normally refuse to disconnect while
  // streaming.
  if (m_state != State_Stopped) filter->Stop();
  auto pins = Pins(filter);
  for (auto* p : pins) {
    IPin* peer = nullptr;
    if (p->ConnectedTo(&peer) == S_OK && peer) {
      // Each pin keeps its own side of the connection, so both ends must be told.
      peer->Disconnect();
      peer->Release();
    }
    p->Disconnect();
  }
  ReleaseAll(pins);
  // A null graph tells the filter that it has left, so it must not use its old graph pointer any
  // more.
  filter->JoinFilterGraph(nullptr, nullptr);
  filter->Release();
  return S_OK;
}

STDMETHODIMP CFilterGraph::EnumFilters(IEnumFilters** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) CEnumFilters(Snapshot());
  return *out ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CFilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
  if (!name || !filter) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // AddFilter keeps the names unique, so the first match is the only one. The caller gets a
  // reference to it.
  for (auto& e : m_filters)
    if (e.name == name) return GetInterface(e.filter, reinterpret_cast<void**>(filter));
  *filter = nullptr;
  return VFW_E_NOT_FOUND;
}

// Links exactly these two pins and never puts a filter between them, unlike Connect. Both must
// belong to filters of this graph. A null mt leaves the type to the pins.
STDMETHODIMP CFilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) {
  if (!out || !in) return E_POINTER;
  IBaseFilter* fo = FilterOf(out);
  IBaseFilter* fi = FilterOf(in);
  bool inGraph = fo && fi && InGraph(fo) && InGraph(fi);
  if (fo) fo->Release();
  if (fi) fi->Release();
  if (!inGraph) return VFW_E_NOT_IN_GRAPH;
  if (Direction(out) != PINDIR_OUTPUT || Direction(in) != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
  return out->Connect(in, mt);
}

STDMETHODIMP CFilterGraph::Reconnect(IPin* pin) {
  if (!pin) return E_POINTER;
  IPin* peer = nullptr;
  if (pin->ConnectedTo(&peer) != S_OK || !peer) return VFW_E_NOT_CONNECTED;
  // The type has to be read before the disconnect, after which the pin no longer has one.
  CMediaType mt;
  pin->ConnectionMediaType(&mt);
  // Connect is called on the output with the input as argument, whichever end the caller passed.
  IPin* out = Direction(pin) == PINDIR_OUTPUT ? pin : peer;
  IPin* in = out == pin ? peer : pin;
  out->Disconnect();
  in->Disconnect();
  HRESULT hr = out->Connect(in, &mt);
  // If the old type is no longer accepted, the pins may agree on another one.
  if (FAILED(hr)) hr = out->Connect(in, nullptr);
  peer->Release();
  return hr;
}

STDMETHODIMP CFilterGraph::Disconnect(IPin* pin) {
  if (!pin) return E_POINTER;
  return pin->Disconnect();
}

// On success the filter carries two references, the caller's from its creation and the graph's
// from AddFilter. On failure *out is null and nothing is left in the graph.
HRESULT CFilterGraph::AddRegistered(REFCLSID clsid, const std::wstring& name, IBaseFilter** out) {
  *out = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(out));
  if (FAILED(hr)) return hr;
  hr = AddFilter(*out, name.c_str());
  if (FAILED(hr)) {
    (*out)->Release();
    *out = nullptr;
  }
  return hr;
}

// Drops both references that AddRegistered left: RemoveFilter the graph's, Release the creator's.
void CFilterGraph::UndoFilter(IBaseFilter* f) {
  RemoveFilter(f);
  f->Release();
}

// S_OK when every free output rendered (or there is none), VFW_S_PARTIAL_RENDER
// when some did, else the last failure: a filter is kept for what it can render.
HRESULT CFilterGraph::RenderOutputs(IBaseFilter* f, int depth) {
  auto pins = Pins(f);
  HRESULT failure = S_OK;
  int tried = 0, rendered = 0;
  bool partial = false;
  for (auto* p : pins) {
    if (Direction(p) != PINDIR_OUTPUT || Connected(p)) continue;
    // Zeroed, so that if the query fails the name is empty and the filter null, and the pin is
    // still tried.
    PIN_INFO info{};
    p->QueryPinInfo(&info);
    if (info.pFilter) info.pFilter->Release();
    // Outputs named with a leading '~' are not rendered.
    if (info.achName[0] == L'~') continue;
    ++tried;
    HRESULT hr = RenderPin(p, depth + 1);
    if (SUCCEEDED(hr)) {
      ++rendered;
      partial = partial || hr == VFW_S_PARTIAL_RENDER;
    } else {
      failure = hr;
    }
  }
  ReleaseAll(pins);
  // This ends the recursion with success at a renderer, which has no outputs.
  if (tried == 0) return S_OK;
  if (rendered == 0) return failure;
  // With three free outputs of which two render, 2 < 3 gives VFW_S_PARTIAL_RENDER. A partial
  // result from further down is passed up even when every output here rendered.
  return partial || rendered < tried ? VFW_S_PARTIAL_RENDER : S_OK;
}

// Connects out to the first free input of f for which then(in) succeeds; an
// input whose continuation fails is disconnected again.
template <class Then>
static bool ConnectToFreeInput(IPin* out, IBaseFilter* f, Then then) {
  bool done = false;
  auto pins = Pins(f);
  for (auto* in : pins) {
    // Once done, the loop only runs out; the pins are released together after it.
    if (done || Direction(in) != PINDIR_INPUT || Connected(in)) continue;
    if (FAILED(out->Connect(in, nullptr))) continue;
    done = then(in);
    if (!done) {
      // Both ends are parted so that out is free again for the next input or the next filter.
      out->Disconnect();
      in->Disconnect();
    }
  }
  ReleaseAll(pins);
  return done;
}

// Adds registered filters one at a time, by falling merit, until attempt succeeds with one; a
// filter that fails is removed before the next is created. The registered pin data rules out
// unsuitable filters without creating them.
bool CFilterGraph::TryRegistered(IPin* out, bool needOutput, const std::function<bool(IBaseFilter*)>& attempt) {
  auto types = OfferedTypes(out);
  bool done = false;
  for (const auto& reg : RegisteredFilters()) {
    if (reg.merit <= MERIT_DO_NOT_USE) continue;
    bool admits = false, hasOutput = false;
    for (const auto& pin : reg.pins) {
      // One input that takes an offered type is enough. needOutput is set by ConnectVia, which
      // must get through the filter to another pin; RenderPin leaves it off so that renderers
      // qualify.
      admits = admits || (!pin.output && PinAdmits(pin, types));
      hasOutput = hasOutput || pin.output;
    }
    if (!admits || (needOutput && !hasOutput)) continue;
    IBaseFilter* f = nullptr;
    if (FAILED(AddRegistered(reg.clsid, reg.name, &f))) continue;
    if (attempt(f)) {
      // Drops the creator's reference only; the graph's keeps the filter in place.
      f->Release();
      done = true;
      break;
    }
    UndoFilter(f);
  }
  for (auto* mt : types) DeleteMediaType(mt);
  return done;
}

HRESULT CFilterGraph::RenderPin(IPin* out, int depth) {
  if (depth > kMaxDepth) return VFW_E_CANNOT_RENDER;
  IBaseFilter* own = FilterOf(out);
  // Written by renderThrough, so after a success it holds the outcome of the filter that worked,
  // which may be VFW_S_PARTIAL_RENDER. Failures of single candidates are not passed on.
  HRESULT result = S_OK;
  auto renderThrough = [&](IBaseFilter* f) {
    return ConnectToFreeInput(out, f, [&](IPin*) {
      result = RenderOutputs(f, depth);
      return SUCCEEDED(result);
    });
  };
  // Filters already in the graph first, the last added first (a filter put in
  // for this pin is chosen over the ones it goes before), then registered
  // filters that take one of the pin's types, by merit.
  auto present = Snapshot();
  std::reverse(present.begin(), present.end());
  bool rendered = false;
  // Filters upstream of the pin, and the pin's own filter, are passed over, since linking to them
  // would close a loop. After the first success the rest are not tried.
  for (auto* f : present) rendered = rendered || (!IsUpstream(f, own) && renderThrough(f));
  for (auto* f : present) f->Release();
  if (!rendered) rendered = TryRegistered(out, false, renderThrough);
  if (own) own->Release();
  return rendered ? result : VFW_E_CANNOT_RENDER;
}

STDMETHODIMP CFilterGraph::Render(IPin* out) {
  if (!out) return E_POINTER;
  if (Direction(out) != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
  if (Connected(out)) return VFW_E_ALREADY_CONNECTED;
  // Held for the whole render, so that no other thread changes the graph's state while filters are
  // being put in.
  StateLock l(this);
  if (!l.Held()) return VFW_E_WRONG_STATE;
  return RenderPin(out, 0);
}

// Tries the direct link, then looks for a registered filter to go between. If a source does not
// fit a renderer, a decoder is added and linked to the source at depth 0, and its output is linked
// to the renderer at depth 1. If that fails, the callbacks return false, ConnectToFreeInput parts
// the pins and TryRegistered removes the decoder.
HRESULT CFilterGraph::ConnectVia(IPin* out, IPin* in, int depth) {
  if (SUCCEEDED(out->Connect(in, nullptr))) return S_OK;
  if (depth >= kMaxDepth) return VFW_E_CANNOT_CONNECT;
  bool done = TryRegistered(out, true, [&](IBaseFilter* f) {
    return ConnectToFreeInput(out, f, [&](IPin*) {
      bool through = false;
      auto pins = Pins(f);
      for (auto* next : pins) {
        if (through || Direction(next) != PINDIR_OUTPUT || Connected(next)) continue;
        through = SUCCEEDED(ConnectVia(next, in, depth + 1));
      }
      ReleaseAll(pins);
      return through;
    });
  });
  return done ? S_OK : VFW_E_CANNOT_CONNECT;
}

// Both pins must be free, because ConnectVia would take the refusal of a connected pin for a
// mismatch and start adding filters.
STDMETHODIMP CFilterGraph::Connect(IPin* out, IPin* in) {
  if (!out || !in) return E_POINTER;
  if (Direction(out) != PINDIR_OUTPUT || Direction(in) != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
  if (Connected(out) || Connected(in)) return VFW_E_ALREADY_CONNECTED;
  StateLock l(this);
  if (!l.Held()) return VFW_E_WRONG_STATE;
  return ConnectVia(out, in, 0);
}

// The file's source is the async file source; its output is rendered.
STDMETHODIMP CFilterGraph::RenderFile(LPCWSTR file, LPCWSTR) {
  IBaseFilter* source = nullptr;
  HRESULT hr = AddSourceFilter(file, file, &source);
  if (FAILED(hr)) return hr;
  auto pins = Pins(source);
  hr = VFW_E_CANNOT_RENDER;
  for (auto* p : pins)
    if (Direction(p) == PINDIR_OUTPUT) hr = Render(p);
  ReleaseAll(pins);
  // Takes the source out of the graph again; the Release below then drops the reference that
  // AddSourceFilter returned.
  if (FAILED(hr)) RemoveFilter(source);
  source->Release();
  return hr;
}

STDMETHODIMP CFilterGraph::AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) {
  if (!file || !filter) return E_POINTER;
  *filter = nullptr;
  IBaseFilter* f = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&f));
  if (FAILED(hr)) return hr;
  IFileSourceFilter* load = nullptr;
  hr = f->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&load));
  if (SUCCEEDED(hr)) {
    // The file is loaded before the filter is added, so one that cannot be opened never reaches
    // the graph.
    hr = load->Load(file, nullptr);
    load->Release();
  }
  // Without a name the source goes by its file path. On success the creator's reference passes to
  // the caller, beside the one the graph holds.
  if (SUCCEEDED(hr)) hr = AddFilter(f, name ? name : file);
  if (FAILED(hr)) {
    f->Release();
    return hr;
  }
  *filter = f;
  return S_OK;
}
STDMETHODIMP CFilterGraph::SetLogFile(DWORD_PTR) { return S_OK; }
STDMETHODIMP CFilterGraph::Abort() { return S_OK; }
STDMETHODIMP CFilterGraph::ShouldOperationContinue() { return S_OK; }

// No type information is offered, in line with the E_NOTIMPL of the other dispatch methods, so
// callers must use the interfaces directly and not by late binding.
STDMETHODIMP CFilterGraph::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}
STDMETHODIMP CFilterGraph::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP CFilterGraph::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
STDMETHODIMP CFilterGraph::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// Orders the filters for state changes: a chain A to B to C gives C, B, A, so that a filter is
// ready before the one that feeds it starts to deliver.
std::vector<IBaseFilter*> CFilterGraph::StateOrder() {
  auto all = Snapshot();
  std::vector<IBaseFilter*> order;
  std::set<IBaseFilter*> placed;
  // A filter is placed after every filter its outputs feed.
  std::function<void(IBaseFilter*, int)> place = [&](IBaseFilter* f, int depth) {
    if (placed.count(f) || depth > 64) return;
    // Marked before its outputs are followed, so a loop in the connections ends here.
    placed.insert(f);
    auto pins = Pins(f);
    for (auto* p : pins) {
      IPin* peer = nullptr;
      if (Direction(p) != PINDIR_OUTPUT || p->ConnectedTo(&peer) != S_OK || !peer) continue;
      IBaseFilter* down = FilterOf(peer);
      peer->Release();
      if (!down) continue;
      // Only filters of this snapshot are placed, because the references in the result come from
      // it.
      for (auto* g : all)
        if (g == down) place(g, depth + 1);
      down->Release();
    }
    ReleaseAll(pins);
    order.push_back(f);
  };
  // Also picks up filters the depth limit left out, so each one appears once and every reference
  // reaches the caller, who must release them.
  for (auto* f : all) place(f, 0);
  return order;  // referenced, as Snapshot gave them
}

STDMETHODIMP CFilterGraph::Pause() {
  StateLock l(this);
  if (!l.Held()) return VFW_E_WRONG_STATE;
  if (m_state == State_Running && m_clock) {
    REFERENCE_TIME now = 0;
    m_clock->GetTime(&now);
    // Keeps the stream time for the next run: started at 1000 and paused at 6000, it is 5000.
    m_streamAtPause = now - m_tStart;
  }
  // A clock is chosen only when starting from stopped, and not when m_clockSet says that one has
  // been set.
  if (m_state == State_Stopped && !m_clockSet) ChooseDefaultClock();
  HRESULT result = S_OK;
  for (auto* f : StateOrder()) {
    HRESULT hr = f->Pause();
    // The first failure is reported, but the loop goes on, as the remaining filters still have to
    // be paused and released. m_state then stays as it was.
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    f->Release();
  }
  if (SUCCEEDED(result)) m_state = State_Paused;
  return result;
}

STDMETHODIMP CFilterGraph::Run() { return RunFrom(nullptr); }

STDMETHODIMP CFilterGraph::Run(REFERENCE_TIME start) { return RunFrom(&start); }

HRESULT CFilterGraph::RunFrom(const REFERENCE_TIME* start) {
  StateLock l(this);
  if (!l.Held()) return VFW_E_WRONG_STATE;
  // Filters go from stopped to running through paused. Pause takes the state lock again on this
  // thread and leaves m_state at State_Paused.
  if (m_state == State_Stopped) {
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  // Every filter keeps time by one clock; the stream time goes on from where a
  // pause held it, and a run of a running graph keeps its start.
  REFERENCE_TIME now = 0;
  if (m_clock) m_clock->GetTime(&now);
  // With 5000 held at the pause and the clock now at 9000, the start becomes 4000, so the stream
  // time goes on at 9000 - 4000 = 5000. An explicit start overrides this.
  if (start)
    m_tStart = *start;
  else if (m_state != State_Running)
    m_tStart = now - m_streamAtPause;
  HRESULT result = S_OK;
  for (auto* f : StateOrder()) {
    // The clock has to be set before Run, since m_tStart is a time on that clock. It may be null,
    // and then the filter gets no clock.
    f->SetSyncSource(m_clock);
    HRESULT hr = f->Run(m_tStart);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    f->Release();
  }
  if (SUCCEEDED(result)) m_state = State_Running;
  return result;
}

STDMETHODIMP CFilterGraph::Stop() {
  StateLock l(this);
  if (!l.Held()) return VFW_E_WRONG_STATE;
  HRESULT result = S_OK;
  for (auto* f : StateOrder()) {
    HRESULT hr = f->Stop();
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    f->Release();
  }
  // Set even when a filter reported a failure. Clearing the held stream time makes the next run
  // begin at zero.
  m_state = State_Stopped;
  m_streamAtPause = 0;
  return result;
}

// Takes no state lock, so it can be asked while another thread changes the state. The timeout
// applies to each filter in turn, and one filter still in transition makes the result
// VFW_S_STATE_INTERMEDIATE.
STDMETHODIMP CFilterGraph::GetState(LONG msTimeout, OAFilterState* state) {
  if (!state) return E_POINTER;
  HRESULT result = S_OK;
  for (auto* f : Snapshot()) {
    FILTER_STATE fs;
    HRESULT hr = f->GetState(static_cast<DWORD>(msTimeout), &fs);
    if (hr == VFW_S_STATE_INTERMEDIATE) result = hr;
    f->Release();
  }
  *state = m_state;
  return result;
}

STDMETHODIMP CFilterGraph::RenderFile(BSTR) { return E_NOTIMPL; }
STDMETHODIMP CFilterGraph::AddSourceFilter(BSTR, IDispatch**) { return E_NOTIMPL; }
STDMETHODIMP CFilterGraph::get_FilterCollection(IDispatch**) { return E_NOTIMPL; }
STDMETHODIMP CFilterGraph::get_RegFilterCollection(IDispatch**) { return E_NOTIMPL; }
STDMETHODIMP CFilterGraph::StopWhenReady() { return Stop(); }

// The graph keeps ownership of the handle and closes it in its destructor; the caller must not
// close it.
STDMETHODIMP CFilterGraph::GetEventHandle(OAEVENT* event) {
  if (!event) return E_POINTER;
  if (!m_eventHandle) return E_OUTOFMEMORY;
  *event = reinterpret_cast<OAEVENT>(m_eventHandle);
  return S_OK;
}

// Takes only the event lock, never the state lock, so a streaming thread can report an event while
// a stop is waiting for it.
STDMETHODIMP CFilterGraph::Notify(LONG code, LONG_PTR p1, LONG_PTR p2) {
  HWND window = nullptr;
  UINT msg = 0;
  LONG_PTR data = 0;
  {
    std::lock_guard<std::mutex> g(m_eventLock);
    m_events.push_back({code, p1, p2});
    // The flag holds back only the event handle; the queue, the waiting threads and the window are
    // still served.
    if (m_eventHandle && !(m_notifyFlags & AM_MEDIAEVENT_NONOTIFY)) SetEvent(m_eventHandle);
    m_eventCv.NotifyAll();
    window = m_notifyWindow;
    msg = m_notifyMessage;
    data = m_notifyData;
  }
  // Posted from copies after the lock is released, so the window's thread can call GetEvent at
  // once.
  if (window) PostMessage(window, msg, 0, static_cast<LPARAM>(data));
  return S_OK;
}

STDMETHODIMP CFilterGraph::GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG msTimeout) {
  if (!code || !p1 || !p2) return E_POINTER;
  std::unique_lock<std::mutex> g(m_eventLock);
  auto ready = [&] { return !m_events.empty(); };
  // A negative timeout waits without limit, zero only looks. If nothing arrives the result is
  // E_ABORT and the outputs are untouched.
  if (!m_eventCv.WaitFor(g, msTimeout < 0 ? INFINITE : static_cast<DWORD>(msTimeout), ready)) return E_ABORT;
  Event e = m_events.front();
  m_events.pop_front();
  // Done under the lock that Notify holds for SetEvent, so the signal of an event queued meanwhile
  // cannot be lost.
  if (m_events.empty() && m_eventHandle) ResetEvent(m_eventHandle);
  *code = e.code;
  *p1 = e.p1;
  *p2 = e.p2;
  return S_OK;
}

// Waits until one of the three ending events is queued and takes out only that one; the others
// stay in order for GetEvent.
STDMETHODIMP CFilterGraph::WaitForCompletion(LONG msTimeout, LONG* code) {
  if (!code) return E_POINTER;
  std::unique_lock<std::mutex> g(m_eventLock);
  auto done = [&] {
    for (auto& e : m_events)
      if (e.code == EC_COMPLETE || e.code == EC_ERRORABORT || e.code == EC_USERABORT) return true;
    return false;
  };
  if (!m_eventCv.WaitFor(g, msTimeout < 0 ? INFINITE : static_cast<DWORD>(msTimeout), done)) return E_ABORT;
  for (auto it = m_events.begin(); it != m_events.end(); ++it) {
    if (it->code == EC_COMPLETE || it->code == EC_ERRORABORT || it->code == EC_USERABORT) {
      *code = it->code;
      // Erasing makes the iterator unusable, so the loop must end here.
      m_events.erase(it);
      break;
    }
  }
  if (m_events.empty() && m_eventHandle) ResetEvent(m_eventHandle);
  return S_OK;
}

STDMETHODIMP CFilterGraph::CancelDefaultHandling(LONG) { return S_OK; }
STDMETHODIMP CFilterGraph::RestoreDefaultHandling(LONG) { return S_OK; }
STDMETHODIMP CFilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }
// Every event then posts msg (wParam 0, lParam the instance data) to the window; 0 stops it.
STDMETHODIMP CFilterGraph::SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR instanceData) {
  HWND window = reinterpret_cast<HWND>(hwnd);
  // A null window is allowed, as it turns the messages off.
  if (window && !IsWindow(window)) return E_INVALIDARG;
  std::lock_guard<std::mutex> g(m_eventLock);
  m_notifyWindow = window;
  m_notifyMessage = static_cast<UINT>(msg);
  m_notifyData = instanceData;
  return S_OK;
}
// Takes effect with the next Notify; a handle already signalled stays so until the queue is
// emptied.
STDMETHODIMP CFilterGraph::SetNotifyFlags(LONG flags) {
  std::lock_guard<std::mutex> g(m_eventLock);
  m_notifyFlags = flags;
  return S_OK;
}
STDMETHODIMP CFilterGraph::GetNotifyFlags(LONG* flags) {
  if (!flags) return E_POINTER;
  std::lock_guard<std::mutex> g(m_eventLock);
  *flags = m_notifyFlags;
  return S_OK;
}

// Hands a seeking call to one filter only, the first in StateOrder that has IMediaSeeking, and
// returns its result, or E_NOTIMPL if none has it. The loop goes on after that just to release the
// remaining filters.
template <class Fn>
HRESULT CFilterGraph::Seeking(Fn fn) {
  HRESULT result = E_NOTIMPL;
  bool first = true;
  for (auto* f : StateOrder()) {
    IMediaSeeking* s = nullptr;
    if (first && SUCCEEDED(f->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&s)))) {
      result = fn(s);
      s->Release();
      first = false;
    }
    f->Release();
  }
  return result;
}

STDMETHODIMP CFilterGraph::GetCapabilities(DWORD* c) { return Seeking([&](IMediaSeeking* s) { return s->GetCapabilities(c); }); }
STDMETHODIMP CFilterGraph::CheckCapabilities(DWORD* c) { return Seeking([&](IMediaSeeking* s) { return s->CheckCapabilities(c); }); }
STDMETHODIMP CFilterGraph::IsFormatSupported(const GUID* f) { return Seeking([&](IMediaSeeking* s) { return s->IsFormatSupported(f); }); }
STDMETHODIMP CFilterGraph::QueryPreferredFormat(GUID* f) { return Seeking([&](IMediaSeeking* s) { return s->QueryPreferredFormat(f); }); }
STDMETHODIMP CFilterGraph::GetTimeFormat(GUID* f) { return Seeking([&](IMediaSeeking* s) { return s->GetTimeFormat(f); }); }
STDMETHODIMP CFilterGraph::IsUsingTimeFormat(const GUID* f) { return Seeking([&](IMediaSeeking* s) { return s->IsUsingTimeFormat(f); }); }
STDMETHODIMP CFilterGraph::SetTimeFormat(const GUID* f) { return Seeking([&](IMediaSeeking* s) { return s->SetTimeFormat(f); }); }
STDMETHODIMP CFilterGraph::GetDuration(LONGLONG* d) { return Seeking([&](IMediaSeeking* s) { return s->GetDuration(d); }); }
STDMETHODIMP CFilterGraph::GetStopPosition(LONGLONG* p) { return Seeking([&](IMediaSeeking* s) { return s->GetStopPosition(p); }); }
STDMETHODIMP CFilterGraph::GetCurrentPosition(LONGLONG* p) { return Seeking([&](IMediaSeeking* s) { return s->GetCurrentPosition(p); }); }
STDMETHODIMP CFilterGraph::ConvertTimeFormat(LONGLONG* t, const GUID* tf, LONGLONG src, const GUID* sf) {
  return Seeking([&](IMediaSeeking* s) { return s->ConvertTimeFormat(t, tf, src, sf); });
}
STDMETHODIMP CFilterGraph::SetPositions(LONGLONG* c, DWORD cf, LONGLONG* st, DWORD sf) {
  return Seeking([&](IMediaSeeking* s) { return s->SetPositions(c, cf, st, sf); });
}
STDMETHODIMP CFilterGraph::GetPositions(LONGLONG* c, LONGLONG* st) { return Seeking([&](IMediaSeeking* s) { return s->GetPositions(c, st); }); }
STDMETHODIMP CFilterGraph::GetAvailable(LONGLONG* e, LONGLONG* l) { return Seeking([&](IMediaSeeking* s) { return s->GetAvailable(e, l); }); }
STDMETHODIMP CFilterGraph::SetRate(double r) { return Seeking([&](IMediaSeeking* s) { return s->SetRate(r); }); }
STDMETHODIMP CFilterGraph::GetRate(double* r) { return Seeking([&](IMediaSeeking* s) { return s->GetRate(r); }); }
STDMETHODIMP CFilterGraph::GetPreroll(LONGLONG* p) { return Seeking([&](IMediaSeeking* s) { return s->GetPreroll(p); }); }

}  // namespace dshow

// Pulled into every program that links the media graph (see CMakeLists).
extern "C" void sarn_dshow_builtins() {}

namespace {

// Creates the allocator in the same way as CFilterGraph::Create: the reference held around the
// query destroys it again if the interface is not there. If creation fails, the code set by
// CreateInstance is returned.
HRESULT CreateMemAllocator(LPUNKNOWN outer, REFIID riid, void** ppv) {
  HRESULT hr = S_OK;
  CUnknown* a = CMemAllocator::CreateInstance(outer, &hr);
  if (!a) return hr;
  a->NonDelegatingAddRef();
  hr = a->NonDelegatingQueryInterface(riid, ppv);
  a->NonDelegatingRelease();
  return hr;
}

// The constructor of g_builtins runs during static initialisation, so the registrations need no
// call from the program.
struct Builtins {
  Builtins() {
    com::RegisterBuiltinClass(CLSID_FilterGraph, dshow::CFilterGraph::Create);
    com::RegisterBuiltinClass(CLSID_MemoryAllocator, CreateMemAllocator);
    dshow::RegisterStandardFilters();
  }
} g_builtins;

}  // namespace
