// The machine's DVB cards written into a home by detection, and found by the
// device manager's discovery as receivers of their families that tune the
// right card.
#include <gtest/gtest.h>

#include <cerrno>

#include "card_fixture.h"
#include "drivers/hardware_config.h"
#include "drivers/linuxdvb_detect.h"
#include "drivers/receiver_state.h"
#include "win32/atomic_file.h"

namespace {

using devicetest::CardManagerTest;
using dvbtest::CardSystems;

class DeviceManagerCardDiscoveryTest : public CardManagerTest {
 protected:
  // Detection of the machine's adapters written into the home, as "sarn-hardware detect write" does.
  drivers::DetectedEntries DetectAndWrite() {
    drivers::DetectedEntries written;
    std::string error;
    EXPECT_TRUE(drivers::WriteDetectedEntries(drivers::HardwareConfigPath(), drivers::DetectDvbAdapters(8), &written,
                                              &error))
        << error;
    drivers::ConfigError err;
    EXPECT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    return written;
  }
  static std::string HomeFile() {
    std::string text;
    win32::ReadWholeFile(drivers::HardwareConfigPath(), &text);
    return text;
  }
};

TEST_F(DeviceManagerCardDiscoveryTest, CardsOfEachFamilyReplaceTheSimulatedReceivers) {
  InstallDefaultHome();
  dvbtest::FakeCard busy = Card(4, CardSystems::kTerrestrial, "Held Elsewhere");
  busy.busy = true;
  auto cards = dvbtest::FakeCards::Install({Card(0, CardSystems::kSatellite, "Fake DVB-S/S2"),
                                            Card(1, CardSystems::kCable, "Fake DVB-C"),
                                            Card(2, CardSystems::kTerrestrial, "Fake DVB-T/T2"),
                                            Card(3, CardSystems::kAtsc, "Fake ATSC"), busy});
  const drivers::DetectedEntries written = DetectAndWrite();
  EXPECT_EQ(written.setAside, 4) << "the default home's four simulated receivers";
  EXPECT_NE(HomeFile().find("# [Receiver 1]\n# Name=Sarno Hybrid T/QAM\n"), std::string::npos)
      << "set aside as comments that can be taken back";

  struct Expected {
    const char* name;
    int adapter, row;
    drivers::Family family;
  } expected[] = {
      {"Fake DVB-S/S2", 0, 18, drivers::Family::Satellite},
      {"Fake DVB-C", 1, 21, drivers::Family::Cable},
      {"Fake DVB-T/T2", 2, 14, drivers::Family::Terrestrial},
      {"Fake ATSC", 3, 15, drivers::Family::Terrestrial},
  };
  auto hw = drivers::InstalledHardware();
  ASSERT_EQ(hw->receivers.size(), std::size(expected)) << "the busy card gets no entry";
  for (size_t i = 0; i < std::size(expected); ++i) {
    const drivers::Receiver& r = hw->receivers[i];
    SCOPED_TRACE(r.section);
    EXPECT_EQ(r.section, "Receiver " + std::to_string(i + 1));
    EXPECT_EQ(r.name, expected[i].name);
    EXPECT_EQ(r.dvbAdapter, expected[i].adapter);
    EXPECT_EQ(r.row, expected[i].row);
    EXPECT_EQ(drivers::FamilyOfDevice(r.networkKind, r.deviceType), expected[i].family);
  }

  // Discovery ranks the rows as for any receivers; each graph tunes its own card.
  CDeviceManager m;
  Discover(m);
  EXPECT_EQ(GraphRows(m), (std::vector<int>{14, 15, 21, 18, 0}));
  std::vector<int> types;
  for (int i = 0; i < 4; ++i) types.push_back(m.TunerRecord(i).deviceType);
  EXPECT_EQ(types, (std::vector<int>{8, 8, 4, 1}));
  struct Tune {
    CardSystems systems;
    int adapter;
  } tunes[] = {{CardSystems::kTerrestrial, 2}, {CardSystems::kAtsc, 3}, {CardSystems::kCable, 1},
               {CardSystems::kSatellite, 0}};
  for (int device = 0; device < 4; ++device) {
    SCOPED_TRACE(device);
    GraphProgram program = ProgramFor(tunes[device].systems);
    EXPECT_EQ(m.TuneProgram(&program, device), 1) << "locked";
    EXPECT_EQ(cards->TunedFrequency(tunes[device].adapter), CardFrequency(tunes[device].systems));
  }
  m.ReleaseDevices();

  // A second detection finds nothing new and leaves the file as it is.
  const std::string before = HomeFile();
  EXPECT_EQ(DetectAndWrite().added, "");
  EXPECT_EQ(HomeFile(), before);
}

// Without a usable card the home keeps its simulated receivers, byte for byte;
// a card that is busy or closed to the user is listed with the reason.
TEST_F(DeviceManagerCardDiscoveryTest, AHomeWithoutUsableCardsIsUnchanged) {
  dvbtest::FakeCard busy = Card(0, CardSystems::kSatellite, "Held Elsewhere");
  busy.busy = true;
  dvbtest::FakeCard closed = Card(0, CardSystems::kTerrestrial, "Not For This User");
  closed.noAccess = true;
  const struct Machine {
    std::vector<dvbtest::FakeCard> cards;
    std::vector<int> errors;  // of the adapters listed
  } machines[] = {{{}, {}}, {{busy}, {-EBUSY}}, {{closed}, {-EACCES}}};
  for (const auto& machine : machines) {
    SCOPED_TRACE(machine.errors.empty() ? 0 : machine.errors[0]);
    InstallDefaultHome();
    std::vector<int> rows;
    {
      CDeviceManager m;
      Discover(m);
      rows = GraphRows(m);
    }
    const std::string before = HomeFile();
    auto cards = dvbtest::FakeCards::Install(machine.cards);
    std::vector<int> errors;
    for (const auto& d : drivers::DetectDvbAdapters(8)) errors.push_back(d.error);
    EXPECT_EQ(errors, machine.errors);
    const drivers::DetectedEntries written = DetectAndWrite();
    EXPECT_EQ(written.added, "");
    EXPECT_EQ(written.setAside, 0);
    EXPECT_EQ(HomeFile(), before);
    CDeviceManager m;
    Discover(m);
    EXPECT_EQ(GraphRows(m), rows);
  }
}

}  // namespace
