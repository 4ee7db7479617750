// Power schemes kept as text in the home folder: one section per scheme with
// its name and the policies as hex bytes, read afresh on every call so that
// another program's writes are seen.
#include "win32/powrprof.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "win32/atomic_file.h"
#include "win32/codepage.h"
#include "win32/home.h"
#include "win32/library.h"
#include "win32/path.h"
#include "win32/power.h"

namespace {

// A Windows path; Load and Save turn it into a host path before they touch the disk.
constexpr const char* kStore = "C:\\power\\schemes.ini";

// The two policies are saved as their raw bytes, so a change in the size of either structure makes
// Load drop schemes stored before it. The texts must hold no line breaks, which Text sees to.
struct Scheme {
  std::string name, description;
  POWER_POLICY policy{};
  MACHINE_PROCESSOR_POWER_POLICY processor{};
};

// The whole store in memory, built anew for each call and dropped at its end. active may name an
// id that schemes does not hold, so users of it have to look it up.
struct Store {
  UINT active = 0;
  GLOBAL_POWER_POLICY global{};
  std::map<UINT, Scheme> schemes;
};

// Serialises the threads of this process. It is not recursive, so a function that holds it must
// not call another one that takes it.
std::mutex& StoreMutex() {
  static auto* m = new std::mutex;
  return *m;
}

// Held across a read-change-write of the store, so that programs writing at
// once do not undo each other's changes.
class StoreLock {
 public:
  // Waits until the other holder lets go. Each object opens its own descriptor, so a second one
  // made while the first is alive would block even in the same process. O_CLOEXEC keeps the lock
  // from living on in a program started meanwhile.
  StoreLock() : fd_(open((win32::RuntimeFolder() + "/powrprof.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~StoreLock() {
    // Closing the descriptor releases the lock. Copies are ruled out below because two objects
    // would close the same one.
    if (fd_ >= 0) close(fd_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_;
};

// Two digits per byte, high half first: 0xA5 becomes "A5". Bytes go out in memory order, so
// numbers in the text follow the machine's byte order.
std::string Hex(const void* p, size_t n) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    unsigned b = static_cast<const unsigned char*>(p)[i];
    s += d[b >> 4];
    s += d[b & 15];
  }
  return s;
}

// Reverses Hex and also takes small letters: "2f" gives 2 and 15, hence 2 * 16 + 15 = 47. The
// length must match exactly, and then p is left untouched; after a bad digit the bytes before it
// have already been written.
bool Unhex(const std::string& s, void* p, size_t n) {
  if (s.size() != 2 * n) return false;
  auto nib = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  auto* out = static_cast<unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    int h = nib(s[2 * i]), l = nib(s[2 * i + 1]);
    if (h < 0 || l < 0) return false;
    out[i] = static_cast<unsigned char>(h << 4 | l);
  }
  return true;
}

POWER_ACTION_POLICY Action(POWER_ACTION a) { return POWER_ACTION_POLICY{a, 0, 0}; }

// Time-outs in minutes: standby, screen, disks, hibernate; mains then battery.
Scheme MakeScheme(const char* name, const char* description, const ULONG (&ac)[4], const ULONG (&dc)[4],
                  UCHAR throttleAc, UCHAR throttleDc) {
  Scheme s;
  s.name = name;
  s.description = description;
  USER_POWER_POLICY& u = s.policy.user;
  u.Revision = 1;
  u.IdleAc = u.IdleDc = Action(PowerActionSleep);
  // The arrays hold minutes and the policy seconds: 30 becomes 1800. Zero stays zero, which is how
  // a scheme switches a time-out off.
  u.IdleTimeoutAc = ac[0] * 60;
  u.IdleTimeoutDc = dc[0] * 60;
  u.IdleSensitivityAc = u.IdleSensitivityDc = 50;
  u.ThrottlePolicyAc = throttleAc;
  u.ThrottlePolicyDc = throttleDc;
  u.MaxSleepAc = u.MaxSleepDc = PowerSystemHibernate;
  u.VideoTimeoutAc = ac[1] * 60;
  u.VideoTimeoutDc = dc[1] * 60;
  u.SpindownTimeoutAc = ac[2] * 60;
  u.SpindownTimeoutDc = dc[2] * 60;
  u.OptimizeForPowerAc = FALSE;
  u.OptimizeForPowerDc = TRUE;
  u.FanThrottleToleranceAc = u.FanThrottleToleranceDc = 100;
  u.ForcedThrottleAc = u.ForcedThrottleDc = 100;
  MACHINE_POWER_POLICY& m = s.policy.mach;
  m.Revision = 1;
  m.MinSleepAc = m.MinSleepDc = PowerSystemSleeping1;
  m.ReducedLatencySleepAc = m.ReducedLatencySleepDc = PowerSystemSleeping1;
  m.DozeS4TimeoutAc = ac[3] * 60;
  m.DozeS4TimeoutDc = dc[3] * 60;
  m.MinThrottleAc = m.MinThrottleDc = 50;
  m.OverThrottledAc = m.OverThrottledDc = Action(PowerActionNone);

  s.processor.Revision = 1;
  // Steps grow with i: the entries get a TimeCheck of 20000, 40000 and 60000, with both limits
  // growing alike. Only the first entry has Flags 1; the other two have 3.
  auto proc = [](PROCESSOR_POWER_POLICY& p, UCHAR throttle) {
    p.Revision = 1;
    p.DynamicThrottle = throttle;
    p.PolicyCount = 3;
    for (int i = 0; i < 3; ++i) {
      p.Policy[i].TimeCheck = 20000u * (i + 1);
      p.Policy[i].DemoteLimit = 1000u * (i + 1);
      p.Policy[i].PromoteLimit = 2000u * (i + 1);
      p.Policy[i].DemotePercent = 30;
      p.Policy[i].PromotePercent = 70;
      p.Policy[i].Flags = i == 0 ? 1u : 3u;
    }
  };
  proc(s.processor.ProcessorPolicyAc, throttleAc);
  proc(s.processor.ProcessorPolicyDc, throttleDc);
  return s;
}

// Serves three callers: Load for a missing store, Load again for the global policy a file may
// lack, and WritePwrScheme, which takes scheme 0 as the pattern for a new one. active stays 0, so
// Desktop is the one in force at first.
Store Defaults() {
  Store st;
  // Read the numbers by position: on mains, standby after 30 minutes, screen after 20, disks after
  // 60 and hibernation after 180; the second list is for battery.
  st.schemes[0] = MakeScheme("Desktop", "Standby and screen off after a while", {30, 20, 60, 180}, {10, 5, 10, 60},
                             PO_THROTTLE_NONE, PO_THROTTLE_ADAPTIVE);
  st.schemes[1] = MakeScheme("Portable", "Saves the battery", {20, 15, 30, 120}, {5, 5, 5, 30},
                             PO_THROTTLE_ADAPTIVE, PO_THROTTLE_ADAPTIVE);
  st.schemes[2] = MakeScheme("Presentation", "The screen stays on", {0, 0, 0, 0}, {0, 0, 5, 0},
                             PO_THROTTLE_NONE, PO_THROTTLE_DEGRADE);
  st.schemes[3] = MakeScheme("Always on", "Never sleeps", {0, 20, 60, 0}, {0, 15, 30, 0}, PO_THROTTLE_NONE,
                             PO_THROTTLE_NONE);
  GLOBAL_USER_POWER_POLICY& gu = st.global.user;
  gu.Revision = 1;
  gu.PowerButtonAc = gu.PowerButtonDc = Action(PowerActionShutdownOff);
  gu.SleepButtonAc = gu.SleepButtonDc = Action(PowerActionSleep);
  gu.LidCloseAc = gu.LidCloseDc = Action(PowerActionSleep);
  // Entry 0 hibernates at level 5 and the others do nothing at level 10. Only entries 0 and 1 are
  // enabled below; 2 and 3 keep the zero from initialisation.
  for (int i = 0; i < 4; ++i) {
    gu.DischargePolicy[i].BatteryLevel = i == 0 ? 5 : 10;
    gu.DischargePolicy[i].PowerPolicy = Action(i == 0 ? PowerActionHibernate : PowerActionNone);
    gu.DischargePolicy[i].MinSystemState = PowerSystemSleeping1;
  }
  gu.DischargePolicy[0].Enable = gu.DischargePolicy[1].Enable = TRUE;
  st.global.mach.Revision = 1;
  st.global.mach.LidOpenWakeAc = st.global.mach.LidOpenWakeDc = PowerSystemSleeping3;
  st.global.mach.BroadcastCapacityResolution = 25;
  return st;
}

// Missing store: the defaults. False (ERROR_READ_FAULT) when it cannot be read.
bool Load(Store* st) {
  std::string text;
  DWORD err = 0;
  const std::string host = win32::ToHost(kStore);
  if (host.empty() || !win32::ReadWholeFile(host, &text, &err)) {
    // Only a missing file or folder counts as a new store. Other errors must fail, or the next
    // write would replace existing schemes with the defaults.
    if (!host.empty() && (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)) {
      *st = Defaults();
      return true;
    }
    SetLastError(ERROR_READ_FAULT);
    return false;
  }
  *st = Store{};
  // Set before parsing, so that a file without a Global line, or with one of the wrong length,
  // still yields usable global policies.
  st->global = Defaults().global;
  std::map<UINT, std::map<std::string, std::string>> sections;
  std::map<std::string, std::string> top;
  std::map<std::string, std::string>* cur = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    // The last line may lack its newline; it then runs to the end of the text and pos ends the
    // loop.
    size_t eol = text.find('\n', pos);
    std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? text.size() : eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A heading counts only if both the number and the closing bracket are read: "[Scheme12]"
    // gives id 12 and tail ']', while "[Scheme12" converts one item and is passed over.
    unsigned id = 0;
    char tail = 0;
    if (line == "[Power]") {
      cur = &top;
    } else if (std::sscanf(line.c_str(), "[Scheme%u%c", &id, &tail) == 2 && tail == ']') {
      // The pointer stays good while more sections are added, because std::map does not move its
      // elements. A repeated heading continues the same section, and its later values win.
      cur = &sections[id];
    } else if (cur && line.find('=') != std::string::npos) {
      // The first equals sign splits the line, so a name may contain more of them: "Name=a=b"
      // gives "a=b". Lines before the first known heading are skipped, since cur is still null.
      size_t eq = line.find('=');
      (*cur)[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  // A missing or non-numeric Active reads as 0.
  st->active = static_cast<UINT>(std::strtoul(top["Active"].c_str(), nullptr, 10));
  Unhex(top["Global"], &st->global, sizeof st->global);
  for (auto& [id, kv] : sections) {
    Scheme s;
    s.name = kv["Name"];
    s.description = kv["Description"];
    // A scheme is kept only when both policies decode, so callers do not meet one that is half
    // filled.
    if (Unhex(kv["Policy"], &s.policy, sizeof s.policy) &&
        Unhex(kv["Processor"], &s.processor, sizeof s.processor))
      st->schemes[id] = s;
  }
  return true;
}

// Writes the complete store, not just the changed scheme. The caller must therefore have loaded it
// under the same locks, or changes made in between are lost. The first save after starting from
// the defaults also puts all the default schemes on disk.
bool Save(const Store& st) {
  std::string out = "[Power]\nActive=" + std::to_string(st.active) + "\nGlobal=" + Hex(&st.global, sizeof st.global) +
                    "\n";
  for (auto& [id, s] : st.schemes)
    out += "\n[Scheme" + std::to_string(id) + "]\nName=" + s.name + "\nDescription=" + s.description +
           "\nPolicy=" + Hex(&s.policy, sizeof s.policy) + "\nProcessor=" + Hex(&s.processor, sizeof s.processor) +
           "\n";
  const std::string host = win32::ToHost(kStore);
  // Reported when the store path has no host path; otherwise WriteFileAtomic sets the error.
  DWORD err = ERROR_PATH_NOT_FOUND;
  if (!host.empty()) {
    std::error_code ec;
    // The folder may not exist before the first save. A failure here is not tested, as the write
    // that follows reports it.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
    if (win32::WriteFileAtomic(host, out, &err)) return true;
  }
  SetLastError(err);
  return false;
}

// One line of text without newlines, so that it cannot break the store.
std::string Text(LPCWSTR w) {
  std::string s = win32::FromWide(w, CP_UTF8);
  // Working on bytes is fine in UTF-8, where these two codes never occur inside a longer
  // character. CR LF becomes two blanks.
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// Runs use on scheme id of the store; FALSE with ERROR_FILE_NOT_FOUND when it
// is missing. A change (write) saves the store under the cross-program lock.
template <class Use>
BOOLEAN WithScheme(UINT id, bool write, Use use) {
  // The thread mutex comes first, then the file lock, then Load, so that a change starts from the
  // newest contents. WritePwrScheme keeps the same order. Readers take no file lock.
  std::lock_guard<std::mutex> l(StoreMutex());
  std::unique_ptr<StoreLock> cross(write ? new StoreLock : nullptr);
  Store st;
  if (!Load(&st)) return FALSE;
  auto it = st.schemes.find(id);
  if (it == st.schemes.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // use runs with the locks held, so it must not call the public functions here. It gets
  // references into st, so what it changes is what Save writes.
  use(st, it->second);
  return !write || Save(st) ? TRUE : FALSE;
}

BOOLEAN InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

BOOLEAN GetCurrentPowerPolicies(PGLOBAL_POWER_POLICY global, PPOWER_POLICY policy) {
  std::lock_guard<std::mutex> l(StoreMutex());
  Store st;
  if (!Load(&st)) return FALSE;
  auto it = st.schemes.find(st.active);
  // Only a caller that wants the scheme's policy needs the active scheme to exist; the global
  // policies can be had without it. The test stands before both copies, so a failing call leaves
  // the outputs unchanged.
  if (policy && it == st.schemes.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (global) *global = st.global;
  if (policy) *policy = it->second.policy;
  return TRUE;
}

BOOLEAN GetActivePwrScheme(PUINT id) {
  if (!id) return InvalidParameter();
  std::lock_guard<std::mutex> l(StoreMutex());
  Store st;
  if (!Load(&st)) return FALSE;
  *id = st.active;
  return TRUE;
}

BOOLEAN ReadPwrScheme(UINT id, PPOWER_POLICY policy) {
  if (!policy) return InvalidParameter();
  // policy is filled only when the scheme is found.
  return WithScheme(id, false, [&](Store&, Scheme& sc) { *policy = sc.policy; });
}

// Unlike the other writers it creates a missing scheme, so it cannot go through WithScheme, which
// fails on an unknown id. The caller chooses the number; *id is read and not changed.
BOOLEAN WritePwrScheme(PUINT id, LPCWSTR name, LPCWSTR description, PPOWER_POLICY policy) {
  if (!id || !policy) return InvalidParameter();
  std::lock_guard<std::mutex> l(StoreMutex());
  StoreLock cross;
  Store st;
  if (!Load(&st)) return FALSE;
  auto it = st.schemes.find(*id);
  if (it == st.schemes.end()) {
    // The caller gives no processor policy, so a new scheme takes that of default scheme 0. Its
    // texts are cleared so that it does not pass for Desktop when no name is given.
    Scheme fresh = Defaults().schemes[0];
    fresh.name.clear();
    fresh.description.clear();
    it = st.schemes.emplace(*id, fresh).first;
  }
  // Null leaves a text as it was, which for a new scheme means empty.
  if (name) it->second.name = Text(name);
  if (description) it->second.description = Text(description);
  it->second.policy = *policy;
  return Save(st) ? TRUE : FALSE;
}

BOOLEAN SetActivePwrScheme(UINT id, PGLOBAL_POWER_POLICY global, PPOWER_POLICY policy) {
  // The switch and the optional policies go out in one save. A given policy replaces the scheme's
  // stored one for good. With an unknown id nothing is written.
  return WithScheme(id, true, [&](Store& st, Scheme& sc) {
    st.active = id;
    if (global) st.global = *global;
    if (policy) sc.policy = *policy;
  });
}

BOOLEAN ReadProcessorPwrScheme(UINT id, PMACHINE_PROCESSOR_POWER_POLICY policy) {
  if (!policy) return InvalidParameter();
  return WithScheme(id, false, [&](Store&, Scheme& sc) { *policy = sc.processor; });
}

BOOLEAN WriteProcessorPwrScheme(UINT id, PMACHINE_PROCESSOR_POWER_POLICY policy) {
  if (!policy) return InvalidParameter();
  // Replaces the processor part alone; the scheme's texts and its other policy are written back as
  // loaded.
  return WithScheme(id, true, [&](Store&, Scheme& sc) { sc.processor = *policy; });
}

namespace win32 {

// Makes the functions available by name to code that looks them up in the library at run time. A
// new export needs an entry here as well as its definition.
void RegisterPowerLibrary() {
  RegisterBuiltinLibrary("powrprof.dll", {{"GetCurrentPowerPolicies", &GetCurrentPowerPolicies},
                                          {"GetActivePwrScheme", &GetActivePwrScheme},
                                          {"ReadPwrScheme", &ReadPwrScheme},
                                          {"WritePwrScheme", &WritePwrScheme},
                                          {"SetActivePwrScheme", &SetActivePwrScheme},
                                          {"ReadProcessorPwrScheme", &ReadProcessorPwrScheme},
                                          {"WriteProcessorPwrScheme", &WriteProcessorPwrScheme},
                                          {"SetSuspendState", &SetSuspendState}});
}

// An empty result can mean an unreadable store, an unknown id or a scheme without a name; the
// first sets the last error through Load.
std::string PowerSchemeName(UINT id) {
  std::lock_guard<std::mutex> l(StoreMutex());
  Store st;
  if (!Load(&st)) return {};
  auto it = st.schemes.find(id);
  return it == st.schemes.end() ? std::string() : it->second.name;
}

}  // namespace win32
