// The driver's USALS aim for a DiSEqC 1.2 positioner: the motor angle and the
// dish elevation from the satellite's and the site's longitude and the site's
// latitude, and the goto-angle message that carries the angle. The device
// layer sends it on the command channel and the source filter sends it for
// its own positioner interface; both include this header, so the two paths
// turn the dish alike.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace drivers::sdk {

struct UsalsAim {
  double angle = 0;      // degrees; negative: the 0xE0 form (a satellite east of a northern site)
  double elevation = 0;  // degrees above the horizon
};

// satelliteTenths: tenths of a degree; site longitude and latitude in degrees;
// east and north positive. Nullopt when a coordinate is invalid; a satellite on
// the site's meridian or out of the motor's reach gives the angle 0, which is
// a move too (to the meridian).
inline std::optional<UsalsAim> ComputeUsalsAim(double satelliteTenths, double siteLongitude, double siteLatitude) {
  // The values the motors' makers use, not the exact ones.
  constexpr double r = 6378, R = 42164.2, k = 0.017453292522222223, d = 57.29577950560105;
  constexpr double r2 = 40678884, twoR2 = 3555639523.0, R2LessR2 = 1737140877.64, twoR = 12756;
  constexpr double kInvalid = 1000;
  double S = satelliteTenths * 0.1;
  if (S > 180) S -= 360;
  if (std::fabs(S) > 180) S = kInvalid;
  double L = siteLongitude;
  if (L > 180) L -= 360;
  if (std::fabs(L) > 180) L = kInvalid;
  double B = siteLatitude;
  if (std::fabs(B) > 90) B = kInvalid;
  // NaN fails every comparison above: it is invalid too.
  if (!(S <= 999 && L <= 999 && B <= 999)) return std::nullopt;

  double D = std::fabs(S - L);
  if (D > 180) D -= 360;
  if (std::fabs(D) > 65) D = 0;  // out of the motor's reach
  const double J = std::pow(r * std::sin(B * k), 2);
  const double E = std::sqrt(r2 - J);
  const double P = std::pow(std::sin(D * k) * E, 2) + J;
  const double Q = R - std::sqrt(r2 - P);
  const double X = std::sqrt(Q * Q + P);
  const double U = std::sqrt((R - E) * (R - E) + J);
  const double W = std::sqrt(twoR2 - twoR2 * std::cos(D * k));
  // Rounding may push the cosine just past 1 for a tiny D.
  const double cosine = std::clamp((X * X + U * U - W * W) / (2 * U * X), -1.0, 1.0);
  double A = std::acos(cosine) * d;
  if (std::fabs(A) > 65) A = 0;
  if (!((S < L && B > 0) || (S > L && B < 0))) A = -A;
  // Across the date line the sides swap.
  if ((S < -89.9 && L > 89.9) || (S > 89.9 && L < -89.9)) A = -A;

  UsalsAim aim;
  aim.angle = A;
  if (B == 0)
    aim.elevation = 90;
  else if (std::fabs(B) >= 81)
    aim.elevation = 3;
  else
    aim.elevation = std::acos((U * U - R2LessR2) / (U * twoR)) * d - 90;
  return aim;
}

// E0 31 6E b1 b2: the sign nibble (D positive, E negative) with the whole
// degrees and the tenths code.
inline std::array<uint8_t, 5> UsalsGotoMessage(double angle) {
  static constexpr uint8_t kTenthsCode[10] = {0x0, 0x2, 0x3, 0x5, 0x6, 0x8, 0xA, 0xB, 0xD, 0xE};
  const double a = std::fabs(angle);
  const int whole = static_cast<int>(a);
  const int tenths = std::clamp(static_cast<int>((a - whole) * 10), 0, 9);
  const auto first = static_cast<uint8_t>((angle > 0 ? 0xD0 : 0xE0) | ((whole >> 4) & 0x0F));
  const auto second = static_cast<uint8_t>(((whole * 16) & 0xFF) | kTenthsCode[tenths]);
  return {0xE0, 0x31, 0x6E, first, second};
}

}  // namespace drivers::sdk
