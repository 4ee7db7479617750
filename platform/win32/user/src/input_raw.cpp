// Raw input: registrations, injected HID reports and the handles WM_INPUT carries.
#include "win32/rawinput.h"

#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "win32/input.h"
#include "win32/library.h"
#include "win32/message.h"
#include "win32/window.h"

namespace {

// Keeps raw input registrations and injected reports in one table behind a mutex. InjectHidReport
// matches a report against the registrations, packs it as a RAWINPUT block, stores that under a
// new handle and posts WM_INPUT carrying the handle. The receiver passes the handle to
// GetRawInputData to copy the block out. Reading does not free a block; the oldest goes once more
// than kKept are held, so a handle read too late is refused.
struct Raw {
  std::mutex m;
  std::vector<RAWINPUTDEVICE> registered;
  std::map<HRAWINPUT, std::vector<BYTE>> inputs;
  std::deque<HRAWINPUT> order;  // the oldest go once many are kept
  uintptr_t next = 0x6C000;
};

Raw& R() {
  static auto* r = new Raw;
  return *r;
}

constexpr size_t kKept = 1024;

}  // namespace

BOOL RegisterRawInputDevices(PCRAWINPUTDEVICE devices, UINT count, UINT size) {
  if (!devices || size != sizeof(RAWINPUTDEVICE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> l(R().m);
  auto& reg = R().registered;
  for (UINT i = 0; i < count; ++i) {
    const RAWINPUTDEVICE& d = devices[i];
    // Drops any earlier entry for the same page and usage first, so a pair is registered at most
    // once and RIDEV_REMOVE needs no further work.
    for (auto it = reg.begin(); it != reg.end();)
      it = (it->usUsagePage == d.usUsagePage && it->usUsage == d.usUsage) ? reg.erase(it) : it + 1;
    if (!(d.dwFlags & RIDEV_REMOVE)) reg.push_back(d);
  }
  return TRUE;
}

UINT GetRegisteredRawInputDevices(PRAWINPUTDEVICE devices, PUINT count, UINT size) {
  if (!count || size != sizeof(RAWINPUTDEVICE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<UINT>(-1);
  }
  std::lock_guard<std::mutex> l(R().m);
  UINT n = static_cast<UINT>(R().registered.size());
  // A null array is a size query that returns 0; an array too small is an error. Both leave the
  // needed number in *count.
  if (!devices || *count < n) {
    *count = n;
    if (devices) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return static_cast<UINT>(-1);
    }
    return 0;
  }
  std::memcpy(devices, R().registered.data(), n * sizeof(RAWINPUTDEVICE));
  return n;
}

UINT GetRawInputData(HRAWINPUT input, UINT command, LPVOID data, PUINT size, UINT headerSize) {
  if (!size || headerSize != sizeof(RAWINPUTHEADER) || (command != RID_INPUT && command != RID_HEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<UINT>(-1);
  }
  std::lock_guard<std::mutex> l(R().m);
  auto it = R().inputs.find(input);
  if (it == R().inputs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<UINT>(-1);
  }
  UINT need = command == RID_HEADER ? sizeof(RAWINPUTHEADER) : static_cast<UINT>(it->second.size());
  if (!data) {
    *size = need;
    return 0;
  }
  if (*size < need) {
    *size = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<UINT>(-1);
  }
  std::memcpy(data, it->second.data(), need);
  return need;
}

namespace win32 {

void RegisterRawInputLibrary() {
  RegisterBuiltinLibrary("User32.dll",
                         {{"RegisterRawInputDevices", &RegisterRawInputDevices},
                          {"SetLayeredWindowAttributes", &SetLayeredWindowAttributes},
                          {"GetRegisteredRawInputDevices", &GetRegisteredRawInputDevices},
                          {"GetRawInputData", &GetRawInputData}},
                         true);
}

int InjectHidReport(USHORT page, USHORT usage, const std::vector<BYTE>& report, HANDLE device) {
  std::vector<RAWINPUTDEVICE> targets;
  {
    // The matches are copied so that the window calls and PostMessage below run without the lock,
    // which is taken again for each stored block.
    std::lock_guard<std::mutex> l(R().m);
    for (auto& d : R().registered)
      if (d.usUsagePage == page && (d.usUsage == usage || (d.dwFlags & RIDEV_PAGEONLY))) targets.push_back(d);
  }
  int delivered = 0;
  for (auto& d : targets) {
    HWND target = d.hwndTarget ? d.hwndTarget : GetForegroundWindow();
    if (!target || !IsWindow(target)) continue;
    // A registration that names a window outside the foreground root gets the report only with
    // RIDEV_INPUTSINK. One without a window follows the foreground and is not a sink.
    bool sink = d.hwndTarget && GetForegroundWindow() != GetAncestor(target, GA_ROOT);
    if (sink && !(d.dwFlags & RIDEV_INPUTSINK)) continue;
    size_t total = offsetof(RAWINPUT, data) + offsetof(RAWHID, bRawData) + report.size();
    // At least a whole RAWINPUT is allocated so the fields can be written through ri even for a
    // short report. The later resize cuts the padding, so the size GetRawInputData gives equals
    // dwSize.
    std::vector<BYTE> bytes(std::max(total, sizeof(RAWINPUT)), 0);
    auto* ri = reinterpret_cast<RAWINPUT*>(bytes.data());
    ri->header.dwType = RIM_TYPEHID;
    ri->header.dwSize = static_cast<DWORD>(total);
    ri->header.hDevice = device;
    ri->header.wParam = sink ? RIM_INPUTSINK : RIM_INPUT;
    ri->data.hid.dwSizeHid = static_cast<DWORD>(report.size());
    ri->data.hid.dwCount = 1;
    std::memcpy(bytes.data() + offsetof(RAWINPUT, data) + offsetof(RAWHID, bRawData), report.data(), report.size());
    bytes.resize(total);
    HRAWINPUT h;
    {
      std::lock_guard<std::mutex> l(R().m);
      h = reinterpret_cast<HRAWINPUT>(R().next++);
      R().inputs[h] = std::move(bytes);
      R().order.push_back(h);
      // The 1025th block pushes out the first, even if its WM_INPUT has not been handled yet.
      if (R().order.size() > kKept) {
        R().inputs.erase(R().order.front());
        R().order.pop_front();
      }
    }
    if (PostMessage(target, WM_INPUT, sink ? RIM_INPUTSINK : RIM_INPUT, reinterpret_cast<LPARAM>(h))) ++delivered;
  }
  return delivered;
}

}  // namespace win32
