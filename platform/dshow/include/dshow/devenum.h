// The system device enumerator (CLSID_SystemDeviceEnum): the devices of a
// category come from the sources the layer's drivers add, then from the
// filters registered in that category.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "com/moniker.h"
#include "dshow/strmif.h"

namespace dshow {

// One device of a category as its moniker shows it.
struct DeviceEntry {
  std::wstring displayName;   // "@device:pnp:\\?\..." — what GetDisplayName answers
  std::wstring friendlyName;  // property "FriendlyName"
  std::wstring devicePath;    // property "DevicePath"; none when empty
  CLSID clsid = GUID_NULL;    // property "CLSID" (braced text); none when GUID_NULL
  com::BindFn bind;           // BindToObject
};

// The devices of a category a source offers now, in enumeration order.
typedef std::function<std::vector<DeviceEntry>()> DeviceSource;

// Adds a source for a category (sources of one category list in the order
// they were added); answers an id for RemoveDeviceSource.
SARN_API int AddDeviceSource(REFCLSID category, DeviceSource source);
// Removes a source; false for an unknown id.
SARN_API bool RemoveDeviceSource(int id);
// Every device of a category: the sources' devices, then the registered filters.
SARN_API std::vector<DeviceEntry> CategoryDevices(REFCLSID category);

}  // namespace dshow
