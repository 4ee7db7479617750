/*
 * Builds the lines and controls of each configured sound device and turns their values into text
 * and back. BuildDevices lays out two destinations, then the sources under each, and numbers the
 * controls in that order. The lines refer to their controls by index, while callers find both by
 * id. SaveValues writes the control ids into its text, so LoadValues must be given devices that
 * are already built, and changing the build order changes which control a saved value belongs to.
 */
#include "mixer_model.h"

#include <sstream>

namespace drivers::mixer {

namespace {

// The whole name must match, in upper or lower case: "mic" is a microphone, but "Mic Boost" falls
// through to the general analog type.
DWORD ComponentOf(const std::string& name) {
  if (EqualsNoCase(name, "Line In") || EqualsNoCase(name, "Line")) return MIXERLINE_COMPONENTTYPE_SRC_LINE;
  if (EqualsNoCase(name, "Microphone") || EqualsNoCase(name, "Mic")) return MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
  if (EqualsNoCase(name, "CD Audio") || EqualsNoCase(name, "CD")) return MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
  if (EqualsNoCase(name, "Aux")) return MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY;
  return MIXERLINE_COMPONENTTYPE_SRC_ANALOG;
}

// The line must already have its id and channel count, and must belong to the same device, because
// it stores an index into that device's controls.
void AddControl(Device* d, Line* line, DWORD type, const std::string& name, DWORD items = 0) {
  Control c;
  c.id = static_cast<DWORD>(d->controls.size() + 1);  // id 0 is never a control
  c.type = type;
  c.lineId = line->id;
  c.name = name;
  c.items = items;
  // Only volumes are kept per channel. A mute or a list item has one value for all of them.
  c.channels = type == MIXERCONTROL_CONTROLTYPE_VOLUME ? line->channels : 1;
  if (type == MIXERCONTROL_CONTROLTYPE_VOLUME) c.values.assign(c.channels, kDefaultVolume);
  else if (c.List()) {
    c.values.assign(items, 0);
    // A list starts with its first item selected, in keeping with the rule that exactly one is.
    if (items) c.values[0] = 1;
  } else {
    c.values.assign(1, 0);
  }
  // Taken before the push, so it is the index the new control is about to get.
  line->controls.push_back(d->controls.size());
  d->controls.push_back(std::move(c));
}

}  // namespace

// The pointer is good until lines changes. An id that is not there gives null.
const Line* Device::FindLine(DWORD id) const {
  for (const auto& l : lines)
    if (l.id == id) return &l;
  return nullptr;
}

Control* Device::FindControl(DWORD id) {
  for (auto& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

std::vector<Device> BuildDevices(const std::vector<SoundDevice>& sounds) {
  std::vector<Device> out;
  for (const auto& s : sounds) {
    Device d;
    d.name = s.name;
    const DWORD n = static_cast<DWORD>(s.sources.size());
    const DWORD channels = static_cast<DWORD>(s.channels);
    const char* destNames[2] = {"Speakers", "Recording Control"};
    const DWORD destTypes[2] = {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_DST_WAVEIN};
    const DWORD targets[2] = {MIXERLINE_TARGETTYPE_WAVEOUT, MIXERLINE_TARGETTYPE_WAVEIN};
    for (DWORD dst = 0; dst < 2; ++dst) {
      Line l;
      l.id = kDestinationId | dst;
      l.destination = dst;
      l.component = destTypes[dst];
      l.target = targets[dst];
      l.channels = channels;
      l.connections = n;
      l.name = destNames[dst];
      d.lines.push_back(std::move(l));
    }
    for (DWORD dst = 0; dst < 2; ++dst)
      for (DWORD i = 0; i < n; ++i) {
        Line l;
        // Source number in the upper half, destination in the lower: source 1 under recording is
        // 0x10001.
        l.id = (i << 16) | dst;
        l.destination = dst;
        l.source = i;
        l.isSource = true;
        l.component = ComponentOf(s.sources[i]);
        l.channels = channels;
        l.name = s.sources[i];
        d.lines.push_back(std::move(l));
      }
    // Controls in line order, so ids follow the lines.
    AddControl(&d, &d.lines[0], MIXERCONTROL_CONTROLTYPE_VOLUME, "Master Volume");
    AddControl(&d, &d.lines[0], MIXERCONTROL_CONTROLTYPE_MUTE, "Master Mute");
    AddControl(&d, &d.lines[1], MIXERCONTROL_CONTROLTYPE_MUX, "Recording Source", n);
    AddControl(&d, &d.lines[1], MIXERCONTROL_CONTROLTYPE_VOLUME, "Recording Volume");
    // Ids 1 to 4 are taken by now. With two sources the speaker side gets 5 to 8, a volume and a
    // mute each, and the recording side gets volumes 9 and 10.
    for (size_t i = 2; i < d.lines.size(); ++i) {
      Line* l = &d.lines[i];
      AddControl(&d, l, MIXERCONTROL_CONTROLTYPE_VOLUME, l->name + " Volume");
      if (l->destination == 0) AddControl(&d, l, MIXERCONTROL_CONTROLTYPE_MUTE, l->name + " Mute");
    }
    out.push_back(std::move(d));
  }
  return out;
}

void LoadValues(const std::string& text, std::vector<Device>* devices) {
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Splits at the last bar and looks for the equals sign after it, so a device name may contain
    // both: "A=B|3=500,500" is control 3 of "A=B" with two values.
    const size_t bar = line.rfind('|'), eq = line.find('=', bar == std::string::npos ? 0 : bar);
    if (bar == std::string::npos || eq == std::string::npos) continue;
    const std::string name = line.substr(0, bar);
    const DWORD id = static_cast<DWORD>(std::strtoul(line.substr(bar + 1, eq - bar - 1).c_str(), nullptr, 10));
    std::vector<DWORD> values;
    std::stringstream parts(line.substr(eq + 1));
    std::string part;
    while (std::getline(parts, part, ',')) values.push_back(static_cast<DWORD>(std::strtoul(part.c_str(), nullptr, 10)));
    for (auto& d : *devices) {
      if (d.name != name) continue;
      Control* c = d.FindControl(id);
      // A line for a control that is gone, or with another number of values, such as a stereo
      // volume on a device now mono, is skipped.
      if (!c || c->values.size() != values.size()) continue;
      bool ok = true;
      // One value out of range rejects the whole line, so a control is not left half loaded.
      for (DWORD v : values) ok = ok && v <= c->Maximum();
      if (ok) c->values = values;
    }
  }
}

// Writes one line per control, defaults included, in the form LoadValues reads: a name, a bar, the
// id, an equals sign and the values with commas between them.
std::string SaveValues(const std::vector<Device>& devices) {
  std::string out;
  for (const auto& d : devices)
    for (const auto& c : d.controls) {
      out += d.name + "|" + std::to_string(c.id) + "=";
      for (size_t i = 0; i < c.values.size(); ++i) out += (i ? "," : "") + std::to_string(c.values[i]);
      out += "\n";
    }
  return out;
}

}  // namespace drivers::mixer
