// Settings a test stores before the frame starts, as an earlier run left them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "win32/registry.h"

namespace apptest {

constexpr char kSettingsKey[] = "Software\\Zolta\\Sarnovite";

inline void SeedString(const char* name, const std::string& text) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
  RegCloseKey(k);
}

inline void SeedDword(const char* name, DWORD value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
}

// A DWORD setting as the frame saved it: to the user's mirror of the machine key; 99 when missing.
inline DWORD StoredDword(const char* name) {
  HKEY key;
  DWORD value = 99, size = sizeof value;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
  RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

// A stored value as text ("#n" for a number), or "missing".
inline std::string Stored(HKEY root, const char* key, const char* name) {
  HKEY k;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "missing";
  char buf[512];
  DWORD type = 0, size = sizeof buf;
  LONG rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return "missing";
  if (type == REG_DWORD) return "#" + std::to_string(*reinterpret_cast<DWORD*>(buf));
  return std::string(buf);
}

}  // namespace apptest
