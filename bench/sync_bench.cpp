// Event ping-pong between two threads beside the same ping-pong on a
// std::condition_variable and on the clock-following condition of the filters
// (the reference), and uncontended waits.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "win32/clock_condition.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/thread.h"

namespace {

void BM_EventPingPong(benchmark::State& state) {
  // Ping and pong reset themselves when a wait takes them, so each SetEvent pays for one move.
  // Stop is manual-reset and stays set once signalled.
  HANDLE ping = CreateEvent(NULL, FALSE, FALSE, NULL);
  HANDLE pong = CreateEvent(NULL, FALSE, FALSE, NULL);
  HANDLE stop = CreateEvent(NULL, TRUE, FALSE, NULL);
  HANDLE t = win32::StartThread([&] {
    // The order matters: ping is index 1, the one result that keeps the loop going. Stop comes
    // first and so wins when both are set.
    HANDLE hs[] = {stop, ping};
    while (WaitForMultipleObjects(2, hs, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) SetEvent(pong);
    return DWORD{0};
  });
  for (auto _ : state) {
    SetEvent(ping);
    WaitForSingleObject(pong, INFINITE);
  }
  SetEvent(stop);
  // The thread still uses the events and this function's locals, so it must have ended before the
  // handles are closed.
  WaitForSingleObject(t, INFINITE);
  for (HANDLE h : {t, ping, pong, stop}) CloseHandle(h);
}
BENCHMARK(BM_EventPingPong)->UseRealTime();

// One turn variable handed back and forth under a mutex.
template <class Cv, class Wait, class Notify>
void PingPong(benchmark::State& state, Cv& cv, Wait wait, Notify notify) {
  std::mutex m;
  // Read and written only under m, so a notification sent before the other side waits is not lost:
  // the predicate sees the new value first.
  int turn = 0;  // 1: the other thread's move, 2: stop
  std::thread t([&] {
    std::unique_lock<std::mutex> l(m);
    for (;;) {
      wait(cv, l, [&] { return turn != 0; });
      if (turn == 2) return;
      turn = 0;
      notify(cv);
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> l(m);
    turn = 1;
    notify(cv);
    wait(cv, l, [&] { return turn == 0; });
  }
  {
    // Each pass ends with turn back at 0, so the 2 overwrites no move still to be answered.
    std::lock_guard<std::mutex> l(m);
    turn = 2;
  }
  notify(cv);
  t.join();
}

void BM_StdConditionPingPong(benchmark::State& state) {
  std::condition_variable cv;
  PingPong(
      state, cv, [](auto& c, auto& l, auto pred) { c.wait(l, pred); }, [](auto& c) { c.notify_all(); });
}
BENCHMARK(BM_StdConditionPingPong)->UseRealTime();

void BM_ClockConditionPingPong(benchmark::State& state) {
  win32::ClockCondition cv;
  PingPong(
      state, cv, [](auto& c, auto& l, auto pred) { c.WaitFor(l, INFINITE, pred); }, [](auto& c) { c.NotifyAll(); });
}
BENCHMARK(BM_ClockConditionPingPong)->UseRealTime();

void BM_SignalledWait(benchmark::State& state) {
  // Manual-reset and set from the start: a wait leaves it signalled, so every pass returns at
  // once.
  HANDLE ev = CreateEvent(NULL, TRUE, TRUE, NULL);
  for (auto _ : state) benchmark::DoNotOptimize(WaitForSingleObject(ev, 0));
  CloseHandle(ev);
}
BENCHMARK(BM_SignalledWait);

}  // namespace
