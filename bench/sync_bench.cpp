// Event ping-pong between two threads, and uncontended waits.
#include <benchmark/benchmark.h>

#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/thread.h"

namespace {

void BM_EventPingPong(benchmark::State& state) {
  HANDLE ping = CreateEvent(NULL, FALSE, FALSE, NULL);
  HANDLE pong = CreateEvent(NULL, FALSE, FALSE, NULL);
  HANDLE stop = CreateEvent(NULL, TRUE, FALSE, NULL);
  HANDLE t = win32::StartThread([&] {
    HANDLE hs[] = {stop, ping};
    while (WaitForMultipleObjects(2, hs, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) SetEvent(pong);
    return DWORD{0};
  });
  for (auto _ : state) {
    SetEvent(ping);
    WaitForSingleObject(pong, INFINITE);
  }
  SetEvent(stop);
  WaitForSingleObject(t, INFINITE);
  for (HANDLE h : {t, ping, pong, stop}) CloseHandle(h);
}
BENCHMARK(BM_EventPingPong)->UseRealTime();

void BM_SignalledWait(benchmark::State& state) {
  HANDLE ev = CreateEvent(NULL, TRUE, TRUE, NULL);
  for (auto _ : state) benchmark::DoNotOptimize(WaitForSingleObject(ev, 0));
  CloseHandle(ev);
}
BENCHMARK(BM_SignalledWait);

}  // namespace
