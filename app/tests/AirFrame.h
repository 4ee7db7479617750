// The started frame on the virtual clock over the default simulated air: the
// streams made before the clock runs, the clock stepped so that a loaded
// machine slows the receivers' threads but never the virtual time they see,
// and a first channel played from the scanned lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "FrameHome.h"
#include "app/MainFrame.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "mfc/ui_test.h"
#include "sarn/clock_step.h"
#include "win32/clock.h"

namespace apptest {

// App is the program's application or one that gives a frame of the test's own.
template <class App = CViewerApp>
class AirAppTest : public StartedAppTest<App> {
 protected:
  void SetUp() override {
    StartedAppTest<App>::SetUp();
    DropLeftQuit();
  }
  void TearDown() override {
    StartedAppTest<App>::TearDown();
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
  // One step of ms on the clock, after which the threads it woke have waited again (given
  // realWaitMs of real time to), then the test thread's messages.
  static void Step(DWORD ms = 10, uint32_t realWaitMs = 200) {
    sarn::test::StepClock(ms, realWaitMs);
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
    this->WriteScannedLists(list, listKind);
    SeedDword("Play Start", 0);
    win32::UseVirtualClock(true);
    CMainFrame* frame = this->Start();
    if (!frame) return nullptr;
    mfc::test::Command(frame, 32870);  // Channel Up wraps to the first
    // Until the receiver plays and the frame has heard the change end.
    StepUntil([&] { return frame->GetDeviceState(FALSE, -1) == 1 && frame->m_bChannelReady; }, 700);
    return frame;
  }
};
using AirFrameTest = AirAppTest<>;

}  // namespace apptest
