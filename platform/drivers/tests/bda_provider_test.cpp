/*
 * Connects a hand-made source filter to the first tuner device inside a filter graph and checks
 * what that connection leaves behind. The connect reaches the source pin's media type check, which
 * calls back into the tuner to add the pin it lacks and to join both pins in a topology. The test
 * then looks at the tuner from outside, through FindPin and GetControlNode, and last asks the
 * disconnected input about a transport stream type.
 */
#include <gtest/gtest.h>

#include "bda_fixture.h"
#include "dshow/iopins.h"

namespace {

using namespace bdatest;

// An upstream antenna pin that, like the device layer's network provider,
// makes the tuner create its missing pins and its topology while the
// connection is checked.
class ProviderPin final : public CBaseOutputPin {
 public:
  ProviderPin(CBaseFilter* f, CCritSec* lock, HRESULT* phr) : CBaseOutputPin("Antenna", f, lock, phr, L"Antenna Output") {}
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos != 0) return VFW_S_NO_MORE_ITEMS;
    mt->InitMediaType();
    mt->SetType(&KSDATAFORMAT_TYPE_BDA_ANTENNA);
    mt->SetSubtype(&MEDIASUBTYPE_None);
    mt->SetFormatType(&FORMAT_None);
    return S_OK;
  }
  // CheckConnect in the base class has already filled m_pInputPin when this runs, while the pin's
  // connected-peer pointer is set only after the type passes. That is why the tuner's filter is
  // reached through m_pInputPin and its PIN_INFO.
  HRESULT CheckMediaType(const CMediaType*) override {
    IPin* pin = nullptr;
    if (FAILED(m_pInputPin->QueryInterface(IID_IPin, reinterpret_cast<void**>(&pin)))) return E_FAIL;
    PIN_INFO info{};
    pin->QueryPinInfo(&info);
    pin->Release();
    IBDA_Topology* topo = nullptr;
    info.pFilter->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topo));
    IEnumPins* e = nullptr;
    info.pFilter->EnumPins(&e);
    info.pFilter->Release();
    if (!topo || !e) return E_FAIL;
    // in and out keep these values when the pins already exist, because CreatePin writes them only
    // for a missing one. A tuner that shows just its input keeps in = 0 and gets out from
    // CreatePin(types[1]).
    ULONG types[20], n = 0, in = 0, out = 1;
    topo->GetPinTypes(&n, 20, types);
    IPin* p = nullptr;
    if (e->Next(1, &p, nullptr) != S_OK) topo->CreatePin(types[0], &in);
    // p has to be null before the next call: if Next finds no second pin and leaves p alone, the
    // first pin would be released twice.
    if (p) p->Release(), p = nullptr;
    if (e->Next(1, &p, nullptr) != S_OK) topo->CreatePin(types[1], &out);
    if (p) p->Release();
    e->Release();
    // The topology's result is also the verdict on the media type, so a tuner that cannot build it
    // refuses the connection.
    HRESULT hr = topo->CreateTopology(in, out);
    created = SUCCEEDED(hr);
    topo->Release();
    return hr;
  }
  // Connecting negotiates an allocator even though no sample is sent here, so one buffer of one
  // byte is enough.
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* props) override {
    ALLOCATOR_PROPERTIES want = *props, got{};
    want.cBuffers = 1;
    want.cbBuffer = 1;
    return a->SetProperties(&want, &got);
  }
  bool created = false;
};

class Provider final : public CBaseFilter {
 public:
  Provider() : CBaseFilter("Network Provider", nullptr, &lock_, GUID_NULL) {
    HRESULT hr = S_OK;
    pin_ = std::make_unique<ProviderPin>(this, &lock_, &hr);
  }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? pin_.get() : nullptr; }
  CCritSec lock_;
  // Declared after lock_ so that it is destroyed first, as the pin holds a pointer to that lock.
  // The pin passes its reference counts on to the filter, which leaves this pointer as its only
  // owner.
  std::unique_ptr<ProviderPin> pin_;
};

class BdaProviderTest : public BdaTest {};

TEST_F(BdaProviderTest, ConnectingTheAntennaCreatesTheOutputAndTopology) {
  auto devices = Devices(KSCATEGORY_BDA_NETWORK_TUNER);
  IBaseFilter* tuner = nullptr;
  ASSERT_EQ(devices[0].second->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&tuner)), S_OK);
  ReleaseAll(devices);
  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  auto* provider = new Provider;
  // A new filter starts with a count of zero. This reference keeps it alive after RemoveFilter
  // drops the graph's own, until the matching release at the end.
  provider->NonDelegatingAddRef();
  ASSERT_EQ(graph->AddFilter(provider, L"Network Provider"), S_OK);
  ASSERT_EQ(graph->AddFilter(tuner, L"Tuner"), S_OK);
  IPin* in = nullptr;
  ASSERT_EQ(tuner->FindPin(drivers::kTunerInputPin, &in), S_OK);
  ASSERT_EQ(graph->ConnectDirect(provider->pin_.get(), in, nullptr), S_OK);
  EXPECT_TRUE(provider->pin_->created);
  IPin* out = nullptr;
  EXPECT_EQ(tuner->FindPin(drivers::kTunerOutputPin, &out), S_OK);
  IBDA_Topology* topo = nullptr;
  tuner->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topo));
  IUnknown* node = nullptr;
  EXPECT_EQ(topo->GetControlNode(0, 1, 0, &node), S_OK);
  if (node) node->Release();
  topo->Release();
  if (out) out->Release();
  // A pin of another type is refused by the antenna input.
  graph->Disconnect(in);
  // The graph disconnects only the pin it is given, so each end needs its own call.
  graph->Disconnect(provider->pin_.get());
  CMediaType transport(&MEDIATYPE_Stream);
  transport.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
  EXPECT_EQ(in->QueryAccept(&transport), S_FALSE);
  in->Release();
  graph->RemoveFilter(tuner);
  graph->RemoveFilter(provider);
  graph->Release();
  tuner->Release();
  provider->NonDelegatingRelease();
}

}  // namespace
