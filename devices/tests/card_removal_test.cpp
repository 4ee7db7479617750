// A DVB card that goes away under a device manager, one that never locks and
// one another program holds: what the tuning side and the frame see.
#include <gtest/gtest.h>

#include <algorithm>

#include "card_fixture.h"
#include "drivers/receiver_state.h"
#include "win32/debug.h"

namespace {

using devicetest::CardManagerTest;
using dvbtest::CardSystems;

// A terrestrial card beside a simulated satellite receiver.
constexpr const char kHardware[] = R"(
[Receiver 1]
Name=Fake DVB-T/T2
Row=14
Path=linuxdvb
Adapter=0

[Receiver 2]
Name=Sarno Sat S2
Row=18
Path=bda
)";

class DeviceManagerCardTest : public CardManagerTest {
 protected:
  void SetUp() override {
    CardManagerTest::SetUp();
    Install(kHardware);
  }
  static int Locked(CDeviceManager& m, int index, int* strength = nullptr, int* quality = nullptr) {
    int s = -1, q = -1;
    BYTE locked = 0xFF;
    m.GetSignalStatus(&s, &q, &locked, index);
    if (strength) *strength = s;
    if (quality) *quality = q;
    return locked;
  }
};

TEST_F(DeviceManagerCardTest, AnUnpluggedCardIsAnnouncedOnceAndFoundAgainWhenBack) {
  auto cards = dvbtest::FakeCards::Install({Card(0, CardSystems::kTerrestrial, "Fake DVB-T/T2")});
  GraphProgram program = ProgramFor(CardSystems::kTerrestrial);
  {
    CDeviceManager m;
    Discover(m);
    ASSERT_EQ(GraphRows(m), (std::vector<int>{14, 18, 0}));
    ASSERT_EQ(m.TuneProgram(&program, 0), 1);
    int strength = 0, quality = 0;
    EXPECT_EQ(Locked(m, 0, &strength, &quality), 1);
    EXPECT_EQ(strength, 75);
    EXPECT_EQ(quality, 80);

    // Gone while tuned: the next signal poll finds it, the frame hears it once.
    cards->Unplug(0);
    EXPECT_EQ(Locked(m, 0, &strength, &quality), 0);
    EXPECT_EQ(strength, 0);
    EXPECT_EQ(quality, 0);
    EXPECT_FALSE(drivers::ReceiverState::Of(0)->Present());
    ASSERT_TRUE(PumpUntil([] { return Heard(DBT_DEVICEREMOVECOMPLETE) > 0; }));
    EXPECT_EQ(m.TuneProgram(&program, 0), 0) << "no lock on a card that is gone";
    EXPECT_EQ(Locked(m, 0), 0);
    EXPECT_TRUE(drivers::ReceiverState::Of(1)->Present()) << "the other receiver stays";

    // What the frame's close does with it: its device stops, every graph goes.
    EXPECT_EQ(m.StopDevice(0), 0);
    EXPECT_EQ(m.GetDeviceState(0), 2);
    m.ReleaseDevices();
  }
  {
    CDeviceManager m;
    Discover(m);
    EXPECT_EQ(GraphRows(m), (std::vector<int>{18, 0})) << "a start without the card";
  }

  // Plugged back: the next discovery finds it, announces it, and it tunes.
  cards->Plug(0);
  CDeviceManager m;
  Discover(m);
  EXPECT_EQ(GraphRows(m), (std::vector<int>{14, 18, 0}));
  EXPECT_EQ(m.TuneProgram(&program, 0), 1);
  EXPECT_TRUE(PumpUntil([] { return Heard(DBT_DEVICEARRIVAL) > 0; }));
  EXPECT_EQ(Heard(DBT_DEVICEREMOVECOMPLETE), 1u);
  EXPECT_EQ(Heard(DBT_DEVICEARRIVAL), 1u);
}

// A card that does not lock, or that another program holds, is no lock for
// the tuning side; neither is a removal.
TEST_F(DeviceManagerCardTest, NoLockAndABusyCardGiveNoLock) {
  struct Case {
    const char* what;
    bool busy, silent;
    int strength;
    const char* logged;  // in the debug log; null: nothing
  } cases[] = {
      {"never locks", false, true, 75, nullptr},
      {"busy", true, false, 0, "Fake DVB-T/T2): Device or resource busy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    win32::ClearDebugLog();
    dvbtest::FakeCard card = Card(0, CardSystems::kTerrestrial, "Fake DVB-T/T2");
    card.busy = c.busy;
    if (c.silent) card.silentHz = std::exchange(card.lockingHz, {});
    auto cards = dvbtest::FakeCards::Install({card});
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    CDeviceManager m;
    Discover(m);
    GraphProgram program = ProgramFor(CardSystems::kTerrestrial);
    EXPECT_EQ(m.TuneProgram(&program, 0), 0);
    int strength = -1, quality = -1;
    EXPECT_EQ(Locked(m, 0, &strength, &quality), 0);
    EXPECT_EQ(strength, c.strength);
    EXPECT_EQ(quality, 0);
    EXPECT_TRUE(drivers::ReceiverState::Of(0)->Present());
    const auto log = win32::DebugLog();
    const bool logged = c.logged && std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.find(c.logged) != std::string::npos;
    });
    EXPECT_EQ(logged, c.logged != nullptr);
    m.ReleaseDevices();
  }
  EXPECT_TRUE(devicetest::DriverChanges().empty());
}

}  // namespace
