// The frame's timers on the virtual clock: each fires after its period, a
// one-shot leaves its slot empty before its work, a repeating one keeps it,
// and the close stops every one of them.
#include <functional>
#include <string>
#include <vector>

#include "TimerFrame.h"

namespace apptest {
namespace {

using Calls = std::vector<std::string>;

// All cases run on one frame in table order. Each starts its timer, is looked at 10 ms before the
// period, on the period, and one more period later. The timer with the period 2350, for example,
// must be silent at 2340 ms and have done its work at 2350 ms.
TEST_F(FrameTimersTest, EachTimerDoesItsWorkWhenItsPeriodHasPassed) {
  struct Case {
    const char* name;
    std::function<void(TimerFrame&)> start;
    DWORD period;
    const char* prefix;  // the calls looked at
    Calls calls;         // what one period brings
    bool repeats;
  };
  const Case cases[] = {
      {"start-up play", [](TimerFrame& f) {
         f.m_currentProgram.number = 12;
         // This timer is started with a plain SetTimer, so the case fills the slot itself. The
         // expected "startup slot 0" then shows that the slot was emptied before PlayChannel ran.
         f.m_uTimerStartupPlay = f.SetTimer(TIMER_STARTUP_PLAY, 1000, nullptr);
       }, 1000, "PlayChannel", {"PlayChannel(12) startup slot 0"}, false},
      {"information banner", [](TimerFrame& f) { f.StartFrameTimer(TIMER_INFO_BANNER, f.kInfoBannerMs); },
       CMainFrame::kInfoBannerMs, "UpdateInfoBanner", {"UpdateInfoBanner() slot 0"}, false},
      {"guide record check", [](TimerFrame& f) {
         f.m_nEpgRecordDevice = 3;
         f.StartFrameTimer(TIMER_EPG_RECORD_CHECK, f.kEpgRecordCheckMs);
       }, CMainFrame::kEpgRecordCheckMs, "UpdateEpgRecord", {"UpdateEpgRecord(3)"}, false},
      {"programme information while live", [](TimerFrame& f) {
         f.StartFrameTimer(TIMER_PROGRAM_INFO, f.kProgramInfoMs);
       }, CMainFrame::kProgramInfoMs, "ShowProgramInfoOsd", {"ShowProgramInfoOsd()"}, false},
      {"programme information while idle", [this](TimerFrame& f) {
         // Overwrites the 1 that the loop puts there before start. The timer still fires, but in
         // state 2 nothing may be shown, hence the empty list of calls.
         devices_.states[0] = 2;
         f.StartFrameTimer(TIMER_PROGRAM_INFO, f.kProgramInfoMs);
       }, CMainFrame::kProgramInfoMs, "ShowProgramInfoOsd", {}, false},
      {"positioner retry", [](TimerFrame& f) {
         f.m_nPositionerSlot = 7;
         // The period stands here and again in the next field. The two must agree, or the look
         // just before the period falls at the wrong moment.
         f.StartFrameTimer(TIMER_LOCK_RETRY, 2350);
       },
       2350, "PositionerGotoPosition", {"PositionerGotoPosition(7,-1)"}, false},
      {"disk check", [](TimerFrame& f) { f.StartFrameTimer(TIMER_DISK_CHECK, f.kDiskCheckMs); },
       CMainFrame::kDiskCheckMs, "CheckRecordDisk", {"CheckRecordDisk()"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before start, which may set another state, and it undoes what the idle case left
    // behind.
    devices_.states[0] = 1;
    c.start(*frame_);
    // Cleared after start, so that what is counted comes from the timer and not from starting it.
    devices_.calls.clear();
    Run(c.period - 10);
    EXPECT_EQ(devices_.CallsOf(c.prefix), Calls{}) << "before its period";
    Run(10);
    EXPECT_EQ(devices_.CallsOf(c.prefix), c.calls);
    Run(c.period);
    // The calls are not cleared between the two periods, so this is a running total: 2 for the
    // disk check, 1 for a one-shot, 0 for the idle case.
    EXPECT_EQ(devices_.CallsOf(c.prefix).size(), c.repeats && !c.calls.empty() ? 2u : c.calls.size())
        << "a one-shot fires once, a repeating timer again";
    // The frame is shared by the cases, so a timer left running would go on firing during the next
    // one.
    frame_->KillFrameTimers();
  }
}

TEST_F(FrameTimersTest, FlagTimersClearTheirFlagOnce) {
  struct Case {
    const char* name;
    UINT_PTR id;
    UINT period;
    // A pointer to member lets one loop set and read a different flag of the same frame in each
    // case.
    BOOL CMainFrame::*flag;
  } cases[] = {
      {"playback starting", TIMER_BUSY_FLAG, CMainFrame::kBusyFlagMs, &CMainFrame::m_bPlaybackStarting},
      {"capture pool", TIMER_CAPTURE_POOL, CMainFrame::kCapturePoolMs, &CMainFrame::m_bCapturePool},
      {"on-screen text held", TIMER_OSD_CLEAR, CMainFrame::kOsdClearMs, &CMainFrame::m_bOsdBusy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame_->*c.flag = TRUE;
    EXPECT_EQ(frame_->StartFrameTimer(c.id, c.period), c.id);
    // While a timer runs its slot holds its own id; 0 means that it is not running. The other
    // tests read the slots in the same way.
    EXPECT_EQ(*frame_->TimerSlot(c.id), c.id);
    Run(c.period - 10);
    EXPECT_TRUE(frame_->*c.flag);
    Run(10);
    EXPECT_FALSE(frame_->*c.flag);
    EXPECT_EQ(*frame_->TimerSlot(c.id), 0u);
    // Raised again by hand: if the timer were still alive, it would clear the flag within this
    // further period.
    frame_->*c.flag = TRUE;
    Run(c.period);
    EXPECT_TRUE(frame_->*c.flag) << "one-shot";
  }
}

TEST_F(FrameTimersTest, TheDriverWarningHoldsTheScreenUntilTheTextClears) {
  frame_->RestartDriverWarning();
  Run(CMainFrame::kDriverWarningMs / 2);
  frame_->RestartDriverWarning();  // a second notice restarts the wait
  // By the end of this run one and a half periods less 10 ms have passed since the first notice.
  // Had the second one not restarted the wait, the warning would already be on the screen.
  Run(CMainFrame::kDriverWarningMs - 10);
  EXPECT_FALSE(frame_->m_bOsdBusy);
  Run(10);
  EXPECT_TRUE(frame_->m_bOsdBusy);
  EXPECT_EQ(frame_->m_uTimerDriverWarning, 0u);
  const CSkOSD& status = frame_->m_osd[CMainFrame::kOsdStatus];
  EXPECT_STREQ(status.GetText(),
               "Warning: the driver \n is not installed completely,\n please check the driver \n install in "
               "Device Manager!");
  EXPECT_EQ(status.GetLineCount(), 6);
  // The test starts no clearing timer of its own, so this also shows that putting up the warning
  // sets the wait for its removal going.
  Run(CMainFrame::kOsdClearMs);
  EXPECT_FALSE(frame_->m_bOsdBusy);
  EXPECT_STREQ(status.GetText(), "");
}

TEST_F(FrameTimersTest, AFullDiscEndsItsRecordingFiveHundredMegabytesEarly) {
  const struct {
    LONGLONG writtenMiB;
    // With 1000 MiB free and 500 held back, writing 500 leaves exactly the reserve and goes on,
    // while 501 leaves 499 and stops. The last row writes more than the disc had free.
    bool stops;
  } cases[] = {{0, false}, {499, false}, {500, false}, {501, true}, {5000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writtenMiB);
    // A case that stops leaves this TRUE, which would hide a missing change in the next one.
    frame_->m_bSilentStop = FALSE;
    frame_->m_ullDiscFreeSpace = 1000ull << 20;
    devices_.discBytesWritten = c.writtenMiB << 20;
    frame_->StartFrameTimer(TIMER_FREE_SPACE, CMainFrame::kFreeSpaceMs);
    devices_.calls.clear();
    // Two periods: a recording that may go on is checked twice, and one that is stopped must not
    // be stopped a second time.
    Run(CMainFrame::kFreeSpaceMs * 2);
    EXPECT_EQ(devices_.Called("StopAndReturnToLive()"), c.stops);
    EXPECT_EQ(frame_->m_bSilentStop, c.stops) << "the stop does not ask: a No would overfill the disc";
    EXPECT_EQ(frame_->m_uTimerFreeSpace == 0, c.stops) << "it runs until it stops the recording";
    EXPECT_EQ(devices_.CallsOf("StopAndReturnToLive").size(), c.stops ? 1u : 0u);
  }
  // A disc smaller than the reserve stops at once, without wrapping round.
  frame_->m_ullDiscFreeSpace = 100ull << 20;
  // In unsigned bytes 100 MiB less 500 MiB would become a huge limit, and with nothing written the
  // stop would not come.
  devices_.discBytesWritten = 0;
  devices_.calls.clear();
  frame_->StartFrameTimer(TIMER_FREE_SPACE, CMainFrame::kFreeSpaceMs);
  Run(CMainFrame::kFreeSpaceMs);
  EXPECT_TRUE(devices_.Called("StopAndReturnToLive()"));
}

TEST_F(FrameTimersTest, AHeldFmStepSeeksOnItsSixthTickAndAShortPressOnlySteps) {
  frame_->StartFmStepHold(4);
  Run(5 * CMainFrame::kFmStepMs, CMainFrame::kFmStepMs);
  EXPECT_EQ(devices_.CallsOf("StartAutoScan"), Calls{}) << "five ticks";
  Run(CMainFrame::kFmStepMs, CMainFrame::kFmStepMs);
  // Compares the whole list, not one prefix: starting the hold and the first five ticks note
  // nothing, and the return to live comes before the seek. The 4 given to the hold reaches the
  // scan.
  EXPECT_EQ(devices_.calls, (Calls{"StopAndReturnToLive()", "StartAutoScan(4,-1)"}));
  EXPECT_EQ(frame_->m_uTimerFmStep, 0u);
  Run(20 * CMainFrame::kFmStepMs, CMainFrame::kFmStepMs);
  EXPECT_EQ(devices_.CallsOf("StartAutoScan").size(), 1u) << "one seek per hold";
  frame_->StopFmStepHold();
  EXPECT_TRUE(devices_.Called("SetAutoScanRunningAll(0)"));

  // Released after five ticks, or pressed again: the count starts afresh, no seek.
  devices_.calls.clear();
  frame_->StartFmStepHold(5);
  Run(5 * CMainFrame::kFmStepMs, CMainFrame::kFmStepMs);
  // Ten ticks pass over the two presses. If the count were carried over, the first tick after this
  // second press would be the sixth and start a seek.
  frame_->StartFmStepHold(5);
  Run(5 * CMainFrame::kFmStepMs, CMainFrame::kFmStepMs);
  frame_->StopFmStepHold();
  Run(20 * CMainFrame::kFmStepMs, CMainFrame::kFmStepMs);
  // The release switches the scan off even though no seek had begun, and it is the one call noted.
  EXPECT_EQ(devices_.calls, Calls{"SetAutoScanRunningAll(0)"});
}

TEST_F(FrameTimersTest, TheCursorHidesOnlyOverTheActiveFrame) {
  // The frame covers x 100 to 740 and y 100 to 580, so (400,300) lies inside it and (1500,900)
  // outside.
  frame_->MoveWindow(100, 100, 640, 480, TRUE);
  frame_->ShowWindow(SW_SHOW);
  frame_->SetActiveWindow();
  const struct {
    const char* name;
    POINT cursor;
    bool hides;
  } cases[] = {{"over the frame", {400, 300}, true}, {"beside the frame", {1500, 900}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame_->m_nShowPanelFullScreen = 1;
    ::SetCursorPos(c.cursor.x, c.cursor.y);
    mfc::test::Pump();
    // ShowCursor returns the count after its change, so raising it and taking 1 off reads the old
    // value; the call with FALSE puts it back. The cursor is hidden while the count is below 0.
    const int shownBefore = ::ShowCursor(TRUE) - 1;
    ::ShowCursor(FALSE);
    frame_->StartFrameTimer(TIMER_HIDE_CURSOR, CMainFrame::kCursorHideMs);
    Run(CMainFrame::kCursorHideMs, 100);
    const int shownAfter = ::ShowCursor(TRUE) - 1;
    ::ShowCursor(FALSE);
    EXPECT_EQ(shownAfter < 0, c.hides);
    EXPECT_EQ(frame_->m_uCursorTimer == 0, c.hides) << "it runs until it acts";
    EXPECT_EQ(frame_->m_nShowPanelFullScreen == 0, c.hides);
    // The count outlives the case, so it is raised to at least its earlier level. From -1 back to
    // 0 the first call already returns 0 and the loop ends.
    while (::ShowCursor(TRUE) < shownBefore) {
    }
    // Beside the frame the timer is still running here, because it has not acted.
    frame_->StopFrameTimer(TIMER_HIDE_CURSOR);
  }
}

TEST_F(FrameTimersTest, ASwitchRefusedDuringAChannelChangeTriesTheLatestProgramASecondLater) {
  ProgramRecord first{}, latest{};
  first.kind = latest.kind = kSourceSatellite;
  first.tv = latest.tv = 1;
  first.number = 7;
  latest.number = 8;
  devices_.channelChangeRunning = 1;
  frame_->realPlay = true;
  frame_->PlayChannel(&first);
  Run(500);
  frame_->PlayChannel(&latest);
  // The two refusals need the real switch; the retry is then looked for among the noted calls, so
  // this must change before the timer fires.
  frame_->realPlay = false;
  devices_.calls.clear();
  // The refusals came at 0 and 500 ms. This run ends at 1490 ms, past the 1000 ms at which a wait
  // counted from the first one would have fired; the retry is due at 1500 ms.
  Run(990);
  EXPECT_EQ(devices_.CallsOf("PlayChannel"), Calls{});
  Run(10);
  EXPECT_EQ(devices_.CallsOf("PlayChannel"), Calls{"PlayChannel(8) startup slot 0"});
  Run(3000);
  EXPECT_EQ(devices_.CallsOf("PlayChannel").size(), 1u) << "one retry per refusal";
}

TEST_F(FrameTimersTest, TheCloseStopsEveryTimer) {
  for (UINT_PTR id : {TIMER_DRIVER_WARNING, TIMER_INFO_BANNER, TIMER_OSD_CLEAR, TIMER_BUSY_FLAG, TIMER_DIGIT_PLAY,
                      TIMER_PROGRAM_INFO, TIMER_EPG_RECORD_CHECK, TIMER_CHANNEL_CHANGE, TIMER_DEVICE_RETRY,
                      TIMER_CAPTURE_POOL, TIMER_RECORD_LENGTH, TIMER_MAIN_TICK, TIMER_DISK_CHECK, TIMER_HIDE_CURSOR,
                      TIMER_FREE_SPACE, TIMER_MULTI_CAPTURE, TIMER_STARTUP_PLAY, TIMER_FM_STEP})
    EXPECT_EQ(frame_->StartFrameTimer(id, 100), id);
  frame_->StartFrameTimer(TIMER_DIGIT_END, 100);
  frame_->StartFrameTimer(TIMER_LOCK_RETRY, 100);
  for (int device = 0; device < kDeviceActivityCount; ++device) frame_->StartProgressTimer(device, 100);
  // Arms the picture series, so that a capture tick surviving the close would have work to do and
  // show up among the calls.
  frame_->m_bMultiCaptureActive = TRUE;
  frame_->m_nMultiCaptureRemaining = 1;
  frame_->m_nEnableMultiCapture = 1;

  frame_->KillFrameTimers();
  // Walks the ids up to the last progress timer. TimerSlot gives null for an id without a slot,
  // and such ids are passed over.
  for (UINT_PTR id = 1; id < TIMER_PROGRESS_BASE + kDeviceActivityCount; ++id)
    if (UINT_PTR* slot = frame_->TimerSlot(id)) {
      EXPECT_EQ(*slot, 0u) << id;
    }
  for (const DeviceActivity& activity : frame_->m_deviceActivity) EXPECT_EQ(activity.progressTimer, 0u);
  devices_.calls.clear();
  MSG message{};
  Run(3000);
  // Looks for a WM_TIMER still waiting in the queue without removing it; empty slots alone would
  // not show one.
  EXPECT_FALSE(::PeekMessage(&message, window_, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  EXPECT_EQ(devices_.calls, Calls{}) << "nothing fires after the close";
}

}  // namespace
}  // namespace apptest
