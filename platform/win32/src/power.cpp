// Power broadcasts, device-change notifications and suspend requests.
#include "win32/power.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

#include "win32/message.h"
#include "win32/window.h"

namespace {

// Keeps device-notification registrations and suspend requests in one process-wide record under
// one mutex, and delivers power and device events to windows through SendMessage. A registration
// fixes a window and a class filter, which InjectDeviceInterfaceChange matches to pick its
// targets. The two broadcasts ignore registrations and go to the top-level windows.
// SetSuspendState only records the request, and SuspendRequests returns a copy of that record.
struct Registration {
  HWND hwnd;
  bool allClasses;
  GUID cls;
};

struct Power {
  std::mutex m;
  std::map<HDEVNOTIFY, Registration> regs;
  uintptr_t next = 0x74000;
  std::vector<win32::SuspendRequest> suspends;
};

Power& P() {
  // Never deleted, so the record outlives static destructors that may still call in.
  static auto* p = new Power;
  return *p;
}

std::vector<HWND> TopLevels() {
  std::vector<HWND> out;
  EnumWindows([](HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&out));
  return out;
}

}  // namespace

HDEVNOTIFY RegisterDeviceNotification(HANDLE recipient, LPVOID filter, DWORD flags) {
  auto* hdr = static_cast<DEV_BROADCAST_HDR*>(filter);
  HWND h = static_cast<HWND>(recipient);
  // The size check stops at dbcc_name because the class GUID is the last field read here.
  if (!hdr || (flags & DEVICE_NOTIFY_SERVICE_HANDLE) || !IsWindow(h) ||
      hdr->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE || hdr->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE, dbcc_name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* di = static_cast<DEV_BROADCAST_DEVICEINTERFACE*>(filter);
  std::lock_guard<std::mutex> l(P().m);
  HDEVNOTIFY n = reinterpret_cast<HDEVNOTIFY>(P().next++);
  P().regs[n] = Registration{h, (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0, di->dbcc_classguid};
  return n;
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY n) {
  std::lock_guard<std::mutex> l(P().m);
  return P().regs.erase(n) ? TRUE : FALSE;
}

BOOLEAN SetSuspendState(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeup) {
  std::lock_guard<std::mutex> l(P().m);
  P().suspends.push_back(win32::SuspendRequest{hibernate != 0, force != 0, wakeup != 0});
  return TRUE;
}

namespace win32 {

bool BroadcastPowerEvent(WPARAM event, LPARAM data) {
  bool allowed = true;
  // A denial does not end the loop, so later windows still receive the event.
  for (HWND h : TopLevels())
    if (SendMessage(h, WM_POWERBROADCAST, event, data) == BROADCAST_QUERY_DENY) allowed = false;
  return allowed;
}

int InjectDeviceInterfaceChange(UINT event, const GUID& cls, const std::string& path) {
  // Targets are copied out so that the mutex is free during SendMessage; a handler that registers
  // or unregisters would otherwise deadlock.
  std::vector<HWND> targets;
  {
    std::lock_guard<std::mutex> l(P().m);
    for (auto& [n, r] : P().regs)
      if (r.allClasses || r.cls == cls) targets.push_back(r.hwnd);
  }
  // The path "abc" adds 4 bytes, its terminator included.
  size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE, dbcc_name) + path.size() + 1;
  std::vector<char> buf(std::max(size, sizeof(DEV_BROADCAST_DEVICEINTERFACE)), 0);
  auto* di = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE*>(buf.data());
  di->dbcc_size = static_cast<DWORD>(size);
  di->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  di->dbcc_classguid = cls;
  std::memcpy(buf.data() + offsetof(DEV_BROADCAST_DEVICEINTERFACE, dbcc_name), path.c_str(), path.size() + 1);
  int n = 0;
  // An earlier handler may have destroyed a later target. A window with two matching registrations
  // gets two messages and counts twice.
  for (HWND h : targets)
    if (IsWindow(h)) {
      SendMessage(h, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(di));
      ++n;
    }
  return n;
}

void BroadcastDeviceChange(UINT event) {
  for (HWND h : TopLevels()) SendMessage(h, WM_DEVICECHANGE, event, 0);
}

std::vector<SuspendRequest> SuspendRequests() {
  std::lock_guard<std::mutex> l(P().m);
  return P().suspends;
}

}  // namespace win32
