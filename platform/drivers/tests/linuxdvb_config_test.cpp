// Path=linuxdvb receivers of hardware.ini: the adapter and front-end device
// they name, and the entries refused.
#include <gtest/gtest.h>

#include "drivers/hardware_config.h"

namespace {

TEST(LinuxDvbConfigTest, CardReceiversNameTheirDevices) {
  // The device numbers default to 0 when only the path is given, and the path's value is matched
  // without regard to case. A receiver that is not linuxdvb keeps adapter -1, which tells it apart
  // from adapter 0.
  struct Case {
    const char* extra;  // lines after Name= and Row=
    int adapter, frontend;
  } cases[] = {
      {"Path=linuxdvb\n", 0, 0},
      {"Path=LinuxDVB\nAdapter=2\nFrontendDevice=1\n", 2, 1},
      {"Path=bda\n", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    drivers::HardwareConfig hw;
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ParseHardwareConfig(std::string("[Receiver 1]\nName=C\nRow=14\n") + c.extra, "hardware.ini",
                                             &hw, &err))
        << err.Text();
    ASSERT_EQ(hw.receivers.size(), 1u);
    EXPECT_EQ(hw.receivers[0].dvbAdapter, c.adapter);
    EXPECT_EQ(hw.receivers[0].dvbFrontend, c.frontend);
    EXPECT_TRUE(hw.receivers[0].bda);
  }
}

TEST(LinuxDvbConfigTest, DeviceKeysOutsideACardReceiverOrRangeAreRefused) {
  // Adapter and FrontendDevice are refused without Path=linuxdvb, even when the value is 0, the
  // number a card would get by default. The numbers 256 and -1 lie outside the accepted range.
  struct Case {
    const char* extra;
    const char* key;
    const char* words;
  } cases[] = {
      {"Path=bda\nAdapter=1\n", "Adapter", "Path=linuxdvb"},
      {"FrontendDevice=0\n", "FrontendDevice", "Path=linuxdvb"},
      {"Path=linuxdvb\nAdapter=256\n", "Adapter", "outside"},
      {"Path=linuxdvb\nFrontendDevice=-1\n", "FrontendDevice", "outside"},
      {"Path=dvb\n", "Path", "linuxdvb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    drivers::HardwareConfig hw;
    drivers::ConfigError err;
    EXPECT_FALSE(drivers::ParseHardwareConfig(std::string("[Receiver 1]\nName=C\nRow=14\n") + c.extra, "hardware.ini",
                                              &hw, &err));
    // The error has to name the key at fault as well as explain it, so that the user can find the
    // line.
    EXPECT_EQ(err.key, c.key);
    EXPECT_NE(err.Text().find(c.words), std::string::npos) << err.Text();
  }
}

}  // namespace
