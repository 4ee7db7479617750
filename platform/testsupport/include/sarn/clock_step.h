// Steps of the virtual clock after which the threads each step woke wait on
// the clock again, so a loaded machine slows those threads, never the virtual
// time they see.
#pragma once

#include <cstdint>

#include "win32/clock.h"

namespace sarn::test {

// One step of the virtual clock, then up to realWaitMs of real time for the threads it
// woke to wait on the clock again (the test thread's messages wait meanwhile); whether
// they did.
inline bool StepClock(uint64_t ms, uint32_t realWaitMs) {
  const size_t waiting = win32::ClockWaiterCount();
  win32::AdvanceClock(ms);
  return win32::WaitForClockIdle(waiting, realWaitMs);
}

// For tests whose threads send to windows of the test's own thread: pump handles
// the thread's messages meanwhile; a thread that does not wait again within
// about patienceMs of real time is not waited for any longer.
template <class Pump>
void StepClockPumping(uint64_t ms, Pump&& pump, int patienceMs = 200) {
  const size_t waiting = win32::ClockWaiterCount();
  win32::AdvanceClock(ms);
  for (int i = 0; i < patienceMs; ++i) {
    pump();
    if (win32::WaitForClockIdle(waiting, 1)) break;
  }
  pump();
}

}  // namespace sarn::test
