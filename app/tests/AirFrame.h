// The started frame on the virtual clock over the default simulated air: the
// streams made before the clock runs, the clock stepped so that a loaded
// machine slows the receivers' threads but never the virtual time they see,
// and a first channel played from the scanned lists.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "FrameHome.h"
#include "app/MainFrame.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "mfc/ui_test.h"
#include "win32/clock.h"

namespace apptest {

class AirFrameTest : public StartedFrameTest {
 protected:
  void SetUp() override {
    StartedFrameTest::SetUp();
    DropLeftQuit();
  }
  void TearDown() override {
    StartedFrameTest::TearDown();
    win32::UseVirtualClock(false);
  }
  // The multiplexes' streams made before the clock runs: their making takes real time, not the change's.
  static void MakeStreams(const drivers::HardwareConfig& air, std::initializer_list<const char*> muxes) {
    for (const char* name : muxes) {
      std::string stream, error;
      ASSERT_TRUE(drivers::CachedTransportStream(air.multiplexes.at(name), drivers::AirCacheFolder(), &stream, &error))
          << error;
    }
  }
  // One step of the clock, after which the threads it woke have waited again.
  static void Step() {
    const size_t waiting = win32::ClockWaiterCount();
    win32::AdvanceClock(10);
    win32::WaitForClockIdle(waiting, 200);
    mfc::test::Pump();
  }
  // Steps until done, at most steps times; whether it is done.
  template <class Done>
  static bool StepUntil(Done done, int steps) {
    for (int i = 0; i < steps && !done(); ++i) Step();
    return done();
  }
  // Starts the frame on the virtual clock with the scanned lists, then plays list's first
  // record with Channel Up.
  CMainFrame* StartAndPlayFirst(ProgramNode* list, int listKind) {
    WriteScannedLists(list, listKind);
    SeedDword("Play Start", 0);
    win32::UseVirtualClock(true);
    CMainFrame* frame = Start();
    if (!frame) return nullptr;
    mfc::test::Command(frame, 32870);  // Channel Up wraps to the first
    // Until the receiver plays and the frame has heard the change end.
    StepUntil([&] { return frame->GetDeviceState(FALSE, -1) == 1 && frame->m_bChannelReady; }, 700);
    return frame;
  }
};

}  // namespace apptest
