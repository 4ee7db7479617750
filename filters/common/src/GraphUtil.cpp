/*
 * Walks filters and pins through the DirectShow enumerators and changes the graph's connections.
 * Ref holders release the enumerators and looked-up filters on each return path, while pins and
 * filters handed out by Next are released by hand.
 */
#include "filters/GraphUtil.h"

namespace filters {

void DisconnectAll(IFilterGraph* graph) {
  Ref<IEnumFilters> list;
  if (FAILED(graph->EnumFilters(&list.p))) return;
  IBaseFilter* f = nullptr;
  while (list.p->Next(1, &f, nullptr) == S_OK) {
    Ref<IEnumPins> pins;
    if (SUCCEEDED(f->EnumPins(&pins.p))) {
      IPin* pin = nullptr;
      while (pins.p->Next(1, &pin, nullptr) == S_OK) {
        IPin* peer = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
          // Disconnect acts on one end of a connection, so both pins need their own call.
          graph->Disconnect(peer);
          graph->Disconnect(pin);
          peer->Release();
        }
        pin->Release();
      }
    }
    f->Release();
  }
}

IPin* NthOutputPin(IBaseFilter* filter, int n) {
  Ref<IEnumPins> pins;
  if (FAILED(filter->EnumPins(&pins.p))) return nullptr;
  IPin* pin = nullptr;
  while (pins.p->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    // The counter falls only for output pins, so n = 1 picks the second one. The returned pin
    // skips the Release below, and its reference passes to the caller.
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT && n-- == 0) return pin;
    pin->Release();
  }
  return nullptr;
}

bool RenderDecoderSecondOutput(IGraphBuilder* graph) {
  Ref<IBaseFilter> vmr, decoder;
  if (FAILED(graph->FindFilterByName(L"VMR9", &vmr.p)) || FAILED(graph->FindFilterByName(L"Video Decoder", &decoder.p)))
    return false;
  Ref<IPin> second;
  second.p = NthOutputPin(decoder.p, 1);
  if (!second.p) return false;
  // The result of Render is not examined; true means that the pin was found and rendering was
  // tried.
  graph->Render(second.p);
  return true;
}

}  // namespace filters
