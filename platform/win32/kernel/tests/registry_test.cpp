/*
 * Exercises the registry calls and the text files behind them, one file for each root key used
 * here. Changes are made in memory and reach the file when a key is flushed or closed;
 * ReloadRegistry drops the memory copy, so a read after it shows what was really saved. Several
 * tests use hooks that make calls or saves fail, or stop a save halfway, and compare the file
 * before and after. Others start child processes on the same home folder to check that programs
 * sharing a hive neither lose nor miss each other's changes.
 */
#include "win32/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/atomic_file.h"
#include "win32/path.h"

namespace {

const char kApp[] = "Software\\Zolta\\Sarnovite";

class RegistryTest : public sarn::test::HomeTest {
 protected:
  // Injected failures and the write hook are global and would carry over into the next test, also
  // when an ASSERT ended this one early. The reload comes last so that it runs with none of them
  // in force.
  ~RegistryTest() override {
    win32::FailRegistryCalls(0, 0);
    win32::FailRegistrySaves(0, 0);
    win32::SetAtomicWriteHook(nullptr);
    win32::ReloadRegistry();
  }

  // The caller has to close the handle. The root may also be a key opened before, not just one of
  // the predefined ones, and the result is null if the call fails.
  static HKEY Create(HKEY root, const char* sub) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS) << sub;
    return k;
  }
  // Passes the size with the terminator. A failed ASSERT leaves only this helper; the calling test
  // goes on.
  static void SetSz(HKEY k, const char* name, const std::string& s) {
    ASSERT_EQ(RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()),
                             static_cast<DWORD>(s.size() + 1)),
              ERROR_SUCCESS);
  }
  // The data of a value, or "<error N>".
  static std::string Get(HKEY root, const char* sub, const char* name, DWORD* type = nullptr) {
    HKEY k = nullptr;
    LSTATUS e = RegOpenKeyExA(root, sub, 0, KEY_READ, &k);
    if (e != ERROR_SUCCESS) return "<error " + std::to_string(e) + ">";
    BYTE buf[1024];
    DWORD size = sizeof buf;
    e = RegQueryValueExA(k, name, nullptr, type, buf, &size);
    RegCloseKey(k);
    if (e != ERROR_SUCCESS) return "<error " + std::to_string(e) + ">";
    // Returns the raw bytes, the terminator of a string included, which is why expected strings go
    // through Sz. The text "<error 2>" means that the key or the value was not found.
    return std::string(reinterpret_cast<char*>(buf), size);
  }
  static std::string Sz(const std::string& s) { return s + std::string(1, '\0'); }
};

TEST_F(RegistryTest, EachValueTypeSurvivesTheFile) {
  // Holds the byte values 1 to 255; 0 is left out because it would end the string.
  std::string allBytes;
  for (int c = 1; c < 256; ++c) allBytes += static_cast<char>(c);
  const struct {
    const char* name;
    DWORD type;
    std::string in;
    // Differs from the input only for strings without a terminator: abc gets one, and an empty
    // REG_SZ is kept as a single NUL. Other types keep their exact bytes, so a REG_DWORD of two
    // bytes stays two bytes long.
    std::string stored;
  } cases[] = {
      {"PATH", REG_SZ, Sz("C:\\Program Files\\Sarnovite"), Sz("C:\\Program Files\\Sarnovite")},
      {"NoNul", REG_SZ, "abc", Sz("abc")},
      {"Empty", REG_SZ, "", Sz("")},
      {"Bytes", REG_SZ, Sz(allBytes), Sz(allBytes)},
      {"Expand", REG_EXPAND_SZ, Sz("%HOME%\\\"x\""), Sz("%HOME%\\\"x\"")},
      {"Multi", REG_MULTI_SZ, std::string("a\0b c\0\0", 7), std::string("a\0b c\0\0", 7)},
      {"Count", REG_DWORD, std::string("\x0a\x00\x00\x80", 4), std::string("\x0a\x00\x00\x80", 4)},
      {"ShortDword", REG_DWORD, std::string("\x01\x02", 2), std::string("\x01\x02", 2)},
      {"Big", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8),
       std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
      {"Blob", REG_BINARY, std::string("\x00\xff\n\r\"\\]", 7), std::string("\x00\xff\n\r\"\\]", 7)},
      {"NoData", REG_BINARY, "", ""},
      {"", REG_SZ, Sz("default"), Sz("default")},
      {"odd \"name\" \\ \xe4=", REG_DWORD_BIG_ENDIAN, std::string("\0\0\0\1", 4), std::string("\0\0\0\1", 4)},
  };
  // The bracket, the percent sign and the control character would upset a section header in the
  // file if they were written without care.
  HKEY k = Create(HKEY_LOCAL_MACHINE, "Software\\Odd]Name%\x7f\\Values");
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueExA(k, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.in.data()),
                             static_cast<DWORD>(c.in.size())),
              ERROR_SUCCESS)
        << c.name;
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // Without this the checks would be answered from memory and say nothing about the file.
  win32::ReloadRegistry();
  for (const auto& c : cases) {
    DWORD type = 0;
    EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "software\\odd]name%\x7f\\values", c.name, &type), c.stored) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
}

TEST_F(RegistryTest, FileIsReadableText) {
  HKEY k = Create(HKEY_CURRENT_USER, kApp);
  SetSz(k, "Skin", "Default \"blue\"");
  DWORD n = 10;
  RegSetValueExA(k, "Volume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4);
  RegSetValueExA(k, "Pos", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\x01\xff"), 2);
  // The five bytes are a, NUL, b, NUL and the literal's own NUL. The file text expected below
  // shows only two of the three NULs: the one that closes the list is left out.
  RegSetValueExA(k, "Dirs", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("a\0b\0"), 5);
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // Each parent gets a header of its own even when it holds no values. Values stand in the order
  // they were set, and the number 10 is written as eight hex digits.
  EXPECT_EQ(home_.Read("registry/HKCU.reg"),
            "; Sarnovite registry hive\n"
            "[Software]\n"
            "[Software\\Zolta]\n"
            "[Software\\Zolta\\Sarnovite]\n"
            "\"Skin\"=sz:\"Default \\\"blue\\\"\"\n"
            "\"Volume\"=dword:0000000a\n"
            "\"Pos\"=hex:01,ff\n"
            "\"Dirs\"=multi_sz:\"a\\0b\\0\"\n");
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, kApp);
  SetSz(k, "Path", "one");
  // Replaces the data of Path and does not add a second value; the first spelling is the one that
  // enumeration returns.
  SetSz(k, "PATH", "two");
  RegCloseKey(k);
  HKEY again = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\zolta\\SARNOVITE");
  char name[64];
  DWORD cch = sizeof name;
  ASSERT_EQ(RegEnumValueA(again, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Path");
  // The call before put the length of the name in here, so the full size must be set again or the
  // buffer would seem too small.
  cch = sizeof name;
  EXPECT_EQ(RegEnumValueA(again, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(again);
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "software\\ZOLTA\\sarnovite", "path"), Sz("two"));
  HKEY sw = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &sw), ERROR_SUCCESS);
  ASSERT_EQ(RegEnumKeyA(sw, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Zolta");
  RegCloseKey(sw);
  // The hives are separate.
  EXPECT_EQ(Get(HKEY_CURRENT_USER, kApp, "Path"), "<error 2>");
}

TEST_F(RegistryTest, QueryAnswersSizeAndTooSmallBuffers) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, kApp);
  SetSz(k, "Name", "hello");
  const struct {
    bool withBuffer;
    DWORD size;
    LSTATUS result;
    DWORD sizeOut;
    const char* content;
  } cases[] = {
      {false, 0, ERROR_SUCCESS, 6, "untouched"},
      {true, 0, ERROR_MORE_DATA, 6, "untouched"},
      {true, 5, ERROR_MORE_DATA, 6, "untouched"},
      {true, 6, ERROR_SUCCESS, 6, "hello"},
      {true, 100, ERROR_SUCCESS, 6, "hello"},
  };
  for (const auto& c : cases) {
    char buf[16] = "untouched";
    DWORD size = c.size, type = 0;
    EXPECT_EQ(RegQueryValueExA(k, "name", nullptr, &type, c.withBuffer ? reinterpret_cast<BYTE*>(buf) : nullptr,
                               &size),
              c.result)
        << c.size;
    EXPECT_EQ(size, c.sizeOut) << c.size;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << c.size;
    EXPECT_STREQ(buf, c.content) << c.size;
  }
  DWORD size = 10;
  EXPECT_EQ(RegQueryValueExA(k, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  char buf[8];
  // A data buffer without a size pointer is refused, since the call could not know how much it may
  // write.
  EXPECT_EQ(RegQueryValueExA(k, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
            ERROR_INVALID_PARAMETER);

  // The default value through RegQueryValueA: "" when the key has none.
  LONG lsize = sizeof buf;
  // The key exists but has no default value, which reads as an empty string; the size 1 is its
  // NUL.
  ASSERT_EQ(RegQueryValueA(HKEY_LOCAL_MACHINE, kApp, buf, &lsize), ERROR_SUCCESS);
  EXPECT_EQ(lsize, 1);
  // Creates both keys on the way. The length argument is 0, yet the whole text is stored: 12
  // characters and a NUL give the 13 reported below, too many for the 8 bytes of buf.
  EXPECT_EQ(RegSetValueA(k, "Sub\\Deeper", REG_SZ, "defaultvalue", 0), ERROR_SUCCESS);
  lsize = sizeof buf;
  EXPECT_EQ(RegQueryValueA(k, "sub\\deeper", buf, &lsize), ERROR_MORE_DATA);
  EXPECT_EQ(lsize, 13);
  // An existing key without a default value reads as empty, but a key that does not exist is an
  // error.
  EXPECT_EQ(RegQueryValueA(k, "Nowhere", buf, &lsize), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Get(k, "Sub\\Deeper", nullptr), Sz("defaultvalue"));
  RegCloseKey(k);
}

TEST_F(RegistryTest, CreateMakesParentsAndTellsNewFromExisting) {
  HKEY k = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{1234}\\InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(k);
  // The key {1234} was made as a parent by the call above, so it now counts as existing, in other
  // case too.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "clsid\\{1234}", 0, nullptr, 0, KEY_READ, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  DWORD subkeys = 0;
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 1u);
  RegCloseKey(k);
  EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID\\{5678}", &k), ERROR_FILE_NOT_FOUND);
  // The variable still held the handle closed above, so this shows that a failed open clears it.
  EXPECT_EQ(k, nullptr);
  EXPECT_EQ(RegOpenKeyA(reinterpret_cast<HKEY>(0x4242), "CLSID", &k), ERROR_INVALID_HANDLE);
}

// Rights belong to the handle and not to the key: the same key is refused or allowed depending on
// how it was opened.
TEST_F(RegistryTest, AccessMaskLimitsWhatAHandleMayDo) {
  HKEY w = Create(HKEY_LOCAL_MACHINE, kApp);
  SetSz(w, "Name", "x");
  RegCloseKey(w);
  HKEY r = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kApp, 0, KEY_READ, &r), ERROR_SUCCESS);
  HKEY sub = nullptr;
  EXPECT_EQ(RegSetValueExA(r, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(r, "Name"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExA(r, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
  DWORD size = 0;
  // Asking for the size needs only read access, so this handle may do it.
  EXPECT_EQ(RegQueryValueExA(r, "Name", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(r);
  // Write access does not include reading: the query fails, while deleting the value through the
  // same handle works.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kApp, 0, KEY_WRITE, &w), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(w, "Name", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(w, "Name"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(w, "Name"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(w);
}

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeys) {
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C"));
  HKEY b = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\A\\B", &b), ERROR_SUCCESS);
  // Keys that still have subkeys are not deleted, so a tree has to go from the leaves up: first C,
  // then B.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\A"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\A\\B\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(b, "c"), ERROR_SUCCESS);
  // The handle b stays open while its key goes away, which sets up the check that follows.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\A\\B"), ERROR_SUCCESS);
  // A handle to a deleted key answers so instead of touching another.
  EXPECT_EQ(RegSetValueExA(b, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_KEY_DELETED);
  RegCloseKey(b);

  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C\\D"));
  // Removes the key with everything below it, unlike RegDeleteKeyA. The reload after it shows that
  // the deletion reached the file, and the parent Software must survive.
  EXPECT_EQ(SHDeleteKeyA(HKEY_LOCAL_MACHINE, "software\\a"), static_cast<DWORD>(ERROR_SUCCESS));
  win32::ReloadRegistry();
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\A", &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software", &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(RegistryTest, EnumerationOrderAndEnd) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, kApp);
  for (const char* n : {"b", "A", "Channels", "a2"}) RegCloseKey(Create(k, n));
  for (const char* n : {"Zeta", "alpha", "Mid"}) SetSz(k, n, n);
  char name[16];
  std::vector<std::string> keys;
  DWORD i = 0;
  for (; RegEnumKeyA(k, i, name, sizeof name) == ERROR_SUCCESS; ++i) keys.push_back(name);
  // Subkeys come sorted without regard to case, whatever order they were made in. Values, checked
  // further down, keep the order in which they were set.
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "a2", "b", "Channels"}));
  // The loop left i at 4, the number of subkeys, so this asks once more past the end and must get
  // the same answer.
  EXPECT_EQ(RegEnumKeyA(k, i, name, sizeof name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKeyA(k, 3, name, 8), ERROR_MORE_DATA);  // "Channels" needs 9
  // On the way in the size counts the terminator, so Channels needs 9; on the way out it does not,
  // hence 8.
  DWORD cch = 9;
  FILETIME ft{1, 1};
  ASSERT_EQ(RegEnumKeyExA(k, 3, name, &cch, nullptr, nullptr, nullptr, &ft), ERROR_SUCCESS);
  EXPECT_EQ(cch, 8u);

  std::vector<std::string> values;
  for (i = 0;; ++i) {
    cch = sizeof name;
    BYTE data[16];
    DWORD size = sizeof data, type = 0;
    LSTATUS e = RegEnumValueA(k, i, name, &cch, nullptr, &type, data, &size);
    if (e != ERROR_SUCCESS) {
      EXPECT_EQ(e, ERROR_NO_MORE_ITEMS);
      break;
    }
    EXPECT_EQ(cch, std::string(name).size());
    // Each value was set to its own name, so name and data can be checked against each other
    // without a table.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), Sz(name));
    values.push_back(name);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  BYTE small[2];
  DWORD size = sizeof small;
  cch = sizeof name;
  // The name fits but the data does not: Zeta needs 5 bytes with its NUL, and that size is
  // reported.
  EXPECT_EQ(RegEnumValueA(k, 0, name, &cch, nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);

  DWORD subkeys, maxSub, nValues, maxName, maxData;
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &nValues, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 4u);
  // The longest names are counted without a terminator, 8 for Channels and 5 for alpha, but the
  // longest data with it, so alpha gives 6. A caller has to add 1 to the name lengths before
  // allocating.
  EXPECT_EQ(maxSub, 8u);
  EXPECT_EQ(nValues, 3u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 6u);
  RegCloseKey(k);
}

TEST_F(RegistryTest, InjectedFailures) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, kApp);
  SetSz(k, "Name", "saved");
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  std::string before = home_.Read("registry/HKLM.reg");

  // Makes the next two registry calls fail. The open below uses up the first and the open inside
  // Get the second, which gives error 1012; the Get after that works again.
  win32::FailRegistryCalls(2, ERROR_CANTREAD);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kApp, 0, KEY_ALL_ACCESS, &k), ERROR_CANTREAD);
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Name"), "<error 1012>");
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Name"), Sz("saved"));

  // Only the next save fails, not the calls that change memory. So the flush reports the error,
  // the file keeps its old bytes, and the new value can still be read.
  win32::FailRegistrySaves(1, ERROR_DISK_FULL);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kApp, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  SetSz(k, "Name", "pending");
  EXPECT_EQ(RegFlushKey(k), ERROR_DISK_FULL);
  EXPECT_EQ(home_.Read("registry/HKLM.reg"), before);
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Name"), Sz("pending"));
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);  // the change is still pending, so this saves it
  // Shows that the close really wrote the value: the memory copy is dropped and the data comes
  // from the file.
  win32::ReloadRegistry();
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Name"), Sz("pending"));
}

TEST_F(RegistryTest, BrokenFileKeepsWhatCanBeRead) {
  // The result is false as soon as something could not be read, but the good lines around it are
  // still loaded. The header without a closing bracket does not spoil the section after it, and
  // that section's CRLF line ends are accepted as well. The last line ends inside its quotes, like
  // a file cut off during a write, and its value is dropped.
  EXPECT_FALSE(win32::SeedRegistryHive(HKEY_LOCAL_MACHINE,
                                       "[Software\\Zolta\\Sarnovite]\n"
                                       "\"Good\"=sz:\"yes\"\n"
                                       "\"Bad\"=dword:xyz\n"
                                       "garbage line\n"
                                       "\"Unknown\"=float:1.5\n"
                                       "[Software\\Broken\n"
                                       "\"Lost\"=sz:\"in a broken section\"\n"
                                       "[Software\\Zolta\\Sarnovite\\Sub]\r\n"
                                       "\"Count\"=dword:00000007\r\n"
                                       "\"Cut\"=sz:\"half writ"));
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Good"), Sz("yes"));
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Bad"), "<error 2>");
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Zolta\\Sarnovite\\Sub", "Count"), std::string("\x07\0\0\0", 4));
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Zolta\\Sarnovite\\Sub", "Cut"), "<error 2>");
  // Seeding replaces the whole hive: after a text with only a comment, nothing of the earlier keys
  // is left.
  EXPECT_TRUE(win32::SeedRegistryHive(HKEY_LOCAL_MACHINE, "; empty\n"));
  EXPECT_EQ(win32::RegistryHiveText(HKEY_LOCAL_MACHINE), "; Sarnovite registry hive\n");
}

// A key name holding the path separator is one name, in memory and after a save.
TEST_F(RegistryTest, KeyNameWithABackslashSurvivesASave) {
  auto rootNames = [] {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = sizeof name;
      if (RegEnumKeyExA(HKEY_LOCAL_MACHINE, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      names.emplace_back(name, size);
    }
    return names;
  };
  // In a header %5c is a backslash that belongs to the name, while a plain backslash separates
  // keys. The second header therefore means a subkey c below a key whose name is a, backslash, b.
  ASSERT_TRUE(win32::SeedRegistryHive(HKEY_LOCAL_MACHINE,
                                      "[%5c]\n\"V\"=sz:\"back\"\n"
                                      "[a%5cb\\c]\n\"W\"=sz:\"deep\"\n"));
  // The order fits a compare in upper case: A is 0x41 and comes before the backslash, 0x5c, while
  // a small a, 0x61, would come after it.
  const std::vector<std::string> seeded{"a\\b", "\\"};
  ASSERT_EQ(rootNames(), seeded);
  const std::string text = win32::RegistryHiveText(HKEY_LOCAL_MACHINE);

  HKEY k = Create(HKEY_LOCAL_MACHINE, "Other");
  // A change is needed for the close to write the file. The key is deleted again below so that the
  // hive text can be compared with the one taken before.
  SetSz(k, "Name", "forces a save");
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Other"), ERROR_SUCCESS);
  win32::ReloadRegistry();
  EXPECT_EQ(rootNames(), seeded);
  EXPECT_EQ(win32::RegistryHiveText(HKEY_LOCAL_MACHINE), text);
}

// Sets NAME=VALUE pairs under kApp of HKLM in the home args[0]; with "crash"
// as args[1] the process dies between writing the new file and renaming it,
// with "die" right after closing the key, before any exit-time save.
SARN_CHILD(registry_set) {
  // The child must work on the parent's home folder, or the two would not share a hive file.
  win32::SetHomeFolder(args[0]);
  bool crash = args[1] == "crash";
  bool flushEach = args[1] == "flush";
  // _exit ends the process on the spot, without exit handlers or destructors, as a crash would.
  // The code 3 tells the parent that the hook was really reached.
  if (crash) win32::SetAtomicWriteHook([](const std::string&) -> bool { _exit(3); });
  HKEY k = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kApp, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr)) return 1;
  // The pairs start after the home folder and the mode. Each is split at its first equals sign, so
  // a value may contain more of them.
  for (size_t i = 2; i < args.size(); ++i) {
    std::string name = args[i].substr(0, args[i].find('='));
    std::string value = args[i].substr(args[i].find('=') + 1);
    RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    // Saving after each value makes many small saves, which gives those of several processes a
    // chance to interleave.
    if (flushEach && RegFlushKey(k) != ERROR_SUCCESS) return 2;
  }
  LSTATUS closed = RegCloseKey(k);
  // Skips whatever would run at a normal exit, so only the close can have saved the values. Code 5
  // means the close succeeded, 4 that it did not.
  if (args[1] == "die") _exit(closed == ERROR_SUCCESS ? 5 : 4);
  return closed == ERROR_SUCCESS ? 0 : 4;
}

TEST_F(RegistryTest, AClosedKeysValuesAreInTheFileForOtherProgramsAtOnce) {
  EXPECT_EQ(sarn::test::RunChild("registry_set", {home_.Path(), "die", "Name=kept", "Other=too"}), 5);
  win32::ReloadRegistry();
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Name"), Sz("kept"));
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Other"), Sz("too"));
  EXPECT_EQ(win32::SaveRegistry(), static_cast<DWORD>(ERROR_SUCCESS)) << "nothing pending: only a flush";
}

TEST_F(RegistryTest, SaveInterruptedBeforeRenameKeepsTheOldRegistry) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, kApp);
  SetSz(k, "Name", "old");
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  std::string before = home_.Read("registry/HKLM.reg");

  // A hook that returns false stops the save before the new file takes the place of the old one,
  // and the close has to report that.
  win32::SetAtomicWriteHook([](const std::string&) { return false; });
  k = Create(HKEY_LOCAL_MACHINE, kApp);
  SetSz(k, "Name", "new");
  EXPECT_NE(RegCloseKey(k), ERROR_SUCCESS);
  win32::SetAtomicWriteHook(nullptr);
  // Drops the unsaved value from memory, so the answer comes from the file, which still has the
  // old one.
  win32::ReloadRegistry();
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Name"), Sz("old"));

  // The same interruption with a process that really ends in the middle. The old file must be left
  // byte for byte, as the last check compares.
  EXPECT_EQ(sarn::test::RunChild("registry_set", {home_.Path(), "crash", "Name=new", "Other=1"}), 3);
  win32::ReloadRegistry();
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Name"), Sz("old"));
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Other"), "<error 2>");
  EXPECT_EQ(home_.Read("registry/HKLM.reg"), before);
}

TEST_F(RegistryTest, ProcessesSharingAHiveKeepEachOthersChanges) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, kApp);
  SetSz(k, "Parent", "p");  // pending while the others save
  {
    // All four children are created before the first Wait, so they can run at the same time. Each
    // sets eight values under names of its own, from C0V0 to C3V7, 32 in all.
    std::vector<std::unique_ptr<sarn::test::Child>> children;
    for (int c = 0; c < 4; ++c) {
      std::vector<std::string> args{home_.Path(), "flush"};
      for (int v = 0; v < 8; ++v) args.push_back("C" + std::to_string(c) + "V" + std::to_string(v) + "=x");
      children.push_back(std::make_unique<sarn::test::Child>("registry_set", args));
    }
    for (auto& c : children) EXPECT_EQ(c->Wait(), 0);
  }
  // This process read the hive before the children saved. Its own save must add Parent to what is
  // now in the file and not write its older copy over their values.
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  win32::ReloadRegistry();
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Parent"), Sz("p"));
  for (int c = 0; c < 4; ++c)
    for (int v = 0; v < 8; ++v) {
      std::string name = "C" + std::to_string(c) + "V" + std::to_string(v);
      EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, name.c_str()), Sz("x")) << name;
    }
}

TEST_F(RegistryTest, OpeningRereadsAHiveChangedOnDisk) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, kApp);
  SetSz(k, "Name", "mine");
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // The mode "normal" matches none of the special ones, so the child sets the value, closes the
  // key and returns.
  ASSERT_EQ(sarn::test::RunChild("registry_set", {home_.Path(), "normal", "Name=theirs"}), 0);
  // There is no ReloadRegistry here on purpose of the check: opening the key must itself notice
  // that the file has changed.
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kApp, "Name"), Sz("theirs"));
}

}  // namespace
