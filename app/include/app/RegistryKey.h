// CRegistryKey: one registry key opened for one operation. On the shadow
// versions (Windows 2000, XP, Server 2003, Vista) a key under
// HKEY_LOCAL_MACHINE is mirrored by the same path under HKEY_CURRENT_USER:
// reads try the mirror first, writes go only to it.
#pragma once

#include "win32/registry.h"
#include "win32/types.h"

// Windows version codes of CRegistryKey::GetWindowsVersion.
enum WindowsVersionCode : int {
  kWinUnknown = 0,  // also NT 6.1 and the 6.x / 5.x minors not listed
  kWin32s = 2,
  kWin95 = 3,
  kWin98 = 4,
  kWinMe = 5,
  kWinNT3 = 6,
  kWinNT4 = 7,
  kWin2000 = 8,
  kWinXP = 9,
  kWin2003 = 10,
  kWinVista = 20,  // and every major version above 7
};

// Size of the buffer ReadString fills; a longer value is not read.
constexpr DWORD kRegistryStringSize = 250;

class CRegistryKey {
 public:
  CRegistryKey() = default;
  virtual ~CRegistryKey();  // Closes both handles.
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  // Opens root\subKey; on a shadow version with HKLM also the mirror (created
  // for KEY_WRITE, whose result is then answered). Elsewhere a key that cannot
  // be opened is created. 0 on success, else the registry's error.
  virtual LONG Open(HKEY root, LPCSTR subKey, REGSAM access);
  // Closes both handles, then creates or opens the key (on a shadow version
  // with HKLM: HKLM for reading and the HKCU mirror with the access).
  virtual LONG Create(HKEY root, LPCSTR subKey, LPSTR keyClass, DWORD options, REGSAM access,
                      LPSECURITY_ATTRIBUTES security, LPDWORD disposition);
  // Closes both handles; the last close result (0 when nothing was open).
  virtual LONG Close();
  // REG_SZ with its terminating NUL, into the mirror when open, else the primary key.
  virtual LONG WriteString(LPCSTR name, LPCSTR text);
  // REG_DWORD, into the mirror when open, else the primary key.
  virtual LONG WriteDword(LPCSTR name, DWORD value);
  // Into out[kRegistryStringSize]: the mirror first, then the primary key;
  // out is unchanged on failure.
  virtual LONG ReadString(LPCSTR name, LPSTR out);
  // 4 bytes: the mirror first, then the primary key; out unchanged on failure.
  virtual LONG ReadDword(LPCSTR name, DWORD* out);

  // The code of the running Windows version (kWin...).
  static int GetWindowsVersion();
  // True for the codes that use the HKCU mirror.
  static bool IsShadowVersion(int code);

  HKEY primary() const { return m_hKey; }
  HKEY shadow() const { return m_hShadow; }

 private:
  HKEY m_hKey = nullptr;
  HKEY m_hShadow = nullptr;
};
