// The capture graph builder: finds pins by category, interfaces along the
// chain, and renders capture streams (a Smart Tee for preview when needed).
#include <deque>
#include <set>
#include <vector>

#include "com/cunknown.h"
#include "com/objbase.h"
#include "dshow/capture.h"
#include "dshow/mtype.h"
#include "dshow/stdfilters.h"

namespace dshow {

namespace {

// Owns the references that CollectPins gathers and drops them when the scope ends. A pin that must
// outlive the list needs an AddRef of its own before the return, as in FirstInput, FirstOutput and
// FindPin.
struct PinList {
  std::vector<IPin*> pins;
  ~PinList() {
    for (auto* p : pins) p->Release();
  }
};

// A failed enumeration leaves the list as it was, so callers see such a filter as one without pins
// and not as an error.
void CollectPins(IBaseFilter* f, PinList* out) {
  IEnumPins* e = nullptr;
  if (FAILED(f->EnumPins(&e)) || !e) return;
  IPin* p = nullptr;
  while (e->Next(1, &p, nullptr) == S_OK) out->pins.push_back(p);
  e->Release();
}

PIN_DIRECTION Direction(IPin* p) {
  PIN_DIRECTION d = PINDIR_INPUT;
  p->QueryDirection(&d);
  return d;
}

IPin* Peer(IPin* p) {  // referenced, or null
  IPin* peer = nullptr;
  if (p->ConnectedTo(&peer) != S_OK) return nullptr;
  return peer;
}

// QueryPinInfo returns pFilter with a reference, and that reference passes to the caller. The
// result can be null, so callers test it before use.
IBaseFilter* FilterOf(IPin* p) {  // referenced
  PIN_INFO info{};
  if (FAILED(p->QueryPinInfo(&info))) return nullptr;
  return info.pFilter;
}

// A pin offers or carries the major type (null: any).
bool HasMajorType(IPin* p, const GUID* type) {
  if (!type) return true;
  CMediaType mt;
  // A connected pin is judged by the type it carries and by nothing else. The types it could offer
  // count only while it has no connection type.
  if (p->ConnectionMediaType(&mt) == S_OK) return mt.majortype == *type;
  IEnumMediaTypes* e = nullptr;
  if (FAILED(p->EnumMediaTypes(&e)) || !e) return false;
  bool found = false;
  AM_MEDIA_TYPE* t = nullptr;
  while (!found && e->Next(1, &t, nullptr) == S_OK) {
    found = t->majortype == *type;
    // Each type from the enumerator is the caller's to free, the matching one included, so this
    // runs before the loop tests found.
    DeleteMediaType(t);
  }
  e->Release();
  return found;
}

bool Matches(IPin* p, PIN_DIRECTION dir, const GUID* category, const GUID* type, BOOL unconnected) {
  if (Direction(p) != dir) return false;
  // TRUE rejects a connected pin. FALSE does not ask for a connected one: it lets both free and
  // connected pins through.
  if (unconnected) {
    IPin* peer = Peer(p);
    if (peer) {
      peer->Release();
      return false;
    }
  }
  if (category) {
    GUID c = GUID_NULL;
    // A pin that cannot tell its category fails any named category; a null category skips the
    // test.
    if (!PinCategory(p, &c) || c != *category) return false;
  }
  return HasMajorType(p, type);
}

HRESULT QueryOn(IUnknown* unk, REFIID riid, void** ppv) { return unk->QueryInterface(riid, ppv); }

// The filter and then each of its pins.
HRESULT QueryFilterAndPins(IBaseFilter* f, REFIID riid, void** ppv) {
  // The order matters when both the filter and a pin offer the interface: the filter's own answer
  // wins, then the first pin in enumeration order.
  if (SUCCEEDED(QueryOn(f, riid, ppv))) return S_OK;
  PinList pins;
  CollectPins(f, &pins);
  for (auto* p : pins.pins)
    if (SUCCEEDED(QueryOn(p, riid, ppv))) return S_OK;
  return E_NOINTERFACE;
}

// Breadth-first along connections from the filter's pins of one direction.
HRESULT Walk(IBaseFilter* start, PIN_DIRECTION dir, REFIID riid, void** ppv) {
  std::deque<IBaseFilter*> queue;
  // The start filter counts as seen, so a path leading back to it is not followed again. It is not
  // queried here either: FindInterface asks it through QueryFilterAndPins before each walk.
  std::set<IBaseFilter*> seen{start};
  // Each filter in the queue carries one reference, given up when it is popped. This one balances
  // the Release at the end of the loop for the start filter.
  start->AddRef();
  queue.push_back(start);
  HRESULT result = E_NOINTERFACE;
  while (!queue.empty()) {
    IBaseFilter* f = queue.front();
    queue.pop_front();
    // After a hit the loop goes on merely to release the filters still queued. Querying further
    // would overwrite *ppv and lose the reference already stored there.
    if (SUCCEEDED(result)) {
      f->Release();
      continue;
    }
    PinList pins;
    CollectPins(f, &pins);
    for (auto* p : pins.pins) {
      if (SUCCEEDED(result) || Direction(p) != dir) continue;
      IPin* peer = Peer(p);
      if (!peer) continue;
      IBaseFilter* next = FilterOf(peer);
      // The peer pin is asked before its filter, and even when that filter was already seen, since
      // a second connection into the same filter arrives at a different pin.
      if (SUCCEEDED(QueryOn(peer, riid, ppv))) result = S_OK;
      peer->Release();
      if (!next) continue;
      // insert().second is false for a filter reached by another path. With a splitter whose two
      // outputs feed one mux, the mux is queued for the first output and only released for the
      // second.
      if (SUCCEEDED(result) || !seen.insert(next).second) {
        next->Release();
        continue;
      }
      if (SUCCEEDED(QueryFilterAndPins(next, riid, ppv))) result = S_OK;
      // Pushed even after a hit, so that the branch for finished searches releases the reference
      // to next.
      queue.push_back(next);
    }
    f->Release();
  }
  return result;
}

IPin* FirstInput(IBaseFilter* f) {  // unconnected, referenced
  PinList pins;
  CollectPins(f, &pins);
  for (auto* p : pins.pins)
    if (Matches(p, PINDIR_INPUT, nullptr, nullptr, TRUE)) {
      // Taken before the return, because the destructor of pins then releases the reference held
      // by the list.
      p->AddRef();
      return p;
    }
  return nullptr;
}

// The counterpart of FirstInput, with a reference for the caller. Null means no free output is
// left, which RenderStream reads as the end of the chain.
IPin* FirstOutput(IBaseFilter* f) {
  PinList pins;
  CollectPins(f, &pins);
  for (auto* p : pins.pins)
    if (Matches(p, PINDIR_OUTPUT, nullptr, nullptr, TRUE)) {
      p->AddRef();
      return p;
    }
  return nullptr;
}

bool IsSmartTee(IBaseFilter* f) {
  CLSID clsid = GUID_NULL;
  // Null is allowed and gives false; SourcePin relies on this when the capture pin has no peer.
  return f && SUCCEEDED(f->GetClassID(&clsid)) && clsid == CLSID_SmartTee;
}

class CCaptureGraphBuilder final : public CUnknown, public ICaptureGraphBuilder2 {
 public:
  explicit CCaptureGraphBuilder(LPUNKNOWN outer) : CUnknown("Capture graph builder", outer) {}
  ~CCaptureGraphBuilder() override {
    if (m_graph) m_graph->Release();
  }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ICaptureGraphBuilder2) return GetInterface(static_cast<ICaptureGraphBuilder2*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  STDMETHODIMP SetFiltergraph(IGraphBuilder* graph) override {
    if (!graph) return E_POINTER;
    // The graph can be set once, and one created by EnsureGraph counts too: after a successful
    // GetFiltergraph on a new builder, SetFiltergraph returns E_UNEXPECTED.
    if (m_graph) return E_UNEXPECTED;
    graph->AddRef();
    m_graph = graph;
    return S_OK;
  }

  STDMETHODIMP GetFiltergraph(IGraphBuilder** graph) override {
    if (!graph) return E_POINTER;
    HRESULT hr = EnsureGraph();
    if (FAILED(hr)) return hr;
    m_graph->AddRef();
    *graph = m_graph;
    return S_OK;
  }

  STDMETHODIMP SetOutputFileName(const GUID* type, LPCOLESTR file, IBaseFilter** mux, IFileSinkFilter** sink) override {
    if (!type || !file) return E_POINTER;
    HRESULT hr = EnsureGraph();
    if (FAILED(hr)) return hr;
    IBaseFilter* f = nullptr;
    // The type GUID is used directly as the class to create, so it must name a registered filter
    // that also offers IFileSinkFilter.
    hr = CoCreateInstance(*type, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&f));
    if (FAILED(hr)) return hr;
    IFileSinkFilter* fs = nullptr;
    hr = f->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&fs));
    if (SUCCEEDED(hr)) hr = fs->SetFileName(file, nullptr);
    // Adding to the graph comes last, so a filter that refuses the file name is dropped without
    // the graph having changed.
    if (SUCCEEDED(hr)) hr = m_graph->AddFilter(f, nullptr);
    if (FAILED(hr)) {
      if (fs) fs->Release();
      f->Release();
      return hr;
    }
    // Both results are optional. Each one handed out gets its own reference, because the two local
    // references are released below in every case.
    if (mux) {
      *mux = f;
      f->AddRef();
    }
    if (sink) {
      *sink = fs;
      fs->AddRef();
    }
    fs->Release();
    f->Release();
    return S_OK;
  }

  STDMETHODIMP FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID riid,
                             void** ppv) override {
    if (!filter || !ppv) return E_POINTER;
    *ppv = nullptr;
    // The two LOOK_ categories are directions, not pin categories. They ask the filter and its
    // pins first and then follow connections one way.
    if (category && *category == LOOK_UPSTREAM_ONLY) {
      if (SUCCEEDED(QueryFilterAndPins(filter, riid, ppv))) return S_OK;
      return Walk(filter, PINDIR_INPUT, riid, ppv);
    }
    if (category && *category == LOOK_DOWNSTREAM_ONLY) {
      if (SUCCEEDED(QueryFilterAndPins(filter, riid, ppv))) return S_OK;
      return Walk(filter, PINDIR_OUTPUT, riid, ppv);
    }
    if (category) {
      // The output pin of the category, then what follows it.
      IPin* pin = nullptr;
      // FALSE lets a connected pin match, which is needed here because the search goes on through
      // its connection.
      if (FAILED(FindPin(filter, PINDIR_OUTPUT, category, type, FALSE, 0, &pin))) return E_NOINTERFACE;
      // The search moves outward from the pin: the pin, its peer, the peer's filter with its pins,
      // then the filters downstream. The starting filter itself is not asked in this branch.
      HRESULT hr = QueryOn(pin, riid, ppv);
      if (FAILED(hr)) {
        IPin* peer = Peer(pin);
        if (peer) {
          hr = QueryOn(peer, riid, ppv);
          // The peer's filter is fetched only if the peer failed, so a null next means either that
          // hr already succeeded or that there is nothing further to search.
          IBaseFilter* next = FAILED(hr) ? FilterOf(peer) : nullptr;
          if (next) {
            hr = QueryFilterAndPins(next, riid, ppv);
            if (FAILED(hr)) hr = Walk(next, PINDIR_OUTPUT, riid, ppv);
            next->Release();
          }
          peer->Release();
        }
      }
      pin->Release();
      return SUCCEEDED(hr) ? S_OK : E_NOINTERFACE;
    }
    // Without a category the first hit wins in this order: the filter and its pins, downstream,
    // upstream. An interface present on both sides therefore comes from downstream.
    if (SUCCEEDED(QueryFilterAndPins(filter, riid, ppv))) return S_OK;
    if (SUCCEEDED(Walk(filter, PINDIR_OUTPUT, riid, ppv))) return S_OK;
    return Walk(filter, PINDIR_INPUT, riid, ppv);
  }

  STDMETHODIMP RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
                            IBaseFilter* sink) override {
    if (!source) return E_POINTER;
    HRESULT hr = EnsureGraph();
    if (FAILED(hr)) return hr;
    IPin* out = nullptr;
    bool viaTee = false;
    hr = SourcePin(category, type, source, &out, &viaTee);
    if (FAILED(hr)) return hr;
    // The stream goes into the intermediate's first free input, and out is then replaced by its
    // first free output, so the code below continues from there. The old out is released before it
    // is overwritten.
    if (intermediate) {
      IPin* in = FirstInput(intermediate);
      hr = in ? m_graph->Connect(out, in) : VFW_E_NOT_FOUND;
      if (in) in->Release();
      out->Release();
      if (FAILED(hr)) return hr;
      out = FirstOutput(intermediate);
      if (!out) return sink ? VFW_E_NOT_FOUND : S_OK;  // a sink filter as intermediate ends the stream
    }
    if (sink) {
      IPin* in = FirstInput(sink);
      hr = in ? m_graph->Connect(out, in) : VFW_E_NOT_FOUND;
      if (in) in->Release();
    } else {
      hr = m_graph->Render(out);
    }
    out->Release();
    if (FAILED(hr)) return hr;
    // VFW_S_NOPREVIEWPIN is a success code telling the caller that the preview comes from a Smart
    // Tee; a comparison with S_OK would take it for a failure.
    return viaTee ? VFW_S_NOPREVIEWPIN : S_OK;
  }

  STDMETHODIMP ControlStream(const GUID*, const GUID*, IBaseFilter*, REFERENCE_TIME*, REFERENCE_TIME*, WORD,
                             WORD) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP AllocCapFile(LPCOLESTR, DWORDLONG) override { return E_NOTIMPL; }
  STDMETHODIMP CopyCaptureFile(LPOLESTR, LPOLESTR, int, IAMCopyCaptureFileProgress*) override { return E_NOTIMPL; }

  STDMETHODIMP FindPin(IUnknown* source, PIN_DIRECTION dir, const GUID* category, const GUID* type, BOOL unconnected,
                       int num, IPin** pin) override {
    if (!source || !pin) return E_POINTER;
    *pin = nullptr;
    IPin* given = nullptr;
    // The source may be a pin or a filter. A pin stands for itself, so it can match only as number
    // 0, and the reference from QueryInterface goes to the caller.
    if (SUCCEEDED(source->QueryInterface(IID_IPin, reinterpret_cast<void**>(&given)))) {
      if (num == 0 && Matches(given, dir, category, type, unconnected)) {
        *pin = given;
        return S_OK;
      }
      given->Release();
      return E_FAIL;
    }
    IBaseFilter* f = nullptr;
    if (FAILED(source->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&f)))) return E_NOINTERFACE;
    PinList pins;
    CollectPins(f, &pins);
    f->Release();
    for (auto* p : pins.pins) {
      // num counts down on matching pins alone, because a mismatch ends the test before num--
      // runs. With num 1 the first match sees 1 > 0 and is skipped, and the second sees 0 > 0 and
      // is returned.
      if (!Matches(p, dir, category, type, unconnected) || num-- > 0) continue;
      p->AddRef();
      *pin = p;
      return S_OK;
    }
    return E_FAIL;
  }

 private:
  HRESULT EnsureGraph() {
    // A graph from SetFiltergraph is kept; otherwise one is created on first need. Methods that
    // use m_graph call this first, and SourcePin relies on RenderStream having done so.
    if (m_graph) return S_OK;
    return CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                            reinterpret_cast<void**>(&m_graph));
  }

  // The output a stream starts from: the source pin, the filter's free pin of
  // the category, or for preview without a preview pin the preview of a Smart
  // Tee fed by the capture pin. A capture pin already feeding a Smart Tee
  // stands for the tee's capture output.
  HRESULT SourcePin(const GUID* category, const GUID* type, IUnknown* source, IPin** out, bool* viaTee) {
    *viaTee = false;
    IPin* given = nullptr;
    if (SUCCEEDED(source->QueryInterface(IID_IPin, reinterpret_cast<void**>(&given)))) {
      // A pin given directly is checked for direction alone. Category and type are not applied to
      // it, and neither is a test for an existing connection.
      if (Direction(given) != PINDIR_OUTPUT) {
        given->Release();
        return VFW_E_INVALID_DIRECTION;
      }
      *out = given;
      return S_OK;
    }
    // A free pin of the category is the simple case. The rest handles a pin that is taken or a
    // preview that has no pin.
    if (SUCCEEDED(FindPin(source, PINDIR_OUTPUT, category, type, TRUE, 0, out))) return S_OK;
    if (!category) return E_FAIL;
    bool preview = *category == PIN_CATEGORY_PREVIEW;
    // For preview the search turns to the capture pin. For other categories it repeats the same
    // category, now with connected pins allowed, to find one that already feeds a tee.
    const GUID* wanted = preview ? &PIN_CATEGORY_CAPTURE : category;
    IPin* capture = nullptr;
    if (FAILED(FindPin(source, PINDIR_OUTPUT, wanted, type, FALSE, 0, &capture))) return E_FAIL;
    IPin* peer = Peer(capture);
    IBaseFilter* tee = peer ? FilterOf(peer) : nullptr;
    // From here on peer is only a flag that the capture pin was connected; it must not be
    // dereferenced after this release.
    if (peer) peer->Release();
    HRESULT hr = S_OK;
    if (!IsSmartTee(tee)) {
      if (tee) tee->Release();
      tee = nullptr;
      // A new tee is made just for preview on a free capture pin. If preview was rendered first, a
      // later capture request finds the pin connected to that tee, skips this block and takes the
      // tee's capture output.
      if (!preview || peer) {
        capture->Release();
        return E_FAIL;  // the pin is taken by something else
      }
      hr = CoCreateInstance(CLSID_SmartTee, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            reinterpret_cast<void**>(&tee));
      // The tee has to be in the graph before ConnectDirect can join its input to the capture pin.
      if (SUCCEEDED(hr)) hr = m_graph->AddFilter(tee, L"Smart Tee");
      IPin* in = SUCCEEDED(hr) ? FirstInput(tee) : nullptr;
      if (SUCCEEDED(hr)) hr = in ? m_graph->ConnectDirect(capture, in, nullptr) : E_FAIL;
      if (in) in->Release();
      // A tee that could not be connected is taken out again, so that a failed call leaves no
      // stray filter in the graph. It is null here if its creation failed.
      if (FAILED(hr) && tee) {
        m_graph->RemoveFilter(tee);
        tee->Release();
        tee = nullptr;
      }
    }
    capture->Release();
    if (!tee) return FAILED(hr) ? hr : E_FAIL;
    // The type was already matched on the capture pin, so none is asked of the tee. Its output
    // must be free: a second request for the same category fails.
    hr = FindPin(tee, PINDIR_OUTPUT, category, nullptr, TRUE, 0, out);
    tee->Release();
    *viaTee = SUCCEEDED(hr) && preview;
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
  }

  // Null until SetFiltergraph or EnsureGraph fills it, then kept until the destructor releases it.
  IGraphBuilder* m_graph = nullptr;
};

}  // namespace

HRESULT CreateCaptureGraphBuilder(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* b = new (std::nothrow) CCaptureGraphBuilder(outer);
  if (!b) return E_OUTOFMEMORY;
  // This temporary reference spans the query. If the query fails, the release below destroys the
  // builder; otherwise the caller's reference keeps it. The non-delegating calls are needed
  // because the ordinary ones would go to outer when aggregated.
  b->NonDelegatingAddRef();
  HRESULT hr = b->NonDelegatingQueryInterface(riid, ppv);
  b->NonDelegatingRelease();
  return hr;
}

}  // namespace dshow
