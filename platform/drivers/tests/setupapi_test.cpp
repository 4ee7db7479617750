/*
 * Checks the device enumeration functions by going from tuner paths to the matching MEDIA class
 * rows. Locate cuts a token out of a path, walks the list of all present devices and reads the
 * properties of the row whose instance id contains that token. The tests compare those rows with
 * the fixture's receivers, then try the class filter, short buffers and bad arguments. Each list
 * that is opened must also be destroyed, and the first test checks that none is left open.
 */
#include "drivers/setupapi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "bda_fixture.h"
#include "win32/registry.h"

namespace {

using namespace bdatest;

class SetupApiTest : public BdaTest {
 protected:
  // The fields other than rows come from the last match, so they identify one device only when
  // rows is 1. The 255 is outside the expected UI numbers.
  struct Found {
    int rows = 0;  // MEDIA rows whose instance id holds the token
    DWORD ui = 255;
    std::string location, description;
  };
  // The device layer's location walk: every present device of every class,
  // MEDIA class only, the row whose instance id contains the path's token.
  Found Locate(const std::wstring& displayName) {
    std::string name(displayName.begin(), displayName.end());
    // The token is the third field between '#' signs: a path of the form a#b#c#d gives c.
    size_t a = name.find('#'), b = name.find('#', a + 1), c = name.find('#', b + 1);
    std::string token = name.substr(b + 1, c - b - 1);
    // strstr is case-sensitive, so the token is raised to the capitals used in instance ids.
    for (char& ch : token) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    Found f;
    HDEVINFO set = SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA d{};
    d.cbSize = sizeof d;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &d); ++i) {
      char text[260] = {};
      DWORD type = 0;
      if (!SetupDiGetDeviceRegistryProperty(set, &d, SPDRP_CLASSGUID, &type, reinterpret_cast<BYTE*>(text),
                                            sizeof text, nullptr))
        continue;
      if (strcasecmp(text, "{4D36E96C-E325-11CE-BFC1-08002BE10318}") != 0) continue;
      char desc[260] = {};
      if (!SetupDiGetDeviceRegistryProperty(set, &d, SPDRP_DEVICEDESC, nullptr, reinterpret_cast<BYTE*>(desc),
                                            sizeof desc, nullptr))
        continue;
      // The 255 stays if the device has no UI number to read, and the comparison in the test then
      // fails.
      DWORD ui = 255;
      SetupDiGetDeviceRegistryProperty(set, &d, SPDRP_UI_NUMBER, &type, reinterpret_cast<BYTE*>(&ui), sizeof ui, nullptr);
      char location[260] = {}, id[260] = {};
      SetupDiGetDeviceRegistryProperty(set, &d, SPDRP_LOCATION_INFORMATION, nullptr, reinterpret_cast<BYTE*>(location),
                                       sizeof location, nullptr);
      EXPECT_TRUE(SetupDiGetDeviceInstanceId(set, &d, id, sizeof id, nullptr));
      if (!std::strstr(id, token.c_str())) continue;
      ++f.rows;
      f.ui = ui;
      f.location = location;
      f.description = desc;
    }
    // Enumeration ends with a failed call, and this error code tells a normal end from a real
    // failure. It is read before the list is destroyed, since another call may replace it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return f;
  }
};

TEST_F(SetupApiTest, EveryTunerPathFindsItsReceiversMediaRow) {
  auto devices = Devices(KSCATEGORY_BDA_NETWORK_TUNER);
  // The rows follow the order in which the fixture lists its tuners. Test Hybrid appears twice
  // because two tuner paths lead to the same receiver, so seven tuners share six MEDIA rows.
  struct Expected {
    DWORD ui;
    const char* description;
    bool pci;
  } expected[] = {{1, "Test Terrestrial", true}, {2, "Test Satellite", true}, {3, "Test Cable CI", true},
                  {4, "Test Source Sat", true},  {0, "Test Hybrid", false},   {0, "Test Hybrid", false},
                  {6, "Test With Receiver", true}};
  // This has to be an ASSERT, because the loop uses the same index for both arrays.
  ASSERT_EQ(devices.size(), std::size(expected));
  for (size_t i = 0; i < devices.size(); ++i) {
    SCOPED_TRACE(i);
    Found f = Locate(devices[i].first);
    EXPECT_EQ(f.rows, 1);
    EXPECT_EQ(f.ui, expected[i].ui);
    EXPECT_EQ(f.description, expected[i].description);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(f.location.rfind("PCI bus", 0) == 0, expected[i].pci) << f.location;
  }
  ReleaseAll(devices);
  EXPECT_EQ(drivers::OpenDeviceInfoLists(), 0u);
}

TEST_F(SetupApiTest, ClassFilterBuffersAndErrors) {
  HDEVINFO media = SetupDiGetClassDevs(&drivers::GUID_DEVCLASS_MEDIA, nullptr, nullptr, DIGCF_PRESENT);
  HDEVINFO all = SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
  SP_DEVINFO_DATA d{};
  d.cbSize = sizeof d;
  DWORD n = 0, m = 0;
  while (SetupDiEnumDeviceInfo(media, n, &d)) ++n;
  while (SetupDiEnumDeviceInfo(all, m, &d)) ++m;
  EXPECT_EQ(n, 6u) << "one MEDIA row per receiver";
  EXPECT_GT(m, n) << "other classes are there too";

  ASSERT_TRUE(SetupDiEnumDeviceInfo(media, 0, &d));
  EXPECT_EQ(d.ClassGuid, drivers::GUID_DEVCLASS_MEDIA);
  char small[4];
  DWORD need = 0, type = 0;
  EXPECT_FALSE(SetupDiGetDeviceRegistryProperty(media, &d, SPDRP_DEVICEDESC, &type, reinterpret_cast<BYTE*>(small),
                                                sizeof small, &need));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The size needed includes the terminating zero: 16 characters make 17 bytes.
  EXPECT_EQ(need, sizeof("Test Terrestrial"));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_FALSE(SetupDiGetDeviceInstanceId(media, &d, small, sizeof small, &need));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_GT(need, sizeof small);
  // The property number is not a known one, so the call fails for that reason even though it
  // passes no buffer.
  EXPECT_FALSE(SetupDiGetDeviceRegistryProperty(media, &d, 0x7777, nullptr, nullptr, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));

  SP_DEVINFO_DATA bad{};
  bad.cbSize = 3;
  EXPECT_FALSE(SetupDiEnumDeviceInfo(media, 0, &bad));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
  // Without a class GUID the caller must ask for all classes, and this call does neither.
  EXPECT_EQ(SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(media));
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(all));
  // The list is already gone, so its handle must be refused here and by the enumeration below.
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(all));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetupDiEnumDeviceInfo(all, 0, &d));
}

}  // namespace
