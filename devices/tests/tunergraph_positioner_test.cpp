// The DiSEqC 1.2 positioner of a tuner graph: every command as the simulated
// dish hears it over the command channel; the source filter's slots for
// receivers without the BDA path.
#include <gtest/gtest.h>

#include <cstdio>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bda/ks.h"
#include "devices/TunerGraph.h"
#include "drivers/bda_filters.h"
#include "drivers/diseqc.h"
#include "drivers/receiver_state.h"
#include "fake_com.h"
#include "receiver_home.h"
#include "tunergraph_access.h"

namespace {

// The text has to match the tables below character for character: upper-case hex pairs with one
// blank between them, such as E0 31 68 FD.
std::string Hex(const uint8_t* bytes, size_t n) { return drivers::DiseqcText(bytes, n); }

// A satellite receiver on the BDA path in front of the default air's motorised dish.
class PositionerCommandTest : public devicetest::ReceiverHomeTest {
 protected:
  static constexpr int kSatReceiver = 1;  // "Sarno Sat S2"

  // The command port is found without a graph: the static finders look up the receiver's filter by
  // its configured match string, and the filter's input pin gives the property set that the tests
  // then hand to a graph. Each step needs the one before it, so the ASSERTs end the set-up at the
  // first failure.
  void SetUp() override {
    Install(devicetest::DefaultHardware().c_str());
    const std::string match = drivers::ReceiverState::Of(kSatReceiver)->Config().match;
    // Widening one character at a time is enough as long as the match string is plain ASCII.
    const std::wstring id(match.begin(), match.end());
    ASSERT_TRUE(SUCCEEDED(CTunerGraph::FindDeviceFilter(&tuner_, id.c_str(), KSCATEGORY_BDA_NETWORK_TUNER, nullptr)));
    IPin* in = nullptr;
    ASSERT_TRUE(SUCCEEDED(CTunerGraph::FindPin(tuner_, drivers::kTunerInputPin, PINDIR_INPUT, &in)) && in);
    in->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&port_));
    ASSERT_NE(port_, nullptr);
    // Whatever the dish heard during the set-up is dropped, so the first Heard() of a test starts
    // from an empty log.
    drivers::ReceiverState::Of(kSatReceiver)->ClearDiseqcLog();
  }
  // Google Test runs this even after an ASSERT failed in SetUp, hence the null checks. The port
  // and the filter are given back before the base class takes down its own part.
  void TearDown() override {
    if (port_) port_->Release();
    if (tuner_) tuner_->Release();
    ReceiverHomeTest::TearDown();
  }
  // The messages the dish heard since the last call.
  std::vector<std::string> Heard() {
    auto state = drivers::ReceiverState::Of(kSatReceiver);
    std::vector<std::string> out;
    for (const auto& e : state->DiseqcLog()) out.push_back(Hex(e.bytes.data(), e.bytes.size()));
    // Clearing right after reading gives each table row its own messages, so one message too many
    // fails the row that sent it and not the next.
    state->ClearDiseqcLog();
    return out;
  }

  IBaseFilter* tuner_ = nullptr;
  IKsPropertySet* port_ = nullptr;
};

// A row passes when the call returns 1 and the dish heard exactly one message. E0 31 opens each
// message, the third byte selects the command and a fourth carries the argument where there is
// one. Zero is position 0 of the store and goto commands: StoreZero sends 6A 00 where
// StorePosition(3) sends 6A 03. Arguments are cut to eight bits: -3 goes out as 256 - 3 = 253 =
// FD, and 258 = 256 + 2 as 02.
TEST_F(PositionerCommandTest, EachCommandReachesTheDishAsItsMessage) {
  const struct {
    const char* what;
    std::function<int(CTunerGraph&)> call;
    const char* bytes;
  } cases[] = {
      {"drive east", [](CTunerGraph& g) { return g.PositionerDriveEast(5); }, "E0 31 68 05"},
      {"drive east by steps: the low byte", [](CTunerGraph& g) { return g.PositionerDriveEast(-3); }, "E0 31 68 FD"},
      {"drive west", [](CTunerGraph& g) { return g.PositionerDriveWest(0); }, "E0 31 69 00"},
      {"halt", [](CTunerGraph& g) { return g.PositionerHalt(); }, "E0 31 60"},
      {"east limit", [](CTunerGraph& g) { return g.PositionerSetEastLimit(); }, "E0 31 66"},
      {"west limit", [](CTunerGraph& g) { return g.PositionerSetWestLimit(); }, "E0 31 67"},
      {"limits off", [](CTunerGraph& g) { return g.PositionerDisableLimits(); }, "E0 31 63"},
      {"store zero", [](CTunerGraph& g) { return g.PositionerStoreZero(); }, "E0 31 6A 00"},
      {"goto zero", [](CTunerGraph& g) { return g.PositionerGotoZero(); }, "E0 31 6B 00"},
      {"store a position", [](CTunerGraph& g) { return g.PositionerStorePosition(3); }, "E0 31 6A 03"},
      {"store a position above 255: the low byte", [](CTunerGraph& g) { return g.PositionerStorePosition(258); },
       "E0 31 6A 02"},
      {"goto a position", [](CTunerGraph& g) { return g.PositionerGotoPosition(3); }, "E0 31 6B 03"},
  };
  CTunerGraph g;
  TunerGraphTestAccess::SetCommandPort(g, port_);
  TunerGraphTestAccess::SetBdaActive(g, true);
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(g), 1) << c.what;
    EXPECT_EQ(Heard(), std::vector<std::string>({c.bytes})) << c.what;
  }
}

TEST_F(PositionerCommandTest, GotoAngleSendsTheUsalsMoveAndReturnsTheAim) {
  const struct {
    const char* what;
    double satelliteTenths, siteLongitude, siteLatitude;
    int result;
    std::vector<std::string> heard;
    double angle;  // the output, when a move was sent
  } cases[] = {
      {"19.2E from 7E 51N", 192, 7, 51, 1, {"E0 31 6E E0 D5"}, -13.358},
      {"a satellite on the site's meridian is reached", 70, 7, 51, 1, {"E0 31 6E E0 00"}, 0},
      {"a latitude above 90: nothing", 192, 7, 91, 0, {}, 99},
  };
  CTunerGraph g;
  TunerGraphTestAccess::SetCommandPort(g, port_);
  TunerGraphTestAccess::SetBdaActive(g, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both outputs start at 99, which no row computes, so the refused row shows that a failed call
    // leaves the angle as it was.
    double angle = 99, elevation = 99;
    EXPECT_EQ(g.PositionerGotoAngle(c.satelliteTenths, c.siteLongitude, c.siteLatitude, &angle, &elevation), c.result);
    EXPECT_EQ(Heard(), c.heard);
    EXPECT_NEAR(angle, c.angle, 0.001);
    if (c.result) {
      // Both moves expect the same elevation although their satellites differ: the value belongs
      // to the site, not to the satellite aimed at.
      EXPECT_NEAR(elevation, 31.597, 0.001);
    }
  }
  double angle = 0;
  // Either missing output makes the call fail, and the log check after the two calls shows that
  // neither of them moved the dish first.
  EXPECT_EQ(g.PositionerGotoAngle(192, 7, 51, &angle, nullptr), 0) << "without both outputs";
  EXPECT_EQ(g.PositionerGotoAngle(192, 7, 51, nullptr, &angle), 0) << "without both outputs";
  EXPECT_TRUE(Heard().empty());
}

// Looks at where the dish goes instead of at the bytes. 130 is 13 east, 6 degrees from the site at
// 7; the turn comes to about 6.5 degrees, so -65 in tenths, negative like the angle for 19.2 east.
TEST_F(PositionerCommandTest, TheDishTurnsToTheUsalsAngle) {
  CTunerGraph g;
  TunerGraphTestAccess::SetCommandPort(g, port_);
  TunerGraphTestAccess::SetBdaActive(g, true);
  double angle = 0, elevation = 0;
  ASSERT_EQ(g.PositionerGotoAngle(130, 7, 51, &angle, &elevation), 1);
  EXPECT_EQ(drivers::ReceiverState::Of(kSatReceiver)->Dish().targetTenths, -65) << "13E from the default site";
}

// The BDA path is switched on here but has no command port, and that has to count as a failure. It
// differs from the source filter's path below, where a missing interface still lets the plain
// commands return 1.
TEST(PositionerPathTest, WithoutTheCommandChannelNothingIsSentAndEveryCommandFails) {
  CTunerGraph g;
  TunerGraphTestAccess::SetBdaActive(g, true);
  double angle = 5, elevation = 5;
  const int results[] = {g.PositionerDriveEast(1),   g.PositionerDriveWest(1),     g.PositionerHalt(),
                         g.PositionerSetEastLimit(), g.PositionerSetWestLimit(),   g.PositionerDisableLimits(),
                         g.PositionerStoreZero(),    g.PositionerGotoZero(),       g.PositionerStorePosition(1),
                         g.PositionerGotoPosition(1), g.PositionerGotoAngle(192, 7, 51, &angle, &elevation)};
  for (int r : results) EXPECT_EQ(r, 0);
}

// The source filter's positioner, noting each slot with its argument.
class SlotPositioner : public FakeCom<IDvbSourcePositioner> {
 public:
  // Numbering starts at 3 because the three methods of IUnknown take slots 0 to 2 of a COM
  // interface. Arguments are noted in full, so a value cut on its way here would show.
  STDMETHODIMP DriveEast(int steps) override { return Note("3(" + std::to_string(steps) + ")"); }
  STDMETHODIMP DriveWest(int steps) override { return Note("4(" + std::to_string(steps) + ")"); }
  STDMETHODIMP Halt() override { return Note("5"); }
  STDMETHODIMP SetEastLimit() override { return Note("6"); }
  STDMETHODIMP SetWestLimit() override { return Note("7"); }
  STDMETHODIMP DisableLimits() override { return Note("8"); }
  STDMETHODIMP StoreZero() override { return Note("9"); }
  STDMETHODIMP GotoZero() override { return Note("10"); }
  // This slot does not look at failing but answers with gotoAngleResult, so that a test can choose
  // the exact HRESULT. The outputs are written whatever the answer is, which makes them observable
  // on refused calls too.
  STDMETHODIMP GotoAngle(double satellite, double longitude, double latitude, double* angle,
                         double* elevation) override {
    char text[64];
    std::snprintf(text, sizeof text, "11(%g,%g,%g)", satellite, longitude, latitude);
    if (angle) *angle = -1.5;
    if (elevation) *elevation = 30;
    Note(text);
    return gotoAngleResult;
  }
  STDMETHODIMP StorePosition(int slot) override { return Note("12(" + std::to_string(slot) + ")"); }
  STDMETHODIMP GotoPosition(int slot) override { return Note("13(" + std::to_string(slot) + ")"); }

  // The call is noted before the result is chosen, so a failing slot still proves that it was
  // reached.
  HRESULT Note(const std::string& slot) {
    slots.push_back(slot);
    return failing ? E_FAIL : S_OK;
  }
  std::vector<std::string> slots;
  bool failing = false;
  HRESULT gotoAngleResult = S_OK;
};

// A slot's HRESULT does not reach the caller: the same ten commands return 1 in both rounds, and a
// failing slot does not keep the later ones from being called.
TEST(PositionerPathTest, WithoutTheBdaPathEachCommandIsItsSlotAndCountsAsDone) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "the slots fail" : "the slots succeed");
    SlotPositioner source;
    source.failing = failing;
    CTunerGraph g;
    TunerGraphTestAccess::SetSourcePositioner(g, &source);
    // Braced initialisers are evaluated from left to right, so the order of the calls, and with it
    // the order of the noted slots, is fixed. The 300 arrives whole, while a BDA message has a
    // single byte for it.
    const int results[] = {g.PositionerDriveEast(5),     g.PositionerDriveWest(300),   g.PositionerHalt(),
                           g.PositionerSetEastLimit(),   g.PositionerSetWestLimit(),   g.PositionerDisableLimits(),
                           g.PositionerStoreZero(),      g.PositionerGotoZero(),       g.PositionerStorePosition(2),
                           g.PositionerGotoPosition(4)};
    for (int r : results) EXPECT_EQ(r, 1);
    EXPECT_EQ(source.slots, std::vector<std::string>({"3(5)", "4(300)", "5", "6", "7", "8", "9", "10", "12(2)", "13(4)"}));
  }
  // Without the interface nothing is called, and the commands still count as done.
  CTunerGraph bare;
  EXPECT_EQ(bare.PositionerHalt(), 1);
  EXPECT_EQ(bare.PositionerGotoPosition(1), 1);
}

// GotoAngle is stricter than the other commands on this path: S_OK alone gives 1. S_FALSE would
// pass SUCCEEDED() and still gives 0, and a missing interface gives 0 instead of counting as done.
TEST(PositionerPathTest, WithoutTheBdaPathGotoAngleIsSlotElevenAndSucceedsOnZero) {
  const struct {
    const char* what;
    bool source;
    HRESULT answer;
    int result;
  } cases[] = {{"the filter moved the dish", true, S_OK, 1},
               {"the filter refused the input", true, E_INVALIDARG, 0},
               {"S_FALSE is not a move", true, S_FALSE, 0},
               {"no positioner interface", false, S_OK, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SlotPositioner source;
    source.gotoAngleResult = c.answer;
    CTunerGraph g;
    if (c.source) TunerGraphTestAccess::SetSourcePositioner(g, &source);
    double angle = 0, elevation = 0;
    EXPECT_EQ(g.PositionerGotoAngle(192, 7, 51, &angle, &elevation), c.result);
    if (c.source) {
      EXPECT_EQ(source.slots, std::vector<std::string>({"11(192,7,51)"}));
      // This holds for the refused rows too: the outputs come through even when the call returns
      // 0.
      EXPECT_EQ(angle, -1.5) << "the filter's outputs reach the caller";
      EXPECT_EQ(elevation, 30);
    }
  }
}

// A source positioner that counts its references and notes a slot called
// while nobody but its owner held it.
class CountedPositioner : public SlotPositioner {
 public:
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }
  STDMETHODIMP DriveEast(int) override {
    // The test owns one reference and the graph another. A step that relied on the graph's
    // reference would see 1 once the source filter is removed; a step that takes its own for the
    // call sees at least 2.
    if (refs_ < 2) unheld = true;
    ++steps;
    return S_OK;
  }
  // The object lives on the test's stack, so the count is only observed and nothing is deleted
  // when it falls.
  std::atomic<ULONG> refs_{1};  // the test's own
  std::atomic<bool> unheld{false};
  std::atomic<int> steps{0};
};

// The panel's worker steps while the caller's thread takes the playback graph
// down and builds it again: no step reaches a released positioner.
TEST(PositionerSourceThreadedTest, DriveStepsWhileThePlaybackGraphGoes) {
  CountedPositioner source;
  CTunerGraph g;
  TunerGraphTestAccess::SetSourcePositioner(g, &source);
  std::atomic<bool> run{true};
  std::thread worker([&] {
    while (run) EXPECT_EQ(g.PositionerDriveEast(1), 1);
  });
  // The 2000 rebuilds could be over before the worker gets going, so the loop also waits for 200
  // steps to arrive. A step that falls between removal and rebuild finds no interface and still
  // returns 1.
  for (int i = 0; i < 2000 || source.steps < 200; ++i) {
    TunerGraphTestAccess::RemoveSourceFilter(g);
    TunerGraphTestAccess::SetSourcePositioner(g, &source);
  }
  run = false;
  worker.join();
  // The worker is joined before this, since a step under way could hold a reference of its own and
  // upset the final count.
  TunerGraphTestAccess::RemoveSourceFilter(g);
  EXPECT_FALSE(source.unheld);
  EXPECT_GT(source.steps, 0);
  EXPECT_EQ(source.refs_, 1u) << "every reference taken was given back";
}

}  // namespace
