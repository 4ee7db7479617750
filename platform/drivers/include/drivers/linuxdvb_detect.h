// The DVB adapters of the machine and the hardware.ini entries that make them
// receivers of a home.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drivers {

struct DetectedAdapter {
  int adapter = 0;
  int frontend = 0;
  std::string name;              // the front end's name
  std::vector<uint32_t> systems;  // DVBv5 delivery systems
  int row = 0;                   // device-table row of its family; 0: none fits
};

// Front ends 0..3 of adapters 0..maxAdapter-1 that open and answer as DVB
// front ends (a busy one is listed without name and systems, row 0).
std::vector<DetectedAdapter> DetectDvbAdapters(int maxAdapter = 16);

// "[Receiver <n>]" sections (Path=linuxdvb) for the adapters with a row,
// numbered from firstNumber.
std::string HardwareEntriesFor(const std::vector<DetectedAdapter>& adapters, int firstNumber);

}  // namespace drivers
