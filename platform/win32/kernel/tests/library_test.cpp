/*
 * Checks how built-in function tables and real shared objects both answer the Win32 library calls.
 * The fixture registers two built-in libraries before each test, and the tests then load, query
 * and free them through handles. Loads are counted, so the order of LoadLibrary and FreeLibrary
 * decides when a handle stops working. Failures are read from GetLastError directly after the
 * failing call, since a later call may replace the code.
 */
#include "win32/library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "sarn/temp_home.h"
#include "win32/path.h"

namespace {

typedef BOOL (*RegisterFn)(int);
typedef int (*AddFn)(int, int);

BOOL FakeRegister(int x) { return x > 0; }
int FakeCount() { return 7; }

// The third argument in SetUp makes User32 a system library, which is present before anyone loads
// it; powrprof is registered without it and has to be loaded first. TearDown lifts the absence
// marks so that a mark set in one test can't hide a library from the next.
class LibraryTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::RegisterBuiltinLibrary("User32.dll", {{"RegisterRawInputDevices", &FakeRegister}}, true);
    win32::RegisterBuiltinLibrary("powrprof.dll", {{"CountSchemes", &FakeCount}});
  }
  void TearDown() override { win32::ResetBuiltinAbsence(); }
};

TEST_F(LibraryTest, BuiltinNamesMatchLoosely) {
  // One library answers to another case, to a name without its extension and to its full System32
  // path. Calling fn(1) shows that the address returned is that of FakeRegister, which is true for
  // numbers above 0.
  for (const char* name : {"User32.dll", "USER32", "user32.DLL", "C:\\Windows\\System32\\user32.dll"}) {
    HMODULE h = LoadLibraryA(name);
    ASSERT_NE(h, nullptr) << name;
    auto fn = reinterpret_cast<RegisterFn>(GetProcAddress(h, "RegisterRawInputDevices"));
    ASSERT_NE(fn, nullptr) << name;
    EXPECT_TRUE(fn(1));
    EXPECT_TRUE(FreeLibrary(h));
  }
  // A system library is there without LoadLibrary; another one is not.
  EXPECT_NE(GetModuleHandleA("user32.dll"), nullptr);
  // GetModuleHandleA only looks a module up and never loads it, so this has to come before the
  // LoadLibraryA below.
  EXPECT_EQ(GetModuleHandleA("powrprof.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  HMODULE p = LoadLibraryA("PowrProf.dll");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetModuleHandleA("powrprof"), p);
  char path[MAX_PATH];
  // The path is in lower case although the library was just loaded as "PowrProf.dll".
  GetModuleFileNameA(p, path, MAX_PATH);
  EXPECT_STREQ(path, "C:\\Windows\\System32\\powrprof.dll");
  EXPECT_EQ(GetProcAddress(p, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // A name pointer with a value below 0x10000 is an ordinal, here 3, so it must be recognised
  // before it is read as a string.
  EXPECT_EQ(GetProcAddress(p, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(3))), nullptr) << "ordinal";
  EXPECT_TRUE(FreeLibrary(p));
  EXPECT_FALSE(FreeLibrary(p)) << "already unloaded";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(LibraryTest, AbsentFunctionsAndLibraries) {
  HMODULE h = LoadLibraryA("user32.dll");
  ASSERT_NE(h, nullptr);
  // The mark is set under "USER32" and lifted under "user32.dll", so absence uses the same loose
  // names as loading. It acts at once on h, which was loaded earlier.
  win32::SetBuiltinFunctionAbsent("USER32", "RegisterRawInputDevices", true);
  EXPECT_EQ(GetProcAddress(h, "RegisterRawInputDevices"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  win32::SetBuiltinFunctionAbsent("user32.dll", "RegisterRawInputDevices", false);
  EXPECT_NE(GetProcAddress(h, "RegisterRawInputDevices"), nullptr);

  win32::SetBuiltinLibraryAbsent("powrprof.dll", true);
  EXPECT_EQ(LoadLibraryA("powrprof.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  win32::SetBuiltinLibraryAbsent("user32", true);
  EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr);
  EXPECT_EQ(GetProcAddress(h, "RegisterRawInputDevices"), nullptr) << "a loaded handle exports nothing";
  // Lifts both library marks; h exports its function again without a new load.
  win32::ResetBuiltinAbsence();
  EXPECT_NE(LoadLibraryA("powrprof.dll"), nullptr);
  EXPECT_NE(GetProcAddress(h, "RegisterRawInputDevices"), nullptr);
}

TEST_F(LibraryTest, SharedLibraryBesideTheProgram) {
  // "win32_testlib.dll" is found as libwin32_testlib.so in ../lib.
  HMODULE a = LoadLibraryA("win32_testlib.dll");
  ASSERT_NE(a, nullptr) << win32::LastLibraryError();
  // Kept in a string because the dlopen checks below still need the path after the handle is dead.
  std::string host = win32::ModuleHostPath(a);
  ASSERT_FALSE(host.empty());
  auto add = reinterpret_cast<AddFn>(GetProcAddress(a, "TestLibAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(GetProcAddress(a, "Missing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  // The same file by its Windows path (upper case) is the same module.
  char winPath[MAX_PATH];
  DWORD n = GetModuleFileNameA(a, winPath, MAX_PATH);
  // Makes sure that there are three characters to compare with the drive prefix.
  ASSERT_GT(n, 3u);
  EXPECT_EQ(std::string(winPath, 3), "Z:\\");
  EXPECT_EQ(win32::ToHost(winPath), host);
  std::string upper(winPath);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  HMODULE b = LoadLibraryExA(upper.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  EXPECT_EQ(b, a);
  // One count from each of the two loads, though they used different names.
  EXPECT_EQ(win32::ModuleLoadCount(a), 2);
  EXPECT_EQ(GetModuleHandleA("win32_testlib.dll"), a);

  // Unloaded with the last FreeLibrary only.
  EXPECT_TRUE(FreeLibrary(a));
  // RTLD_NOLOAD gives a handle only if the library is already in memory, but that handle is a
  // reference too. Without the dlclose the library would stay loaded and the check after the
  // second FreeLibrary would fail.
  void* still = dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(still, nullptr);
  if (still) dlclose(still);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "unloaded";
  EXPECT_EQ(GetModuleHandleA("win32_testlib.dll"), nullptr);
  // The count went from 2 to 0 with the two calls above, so the handle is now invalid, and a
  // function look-up reports that and not a missing function.
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_EQ(GetProcAddress(a, "TestLibAdd"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(LibraryTest, LoadFailures) {
  // Lands in the root of drive C:, where "C:\\BAD.DLL" finds it without regard to case. The file
  // exists but can't be loaded, hence a bad format and not a missing module.
  home_.Write("bad.dll", "not a library");
  struct {
    const char* name;
    DWORD error;
  } cases[] = {
      {"nosuch.dll", ERROR_MOD_NOT_FOUND},
      {"C:\\nosuch\\kxts.ax", ERROR_MOD_NOT_FOUND},
      {"C:\\BAD.DLL", ERROR_BAD_EXE_FORMAT},
  };
  for (const auto& c : cases) {
    // Clears the code left by the previous case; the first two expect the same error, so a stale
    // one would pass.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(c.name), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(LoadLibraryExA("user32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
