// Graph helpers the stream filters share: a held interface reference and the
// disconnect and re-render steps of their seeks.
#pragma once

#include "dshow/strmif.h"

namespace filters {

// One interface reference, released when the holder goes; fill p or out().
template <class T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (p) p->Release();
  }
  void** out() { return reinterpret_cast<void**>(&p); }
};

// Disconnects every connected pin of every filter in the graph; nothing when
// the graph cannot list its filters.
void DisconnectAll(IFilterGraph* graph);
// The n-th output pin of a filter in enumeration order (referenced), or null.
IPin* NthOutputPin(IBaseFilter* filter, int n);
// Renders the second output of "Video Decoder" when the graph also holds
// "VMR9"; answers false when either is missing or the decoder has no such pin.
bool RenderDecoderSecondOutput(IGraphBuilder* graph);

}  // namespace filters
