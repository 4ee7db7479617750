// The USALS aim of a DiSEqC 1.2 positioner: the motor angle and the dish
// elevation from the satellite's and the site's longitude and the site's
// latitude, and the goto-angle message that carries the angle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace devices {

struct UsalsAim {
  double angle = 0;      // degrees; negative: the 0xE0 form (a satellite east of a northern site)
  double elevation = 0;  // degrees above the horizon
};

// satelliteTenths: tenths of a degree; site longitude and latitude in degrees;
// east and north positive. Nullopt when a coordinate is invalid; a satellite on
// the site's meridian or out of the motor's reach gives the angle 0.
std::optional<UsalsAim> ComputeUsalsAim(double satelliteTenths, double siteLongitude, double siteLatitude);

// E0 31 6E b1 b2: the sign nibble (D positive, E negative) with the whole
// degrees and the tenths code.
std::array<uint8_t, 5> UsalsGotoMessage(double angle);

}  // namespace devices
