/*
 * Runs waits on events, mutexes and semaphores from several threads and checks the exact answer of
 * each, then critical sections and interlocked arithmetic. Timed tests keep one order: start a
 * worker, call WaitForClockWaiters until it is counted as blocked, advance the virtual clock or
 * signal the object, then join and read the result. Advancing before the worker is counted could
 * start its time-out from the later time and leave the join hanging. Results come back in atomics
 * preset to 0xDEAD, which none of these waits answers, so a thread still waiting can be told from
 * a finished one. The fixture compares open handle counts, so a test must close what it creates,
 * threads included.
 */
#include "win32/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "win32/clock.h"
#include "win32/handle.h"
#include "win32/thread.h"

namespace {

// Each test runs on the virtual clock; waits for results use INFINITE so they
// never depend on it.
class SyncTest : public ::testing::Test {
 protected:
  // The count is taken before the test body creates anything, so handles already open elsewhere do
  // not count as leaks.
  void SetUp() override {
    win32::UseVirtualClock(true);
    handles_ = win32::OpenHandleCount();
  }
  // Runs after a fatal assertion too, so real time comes back even when a test stops early.
  void TearDown() override {
    win32::UseVirtualClock(false);
    EXPECT_EQ(win32::OpenHandleCount(), handles_) << "handle leak";
  }
  // A worker that waits on hs (all or any) with a time-out and reports the answer.
  HANDLE Waiter(std::vector<HANDLE> hs, bool all, DWORD ms, std::atomic<DWORD>* result) {
    // The handle list is copied into the thread, but result is a plain pointer: the atomic must
    // outlive the worker, so callers join before it goes out of scope.
    return win32::StartThread([=] {
      *result = WaitForMultipleObjects(static_cast<DWORD>(hs.size()), hs.data(), all, ms);
      return DWORD{0};
    });
  }
  static void Join(HANDLE t) {
    // A fatal failure here returns from Join only; the calling test goes on and the handle stays
    // open.
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
  }
  // Gives a wrongly woken thread real time to show itself.
  static void Grace() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
  size_t handles_ = 0;
};

TEST_F(SyncTest, TimedWaitEndsOnTheClockNotBefore) {
  HANDLE ev = CreateEvent(NULL, TRUE, FALSE, NULL);
  std::atomic<DWORD> r{0xDEAD};
  HANDLE t = Waiter({ev}, false, 15000, &r);
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  // One millisecond short of the 15000 time-out, so the worker must still be blocked.
  win32::AdvanceClock(14999);
  Grace();
  EXPECT_EQ(r, 0xDEADu);
  EXPECT_EQ(win32::ClockWaiterCount(), 1u);
  win32::AdvanceClock(1);
  Join(t);
  EXPECT_EQ(r, WAIT_TIMEOUT);
  CloseHandle(ev);
}

TEST_F(SyncTest, SetEventBeforeTheDeadlineWakesTheWaiter) {
  HANDLE ev = CreateEvent(NULL, FALSE, FALSE, NULL);
  std::atomic<DWORD> r{0xDEAD};
  HANDLE t = Waiter({ev}, false, 15000, &r);
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  // Leaves 5000 ms of the time-out. The clock does not move again, so only SetEvent can end the
  // wait.
  win32::AdvanceClock(10000);
  ASSERT_TRUE(SetEvent(ev));
  Join(t);
  EXPECT_EQ(r, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);  // auto-reset: consumed
  CloseHandle(ev);
}

TEST_F(SyncTest, SleepOnTheVirtualClock) {
  std::atomic<int> stage{0};
  HANDLE t = win32::StartThread([&] {
    Sleep(5000);
    stage = 1;
    Sleep(5000);
    stage = 2;
    return DWORD{0};
  });
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  win32::AdvanceClock(4999);
  Grace();
  EXPECT_EQ(stage, 0);
  win32::AdvanceClock(1);
  while (stage != 1) std::this_thread::yield();
  // Stage 1 proves the first Sleep is over, so the waiter counted here belongs to the second.
  // Without that spin the count could still be the first one's and the advance would come too
  // early.
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  win32::AdvanceClock(5000);
  Join(t);
  EXPECT_EQ(stage, 2);
}

TEST_F(SyncTest, WaitAllNeedsEveryObjectWaitAnyTheFirstReady) {
  HANDLE a = CreateEvent(NULL, FALSE, FALSE, NULL);
  HANDLE b = CreateEvent(NULL, FALSE, FALSE, NULL);
  std::atomic<DWORD> all{0xDEAD}, any{0xDEAD};
  // These waits are INFINITE and need no clock check: an auto-reset event set before a worker
  // arrives stays set until a wait takes it.
  HANDLE ta = Waiter({a, b}, true, INFINITE, &all);
  HANDLE tb = Waiter({a, b}, false, INFINITE, &any);
  // Only the wait-any can finish on b alone, and b has index 1 in its list.
  SetEvent(b);
  Join(tb);
  EXPECT_EQ(any, WAIT_OBJECT_0 + 1);
  // Leaves the wait-all with a but not b. It must go on waiting, and finishes once b is set again.
  SetEvent(a);
  Grace();
  EXPECT_EQ(all, 0xDEADu);  // b was taken by the wait-any
  SetEvent(b);
  Join(ta);
  EXPECT_EQ(all, WAIT_OBJECT_0);
  // Wait-all takes all or nothing.
  SetEvent(a);
  HANDLE both[] = {a, b};
  // Only a is set. The failed wait must not consume it, which the single wait on a then proves.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(SyncTest, AutoResetReleasesExactlyOneWaiter) {
  HANDLE ev = CreateEvent(NULL, FALSE, FALSE, NULL);
  constexpr int kWaiters = 4;
  std::atomic<DWORD> r[kWaiters];
  HANDLE t[kWaiters];
  for (int i = 0; i < kWaiters; ++i) {
    r[i] = 0xDEAD;
    t[i] = Waiter({ev}, false, 1000, &r[i]);
  }
  // The four waiters must be blocked first, so that one SetEvent has several threads to choose
  // from.
  ASSERT_TRUE(win32::WaitForClockWaiters(kWaiters));
  SetEvent(ev);
  // Lets the released thread leave, and a wrongly released second one show itself, before the
  // clock ends the remaining waits.
  Grace();
  win32::AdvanceClock(1000);
  int woken = 0, timedOut = 0;
  for (int i = 0; i < kWaiters; ++i) {
    Join(t[i]);
    // Each comparison adds 0 or 1, so the totals must come to 1 woken and 3 timed out.
    woken += r[i] == WAIT_OBJECT_0;
    timedOut += r[i] == WAIT_TIMEOUT;
  }
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(timedOut, kWaiters - 1);
  CloseHandle(ev);
}

TEST_F(SyncTest, ManualResetAndPulse) {
  HANDLE ev = CreateEvent(NULL, TRUE, TRUE, NULL);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);  // stays signalled
  ResetEvent(ev);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  std::atomic<DWORD> r1{0xDEAD}, r2{0xDEAD};
  HANDLE t1 = Waiter({ev}, false, 1000, &r1);
  HANDLE t2 = Waiter({ev}, false, 1000, &r2);
  // A pulse reaches only threads already waiting. One that came later would miss it and, with the
  // clock standing still, its join would never return.
  ASSERT_TRUE(win32::WaitForClockWaiters(2));
  PulseEvent(ev);  // releases both waiting now, then is unsignalled
  Join(t1);
  Join(t2);
  EXPECT_EQ(r1, WAIT_OBJECT_0);
  EXPECT_EQ(r2, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  CloseHandle(ev);
}

TEST_F(SyncTest, MutexIsRecursiveAndOwnedByOneThread) {
  // The creator owns the mutex at once, so the wait on the next line is its second entry and two
  // releases are needed.
  HANDLE m = CreateMutex(NULL, TRUE, NULL);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  std::atomic<DWORD> r{0xDEAD};
  std::atomic<BOOL> released{TRUE};
  HANDLE t = win32::StartThread([&] {
    // The worker does not own the mutex yet, so this release must fail and leave the owner's count
    // alone.
    released = ReleaseMutex(m);
    r = WaitForSingleObject(m, INFINITE);
    ReleaseMutex(m);
    return DWORD{0};
  });
  ASSERT_TRUE(ReleaseMutex(m));  // one of two entries
  Grace();
  EXPECT_EQ(r, 0xDEADu);
  ASSERT_TRUE(ReleaseMutex(m));
  Join(t);
  EXPECT_FALSE(released);
  EXPECT_EQ(r, WAIT_OBJECT_0);
  // Both entries are already given back, so a third release is refused.
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(m);
}

TEST_F(SyncTest, MutexOfAnEndedThreadIsAbandoned) {
  HANDLE m = CreateMutex(NULL, FALSE, NULL);
  HANDLE ev = CreateEvent(NULL, TRUE, FALSE, NULL);
  // Returning from the thread function and calling ExitThread must both abandon the mutex, even
  // though the worker entered it twice.
  for (bool viaExitThread : {false, true}) {
    HANDLE t = win32::StartThread([&] {
      WaitForSingleObject(m, INFINITE);
      WaitForSingleObject(m, INFINITE);
      if (viaExitThread) ExitThread(7);
      return DWORD{3};
    });
    Join(t);
    HANDLE hs[] = {ev, m};
    // The event at index 0 is not set, so the answer is the abandoned base plus the mutex's index
    // 1.
    EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 0), WAIT_ABANDONED_0 + 1) << viaExitThread;
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // abandoned once, then owned again
    // Two releases match this thread's own two waits; the ended worker's entries are gone.
    ASSERT_TRUE(ReleaseMutex(m));
    ASSERT_TRUE(ReleaseMutex(m));
  }
  // A std::thread that ends owning it abandons it too.
  std::thread([&] { WaitForSingleObject(m, INFINITE); }).join();
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
  ReleaseMutex(m);
  CloseHandle(m);
  CloseHandle(ev);
}

TEST_F(SyncTest, SemaphoreCounts) {
  // A starting count of 3 above the maximum of 2 is refused.
  EXPECT_EQ(CreateSemaphore(NULL, 3, 2, NULL), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HANDLE s = CreateSemaphore(NULL, 2, 3, NULL);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  LONG prev = -1;
  // Takes the count from 0 to its maximum of 3; prev receives the count before the release.
  ASSERT_TRUE(ReleaseSemaphore(s, 3, &prev));
  EXPECT_EQ(prev, 0);
  // One more would make 4. The refusal must leave the count at 3, which the workers below confirm
  // by taking exactly three.
  EXPECT_FALSE(ReleaseSemaphore(s, 1, &prev));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  std::atomic<DWORD> r[4];
  HANDLE t[4];
  for (int i = 0; i < 4; ++i) {
    r[i] = 0xDEAD;
    t[i] = Waiter({s}, false, 100, &r[i]);
  }
  // Three workers are served at once, so only one can ever block on the clock.
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  Grace();
  win32::AdvanceClock(100);
  int got = 0;
  for (int i = 0; i < 4; ++i) {
    Join(t[i]);
    got += r[i] == WAIT_OBJECT_0;
  }
  EXPECT_EQ(got, 3);
  CloseHandle(s);
}

TEST_F(SyncTest, BadWaitsFail) {
  HANDLE ev = CreateEvent(NULL, TRUE, TRUE, NULL);
  HANDLE closed = CreateEvent(NULL, TRUE, TRUE, NULL);
  // No handle is created after this close, so the old value cannot have been given out again.
  CloseHandle(closed);
  struct Case {
    std::vector<HANDLE> hs;
    BOOL all;
    DWORD error;
  };
  const Case cases[] = {
      {{closed}, FALSE, ERROR_INVALID_HANDLE},
      {{ev, nullptr}, FALSE, ERROR_INVALID_HANDLE},
      {{GetCurrentProcess()}, FALSE, ERROR_INVALID_HANDLE},
      {{ev, ev}, TRUE, ERROR_INVALID_PARAMETER},
      {{}, FALSE, ERROR_INVALID_PARAMETER},
  };
  // Covers a closed handle, a null beside a good one, the process pseudo-handle, a repeated handle
  // in a wait-all and an empty list.
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.hs.size()), c.hs.data(), c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  HANDLE twice[] = {ev, ev};
  // A repeated handle is refused only for wait-all; wait-any accepts it and answers the lowest
  // ready index.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(SetEvent(closed));
  CloseHandle(ev);
}

TEST_F(SyncTest, NamedObjectsShareOneNameSpace) {
  // A stale error is planted because callers learn from the last error whether the name existed,
  // so a fresh creation must reset it.
  SetLastError(ERROR_ALREADY_EXISTS);
  HANDLE a = CreateEvent(NULL, TRUE, FALSE, "sync-test-ev");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateEvent(NULL, FALSE, TRUE, "sync-test-ev");  // settings of the existing one hold
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE c = OpenEvent(EVENT_ALL_ACCESS, FALSE, "sync-test-ev");
  ASSERT_NE(c, nullptr);
  // The second create asked for a signalled event; had that taken effect, this wait would succeed.
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);  // manual reset
  // Events and semaphores share names, so a name held by an event cannot make a semaphore.
  EXPECT_EQ(CreateSemaphore(NULL, 1, 1, "sync-test-ev"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  // Closing the last of the three handles destroyed the object, and its name went with it.
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "sync-test-ev"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SyncTest, CriticalSectionIsRecursiveAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  std::atomic<BOOL> other{TRUE};
  std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(other);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    other = TryEnterCriticalSection(&cs);
    // Must leave again on this same thread, or the counting threads below would block for good.
    if (other) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(other);
  // Many threads counting under it lose no update.
  LONG n = 0;
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      for (int k = 0; k < 2000; ++k) {
        EnterCriticalSection(&cs);
        // A plain read and write, so only the section keeps updates from being lost: 4 threads
        // times 2000 give 8000.
        n = n + 1;
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(n, 8000);
  DeleteCriticalSection(&cs);
}

TEST(InterlockedTest, AnswersOldOrNewValues) {
  LONG v = 5;
  // Increment and decrement answer the new value, the exchange calls the old one. Through the
  // calls v goes 5, 6, 5, 15, 1, stays 1, then 9.
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 5);
  EXPECT_EQ(InterlockedExchange(&v, 1), 15);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 2), 1);  // no match: unchanged
  EXPECT_EQ(v, 1);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 1), 1);
  EXPECT_EQ(v, 9);
  LONG big = 0x7FFFFFFF;
  EXPECT_EQ(InterlockedIncrement(&big), static_cast<LONG>(0x80000000u));  // wraps as 32-bit
}

}  // namespace
