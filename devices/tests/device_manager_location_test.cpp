#include <gtest/gtest.h>

#include <cstdio>

#include "bda/ks.h"
#include "com/objbase.h"
#include "device_manager_fixture.h"
#include "dshow/uuids.h"

namespace {

using namespace devicetest;

class DeviceManagerLocationTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    // Receivers 1 and 3 are PCI cards, receiver 2 (row 15) a USB stick; each has a receiver component.
    Install(Receivers({14, 15, 31}));
    CoInitialize(nullptr);
  }
  void TearDown() override {
    CoUninitialize();
    DeviceManagerTest::TearDown();
  }
};

constexpr char kThirdTuner[] = "@device:pnp:\\\\?\\pci#ven_1ae7&dev_011f#4&2b5a1c32&0&00e0#{x}\\y";
constexpr char kThirdSlot[] = "Slot 3, PCI bus 6, device 0, function 0";

TEST_F(DeviceManagerLocationTest, SlotAndTextOfADevicePath) {
  const struct {
    const char* displayName;
    GUID category;
    int result;
    const char* information;  // written to the caller's text
    const char* locationText;
  } cases[] = {
      {"@device:pnp:\\\\?\\pci#ven_1ae7&dev_010e#4&2b5a1c30&0&00e0#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\x",
       KSCATEGORY_BDA_NETWORK_TUNER, 1, "PCI bus 4, device 0, function 0", "Slot 1, PCI bus 4, device 0, function 0"},
      // UI number 0 (the USB stick): the instance token is the text.
      {"@device:pnp:\\\\?\\usb#vid_1ae7&pid_010f#sarn0002#{x}\\y", KSCATEGORY_BDA_NETWORK_TUNER, 0, "Port_#0002.Hub_#0003",
       "SARN0002"},
      // The receiver component's category returns the UI number and writes no location text.
      {"@device:pnp:\\\\?\\pci#ven_1ae7&dev_010e#4&2b5a1c30&0&00e0#{x}\\y", KSCATEGORY_BDA_RECEIVER_COMPONENT, 1,
       "PCI bus 4, device 0, function 0", kThirdSlot},
      {"@device:pnp:\\\\?\\pci#ven_1ae7#4&ffffffff&0&00e0#{x}\\y", KSCATEGORY_BDA_NETWORK_TUNER, 0, "", kThirdSlot},
      {"no token here", KSCATEGORY_BDA_NETWORK_TUNER, 0, "", kThirdSlot},
      {"a#b##c", KSCATEGORY_BDA_NETWORK_TUNER, 0, "", kThirdSlot},  // an empty token is in every id
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.displayName);
    CDeviceManager m;
    char text[260] = "";
    m.GetDeviceLocation(kThirdTuner, KSCATEGORY_BDA_NETWORK_TUNER, text, sizeof text);
    text[0] = '\0';
    EXPECT_EQ(m.GetDeviceLocation(c.displayName, c.category, text, sizeof text), c.result);
    EXPECT_STREQ(text, c.information);
    EXPECT_STREQ(m.LocationText(), c.locationText);
  }
}

TEST_F(DeviceManagerLocationTest, FindCategoryDeviceLocation) {
  CDeviceManager m;
  char text[260] = "";
  // Receiver components: only the one at the position.
  const struct {
    int position, result;
    const char* text;
  } components[] = {{1, 1, "PCI bus 4, device 0, function 0"},
                    {2, 0, "Port_#0002.Hub_#0003"},
                    {3, 3, "PCI bus 6, device 0, function 0"},
                    {4, 0, "PCI bus 6, device 0, function 0"}};  // none there: the text stays
  for (const auto& c : components) {
    EXPECT_EQ(m.FindCategoryDeviceLocation(KSCATEGORY_BDA_RECEIVER_COMPONENT, c.position, text, sizeof text), c.result)
        << c.position;
    EXPECT_STREQ(text, c.text) << c.position;
  }
  EXPECT_STREQ(m.LocationText(), "");
  // Other categories: every device, the last one's result.
  EXPECT_EQ(m.FindCategoryDeviceLocation(KSCATEGORY_BDA_NETWORK_TUNER, 1, text, sizeof text), 3);
  EXPECT_STREQ(m.LocationText(), kThirdSlot);
  EXPECT_EQ(m.FindCategoryDeviceLocation(CLSID_VideoInputDeviceCategory, 1, text, sizeof text), 0);
}

}  // namespace
