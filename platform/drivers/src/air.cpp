/*
 * Answers tune requests from the configured networks: they are walked in list order, and the first
 * carrier close enough in frequency makes the signal report. A satellite request is first turned
 * into an intermediate frequency with its own LNB values, and each carrier is then converted with
 * its network's LNB, so the comparison happens behind the LNB. Switch port, tone and dish position
 * rule out networks before their carriers are looked at. A report points into the network list and
 * is valid only as long as that list.
 */
#include "drivers/air.h"

#include <cstdlib>

namespace drivers {

namespace {

constexpr int64_t kIfLowKHz = 950000;
constexpr int64_t kIfHighKHz = 2150000;
constexpr int kDishToleranceTenths = 3;

// Only the voltage is compared later, so a request for horizontal also matches a left-hand
// carrier.
bool HighVoltage(Polarisation p) { return p == Polarisation::Horizontal || p == Polarisation::Left; }

SignalReport Hit(const Network& n, const Carrier& c, bool locks) {
  SignalReport r;
  r.present = true;
  r.network = &n;
  r.carrier = &c;
  r.strength = c.strength;
  r.locked = locks && c.strength > 0;
  r.quality = r.locked ? c.quality : 0;
  return r;
}

// Allows 2 % of the actual rate: for 27500 a difference of 550 passes and 551 fails. A request of
// 0 accepts any rate.
bool RateFits(int requested, int actual) {
  return requested == 0 || std::abs(requested - actual) * 50 <= actual;
}

// Oscillator in use: the high one when the tone is on and the LNB has two.
int64_t OscillatorKHz(const Lnb& lnb, bool tone) {
  if (tone && lnb.highMHz > 0 && lnb.switchMHz > 0) return int64_t{lnb.highMHz} * 1000;
  return int64_t{lnb.lowMHz > 0 ? lnb.lowMHz : lnb.highMHz} * 1000;
}

}  // namespace

Air::Air(const HardwareConfig& config) : config_(config) {}

Air::Air(const HardwareConfig& config, const Receiver& receiver, int input) : config_(config) {
  // An input out of range leaves the list empty, which Reaches takes as no restriction.
  if (input >= 0 && input < static_cast<int>(receiver.inputNetworks.size()))
    reachable_ = receiver.inputNetworks[input];
}

bool Air::Reaches(const Network& n) const {
  if (reachable_.empty()) return true;
  for (const auto& name : reachable_) {
    if (EqualsNoCase(name, n.section)) return true;
  }
  return false;
}

SignalReport Air::Tune(Family family, const TuneRequest& request) const {
  for (const auto& n : config_.networks) {
    if (n.family != family || !Reaches(n)) continue;
    for (const auto& c : n.carriers) {
      if (std::llabs(c.frequencyKHz - request.frequencyKHz) > n.toleranceKHz) continue;
      bool fits = true;
      if (family == Family::Terrestrial) {
        fits = request.bandwidthMHz == 0 || request.bandwidthMHz == c.bandwidthMHz;
      } else {
        fits = RateFits(request.symbolRateKsps, c.symbolRateKsps) &&
               (request.qam == 0 || request.qam == c.qam);
      }
      // A wrong rate, bandwidth or QAM still ends the search: the report is present but not
      // locked, and later carriers are not tried.
      return Hit(n, c, fits);
    }
  }
  return {};
}

bool Air::ToneOn(const SatelliteRequest& r) {
  if (r.toneMode == 2) return true;
  if (r.toneMode == 1) return false;
  return r.lnb.switchMHz > 0 && r.frequencyKHz >= int64_t{r.lnb.switchMHz} * 1000;
}

int64_t Air::IntermediateKHz(const SatelliteRequest& r) {
  int64_t lo = OscillatorKHz(r.lnb, ToneOn(r));
  if (lo <= 0) return 0;
  // The absolute value also serves an oscillator above the carrier. With 11954000 and an
  // oscillator of 10600000 the result is 1354000; outside the two limits it is 0, which callers
  // must read as no signal.
  int64_t ifk = std::llabs(r.frequencyKHz - lo);
  return ifk >= kIfLowKHz && ifk <= kIfHighKHz ? ifk : 0;
}

SignalReport Air::TuneSatellite(const SatelliteRequest& r) const {
  const int64_t ifk = IntermediateKHz(r);
  if (ifk == 0) return {};
  const bool tone = ToneOn(r);
  const int port = r.diseqcPort == 0 ? 1 : r.diseqcPort;
  for (const auto& n : config_.networks) {
    if (n.family != Family::Satellite || !Reaches(n)) continue;
    if (n.diseqcPort != 0 && n.diseqcPort != port) continue;
    if (n.toneBurst != 0 && n.toneBurst != r.toneBurst) continue;
    if (n.toneSwitch != 0 && (n.toneSwitch == 2) != tone) continue;
    if (n.positioner && (!r.dishPositionTenths ||
                         std::abs(*r.dishPositionTenths - n.orbitalPositionTenths) > kDishToleranceTenths))
      continue;
    // The request's tone picks the oscillator, but from the network's LNB.
    const int64_t lo = OscillatorKHz(n.lnb, tone);
    for (const auto& c : n.carriers) {
      if (HighVoltage(c.polarisation) != HighVoltage(r.polarisation)) continue;
      int64_t carrierIf = std::llabs(c.frequencyKHz - lo);
      if (carrierIf < kIfLowKHz || carrierIf > kIfHighKHz) continue;
      if (std::llabs(carrierIf - ifk) > n.toleranceKHz) continue;
      return Hit(n, c, RateFits(r.symbolRateKsps, c.symbolRateKsps));
    }
  }
  return {};
}

}  // namespace drivers
