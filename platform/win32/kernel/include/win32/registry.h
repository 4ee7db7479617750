// The registry, backed by one text file per hive in the home folder's
// "registry" folder (HKLM.reg, HKCU.reg, HKCR.reg). Key and value names match
// without regard to case; changes are saved atomically when a handle that made
// them is closed, on RegFlushKey and at process exit, merged with what other
// processes saved meanwhile.
#pragma once

#include <string>

#include "win32/types.h"

typedef LONG LSTATUS;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000000u))))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001u))))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000002u))))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000
#endif
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ (READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY)
#define KEY_EXECUTE KEY_READ
#define KEY_WRITE (READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY)
#define KEY_ALL_ACCESS 0x000F003F

// Opens an existing key; ERROR_FILE_NOT_FOUND when it is missing,
// ERROR_INVALID_HANDLE for a bad parent.
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// RegOpenKeyExA with full access.
LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// Opens or creates a key and its missing parents; *lpdwDisposition tells
// which. ERROR_ACCESS_DENIED when a key must be made below a read-only handle.
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
// RegCreateKeyExA with full access.
LSTATUS RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// Closes a key handle, saving the hive when the handle changed it (the
// save's error is answered; the handle is closed anyway).
LSTATUS RegCloseKey(HKEY hKey);
// Saves the hive of hKey now when it has unsaved changes.
LSTATUS RegFlushKey(HKEY hKey);

// Type and data of a value (null or "" names the default value). Without
// lpData only the size; ERROR_MORE_DATA with the size needed when the buffer
// is too small; ERROR_FILE_NOT_FOUND when missing.
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
// Sets a value; a string type gets its terminating NUL when it lacks one.
// ERROR_ACCESS_DENIED without KEY_SET_VALUE.
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
// The default value (a string) of a subkey; "" when the key has none.
LSTATUS RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData);
// Sets the default value of a subkey (created when missing); REG_SZ only.
LSTATUS RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData);
// Removes a value; ERROR_FILE_NOT_FOUND when missing.
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// Removes a key without subkeys; ERROR_ACCESS_DENIED when it has some.
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
// Removes a key with everything below it.
DWORD SHDeleteKeyA(HKEY hKey, LPCSTR pszSubKey);

// Name of the dwIndex-th subkey (in order of name, without case);
// ERROR_NO_MORE_ITEMS past the end, ERROR_MORE_DATA when cchName is too small.
LSTATUS RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
// As RegEnumKeyA; *lpcchName is the buffer size in, the name's length out.
// Keys have no class; the last write time answered is zero.
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                      LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
// Name, type and data of the dwIndex-th value (in order of creation);
// ERROR_NO_MORE_ITEMS past the end, ERROR_MORE_DATA when a buffer is too small.
LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Counts and longest names and data of a key; any pointer may be null.
LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         LPFILETIME lpftLastWriteTime);

namespace win32 {

// Host path of a hive's file; empty for a handle that is not a hive.
std::string RegistryHivePath(HKEY hive);
// Saves every hive with unsaved changes (as at process exit); the first error.
DWORD SaveRegistry();

// Test hook: replaces a hive's file with text and loads it, dropping unsaved
// changes. False when the text had lines that could not be read (they are
// logged and skipped).
bool SeedRegistryHive(HKEY hive, const std::string& text);
// Test hook: the hive as it is in memory, in the file's text form.
std::string RegistryHiveText(HKEY hive);
// Test hook: after the next `after` registry calls, count calls (RegCloseKey
// excepted) fail with error.
void FailRegistryCalls(int count, DWORD error, int after = 0);
// Test hook: the next count saves fail with error; the changes stay unsaved.
void FailRegistrySaves(int count, DWORD error);
// Test hook: forgets the in-memory hives and unsaved changes, as a new
// process would; the next use reads the files again. Open handles stay valid.
void ReloadRegistry();

}  // namespace win32
