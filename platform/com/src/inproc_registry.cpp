/*
 * Keeps the registry entries that tie a class id to its server module. RegisterServerClasses
 * writes or deletes them, and FindInprocServer reads the module path back. Both build the key with
 * ClassKey and use the unnamed value of InprocServer32, so a change to that layout must be made on
 * both sides.
 */
#include <string>

#include "com/server.h"
#include "inproc.h"
#include "win32/path.h"
#include "win32/registry.h"

namespace {

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + com::GuidToString(clsid); }

// A registered server path: host paths as they are, Windows paths through the path layer.
std::string HostModulePath(const std::string& value) {
  if (!value.empty() && value[0] == '/') return value;
  return win32::ToHost(value);
}

}  // namespace

namespace com::detail {

HRESULT FindInprocServer(REFCLSID clsid, std::string* hostPath) {
  HKEY key = nullptr;
  std::string sub = ClassKey(clsid) + "\\InprocServer32";
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return REGDB_E_CLASSNOTREG;
  char buf[MAX_PATH * 4] = {};
  // One byte less than the zeroed buffer, so the text ends in a NUL even if the stored value has
  // none. A longer value makes the query fail and counts as not registered.
  DWORD size = sizeof buf - 1, type = 0;
  LSTATUS st = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(key);
  if (st != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !buf[0]) return REGDB_E_CLASSNOTREG;
  *hostPath = HostModulePath(buf);
  return hostPath->empty() ? CO_E_DLLNOTFOUND : S_OK;
}

}  // namespace com::detail

namespace com {

namespace {

bool SetString(HKEY key, const char* name, const std::string& value) {
  // The size includes the NUL, which REG_SZ data is expected to carry.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

std::string Narrow(const WCHAR* w) {
  std::string s;
  for (; w && *w; ++w) s.push_back(*w < 0x80 ? static_cast<char>(*w) : '?');
  return s;
}

}  // namespace

HRESULT RegisterServerClasses(const CFactoryTemplate* templates, int count, const std::string& modulePath, bool reg,
                              const char* threadingModel) {
  for (int i = 0; i < count; ++i) {
    std::string sub = ClassKey(*templates[i].m_ClsID);
    if (!reg) {
      // Deletes the key with its subkeys, InprocServer32 included. The result is ignored, so
      // removing a class that was never registered still ends in S_OK.
      SHDeleteKeyA(HKEY_CLASSES_ROOT, sub.c_str());
      continue;
    }
    HKEY cls = nullptr, server = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &cls, nullptr) !=
        ERROR_SUCCESS)
      return SELFREG_E_CLASS;
    bool ok = SetString(cls, nullptr, Narrow(templates[i].m_Name)) &&
              RegCreateKeyExA(cls, "InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &server, nullptr) ==
                  ERROR_SUCCESS;
    if (ok) ok = SetString(server, nullptr, modulePath) && SetString(server, "ThreadingModel", threadingModel);
    if (server) RegCloseKey(server);
    RegCloseKey(cls);
    // Stops at the first failure; classes written in earlier rounds stay registered.
    if (!ok) return SELFREG_E_CLASS;
  }
  return S_OK;
}

}  // namespace com
