// Power broadcasts, device-change notifications and suspend requests.
#include "win32/power.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win32/message.h"
#include "win32/profile.h"
#include "win32/window.h"

namespace {

// What is kept of a registration after the call: the window and the class copied from the filter.
// With allClasses set, cls is stored but does not decide the match.
struct Registration {
  HWND hwnd;
  bool allClasses;
  GUID cls;
};

// m guards the other fields. It is never held while a message is sent or a command runs, so a
// window procedure may register or unregister from inside a broadcast without blocking on itself.
struct Power {
  std::mutex m;
  std::map<HDEVNOTIFY, Registration> regs;
  // Handles count up from here and are not reused after an unregister, so an old handle cannot
  // remove a newer registration.
  uintptr_t next = 0x74000;
  std::vector<win32::SuspendRequest> suspends;
};

Power& P() {
  static auto* p = new Power;
  return *p;
}

// Words of a command line; double quotes group words with blanks. No shell.
std::vector<std::string> SplitCommand(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  // any says that a word has begun, even an empty one, so a quoted empty word is kept while
  // repeated blanks add nothing: a "b c" "" gives three words, the last one empty. A quote that is
  // never closed runs to the end of the line.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

// The user's command for a suspend request from system.ini [Power]; empty: none.
std::string SuspendCommand(bool hibernate) {
  char buf[1024] = {};
  // Hibernation falls back to SuspendCommand when HibernateCommand is missing or empty.
  if (hibernate && GetPrivateProfileStringA("Power", "HibernateCommand", "", buf, sizeof buf, "C:\\system.ini") > 0)
    return buf;
  GetPrivateProfileStringA("Power", "SuspendCommand", "", buf, sizeof buf, "C:\\system.ini");
  return buf;
}

// Runs argv and waits for it; true when it exits with 0.
bool RunCommand(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  // The pointers lead into words, which must outlive the spawn and hold at least one entry,
  // because argv[0] names the program. SetSuspendState checks for an empty list first.
  for (auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait before the child ends, so the wait is repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  SetLastError(ERROR_GEN_FAILURE);
  return false;
}

// Takes a snapshot of the handles, so that windows opened or closed by a message handler do not
// disturb the loop that sends the messages.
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
  // The null test comes first because the header is read next. The size must reach up to
  // dbcc_name, so that the class GUID lies within the filter; the name itself is not needed.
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
  std::vector<std::string> argv = SplitCommand(SuspendCommand(hibernate != 0));
  {
    // The request is recorded before the command runs, so it is listed even when the command
    // fails. Without a command, recording it is all that happens and the call succeeds.
    std::lock_guard<std::mutex> l(P().m);
    P().suspends.push_back(win32::SuspendRequest{hibernate != 0, force != 0, wakeup != 0, argv});
  }
  return argv.empty() || RunCommand(argv) ? TRUE : FALSE;
}

namespace win32 {

bool BroadcastPowerEvent(WPARAM event, LPARAM data) {
  bool allowed = true;
  // A refusal does not end the loop: the remaining windows still get the event, and the answer is
  // false if at least one denied it.
  for (HWND h : TopLevels())
    if (SendMessage(h, WM_POWERBROADCAST, event, data) == BROADCAST_QUERY_DENY) allowed = false;
  return allowed;
}

int InjectDeviceInterfaceChange(UINT event, const GUID& cls, const std::string& path) {
  std::vector<HWND> targets;
  {
    std::lock_guard<std::mutex> l(P().m);
    // A window with two matching registrations is listed twice, gets two messages and counts as
    // two in the result.
    for (auto& [n, r] : P().regs)
      if (r.allClasses || r.cls == cls) targets.push_back(r.hwnd);
  }
  size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE, dbcc_name) + path.size() + 1;
  // The buffer is at least one whole structure even for a short path, and its zero fill covers the
  // fields not set below. dbcc_size still gives only the bytes up to the end of the path's
  // terminator.
  std::vector<char> buf(std::max(size, sizeof(DEV_BROADCAST_DEVICEINTERFACE)), 0);
  auto* di = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE*>(buf.data());
  di->dbcc_size = static_cast<DWORD>(size);
  di->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  di->dbcc_classguid = cls;
  std::memcpy(buf.data() + offsetof(DEV_BROADCAST_DEVICEINTERFACE, dbcc_name), path.c_str(), path.size() + 1);
  int n = 0;
  // Windows are tested just before sending, since the handler of an earlier message may have
  // destroyed a later target. The buffer lives only until this function returns.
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
