// The graph's renderer interfaces, passed on to its renderers at each call
// (a renderer added after the query is reached as well).
#include "filtergraph.h"

namespace dshow {

template <class I, class Fn>
HRESULT CFilterGraph::Forward(REFIID riid, Fn fn) {
  HRESULT result = E_NOINTERFACE;
  bool done = false;
  for (auto* f : StateOrder()) {
    I* target = nullptr;
    if (!done && SUCCEEDED(f->QueryInterface(riid, reinterpret_cast<void**>(&target)))) {
      result = fn(target);
      target->Release();
      done = true;
    }
    f->Release();
  }
  return result;
}

#define X(iface, name, params, args) \
  STDMETHODIMP CFilterGraph::name params { return Forward<iface>(IID_##iface, [&](iface* i) { return i->name args; }); }
#include "graph_controls.inc"
#undef X

}  // namespace dshow
