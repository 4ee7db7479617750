/*
 * Checks which registry hive a key wrapper reads and writes when it is asked for a machine key, as
 * this depends on the reported Windows version. The tests fake a version, seed values through
 * plain Win32 calls, and go through the wrapper. Written values are then looked up with plain
 * calls again, so the wrapper's own reads don't vouch for its writes. The faked version outlives a
 * test body, so the fixture resets it after each test.
 */
#include "app/RegistryKey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sarn/temp_home.h"
#include "win32/system.h"

namespace {

const char kKey[] = "Software\\Zolta\\Sarnovite";

void SetVersion(DWORD major, DWORD minor) {
  win32::WindowsVersion v;
  v.major = major;
  v.minor = minor;
  win32::SetWindowsVersion(v);
}

// A failed ASSERT_EQ returns from this helper only, not from the calling test, and needs the void
// return type.
void Seed(HKEY root, const char* name, DWORD value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(root, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
}

// The stored size counts the terminating zero, so a text of 249 characters takes 250 bytes.
void SeedString(HKEY root, const char* name, const std::string& text) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(root, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(k);
}

// The value under root, or -1 when it is missing.
long long Stored(HKEY root, const char* name) {
  HKEY k;
  if (RegOpenKeyExA(root, kKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
  DWORD v = 0, size = sizeof v;
  LONG rc = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? static_cast<long long>(v) : -1;
}

class RegistryKeyTest : public sarn::test::HomeTest {
 protected:
  void TearDown() override { win32::ResetWindowsVersion(); }
};

// The code follows the exact major and minor pair, not a range: 10.0 shares Vista's code, while
// 6.1 and 5.3 are unknown.
TEST_F(RegistryKeyTest, ClassifiesWindowsVersions) {
  const struct {
    DWORD major, minor;
    int code;
  } cases[] = {{3, 51, kWinNT3}, {4, 0, kWinNT4}, {5, 0, kWin2000}, {5, 1, kWinXP}, {5, 2, kWin2003},
               {5, 3, kWinUnknown}, {6, 0, kWinVista}, {6, 1, kWinUnknown}, {7, 0, kWinUnknown},
               {10, 0, kWinVista}, {2, 0, kWinUnknown}};
  for (const auto& c : cases) {
    SetVersion(c.major, c.minor);
    EXPECT_EQ(CRegistryKey::GetWindowsVersion(), c.code) << c.major << "." << c.minor;
  }
}

TEST_F(RegistryKeyTest, OnXpTheUserMirrorWinsAndTakesEveryWrite) {
  SetVersion(5, 1);
  Seed(HKEY_LOCAL_MACHINE, "Both", 1);
  Seed(HKEY_CURRENT_USER, "Both", 2);
  Seed(HKEY_LOCAL_MACHINE, "MachineOnly", 3);

  CRegistryKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_READ), ERROR_SUCCESS);
  DWORD v = 0;
  // The value was seeded as "Both"; value names ignore case.
  EXPECT_EQ(key.ReadDword("both", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(key.ReadDword("MachineOnly", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 3u);
  // A marker value, to show that a failed read leaves the caller's default in place.
  v = 77;
  EXPECT_NE(key.ReadDword("Missing", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 77u);
  key.Close();

  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_WRITE), ERROR_SUCCESS);
  EXPECT_EQ(key.WriteDword("Written", 5), ERROR_SUCCESS);
  key.Close();
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, "Written"), 5);
  // The write went to the user hive instead of the machine hive, not to both.
  EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, "Written"), -1);
}

TEST_F(RegistryKeyTest, OnWindows7OnlyTheMachineKeyIsUsed) {
  SetVersion(6, 1);
  Seed(HKEY_LOCAL_MACHINE, "Both", 1);
  Seed(HKEY_CURRENT_USER, "Both", 2);
  CRegistryKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_READ), ERROR_SUCCESS);
  DWORD v = 0;
  EXPECT_EQ(key.ReadDword("Both", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  key.Close();
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_WRITE), ERROR_SUCCESS);
  key.WriteDword("Written", 9);
  key.Close();
  EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, "Written"), 9);
  EXPECT_EQ(Stored(HKEY_CURRENT_USER, "Written"), -1);
}

TEST_F(RegistryKeyTest, OpeningAMissingUserKeyCreatesIt) {
  CRegistryKey key;
  EXPECT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Other\\Firm", KEY_READ), ERROR_SUCCESS);
  key.Close();
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Other\\Firm", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

// With the terminator the two texts need 250 and 251 bytes, which puts them on either side of the
// limit.
TEST_F(RegistryKeyTest, StringsMustFitTheBuffer) {
  SetVersion(5, 1);
  SeedString(HKEY_LOCAL_MACHINE, "Fits", std::string(249, 'a'));
  SeedString(HKEY_LOCAL_MACHINE, "TooLong", std::string(250, 'b'));
  Seed(HKEY_LOCAL_MACHINE, "Number", 4);
  CRegistryKey key;
  key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_READ);
  char buf[kRegistryStringSize] = "default";
  EXPECT_EQ(key.ReadString("Fits", buf), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf), std::string(249, 'a'));
  // The successful read overwrote the default, so it is restored before the two reads that must
  // fail without touching it.
  std::snprintf(buf, sizeof buf, "default");
  EXPECT_NE(key.ReadString("TooLong", buf), ERROR_SUCCESS);
  EXPECT_NE(key.ReadString("Number", buf), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "default");
}

}  // namespace
