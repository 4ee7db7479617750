// DiSEqC messages as the dish hears them: the 1.0 committed switch and the 1.2
// positioner commands, built and decoded for the simulated switch, positioner
// and the log of what the dish was told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drivers {

// E0 10 38 Fx: port 1..4 (A..D) with the polarisation and band bits.
std::vector<uint8_t> DiseqcCommittedSwitch(int port, bool horizontal, bool highBand);

struct DiseqcCommand {
  enum Kind {
    kUnknown, kSwitch, kDriveEast, kDriveWest, kHalt, kLimitEast, kLimitWest,
    kLimitsOff, kStore, kGoto, kGotoAngle
  };
  Kind kind = kUnknown;
  int port = 0;            // kSwitch: 1..4
  bool horizontal = false; // kSwitch
  bool highBand = false;   // kSwitch
  int value = 0;           // drive steps or timeout, stored position number
  double angleDegrees = 0; // kGotoAngle: positive = 0xD0 form
};

// Decodes a message (framing byte first). False for one too short or not a
// command from the master.
bool DecodeDiseqc(const uint8_t* message, size_t length, DiseqcCommand* out);

// "E0 10 38 F3": the bytes as the log shows them.
std::string DiseqcText(const uint8_t* message, size_t length);

}  // namespace drivers
