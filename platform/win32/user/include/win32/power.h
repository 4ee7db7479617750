// Power and device notifications: WM_POWERBROADCAST and WM_DEVICECHANGE that
// tests (or the simulated hardware) inject, device-interface registrations,
// and SetSuspendState recorded.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

#define PBT_APMQUERYSUSPEND 0x0000
#define PBT_APMQUERYSUSPENDFAILED 0x0002
#define PBT_APMSUSPEND 0x0004
#define PBT_APMRESUMECRITICAL 0x0006
#define PBT_APMRESUMESUSPEND 0x0007
#define PBT_APMBATTERYLOW 0x0009
#define PBT_APMPOWERSTATUSCHANGE 0x000A
#define PBT_APMOEMEVENT 0x000B
#define PBT_APMRESUMEAUTOMATIC 0x0012
#define PBT_POWERSETTINGCHANGE 0x8013
#define BROADCAST_QUERY_DENY 0x424D5144

#define DBT_DEVNODES_CHANGED 0x0007
#define DBT_QUERYCHANGECONFIG 0x0017
#define DBT_CONFIGCHANGED 0x0018
#define DBT_DEVICEARRIVAL 0x8000
#define DBT_DEVICEQUERYREMOVE 0x8001
#define DBT_DEVICEQUERYREMOVEFAILED 0x8002
#define DBT_DEVICEREMOVEPENDING 0x8003
#define DBT_DEVICEREMOVECOMPLETE 0x8004
#define DBT_DEVICETYPESPECIFIC 0x8005
#define DBT_DEVTYP_OEM 0x00000000
#define DBT_DEVTYP_VOLUME 0x00000002
#define DBT_DEVTYP_PORT 0x00000003
#define DBT_DEVTYP_DEVICEINTERFACE 0x00000005
#define DBT_DEVTYP_HANDLE 0x00000006

#define DEVICE_NOTIFY_WINDOW_HANDLE 0x00000000
#define DEVICE_NOTIFY_SERVICE_HANDLE 0x00000001
#define DEVICE_NOTIFY_ALL_INTERFACE_CLASSES 0x00000004

struct DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
};
typedef DEV_BROADCAST_HDR* PDEV_BROADCAST_HDR;

struct DEV_BROADCAST_DEVICEINTERFACE {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;
  DWORD dbcc_reserved;
  GUID dbcc_classguid;
  char dbcc_name[1];  // the device path, as long as dbcc_size says
};
typedef DEV_BROADCAST_DEVICEINTERFACE DEV_BROADCAST_DEVICEINTERFACE_A;
typedef DEV_BROADCAST_DEVICEINTERFACE* PDEV_BROADCAST_DEVICEINTERFACE;

// Device-interface arrivals and removals for a window (a class, or every class
// with DEVICE_NOTIFY_ALL_INTERFACE_CLASSES); null with ERROR_INVALID_PARAMETER.
HDEVNOTIFY RegisterDeviceNotification(HANDLE recipient, LPVOID filter, DWORD flags);
inline HDEVNOTIFY RegisterDeviceNotificationA(HANDLE r, LPVOID f, DWORD fl) { return RegisterDeviceNotification(r, f, fl); }
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);
// Recorded (see win32::SuspendRequests); answers TRUE. When the home's
// system.ini [Power] sets HibernateCommand (hibernation only) or SuspendCommand,
// that command is split into words (double quotes group) and run without a
// shell, waiting for it: FALSE with ERROR_FILE_NOT_FOUND when it cannot be
// started, ERROR_GEN_FAILURE when it does not exit with 0.
BOOLEAN SetSuspendState(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupEventsDisabled);

namespace win32 {

// Sends WM_POWERBROADCAST to every top-level window of the process; answers
// false when one denied a query (BROADCAST_QUERY_DENY).
bool BroadcastPowerEvent(WPARAM event, LPARAM data = 0);
// A device interface of a class came or went (DBT_DEVICEARRIVAL ...): sent
// to the windows registered for it; answers how many got it.
int InjectDeviceInterfaceChange(UINT event, const GUID& classGuid, const std::string& devicePath);
// WM_DEVICECHANGE without data (DBT_DEVNODES_CHANGED ...) to every top-level window.
void BroadcastDeviceChange(UINT event);

struct SuspendRequest {
  bool hibernate, force, wakeupEventsDisabled;
  std::vector<std::string> command;  // the argv run for it; empty when only recorded
};
std::vector<SuspendRequest> SuspendRequests();

}  // namespace win32
