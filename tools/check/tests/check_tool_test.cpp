/*
 * Runs the check tool's start-up against simulated receivers. A hardware text is installed, the
 * receivers are listed, opened and queried, and the outcome is read back from the tool's state,
 * the registry and the driver's command log. Install has to come first, since it loads the
 * receivers, turns the virtual clock on and empties the log. A ClockPump must live as long as a
 * graph is in use, because the tool's sleeps run on that clock.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "check/CheckTool.h"
#include "check_fixture.h"
#include "drivers/hotplug.h"
#include "drivers/sdk_command.h"
#include "win32/commctrl.h"
#include "win32/library.h"
#include "win32/resource.h"
#include "win32/window.h"

namespace {

using namespace checktest;
using kxsdk::KXBDA_IOCTL_CHECK_INTERFACE;
using kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO;

class CheckToolTest : public CheckHomeTest {};

// One expected entry of the device list. tunerNumber counts the tuners of the whole system, so a
// receiver behind a foreign tuner has number 1 although its list index is 0.
struct Listed {
  std::string name;
  uint32_t sourceType;
  uint32_t tunerNumber;
};

// What the start-up lists, records and sends on each kind of system.
TEST_F(CheckToolTest, RecordsTheLastReceiverReadAndSendsOnlyToListedOnes) {
  // name and type are what the registry must hold afterwards, taken from the last listed receiver.
  // type is not the source type: source 1 is recorded as 1, but source 3 as 4.
  struct Case {
    const char* what;
    std::string hardware;
    std::vector<Listed> listed;
    std::string name;
    DWORD type;
    // Commands each receiver got: enumeration check, then per listed receiver the open's check and the read.
    std::vector<std::vector<uint32_t>> commands;
  } cases[] = {
      {"one receiver", Hardware({kSatellite878}), {{"KX 878 Satellite", 1, 0}}, "KX 878 Satellite", 1,
       {{KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_GET_DEVICE_INFO}}},
      {"several: the second in list order", Hardware({kTerrestrial878, kCable878}),
       {{"KX 878 Terrestrial", 2, 0}, {"KX 878 Cable", 3, 1}}, "KX 878 Cable", 4,
       {{KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_GET_DEVICE_INFO},
        {KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_GET_DEVICE_INFO}}},
      {"a foreign tuner first", Hardware({kForeign, kSatellite878}), {{"KX 878 Satellite", 1, 1}}, "KX 878 Satellite",
       1, {{}, {KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_GET_DEVICE_INFO}}},
      {"the maker's tuner without 878 first", Hardware({kMakerOther, kCable878}), {{"KX 878 Cable", 3, 1}},
       "KX 878 Cable", 4,
       {{KXBDA_IOCTL_CHECK_INTERFACE},
        {KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_GET_DEVICE_INFO}}},
      {"no receiver of the tool", Hardware({kMakerOther, kForeign}), {}, "", 0, {{KXBDA_IOCTL_CHECK_INTERFACE}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Installing again replaces the receivers and empties the command log, so commands of one case
    // are not counted in the next.
    Install(c.hardware);
    // Declared before the graph and therefore destroyed after it: the clock still moves while the
    // graph is torn down.
    ClockPump pump;
    CBdaGraphControl graph;
    CheckToolState state;
    RecordReceivers(&graph, &state);
    // Asserted, because the loop below reads as many entries as are expected and a shorter list
    // would leave some unfilled.
    ASSERT_EQ(state.deviceCount, static_cast<int>(c.listed.size()));
    for (size_t j = 0; j < c.listed.size(); ++j) {
      EXPECT_EQ(state.devices[j].index, j);
      EXPECT_STREQ(state.devices[j].name, c.listed[j].name.c_str());
      EXPECT_EQ(state.devices[j].sourceType, c.listed[j].sourceType);
      EXPECT_EQ(state.devices[j].tunerNumber, c.listed[j].tunerNumber);
    }
    const Recorded r = RegistryValues();
    // present needs both values with their right kinds. With no receiver listed, an empty name and
    // a type of 0 must still be written.
    EXPECT_TRUE(r.present);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.type, c.type);
    // The index is the receiver's place in the hardware text, not in the list: with a foreign
    // tuner first, receiver 0 has no commands and receiver 1 has three.
    for (size_t i = 0; i < c.commands.size(); ++i) EXPECT_EQ(LoggedCodes(static_cast<int>(i)), c.commands[i]) << i;
  }
}

TEST_F(CheckToolTest, AReceiverThatCannotBeReadIsNotTheLastDevice) {
  Install(Hardware({kTerrestrial878, kCable878}));
  ClockPump pump;
  CBdaGraphControl graph;
  CheckToolState state;
  // The steps are called one by one instead of through RecordReceivers, which leaves room to
  // remove a receiver between listing and query.
  state.deviceCount = graph.EnumKXBDADevs(state.devices);
  ASSERT_EQ(state.deviceCount, 2);
  // Gone between the listing and its query: the other tuner is not opened in its place.
  drivers::RemoveReceiver(1);
  QueryListedDevices(&graph, &state);
  SaveLastDevice(state);
  // The second entry's query fails, so the first stays the last one read, and its type 2 is
  // recorded instead of the cable receiver's 4.
  EXPECT_EQ(RegistryValues().name, "KX 878 Terrestrial");
  EXPECT_EQ(RegistryValues().type, 2u);
  EXPECT_EQ(LoggedCodes(0), (std::vector<uint32_t>{KXBDA_IOCTL_CHECK_INTERFACE, KXBDA_IOCTL_CHECK_INTERFACE,
                                                   KXBDA_IOCTL_GET_DEVICE_INFO}));
}

TEST_F(CheckToolTest, RunningTwiceLeavesTheSameValuesAndTheRestOfTheKey) {
  Install(Hardware({kTerrestrial878, kSatellite878}));
  HKEY key = nullptr;
  // An unrelated value goes into the key beforehand, to tell a tool that sets its own values from
  // one that recreates the key.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kDriversKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char other[] = "kept";
  RegSetValueExA(key, "Other", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
  RegCloseKey(key);
  ClockPump pump;
  std::vector<Recorded> runs;
  for (int run = 0; run < 2; ++run) {
    // A new graph and state for each run, as in two starts of the program; the registry carries
    // over between them.
    CBdaGraphControl graph;
    CheckToolState state;
    RecordReceivers(&graph, &state);
    runs.push_back(RegistryValues());
  }
  EXPECT_EQ(runs[0].name, "KX 878 Satellite");
  EXPECT_EQ(runs[1].name, runs[0].name);
  EXPECT_EQ(runs[1].type, runs[0].type);
  char value[16] = {};
  DWORD size = sizeof value;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDriversKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Other", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_STREQ(value, "kept");
}

TEST_F(CheckToolTest, TheProgramEndsInsideItsDialogsInitialisation) {
  Install(Hardware({kCable878}));
  HMODULE module = GetModuleHandleA(nullptr);
  std::string error;
  ASSERT_TRUE(win32::LoadResourceScript(module, std::string(SARN_RESOURCE_DIR) + "/kelvez878iza.rc", &error)) << error;
  InitCommonControls();
  ClockPump pump;
  // The test posts no message and closes no window, so the return itself shows that the program
  // ends on its own. A dialog waiting for input would hang here.
  EXPECT_EQ(CheckToolMain(module, SW_SHOWNORMAL), 0);
  EXPECT_EQ(RegistryValues().name, "KX 878 Cable");
  EXPECT_EQ(FindWindowA(nullptr, "KelVez878IZA.exe"), nullptr) << "the dialog is gone";
  EXPECT_EQ(CheckToolGraph(), nullptr);
  win32::UnloadResources(module);
}

TEST_F(CheckToolTest, CaptureFileNameAndDriverLine) {
  Install(Hardware({}));
  win32::SetTimeZone("UTC");
  win32::SetVirtualTime(1135152300);  // 2005-12-21 08:05:00 UTC
  // Month, day, hour and minute come without leading zeros: 08:05 becomes 8-5.
  EXPECT_EQ(MakeCaptureFileName("11954", "27500", "S"), "2005-12-21-8-5-11954-27500-S.ts");
  win32::SetTimeZone("");
  kxsdk::DriverInfo info{};
  auto* b = reinterpret_cast<uint8_t*>(&info);
  // Each version is two bytes printed in hex in memory order, zeros kept: 02 31 gives 0231 and 01
  // 07 gives 0107.
  b[0] = 0x02, b[1] = 0x31, b[2] = 0x01, b[3] = 0x7;
  // Both copies take the terminating zero along: 6 bytes for five characters, 11 for ten.
  std::memcpy(b + 26, "KX878", 6);
  std::memcpy(b + 34, "BDA driver", 11);
  EXPECT_EQ(FormatDriverInfo(info), "KX878 BDA driver driver ver.0231 FW ver.0107");
}

}  // namespace
