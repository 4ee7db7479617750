// The viewing power policy and the user's policy back through the home's power
// schemes, the policy file, the screen-saver functions, the processor
// throttling and hibernation; the restore a start makes after a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FrameHome.h"
#include "SettingsSeed.h"
#include "app/MainFrame.h"
#include "app/PowerManager.h"
#include "app/RegistryKey.h"
#include "app/ViewerApp.h"
#include "mfc/ui_test.h"
#include "win32/library.h"
#include "win32/metrics.h"
#include "win32/power.h"
#include "win32/powrprof.h"

namespace {

// The seeded PATH is C:\, which is the root of the test's home, so the bare name is enough to read
// the file back.
constexpr char kPolicyFile[] = "PowerMgrFile.mgr";

// The policy is zeroed first so that bytes the call does not fill are equal in two copies; Same
// compares the raw bytes.
POWER_POLICY Current() {
  POWER_POLICY policy{};
  EXPECT_TRUE(GetCurrentPowerPolicies(nullptr, &policy));
  return policy;
}
POWER_POLICY Scheme(UINT id) {
  POWER_POLICY policy{};
  EXPECT_TRUE(ReadPwrScheme(id, &policy));
  return policy;
}
bool Same(const POWER_POLICY& a, const POWER_POLICY& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
UINT Active() {
  // A value that no test expects, so a call that left it alone would show.
  UINT id = 99;
  EXPECT_TRUE(GetActivePwrScheme(&id));
  return id;
}

class PowerManagerTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::RegisterPowerLibrary();
    win32::ResetSystemParameters();
    // The tests use a new CPowerManager for nearly each call, so what a switch saved lives outside
    // the object. Resetting it stands for a new process, and here it also clears what another test
    // left.
    CPowerManager::ResetState();
    apptest::SeedString("PATH", "C:\\");
  }
  void TearDown() override {
    CPowerManager::ResetState();
    // The throttling test hides the power library. Bringing it back here works even when an
    // assertion ended that test early.
    win32::ResetBuiltinAbsence();
    win32::ResetSystemParameters();
  }
  std::string PolicyFile() const {
    return home_.Read(kPolicyFile);
  }
};

TEST_F(PowerManagerTest, ViewingSavesTheUsersPolicyOnceAndKeepsEverythingAwake) {
  const POWER_POLICY user = Current();
  // The viewing policy sets this timeout to 0. If the user's were 0 already, the switch would
  // leave no trace in it.
  ASSERT_NE(user.user.VideoTimeoutAc, 0u);
  EXPECT_TRUE(CPowerManager().SetPowerMode(0, FALSE));
  const std::string file = PolicyFile();
  // Stops before the comparison below, which reads 144 bytes from the file's text.
  ASSERT_EQ(file.size(), 144u);
  EXPECT_EQ(std::memcmp(file.data(), &user, 144), 0) << "the file is the 144 bytes of the user's policy";

  // Built from the user's policy with only the timeouts cleared, so a change to some other field
  // fails the comparison too.
  POWER_POLICY expected = user;
  expected.user.IdleTimeoutAc = expected.user.IdleTimeoutDc = 0;
  expected.user.VideoTimeoutAc = expected.user.VideoTimeoutDc = 0;
  expected.user.SpindownTimeoutAc = expected.user.SpindownTimeoutDc = 0;
  expected.mach.DozeS4TimeoutAc = expected.mach.DozeS4TimeoutDc = 0;
  EXPECT_TRUE(Same(Current(), expected));

  // A second viewing switch finds the viewing policy: it must not save it over the user's.
  EXPECT_TRUE(CPowerManager().SetPowerMode(0, FALSE));
  EXPECT_EQ(PolicyFile(), file);
  EXPECT_TRUE(CPowerManager().SetPowerMode(1, FALSE));
  EXPECT_TRUE(Same(Current(), user));
}

TEST_F(PowerManagerTest, TheSchemeInForceIsTheOneChangedAndRestored) {
  const POWER_POLICY first = Scheme(0);
  // The second scheme is made active before the switch, so a manager that always worked on scheme
  // 0 would fail here.
  ASSERT_TRUE(SetActivePwrScheme(1, nullptr, nullptr));
  const POWER_POLICY portable = Scheme(1);
  CPowerManager().SetPowerMode(0, FALSE);
  EXPECT_EQ(Active(), 1u);
  EXPECT_EQ(Scheme(1).user.VideoTimeoutAc, 0u);
  CPowerManager().SetPowerMode(1, FALSE);
  EXPECT_EQ(Active(), 1u);
  EXPECT_TRUE(Same(Scheme(1), portable));
  EXPECT_TRUE(Same(Scheme(0), first)) << "another scheme is never written";
}

TEST_F(PowerManagerTest, ARestoreWithoutASavedPolicyChangesNothing) {
  const POWER_POLICY user = Current();
  struct {
    const char* what;
    // The case without a file has to come first, because the other one leaves a file behind. That
    // one holds 10 bytes instead of 144 and must count as no policy at all.
    const char* file;  // null: none
  } cases[] = {{"no file", nullptr}, {"a cut file", "0123456789"}};
  for (const auto& c : cases) {
    CPowerManager::ResetState();
    if (c.file) home_.Write(kPolicyFile, c.file);
    EXPECT_FALSE(CPowerManager().SetPowerMode(1, TRUE)) << c.what;
    EXPECT_TRUE(Same(Current(), user)) << c.what;
    EXPECT_EQ(Active(), 0u) << c.what;
  }
}

TEST_F(PowerManagerTest, AFileThatCannotBeWrittenLeavesThePolicyAsItIs) {
  const POWER_POLICY user = Current();
  // Writing a file below this name turns the name into a folder, so the policy file cannot be
  // created there.
  home_.Write(std::string(kPolicyFile) + "/in-the-way", "a folder where the file goes");
  // The policy is saved before anything is changed. When the save fails the switch stops there,
  // with the user's policy and the screen saver untouched.
  EXPECT_FALSE(CPowerManager().SetPowerMode(0, TRUE));
  EXPECT_TRUE(Same(Current(), user));
  EXPECT_TRUE(win32::ScreenSaver().active) << "nothing is switched off";
  CPowerManager().SetPowerMode(1, TRUE);  // nothing of this switch to bring back
  EXPECT_TRUE(Same(Current(), user));
  EXPECT_TRUE(win32::ScreenSaver().active);
}

TEST_F(PowerManagerTest, AStartAfterACrashBringsTheFilesPolicyBack) {
  const POWER_POLICY user = Current();
  CPowerManager().SetPowerMode(0, FALSE);
  // Forgets what was kept in memory, so the restore has only the policy file to work from.
  CPowerManager::ResetState();  // the process ended without its restore
  EXPECT_TRUE(CPowerManager().SetPowerMode(1, FALSE));
  EXPECT_TRUE(Same(Current(), user));
}

TEST_F(PowerManagerTest, ScreenSaverFunctionsAreSwitchedOffAndBack) {
  // Makes the two power-saving settings differ. A restore that simply turned both on, instead of
  // bringing back what it found, would fail on the low-power check below.
  SystemParametersInfoA(SPI_SETPOWEROFFACTIVE, TRUE, nullptr, 0);  // low power stays off
  {
    CRegistryKey desktop;
    ASSERT_EQ(desktop.Open(HKEY_CURRENT_USER, "Control Panel\\Desktop", KEY_ALL_ACCESS), ERROR_SUCCESS);
    desktop.WriteString("SCRNSAVE.EXE", "C:\\Windows\\stars.scr");
  }
  CPowerManager().SetPowerMode(0, TRUE);
  EXPECT_FALSE(win32::ScreenSaver().active);
  EXPECT_FALSE(win32::ScreenSaver().powerOffActive);
  char saver[kRegistryStringSize] = {};
  // This key stays open across the restore, so the same handle sees the value missing first and
  // then back with its old text.
  CRegistryKey desktop;
  desktop.Open(HKEY_CURRENT_USER, "Control Panel\\Desktop", KEY_READ);
  EXPECT_NE(desktop.ReadString("SCRNSAVE.EXE", saver), ERROR_SUCCESS) << "the screen saver is taken away";

  CPowerManager().SetPowerMode(1, TRUE);
  EXPECT_TRUE(win32::ScreenSaver().active);
  EXPECT_TRUE(win32::ScreenSaver().powerOffActive);
  EXPECT_FALSE(win32::ScreenSaver().lowPowerActive);
  EXPECT_EQ(desktop.ReadString("SCRNSAVE.EXE", saver), ERROR_SUCCESS);
  EXPECT_STREQ(saver, "C:\\Windows\\stars.scr");
  CRegistryKey settings;
  settings.Open(HKEY_LOCAL_MACHINE, apptest::kSettingsKey, KEY_READ);
  // Starts at 9 so that a value that could not be read is not taken for the expected 0.
  DWORD flag = 9;
  settings.ReadDword("ScreensavActive", &flag);
  EXPECT_EQ(flag, 0u);
}

TEST_F(PowerManagerTest, ProcessorThrottlingIsTurnedOffOnBatteryAndBack) {
  MACHINE_PROCESSOR_POWER_POLICY before{};
  ASSERT_TRUE(ReadProcessorPwrScheme(0, &before));
  ASSERT_NE(before.ProcessorPolicyDc.DynamicThrottle, PO_THROTTLE_NONE);
  // Giving back before anything was taken must report failure and leave the scheme as it was,
  // rather than write an empty policy over it.
  EXPECT_FALSE(CPowerManager().SetProcessorPowerScheme(FALSE)) << "nothing taken: nothing written back";
  MACHINE_PROCESSOR_POWER_POLICY now{};
  ReadProcessorPwrScheme(0, &now);
  EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);

  EXPECT_TRUE(CPowerManager().SetProcessorPowerScheme(TRUE));
  ReadProcessorPwrScheme(0, &now);
  EXPECT_EQ(now.ProcessorPolicyDc.DynamicThrottle, PO_THROTTLE_NONE);
  // A copy of the first policy with that single field changed, so the byte comparison catches a
  // change to the mains side as well.
  MACHINE_PROCESSOR_POWER_POLICY fast = before;
  fast.ProcessorPolicyDc.DynamicThrottle = PO_THROTTLE_NONE;
  EXPECT_EQ(std::memcmp(&now, &fast, sizeof now), 0) << "only the battery throttling changes";
  EXPECT_TRUE(CPowerManager().SetProcessorPowerScheme(FALSE));
  ReadProcessorPwrScheme(0, &now);
  EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);

  // Without the library the switch reports failure, and the scheme keeps the values restored just
  // before.
  win32::SetBuiltinLibraryAbsent("powrprof.dll", true);
  EXPECT_FALSE(CPowerManager().SetProcessorPowerScheme(TRUE));
  ReadProcessorPwrScheme(0, &now);
  EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
}

TEST_F(PowerManagerTest, HibernateAsksTheSystemOnlyWhenToldTo) {
  // Requests are counted from here, since the list may already hold some from other tests.
  const size_t before = win32::SuspendRequests().size();
  EXPECT_FALSE(CPowerManager().Hibernate(FALSE));
  EXPECT_EQ(win32::SuspendRequests().size(), before);
  EXPECT_TRUE(CPowerManager().Hibernate(TRUE));
  const auto requests = win32::SuspendRequests();
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_TRUE(requests.back().hibernate);
  EXPECT_FALSE(requests.back().force);
  EXPECT_FALSE(requests.back().wakeupEventsDisabled);
}

// The frame's start after a run that ended with the viewing policy in force.
class PowerManagerStartTest : public apptest::StartedFrameTest {
 protected:
  void TearDown() override {
    // The base ends the frame first. The reset comes after it, so that nothing saved during the
    // frame's life reaches the next test.
    StartedFrameTest::TearDown();
    CPowerManager::ResetState();
  }
};

TEST_F(PowerManagerStartTest, AStartAfterACrashRestoresTheUsersPolicy) {
  win32::RegisterPowerLibrary();
  CPowerManager::ResetState();
  const POWER_POLICY user = Current();
  // Puts the viewing policy in force and the user's policy in the file before a frame exists, just
  // as a run that broke off would leave them.
  CPowerManager().SetPowerMode(0, TRUE);
  CPowerManager::ResetState();  // the last run ended here
  // The setting must be there before Start, which reads it. The seeded 1 has become 0 in the frame
  // once the user's policy is back.
  apptest::SeedDword("PowerMgr", 1);
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->m_nPowerMgr, 0);
  EXPECT_TRUE(Same(Current(), user));
  EXPECT_TRUE(win32::ScreenSaver().active);
}

}  // namespace
