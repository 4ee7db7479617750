/*
 * Checks how a tuner graph classifies its receiver by match string and how it keeps the device
 * records handed to it, with no graph started. Values go in through the setters or the test access
 * and are read back from the same graph. Each graph belongs to one test or table row, so nothing
 * carries over between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "devices/TunerGraph.h"
#include "tunergraph_access.h"

namespace {

// Equality cuts both ways: a string longer than its list entry fails, and so does one that lacks
// its last two characters.
TEST(TunerGraphServicesTest, UsbAndEventDevicesAreKnownByTheirWholeMatchString) {
  struct Case {
    const wchar_t* match;
    BOOL usb, event;
  } cases[] = {
      {L"{3702DFC8-81EE-4363-816C-F74675A3245C}", TRUE, FALSE},  // case of A to Z ignored
      {L"{92ecc2e0-82a6-4095-8eff-379403a0", TRUE, FALSE},       // the list's shortened entry, as stored
      {L"{92ecc2e0-82a6-4095-8eff-379403a0ab12}", FALSE, FALSE}, // equality, not a prefix
      {L"{3702dfc8-81ee-4363-816c-f74675a3245", FALSE, FALSE},
      {L"{ccb6e038-21f5-4c73-8f84-65ea23b8fae1}", FALSE, TRUE},
      {L"{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}", FALSE, TRUE},
      {L"", FALSE, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.match, c.match + std::wcslen(c.match)));
    CTunerGraph g;
    TunerGraphTestAccess::SetTunerMatch(g, c.match);
    EXPECT_EQ(g.IsUsbDevice(), c.usb);
    EXPECT_EQ(g.HasEventDevice(), c.event);
  }
}

TEST(TunerGraphServicesTest, RecordsAndCapturePathAreTheGraphsOwnCopies) {
  DeviceRecord tuner, capture;
  tuner.matchString = L"{tuner}";
  tuner.networkKind = 34;
  tuner.deviceType = 256;
  tuner.ordinal = 1;
  capture.matchString = L"{capture}";
  capture.deviceType = 512;
  CTunerGraph g;
  g.SetDeviceInfo(&tuner);
  g.SetCaptureDeviceInfo(&capture);
  // If the graph had kept pointers to the caller's records, these changes would show in the checks
  // below.
  tuner.matchString = L"{changed}";
  capture.matchString = L"{changed}";
  EXPECT_EQ(g.GetDeviceRecord()->matchString, L"{tuner}");
  EXPECT_EQ(g.GetDeviceRecord()->networkKind, 34);
  EXPECT_EQ(g.GetDeviceRecord()->deviceType, 256);
  EXPECT_EQ(g.GetDeviceRecord()->ordinal, 1);
  EXPECT_EQ(g.UseCaptureDevicePath(), 1);
  EXPECT_EQ(TunerGraphTestAccess::CaptureMatch(g), L"{capture}");
  // A null record is ignored and the earlier one stays.
  g.SetDeviceInfo(nullptr);
  EXPECT_EQ(g.GetDeviceRecord()->matchString, L"{tuner}");
}

}  // namespace
