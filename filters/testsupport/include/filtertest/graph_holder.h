// A filter graph and its IMediaControl that keep what Add puts in referenced
// until the end, when the graph stops and the filters leave it, last added
// first. COM must be up for as long as it lives.
#pragma once

#include <vector>

#include "com/objbase.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"

namespace filtertest {

class GraphHolder {
 public:
  // graph is null when the graph manager cannot be created.
  GraphHolder() {
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph))))
      graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  }
  ~GraphHolder() {
    if (control) control->Stop();
    if (graph)
      for (auto f = filters_.rbegin(); f != filters_.rend(); ++f) graph->RemoveFilter(*f);
    if (control) control->Release();
    if (graph) graph->Release();
    for (auto f = filters_.rbegin(); f != filters_.rend(); ++f) (*f)->Release();
  }
  GraphHolder(const GraphHolder&) = delete;
  GraphHolder& operator=(const GraphHolder&) = delete;

  // Adds a filter under name (null: one the graph makes up), keeping a
  // reference of its own; answers AddFilter's result, E_POINTER without a
  // graph or a filter.
  HRESULT Add(IBaseFilter* filter, LPCWSTR name) {
    if (!graph || !filter) return E_POINTER;
    filter->AddRef();
    filters_.push_back(filter);
    return graph->AddFilter(filter, name);
  }

  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;

 private:
  std::vector<IBaseFilter*> filters_;
};

}  // namespace filtertest
