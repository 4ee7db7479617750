/*
 * Tests the launcher at three levels: Install with scripted calls, BindLibrary and Run with the
 * registered library in a temporary home, and the built program through a shell. Scripted runs are
 * judged by their call log and exit code, the others by the exit code and the files found in the
 * home. A driver package has to be written before a run that is meant to succeed.
 */
#include "driversetup/DriverSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "codecs/drvsetup.h"
#include "sarn/run_command.h"
#include "sarn/temp_home.h"
#include "win32/debug.h"
#include "win32/library.h"

namespace {

using driversetup::Calls;

constexpr int kProduct = SARN_DRVSETUP_PRODUCT;

// A scripted library: each call is logged with its argument and answers the
// next of its results.
struct Script {
  int remove = 0;
  // Results of the update calls in order; calls beyond the end of the list answer 1.
  std::vector<int> updates;
  std::vector<std::string> log;
};
// The scripted calls become plain function pointers and cannot capture anything, so they find
// their script here. It must be set before Install is called.
Script* g_script = nullptr;

// The product is logged in hex, as in update(2A7B), so comparing logs also checks the argument of
// each call.
std::string Entry(const char* name, int product) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s(%X)", name, static_cast<unsigned>(product));
  return buf;
}

Calls ScriptedCalls() {
  Calls c;
  c.cleanTempDirectory = [] {
    g_script->log.push_back("clean");
    return 0;  // ignored, like the copy's -1 below
  };
  c.copyAllDirectory = [](int p) {
    g_script->log.push_back(Entry("copy", p));
    return -1;
  };
  c.removeOldDriver = [](int p) {
    g_script->log.push_back(Entry("remove", p));
    return g_script->remove;
  };
  c.updateDevice = [](int p) {
    g_script->log.push_back(Entry("update", p));
    // The current call is already in the log, so n is 1 on the first update and updates[n - 1] is
    // its result. With {0, 1} the first call fails and the second succeeds.
    const size_t n = std::count_if(g_script->log.begin(), g_script->log.end(),
                                   [](const std::string& e) { return e.rfind("update", 0) == 0; });
    return n <= g_script->updates.size() ? g_script->updates[n - 1] : 1;
  };
  return c;
}

bool Traced(const std::string& line) {
  const std::vector<std::string> lines = win32::DebugLog();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(DriverSetupTest, CallsInOrderRetriesTheUpdateOnceAndReportsTheOutcome) {
  const std::string clean = "clean", copy = Entry("copy", 0x2A7B), remove = Entry("remove", 0x2A7B),
                    update = Entry("update", 0x2A7B);
  // Updates of 2 and -1 show that only 1 means installed; removals of 1 and -1 show that both
  // signs stop the installation before the update.
  struct Case {
    int remove;
    std::vector<int> updates;
    std::vector<std::string> log;
    int exit;
  } cases[] = {
      {0, {1}, {clean, copy, remove, update}, driversetup::kInstalled},
      {0, {0, 1}, {clean, copy, remove, update, update}, driversetup::kInstalled},
      {0, {0, 0}, {clean, copy, remove, update, update}, driversetup::kUpdateFailed},
      {0, {2, -1}, {clean, copy, remove, update, update}, driversetup::kUpdateFailed},
      {1, {}, {clean, copy, remove}, driversetup::kOldDriverKept},
      {-1, {}, {clean, copy, remove}, driversetup::kOldDriverKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "remove " << c.remove << ", updates " << c.updates.size());
    Script script{c.remove, c.updates, {}};
    g_script = &script;
    // A trace left by an earlier case would otherwise be taken for one of this case.
    win32::ClearDebugLog();
    EXPECT_EQ(driversetup::Install(ScriptedCalls(), 0x2A7B), c.exit);
    EXPECT_EQ(script.log, c.log);
    EXPECT_EQ(Traced("VC8"), c.remove == 0) << "the trace comes between removal and update";
  }
  // The script it pointed to ended with the last pass of the loop.
  g_script = nullptr;
}

// Paths of the product's folders below the home.
std::string Folder(const char* fmt) {
  // For product 0x2A7B, Driver/%04X/kxbda.inf becomes Driver/2A7B/kxbda.inf.
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, static_cast<unsigned>(kProduct));
  return buf;
}

// The product's driver package; without a .sys the update cannot succeed.
void WritePackage(const sarn::test::TempHome& home, bool withDriver) {
  home.Write(Folder("Driver/%04X/kxbda.inf"), "inf");
  if (withDriver) home.Write(Folder("Driver/%04X/x64/kxbda.sys"), "driver");
}

class DriverSetupLibraryTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override { codecs::RegisterDrvSetupLibrary(); }
  // Also runs after a failed assertion, so a library or function marked absent does not stay
  // absent for later tests.
  void TearDown() override { win32::ResetBuiltinAbsence(); }
  // The copy step puts the .inf here, so its presence tells whether the installation steps were
  // begun.
  bool Staged() const { return !home_.Read(Folder("Temp/KXDrvSetup/%04X/kxbda.inf")).empty(); }
};

TEST(DriverSetupTest, TheStandInLibraryInstallsOrTheFailureIsTheExitCode) {
  codecs::RegisterDrvSetupLibrary();
  struct Case {
    bool package, driver;
    int exit;
  } cases[] = {
      {true, true, driversetup::kInstalled},
      {true, false, driversetup::kUpdateFailed},  // staged and old files gone, but nothing to install
      {false, false, driversetup::kOldDriverKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "package " << c.package << ", driver " << c.driver);
    // A new home for each case: a driver installed by the first would otherwise still be found in
    // the next two.
    sarn::test::TempHome home;
    // Without a package the removal step already reports failure, so the exit code is
    // kOldDriverKept and no update is tried.
    if (c.package) WritePackage(home, c.driver);
    EXPECT_EQ(driversetup::Run(kProduct), c.exit);
    EXPECT_EQ(home.Read("Windows/System32/drivers/kxbda.sys"), c.exit == driversetup::kInstalled ? "driver" : "");
  }
}

TEST_F(DriverSetupLibraryTest, AMissingLibraryOrCallRunsNothing) {
  const char* const calls[] = {"CleanTempDirectory", "CopyAllDirectory_noprod_ni", "del_sys_inf_pnf_FAST",
                               "UpdateDevice_prod_x64"};
  // The package is complete, so the absent function or library is the one thing that can stop the
  // installation.
  WritePackage(home_, true);
  for (const char* absent : calls) {
    SCOPED_TRACE(absent);
    // One function is absent at a time, which covers each place in the binding order, up to the
    // last, where three are already bound.
    win32::SetBuiltinFunctionAbsent("KXDrvSetup64.dll", absent, true);
    Calls bound;
    EXPECT_EQ(driversetup::BindLibrary(driversetup::LibraryPath(), &bound), nullptr);
    EXPECT_EQ(bound.cleanTempDirectory, nullptr) << "nothing is half bound";
    EXPECT_EQ(driversetup::Run(kProduct), driversetup::kNotStarted);
    EXPECT_FALSE(Staged());
    win32::ResetBuiltinAbsence();
  }
  win32::SetBuiltinLibraryAbsent("KXDrvSetup64.dll", true);
  EXPECT_EQ(driversetup::Run(kProduct), driversetup::kNotStarted);
  EXPECT_FALSE(Staged());
  EXPECT_EQ(home_.Read("Windows/System32/drivers/kxbda.sys"), "");
}

// The program itself: its exit code is the outcome (the shell echoes it).
TEST_F(DriverSetupLibraryTest, TheProgramEndsWithTheOutcome) {
  // The shell prints the exit code after the program ends, so the expected text also requires that
  // the program itself prints nothing to standard output.
  const std::string run = "'" SARN_KXSETUP6 "' --home '" + home_.Path() + "'; echo $?";
  EXPECT_EQ(sarn::test::RunCommand(run), "2\n") << "no package: the old driver is kept";
  // The program is another process, so its trace is read from the log file in the home and not
  // from this process's debug log.
  EXPECT_EQ(home_.Read("log/debug.log").find("VC8"), std::string::npos);

  WritePackage(home_, true);
  // The same home is used again: the earlier failed run must leave nothing that blocks a later
  // installation.
  EXPECT_EQ(sarn::test::RunCommand(run), "0\n");
  EXPECT_EQ(home_.Read("Windows/System32/drivers/kxbda.sys"), "driver");
  EXPECT_EQ(home_.Read("Windows/inf/kxbda.inf"), "inf");
  EXPECT_NE(home_.Read("log/debug.log").find("VC8"), std::string::npos);
}

}  // namespace
