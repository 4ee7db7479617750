/*
 * Connects CNetworkProvider's antenna output pin to tuner filters and checks what the connection
 * creates on the tuner's side: missing pins first, then the topology between them. One test uses
 * the simulated tuner found through the device enumerator inside a real filter graph. The
 * table-driven test connects the pins directly to FakeTuner, whose TunerShape decides which calls
 * fail and whose log records the order of the topology calls. The provider itself must keep its
 * single pin throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bda/bdaiface.h"
#include "bda/ks.h"
#include "devices/NetworkProvider.h"
#include "drivers/bda_filters.h"
#include "dshow/errors.h"
#include "dshow/uuids.h"
#include "receiver_home.h"

namespace {

// SetUp installs this description before each test, and the simulated tuner that BindTuner looks
// for comes from it.
const char* const kHardware = R"(
[Receiver 1]
Name=Test Satellite
Row=18
Path=bda

[Satellite West]
Position=19.2E
Port=A
Carrier=11494 Polarisation=H SymbolRate=22000 Strength=78 Quality=88 File=sa.ts
)";

// The provider as the tuning graph holds it: through one reference.
struct Provider {
  CNetworkProvider* filter = nullptr;
  // Starts as a failure, so the S_OK that a test asserts must have been written by the
  // constructor.
  HRESULT created = E_UNEXPECTED;
  Provider() {
    filter = new CNetworkProvider(&created);
    // A new filter starts with a count of zero. This takes the one reference that the destructor
    // gives back, which deletes the filter if nobody else holds it.
    filter->NonDelegatingAddRef();
  }
  ~Provider() { filter->NonDelegatingRelease(); }
  // Borrowed: GetPin adds no reference, so the caller must not release the pin.
  IPin* Pin() { return filter->GetPin(0); }
};

// An input pin that takes any type and asks for an alignment of its own.
class FakeInputPin final : public CBaseInputPin {
 public:
  FakeInputPin(CBaseFilter* filter, CCritSec* lock, LPCWSTR name)
      : CBaseInputPin("fake input", filter, lock, &hr_, name) {}
  // Accepts everything, so that a refused connection in the tests is the provider's decision and
  // not the input's.
  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  // The 8 buffers of 4096 bytes are deliberately unlike what the provider uses, which lets the
  // test tell whose size won. Alignment and prefix are expected to be taken over.
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override {
    props->cbAlign = 16;
    props->cbPrefix = 4;
    props->cBuffers = 8;
    props->cbBuffer = 4096;
    return S_OK;
  }

 private:
  HRESULT hr_ = S_OK;
};

// What a fake tuner does and reports when asked for pins and a topology.
struct TunerShape {
  // The cases fill these fields by position, so their order matters: {0, true, false, true} means
  // no listed pins, a topology, a working GetPinTypes and a failing CreatePin.
  int listedPins = 0;            // pins its enumerator shows before any CreatePin
  bool hasTopology = true;       // offers IBDA_Topology
  bool pinTypesFail = false;     // GetPinTypes fails
  bool createPinFails = false;   // CreatePin fails
  HRESULT topologyResult = S_OK; // CreateTopology answers this
};

// A tuner filter whose pins exist before they are listed, so that a connection
// reaches it whatever it already shows; it logs the topology calls.
class FakeTuner final : public CBaseFilter, public IBDA_Topology {
 public:
  explicit FakeTuner(const TunerShape& shape)
      : CBaseFilter("fake tuner", nullptr, &lock_, GUID_NULL), shape_(shape), listed_(shape.listedPins),
        input_(this, &lock_, L"Input0"), second_(this, &lock_, L"Second") {}

  // Gives both base interfaces one set of IUnknown methods; the query below then adds
  // IBDA_Topology to what the base filter offers.
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IBDA_Topology) {
      if (!shape_.hasTopology) {
        *ppv = nullptr;
        return E_NOINTERFACE;
      }
      return GetInterface(static_cast<IBDA_Topology*>(this), ppv);
    }
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  // Counts only the pins shown so far, which grows as CreatePin is called, although both pin
  // objects exist from the start.
  int GetPinCount() override { return listed_; }
  CBasePin* GetPin(int n) override {
    if (n < 0 || n >= listed_) return nullptr;
    return n == 0 ? static_cast<CBasePin*>(&input_) : &second_;
  }

  STDMETHODIMP GetNodeTypes(ULONG*, ULONG, ULONG[]) override { return E_NOTIMPL; }
  STDMETHODIMP GetNodeDescriptors(ULONG*, ULONG, BDANODE_DESCRIPTOR[]) override { return E_NOTIMPL; }
  STDMETHODIMP GetNodeInterfaces(ULONG, ULONG*, ULONG, GUID[]) override { return E_NOTIMPL; }
  // Reports two types whatever max is, but writes no more than max of them: 5 for the first pin
  // and 6 for the second.
  STDMETHODIMP GetPinTypes(ULONG* count, ULONG max, ULONG types[]) override {
    if (shape_.pinTypesFail) return E_FAIL;
    *count = 2;
    for (ULONG i = 0; i < 2 && i < max; ++i) types[i] = 5 + i;
    return S_OK;
  }
  STDMETHODIMP GetTemplateConnections(ULONG*, ULONG, BDA_TEMPLATE_CONNECTION[]) override { return E_NOTIMPL; }
  STDMETHODIMP CreatePin(ULONG type, ULONG* id) override {
    if (shape_.createPinFails) {
      log_ += "CreatePin " + std::to_string(type) + " fails; ";
      return E_FAIL;
    }
    *id = 100 + type;
    log_ += "CreatePin " + std::to_string(type) + "; ";
    // Capped at 2, since GetPin has no third pin to hand out.
    if (listed_ < 2) ++listed_;
    return S_OK;
  }
  STDMETHODIMP DeletePin(ULONG) override { return E_NOTIMPL; }
  STDMETHODIMP SetMediaType(ULONG, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  STDMETHODIMP SetMedium(ULONG, REGPINMEDIUM*) override { return E_NOTIMPL; }
  // Logs before answering, so a refused topology is seen in the log as well.
  STDMETHODIMP CreateTopology(ULONG in, ULONG out) override {
    log_ += "CreateTopology " + std::to_string(in) + " " + std::to_string(out) + "; ";
    return shape_.topologyResult;
  }
  STDMETHODIMP GetControlNode(ULONG, ULONG, ULONG, IUnknown**) override { return E_NOTIMPL; }

  FakeInputPin* Input() { return &input_; }
  const std::string& Log() const { return log_; }

 private:
  // Declared ahead of the pins, which are given its address, so it is constructed before them and
  // destroyed after them.
  CCritSec lock_;
  TunerShape shape_;
  int listed_;
  FakeInputPin input_;
  FakeInputPin second_;
  std::string log_;
};

CMediaType AntennaType() {
  CMediaType mt;
  mt.InitMediaType();
  mt.SetType(&KSDATAFORMAT_TYPE_BDA_ANTENNA);
  mt.SetSubtype(&MEDIASUBTYPE_None);
  // FORMAT_None is not GUID_NULL. With a null format the type would count as partly specified, and
  // Connect would search the pins' lists instead of trying exactly this type.
  mt.SetFormatType(&FORMAT_None);
  return mt;
}

class NetworkProviderTest : public devicetest::ReceiverHomeTest {
 protected:
  void SetUp() override { Install(kHardware); }

  // The first tuner of the device enumerator, bound as the tuning graph binds it.
  static IBaseFilter* BindTuner() {
    ICreateDevEnum* devices = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void**>(&devices)),
              S_OK);
    IEnumMoniker* monikers = nullptr;
    EXPECT_EQ(devices->CreateClassEnumerator(KSCATEGORY_BDA_NETWORK_TUNER, &monikers, 0), S_OK);
    devices->Release();
    IMoniker* device = nullptr;
    IBaseFilter* tuner = nullptr;
    // For an empty category the enumerator comes back null, hence the check. The result is then
    // null too; otherwise the caller owns one reference to the tuner.
    if (monikers && monikers->Next(1, &device, nullptr) == S_OK) {
      device->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&tuner));
      device->Release();
    }
    if (monikers) monikers->Release();
    return tuner;
  }
};

TEST_F(NetworkProviderTest, OffersOneAntennaOutputPin) {
  Provider provider;
  ASSERT_EQ(provider.created, S_OK);
  CLSID clsid;
  EXPECT_EQ(provider.filter->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, GUID_NULL);
  EXPECT_EQ(provider.filter->GetPinCount(), 1);
  EXPECT_EQ(provider.filter->GetPin(1), nullptr);
  EXPECT_EQ(provider.filter->GetPin(-1), nullptr);
  ASSERT_NE(provider.Pin(), nullptr);

  PIN_INFO info{};
  ASSERT_EQ(provider.Pin()->QueryPinInfo(&info), S_OK);
  EXPECT_EQ(std::wstring(info.achName), L"Antenna Output");
  EXPECT_EQ(info.dir, PINDIR_OUTPUT);
  EXPECT_EQ(info.pFilter, static_cast<IBaseFilter*>(provider.filter));
  // QueryPinInfo adds a reference to the filter it reports, which would otherwise keep the
  // provider alive.
  if (info.pFilter) info.pFilter->Release();

  auto* pin = static_cast<CAntennaOutputPin*>(provider.filter->GetPin(0));
  CMediaType mt;
  ASSERT_EQ(pin->GetMediaType(0, &mt), S_OK);
  EXPECT_EQ(*mt.Type(), KSDATAFORMAT_TYPE_BDA_ANTENNA);
  EXPECT_EQ(*mt.Subtype(), MEDIASUBTYPE_None);
  EXPECT_EQ(*mt.FormatType(), FORMAT_None);
  // Past the one type the caller's type stays as it was.
  CMediaType other(&MEDIATYPE_Stream);
  other.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
  EXPECT_EQ(pin->GetMediaType(1, &other), VFW_S_NO_MORE_ITEMS);
  EXPECT_EQ(*other.Type(), MEDIATYPE_Stream);
  EXPECT_EQ(*other.Subtype(), MEDIASUBTYPE_MPEG2_TRANSPORT);
  // Asked outside a connection there is no tuner to check against.
  const CMediaType antenna = AntennaType();
  // Even the pin's own antenna type is not accepted here, because the check depends on the tuner
  // being connected.
  EXPECT_NE(provider.Pin()->QueryAccept(&antenna), S_OK);
}

// The simulated tuner shows its antenna input from the start: the connection
// creates its transport output and the topology, whose nodes then answer.
TEST_F(NetworkProviderTest, ConnectingTheSimulatedTunerCreatesItsOutputAndTopology) {
  IBaseFilter* tuner = BindTuner();
  ASSERT_NE(tuner, nullptr);
  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  {
    Provider provider;
    ASSERT_EQ(graph->AddFilter(provider.filter, L"Network Provider"), S_OK);
    ASSERT_EQ(graph->AddFilter(tuner, L"Tuner"), S_OK);
    IPin* in = nullptr;
    ASSERT_EQ(tuner->FindPin(drivers::kTunerInputPin, &in), S_OK);
    IPin* out = nullptr;
    // Shows that the output is absent beforehand, so finding it after ConnectDirect proves that
    // the connection created it.
    EXPECT_NE(tuner->FindPin(drivers::kTunerOutputPin, &out), S_OK);

    // The second round connects to a tuner that already has its output pin, which must work just
    // as the first did.
    for (int attempt = 0; attempt < 2; ++attempt) {
      SCOPED_TRACE(attempt);
      ASSERT_EQ(graph->ConnectDirect(provider.Pin(), in, nullptr), S_OK);
      EXPECT_EQ(provider.filter->GetPinCount(), 1);
      AM_MEDIA_TYPE mt{};
      ASSERT_EQ(provider.Pin()->ConnectionMediaType(&mt), S_OK);
      EXPECT_EQ(mt.majortype, KSDATAFORMAT_TYPE_BDA_ANTENNA);
      FreeMediaType(mt);
      ASSERT_EQ(tuner->FindPin(drivers::kTunerOutputPin, &out), S_OK);
      out->Release();
      IBDA_Topology* topology = nullptr;
      ASSERT_EQ(tuner->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topology)), S_OK);
      IUnknown* node = nullptr;
      EXPECT_EQ(topology->GetControlNode(0, 1, 0, &node), S_OK);
      if (node) node->Release();
      topology->Release();
      // A new connection after a disconnect only repeats the topology.
      graph->Disconnect(in);
      // The graph's Disconnect undoes one end only, so both pins need a call before they can be
      // connected again.
      graph->Disconnect(provider.Pin());
    }
    in->Release();
    // The filters leave the graph while Provider still holds its reference; the end of the block
    // then gives up the last one.
    graph->RemoveFilter(provider.filter);
    graph->RemoveFilter(tuner);
  }
  graph->Release();
  tuner->Release();
}

struct ConnectCase {
  const char* name;
  TunerShape shape;
  const GUID* proposed;  // full type proposed to the connection; null: agreed from the pins' lists
  bool connects;
  HRESULT result;        // checked when the connection fails with a result of its own; S_OK: any failure
  const char* log;
};

// A pin is created only if the tuner does not list it yet, and its id replaces the default of 0
// for the input or 1 for the output. With one pin listed only type 6 is created, which yields
// CreateTopology 0 106.
const ConnectCase kConnectCases[] = {
    {"no pins get both, ids from CreatePin", {0}, nullptr, true, S_OK,
     "CreatePin 5; CreatePin 6; CreateTopology 105 106; "},
    {"one pin gets the second", {1}, nullptr, true, S_OK, "CreatePin 6; CreateTopology 0 106; "},
    {"two pins get none", {2}, nullptr, true, S_OK, "CreateTopology 0 1; "},
    {"another proposed type is accepted", {2}, &MEDIATYPE_Stream, true, S_OK, "CreateTopology 0 1; "},
    {"without pin types no pin is made", {0, true, true}, &KSDATAFORMAT_TYPE_BDA_ANTENNA, true, S_OK,
     "CreateTopology 0 1; "},
    {"a refused input pin skips the output", {0, true, false, true}, &KSDATAFORMAT_TYPE_BDA_ANTENNA, true, S_OK,
     "CreatePin 5 fails; CreateTopology 0 1; "},
    {"a refused topology refuses the connection", {2, true, false, false, E_ACCESSDENIED},
     &KSDATAFORMAT_TYPE_BDA_ANTENNA, false, E_ACCESSDENIED, "CreateTopology 0 1; "},
    {"without IBDA_Topology nothing is called", {0, false}, nullptr, false, E_NOINTERFACE, ""},
};

TEST_F(NetworkProviderTest, ConnectionMakesTheTunerPinsAndTopology) {
  for (const ConnectCase& c : kConnectCases) {
    SCOPED_TRACE(c.name);
    Provider provider;
    auto* tuner = new FakeTuner(c.shape);
    tuner->NonDelegatingAddRef();
    CMediaType proposed = AntennaType();
    // Replaces the major type alone; the format from AntennaType stays, so the proposal remains
    // fully specified.
    if (c.proposed) proposed.SetType(c.proposed);
    const HRESULT hr = provider.Pin()->Connect(tuner->Input(), c.proposed ? &proposed : nullptr);
    EXPECT_EQ(SUCCEEDED(hr), c.connects) << std::hex << hr;
    if (!c.connects && c.result != S_OK) {
      EXPECT_EQ(hr, c.result);
    }
    EXPECT_EQ(tuner->Log(), c.log);
    EXPECT_EQ(provider.filter->GetPinCount(), 1);
    EXPECT_EQ(tuner->Input()->IsConnected(), c.connects);
    if (c.connects) {
      // One buffer of one byte (the allocator rounds it up to one aligned
      // block), not the 8 x 4096 the input asked for; alignment and prefix as asked.
      IMemAllocator* alloc = nullptr;
      // Returns the allocator agreed on during the connection, with a reference that is released
      // below.
      ASSERT_EQ(tuner->Input()->GetAllocator(&alloc), S_OK);
      ALLOCATOR_PROPERTIES props{};
      EXPECT_EQ(alloc->GetProperties(&props), S_OK);
      EXPECT_EQ(props.cBuffers, 1);
      EXPECT_GE(props.cbBuffer, 1);
      // One byte plus the prefix of 4 makes 5, which rounds up to a block of 16 and leaves 12 for
      // the buffer.
      EXPECT_LE(props.cbBuffer + props.cbPrefix, 16);
      EXPECT_EQ(props.cbAlign, 16);
      EXPECT_EQ(props.cbPrefix, 4);
      alloc->Release();
      // Connected pins hold references to each other, so both ends must let go before the release
      // below can delete the tuner.
      provider.Pin()->Disconnect();
      tuner->Input()->Disconnect();
    }
    tuner->NonDelegatingRelease();
  }
}

}  // namespace
