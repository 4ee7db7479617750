// The system reference clock on the virtual process clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "com/objbase.h"
#include "dshow/stdfilters.h"
#include "win32/clock.h"
#include "win32/handle.h"
#include "win32/sync.h"

namespace {

// Takes up to n signals of a handle, waiting in real time for the clock's thread.
int Taken(HANDLE h, int n) {
  // Each successful wait consumes one signal. The zero timeout polls without blocking, and the
  // real sleep of 1 ms gives the clock's thread time to run, for at most 5000 tries.
  int got = 0;
  for (int i = 0; i < 5000 && got < n; ++i) {
    if (WaitForSingleObject(h, 0) == WAIT_OBJECT_0)
      ++got;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return got;
}

template <class T>
T* Create(REFCLSID clsid, REFIID iid) {
  T* p = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&p)), S_OK);
  return p;
}

// Times are in units of 100 ns, so 10000 make a millisecond: the one-shot advise is due at 500 ms,
// the periodic one at 100 ms and each 100 ms after.
TEST(SystemClockTest, AdvisesOnTheProcessClock) {
  win32::UseVirtualClock(true);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  auto* clock = Create<IReferenceClock>(CLSID_SystemClock, IID_IReferenceClock);
  REFERENCE_TIME now = 0;
  clock->GetTime(&now);
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE sem = CreateSemaphoreA(nullptr, 0, 100, nullptr);
  DWORD_PTR once = 0, periodic = 0;
  ASSERT_EQ(clock->AdviseTime(now, 500 * 10000, reinterpret_cast<HEVENT>(event), &once), S_OK);
  ASSERT_EQ(clock->AdvisePeriodic(now + 100 * 10000, 100 * 10000, reinterpret_cast<HSEMAPHORE>(sem), &periodic), S_OK);
  // The refused call gets the same cookie variable, which must keep its value for the Unadvise at
  // the end.
  EXPECT_EQ(clock->AdvisePeriodic(now, 0, reinterpret_cast<HSEMAPHORE>(sem), &periodic), E_INVALIDARG);

  // Time may only be moved once the clock's thread is waiting on it.
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  win32::AdvanceClock(350);
  EXPECT_EQ(Taken(sem, 3), 3) << "100, 200 and 300 ms";
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "not due yet";
  // At 350 ms a fourth signal, due at 400, would be too early.
  EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // The total is now 550 ms, past the one-shot's 500 but short of the next period at 600.
  win32::AdvanceClock(200);
  EXPECT_EQ(Taken(event, 1), 1);
  EXPECT_EQ(Taken(sem, 2), 2) << "400 and 500 ms";
  EXPECT_EQ(clock->Unadvise(once), S_FALSE) << "a one-shot advise is gone once it fired";
  EXPECT_EQ(clock->Unadvise(periodic), S_OK);
  REFERENCE_TIME later = 0;
  clock->GetTime(&later);
  EXPECT_EQ(later - now, 550 * 10000);
  clock->Release();
  CloseHandle(sem);
  CloseHandle(event);
  CoUninitialize();
  win32::UseVirtualClock(false);
}

}  // namespace
