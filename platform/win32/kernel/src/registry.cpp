/*
 * Implements the registry calls on a tree of keys held per hive. Nearly every call takes the
 * registry lock, then has Target resolve the handle, check its rights and find its key. Reads copy
 * straight out of that key, while edits are described as a Change and handed to Record. A handle
 * holds a hive and a path rather than a key pointer, so the key is looked up anew in each call and
 * may turn out to be deleted. Results come back as error codes, not through SetLastError.
 */
#include "win32/registry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "registry_internal.h"

namespace {

using win32::reg::Change;
using win32::reg::Handle;
using win32::reg::Key;
using win32::reg::Path;
using win32::reg::Value;

#define GENERIC_READ_ACCESS 0x80000000u
#define GENERIC_WRITE_ACCESS 0x40000000u
#define GENERIC_ALL_ACCESS 0x10000000u

// Turns generic rights into key rights: GENERIC_READ_ACCESS alone becomes KEY_READ. The final mask
// drops the generic bits and anything else outside KEY_ALL_ACCESS, so Target compares key rights
// only.
REGSAM NormalAccess(REGSAM sam) {
  if (sam & (MAXIMUM_ALLOWED | GENERIC_ALL_ACCESS)) return KEY_ALL_ACCESS;
  if (sam & GENERIC_READ_ACCESS) sam |= KEY_READ;
  if (sam & GENERIC_WRITE_ACCESS) sam |= KEY_WRITE;
  return sam & KEY_ALL_ACCESS;
}

bool IsStringType(DWORD t) { return t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ; }

// The handle and key a call works on, with the access it needs checked.
LSTATUS Target(HKEY hKey, REGSAM need, Handle** h, Key** k, bool forOpen = false) {
  // A nonzero code from TakeCallFailure ends the call before the handle is looked at.
  if (DWORD f = win32::reg::TakeCallFailure()) return static_cast<LSTATUS>(f);
  *h = win32::reg::Resolve(hKey);
  if (!*h) return ERROR_INVALID_HANDLE;
  // All the needed bits must be present; a need of 0 lets any resolved handle through.
  if (((*h)->access & need) != need) return ERROR_ACCESS_DENIED;
  // Calls that name a subkey to open, create or read pass forOpen and get their root from
  // RootForOpen instead of Root.
  Key* root = forOpen ? win32::reg::RootForOpen((*h)->hive) : win32::reg::Root((*h)->hive);
  *k = win32::reg::Find(root, (*h)->path);
  // The handle itself is still valid here, but its path no longer leads to a key.
  return *k ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Builds a path from the hive's root. If sub splits into no parts, the result is base, the
// handle's own key.
Path Join(const Path& base, LPCSTR sub) {
  Path p = base;
  for (auto& n : win32::reg::SplitPath(sub)) p.push_back(std::move(n));
  return p;
}

// Answers data through the usual (lpData, lpcbData) pair.
LSTATUS CopyData(const std::string& data, LPBYTE out, LPDWORD size) {
  // No buffer means a size query; with no size pointer either, the call just confirms that the
  // data exists.
  if (!out) {
    if (size) *size = static_cast<DWORD>(data.size());
    return ERROR_SUCCESS;
  }
  if (!size) return ERROR_INVALID_PARAMETER;
  // Nothing is copied in part. For 4 bytes of data and a buffer of 3, the size becomes 4 and the
  // caller can retry with that.
  if (*size < data.size()) {
    *size = static_cast<DWORD>(data.size());
    return ERROR_MORE_DATA;
  }
  if (!data.empty()) std::memcpy(out, data.data(), data.size());
  *size = static_cast<DWORD>(data.size());
  return ERROR_SUCCESS;
}

// Copies a name and its NUL when it fits in cch characters.
bool CopyName(const std::string& name, LPSTR out, DWORD cch) {
  // The NUL counts towards the space: "Run" needs cch to be at least 4.
  if (!out || name.size() + 1 > cch) return false;
  std::memcpy(out, name.c_str(), name.size() + 1);
  return true;
}

// Shared by RegDeleteKeyA and SHDeleteKeyA; tree decides whether a key with subkeys may go.
LSTATUS DeleteKey(HKEY hKey, LPCSTR sub, bool tree) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, 0, &h, &k)) return e;
  if (!sub) return ERROR_INVALID_PARAMETER;
  Path full = Join(h->path, sub);
  // An empty path is the root of the hive, which can't be deleted.
  if (full.empty()) return ERROR_ACCESS_DENIED;
  Key* target = win32::reg::Find(win32::reg::Root(h->hive), full);
  if (!target) return ERROR_FILE_NOT_FOUND;
  // Checked before anything is recorded, so a refused delete changes nothing.
  if (!tree && !target->subkeys.empty()) return ERROR_ACCESS_DENIED;
  win32::reg::Record(h, Change{tree ? Change::kDeleteTree : Change::kDeleteKey, full, {}, 0, {}});
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  auto g = win32::reg::Lock();
  // The result pointer is checked first and then cleared, so every later failure leaves the caller
  // with a null handle.
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, 0, &h, &k, true)) return e;
  Path full = Join(h->path, lpSubKey);
  // Opening never creates a key. The new handle gets the rights asked for in samDesired, not those
  // of hKey.
  if (!win32::reg::Find(win32::reg::Root(h->hive), full)) return ERROR_FILE_NOT_FOUND;
  *phkResult = win32::reg::NewHandle(h->hive, std::move(full), NormalAccess(samDesired));
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyExA(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, LPSECURITY_ATTRIBUTES,
                        PHKEY phkResult, LPDWORD lpdwDisposition) {
  auto g = win32::reg::Lock();
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, 0, &h, &k, true)) return e;
  Path full = Join(h->path, lpSubKey);
  // Remembered before the key is recorded, since the dirty mark and the disposition below depend
  // on whether it was there already.
  bool exists = win32::reg::Find(win32::reg::Root(h->hive), full) != nullptr;
  if (!exists) {
    // The right to create is needed only when the key is missing; an existing key is opened
    // without it.
    if (!(h->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    win32::reg::Record(h, Change{Change::kCreateKey, full, {}, 0, {}});
  }
  // Copied out so that h is not needed once NewHandle has run.
  int hive = h->hive;
  *phkResult = win32::reg::NewHandle(hive, std::move(full), NormalAccess(samDesired));
  if (!exists) win32::reg::Resolve(*phkResult)->dirty = true;
  if (lpdwDisposition) *lpdwDisposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, phkResult,
                         nullptr);
}

LSTATUS RegCloseKey(HKEY hKey) {
  auto g = win32::reg::Lock();
  // Bypasses Target, so a handle whose key has been deleted can still be closed.
  return static_cast<LSTATUS>(win32::reg::CloseKey(hKey));
}

LSTATUS RegFlushKey(HKEY hKey) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, 0, &h, &k)) return e;
  // Save is given the hive, so the flush is not limited to the key behind the handle.
  return static_cast<LSTATUS>(win32::reg::Save(h->hive, true));
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, KEY_QUERY_VALUE, &h, &k)) return e;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  // A null name means the default value, stored under the empty name.
  const Value* v = k->FindValue(lpValueName ? lpValueName : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  // Set before the data is copied, so the caller learns the type even when the answer is
  // ERROR_MORE_DATA.
  if (lpType) *lpType = v->type;
  return CopyData(v->data, lpData, lpcbData);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, KEY_SET_VALUE, &h, &k)) return e;
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  // Built with an explicit length, so NUL bytes inside binary data or string lists survive.
  std::string data = cbData ? std::string(reinterpret_cast<const char*>(lpData), cbData) : std::string();
  // Stored strings end in a NUL even if the caller left it out: "abc" with cbData 3 is stored as 4
  // bytes, and with its NUL and cbData 4 it stays as it is.
  if (IsStringType(dwType) && (data.empty() || data.back() != '\0')) data += '\0';
  win32::reg::Record(h, Change{Change::kSetValue, h->path, lpValueName ? lpValueName : "", dwType, std::move(data)});
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, 0, &h, &k, true)) return e;
  Key* sub = win32::reg::Find(k, win32::reg::SplitPath(lpSubKey));
  if (!sub) return ERROR_FILE_NOT_FOUND;
  const Value* v = sub->FindValue("");
  // A key without a default value reads as an empty string of size 1, while a missing key is an
  // error.
  std::string data = v ? v->data : std::string(1, '\0');
  DWORD size = lpcbData ? static_cast<DWORD>(*lpcbData) : 0;
  LSTATUS e = CopyData(data, reinterpret_cast<LPBYTE>(lpData), lpcbData ? &size : nullptr);
  // Written back on failure too, so a buffer that is too small still yields the size needed.
  if (lpcbData) *lpcbData = static_cast<LONG>(size);
  return e;
}

LSTATUS RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, KEY_SET_VALUE, &h, &k)) return e;
  if (dwType != REG_SZ || !lpData) return ERROR_INVALID_PARAMETER;
  // The length is measured here with its NUL, and the caller's count is ignored: "abc" gives 4
  // bytes.
  std::string data(lpData, std::strlen(lpData) + 1);
  win32::reg::Record(h, Change{Change::kSetValue, Join(h->path, lpSubKey), "", REG_SZ, std::move(data)});
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, KEY_SET_VALUE, &h, &k)) return e;
  std::string name = lpValueName ? lpValueName : "";
  // A missing value is reported to the caller and no change is recorded.
  if (!k->FindValue(name)) return ERROR_FILE_NOT_FOUND;
  win32::reg::Record(h, Change{Change::kDeleteValue, h->path, name, 0, {}});
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) { return DeleteKey(hKey, lpSubKey, false); }

DWORD SHDeleteKeyA(HKEY hKey, LPCSTR pszSubKey) { return static_cast<DWORD>(DeleteKey(hKey, pszSubKey, true)); }

LSTATUS RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  // RegEnumKeyExA writes the name's length back through its pointer; this copy takes it, as the
  // caller passed the size by value.
  DWORD cch = cchName;
  return RegEnumKeyExA(hKey, dwIndex, lpName, &cch, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                      LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, KEY_ENUMERATE_SUB_KEYS, &h, &k)) return e;
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  // Indexes follow the container's order, so deleting a key during an enumeration shifts those
  // after it. Callers count up from 0 until this answer.
  if (dwIndex >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& name = std::next(k->subkeys.begin(), dwIndex)->second->name;
  // Unlike CopyData, this leaves the count as it was and doesn't report the length needed. On
  // success the count excludes the NUL: "Run" needs 4 and answers 3.
  if (!CopyName(name, lpName, *lpcchName)) return ERROR_MORE_DATA;
  *lpcchName = static_cast<DWORD>(name.size());
  // Keys have no class and no write time here, so these answer an empty string and zeros.
  if (lpClass && lpcchClass && *lpcchClass > 0) *lpClass = '\0';
  if (lpcchClass) *lpcchClass = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, KEY_QUERY_VALUE, &h, &k)) return e;
  if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  if (dwIndex >= k->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = k->values[dwIndex];
  // A name that doesn't fit returns before the type or data is written. ERROR_MORE_DATA from the
  // last line instead means the name was delivered and only the data was too large.
  if (!CopyName(v.name, lpValueName, *lpcchValueName)) return ERROR_MORE_DATA;
  *lpcchValueName = static_cast<DWORD>(v.name.size());
  if (lpType) *lpType = v.type;
  // Without a size pointer the data is skipped; the check above has ensured that lpData is null
  // then.
  return lpcbData ? CopyData(v.data, lpData, lpcbData) : ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         LPFILETIME lpftLastWriteTime) {
  auto g = win32::reg::Lock();
  Handle* h;
  Key* k;
  if (LSTATUS e = Target(hKey, KEY_QUERY_VALUE, &h, &k)) return e;
  size_t maxSub = 0, maxName = 0, maxData = 0;
  // Name lengths exclude the NUL, so for subkeys "Run" and "Fonts" the answer is 5 and a buffer
  // needs 6. Data sizes are the stored bytes, with any NUL included. A key with no subkeys or
  // values answers 0.
  for (const auto& [f, sub] : k->subkeys) maxSub = std::max(maxSub, sub->name.size());
  for (const Value& v : k->values) {
    maxName = std::max(maxName, v.name.size());
    maxData = std::max(maxData, v.data.size());
  }
  if (lpClass && lpcchClass && *lpcchClass > 0) *lpClass = '\0';
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(k->subkeys.size());
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSub);
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = static_cast<DWORD>(k->values.size());
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = static_cast<DWORD>(maxName);
  if (lpcbMaxValueLen) *lpcbMaxValueLen = static_cast<DWORD>(maxData);
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}
