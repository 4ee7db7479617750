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
  int error = 0;                 // -EBUSY (another program holds it), -EACCES (no access); 0: opened
};

// Front ends 0..3 of adapters 0..maxAdapter-1 that open and answer as DVB
// front ends; one that is busy or that the user may not open is listed
// without name and systems, row 0, and its error.
std::vector<DetectedAdapter> DetectDvbAdapters(int maxAdapter = 16);

// "[Receiver <n>]" sections (Path=linuxdvb) for the adapters with a row,
// numbered from firstNumber.
std::string HardwareEntriesFor(const std::vector<DetectedAdapter>& adapters, int firstNumber);

struct DetectedEntries {
  std::string added;  // the sections written; empty: every adapter was there already
  int setAside = 0;   // simulated receivers set aside
};

// Writes entries for the adapters the hardware.ini at hostPath lacks
// (replacing the file atomically; a missing file is made). When the home had
// no card yet, its simulated receivers are set aside (their sections made
// comments, which a "#" removed brings back), so the cards are the receivers
// discovery finds and not the fifth and later beside the simulated ones.
// False with *error when the file cannot be read, parsed or written.
bool WriteDetectedEntries(const std::string& hostPath, const std::vector<DetectedAdapter>& adapters,
                          DetectedEntries* out, std::string* error);

}  // namespace drivers
