/*
 * Tests the power schemes kept in power/schemes.ini under a temporary home folder, and the suspend
 * commands read from system.ini. Writing a scheme stores it and activating it is a separate step,
 * so the tests read back both the stored and the current policy. Some reach the calls directly and
 * one through the loaded library. Failure cases cover bad arguments, a failed file write, a
 * damaged entry and two processes writing at once.
 */
#include "win32/powrprof.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>

#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/atomic_file.h"
#include "win32/path.h"
#include "win32/library.h"
#include "win32/power.h"

namespace {

// Writes scheme args[1] (with that many seconds of screen time-out) again and again.
SARN_CHILD(SchemeWriter) {
  if (!win32::SetHomeFolder(args[0])) return 2;
  UINT id = static_cast<UINT>(std::stoul(args[1]));
  POWER_POLICY p{};
  if (!ReadPwrScheme(0, &p)) return 3;
  for (int i = 0; i < 40; ++i) {
    // A new value on each round, so the last one identifies the final write: scheme 10 ends at
    // 1039.
    p.user.VideoTimeoutAc = id * 100 + static_cast<ULONG>(i);
    if (!WritePwrScheme(&id, L"writer", nullptr, &p)) return 4;
  }
  return 0;
}

// Undoes the write hook and the absent library after each test, even one that stopped early, since
// both would otherwise affect later tests.
class PowerSchemeTest : public sarn::test::HomeTest {
 protected:
  void TearDown() override {
    win32::SetAtomicWriteHook(nullptr);
    win32::ResetBuiltinAbsence();
  }
};

ULONG At(const POWER_POLICY& p, size_t offset) {
  // Copied bytewise, so a field can be read by its offset without regard to type or alignment.
  ULONG v;
  std::memcpy(&v, reinterpret_cast<const char*>(&p) + offset, sizeof v);
  return v;
}

// The time-outs a viewing policy turns off, by byte offset in POWER_POLICY.
constexpr size_t kViewingFields[] = {28, 32, 56, 60, 64, 68, 108, 112};

TEST_F(PowerSchemeTest, ViewingPolicyWrittenAndActivatedIsTheCurrentOneAndPersists) {
  POWER_POLICY user{};
  GLOBAL_POWER_POLICY global{};
  ASSERT_TRUE(GetCurrentPowerPolicies(&global, &user));
  // Starts at a number that is not expected, so the 0 checked below must have been written by the
  // call.
  UINT active = 99;
  ASSERT_TRUE(GetActivePwrScheme(&active));
  EXPECT_EQ(active, 0u);
  for (size_t off : kViewingFields) EXPECT_NE(At(user, off), 0u) << "a default time-out is off at " << off;

  POWER_POLICY viewing = user;
  // Four bytes are one ULONG; zero means that the time-out is off.
  for (size_t off : kViewingFields) std::memset(reinterpret_cast<char*>(&viewing) + off, 0, 4);
  UINT scheme = 0;
  ASSERT_TRUE(WritePwrScheme(&scheme, nullptr, nullptr, &viewing));
  // Activation is given the same policy, so the current one must equal it byte for byte, the
  // fields left alone included.
  ASSERT_TRUE(SetActivePwrScheme(0, nullptr, &viewing));

  POWER_POLICY now{};
  ASSERT_TRUE(GetCurrentPowerPolicies(nullptr, &now));
  EXPECT_EQ(std::memcmp(&now, &viewing, sizeof now), 0);
  EXPECT_EQ(win32::PowerSchemeName(0), "Desktop");  // a null name keeps the old one
  ASSERT_FALSE(home_.Read("power/schemes.ini").empty());

  // The user's policy put back restores every field, the untouched ones included.
  ASSERT_TRUE(WritePwrScheme(&scheme, nullptr, nullptr, &user));
  ASSERT_TRUE(SetActivePwrScheme(0, nullptr, &user));
  ASSERT_TRUE(ReadPwrScheme(0, &now));
  EXPECT_EQ(std::memcmp(&now, &user, sizeof now), 0);
}

TEST_F(PowerSchemeTest, NewSchemeGetsItsNameAndBecomesActive) {
  POWER_POLICY p{};
  ASSERT_TRUE(ReadPwrScheme(1, &p));
  p.user.VideoTimeoutAc = 42;
  // No scheme 7 exists yet; writing under a free id creates it, here from a copy of scheme 1.
  UINT id = 7;
  ASSERT_TRUE(WritePwrScheme(&id, L"Zapping", L"for the evening", &p));
  EXPECT_EQ(win32::PowerSchemeName(7), "Zapping");
  POWER_POLICY cur{};
  ASSERT_TRUE(GetCurrentPowerPolicies(nullptr, &cur));
  EXPECT_NE(cur.user.VideoTimeoutAc, 42u) << "writing a scheme does not activate it";
  // With null policies the stored ones are used, so the 42 written earlier becomes current now.
  ASSERT_TRUE(SetActivePwrScheme(7, nullptr, nullptr));
  UINT active = 0;
  ASSERT_TRUE(GetActivePwrScheme(&active));
  EXPECT_EQ(active, 7u);
  ASSERT_TRUE(GetCurrentPowerPolicies(nullptr, &cur));
  EXPECT_EQ(cur.user.VideoTimeoutAc, 42u);
  MACHINE_PROCESSOR_POWER_POLICY proc{};
  EXPECT_TRUE(ReadProcessorPwrScheme(7, &proc)) << "a new scheme has a processor policy";
}

TEST_F(PowerSchemeTest, ProcessorThrottleChangedThroughTheLoadedLibrary) {
  // Has to come before LoadLibraryA, which finds the built-in library by its name.
  win32::RegisterPowerLibrary();
  HMODULE lib = LoadLibraryA("powrprof.dll");
  ASSERT_NE(lib, nullptr);
  // GetProcAddress returns an untyped pointer, so each cast must repeat the real signature
  // exactly; the compiler cannot check it.
  auto getActive = reinterpret_cast<BOOLEAN (*)(PUINT)>(GetProcAddress(lib, "GetActivePwrScheme"));
  auto readProc = reinterpret_cast<BOOLEAN (*)(UINT, PMACHINE_PROCESSOR_POWER_POLICY)>(
      GetProcAddress(lib, "ReadProcessorPwrScheme"));
  auto writeProc = reinterpret_cast<BOOLEAN (*)(UINT, PMACHINE_PROCESSOR_POWER_POLICY)>(
      GetProcAddress(lib, "WriteProcessorPwrScheme"));
  auto setActive = reinterpret_cast<BOOLEAN (*)(UINT, PGLOBAL_POWER_POLICY, PPOWER_POLICY)>(
      GetProcAddress(lib, "SetActivePwrScheme"));
  ASSERT_TRUE(getActive && readProc && writeProc && setActive);

  UINT id = 99;
  ASSERT_TRUE(getActive(&id));
  MACHINE_PROCESSOR_POWER_POLICY saved{}, copy{};
  ASSERT_TRUE(readProc(id, &saved));
  // Byte 84 is DynamicThrottle of the battery policy: 4 bytes of revision, 76 for the mains
  // policy, then 4 for the battery policy's own revision. The check by field name further down
  // confirms it.
  unsigned char bytes[sizeof saved];
  std::memcpy(bytes, &saved, sizeof bytes);
  EXPECT_EQ(bytes[84], PO_THROTTLE_ADAPTIVE) << "the battery policy throttles by default";
  bytes[84] = 0;
  std::memcpy(&copy, bytes, sizeof copy);
  ASSERT_TRUE(writeProc(id, &copy));
  ASSERT_TRUE(setActive(id, nullptr, nullptr));
  MACHINE_PROCESSOR_POWER_POLICY now{};
  ASSERT_TRUE(readProc(id, &now));
  EXPECT_EQ(now.ProcessorPolicyDc.DynamicThrottle, PO_THROTTLE_NONE);
  // The mains policy must stay as it was, which shows that the one byte changed nothing beside it.
  EXPECT_EQ(now.ProcessorPolicyAc.DynamicThrottle, saved.ProcessorPolicyAc.DynamicThrottle);
  ASSERT_TRUE(writeProc(id, &saved));
  ASSERT_TRUE(readProc(id, &now));
  EXPECT_EQ(std::memcmp(&now, &saved, sizeof now), 0);
  EXPECT_TRUE(FreeLibrary(lib));

  // From here on loading fails as on a system without the library; TearDown takes this back.
  win32::SetBuiltinLibraryAbsent("powrprof.dll", true);
  EXPECT_EQ(LoadLibraryA("powrprof.dll"), nullptr);
}

TEST_F(PowerSchemeTest, BadArgumentsAndUnknownSchemesFail) {
  POWER_POLICY p{};
  MACHINE_PROCESSOR_POWER_POLICY mp{};
  UINT id = 0;
  // Holds the call as a function, so that it runs inside the loop, after the last error has been
  // cleared.
  struct Case {
    const char* what;
    std::function<BOOLEAN()> call;
    DWORD error;
  };
  const Case cases[] = {
      {"ReadPwrScheme unknown", [&] { return ReadPwrScheme(55, &p); }, ERROR_FILE_NOT_FOUND},
      {"SetActivePwrScheme unknown", [&] { return SetActivePwrScheme(55, nullptr, nullptr); }, ERROR_FILE_NOT_FOUND},
      {"ReadProcessorPwrScheme unknown", [&] { return ReadProcessorPwrScheme(55, &mp); }, ERROR_FILE_NOT_FOUND},
      {"WriteProcessorPwrScheme unknown", [&] { return WriteProcessorPwrScheme(55, &mp); }, ERROR_FILE_NOT_FOUND},
      {"ReadPwrScheme null", [&] { return ReadPwrScheme(0, nullptr); }, ERROR_INVALID_PARAMETER},
      {"WritePwrScheme null id", [&] { return WritePwrScheme(nullptr, nullptr, nullptr, &p); }, ERROR_INVALID_PARAMETER},
      {"WritePwrScheme null policy", [&] { return WritePwrScheme(&id, nullptr, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"GetActivePwrScheme null", [&] { return GetActivePwrScheme(nullptr); }, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Cleared first, so that an error left by an earlier row cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  UINT active = 9;
  ASSERT_TRUE(GetActivePwrScheme(&active));
  EXPECT_EQ(active, 0u) << "a failed activation changes nothing";
}

TEST_F(PowerSchemeTest, FailedWriteKeepsTheStoreAndDamagedEntriesReadAsMissing) {
  POWER_POLICY p{};
  ASSERT_TRUE(ReadPwrScheme(0, &p));
  UINT id = 0;
  // Puts the scheme into the file first, so that there is content to compare with and to damage
  // later.
  ASSERT_TRUE(WritePwrScheme(&id, nullptr, nullptr, &p));
  const std::string before = home_.Read("power/schemes.ini");

  // Returning false makes the file write fail. The call must report that and leave both the file
  // and the value read back as they were.
  win32::SetAtomicWriteHook([](const std::string&) { return false; });
  POWER_POLICY changed = p;
  changed.user.VideoTimeoutAc = 1;
  EXPECT_FALSE(WritePwrScheme(&id, nullptr, nullptr, &changed));
  win32::SetAtomicWriteHook(nullptr);
  EXPECT_EQ(home_.Read("power/schemes.ini"), before);
  ASSERT_TRUE(ReadPwrScheme(0, &changed));
  EXPECT_EQ(changed.user.VideoTimeoutAc, p.user.VideoTimeoutAc);

  // Scheme 0's policy cut short: that scheme is gone, the others stay.
  std::string text = before;
  size_t at = text.find("Policy=");
  ASSERT_NE(at, std::string::npos);
  // "Policy=" is 7 characters long, so this drops the first two characters of the value and leaves
  // it too short to be read.
  text.erase(at + 7, 2);
  home_.Write("power/schemes.ini", text);
  SetLastError(0);
  EXPECT_FALSE(ReadPwrScheme(0, &changed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(ReadPwrScheme(1, &changed));
}

// Both processes rewrite the same file 40 times. If one wrote from an outdated copy, it would drop
// the other's scheme or bring back an older value; the final 1039 and 1139 rule that out.
TEST_F(PowerSchemeTest, ProgramsWritingAtOnceKeepEachOthersSchemes) {
  sarn::test::Child a("SchemeWriter", {home_.Path(), "10"});
  sarn::test::Child b("SchemeWriter", {home_.Path(), "11"});
  ASSERT_EQ(a.Wait(), 0);
  ASSERT_EQ(b.Wait(), 0);
  for (UINT id : {10u, 11u}) {
    POWER_POLICY p{};
    ASSERT_TRUE(ReadPwrScheme(id, &p)) << id;
    EXPECT_EQ(p.user.VideoTimeoutAc, id * 100 + 39) << id;
  }
}

class SuspendTest : public sarn::test::HomeTest {};

TEST_F(SuspendTest, RecordedOnlyUnlessTheUserSetsACommand) {
  // The list may already hold requests from earlier tests in this process, so its growth is
  // checked, not its size.
  size_t before = win32::SuspendRequests().size();
  EXPECT_TRUE(SetSuspendState(TRUE, FALSE, FALSE));
  auto all = win32::SuspendRequests();
  ASSERT_EQ(all.size(), before + 1);
  EXPECT_TRUE(all.back().hibernate);
  EXPECT_TRUE(all.back().command.empty());
}

TEST_F(SuspendTest, CommandIsSplitIntoWordsAndRunWithoutAShell) {
  // The spaces and the semicolon would break this name into several words and commands in a shell.
  // Passed on as one argument, it becomes the name of the file that touch creates.
  const std::string marker = home_.File("went to sleep; rm -rf x");
  home_.Write("system.ini", "[Power]\nSuspendCommand=touch \"" + marker + "\"\n");
  EXPECT_TRUE(SetSuspendState(FALSE, FALSE, FALSE));
  struct stat st;
  EXPECT_EQ(stat(marker.c_str(), &st), 0) << "one argument, the quoted name as it is";
  auto last = win32::SuspendRequests().back();
  EXPECT_EQ(last.command, (std::vector<std::string>{"touch", marker}));
}

// Hibernating takes HibernateCommand if it is set and falls back to SuspendCommand, as the third
// row shows; repeated blanks between words add no arguments. A command that runs but exits with
// failure gives ERROR_GEN_FAILURE, while one that cannot be found gives ERROR_FILE_NOT_FOUND.
TEST_F(SuspendTest, CommandChoiceAndFailures) {
  struct Case {
    const char* ini;
    BOOLEAN hibernate;
    BOOLEAN result;
    DWORD error;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"SuspendCommand=true\nHibernateCommand=false\n", FALSE, TRUE, 0, {"true"}},
      {"SuspendCommand=true\nHibernateCommand=false\n", TRUE, FALSE, ERROR_GEN_FAILURE, {"false"}},
      {"SuspendCommand=true   --flag  \n", TRUE, TRUE, 0, {"true", "--flag"}},
      {"SuspendCommand=/nonexistent/sleeper now\n", FALSE, FALSE, ERROR_FILE_NOT_FOUND, {"/nonexistent/sleeper", "now"}},
  };
  for (const Case& c : cases) {
    // Rewritten for each row, which works because the setting is read anew on every request.
    home_.Write("system.ini", std::string("[Power]\n") + c.ini);
    SetLastError(0);
    EXPECT_EQ(SetSuspendState(c.hibernate, FALSE, FALSE), c.result) << c.ini;
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error) << c.ini;
    }
    // The request is recorded with its words even when the command failed.
    EXPECT_EQ(win32::SuspendRequests().back().command, c.argv) << c.ini;
  }
}

}  // namespace
