/*
 * Builds tuning graphs from device records and checks which filters get connected, how the
 * device's own information overrides the record, and that stopping gives everything back. The
 * helpers walk the graph through DirectShow pins and hand out counted references, which the tests
 * keep past Stop to see whether the graph object let go. SetDeviceInfo has to come before Start,
 * since the record selects the tuner. No carrier exists in this hardware, so a tune here can reach
 * the driver but cannot lock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/bda_filters.h"
#include "dshow/strmif.h"
#include "sarn/thread_count.h"
#include "tunergraph_access.h"
#include "tuning_fixture.h"

namespace {

using namespace devicetest;
using A = TunerGraphTestAccess;

// Receivers that differ in what their device information says, one with a
// receiver component, and two equal cards; nothing on the air.
constexpr const char* kHardware = R"(
[Receiver 1]
Name=Plain Sat
Match={7e1c0001-0000-4000-8000-000000000001}
Kind=28
Type=1
Path=bda

[Receiver 2]
Name=CI Sat
Match={7e1c0001-0000-4000-8000-000000000002}
Kind=28
Type=1
Path=bda
CiSlot=yes

[Receiver 3]
Name=Card Y3J7
Match={7e1c0001-0000-4000-8000-000000000003}
Kind=34
Type=256
Path=bda

[Receiver 4]
Name=Card Y3J7A
Match={7e1c0001-0000-4000-8000-000000000004}
Kind=34
Type=256
Path=bda

[Receiver 5]
Name=Source Sat
Match={7e1c0001-0000-4000-8000-000000000005}
Kind=28
Type=1
Path=source

[Receiver 6]
Name=With Receiver
Match={e5644cc4-17a1-4eed-bd90-74fda1d65423}
Kind=30
Type=8
Path=bda

[Receiver 7]
Name=Twin A
Row=18
Path=bda

[Receiver 8]
Name=Twin B
Row=18
Path=bda

[Receiver 9]
Name=Rate By Property
Row=11
Path=bda
)";

// Makes a record from bare values, for receivers that are found by their Match string; those
// listed with a Row use RecordOfRow. Kind and type are just the record's claim, which Start may
// replace.
DeviceRecord Record(const wchar_t* match, int kind, int type, int ordinal = 0) {
  DeviceRecord r;
  r.matchString = match;
  r.networkKind = kind;
  r.deviceType = type;
  r.ordinal = ordinal;
  return r;
}

std::wstring NameOf(IBaseFilter* filter) {
  FILTER_INFO info{};
  filter->QueryFilterInfo(&info);
  // QueryFilterInfo adds a reference to the graph it returns; kept, it would hold the graph alive
  // after Stop.
  if (info.pGraph) info.pGraph->Release();
  return info.achName;
}

// The filter an output pin of filter connects to; null at the end of the chain.
IBaseFilter* Downstream(IBaseFilter* filter) {
  IEnumPins* pins = nullptr;
  filter->EnumPins(&pins);
  IBaseFilter* next = nullptr;
  IPin* pin = nullptr;
  // next is tested first, so no further pin is fetched, and none is left unreleased, once a
  // neighbour is found.
  while (!next && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    IPin* peer = nullptr;
    // ConnectedTo fails on an unconnected pin, so such an output is passed over and the search
    // goes on.
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT && SUCCEEDED(pin->ConnectedTo(&peer))) {
      PIN_INFO info{};
      peer->QueryPinInfo(&info);
      // The reference that QueryPinInfo put on the filter is not released here; it passes to the
      // caller of Downstream.
      next = info.pFilter;
      peer->Release();
    }
    pin->Release();
  }
  pins->Release();
  return next;
}

// Names of the tuning graph's filters along their connections, from the network provider.
std::vector<std::wstring> Chain(const CTunerGraph& g) {
  std::vector<std::wstring> names;
  IBaseFilter* filter = nullptr;
  if (FAILED(A::TuningGraph(g)->FindFilterByName(L"Network Provider", &filter))) return names;
  while (filter) {
    names.push_back(NameOf(filter));
    // The neighbour is looked up while this filter is still referenced; only then is the reference
    // dropped.
    IBaseFilter* next = Downstream(filter);
    filter->Release();
    filter = next;
  }
  return names;
}

// Every filter of a graph, each with a reference of the caller's.
std::vector<IBaseFilter*> Filters(IGraphBuilder* graph) {
  std::vector<IBaseFilter*> filters;
  IEnumFilters* e = nullptr;
  graph->EnumFilters(&e);
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) filters.push_back(f);
  e->Release();
  return filters;
}

class TuningGraphTest : public TuningHomeTest {
 protected:
  void SetUp() override { InstallAir(kHardware); }
};

TEST_F(TuningGraphTest, BuildAndTeardownTwiceLeaveNoFilterOrThread) {
  // Measured before the graph object exists, so a thread that outlives Stop shows in either round.
  const size_t baseThreads = sarn::test::ThreadCountSettledAt(sarn::test::ThreadCount());
  CTunerGraph graph;
  const DeviceRecord record = Record(L"{7e1c0001-0000-4000-8000-000000000001}", 28, 1);
  graph.SetDeviceInfo(&record);
  // The second round reuses the object and sets no record again: Stop has to keep the record and
  // leave a state from which Start works.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(graph.Start());
    EXPECT_TRUE(graph.IsBdaActive());
    EXPECT_EQ(Chain(graph), (std::vector<std::wstring>{L"Network Provider", L"Plain Sat", L"DVB TS Dump"}))
        << "no receiver component for this tuner";
    EXPECT_EQ(graph.RunTuningGraph(), S_OK);
    EXPECT_EQ(graph.RunTuningGraph(), S_OK) << "already running";
    // The enumeration also finds filters outside the connected chain, so a count of 3 rules out a
    // stray one. After Stop these references must be the last, which is why each Release has to
    // return 0.
    std::vector<IBaseFilter*> held = Filters(A::TuningGraph(graph));
    EXPECT_EQ(held.size(), 3u);
    graph.Stop();
    EXPECT_TRUE(A::TuningGraphReleased(graph));
    EXPECT_FALSE(A::TuningGraphRunning(graph));
    for (IBaseFilter* f : held) EXPECT_EQ(f->Release(), 0u) << "the graph object still holds a filter";
    EXPECT_EQ(sarn::test::ThreadCountSettledAt(baseThreads), baseThreads);
  }
}

// This match string is one that ReceiverTextOf maps to a receiver component. The extra filter
// bears the tuner's name with " Receiver" added, and the dump is connected behind it instead of
// behind the tuner.
TEST_F(TuningGraphTest, ReceiverComponentSitsBetweenTunerAndDump) {
  CTunerGraph graph;
  const DeviceRecord record = Record(L"{e5644cc4-17a1-4eed-bd90-74fda1d65423}", 30, 8);
  graph.SetDeviceInfo(&record);
  ASSERT_TRUE(graph.Start());
  EXPECT_EQ(Chain(graph), (std::vector<std::wstring>{L"Network Provider", L"With Receiver", L"With Receiver Receiver",
                                                      L"DVB TS Dump"}));
  graph.Stop();
  EXPECT_TRUE(A::TuningGraphReleased(graph));
}

TEST_F(TuningGraphTest, TheOrdinalPicksAmongEqualTuners) {
  for (int ordinal : {0, 1}) {
    SCOPED_TRACE(ordinal);
    CTunerGraph graph;
    const DeviceRecord record = RecordOfRow(kSatelliteRow, ordinal);
    graph.SetDeviceInfo(&record);
    ASSERT_TRUE(graph.Start());
    drivers::IReceiverIdentity* id = nullptr;
    ASSERT_EQ(A::TunerFilter(graph)->QueryInterface(drivers::IID_IReceiverIdentity, reinterpret_cast<void**>(&id)),
              S_OK);
    // Indexes count from 0, so the twins in sections 7 and 8 are 6 and 7. Both carry row 18, which
    // leaves the ordinal as the one thing that tells them apart.
    EXPECT_EQ(id->ReceiverIndex(), 6 + ordinal);
    id->Release();
    graph.Stop();
  }
}

TEST_F(TuningGraphTest, DeviceInformationDecidesKindTypeAndBdaUse) {
  struct Case {
    const wchar_t* match;
    int recordKind, recordType;
    // Whether Start succeeds. The record is rewritten even when it does not: the device with
    // Path=source is refused, yet its 28 and 1 become 34 and 256. The two Y3J7 cards have equal
    // kinds and types and differ in name, and just one is accepted.
    bool usable;
    int kind, type;
  } cases[] = {
      {L"{7e1c0001-0000-4000-8000-000000000001}", 28, 1, true, 28, 1},
      {L"{7e1c0001-0000-4000-8000-000000000002}", 28, 1, true, 31, 2},
      {L"{7e1c0001-0000-4000-8000-000000000003}", 34, 256, false, 34, 256},
      {L"{7e1c0001-0000-4000-8000-000000000004}", 34, 256, true, 34, 256},
      // BDA byte 0: the rule's second-generation kind, and no BDA tuning.
      {L"{7e1c0001-0000-4000-8000-000000000005}", 28, 1, false, 34, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.match);
    CTunerGraph graph;
    const DeviceRecord record = Record(c.match, c.recordKind, c.recordType);
    graph.SetDeviceInfo(&record);
    // Start returns a BOOL, so it is compared with FALSE to get a plain bool before the two are
    // matched.
    EXPECT_EQ(graph.Start() != FALSE, c.usable);
    EXPECT_EQ(graph.GetDeviceRecord()->networkKind, c.kind);
    EXPECT_EQ(graph.GetDeviceRecord()->deviceType, c.type);
    if (c.usable) {
      EXPECT_EQ(A::CurrentNetworkKind(graph), c.kind);
    } else {
      EXPECT_TRUE(A::TuningGraphReleased(graph)) << "a refused device keeps no tuning graph";
    }
    graph.Stop();
    EXPECT_TRUE(A::TuningGraphReleased(graph));
  }
}

TEST_F(TuningGraphTest, ANewRecordRebuildsTheGraphBehindTheOtherTuner) {
  CTunerGraph graph;
  const DeviceRecord first = Record(L"{7e1c0001-0000-4000-8000-000000000001}", 28, 1);
  graph.SetDeviceInfo(&first);
  ASSERT_TRUE(graph.Start());
  // These references are checked after the final Stop, not after the reconnect, because the
  // provider and the dump are carried over into the second build and are still in use until then.
  std::vector<IBaseFilter*> held = Filters(A::TuningGraph(graph));
  const DeviceRecord second = Record(L"{7e1c0001-0000-4000-8000-000000000002}", 28, 1);
  graph.SetDeviceInfo(&second);
  EXPECT_EQ(graph.ReconnectTuningGraph(), 1);
  EXPECT_TRUE(graph.IsBdaActive());
  EXPECT_EQ(Chain(graph), (std::vector<std::wstring>{L"Network Provider", L"CI Sat", L"DVB TS Dump"}))
      << "the provider and the dump stay, the tuner is the new record's";
  // The second record says 28; the CI slot of the device turns it into 31.
  EXPECT_EQ(graph.GetDeviceRecord()->networkKind, 31);
  graph.Stop();
  EXPECT_TRUE(A::TuningGraphReleased(graph));
  for (IBaseFilter* f : held) EXPECT_EQ(f->Release(), 0u) << "a filter of the first build is still held";
}

TEST_F(TuningGraphTest, SomeTunersTakeTheRateAsAProperty) {
  CTunerGraph graph;
  const DeviceRecord record = RecordOfRow(11);
  graph.SetDeviceInfo(&record);
  ASSERT_TRUE(graph.Start());
  IKsControl* control = nullptr;
  ASSERT_EQ(A::TunerFilter(graph)->QueryInterface(IID_IKsControl, reinterpret_cast<void**>(&control)), S_OK);
  auto rate = [control] {
    KSP_NODE property{};
    property.Property.Set = {0xC6EFE5EB, 0x855A, 0x4F1B, {0xB7, 0xAA, 0x87, 0xB5, 0xE1, 0xDC, 0x41, 0x13}};
    property.Property.Id = 3;
    property.Property.Flags = KSPROPERTY_TYPE_GET;
    // Stays -1 if the driver writes nothing, which matches neither expected rate.
    int32_t value = -1;
    ULONG returned = 0;
    control->KsProperty(&property.Property, sizeof property, &value, sizeof value, &returned);
    return value;
  };
  EXPECT_EQ(rate(), 8) << "the initial tune request";
  EXPECT_EQ(graph.TuneAndWait(474000, 7, 0, 0, 0, 0), E_FAIL) << "nothing on the air";
  // The new rate is in the driver although the tune failed, so it is set without regard to the
  // lock.
  EXPECT_EQ(rate(), 7);
  control->Release();
  graph.Stop();
}

TEST_F(TuningGraphTest, TunerNotInstalledLeavesNothing) {
  CTunerGraph graph;
  const DeviceRecord record = Record(L"{7e1c0001-0000-4000-8000-0000000000ff}", 28, 1);
  graph.SetDeviceInfo(&record);
  EXPECT_FALSE(graph.Start());
  EXPECT_TRUE(A::TuningGraphReleased(graph));
  EXPECT_EQ(graph.RunTuningGraph(), E_FAIL);
  // Stopping is allowed without a graph, while running is not; the Stop below has nothing to
  // release either.
  EXPECT_EQ(graph.StopTuningGraph(), S_OK);
  graph.Stop();
}

TEST_F(TuningGraphTest, DeviceInformationBlocksAreZeroedAndFilled) {
  CTunerGraph graph;
  const DeviceRecord record = Record(L"{7e1c0001-0000-4000-8000-000000000002}", 28, 1);
  graph.SetDeviceInfo(&record);
  kxsdk::DeviceInfo info;
  // Filled with a non-zero pattern so that the zero read after the refused call must have been
  // written by it.
  std::memset(&info, 0xAB, sizeof info);
  EXPECT_FALSE(graph.GetDeviceInfo(&info)) << "no command channel before the graph is built";
  EXPECT_EQ(info.tunerKind, 0u);
  ASSERT_TRUE(graph.Start());
  EXPECT_TRUE(graph.GetDeviceInfo(&info));
  EXPECT_STREQ(info.name, "CI Sat");
  EXPECT_EQ(info.tunerKind, 1u);
  EXPECT_EQ(info.ciSlot, 1);
  kxsdk::DriverInfo driver;
  std::memset(&driver, 0xAB, sizeof driver);
  EXPECT_TRUE(graph.GetDeviceInfo2(&driver));
  EXPECT_EQ(std::string(driver.description), "CI Sat BDA driver");
  graph.Stop();
}

}  // namespace
