// The viewing power policy and the user's policy back, the screen-saver
// functions, the processor throttling and hibernation. The user's policy is
// kept in "<install>\PowerMgrFile.mgr" (the 144 bytes of POWER_POLICY) so that
// a start after a crash can bring it back.
#include "app/PowerManager.h"

#include <cstring>
#include <string>

#include "FileIo.h"
#include "app/MainFrameSettings.h"
#include "app/RegistryKey.h"
#include "win32/library.h"
#include "win32/metrics.h"
#include "win32/power.h"
#include "win32/powrprof.h"

namespace {

constexpr char kPolicyFileName[] = "PowerMgrFile.mgr";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kScreenSaverValue[] = "SCRNSAVE.EXE";

// Process-wide: callers make a new manager for every call.
int g_lastMode = -1;
// g_savedPolicy holds a user's policy only while this is true; the same goes for g_processorSaved
// and the two processor values below.
bool g_policySaved = false;
POWER_POLICY g_savedPolicy{};
bool g_processorSaved = false;
UINT g_processorScheme = 0;
MACHINE_PROCESSOR_POWER_POLICY g_savedProcessorPolicy{};

// Byte offsets of the time-outs the viewing policy sets to 0 (never).
constexpr size_t kViewingZeroFields[] = {28, 32, 56, 60, 64, 68, 108, 112};
constexpr size_t kDcThrottleOffset = 84;  // ProcessorPolicyDc.DynamicThrottle

// A trailing backslash is dropped before the name is joined on, so "C:\App\" and "C:\App" both
// give "C:\App\PowerMgrFile.mgr".
std::string PolicyFilePath() {
  char install[kRegistryStringSize] = {};
  CRegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ) == ERROR_SUCCESS) key.ReadString("PATH", install);
  std::string path = install;
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path + "\\" + kPolicyFileName;
}

// The policy is written to the scheme in force, which a crash restore finds active again.
UINT ActiveScheme() {
  UINT id = 0;
  if (!GetActivePwrScheme(&id)) id = 0;
  return id;
}

// The policy is written into the active scheme first and the scheme is activated again only if
// that worked. The null global policy leaves the global settings alone.
void ApplyPolicy(POWER_POLICY* policy) {
  UINT id = ActiveScheme();
  if (WritePwrScheme(&id, nullptr, nullptr, policy)) SetActivePwrScheme(id, nullptr, policy);
}

// The file comes first, because after a crash it is the only copy left. Without a file the copy in
// memory serves, if there is one. A file that can't be read or is shorter than POWER_POLICY gives
// false and leaves g_savedPolicy as it was.
bool ReadSavedPolicyFile(const std::string& path) {
  if (!sarn::app::WinFileExists(path.c_str())) return g_policySaved;
  std::string data;
  if (!sarn::app::ReadWinFile(path.c_str(), &data) || data.size() < sizeof(POWER_POLICY)) return false;
  std::memcpy(&g_savedPolicy, data.data(), sizeof(POWER_POLICY));
  g_policySaved = true;
  return true;
}

DWORD ReadDword(CRegistryKey& key, const char* name) {
  DWORD value = 0;
  key.ReadDword(name, &value);
  return value;
}

BOOL IsActive(UINT query) {
  BOOL active = FALSE;
  SystemParametersInfoA(query, 0, &active, 0);
  return active;
}

}  // namespace

// Forgets the last mode and the saved policies, so the next SetPowerMode call does its work
// whatever its mode. The system's schemes and the policy file are not touched.
void CPowerManager::ResetState() {
  g_lastMode = -1;
  g_policySaved = g_processorSaved = false;
  g_savedPolicy = POWER_POLICY{};
  g_processorScheme = 0;
  g_savedProcessorPolicy = MACHINE_PROCESSOR_POWER_POLICY{};
}

// Mode 0 saves the user's policy and applies the viewing one; every other mode restores what was
// saved. Asking for the last mode again returns TRUE at once, so a second mode 0 in a row does not
// save the viewing policy over the user's.
BOOL CPowerManager::SetPowerMode(int mode, BOOL screenSaver) {
  if (mode == g_lastMode) return TRUE;
  g_lastMode = mode;
  const std::string path = PolicyFilePath();
  if (mode == 0) {
    GLOBAL_POWER_POLICY global{};
    POWER_POLICY current{};
    bool saved = GetCurrentPowerPolicies(&global, &current);
    if (saved) {
      const std::string bytes(reinterpret_cast<const char*>(&current), sizeof current);
      saved = sarn::app::WriteWinFileAtomic(path.c_str(), bytes);
    }
    // Without the user's policy safely on disk the platform's stays as it is, and
    // the next restore has nothing of this switch to bring back.
    if (!saved) {
      // Counting as mode 1, a later mode 0 call tries the switch again, while a mode 1 call
      // returns at once.
      g_lastMode = 1;
      return FALSE;
    }
    // The copy has to be taken before the loop below clears fields in current.
    g_savedPolicy = current;
    g_policySaved = true;
    auto* raw = reinterpret_cast<unsigned char*>(&current);
    // Each entry is a byte offset to a 4-byte ULONG: 28 clears bytes 28 to 31.
    for (size_t offset : kViewingZeroFields) std::memset(raw + offset, 0, sizeof(ULONG));
    ApplyPolicy(&current);
    if (screenSaver) SetScreenSaverActive(TRUE);
    return TRUE;
  }
  // Nothing saved (no file, no viewing switch in this run): the schemes stay as they are.
  if (!ReadSavedPolicyFile(path)) return FALSE;
  // ApplyPolicy hands out a pointer that is not const, so it gets a copy and the saved policy
  // stays intact for another restore.
  POWER_POLICY saved = g_savedPolicy;
  ApplyPolicy(&saved);
  if (screenSaver) SetScreenSaverActive(FALSE);
  return TRUE;
}

// TRUE switches the functions off and notes in the registry which of them were on; FALSE brings
// back just the noted ones. The notes are kept under the settings key in HKEY_LOCAL_MACHINE, so
// they outlast the process.
BOOL CPowerManager::SetScreenSaverActive(BOOL off) {
  CRegistryKey settings;
  if (off) {
    // Each state is read before it is switched off, as the value noted below has to be the user's
    // own setting.
    const BOOL screenSaver = IsActive(SPI_GETSCREENSAVEACTIVE);
    if (screenSaver) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);
    const BOOL lowPower = IsActive(SPI_GETLOWPOWERACTIVE);
    if (lowPower) SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, 0, nullptr, 0);
    const BOOL powerOff = IsActive(SPI_GETPOWEROFFACTIVE);
    if (powerOff) SystemParametersInfoA(SPI_SETPOWEROFFACTIVE, 0, nullptr, 0);
    char saverPath[kRegistryStringSize] = {};
    CRegistryKey desktop;
    // The saver's path must be read before the value is deleted further down, or there would be
    // nothing to write back.
    if (desktop.Open(HKEY_CURRENT_USER, kDesktopKey, KEY_ALL_ACCESS) == ERROR_SUCCESS)
      desktop.ReadString(kScreenSaverValue, saverPath);
    if (settings.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_WRITE) == ERROR_SUCCESS) {
      settings.WriteDword("ScreensavActive", screenSaver ? 1 : 0);
      settings.WriteDword("LowpowerActive", lowPower ? 1 : 0);
      settings.WriteDword("PoweroffActive", powerOff ? 1 : 0);
      if (saverPath[0]) settings.WriteString("ScreenSave", saverPath);
    }
    if (desktop.primary()) RegDeleteValueA(desktop.primary(), kScreenSaverValue);
    return TRUE;
  }
  if (settings.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ | KEY_WRITE) != ERROR_SUCCESS) return FALSE;
  if (ReadDword(settings, "ScreensavActive")) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
  if (ReadDword(settings, "LowpowerActive")) SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
  if (ReadDword(settings, "PoweroffActive")) SystemParametersInfoA(SPI_SETPOWEROFFACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
  // The notes are used up here: a second restore does not switch on something the user has turned
  // off since.
  settings.WriteDword("ScreensavActive", 0);
  settings.WriteDword("LowpowerActive", 0);
  settings.WriteDword("PoweroffActive", 0);
  char saverPath[kRegistryStringSize] = {};
  settings.ReadString("ScreenSave", saverPath);
  if (saverPath[0]) {
    CRegistryKey desktop;
    if (desktop.Open(HKEY_CURRENT_USER, kDesktopKey, KEY_ALL_ACCESS) == ERROR_SUCCESS)
      desktop.WriteString(kScreenSaverValue, saverPath);
  }
  return TRUE;
}

// FALSE does nothing and is handed back. Otherwise the system is asked to hibernate, not sleep,
// with wake events left enabled.
BOOL CPowerManager::Hibernate(BOOL doIt) {
  if (!doIt) return doIt;
  return SetSuspendState(TRUE, FALSE, FALSE);
}

// TRUE turns off processor throttling on battery and keeps the old policy; FALSE writes that
// policy back. The functions are looked up at run time, and if one of the four is missing the
// result is FALSE and no scheme is changed.
BOOL CPowerManager::SetProcessorPowerScheme(BOOL on) {
  using GetActiveFn = BOOLEAN (*)(PUINT);
  using ReadFn = BOOLEAN (*)(UINT, PMACHINE_PROCESSOR_POWER_POLICY);
  using WriteFn = BOOLEAN (*)(UINT, PMACHINE_PROCESSOR_POWER_POLICY);
  using SetActiveFn = BOOLEAN (*)(UINT, PGLOBAL_POWER_POLICY, PPOWER_POLICY);
  HMODULE library = LoadLibraryA("powrprof.dll");
  if (!library) return FALSE;
  auto getActive = reinterpret_cast<GetActiveFn>(GetProcAddress(library, "GetActivePwrScheme"));
  auto read = reinterpret_cast<ReadFn>(GetProcAddress(library, "ReadProcessorPwrScheme"));
  auto write = reinterpret_cast<WriteFn>(GetProcAddress(library, "WriteProcessorPwrScheme"));
  auto setActive = reinterpret_cast<SetActiveFn>(GetProcAddress(library, "SetActivePwrScheme"));
  BOOL done = FALSE;
  if (getActive && read && write && setActive) {
    if (on) {
      UINT id = 0;
      MACHINE_PROCESSOR_POWER_POLICY policy{};
      if (getActive(&id) && read(id, &policy)) {
        // The scheme's number is kept with its policy, so the restore goes to the scheme that was
        // changed even if another has become active since.
        g_processorScheme = id;
        g_savedProcessorPolicy = policy;
        g_processorSaved = true;
        MACHINE_PROCESSOR_POWER_POLICY fast = policy;
        reinterpret_cast<unsigned char*>(&fast)[kDcThrottleOffset] = PO_THROTTLE_NONE;
        // The policy is written to the scheme first, then the scheme is activated again so that
        // the change takes effect.
        done = write(id, &fast) && setActive(id, nullptr, nullptr);
      }
    } else if (g_processorSaved) {  // nothing taken: the scheme stays as it is
      MACHINE_PROCESSOR_POWER_POLICY saved = g_savedProcessorPolicy;
      done = write(g_processorScheme, &saved) && setActive(g_processorScheme, nullptr, nullptr);
    }
  }
  FreeLibrary(library);
  return done;
}
