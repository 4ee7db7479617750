// The mixer devices behind the winmm functions: lines, controls and their
// values, built from hardware.ini and kept in the home's "Mixer.ini".
#pragma once

#include <string>
#include <vector>

#include "drivers/hardware_config.h"
#include "drivers/mixer.h"

namespace drivers::mixer {

constexpr DWORD kDestinationId = 0xFFFF0000;  // | destination index
constexpr DWORD kVolumeMax = 0xFFFF;
constexpr DWORD kDefaultVolume = 0xC000;

struct Control {
  DWORD id = 0;
  DWORD type = 0;
  DWORD lineId = 0;
  std::string name;
  DWORD items = 0;            // list items (0 for the others)
  DWORD channels = 1;         // value channels: 1 for uniform controls
  std::vector<DWORD> values;  // item-major for lists: items x channels
  bool Uniform() const { return type != MIXERCONTROL_CONTROLTYPE_VOLUME || channels == 1; }
  bool List() const { return (type & MIXERCONTROL_CT_CLASS_MASK) == MIXERCONTROL_CT_CLASS_LIST; }
  DWORD Maximum() const { return type == MIXERCONTROL_CONTROLTYPE_VOLUME ? kVolumeMax : 1; }
};

struct Line {
  DWORD id = 0;
  DWORD destination = 0;
  DWORD source = 0;
  bool isSource = false;
  DWORD component = 0;
  DWORD target = MIXERLINE_TARGETTYPE_UNDEFINED;
  DWORD channels = 2;
  DWORD connections = 0;
  std::string name;
  std::vector<size_t> controls;  // indices into Device::controls
};

struct Device {
  std::string name;
  std::vector<Line> lines;  // the two destinations first, then their sources
  std::vector<Control> controls;
  const Line* FindLine(DWORD id) const;
  Control* FindControl(DWORD id);
};

// Devices of a configuration: destination 0 the speakers (volume, mute),
// destination 1 wave-in (a mux of the sources, volume); each source of the
// speakers has volume then mute, each source of wave-in a volume.
std::vector<Device> BuildDevices(const std::vector<SoundDevice>& sounds);
// Values saved earlier (a line per control: "device|id=v,v"); unknown or
// mismatched entries are ignored.
void LoadValues(const std::string& text, std::vector<Device>* devices);
std::string SaveValues(const std::vector<Device>& devices);

}  // namespace drivers::mixer
