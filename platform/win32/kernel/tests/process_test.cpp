/*
 * Checks that a process can be asked for its exit code by id while it runs, after it has ended and
 * after its parent has reaped it. A forked child is held on a pipe so that each of these states is
 * reached for certain and not by timing.
 */
#include "win32/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win32/handle.h"
#include "win32/sync.h"

namespace {

// Gives 0xFFFFFFFF when the process can't be opened. The start value 12345 shows up in the result
// if the call succeeds without writing a code.
DWORD ExitCodeOf(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) return static_cast<DWORD>(-1);
  DWORD code = 12345;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  CloseHandle(h);
  return code;
}

// A process is alive until it ends: an ended child that is not yet reaped
// gives its exit code, and once reaped its id names no process.
TEST(ProcessTest, ExitCodeSaysWhetherAProcessStillRuns) {
  EXPECT_EQ(ExitCodeOf(GetCurrentProcessId()), STILL_ACTIVE);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c = 0;
    // Blocks until the parent sends a byte, so the child is surely alive for the first check.
    // _exit leaves without running the exit handlers copied from the test program.
    if (read(ready[0], &c, 1) != 1) _exit(1);
    _exit(7);
  }
  close(ready[0]);
  EXPECT_EQ(ExitCodeOf(static_cast<DWORD>(child)), STILL_ACTIVE) << "waiting for its go";
  ASSERT_EQ(write(ready[1], "g", 1), 1);
  close(ready[1]);
  siginfo_t info{};
  // WNOWAIT waits for the end but leaves the child unreaped, which is the state the next check
  // needs.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(ExitCodeOf(static_cast<DWORD>(child)), 7u) << "ended, not yet reaped";
  int status = 0;
  // Succeeds only if reading the exit code did not reap the child.
  ASSERT_EQ(waitpid(child, &status, 0), child) << "the status was left for the parent";
  EXPECT_EQ(WEXITSTATUS(status), 7);

  SetLastError(0);
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(child)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0), nullptr);
}

TEST(ProcessTest, ExitCodeOfSomethingElseThanAProcessFails) {
  // A valid handle of the wrong kind must fail like a bad one.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD code = 0;
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeProcess(event, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
  EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
}

}  // namespace
