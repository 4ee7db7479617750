// The USALS aim both the device layer and the source filter send: angle,
// elevation and goto bytes for sites and satellites around the globe, as the
// dish decodes them; and the coordinates that give no aim.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "drivers/diseqc.h"
#include "drivers/sdk_usals.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t n) { return drivers::DiseqcText(bytes, n); }

TEST(UsalsAimTest, AngleElevationAndBytesForSitesAndSatellites) {
  // Angles are negative for a satellite east of the site. In the bytes, E0 leads the last pair for
  // east and D0 for west; the digits after it are whole degrees in hex and then a code for the
  // tenth. 13.36 gives D for 13 and 5 for .3, so E0 D5; 40.20 gives 28 and 3, so D2 83. The
  // elevation in the table follows the latitude alone.
  const struct {
    const char* what;
    double satelliteTenths, siteLongitude, siteLatitude;
    double angle, elevation;
    const char* bytes;  // the goto message
  } cases[] = {
      {"19.2E from 7E 51N: east of a northern site is negative", 192, 7, 51, -13.36, 31.60, "E0 31 6E E0 D5"},
      {"13E from 7E 51N", 130, 7, 51, -6.57, 31.60, "E0 31 6E E0 68"},
      {"3600 tenths is 0: west of the site is positive", 3600, 7, 51, 7.67, 31.60, "E0 31 6E D0 7A"},
      {"30W given as 3300 tenths is 30W given as -300", 3300, 7, 51, 40.20, 31.60, "E0 31 6E D2 83"},
      {"30W given as -300 tenths", -300, 7, 51, 40.20, 31.60, "E0 31 6E D2 83"},
      {"a southern site turns the other way", 192, 7, -33, 13.89, 51.61, "E0 31 6E D0 DD"},
      {"a site west of Greenwich", 192, -5, 40, -27.08, 43.72, "E0 31 6E E1 B0"},
      {"a site longitude above 180 counts from the west", 192, 367, 51, -13.36, 31.60, "E0 31 6E E0 D5"},
      {"same longitude: the 0 degree goto", 70, 7, 51, 0, 31.60, "E0 31 6E E0 00"},
      {"more than 65 degrees apart: the 0 degree goto", 1000, 7, 51, 0, 31.60, "E0 31 6E E0 00"},
      {"on the equator the elevation is 90", 192, 7, 0, -14.35, 90, "E0 31 6E E0 E5"},
      {"from 81 degrees on the elevation is 3", 192, 7, 85, -12.22, 3, "E0 31 6E E0 C3"},
      {"across the date line, east", -1700, 170, 51, -21.86, 31.60, "E0 31 6E E1 5D"},
      {"across the date line, west", 1700, -170, 51, 21.86, 31.60, "E0 31 6E D1 5D"},
      {"beyond 90E, still east of the site", 1000, 50, 30, -56.04, 55.03, "E0 31 6E E3 80"},
      {"east of a site at 30E for comparison", 800, 30, 30, -56.04, 55.03, "E0 31 6E E3 80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto aim = drivers::sdk::ComputeUsalsAim(c.satelliteTenths, c.siteLongitude, c.siteLatitude);
    // The aim is an optional and is read below, so the test has to stop here when there is none.
    ASSERT_TRUE(aim);
    EXPECT_NEAR(aim->angle, c.angle, 0.005);
    EXPECT_NEAR(aim->elevation, c.elevation, 0.005);
    // Built from the computed angle and not from the table's rounded one, so the bytes check the
    // whole path from coordinates to message.
    const auto message = drivers::sdk::UsalsGotoMessage(aim->angle);
    EXPECT_EQ(Hex(message.data(), message.size()), c.bytes);
    // What the dish makes of the bytes: the angle to a tenth, truncated.
    drivers::DiseqcCommand decoded;
    ASSERT_TRUE(drivers::DecodeDiseqc(message.data(), message.size(), &decoded));
    EXPECT_EQ(decoded.kind, drivers::DiseqcCommand::kGotoAngle);
    // Truncating loses up to a tenth of a degree, 13.36 becoming about 13.3, so the tolerance is
    // just above 0.1. The sign must survive too, or an eastern aim would be off by twice its
    // angle.
    EXPECT_NEAR(decoded.angleDegrees, c.angle, 0.11);
  }
}

TEST(UsalsAimTest, InvalidCoordinatesGiveNoAim) {
  // One value is wrong in each row. A site longitude of 541 wraps to 181 and is still too far,
  // while 367 in the test above wraps to 7 and is valid. NaN compares false with any limit, so a
  // plain "greater than 90" check would let it through.
  const struct {
    const char* what;
    double satelliteTenths, siteLongitude, siteLatitude;
  } cases[] = {
      {"latitude above 90", 192, 7, 91},
      {"latitude below -90", 192, 7, -90.5},
      {"satellite beyond 180W", -1900, 7, 51},
      {"site beyond 180E after the wrap", 192, 541, 51},
      {"site beyond 180W", 192, -181, 51},
      {"not a number", 192, 7, std::nan("")},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(drivers::sdk::ComputeUsalsAim(c.satelliteTenths, c.siteLongitude, c.siteLatitude)) << c.what;
  // The latitude limit is inclusive: 90 gives an aim, 91 does not.
  EXPECT_TRUE(drivers::sdk::ComputeUsalsAim(192, 7, 90)) << "the pole itself is a site";
}

}  // namespace
