/*
 * Runs threads started through win32::StartThread and CreateThread and checks the calls that act
 * on their handles. Until its body ends, a thread's handle stays unsignalled and reports
 * STILL_ACTIVE; waiting on the handle comes first, and only then are the exit code and the body's
 * writes checked. An event or CREATE_SUSPENDED holds a thread back so that checks made beforehand
 * cannot race with it.
 */
#include "win32/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "win32/handle.h"
#include "win32/sync.h"

namespace {

DWORD WINAPI Body(LPVOID param) {
  auto* seen = static_cast<std::atomic<DWORD>*>(param);
  *seen = GetCurrentThreadId();
  return 42;
}

TEST(ThreadTest, HandleSignalledWithExitCodeWhenTheThreadEnds) {
  std::atomic<DWORD> seen{0};
  // Manual reset and initially unset, so the body is blocked while the STILL_ACTIVE and
  // WAIT_TIMEOUT checks run.
  HANDLE go = CreateEvent(NULL, TRUE, FALSE, NULL);
  DWORD tid = 0;
  HANDLE t = win32::StartThread(
      [&] {
        WaitForSingleObject(go, INFINITE);
        return Body(&seen);
      },
      0, &tid);
  ASSERT_NE(t, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(seen, tid);
  EXPECT_EQ(GetThreadId(t), tid);
  EXPECT_NE(tid, GetCurrentThreadId());
  CloseHandle(t);
  CloseHandle(go);
}

TEST(ThreadTest, SuspendedUntilResumed) {
  std::atomic<DWORD> seen{0};
  DWORD tid = 0;
  HANDLE t = CreateThread(NULL, 0, Body, &seen, CREATE_SUSPENDED, &tid);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(tid, 0u);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
  EXPECT_EQ(seen, 0u);
  // ResumeThread answers the suspend count before the call: 1 here, and 0 below once the thread
  // has ended.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(seen, tid);
  EXPECT_EQ(ResumeThread(t), 0u);
  CloseHandle(t);
}

TEST(ThreadTest, ExitThreadEndsWithItsCodeAndRunsDestructors) {
  std::atomic<bool> unwound{false};
  HANDLE t = win32::StartThread([&] {
    struct Flag {
      std::atomic<bool>* f;
      ~Flag() { *f = true; }
    } flag{&unwound};
    // The stack has to be unwound for flag's destructor to run; a code of 9 instead of 1 shows
    // that the return is not reached.
    ExitThread(9);
    return DWORD{1};
  });
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 9u);
  EXPECT_TRUE(unwound);
  CloseHandle(t);
}

TEST(ThreadTest, PrioritiesAreRecorded) {
  // Body would write through this null parameter, so the thread must not be resumed.
  HANDLE t = CreateThread(NULL, 0, Body, nullptr, CREATE_SUSPENDED, NULL);
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_HIGHEST);
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  CloseHandle(t);  // the thread stays suspended and is never run; its handle is gone
  // A valid handle of the wrong kind: each thread call must report failure in its own way.
  HANDLE bad = CreateEvent(NULL, FALSE, FALSE, NULL);
  EXPECT_EQ(GetThreadPriority(bad), THREAD_PRIORITY_ERROR_RETURN);
  DWORD code;
  EXPECT_FALSE(GetExitCodeThread(bad, &code));
  EXPECT_EQ(ResumeThread(bad), static_cast<DWORD>(-1));
  CloseHandle(bad);
}

}  // namespace
