/*
 * Drives window and thread timers on a virtual clock, so that due times are exact and do not
 * depend on the machine's speed. A test sets timers, moves the clock and reads which WM_TIMER
 * messages reached the window from the fixture's log. Two tests go past that log: one pulls
 * messages by hand to see their order, the other has a second thread wait in its own message loop.
 */
#include "win32/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win32/clock.h"
#include "win32/thread.h"
#include "win32/ui_test.h"
#include "wnd_fixture.h"

namespace {

using wtest::Make;

class TimerTest : public wtest::WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    win32::UseVirtualClock(true);
    hwnd_ = Make(WS_POPUP);
  }
  void TearDown() override {
    WndTest::TearDown();
    win32::UseVirtualClock(false);
  }
  // Reading also clears the log, so each call returns just the ids fired since the call before.
  std::vector<WPARAM> Fired() {
    std::vector<WPARAM> ids;
    for (auto& e : wtest::Entries(WM_TIMER)) ids.push_back(e.wParam);
    wtest::ClearLog();
    return ids;
  }
  HWND hwnd_ = nullptr;
};

TEST_F(TimerTest, FireInDueOrderOnTheVirtualClock) {
  SetTimer(hwnd_, 1, 300, nullptr);
  SetTimer(hwnd_, 2, 200, nullptr);
  SetTimer(hwnd_, 3, 250, nullptr);
  win32::test::Pump();
  EXPECT_TRUE(Fired().empty());  // nothing is due before the clock moves
  win32::test::AdvanceAndPump(199);
  EXPECT_TRUE(Fired().empty());
  win32::test::AdvanceAndPump(801);  // all three due at once: one WM_TIMER each, earliest first
  EXPECT_EQ(Fired(), (std::vector<WPARAM>{2, 3, 1}));
  // The periods run on from the firing at 1000: timer 2 is due at 1200, 3 at 1250, 1 at 1300, then
  // 2 at 1400, 3 at 1500, and 1 and 2 together at 1600.
  win32::test::AdvanceAndPump(600, 10);  // in small steps each fires on its own period
  EXPECT_EQ(Fired(), (std::vector<WPARAM>{2, 3, 1, 2, 3, 1, 2}));  // a tie goes to the one set first
}

TEST_F(TimerTest, SettingAnIdAgainReplacesItsTimer) {
  EXPECT_EQ(SetTimer(hwnd_, 7, 100, nullptr), 7u);
  win32::test::AdvanceAndPump(50);
  // Set again at 50, the timer is due at 550. The old one would have fired at 100, so silence up
  // to 500 shows that it is gone.
  SetTimer(hwnd_, 7, 500, nullptr);  // restarts with the new period
  win32::test::AdvanceAndPump(450);
  EXPECT_TRUE(Fired().empty());
  win32::test::AdvanceAndPump(50);
  EXPECT_EQ(Fired(), std::vector<WPARAM>{7});

  EXPECT_NE(SetTimer(hwnd_, 0, 40, nullptr), 0u);  // id 0 is a timer like any other
  win32::test::AdvanceAndPump(40);
  EXPECT_EQ(Fired(), std::vector<WPARAM>{0});
  EXPECT_TRUE(KillTimer(hwnd_, 0));
  EXPECT_FALSE(KillTimer(hwnd_, 0));
  EXPECT_TRUE(KillTimer(hwnd_, 7));
  win32::test::AdvanceAndPump(1000);
  EXPECT_TRUE(Fired().empty());
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x99)), 1, 10, nullptr), 0u);
}

std::vector<UINT_PTR> g_procIds;
void CALLBACK Proc(HWND h, UINT msg, UINT_PTR id, DWORD) {
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
  g_procIds.push_back(id);
}

TEST_F(TimerTest, ThreadTimersCallTheirProcedureAndComeAfterPostedMessages) {
  g_procIds.clear();
  UINT_PTR a = SetTimer(nullptr, 0, 100, Proc);
  UINT_PTR b = SetTimer(nullptr, 0, 100, Proc);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);  // each gets an id of its own
  // Giving an existing id replaces that timer, so a is now due at 300 and only b at 100.
  EXPECT_EQ(SetTimer(nullptr, a, 300, Proc), a);
  // This moves the clock without pumping: the timer is already due when WM_USER is posted, yet the
  // posted message comes out first.
  win32::AdvanceClock(100);
  PostMessage(hwnd_, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  DispatchMessage(&m);
  EXPECT_EQ(g_procIds, std::vector<UINT_PTR>{b});
  KillTimer(nullptr, a);
  KillTimer(nullptr, b);
}

TEST_F(TimerTest, DueTimerWakesAWaitingLoopOfAnotherThread) {
  std::atomic<int> fired{0};
  std::atomic<bool> ready{false};
  std::atomic<DWORD> id{0};
  std::thread loop([&] {
    HWND h = Make(WS_POPUP, nullptr, {0, 0, 1, 1}, 0, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_TIMER) ++fired;
      return std::nullopt;
    });
    SetTimer(h, 1, 1000, nullptr);
    id = GetCurrentThreadId();
    // Set last, so that the timer exists and id is filled in once the test goes on.
    ready = true;
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
    DestroyWindow(h);
  });
  while (!ready) std::this_thread::yield();
  ASSERT_TRUE(win32::WaitForClockWaiters(1));  // the loop waits for its timer on the clock
  win32::AdvanceClock(999);
  EXPECT_EQ(fired, 0);
  win32::AdvanceClock(1);
  // The clock is virtual but the other thread needs real time to wake, so this polls for about a
  // second at least before giving up.
  for (int i = 0; i < 1000 && fired == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(fired, 1);
  PostThreadMessage(id, WM_QUIT, 0, 0);
  loop.join();
}

TEST_F(TimerTest, TimersEndWithTheirWindow) {
  SetTimer(hwnd_, 1, 10, nullptr);
  DestroyWindow(hwnd_);
  win32::test::AdvanceAndPump(100);
  EXPECT_TRUE(Fired().empty());
  EXPECT_FALSE(KillTimer(hwnd_, 1));
}

}  // namespace
