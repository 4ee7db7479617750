/*
 * Checks how CTunerGraph finds device filters and pins and joins them, on simulated hardware with
 * two analog receivers of each kind used. The base fixture installs the hardware and creates an
 * empty filter graph. Since equal devices look alike, its tests learn which receiver a filter
 * belongs to by changing a setting through the filter and looking for the receiver that changed.
 * The derived fixture adds a tuner and a crossbar with their video pins already connected, and the
 * pin tests count on that one connection.
 */
#include <gtest/gtest.h>

#include <string>

#include "devices/TunerGraph.h"
#include "drivers/analog_config.h"
#include "drivers/analog_filters.h"
#include "drivers/analog_state.h"
#include "dshow/amtvtuner.h"
#include "dshow/stdfilters.h"
#include "dshow/uuids.h"
#include "receiver_home.h"

namespace {

// Two receivers of each kind, so that ordinals have something to choose.
const char* const kHardware = R"(
[Receiver 1]
Name=Test Terrestrial
Row=14

[Terrestrial Town]
Carrier=474MHz Bandwidth=8 Strength=80 Quality=90 File=t1.ts

[Analog Receiver 1]
Name=CX One
Kind=CX

[Analog Receiver 2]
Name=CX Two
Kind=CX

[Analog Receiver 3]
Name=E0 One
Kind=E0

[Analog Receiver 4]
Name=E0 Two
Kind=E0

[Analog Receiver 5]
Name=Q1 One
Kind=Q1

[Analog Receiver 6]
Name=Q1 Two
Kind=Q1

[Analog Town]
Channel=4 Name="Town One" Strength=90
)";
// Zero-based places of the [Analog Receiver n] sections above, used as indexes into AnalogState:
// section 3 is kE0One, 2. Keep both in the same order; kReceivers is the count, 6, and bounds the
// searches.
enum { kCxOne, kCxTwo, kE0One, kE0Two, kQ1One, kQ1Two, kReceivers };

// Widens char by char without any conversion, which is right only for plain ASCII text.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring MatchOf(drivers::AnalogKind kind) { return Wide(drivers::InfoOf(kind).match); }

// Gives a text for a null pin and for a failed query as well, so the tests can compare names
// without checking the pointer first.
std::wstring PinName(IPin* pin) {
  if (!pin) return L"(none)";
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return L"(no info)";
  // QueryPinInfo hands out the owning filter with a reference added; without this release the
  // filter would never be freed.
  if (info.pFilter) info.pFilter->Release();
  return info.achName;
}

class TunerGraphPinsTest : public devicetest::ReceiverHomeTest {
 protected:
  void SetUp() override {
    Install(kHardware);
    // An ASSERT inside Install only leaves Install itself, so the failure has to be checked here
    // before going on.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
  }
  void TearDown() override {
    // The graph and the filters it holds are let go before the base class takes down the receiver
    // home. The pointer is null if SetUp stopped early.
    if (graph_) graph_->Release();
    ReceiverHomeTest::TearDown();
  }

  // The analog receiver a capture filter or crossbar acts on: it changes that
  // receiver's state, which is read back and restored. -1 when none changed.
  static int ReceiverOf(IBaseFilter* filter) {
    // The caller keeps its reference to the filter; only the interfaces queried here are released.
    // A filter offering neither interface also gives -1.
    int found = -1;
    IAMAnalogVideoDecoder* decoder = nullptr;
    IAMCrossbar* crossbar = nullptr;
    if (SUCCEEDED(filter->QueryInterface(IID_IAMAnalogVideoDecoder, reinterpret_cast<void**>(&decoder)))) {
      // An EXPECT, because ASSERT cannot be used in a function that returns a value. The search
      // works only if no receiver had standard 0x1 before this call.
      EXPECT_EQ(decoder->put_TVFormat(0x1), S_OK);
      for (int i = 0; i < kReceivers; ++i)
        if (drivers::AnalogState::Of(i)->Tuning().standard == 0x1) found = i;
      // Puts the standard back to 0x10. If 0x1 stayed, a later call could find this receiver as
      // well and report the wrong one.
      decoder->put_TVFormat(0x10);
      decoder->Release();
    } else if (SUCCEEDED(filter->QueryInterface(IID_IAMCrossbar, reinterpret_cast<void**>(&crossbar)))) {
      // The same trick with the video route: S-video marks the receiver, and the route goes back
      // to the tuner below so that the next search finds no stale mark.
      EXPECT_EQ(crossbar->Route(drivers::kXbarVideoDecoder, drivers::kXbarVideoSVideo), S_OK);
      for (int i = 0; i < kReceivers; ++i)
        if (drivers::AnalogState::Of(i)->Tuning().videoRoute == drivers::kXbarVideoSVideo) found = i;
      crossbar->Route(drivers::kXbarVideoDecoder, drivers::kXbarVideoTuner);
      crossbar->Release();
    }
    return found;
  }

  IGraphBuilder* graph_ = nullptr;
};

// One search by FindCaptureFilter: the record given to the graph, the arguments of the call and
// the receiver whose filter should come back.
struct CaptureCase {
  const char* name;
  drivers::AnalogKind recordKind;  // the graph's capture record
  // Counts from 0 among devices that match equally, so 1 means the second receiver of the kind.
  int ordinal;
  const GUID* category;
  const wchar_t* match;  // the kind whose chain is looked for; null: the record's own devices
  int receiver;          // -1: E_FAIL
};

const wchar_t* const kE0Match = L"{31706cfd-d107-48df-aeb7-b49d1656ea00}";
// Differs from the E0 string in its last digit only, and no receiver of this kind is installed. A
// search that compared just part of the string would bind an E0 crossbar instead of failing.
const wchar_t* const kE1Match = L"{31706cfd-d107-48df-aeb7-b49d1656ea01}";
const wchar_t* const kQ1Match = L"{7044f869-596b-4ba0-a29f-84414fd30ec8}";

// The ordinal's weight depends on the chain. Ordinal 1 picks the second CX capture device and the
// second Q1 crossbar, yet for E0 the first crossbar comes back all the same.
const CaptureCase kCaptureCases[] = {
    {"first of two equal capture devices", drivers::AnalogKind::Cx, 0, &CLSID_VideoInputDeviceCategory, nullptr, kCxOne},
    {"second of two equal capture devices", drivers::AnalogKind::Cx, 1, &CLSID_VideoInputDeviceCategory, nullptr, kCxTwo},
    {"no third capture device", drivers::AnalogKind::Cx, 2, &CLSID_VideoInputDeviceCategory, nullptr, -1},
    {"the record's own crossbar", drivers::AnalogKind::Cx, 1, &AM_KSCATEGORY_CROSSBAR, nullptr, kCxTwo},
    {"the E0 crossbar ignores the ordinal", drivers::AnalogKind::E0, 1, &AM_KSCATEGORY_CROSSBAR, kE0Match, kE0One},
    {"the Q1 crossbar counts it", drivers::AnalogKind::Q1, 1, &AM_KSCATEGORY_CROSSBAR, kQ1Match, kQ1Two},
    {"the first Q1 crossbar", drivers::AnalogKind::Q1, 0, &AM_KSCATEGORY_CROSSBAR, kQ1Match, kQ1One},
    {"no E1 is installed", drivers::AnalogKind::E0, 0, &AM_KSCATEGORY_CROSSBAR, kE1Match, -1},
    {"a match string of no chain", drivers::AnalogKind::Cx, 0, &AM_KSCATEGORY_CROSSBAR, L"{00000000-0000-0000-0000-000000000000}", -1},
};

TEST_F(TunerGraphPinsTest, FindCaptureFilterBindsTheReceiversOwnDevice) {
  for (const CaptureCase& c : kCaptureCases) {
    SCOPED_TRACE(c.name);
    // A new graph for each case, so no capture record carries over from the one before.
    CTunerGraph graph;
    DeviceRecord record;
    record.matchString = MatchOf(c.recordKind);
    record.deviceType = drivers::InfoOf(c.recordKind).typeBit;
    record.networkKind = record.deviceType;
    record.ordinal = c.ordinal;
    graph.SetCaptureDeviceInfo(&record);
    IBaseFilter* filter = nullptr;
    const HRESULT hr = graph.FindCaptureFilter(*c.category, &filter, c.match);
    // A failed search must also leave the out pointer null, and there is then nothing to release.
    if (c.receiver < 0) {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(filter, nullptr);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(filter, nullptr);
    // S_OK alone would not tell two equal devices apart, so the filter's receiver is checked as
    // well.
    EXPECT_EQ(ReceiverOf(filter), c.receiver);
    filter->Release();
  }
}

// A graph without a paired capture device owns none of the devices.
TEST_F(TunerGraphPinsTest, FindCaptureFilterWithoutCaptureRecordBindsNothing) {
  // The category does hold devices here, so E_FAIL comes from the lack of a capture record and not
  // from an empty list.
  CTunerGraph graph;
  IBaseFilter* filter = nullptr;
  EXPECT_EQ(graph.FindCaptureFilter(CLSID_VideoInputDeviceCategory, &filter, nullptr), E_FAIL);
  EXPECT_EQ(filter, nullptr);
  EXPECT_EQ(graph.FindCaptureFilter(CLSID_VideoInputDeviceCategory, nullptr, nullptr), E_POINTER);
}

TEST_F(TunerGraphPinsTest, FindDeviceFilterByIdAndFriendlyName) {
  const std::wstring cx = MatchOf(drivers::AnalogKind::Cx);
  std::wstring upper = cx;
  // The whole id is put in upper case and must still match, while the friendly part below has to
  // match in case.
  for (auto& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
  // The friendly part counts only together with an id. In the first case it asks for "E0 Two", but
  // without an id the first device, CX One, is bound.
  const struct {
    const char* name;
    const wchar_t* id;
    const wchar_t* friendlyPart;
    int receiver;
  } cases[] = {
      {"no id binds the first device", nullptr, L"E0 Two", kCxOne},
      {"an id compares lower-cased", upper.c_str(), nullptr, kCxOne},
      {"the friendly part narrows it", cx.c_str(), L"CX Two", kCxTwo},
      {"the friendly part is case-sensitive", cx.c_str(), L"cx two", -1},
      {"an unknown id", L"pci#ven_ffff", nullptr, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IBaseFilter* filter = nullptr;
    const HRESULT hr = CTunerGraph::FindDeviceFilter(&filter, c.id, CLSID_VideoInputDeviceCategory, c.friendlyPart);
    if (c.receiver < 0) {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(filter, nullptr);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(ReceiverOf(filter), c.receiver);
    filter->Release();
  }
}

TEST_F(TunerGraphPinsTest, FindFilterByFriendlyNameMatchesTheStart) {
  IBaseFilter* filter = nullptr;
  ASSERT_EQ(CTunerGraph::FindFilterByFriendlyName(AM_KSCATEGORY_VBICODEC, L"WST", &filter), S_OK);
  CLSID clsid{};
  EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_WSTCodec);
  filter->Release();
  // Three near misses: a name longer than the device's own, a part that is not at the start, and a
  // start in the wrong case.
  for (const wchar_t* name : {L"WST Codecs", L"Codec", L"wst"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    // Cleared for each name, since the pointer still holds the filter released above and the check
    // for null would otherwise fail.
    filter = nullptr;
    EXPECT_EQ(CTunerGraph::FindFilterByFriendlyName(AM_KSCATEGORY_VBICODEC, name, &filter), E_FAIL);
    EXPECT_EQ(filter, nullptr);
  }
}

TEST_F(TunerGraphPinsTest, AddFilterByClsidAddsUnderTheName) {
  IBaseFilter* codec = nullptr;
  ASSERT_EQ(CTunerGraph::AddFilterByClsid(graph_, CLSID_WSTCodec, L"WST Codec", &codec), S_OK);
  IBaseFilter* found = nullptr;
  // Finding the same object by name shows that it was added and under which name. The search adds
  // a reference of its own, released below.
  ASSERT_EQ(graph_->FindFilterByName(L"WST Codec", &found), S_OK);
  EXPECT_EQ(found, codec);
  found->Release();
  graph_->RemoveFilter(codec);
  codec->Release();

  // An unknown class adds nothing and hands out nothing.
  const CLSID unknown = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // Starts as a non-null dummy that is never used as a filter, so a null afterwards proves that
  // the call cleared it.
  codec = reinterpret_cast<IBaseFilter*>(this);
  EXPECT_TRUE(FAILED(CTunerGraph::AddFilterByClsid(graph_, unknown, L"Nothing", &codec)));
  EXPECT_EQ(codec, nullptr);
}

// The E0 tuner and crossbar, added to a graph and joined by name as the
// analog graph joins them by hand.
class TunerGraphPinsChainTest : public TunerGraphPinsTest {
 protected:
  void SetUp() override {
    TunerGraphPinsTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    // This graph serves only for the search and has no capture record; the match string passed
    // along names the chain instead. The filters outlive it through the references held in tuner_
    // and crossbar_.
    CTunerGraph graph;
    ASSERT_EQ(graph.FindCaptureFilter(AM_KSCATEGORY_TVTUNER, &tuner_, kE0Match), S_OK);
    ASSERT_EQ(graph.FindCaptureFilter(AM_KSCATEGORY_CROSSBAR, &crossbar_, kE0Match), S_OK);
    ASSERT_EQ(graph_->AddFilter(tuner_, L"TV Tuner"), S_OK);
    ASSERT_EQ(graph_->AddFilter(crossbar_, L"Crossbar"), S_OK);
    // Connects the tuner's video output to the crossbar's first input and leaves the audio pins
    // free. The cases below rely on exactly this state when they ask for free or connected pins.
    ASSERT_EQ(CTunerGraph::ConnectPinsByName(graph_, tuner_, drivers::kTunerVideoPinName, crossbar_,
                                             drivers::kXbarVideoTunerInName),
              S_OK);
  }
  void TearDown() override {
    // The members' own references go first; the base class then releases the graph, which still
    // holds the filters.
    if (crossbar_) crossbar_->Release();
    if (tuner_) tuner_->Release();
    TunerGraphPinsTest::TearDown();
  }
  IBaseFilter* tuner_ = nullptr;
  IBaseFilter* crossbar_ = nullptr;
};

TEST_F(TunerGraphPinsChainTest, FindPinByNamePartOrFreePinOfDirection) {
  // With a name part, direction and connection do not matter: "Tuner" finds the connected video
  // input although an output is asked for. Without one, the first unconnected pin of the direction
  // is taken. The two misses differ: an unknown name gives S_OK and a null pin, no free pin gives
  // E_FAIL.
  const struct {
    const char* name;
    bool onCrossbar;  // else the tuner
    const wchar_t* part;
    PIN_DIRECTION direction;
    HRESULT hr;
    const wchar_t* pin;  // null: none
  } cases[] = {
      {"a part of a longer name, any direction", true, L"Tuner", PINDIR_OUTPUT, S_OK,
       L"Video Tuner In"},
      {"names compare case-sensitively", true, L"tuner", PINDIR_INPUT, S_OK, nullptr},
      {"a missing name is no failure", true, L"Missing", PINDIR_INPUT, S_OK, nullptr},
      {"a free input skips the connected one", true, nullptr, PINDIR_INPUT, S_OK,
       L"Video Composite In"},
      {"the first free output", true, nullptr, PINDIR_OUTPUT, S_OK,
       L"Video Decoder Out"},
      {"a free output skips the connected one", false, nullptr, PINDIR_OUTPUT, S_OK,
       drivers::kTunerAudioPinName},
      {"no input at all", false, nullptr, PINDIR_INPUT, E_FAIL, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A dummy that FindPin has to overwrite or clear in each case; PinName would otherwise treat
    // it as a real pin.
    IPin* pin = reinterpret_cast<IPin*>(this);
    EXPECT_EQ(CTunerGraph::FindPin(c.onCrossbar ? crossbar_ : tuner_, c.part, c.direction, &pin), c.hr);
    EXPECT_EQ(PinName(pin), c.pin ? c.pin : L"(none)");
  }
}

TEST_F(TunerGraphPinsChainTest, FindNthPinCountsPinsOfTheDirection) {
  // Unlike FindPin, this counts connected pins too, starting at 1: input 1 is the joined "Video
  // Tuner In". The crossbar's outputs are video, then audio decoder, so 2 gives the audio one. An
  // id overrides the rest, so "Video SVideo In" is found despite the output direction and number
  // 9.
  const struct {
    const char* name;
    bool onCrossbar;  // else the tuner
    const wchar_t* id;
    PIN_DIRECTION direction;
    int n;
    HRESULT hr;
    const wchar_t* pin;
  } cases[] = {
      {"the second output", true, nullptr, PINDIR_OUTPUT, 2, S_OK,
       L"Audio Decoder Out"},
      {"a connected pin counts", true, nullptr, PINDIR_INPUT, 1, S_OK,
       L"Video Tuner In"},
      {"a third of two outputs", false, nullptr, PINDIR_OUTPUT, 3, E_FAIL, nullptr},
      {"numbers count from one", false, nullptr, PINDIR_OUTPUT, 0, E_FAIL, nullptr},
      {"an id names the pin", true, L"Video SVideo In", PINDIR_OUTPUT, 9, S_OK,
       L"Video SVideo In"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IPin* pin = nullptr;
    EXPECT_EQ(CTunerGraph::FindNthPin(c.onCrossbar ? crossbar_ : tuner_, c.id, c.direction, &pin, c.n), c.hr);
    EXPECT_EQ(PinName(pin), c.pin ? c.pin : L"(none)");
  }
  IPin* pin = nullptr;
  // An id that no pin has is a failure here, while FindPin answers an unknown name with S_OK and a
  // null pin.
  EXPECT_TRUE(FAILED(CTunerGraph::FindNthPin(crossbar_, L"No Such Pin", PINDIR_INPUT, &pin, 1)));
  EXPECT_EQ(pin, nullptr);
}

TEST_F(TunerGraphPinsChainTest, ConnectionsJoinTheNamedOrFreePins) {
  // The tuner's free output (its audio) to the crossbar's audio tuner input.
  IPin* audio = nullptr;
  // The video output was joined in SetUp, so the audio output is the only free one left. Once it
  // is connected too, the last call finds no source pin and reports E_POINTER, not the E_FAIL that
  // FindPin itself gives.
  ASSERT_EQ(CTunerGraph::FindPin(tuner_, nullptr, PINDIR_OUTPUT, &audio), S_OK);
  ASSERT_EQ(CTunerGraph::ConnectPinToFilter(graph_, audio, crossbar_, drivers::kXbarAudioTunerInName), S_OK);
  IPin* peer = nullptr;
  ASSERT_EQ(audio->ConnectedTo(&peer), S_OK);
  EXPECT_EQ(PinName(peer), drivers::kXbarAudioTunerInName);
  // ConnectedTo returns the peer with a reference added.
  peer->Release();
  // Every output of the tuner is taken now.
  EXPECT_EQ(CTunerGraph::ConnectPinsByName(graph_, tuner_, nullptr, crossbar_, nullptr), E_POINTER);
}

TEST_F(TunerGraphPinsChainTest, MissingObjectsAndPinsAreRefused) {
  IPin* pin = nullptr;
  IBaseFilter* filter = nullptr;
  IPin* free = nullptr;
  // A valid, unconnected output for the ConnectPinToFilter rows, so that each of them fails
  // because of its one bad argument.
  ASSERT_EQ(CTunerGraph::FindPin(crossbar_, nullptr, PINDIR_OUTPUT, &free), S_OK);
  // The calls run while the table is being filled, from top to bottom, and only their results are
  // kept. They share pin and filter, so the null checks at the end cover all the rows together.
  const struct {
    const char* name;
    HRESULT hr;
  } cases[] = {
      {"FindPin without filter", CTunerGraph::FindPin(nullptr, L"Video", PINDIR_INPUT, &pin)},
      {"FindPin without output", CTunerGraph::FindPin(crossbar_, L"Video", PINDIR_INPUT, nullptr)},
      {"FindNthPin without filter", CTunerGraph::FindNthPin(nullptr, nullptr, PINDIR_INPUT, &pin, 1)},
      {"FindNthPin without output", CTunerGraph::FindNthPin(crossbar_, nullptr, PINDIR_INPUT, nullptr, 1)},
      {"AddFilterByClsid without graph", CTunerGraph::AddFilterByClsid(nullptr, CLSID_WSTCodec, nullptr, &filter)},
      {"AddFilterByClsid without output", CTunerGraph::AddFilterByClsid(graph_, CLSID_WSTCodec, nullptr, nullptr)},
      {"ConnectPinsByName without graph", CTunerGraph::ConnectPinsByName(nullptr, crossbar_, nullptr, tuner_, nullptr)},
      {"ConnectPinsByName without source", CTunerGraph::ConnectPinsByName(graph_, nullptr, nullptr, tuner_, nullptr)},
      {"ConnectPinsByName without target", CTunerGraph::ConnectPinsByName(graph_, crossbar_, nullptr, nullptr, nullptr)},
      {"ConnectPinsByName of a missing output",
       CTunerGraph::ConnectPinsByName(graph_, crossbar_, L"Missing", tuner_, nullptr)},
      {"ConnectPinToFilter without graph", CTunerGraph::ConnectPinToFilter(nullptr, free, crossbar_, nullptr)},
      {"ConnectPinToFilter without pin", CTunerGraph::ConnectPinToFilter(graph_, nullptr, crossbar_, nullptr)},
      {"ConnectPinToFilter without target", CTunerGraph::ConnectPinToFilter(graph_, free, nullptr, nullptr)},
      {"ConnectPinToFilter to a missing input",
       CTunerGraph::ConnectPinToFilter(graph_, free, crossbar_, L"Missing")},
      {"FindFilterByFriendlyName without name",
       CTunerGraph::FindFilterByFriendlyName(AM_KSCATEGORY_VBICODEC, nullptr, &filter)},
      {"FindFilterByFriendlyName without output",
       CTunerGraph::FindFilterByFriendlyName(AM_KSCATEGORY_VBICODEC, L"WST", nullptr)},
      {"FindDeviceFilter without output",
       CTunerGraph::FindDeviceFilter(nullptr, nullptr, CLSID_VideoInputDeviceCategory, nullptr)},
  };
  // By now the calls are over, so the row's name is the only hint at which one gave the wrong
  // result.
  for (const auto& c : cases) EXPECT_EQ(c.hr, E_POINTER) << c.name;
  EXPECT_EQ(pin, nullptr);
  EXPECT_EQ(filter, nullptr);
}

}  // namespace
