// What a receiver's tuner input finds on the air: the carrier a tuning request
// hits and the signal it reports. Nothing locks where nothing is on the air; a
// carrier hit with the wrong symbol rate, bandwidth or constellation shows its
// strength but does not lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drivers/hardware_config.h"

namespace drivers {

struct SignalReport {
  bool present = false;  // a carrier lies at the tuned frequency
  bool locked = false;   // the demodulator locks onto it
  int strength = 0;      // 0..100
  int quality = 0;       // 0..100; 0 without lock
  const Network* network = nullptr;  // set when present
  const Carrier* carrier = nullptr;  // set when present
};

// Terrestrial, cable and open-cable requests; 0 in a field means "any".
struct TuneRequest {
  int64_t frequencyKHz = 0;
  int bandwidthMHz = 0;
  int symbolRateKsps = 0;
  int qam = 0;
};

// A satellite request as the receiver puts it to the LNB and the switch.
struct SatelliteRequest {
  int64_t frequencyKHz = 0;  // RF frequency the caller means
  int symbolRateKsps = 0;    // 0 = any
  Polarisation polarisation = Polarisation::Horizontal;  // by LNB voltage: H = L, V = R
  Lnb lnb;                   // oscillators the receiver was told about
  int toneMode = 0;          // 22 kHz: 0 automatic (on above the switch frequency), 1 off, 2 on
  int diseqcPort = 0;        // port the DiSEqC 1.0 switch is on, 1..4; 0 = never switched (rests on A)
  int toneBurst = 0;         // 0 none, 1 A, 2 B
  std::optional<int> dishPositionTenths;  // where a motorised dish points, east positive
};

// The air as one tuner input of one receiver sees it.
class Air {
 public:
  // Every network of the configuration.
  explicit Air(const HardwareConfig& config);
  // The networks that tuner input (0-based) of the receiver reaches.
  Air(const HardwareConfig& config, const Receiver& receiver, int input);

  // A terrestrial, cable or open-cable carrier of a network of that family.
  SignalReport Tune(Family family, const TuneRequest& request) const;
  // A satellite carrier: the dish the switch, tone burst and positioner
  // select, the band the tone selects, the intermediate frequency the LNB gives.
  SignalReport TuneSatellite(const SatelliteRequest& request) const;

  // The intermediate frequency (kHz) the receiver tunes for a request, or 0
  // when the LNB gives nothing the tuner can take (outside 950..2150 MHz).
  static int64_t IntermediateKHz(const SatelliteRequest& request);
  // Whether the 22 kHz tone is on for a request.
  static bool ToneOn(const SatelliteRequest& request);

 private:
  bool Reaches(const Network& n) const;

  const HardwareConfig& config_;
  std::vector<std::string> reachable_;  // empty: all
};

}  // namespace drivers
