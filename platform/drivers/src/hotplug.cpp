#include "drivers/hotplug.h"

#include <string>
#include <vector>

#include "com/guid.h"
#include "drivers/analog_filters.h"
#include "drivers/analog_state.h"
#include "drivers/bda_filters.h"
#include "drivers/receiver_state.h"
#include "dshow/amtvtuner.h"
#include "dshow/uuids.h"
#include "win32/power.h"

namespace drivers {

namespace {

// "@device:pnp:\\?\...#token#{category}\reference" to its path and class.
bool PathAndClass(const std::wstring& displayName, std::string* path, GUID* cls) {
  const std::wstring prefix = L"@device:pnp:";
  if (displayName.compare(0, prefix.size(), prefix) != 0) return false;
  path->clear();
  for (size_t i = prefix.size(); i < displayName.size(); ++i) *path += static_cast<char>(displayName[i]);
  size_t hash = path->rfind('#');
  size_t slash = hash == std::string::npos ? hash : path->find('\\', hash);
  return slash != std::string::npos && com::ParseGuid(path->substr(hash + 1, slash - hash - 1), cls);
}

int Announce(const std::vector<std::wstring>& displayNames) {
  int told = 0;
  for (const auto& name : displayNames) {
    std::string path;
    GUID cls;
    if (PathAndClass(name, &path, &cls)) told += win32::InjectDeviceInterfaceChange(DBT_DEVICEREMOVECOMPLETE, cls, path);
  }
  return told;
}

}  // namespace

int RemoveReceiver(int index) {
  auto state = ReceiverState::Of(index);
  if (!state) return -1;
  state->SetPresent(false);
  std::vector<std::wstring> names;
  for (const auto& rows : {BdaTunerRows(), BdaReceiverRows()})
    for (const auto& r : rows)
      if (r.receiver == index) names.push_back(r.displayName);
  return Announce(names);
}

int RemoveAnalogReceiver(int index) {
  if (!AnalogState::Of(index)) return -1;
  std::vector<std::wstring> names;
  for (const GUID& category : {CLSID_VideoInputDeviceCategory, AM_KSCATEGORY_CROSSBAR, AM_KSCATEGORY_TVTUNER,
                               AM_KSCATEGORY_TVAUDIO, AM_KSCATEGORY_CAPTURE})
    for (const auto& r : AnalogDeviceRows(category))
      if (r.receiver == index) names.push_back(r.displayName);
  return Announce(names);
}

bool SimulateSleep() {
  if (!win32::BroadcastPowerEvent(PBT_APMQUERYSUSPEND)) {
    win32::BroadcastPowerEvent(PBT_APMQUERYSUSPENDFAILED);
    return false;
  }
  win32::BroadcastPowerEvent(PBT_APMSUSPEND);
  win32::BroadcastPowerEvent(PBT_APMRESUMESUSPEND);
  win32::BroadcastPowerEvent(PBT_APMRESUMEAUTOMATIC);
  return true;
}

}  // namespace drivers
