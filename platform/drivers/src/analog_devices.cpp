// The device rows of the installed analog receivers, handed to the system
// device enumerator: video capture, crossbar, TV tuner, TV audio, the device
// audio capture (KSCATEGORY_CAPTURE); in the wave-in category the sound cards'
// line inputs, the second PCI card's audio function and the USB hybrid's sound;
// the USB hybrid's sound again in the USB audio category.
#include <cstdio>

#include "analog_pins.h"
#include "drivers/analog_state.h"
#include "drivers/receiver_state.h"
#include "dshow/devenum.h"
#include "dshow/uuids.h"

namespace drivers {

namespace {

enum class Role { Video, Crossbar, Tuner, TvAudio, Audio, WaveIn, UsbAudio };

constexpr const char* kVideoCategory = "{860bb310-5d01-11d0-bd3b-00a0c911ce86}";
constexpr const char* kCaptureCategory = "{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
constexpr const char* kCrossbarCategory = "{a799a801-a46d-11d0-a18c-00a02401dcd4}";
constexpr const char* kTunerCategory = "{a799a800-a46d-11d0-a18c-00a02401dcd4}";
constexpr const char* kTvAudioCategory = "{a799a802-a46d-11d0-a18c-00a02401dcd4}";
constexpr const char* kWaveInPrefix = "@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\";
// The USB hybrid's sound: its wave-in name, and its audio interface class in
// kUsbAudioCategory, where it is listed with "USB" in its name.
constexpr const char* kUsbHybridWaveIn = "DTV-DVB Q41A Audio";
constexpr const char* kUsbAudioInterface = "{a7c7a5b0-5af3-11d1-9ced-00a024bf0407}";
DEFINE_GUID(kUsbAudioCategory, 0xFBF6F530, 0x07B9, 0x11D2, 0xA7, 0x1E, 0x00, 0x00, 0xF8, 0x00, 0x47, 0x88);

// Kinds whose crossbar, tuner and TV audio the device layer finds by hand know
// them by the reference GUID of each one's device path, not by the match string.
const char* ChainReference(AnalogKind kind, Role role) {
  static const char* const kRefs[4][3] = {
      {"{ef81cb4f-885e-462b-872a-84381083ce00}", "{875ddb77-1ef2-4038-9b6d-624c76868200}",
       "{9c9c604c-a525-40aa-8c51-f9daed528300}"},
      {"{ef81cb4f-885e-462b-872a-84381083ce01}", "{875ddb77-1ef2-4038-9b6d-624c76868201}",
       "{9c9c604c-a525-40aa-8c51-f9daed528301}"},
      {"{05aa52c8-2f7f-42a8-a5a2-c46ef655e952}", "{4297e173-30a3-4d86-9bc0-b604f3e0e18e}",
       "{15337452-4410-4320-aa2f-f8050fd3882e}"},
      {"{669179de-ddf9-49dd-944d-21f1b78f9816}", "{8fd76998-eb5f-49c4-8724-f53aa50f706d}",
       "{d0c04ea2-21e9-4007-a531-f0fb398525a9}"},
  };
  const int row = kind == AnalogKind::E0 ? 0 : kind == AnalogKind::E1 ? 1 : kind == AnalogKind::Q1 ? 2
                : kind == AnalogKind::Q2 ? 3 : -1;
  const int col = role == Role::Crossbar ? 0 : role == Role::Tuner ? 1 : role == Role::TvAudio ? 2 : -1;
  return row < 0 || col < 0 ? nullptr : kRefs[row][col];
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

bool IsHardwareId(const char* match) { return match[0] != '{' && std::string(match).find('#') != std::string::npos; }

// A reference string for a path: a 33-character GUID prefix gets its last digits.
std::string Reference(const std::string& match) {
  if (match.size() == 33 && match[0] == '{') return match + "0001}";
  return match;
}

// "\\?\<bus path>#<token>#<category>\<reference>": the match string sits in the bus
// path (hardware ids) or in the reference (GUID strings).
// A chain reference replaces the match string's part.
std::string DevicePath(const AnalogKindInfo& k, int index, const char* category, const char* match,
                       const char* chainRef = nullptr) {
  char token[32], bus[96];
  std::snprintf(token, sizeof token, "6&%08x&0&%04d", 0x3c41a700u + static_cast<unsigned>(index), index);
  if (IsHardwareId(match)) return std::string("\\\\?\\") + match + "#" + token + "#" + category + "\\global";
  std::snprintf(bus, sizeof bus, "pci#ven_1ae7&dev_%04x&subsys_%04x1ae7&rev_01", 0x0200 + k.row, 0x0200 + k.row);
  std::string ref = chainRef ? std::string(chainRef)
                    : k.kind == AnalogKind::Rzq41b ? std::string("rzq41b capture") : Reference(match);
  return std::string("\\\\?\\") + bus + "#" + token + "#" + category + "\\" + ref;
}

std::vector<AnalogDeviceRow> Rows(Role role) {
  std::vector<AnalogDeviceRow> rows;
  if (role == Role::WaveIn) {
    if (auto hw = InstalledHardware()) {
      for (const auto& d : hw->sounds) {
        AnalogDeviceRow row;
        row.receiver = -1;
        row.sound = d.name;
        // The mixer's device name (31 characters at most), so the two can be matched.
        const std::string name = d.name.substr(0, 31);
        row.displayName = Wide(std::string(kWaveInPrefix) + name);
        row.friendlyName = Wide(name);
        rows.push_back(std::move(row));
      }
    }
  }
  auto air = AnalogState::Air();
  for (size_t i = 0; i < air->receivers.size(); ++i) {
    const AnalogReceiver& r = air->receivers[i];
    const AnalogKindInfo& k = InfoOf(r.kind);
    const int index = static_cast<int>(i);
    if (auto state = AnalogState::Of(index); state && !state->Present()) continue;  // unplugged
    AnalogDeviceRow row;
    row.receiver = index;
    std::string path;
    switch (role) {
      case Role::Video:
        path = DevicePath(k, index, kVideoCategory, k.match);
        row.friendlyName = Wide(r.kind == AnalogKind::Rzq41b ? std::string(k.match) : r.name);
        break;
      case Role::Crossbar:
        path = DevicePath(k, index, kCrossbarCategory, k.match, ChainReference(r.kind, role));
        row.friendlyName = Wide(r.name + " Crossbar");
        break;
      case Role::Tuner:
        if (r.kind == AnalogKind::Pci3) continue;  // a capture card without a tuner
        path = DevicePath(k, index, kTunerCategory, k.match, ChainReference(r.kind, role));
        row.friendlyName = Wide(r.name + " TV Tuner");
        break;
      case Role::TvAudio:
        if (r.kind == AnalogKind::Pci3) continue;
        path = DevicePath(k, index, kTvAudioCategory, k.match, ChainReference(r.kind, role));
        row.friendlyName = Wide(r.name + " TV Audio");
        break;
      case Role::Audio:
        if (!k.audio) continue;
        path = DevicePath(k, index, kCaptureCategory, k.audio);
        row.friendlyName = Wide(r.name + " Audio Capture");
        break;
      case Role::WaveIn:
        if (r.kind == AnalogKind::Cx) {
          row.displayName = Wide(std::string(kWaveInPrefix) + k.audio);
          row.friendlyName = Wide(r.name + " Audio Capture");
        } else if (r.kind == AnalogKind::UsbHybrid) {
          row.displayName = Wide(std::string(kWaveInPrefix) + kUsbHybridWaveIn);
          row.friendlyName = Wide(kUsbHybridWaveIn);
        } else {
          continue;
        }
        rows.push_back(std::move(row));
        continue;
      case Role::UsbAudio:
        if (r.kind != AnalogKind::UsbHybrid) continue;
        path = DevicePath(k, index, kUsbAudioInterface, k.audio);
        row.friendlyName = Wide(r.name + " USB Audio");
        break;
    }
    row.displayName = Wide("@device:pnp:" + path);
    rows.push_back(std::move(row));
  }
  return rows;
}

Role RoleOf(REFCLSID category, bool* known) {
  *known = true;
  if (category == CLSID_VideoInputDeviceCategory) return Role::Video;
  if (category == AM_KSCATEGORY_CROSSBAR) return Role::Crossbar;
  if (category == AM_KSCATEGORY_TVTUNER) return Role::Tuner;
  if (category == AM_KSCATEGORY_TVAUDIO) return Role::TvAudio;
  if (category == AM_KSCATEGORY_CAPTURE) return Role::Audio;
  if (category == CLSID_AudioInputDeviceCategory) return Role::WaveIn;
  if (category == kUsbAudioCategory) return Role::UsbAudio;
  *known = false;
  return Role::Video;
}

std::vector<dshow::DeviceEntry> Entries(Role role) {
  std::vector<dshow::DeviceEntry> out;
  for (auto& row : Rows(role)) {
    dshow::DeviceEntry e;
    e.displayName = row.displayName;
    e.friendlyName = row.friendlyName;
    if (role != Role::WaveIn) e.devicePath = row.displayName.substr(12);  // without "@device:pnp:"
    e.clsid = CLSID_Proxy;
    const int receiver = row.receiver;
    switch (role) {
      case Role::Video:
        e.bind = [receiver](REFIID riid, void** ppv) { return CreateAnalogCaptureFilter(receiver, riid, ppv); };
        break;
      case Role::Crossbar:
        e.bind = [receiver](REFIID riid, void** ppv) { return CreateAnalogCrossbarFilter(receiver, riid, ppv); };
        break;
      case Role::Tuner:
        e.bind = [receiver](REFIID riid, void** ppv) { return CreateAnalogTunerFilter(receiver, riid, ppv); };
        break;
      case Role::TvAudio:
        e.bind = [receiver](REFIID riid, void** ppv) { return CreateAnalogTvAudioFilter(receiver, riid, ppv); };
        break;
      case Role::Audio:
      case Role::WaveIn:
      case Role::UsbAudio:
        if (receiver < 0) {
          const std::string sound = row.sound;
          e.bind = [sound](REFIID riid, void** ppv) { return CreateLineInCaptureFilter(sound, riid, ppv); };
        } else {
          e.bind = [receiver](REFIID riid, void** ppv) { return CreateAnalogAudioCaptureFilter(receiver, riid, ppv); };
        }
        break;
    }
    out.push_back(std::move(e));
  }
  return out;
}

struct Sources {
  Sources() {
    for (Role role :
         {Role::Video, Role::Crossbar, Role::Tuner, Role::TvAudio, Role::Audio, Role::WaveIn, Role::UsbAudio}) {
      const GUID& category = role == Role::Video      ? CLSID_VideoInputDeviceCategory
                             : role == Role::Crossbar ? AM_KSCATEGORY_CROSSBAR
                             : role == Role::Tuner    ? AM_KSCATEGORY_TVTUNER
                             : role == Role::TvAudio  ? AM_KSCATEGORY_TVAUDIO
                             : role == Role::Audio    ? AM_KSCATEGORY_CAPTURE
                             : role == Role::WaveIn   ? CLSID_AudioInputDeviceCategory
                                                      : kUsbAudioCategory;
      dshow::AddDeviceSource(category, [role] { return Entries(role); });
    }
  }
} g_sources;

}  // namespace

std::vector<AnalogDeviceRow> AnalogDeviceRows(REFCLSID category) {
  bool known = false;
  Role role = RoleOf(category, &known);
  return known ? Rows(role) : std::vector<AnalogDeviceRow>{};
}

}  // namespace drivers

// Pulled into every program that links the drivers (see CMakeLists).
extern "C" void sarn_drivers_analog_devices() {}
