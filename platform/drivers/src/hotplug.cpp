/*
 * Plugs and unplugs simulated receivers and plays a sleep cycle, telling windows through injected
 * device and power events. A request arrives as text, its receiver number becomes a zero-based
 * index, the receiver's present mark is changed, and one notification goes out per device
 * interface plus one for the whole receiver. The mark is the shared state: a change that finds it
 * already set announces nothing. Functions returning int give -1 for an unknown receiver, 0 for no
 * change, and otherwise the number of notifications that were counted. The control requests are
 * registered during static initialization.
 */
#include "drivers/hotplug.h"

#include <cctype>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "com/guid.h"
#include "bda_identity.h"
#include "drivers/analog_filters.h"
#include "drivers/analog_state.h"
#include "drivers/bda_filters.h"
#include "drivers/receiver_state.h"
#include "dshow/amtvtuner.h"
#include "dshow/uuids.h"
#include "win32/control_request.h"
#include "win32/power.h"

namespace drivers {

namespace {

// "@device:pnp:\\?\...#token#{category}\reference" to its path and class.
bool PathAndClass(const std::wstring& displayName, std::string* path, GUID* cls) {
  // A path such as "\\?\x#token#{category}\reference" is cut at its last '#' and the first
  // backslash after it, which leaves "{category}" for the GUID parser. A name without the prefix,
  // the '#' or that backslash gives false. Characters are narrowed one by one, so the path is
  // expected to be ASCII.
  const std::wstring prefix = L"@device:pnp:";
  if (displayName.compare(0, prefix.size(), prefix) != 0) return false;
  path->clear();
  for (size_t i = prefix.size(); i < displayName.size(); ++i) *path += static_cast<char>(displayName[i]);
  size_t hash = path->rfind('#');
  size_t slash = hash == std::string::npos ? hash : path->find('\\', hash);
  return slash != std::string::npos && com::ParseGuid(path->substr(hash + 1, slash - hash - 1), cls);
}

// Each row's interface, then the receiver's driver interface: its first row's
// path under kReceiverDriverClass (the class a frame watches for removals).
int Announce(UINT event, const std::vector<std::wstring>& displayNames) {
  int told = 0;
  std::string driverPath;
  for (const auto& name : displayNames) {
    std::string path;
    GUID cls;
    // A row whose name does not parse is skipped, and the others are still announced.
    if (!PathAndClass(name, &path, &cls)) continue;
    told += win32::InjectDeviceInterfaceChange(event, cls, path);
    if (driverPath.empty()) {
      // Swaps the category between the braces for the driver class: "...#{category}\reference"
      // becomes "...#{driver class}\reference". GuidToString's letters are lowered first. A filled
      // driverPath keeps later rows from replacing it.
      const size_t open = path.rfind("#{") + 1, close = path.find('}', open);
      std::string cls = com::GuidToString(kReceiverDriverClass);
      for (char& c : cls) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      driverPath = path.substr(0, open) + cls + path.substr(close + 1);
    }
  }
  if (!driverPath.empty()) told += win32::InjectDeviceInterfaceChange(event, kReceiverDriverClass, driverPath);
  return told;
}

std::vector<std::wstring> DigitalNames(int index) {
  std::vector<std::wstring> names;
  for (const auto& r : BdaRowsOf(index)) names.push_back(r.displayName);
  return names;
}

// The mark changes in one step, so two finders of one change announce it once.
int ChangeDigital(int index, bool present, bool byCard, bool beside) {
  auto state = ReceiverState::Of(index);
  if (!state) return -1;
  // ExchangePresent hands back the former mark, so a result equal to the new one means somebody
  // else already made this change.
  if (state->ExchangePresent(present, byCard) == present) return 0;
  const UINT event = present ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
  std::vector<std::wstring> names = DigitalNames(index);
  if (!beside) return Announce(event, names);
  // The thread owns the event and the names, so it needs nothing from the caller, who does not
  // wait for delivery. The count is not known yet; 1 just says that the mark changed.
  std::thread([event, names = std::move(names)] { Announce(event, names); }).detach();
  return 1;
}

// One receiver can have rows in several of these categories, and each row becomes a notification
// of its own.
std::vector<std::wstring> AnalogNames(int index) {
  std::vector<std::wstring> names;
  for (const GUID& category : {CLSID_VideoInputDeviceCategory, AM_KSCATEGORY_CROSSBAR, AM_KSCATEGORY_TVTUNER,
                               AM_KSCATEGORY_TVAUDIO, AM_KSCATEGORY_CAPTURE})
    for (const auto& r : AnalogDeviceRows(category))
      if (r.receiver == index) names.push_back(r.displayName);
  return names;
}

// The rows are read while the receiver is listed: before it goes, after it comes.
template <class State, class Names>
int Change(std::shared_ptr<State> state, bool present, Names names) {
  if (!state) return -1;
  if (state->Present() == present) return 0;
  std::vector<std::wstring> paths;
  if (!present) paths = names(state->Index());
  state->SetPresent(present);
  if (present) paths = names(state->Index());
  return Announce(present ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, paths);
}

}  // namespace

int RemoveReceiver(int index) { return ChangeDigital(index, false, false, false); }
int PlugReceiver(int index) { return ChangeDigital(index, true, false, false); }
// The card side reports here: byCard is set and the announcement runs on its own thread. True goes
// to the caller whose report changed the mark; an unknown index or a repeated report gives false.
bool ReportReceiverGone(int index) { return ChangeDigital(index, false, true, true) > 0; }
bool ReportReceiverBack(int index) { return ChangeDigital(index, true, false, true) > 0; }
int RemoveAnalogReceiver(int index) { return Change(AnalogState::Of(index), false, AnalogNames); }
int PlugAnalogReceiver(int index) { return Change(AnalogState::Of(index), true, AnalogNames); }

bool SimulateSleep() {
  // Windows are asked first and may refuse. A refusal is followed by PBT_APMQUERYSUSPENDFAILED, so
  // those that had already prepared can undo it, and no suspend is sent.
  if (!win32::BroadcastPowerEvent(PBT_APMQUERYSUSPEND)) {
    win32::BroadcastPowerEvent(PBT_APMQUERYSUSPENDFAILED);
    return false;
  }
  win32::BroadcastPowerEvent(PBT_APMSUSPEND);
  win32::BroadcastPowerEvent(PBT_APMRESUMESUSPEND);
  win32::BroadcastPowerEvent(PBT_APMRESUMEAUTOMATIC);
  return true;
}

namespace {

// "N" as hardware.ini numbers its receivers (from 1) to the drivers' index; -1 when not a number.
int ReceiverIndex(const std::string& arg) {
  // Four digits at most keep the sum far from overflow. "12" gives 11, while "0" gives -1 and is
  // refused like text.
  if (arg.empty() || arg.size() > 4) return -1;
  int n = 0;
  for (char c : arg) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n - 1;
}

// Builds one handler for both directions; plug only chooses the wording, and change does the work.
win32::ControlHandler Hotplug(std::function<int(int)> change, std::string section, bool plug) {
  return [change, section, plug](const std::string& arg) {
    int index = ReceiverIndex(arg);
    std::string name = "[" + section + " " + arg + "]";
    if (index < 0) return win32::ControlAnswer{false, "not a receiver number: \"" + arg + "\""};
    int told = change(index);
    if (told < 0) return win32::ControlAnswer{false, "no " + name + " in hardware.ini"};
    if (told == 0) return win32::ControlAnswer{true, name + (plug ? " was already plugged" : " was already unplugged")};
    return win32::ControlAnswer{true, name + (plug ? " plugged, " : " unplugged, ") + std::to_string(told) +
                                          (told == 1 ? " device notification sent" : " device notifications sent")};
  };
}

win32::ControlAnswer Sleep(const std::string& arg) {
  if (!arg.empty()) return {false, "sleep takes no argument"};
  if (!SimulateSleep()) return {false, "a window refused the sleep"};
  return {true, "slept and woke up"};
}

// The initializer exists for its side effect: it registers the five requests when the program's
// static objects are set up.
[[maybe_unused]] const bool g_registered = [] {
  win32::RegisterControlRequest("unplug", Hotplug(RemoveReceiver, "Receiver", false));
  win32::RegisterControlRequest("plug", Hotplug(PlugReceiver, "Receiver", true));
  win32::RegisterControlRequest("unplug-analog", Hotplug(RemoveAnalogReceiver, "Analog Receiver", false));
  win32::RegisterControlRequest("plug-analog", Hotplug(PlugAnalogReceiver, "Analog Receiver", true));
  win32::RegisterControlRequest("sleep", Sleep);
  return true;
}();

}  // namespace

}  // namespace drivers

// Linked into every program of the drivers (see CMakeLists), so each answers the control requests.
extern "C" void sarn_drivers_hotplug_controls() {}
