// The computations of digital tuning that need no receiver: what the tuner is
// told for a request, the LNB set-up, signal scaling, and what the device
// information and the match string say about a tuner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace devices::tuning {

// Network kinds the tuning code tells apart.
inline bool IsSatelliteKind(int kind) { return kind == 28 || kind == 31 || kind == 34; }
inline bool IsCableKind(int kind) { return kind == 29 || kind == 32 || kind == 35; }
// Device types of the open-cable front ends, which tune QAM like cable.
inline bool IsOpenCableType(int deviceType) {
  return deviceType == 0x100000 || deviceType == 0x200000 || deviceType == 0x400000;
}

// The value put to the frequency filter (multiplier 1000): USB tuners are
// told 1750 kHz below the channel, satellite MHz become kHz.
inline int64_t TunerFrequencyValue(int frequency, bool usb, int networkKind) {
  int64_t value = usb ? int64_t{frequency} - 1750 : frequency;
  if (IsSatelliteKind(networkKind)) value *= 1000;
  return value;
}

// BDA modulation type of a QAM size (16QAM 1 ... 256QAM 11); -1 for another size.
inline int QamModulation(int qamSize) {
  switch (qamSize) {
    case 16: return 1;
    case 32: return 2;
    case 64: return 3;
    case 128: return 7;
    case 256: return 11;
    default: return -1;
  }
}

// The modulation type of a request: the satellite code as it stands, the QAM
// size (carried in the polarisation) for cable and open cable, else not set.
inline int RequestModulation(int networkKind, int deviceType, int polarisation, int modulation) {
  if (IsSatelliteKind(networkKind)) return modulation;
  if (IsCableKind(networkKind) || IsOpenCableType(deviceType)) return QamModulation(polarisation);
  return -1;
}

// An LNB oscillator (MHz) is usable for a carrier when the intermediate
// frequency lies within the tuner's 951..2149 MHz.
inline bool OscillatorUsable(int frequencyMHz, int oscillatorMHz) {
  const int64_t d = int64_t{frequencyMHz} - oscillatorMHz;
  const int64_t distance = d < 0 ? -d : d;
  return distance >= 951 && distance <= 2149;
}

struct LnbPlan {
  uint32_t lowMHz = 0;
  uint32_t highMHz = 0;
  uint32_t switchMHz = 0;  // 0: a single oscillator
};

// The oscillators ordered and the band switch frequency; nothing when neither
// oscillator can receive the carrier.
inline std::optional<LnbPlan> PlanLnb(int frequencyMHz, int lo1, int lo2) {
  if (!OscillatorUsable(frequencyMHz, lo1) && !OscillatorUsable(frequencyMHz, lo2)) return std::nullopt;
  LnbPlan plan;
  plan.lowMHz = static_cast<uint32_t>(lo1 < lo2 ? lo1 : lo2);
  plan.highMHz = static_cast<uint32_t>(lo1 < lo2 ? lo2 : lo1);
  plan.switchMHz = lo1 == lo2 || lo1 == 0 || lo2 == 0 ? 0 : plan.lowMHz + 1950;
  return plan;
}

// Signal strength as the drivers report it, brought to 0..100: out-of-range
// values are dropped, values in dBm-like units are scaled; one tuner reports
// weak signals 40 too low.
inline int64_t ScaleStrength(int64_t s, bool lowReportingTuner) {
  if (s > 40000 || s < -40000)
    s = 0;
  else if (s < 0 || s > 100)
    s = (4000 - s / 10) / 80;
  if (lowReportingTuner && s >= 1 && s <= 10) s += 40;
  return s;
}

struct DeviceKind {
  int networkKind;
  int deviceType;
};

// Network kind and type bit by the tuner kind of the device information, its
// CI byte and its BDA byte; nothing for an unknown tuner kind.
inline std::optional<DeviceKind> KindOfDeviceInfo(uint32_t tunerKind, uint8_t bdaByte, uint8_t ciByte) {
  struct Row {
    uint32_t tunerKind;
    DeviceKind ci, secondGeneration, firstGeneration;
  };
  static constexpr Row kRows[] = {{1, {31, 2}, {34, 256}, {28, 1}},
                                  {2, {33, 32}, {36, 64}, {30, 8}},
                                  {4, {32, 4}, {35, 128}, {29, 128}},
                                  {8, {38, 32}, {40, 64}, {37, 8}}};
  for (const Row& r : kRows)
    if (r.tunerKind == tunerKind) return ciByte ? r.ci : bdaByte != 255 ? r.secondGeneration : r.firstGeneration;
  return std::nullopt;
}

// The receiver-component text of a tuner's match string, or null when the
// tuner connects to the dump filter directly.
const char* ReceiverTextOf(const std::wstring& tunerMatch);
// Tuners that get no initial tune request when the graph is built.
bool SkipsInitialTune(const std::wstring& tunerMatch);

}  // namespace devices::tuning
