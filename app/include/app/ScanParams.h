// The 64-byte scan parameter block the scan pages hand to the device manager;
// every service found keeps a copy in ProgramRecord::tuning.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct ScanParams {
  int32_t step;           // band scans: step in MHz; satellite: positioner slot 1..5, else 0
  int32_t lnbType;
  int32_t lnbFrequency1;  // MHz
  int32_t lnbFrequency2;  // MHz
  int32_t frequency;      // band scans: the start; kHz (terrestrial, cable) or MHz (satellite)
  int32_t symbolRate;     // ksym/s, or terrestrial bandwidth in MHz (0 = find it)
  int32_t polarisation;   // >= 1 horizontal, else vertical; or QAM size (0 = try the kind's list)
  int32_t switchInput;    // 22 kHz tone mode: 0 auto, 1 off, 2 on
  int32_t tone;
  int32_t toneBurst;
  int32_t switchPort;     // DiSEqC port: 0 none, 1..4 A..D
  int32_t lnbPower;       // 1 on
  int32_t modulation;
  uint8_t unused[12];
};
#pragma pack(pop)

static_assert(sizeof(ScanParams) == 64);
static_assert(offsetof(ScanParams, frequency) == 16 && offsetof(ScanParams, switchPort) == 40 &&
              offsetof(ScanParams, modulation) == 48);
