/*
 * Wraps a registry key that may be backed by two handles. On the Windows versions named by
 * IsShadowVersion, a key under HKEY_LOCAL_MACHINE is paired with a shadow of the same path under
 * HKEY_CURRENT_USER. Writes go to the shadow when there is one, and reads try it first, then fall
 * back to the main key. Open or Create must come before reading or writing, and the destructor
 * closes both handles.
 */
#include "app/RegistryKey.h"

#include <cstring>

#include "files/ProductRegistry.h"
#include "win32/system.h"

namespace {

constexpr DWORD kPlatformWin32s = 0;
constexpr DWORD kPlatformWin9x = 1;

// The value is read into a local buffer and checked before anything is copied, so a failure leaves
// the caller's buffer untouched. That buffer must have room for kRegistryStringSize bytes.
LONG ReadStringFrom(HKEY key, LPCSTR name, LPSTR out) {
  if (!key) return ERROR_INVALID_HANDLE;
  char buf[kRegistryStringSize];
  DWORD type = 0;
  DWORD size = sizeof buf;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  if (rc != ERROR_SUCCESS) return rc;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
  if (size == sizeof buf && buf[size - 1] != '\0') return ERROR_MORE_DATA;  // no room for the NUL
  // A registry string may be stored without its terminator. Three bytes "abc" get the NUL at
  // buf[3]; a full buffer is known by now to end with one.
  buf[size < sizeof buf ? size : sizeof buf - 1] = '\0';
  std::memcpy(out, buf, std::strlen(buf) + 1);
  return ERROR_SUCCESS;
}

LONG ReadDwordFrom(HKEY key, LPCSTR name, DWORD* out) {
  if (!key) return ERROR_INVALID_HANDLE;
  return ReadRegistryDword(key, name, out);
}

}  // namespace

CRegistryKey::~CRegistryKey() { Close(); }

int CRegistryKey::GetWindowsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return kWinUnknown;
  switch (info.dwPlatformId) {
    case kPlatformWin32s:
      return kWin32s;
    case kPlatformWin9x:
      if (info.dwMinorVersion == 0) return kWin95;
      // Windows 98 reports minor version 10 and Windows Me reports 90.
      return info.dwMinorVersion <= 10 ? kWin98 : kWinMe;
    case VER_PLATFORM_WIN32_NT:
      switch (info.dwMajorVersion) {
        case 3: return kWinNT3;
        case 4: return kWinNT4;
        case 5:
          if (info.dwMinorVersion == 0) return kWin2000;
          if (info.dwMinorVersion == 1) return kWinXP;
          if (info.dwMinorVersion == 2) return kWin2003;
          return kWinUnknown;
        case 6:
          return info.dwMinorVersion == 0 ? kWinVista : kWinUnknown;
        default:
          // Major version 10, for example, gets the kWinVista code and so counts as a shadow
          // version.
          return info.dwMajorVersion > 7 ? kWinVista : kWinUnknown;
      }
    default:
      return kWinUnknown;
  }
}

// Decides whether a machine-wide key gets a per-user shadow; Open and Create must both ask it so
// that they agree.
bool CRegistryKey::IsShadowVersion(int code) {
  return code == kWin2000 || code == kWinXP || code == kWin2003 || code == kWinVista;
}

LONG CRegistryKey::Open(HKEY root, LPCSTR subKey, REGSAM access) {
  if (root == HKEY_LOCAL_MACHINE && IsShadowVersion(GetWindowsVersion())) {
    if (m_hKey) RegCloseKey(m_hKey);
    m_hKey = nullptr;
    LONG primary = RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, access, &m_hKey);
    if (primary != ERROR_SUCCESS) m_hKey = nullptr;
    if (m_hShadow) RegCloseKey(m_hShadow);
    m_hShadow = nullptr;
    // Opening for writing creates the shadow if needed, and its result alone decides success: the
    // machine-wide key may well refuse write access to an ordinary user. The test is for exactly
    // KEY_WRITE, so a combined access mask takes the path below, which creates nothing.
    if (access == KEY_WRITE) {
      LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                &m_hShadow, nullptr);
      if (rc != ERROR_SUCCESS) m_hShadow = nullptr;
      return rc;
    }
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, access, &m_hShadow) != ERROR_SUCCESS) m_hShadow = nullptr;
    return primary;
  }
  if (m_hKey) RegCloseKey(m_hKey);
  m_hKey = nullptr;
  LONG rc = RegOpenKeyExA(root, subKey, 0, access, &m_hKey);
  if (rc == ERROR_SUCCESS) return rc;
  m_hKey = nullptr;
  // A key that cannot be opened is created instead. The handle then has KEY_WRITE access, whatever
  // access was asked for.
  return Create(root, subKey, nullptr, 0, KEY_WRITE, nullptr, nullptr);
}

LONG CRegistryKey::Create(HKEY root, LPCSTR subKey, LPSTR keyClass, DWORD options, REGSAM access,
                          LPSECURITY_ATTRIBUTES security, LPDWORD disposition) {
  // Both old handles are released first, because the calls below overwrite the members.
  Close();
  if (root == HKEY_LOCAL_MACHINE && IsShadowVersion(GetWindowsVersion())) {
    // The machine-wide key is opened only for reading, as a source of values the shadow lacks. It
    // may be missing without making Create fail.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &m_hKey) != ERROR_SUCCESS) m_hKey = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, keyClass, REG_OPTION_NON_VOLATILE, access, security,
                              &m_hShadow, disposition);
    if (rc != ERROR_SUCCESS) m_hShadow = nullptr;
    return rc;
  }
  LONG rc = RegCreateKeyExA(root, subKey, 0, keyClass, options, access, security, &m_hKey, disposition);
  if (rc != ERROR_SUCCESS) m_hKey = nullptr;
  return rc;
}

LONG CRegistryKey::Close() {
  // With both handles open, the code returned is that of the shadow, which is closed last.
  LONG result = ERROR_SUCCESS;
  if (m_hKey) {
    result = RegCloseKey(m_hKey);
    if (result == ERROR_SUCCESS) m_hKey = nullptr;
  }
  if (m_hShadow) {
    result = RegCloseKey(m_hShadow);
    if (result == ERROR_SUCCESS) m_hShadow = nullptr;
  }
  // A handle whose close failed is not used again.
  m_hKey = nullptr;
  m_hShadow = nullptr;
  return result;
}

LONG CRegistryKey::WriteString(LPCSTR name, LPCSTR text) {
  HKEY target = m_hShadow ? m_hShadow : m_hKey;
  if (!target) return ERROR_INVALID_HANDLE;
  if (!text) text = "";
  // The length of a REG_SZ value includes its terminating NUL.
  return RegSetValueExA(target, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(std::strlen(text) + 1));
}

LONG CRegistryKey::WriteDword(LPCSTR name, DWORD value) {
  HKEY target = m_hShadow ? m_hShadow : m_hKey;
  if (!target) return ERROR_INVALID_HANDLE;
  return RegSetValueExA(target, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG CRegistryKey::ReadString(LPCSTR name, LPSTR out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  // A user's own value hides the machine-wide one. Any failure on the shadow, not only a missing
  // value, leads to the main key, whose result is then returned.
  if (m_hShadow && ReadStringFrom(m_hShadow, name, out) == ERROR_SUCCESS) return ERROR_SUCCESS;
  return ReadStringFrom(m_hKey, name, out);
}

LONG CRegistryKey::ReadDword(LPCSTR name, DWORD* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  if (m_hShadow && ReadDwordFrom(m_hShadow, name, out) == ERROR_SUCCESS) return ERROR_SUCCESS;
  return ReadDwordFrom(m_hKey, name, out);
}
