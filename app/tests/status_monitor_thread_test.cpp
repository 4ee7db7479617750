// The status monitor on its own thread against a frame on the test's thread:
// its rounds run on the interface thread every 2000 ms of the virtual clock,
// DisableSignalMonitor pauses them, and the close's join ends it at once, also
// while it waits for the interface thread to take its message.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/FrameMessages.h"
#include "sarn/thread_count.h"
#include "status_monitor_frame.h"
#include "win32/clock.h"
#include "win32/message.h"

namespace apptest {
namespace {

void PumpOnce() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

class StatusMonitorThreadedTest : public StatusMonitorTest {
 protected:
  void SetUp() override {
    win32::UseVirtualClock(true);
    StatusMonitorTest::SetUp();
    devices_.deviceType = 4;  // a CI receiver: every round asks the signal and the CI
    devices_.ciStatus = 1;
  }
  void TearDown() override {
    StatusMonitorTest::TearDown();
    win32::UseVirtualClock(false);
  }
  // Handles what the monitor sends until it has asked for the signal n times in all (real time).
  bool PumpUntilPolls(size_t n) {
    for (int i = 0; i < 5000; ++i) {
      PumpOnce();
      if (devices_.Count("GetSignalStatus(") >= n && devices_.Count("GetCiStatus(") >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // True once the monitor waits for this thread to take a sent message (real time).
  static bool MonitorIsSending() {
    for (int i = 0; i < 5000; ++i) {
      if (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(StatusMonitorThreadedTest, RoundsRunOnTheInterfaceThreadEveryTwoSecondsUnlessPaused) {
  frame_.StartStatusMonitor();
  ASSERT_TRUE(PumpUntilPolls(1));
  ASSERT_TRUE(win32::WaitForClockIdle(1));
  win32::AdvanceClock(1999);
  ASSERT_TRUE(win32::WaitForClockIdle(1));
  PumpOnce();
  EXPECT_EQ(devices_.Count("GetSignalStatus("), 1u);  // not before its period
  win32::AdvanceClock(1);
  ASSERT_TRUE(PumpUntilPolls(2));

  // Paused: its rounds pass without a message.
  ASSERT_TRUE(win32::WaitForClockIdle(1));
  frame_.DisableSignalMonitor();
  for (int round = 0; round < 2; ++round) {
    win32::AdvanceClock(2000);
    ASSERT_TRUE(win32::WaitForClockIdle(1));
  }
  PumpOnce();
  EXPECT_EQ(devices_.Count("GetSignalStatus("), 2u);
  EXPECT_EQ(devices_.Count("GetCiStatus("), 2u);
  frame_.EnableSignalMonitor();
  win32::AdvanceClock(2000);
  ASSERT_TRUE(PumpUntilPolls(3));

  // Every device query was made here, none on the monitor's thread.
  for (DWORD thread : devices_.QueryThreads()) EXPECT_EQ(thread, GetCurrentThreadId());
  EXPECT_EQ(frame_.cam, (std::vector<BOOL>{TRUE, TRUE, TRUE}));
}

TEST_F(StatusMonitorThreadedTest, TheJoinEndsTheMonitorAtOnce) {
  const struct {
    const char* what;
    bool whileSending;  // the monitor waits for this thread to take its message
  } cases[] = {
      {"blocked in its send", true},
      {"in its pause", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t threadsBefore = sarn::test::ThreadCount();
    devices_.calls.clear();
    frame_.StartStatusMonitor();
    size_t polls = 0;
    if (c.whileSending) {
      ASSERT_TRUE(MonitorIsSending());
    } else {
      ASSERT_TRUE(PumpUntilPolls(1));
      ASSERT_TRUE(win32::WaitForClockIdle(1));
      polls = 1;
    }
    // A join that waited for the clock would hang here, the clock standing still:
    // the watchdog moves it past the join's limit after a long real-time wait.
    std::mutex mutex;
    std::condition_variable joined;
    bool done = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(mutex);
      if (!joined.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) win32::AdvanceClock(10000);
    });
    const uint64_t clockBefore = win32::ClockMs();
    frame_.SendMessage(WM_JOIN_WORKER);
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    joined.notify_one();
    watchdog.join();

    EXPECT_EQ(frame_.m_hMonitorThread, nullptr);
    EXPECT_EQ(win32::ClockMs(), clockBefore);
    // The message it was sending was answered without asking the receiver.
    EXPECT_EQ(devices_.Count("GetSignalStatus("), polls);
    EXPECT_EQ(sarn::test::ThreadCountSettledAt(threadsBefore), threadsBefore);
  }
}

}  // namespace
}  // namespace apptest
