// CTunerGraph's DiSEqC positioner commands: DiSEqC 1.2 messages over the
// command channel while bdaActive, else the source filter's positioner.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "devices/TunerGraph.h"
#include "devices/Usals.h"

namespace devices {

std::optional<UsalsAim> ComputeUsalsAim(double satelliteTenths, double siteLongitude, double siteLatitude) {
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

std::array<uint8_t, 5> UsalsGotoMessage(double angle) {
  static constexpr uint8_t kTenthsCode[10] = {0x0, 0x2, 0x3, 0x5, 0x6, 0x8, 0xA, 0xB, 0xD, 0xE};
  const double a = std::fabs(angle);
  const int whole = static_cast<int>(a);
  const int tenths = std::clamp(static_cast<int>((a - whole) * 10), 0, 9);
  const auto first = static_cast<uint8_t>((angle > 0 ? 0xD0 : 0xE0) | ((whole >> 4) & 0x0F));
  const auto second = static_cast<uint8_t>(((whole * 16) & 0xFF) | kTenthsCode[tenths]);
  return {0xE0, 0x31, 0x6E, first, second};
}

}  // namespace devices

namespace {

// A positioner message from the master to any positioner: E0 31, the command and its argument.
constexpr uint8_t kFraming = 0xE0, kAnyPositioner = 0x31;

// DiSEqC 1.2 positioner commands.
enum : uint8_t {
  kHalt = 0x60,
  kLimitsOff = 0x63,
  kLimitEast = 0x66,
  kLimitWest = 0x67,
  kDriveEast = 0x68,
  kDriveWest = 0x69,
  kStore = 0x6A,
  kGoto = 0x6B,
};

std::array<uint8_t, 3> Message(uint8_t command) { return {kFraming, kAnyPositioner, command}; }
std::array<uint8_t, 4> Message(uint8_t command, int argument) {
  return {kFraming, kAnyPositioner, command, static_cast<uint8_t>(argument)};  // the low byte
}

template <size_t N>
int SendPositionerMessage(CTunerGraph* graph, const std::array<uint8_t, N>& bytes) {
  static_assert(N <= sizeof(kxsdk::DiseqcBlock::message));
  kxsdk::DiseqcBlock block{};
  block.length = static_cast<uint32_t>(N);
  std::memcpy(block.message, bytes.data(), N);
  return graph->CmdSendDiseqc(&block) ? 1 : 0;
}

// The message on the BDA path; otherwise the source filter's slot, which always counts as done.
template <size_t N, class Slot>
int Command(CTunerGraph* graph, bool bda, IDvbSourcePositioner* source, const std::array<uint8_t, N>& message,
            Slot slot) {
  if (bda) return SendPositionerMessage(graph, message);
  if (source) slot(source);
  return 1;
}

}  // namespace

int CTunerGraph::PositionerDriveEast(int steps) {
  return Command(this, bdaActive_, sourcePositioner_, Message(kDriveEast, steps),
                 [steps](IDvbSourcePositioner* s) { s->DriveEast(steps); });
}

int CTunerGraph::PositionerDriveWest(int steps) {
  return Command(this, bdaActive_, sourcePositioner_, Message(kDriveWest, steps),
                 [steps](IDvbSourcePositioner* s) { s->DriveWest(steps); });
}

int CTunerGraph::PositionerHalt() {
  return Command(this, bdaActive_, sourcePositioner_, Message(kHalt), [](IDvbSourcePositioner* s) { s->Halt(); });
}

int CTunerGraph::PositionerSetEastLimit() {
  return Command(this, bdaActive_, sourcePositioner_, Message(kLimitEast),
                 [](IDvbSourcePositioner* s) { s->SetEastLimit(); });
}

int CTunerGraph::PositionerSetWestLimit() {
  return Command(this, bdaActive_, sourcePositioner_, Message(kLimitWest),
                 [](IDvbSourcePositioner* s) { s->SetWestLimit(); });
}

int CTunerGraph::PositionerDisableLimits() {
  return Command(this, bdaActive_, sourcePositioner_, Message(kLimitsOff),
                 [](IDvbSourcePositioner* s) { s->DisableLimits(); });
}

int CTunerGraph::PositionerStoreZero() {
  return Command(this, bdaActive_, sourcePositioner_, Message(kStore, 0),
                 [](IDvbSourcePositioner* s) { s->StoreZero(); });
}

int CTunerGraph::PositionerGotoZero() {
  return Command(this, bdaActive_, sourcePositioner_, Message(kGoto, 0), [](IDvbSourcePositioner* s) { s->GotoZero(); });
}

int CTunerGraph::PositionerGotoAngle(double satellite, double siteLongitude, double siteLatitude, double* angle,
                                     double* elevation) {
  if (!bdaActive_)
    return sourcePositioner_ &&
                   sourcePositioner_->GotoAngle(satellite, siteLongitude, siteLatitude, angle, elevation) == 0
               ? 1
               : 0;
  if (!angle || !elevation) return 0;
  const std::optional<devices::UsalsAim> aim = devices::ComputeUsalsAim(satellite, siteLongitude, siteLatitude);
  if (!aim) return 0;
  // An angle of 0 is a move too: to the satellite on the site's meridian.
  *angle = aim->angle;
  *elevation = aim->elevation;
  return SendPositionerMessage(this, devices::UsalsGotoMessage(aim->angle));
}

int CTunerGraph::PositionerStorePosition(int position) {
  return Command(this, bdaActive_, sourcePositioner_, Message(kStore, position),
                 [position](IDvbSourcePositioner* s) { s->StorePosition(position); });
}

int CTunerGraph::PositionerGotoPosition(int position) {
  return Command(this, bdaActive_, sourcePositioner_, Message(kGoto, position),
                 [position](IDvbSourcePositioner* s) { s->GotoPosition(position); });
}
