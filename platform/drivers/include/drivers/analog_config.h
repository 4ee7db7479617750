// The analog side of hardware.ini: the installed analog capture devices, the
// analog TV channels and the FM stations on the air. Read from the [Analog ...]
// and [FM ...] sections the digital parser leaves in HardwareConfig::later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/hardware_config.h"

namespace drivers {

// The capture device kinds of the device table's capture rows.
// Cx is row 46, listed by the second PCI card's id.
enum class AnalogKind { UsbHybrid, Rzq41b, Q1, Q2, Pci1, B1, E0, E1, A1, S1, Pci3, Cx };

// One capture kind: its device-table row, type bit and the text its video
// capture device shows in its display name (the row's match string).
struct AnalogKindInfo {
  AnalogKind kind;
  const char* name;   // as written in hardware.ini ("USB hybrid", "PCI-1" ...)
  int row;            // device-table row (36..47)
  int typeBit;        // 4096, 0x10000, 2048, 0x8000 or 512
  const char* match;  // device-path text the row matches (lower case where the table lowers it)
  const char* audio;  // text of its device audio capture in KSCATEGORY_CAPTURE; null when none
};

// The hardware ids the device table keeps as settings, in the lower case of a
// device path.
inline constexpr const char* kUsbHybridVideoId = "usb#vid_1ae7&pid_0236&mi_00";
inline constexpr const char* kUsbHybridAudioId = "usb#vid_1ae7&pid_0236&mi_01";
inline constexpr const char* kPciCard1VideoId = "pci#ven_14f1&dev_8800&subsys_02401ae7&rev_05";
inline constexpr const char* kPciCard1AudioId = "pci#ven_14f1&dev_8801&subsys_02401ae7&rev_05";
inline constexpr const char* kPciCard2VideoId = "pci#ven_14f1&dev_8800&subsys_02461ae7&rev_05";
inline constexpr const char* kPciCard2AudioId = "pci#ven_14f1&dev_8801&subsys_02461ae7&rev_05";
inline constexpr const char* kPciCard3VideoId = "pci#ven_14f1&dev_8800&subsys_02471ae7&rev_05";

// Every kind, in device-table order; FindAnalogKind by hardware.ini name (case-insensitive), null when unknown.
const std::vector<AnalogKindInfo>& AnalogKinds();
const AnalogKindInfo* FindAnalogKind(const std::string& name);
const AnalogKindInfo& InfoOf(AnalogKind kind);

struct AnalogReceiver {
  std::string section;    // "Analog Receiver 1"
  int line = 0;
  std::string name;       // friendly name of the capture device
  AnalogKind kind = AnalogKind::Cx;
  bool fm = true;         // the tuner has FM radio
  std::string svideo;     // what plays on the S-video input; empty: nothing plugged in
  std::string composite;  // what plays on the composite input; empty: nothing plugged in
  std::string lineIn;     // [Sound ...] device whose line input its sound cable goes to; empty: none
};

struct AnalogChannel {
  int line = 0;
  int channel = 0;        // channel number of the tuner's table
  std::string name;       // shown in the picture
  int strength = 80;      // 0..100; below 20 the decoder does not lock
};

struct FmStation {
  int line = 0;
  int64_t frequencyHz = 0;
  std::string name;
  int strength = 80;
};

struct AnalogAir {
  std::vector<AnalogReceiver> receivers;
  std::vector<AnalogChannel> channels;  // every [Analog ...] section's channels, in file order
  std::vector<FmStation> stations;      // every [FM ...] section's stations
};

// The analog air of a parsed configuration. False with *error for the first
// malformed entry (*out is then empty).
bool ParseAnalogAir(const HardwareConfig& config, AnalogAir* out, ConfigError* error);

// Lock window of the FM tuner: a station is found within this distance.
inline constexpr int64_t kFmCaptureHz = 75000;

// What the FM tuner hears tuned to hz: the nearest station within the capture
// window, or null. *offsetHz gets the PLL offset (station minus tuned, in the
// 25 kHz steps of the tuner's PLL, half a step towards the station; 0 when
// closer than 12.5 kHz).
const FmStation* FmStationAt(const AnalogAir& air, int64_t hz, int* offsetHz);
// The channel of that number on the air, or null.
const AnalogChannel* AnalogChannelAt(const AnalogAir& air, int channel);

}  // namespace drivers
