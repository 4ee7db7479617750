// The simulated hardware of a home folder, read from its "hardware.ini": the
// installed receivers, the air they receive and the multiplexes on the air.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "drivers/ci_script.h"
#include "drivers/ini_document.h"
#include "drivers/ts_description.h"

namespace drivers {

// One row of the device layer's built-in device table, as far as the driver
// side needs it to classify a receiver.
struct DeviceRow {
  int row;              // 1-based row number
  const char* match;    // string discovery looks for in the device path
  char table;           // 'A' tuners, 'B' capture, 'C' second front ends
  int networkKind;
  int deviceType;       // type bit
};

// The digital rows (tables A and C); null for another number.
const DeviceRow* FindDeviceRow(int row);
// Family of a network kind and type bit; nullopt for analog or unknown ones.
std::optional<Family> FamilyOfDevice(int networkKind, int deviceType);

struct FrontEnd {
  Family family = Family::Terrestrial;
  int networkKind = 0;
  int row = 0;  // device-table row of a second front end's devices (34 or 35); 0: the one that pairs with the receiver's row
};

struct Receiver {
  std::string section;     // "Receiver 1"
  int line = 0;
  std::string name;        // friendly name of the device rows
  std::string match;       // device-table string placed in the device path
  int row = 0;             // device-table row it was given by, 0 = by Match only
  int networkKind = 0;
  int deviceType = 0;
  bool bda = true;         // BDA tuner filter with command channel; false: "DVB Source" only
  bool commandChannel = true;  // false: another maker's BDA tuner, its input pin offers no private commands
  // Path=linuxdvb: a DVB adapter of the machine behind the BDA filters
  // (adapter<dvbAdapter>/frontend<dvbFrontend>); -1: a simulated receiver.
  int dvbAdapter = -1;
  int dvbFrontend = 0;
  bool ciSlot = false;
  std::string ciModule;    // name of the [CI ...] section of the module in the slot; empty: the slot is empty
  int tunerInputs = 1;
  std::vector<FrontEnd> frontEnds;  // first = the one in use at start
  // Networks each tuner input reaches, by section name; empty: every network
  // of the front end's family.
  std::vector<std::vector<std::string>> inputNetworks;
};

struct StreamSource {
  std::string file;       // home-relative path of a transport stream, or
  std::string multiplex;  // name of a [Multiplex ...] section the generator makes
  bool tables = true;     // false: a service collection on it never completes (Tables=never)
};

struct Carrier {
  int line = 0;
  int64_t frequencyKHz = 0;  // RF frequency (satellite too)
  int bandwidthMHz = 8;      // terrestrial
  int symbolRateKsps = 0;    // cable, satellite
  int qam = 64;              // terrestrial and cable constellation size
  Polarisation polarisation = Polarisation::Horizontal;
  bool dvbS2 = false;
  int pskOrder = 4;
  int strength = 80;         // 0..100
  int quality = 90;          // 0..100
  StreamSource stream;
};

struct Lnb {
  int lowMHz = 9750;
  int highMHz = 10600;
  int switchMHz = 11700;  // 0: single oscillator (lowMHz)
};

struct Network {
  std::string section;  // "Satellite Sarno 19.2E"
  std::string name;     // the part after the kind
  int line = 0;
  Family family = Family::Terrestrial;
  uint16_t networkId = 1;
  std::string networkName;
  int toleranceKHz = 0;   // how far a tuning request may miss a carrier
  // Satellite only.
  int orbitalPositionTenths = 0;  // east positive
  int diseqcPort = 0;             // 0 direct, 1..4 A..D of a DiSEqC 1.0 switch
  int toneBurst = 0;              // 0 none, 1 A, 2 B
  int toneSwitch = 0;             // behind a 22 kHz tone switch: 0 none, 1 seen while the tone is off, 2 on
  bool positioner = false;        // behind a motorised dish: seen only when pointed at it
  double siteLongitude = 7.0;     // the dish's site (degrees, east and north positive): the motor angles
  double siteLatitude = 51.0;
  Lnb lnb;
  std::vector<Carrier> carriers;
};

// A sound card's mixer device ([Sound Name]).
struct SoundDevice {
  std::string section;  // "Sound Sarno Audio"
  std::string name;     // the product name: the part after the kind
  int line = 0;
  std::vector<std::string> sources;  // source lines of its playback and recording destinations
  int channels = 2;                  // of every line and control: 1 or 2
  bool waveOut = true;               // counts in waveOutGetNumDevs
  bool midiOut = true;               // counts in midiOutGetNumDevs
};

struct HardwareConfig {
  std::vector<Receiver> receivers;
  std::vector<Network> networks;
  std::map<std::string, MuxDescription> multiplexes;  // by name, as written
  std::vector<SoundDevice> sounds;  // mixer devices, in order
  std::vector<CiScript> ciModules;  // [CI Name] sections
  std::vector<IniSection> later;  // [Analog ...] and [FM ...], read by the analog side

  // Network by section name (case-insensitive), or null.
  const Network* FindNetwork(const std::string& section) const;
  // CI module of a name (case-insensitive), or null.
  const CiScript* FindCiModule(const std::string& name) const;
  // Multiplex of a name (case-insensitive), or null.
  const MuxDescription* FindMultiplex(const std::string& name) const;
};

// Parses the text of a hardware.ini. False with *error naming file, line and
// key for the first malformed entry (the analog sections' included); *out is
// then empty.
bool ParseHardwareConfig(const std::string& text, const std::string& fileName,
                         HardwareConfig* out, ConfigError* error);

// Reads and parses a file (fileName in messages is its path).
bool LoadHardwareConfig(const std::string& hostPath, HardwareConfig* out, ConfigError* error);

// Host path of the hardware.ini of the current home folder.
std::string HardwareConfigPath();

}  // namespace drivers
