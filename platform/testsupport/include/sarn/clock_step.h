// One step of the virtual clock for tests whose threads send to windows of
// the test's own thread: the clock moves on, then the thread's messages are
// handled until the threads the step woke wait on the clock again, so a
// loaded machine slows those threads, never the virtual time they see.
#pragma once

#include <cstdint>

#include "win32/clock.h"

namespace sarn::test {

// pump handles the test thread's messages; a thread that does not wait again
// within about patienceMs of real time is not waited for any longer.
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
