// SetupAPI rows: the installed receivers as MEDIA-class devices, and a few
// devices of other classes that a walk over all classes must skip.
#include "drivers/setupapi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "bda_identity.h"
#include "drivers/receiver_state.h"
#include "win32/registry.h"

namespace {

DEFINE_GUID(kDisplayClass, 0x4D36E968, 0xE325, 0x11CE, 0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18);
DEFINE_GUID(kUsbClass, 0x36FC9E60, 0xC465, 0x11CF, 0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00);

// AllRows fills this by position, so the order of the fields matters. An empty string means that
// the device lacks the property, which the property query reports as ERROR_INVALID_DATA.
struct DeviceRowData {
  GUID classGuid;
  std::string className;
  std::string description;
  std::string manufacturer;
  std::string hardwareId;
  std::string instanceId;
  std::string location;
  std::string driver;
  int uiNumber = -1;  // -1: the row has none
  int bus = 0;
};

// Handles are plain numbers used as map keys, not pointers. The counter only moves forward, so a
// destroyed handle is not given out again and a late use of it fails the lookup.
struct Lists {
  std::mutex lock;
  uintptr_t next = 0x5E70000;
  std::map<uintptr_t, std::vector<DeviceRowData>> open;
};

// Allocated once and not deleted, so the lists and their mutex stay usable while other static
// objects are destroyed at exit.
Lists& Open() {
  static Lists* l = new Lists;
  return *l;
}

// The two fixed rows come first, then one row for each receiver that is plugged in. The rows are
// made afresh on each call, so a set opened earlier doesn't notice later plugging.
std::vector<DeviceRowData> AllRows() {
  std::vector<DeviceRowData> rows;
  rows.push_back({kDisplayClass, "Display", "Standard VGA Graphics Adapter", "(Standard display types)",
                  "PCI\\VEN_1234&DEV_1111", "PCI\\VEN_1234&DEV_1111&SUBSYS_00000000&REV_02\\3&13C0B0C5&0&10",
                  "PCI bus 0, device 2, function 0", "{4d36e968-e325-11ce-bfc1-08002be10318}\\0000", -1, 0});
  rows.push_back({kUsbClass, "USB", "USB Root Hub", "(Standard USB Host Controller)", "USB\\ROOT_HUB20",
                  "USB\\ROOT_HUB20\\4&2A1F0C3&0", "", "{36fc9e60-c465-11cf-8056-444553540000}\\0003", -1, 0});
  auto cfg = drivers::InstalledHardware();
  if (!cfg) return rows;
  for (size_t i = 0; i < cfg->receivers.size(); ++i) {
    const auto& r = cfg->receivers[i];
    if (!drivers::Plugged(static_cast<int>(i))) continue;
    drivers::ReceiverIdentity id = drivers::IdentityOf(r, static_cast<int>(i));
    char driver[64];
    // The number follows the receiver's place in the configuration, not its row. With receiver 0
    // unplugged, receiver 1 still gets \0002.
    std::snprintf(driver, sizeof driver, "{4d36e96c-e325-11ce-bfc1-08002be10318}\\%04zu", i + 1);
    rows.push_back({drivers::GUID_DEVCLASS_MEDIA, "MEDIA", r.name, "Sarno", id.hardwareId, id.instanceId,
                    id.location, driver, id.uiNumber, id.bus});
  }
  return rows;
}

// DevInst is the row index that SetupDiEnumDeviceInfo stored. The row is copied into the caller's
// vector under the lock, so the returned pointer stays good after another thread destroys the set,
// for as long as that vector lives unchanged.
const DeviceRowData* Find(HDEVINFO set, PSP_DEVINFO_DATA data, std::vector<DeviceRowData>* copy) {
  Lists& l = Open();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.open.find(reinterpret_cast<uintptr_t>(set));
  if (it == l.open.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->DevInst >= it->second.size()) {
    // A wrong cbSize is told apart from a null pointer or a row index past the end.
    SetLastError(data && data->cbSize != sizeof(SP_DEVINFO_DATA) ? ERROR_INVALID_USER_BUFFER : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  copy->assign(1, it->second[data->DevInst]);
  return &copy->front();
}

// Type and length are written before the buffer is checked. A caller can therefore pass a null
// buffer, read the needed size from required and call again; "MEDIA" asks for 6 bytes, with its
// NUL.
BOOL Answer(const void* value, DWORD length, DWORD type, PDWORD regType, PBYTE buffer, DWORD size, PDWORD required) {
  if (regType) *regType = type;
  if (required) *required = length;
  if (!buffer || size < length) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, value, length);
  return TRUE;
}

}  // namespace

// Takes a snapshot of the matching rows and returns its handle, which lives until
// SetupDiDestroyDeviceInfoList. The enumerator and window arguments are ignored, and
// DIGCF_ALLCLASSES is the one flag that is read. When nothing matches, the handle is still valid
// and the first enumeration call reports the end.
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR, HWND, DWORD flags) {
  if (!classGuid && !(flags & DIGCF_ALLCLASSES)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<DeviceRowData> rows;
  // The rows are gathered before the list lock is taken, so the hardware lookups run without it.
  // The flag is tested first because classGuid may be null when it is set.
  for (auto& r : AllRows())
    if ((flags & DIGCF_ALLCLASSES) || r.classGuid == *classGuid) rows.push_back(std::move(r));
  Lists& l = Open();
  std::lock_guard<std::mutex> g(l.lock);
  uintptr_t h = l.next;
  l.next += 4;
  l.open.emplace(h, std::move(rows));
  return reinterpret_cast<HDEVINFO>(h);
}

HDEVINFO SetupDiGetClassDevs(const GUID* c, PCSTR e, HWND p, DWORD f) { return SetupDiGetClassDevsA(c, e, p, f); }

// Callers count index up from 0 until ERROR_NO_MORE_ITEMS, with cbSize filled in beforehand. The
// DevInst stored here is what the property and instance id calls need to find the row again, so it
// is meaningful only with the same set.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) {
  Lists& l = Open();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.open.find(reinterpret_cast<uintptr_t>(set));
  if (it == l.open.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (index >= it->second.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  data->ClassGuid = it->second[index].classGuid;
  data->DevInst = index;
  data->Reserved = 0;
  return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property, PDWORD regType,
                                       PBYTE buffer, DWORD size, PDWORD required) {
  // Holds the row that the pointer below refers to, so it has to live until the function returns.
  std::vector<DeviceRowData> copy;
  const DeviceRowData* row = Find(set, data, &copy);
  if (!row) return FALSE;
  // The USB hub has no location, for example, so that query fails with ERROR_INVALID_DATA instead
  // of giving an empty string.
  auto text = [&](const std::string& s) {
    if (s.empty()) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    return Answer(s.c_str(), static_cast<DWORD>(s.size() + 1), REG_SZ, regType, buffer, size, required);
  };
  // A negative value means that there is none. Bus 0 is a real answer.
  auto number = [&](int v) {
    if (v < 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    DWORD d = static_cast<DWORD>(v);
    return Answer(&d, sizeof d, REG_DWORD, regType, buffer, size, required);
  };
  switch (property) {
    case SPDRP_DEVICEDESC:
    case SPDRP_FRIENDLYNAME: return text(row->description);
    case SPDRP_HARDWAREID: {
      // The terminator of c_str() serves as the second NUL, hence size() + 1 below: a 14-character
      // id takes 16 bytes.
      std::string multi = row->hardwareId + std::string(1, '\0');  // REG_MULTI_SZ: one id and the final NUL
      return Answer(multi.c_str(), static_cast<DWORD>(multi.size() + 1), REG_MULTI_SZ, regType, buffer, size, required);
    }
    case SPDRP_CLASS: return text(row->className);
    case SPDRP_CLASSGUID: {
      std::string g = com::GuidToString(row->classGuid);
      // Gives the GUID the same letter case as the ones in the driver values. The cast keeps a
      // negative char away from tolower, where it would be undefined.
      for (char& c : g) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text(g);
    }
    case SPDRP_DRIVER: return text(row->driver);
    case SPDRP_MFG: return text(row->manufacturer);
    case SPDRP_LOCATION_INFORMATION: return text(row->location);
    case SPDRP_UI_NUMBER: return number(row->uiNumber);
    case SPDRP_BUSNUMBER: return number(row->bus);
    default:
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
  }
}

BOOL SetupDiGetDeviceRegistryProperty(HDEVINFO s, PSP_DEVINFO_DATA d, DWORD p, PDWORD t, PBYTE b, DWORD n, PDWORD r) {
  return SetupDiGetDeviceRegistryPropertyA(s, d, p, t, b, n, r);
}

// Follows the same two-call pattern as the property query: required is set, counting the NUL, even
// when the buffer is missing or too small.
BOOL SetupDiGetDeviceInstanceIdA(HDEVINFO set, PSP_DEVINFO_DATA data, PSTR id, DWORD size, PDWORD required) {
  std::vector<DeviceRowData> copy;
  const DeviceRowData* row = Find(set, data, &copy);
  if (!row) return FALSE;
  const DWORD need = static_cast<DWORD>(row->instanceId.size() + 1);
  if (required) *required = need;
  if (!id || size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(id, row->instanceId.c_str(), need);
  return TRUE;
}

BOOL SetupDiGetDeviceInstanceId(HDEVINFO s, PSP_DEVINFO_DATA d, PSTR i, DWORD n, PDWORD r) {
  return SetupDiGetDeviceInstanceIdA(s, d, i, n, r);
}

// A second call with the same handle finds nothing to erase and fails with ERROR_INVALID_HANDLE.
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  Lists& l = Open();
  std::lock_guard<std::mutex> g(l.lock);
  if (l.open.erase(reinterpret_cast<uintptr_t>(set)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace drivers {

// Counts the sets not yet destroyed, so a caller that doesn't pair its calls shows up as a number
// that keeps growing.
size_t OpenDeviceInfoLists() {
  Lists& l = Open();
  std::lock_guard<std::mutex> g(l.lock);
  return l.open.size();
}

}  // namespace drivers
