// Detection of the fake adapter, and the entries it writes, read back as a
// home's receivers.
#include <gtest/gtest.h>

#include "drivers/hardware_config.h"
#include "drivers/linuxdvb_detect.h"
#include "fake_dvb_adapter.h"

namespace {

TEST(LinuxDvbDetectTest, AdaptersBecomeReceiverEntriesTheHomeAccepts) {
  // The row follows from the delivery systems the card reports, and has to lead back to the same
  // family once the written entry is parsed.
  struct Case {
    std::vector<uint32_t> systems;
    int row;
    drivers::Family family;
  } cases[] = {
      {{SYS_DVBT, SYS_DVBT2}, 14, drivers::Family::Terrestrial},
      {{SYS_DVBS, SYS_DVBS2}, 18, drivers::Family::Satellite},
      {{SYS_DVBC_ANNEX_A}, 21, drivers::Family::Cable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    auto fake = std::make_shared<dvbtest::FakeDvbAdapter>(0);
    fake->deliverySystems = c.systems;
    // The fake is installed for the whole process, so it is taken out again right after detection,
    // before an assertion can end the test.
    drivers::SetDvbDeviceFiles(fake);
    auto found = drivers::DetectDvbAdapters(4);
    drivers::SetDvbDeviceFiles(nullptr);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Fake DVB-T/T2 Frontend");
    EXPECT_EQ(found[0].row, c.row);

    drivers::HardwareConfig hw;
    drivers::ConfigError err;
    // The second argument is the number of the first entry written, hence the section Receiver 3
    // below.
    ASSERT_TRUE(drivers::ParseHardwareConfig(drivers::HardwareEntriesFor(found, 3), "hardware.ini", &hw, &err))
        << err.Text();
    ASSERT_EQ(hw.receivers.size(), 1u);
    EXPECT_EQ(hw.receivers[0].section, "Receiver 3");
    EXPECT_EQ(hw.receivers[0].dvbAdapter, 0);
    EXPECT_EQ(drivers::FamilyOfDevice(hw.receivers[0].networkKind, hw.receivers[0].deviceType), c.family);
  }
}

// A front end held by another program still appears in the result, but with row 0, and an adapter
// without a row produces no text for hardware.ini.
TEST(LinuxDvbDetectTest, ABusyFrontEndIsListedButGetsNoEntry) {
  auto fake = std::make_shared<dvbtest::FakeDvbAdapter>(0);
  fake->frontendBusy = true;
  drivers::SetDvbDeviceFiles(fake);
  auto found = drivers::DetectDvbAdapters(4);
  drivers::SetDvbDeviceFiles(nullptr);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].row, 0);
  EXPECT_EQ(drivers::HardwareEntriesFor(found, 1), "");
}

}  // namespace
