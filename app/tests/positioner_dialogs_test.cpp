// The positioner's dialogs on a frame: the Driving Motor count-down on the
// virtual clock, its tune on the frame's thread and its worker stopped with
// the dialog; the Lock Fail choices; where the frame runs the count-down (the
// channel change to another position, the start's way back); how the
// dialogs look.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SwitchFrame.h"
#include "record_commands_frame.h"
#include "app/DeviceNotSupportedDlg.h"
#include "app/PositionerDialogs.h"
#include "mfc/ui_test.h"
#include "win32/clock.h"
#include "win32/input.h"
#include "win32/window.h"

namespace {

using apptest::RecordingDeviceManager;
using V = std::vector<std::string>;

// Tunes noted with the thread that made them; the answer is the test's.
class TuningDevices : public RecordingDeviceManager {
 public:
  // The note holds the program's number and the index, so a test can match a whole call, such as
  // TuneProgram(17,-1) for the fixture's program.
  int TuneProgram(Program* program, int index) override {
    Note("TuneProgram(" + std::to_string(Number(program)) + "," + std::to_string(index) + ")");
    // One id is stored for each tune, so the size of tuneThreads also counts the tunes. The tests
    // wait on it becoming non-empty before they move the clock again.
    tuneThreads.push_back(std::this_thread::get_id());
    return tuneResult;
  }
  int SetLnbPower(BOOL on) override {
    Note("SetLnbPower(" + std::to_string(on) + ")");
    return 1;
  }
  // The tests use 1 for a tune that locked and 0 for one that failed. Set it before the dialog
  // opens, since the tune reads it when it runs.
  int tuneResult = 1;
  std::vector<std::thread::id> tuneThreads;
};

// The count-down dialog with its end in view.
class WatchedMotorDlg : public CDrivingMotorDlg {
 public:
  using CDrivingMotorDlg::CDrivingMotorDlg;
  // Means something only while DoModal is running: the count-down reads it from inside the
  // dialog's loop to find the second at which the dialog closed.
  bool Ended() const { return !m_bInModal; }
};

// Pumps the dialog's thread until the worker's post has done what pred waits for.
bool PumpUntil(const std::function<bool()>& pred) {
  // Sleeps on the real clock and never advances the virtual one, so waiting here cannot make the
  // count-down move on. 5000 rounds of at least 1 ms give a slow worker about five seconds before
  // the wait fails.
  for (int i = 0; i < 5000; ++i) {
    mfc::test::Pump();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The record-command tests' frame, its device manager the one that tunes.
class DrivingMotorThreadedTest : public apptest::RecordCommandTest {
 protected:
  void SetUp() override {
    RecordCommandTest::SetUp();
    // The base's SetUp must run first, because it makes the frame whose device manager is replaced
    // here.
    frame_->m_pDeviceManager = &tuning_;
    // The size matters to the test of the not-supported dialog, which expects its corner at half
    // of 640 x 480.
    frame_->MoveWindow(100, 100, 640, 480, TRUE);
    program_.number = 17;
    program_.kind = kSourceSatellite;
  }

  // What one run of the count-down showed: the label at the start and after each
  // second while open, and the second at which it closed (0: still open after 30).
  struct Run {
    V labels;
    int closedAt = 0;
    // Starts at a value that none of the endings gives: 0 when the count ends by itself, 5 when
    // CountDown breaks it off, IDCANCEL on a close.
    INT_PTR result = -2;
  };
  // atSecond runs after each second's timers, with the dialog.
  Run CountDown(int distance, ProgramRecord* program, const std::function<void(int, WatchedMotorDlg*)>& atSecond = {}) {
    Run run;
    WatchedMotorDlg dialog(frame_, distance);
    dialog.m_program = program;
    // The callback runs inside DoModal below, so it has to be registered first. It may capture the
    // locals by reference because DoModal returns before they go.
    mfc::test::OnNextDialog([&](CDialog*) {
      // The clock may move only once the worker is waiting on it. If a second passed before that,
      // the worker's two seconds would start late and the tune would miss second 2.
      EXPECT_TRUE(win32::WaitForClockWaiters(1)) << "the worker waits for the dish";
      run.labels.push_back(mfc::test::Text(&dialog, CDrivingMotorDlg::kNumberId));
      for (int second = 1; second <= 30; ++second) {
        mfc::test::AdvanceAndPump(1000);
        // The tune needs real time to travel from the worker to this thread. Waiting for the tune
        // and then for the worker's next wait keeps the third second from being spent before the
        // worker has begun to count it.
        if (second == 2 && program) {
          EXPECT_TRUE(PumpUntil([&] { return !tuning_.tuneThreads.empty(); })) << "the tune is due after 2 s";
          EXPECT_TRUE(win32::WaitForClockIdle(1)) << "the worker waits a second for the outcome";
        } else if (second == 2) {
          EXPECT_TRUE(PumpUntil([&] { return dialog.m_lockTimer != 0 || dialog.Ended(); }));
        } else if (second == 3 && program) {
          // What the third second brings depends on the tune's result, so a counted second, a lock
          // timer or a closed dialog each ends the wait.
          EXPECT_TRUE(PumpUntil([&] { return dialog.m_elapsed == 1000 || dialog.m_lockTimer != 0 || dialog.Ended(); }));
        }
        // Called before the check for the end, so a dialog that atSecond closes is recorded with
        // this same second.
        if (atSecond) atSecond(second, &dialog);
        if (dialog.Ended()) {
          run.closedAt = second;
          return;
        }
        // Reached only while the dialog is open, so a run that closes by itself has as many labels
        // as closedAt: the one at the start and one for each second before the close.
        run.labels.push_back(mfc::test::Text(&dialog, CDrivingMotorDlg::kNumberId));
      }
      // Reached only when the dialog is still open after 30 seconds. It lets DoModal return, with
      // closedAt left at 0 and a result of 5 that the tests do not accept.
      dialog.EndDialog(5);
    });
    run.result = dialog.DoModal();
    return run;
  }

  TuningDevices tuning_;  // the frame's device manager in place of the base's
  ProgramRecord program_{};
};

TEST_F(DrivingMotorThreadedTest, WithoutAProgramTheLabelCountsDownTheTurnAndTheDialogCloses) {
  // The first second leaves the label as it was, so the close comes one second after the number
  // shown first: 5 gives 6 for no distance, and 12 gives 13 for a distance of 100.
  const struct {
    int distance;
    V labels;
    int closedAt;
  } cases[] = {
      {0, {"5 ", "5 ", "4 ", "3 ", "2 ", "1 "}, 6},
      {100, {"12 ", "12 ", "11 ", "10 ", "9 ", "8 ", "7 ", "6 ", "5 ", "4 ", "3 ", "2 ", "1 "}, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    const Run run = CountDown(c.distance, nullptr);
    EXPECT_EQ(run.labels, c.labels);
    EXPECT_EQ(run.closedAt, c.closedAt);
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(tuning_.CallsOf("TuneProgram").empty()) << "nothing to tune";
  }
}

TEST_F(DrivingMotorThreadedTest, TheTuneAfterTwoSecondsEndsTheCountOnLockOrWaitsForTheLockFlag) {
  // The distance is 100 in each case, so a count nobody cuts short closes at 13. A lock found by
  // the tune at second 2 closes at 3 or 4, depending on how the worker's post falls against the
  // tick.
  const struct {
    const char* what;
    int tuneResult;
    int lockAfter;  // the frame's locked flag is set after this second; 0 never
    int earliest, latest;  // the second of the close
  } cases[] = {
      {"a locked tune closes at the next tick", 1, 0, 3, 4},
      {"a failed tune waits for the lock flag", 0, 5, 6, 6},
      {"a failed tune without a lock runs the count to its end", 0, 0, 13, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The device manager lives as long as the test, so the notes of the case before would
    // otherwise count as tunes of this one.
    tuning_.calls.clear();
    tuning_.tuneThreads.clear();
    tuning_.tuneResult = c.tuneResult;
    // The second case leaves the flag set; without this the third would close early instead of
    // running to 13.
    frame_->m_bSignalLocked = 0;
    // The flag is set after the second's timers have run, so the next tick is the first that can
    // see it: set after 5, closed at 6.
    const Run run = CountDown(100, &program_, [&](int second, WatchedMotorDlg*) {
      if (second == c.lockAfter) frame_->m_bSignalLocked = 1;
    });
    EXPECT_GE(run.closedAt, c.earliest);
    EXPECT_LE(run.closedAt, c.latest);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(tuning_.CallsOf("TuneProgram"), V{"TuneProgram(17,-1)"}) << "once, on the current device";
    // Stops the test here if no tune was made, because the next check reads element 0.
    ASSERT_EQ(tuning_.tuneThreads.size(), 1u);
    EXPECT_EQ(tuning_.tuneThreads[0], std::this_thread::get_id())
        << "the tune runs on the frame's thread, between its own device calls";
  }
}

TEST_F(DrivingMotorThreadedTest, EscAndEnterGoToTheFrameAndLeaveTheCountDownOpen) {
  bool openAfterKeys = false;
  const Run run = CountDown(0, nullptr, [&](int second, WatchedMotorDlg* d) {
    // Both keys are pressed once, with five seconds still to go. The close at 6, the same as in a
    // run without keys, shows that they neither end the count nor delay it.
    if (second != 1) return;
    for (UINT key : {VK_ESCAPE, VK_RETURN}) mfc::test::Key(key);
    openAfterKeys = !d->Ended();
  });
  EXPECT_TRUE(openAfterKeys);
  EXPECT_EQ(run.closedAt, 6);
}

TEST_F(DrivingMotorThreadedTest, ClosingStopsAndJoinsTheWaitingWorker) {
  // The worker waits twice: two seconds for the dish, then one for the outcome. Closing after
  // second 1 meets the first wait and closing after second 2 the second, when the tune has already
  // been made.
  const struct {
    const char* what;
    int closeAfter;  // seconds
    V tunes;
  } cases[] = {
      {"closed while the worker waits for the dish", 1, {}},
      {"closed while the worker waits for the tune's outcome", 2, {"TuneProgram(17,-1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tuning_.calls.clear();
    tuning_.tuneThreads.clear();
    tuning_.tuneResult = 0;
    // On the heap, so that the dialog can be deleted before the clock moves on below.
    auto* dialog = new CDrivingMotorDlg(frame_, 100);
    dialog->m_program = &program_;
    size_t waitersAtClose = 0;
    mfc::test::OnNextDialog([&](CDialog* d) {
      ASSERT_TRUE(win32::WaitForClockWaiters(1));
      for (int second = 1; second <= c.closeAfter; ++second) mfc::test::AdvanceAndPump(1000);
      // After two seconds the tune is under way. The worker must be in its second wait before the
      // close, or the case would not test what it names.
      if (c.closeAfter >= 2) {
        ASSERT_TRUE(PumpUntil([&] { return !tuning_.tuneThreads.empty(); }));
        ASSERT_TRUE(win32::WaitForClockIdle(1));
      }
      // Counted before the close is sent. Only with a 1 here does the 0 after DoModal prove that
      // closing ended the wait.
      waitersAtClose = win32::ClockWaiterCount();
      d->SendMessage(WM_CLOSE);  // the caption's close box
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    EXPECT_EQ(waitersAtClose, 1u) << "the worker was still waiting";
    EXPECT_EQ(win32::ClockWaiterCount(), 0u) << "the worker was joined with the dialog";
    // The timer members are read before the delete; zero shows that the close also gave up both
    // timers.
    EXPECT_EQ(dialog->m_countTimer, 0u);
    EXPECT_EQ(dialog->m_endTimer, 0u);
    delete dialog;  // a worker still running would touch freed memory from here on
    // Five more seconds would bring the tune of a worker that outlived a close at second 1, so the
    // list of tunes must stay as it was.
    mfc::test::AdvanceAndPump(5000, 1000);
    EXPECT_EQ(tuning_.CallsOf("TuneProgram"), c.tunes);
  }
}

TEST_F(DrivingMotorThreadedTest, TheFrameRunsTheCountDownForItsProgram) {
  ProgramRecord* shown = nullptr;
  std::string caption;
  mfc::test::OnNextDialog([&](CDialog* d) {
    // The cast holds because the frame opens no other dialog here. The program is compared by
    // address: the dialog gets the caller's record itself.
    shown = static_cast<CDrivingMotorDlg*>(d)->m_program;
    char text[64] = {};
    ::GetWindowTextA(d->m_hWnd, text, sizeof text);
    caption = text;
    d->SendMessage(WM_CLOSE);
  });
  frame_->RunDrivingMotorDialog(30, &program_);
  EXPECT_EQ(shown, &program_);
  EXPECT_EQ(caption, "Driving Motor");
}

// ---- Lock Fail.

TEST_F(DrivingMotorThreadedTest, TheLockFailChoiceComesBackFromTheFrame) {
  // Retry gives 0 and Goto Zero and Retry gives 1. The other ways out, OK among them, give -1, so
  // a caller must not take OK for a retry.
  const struct {
    const char* what;
    std::function<void(CDialog*)> act;
    int choice;
  } cases[] = {
      {"Retry", [](CDialog* d) { mfc::test::Click(d, CLockFailDlg::kRetryId); }, 0},
      {"Goto Zero and Retry", [](CDialog* d) { mfc::test::Click(d, CLockFailDlg::kGotoZeroRetryId); }, 1},
      {"Cancel", [](CDialog* d) { mfc::test::Click(d, IDCANCEL); }, -1},
      {"OK", [](CDialog* d) { mfc::test::Click(d, IDOK); }, -1},
      {"Esc", [](CDialog*) { mfc::test::Key(VK_ESCAPE); }, -1},
  };
  for (const auto& c : cases) {
    std::string caption;
    mfc::test::OnNextDialog([&](CDialog* d) {
      char text[64] = {};
      ::GetWindowTextA(d->m_hWnd, text, sizeof text);
      caption = text;
      c.act(d);
      mfc::test::Pump();
    });
    EXPECT_EQ(frame_->RunLockFailDialog(), c.choice) << c.what;
    EXPECT_EQ(caption, "Lock Fail") << c.what;
  }
}

TEST_F(DrivingMotorThreadedTest, RetryClosesThroughTheSystemMenu) {
  CLockFailDlg dialog(frame_);
  CWnd* frameSeen = nullptr;
  mfc::test::OnNextDialog([&](CDialog*) {
    frameSeen = dialog.m_frame;
    mfc::test::Click(&dialog, CLockFailDlg::kGotoZeroRetryId);
  });
  // DoModal answers IDCANCEL even for a retry, so the user's choice has to be read from m_choice.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.m_choice, 1);
  EXPECT_EQ(frameSeen, frame_);
}

// ---- DTV.

TEST_F(DrivingMotorThreadedTest, TheNotSupportedDialogStandsTopmostAtHalfTheFramesSizeAndGivesUp) {
  // Starts false, so finding it true after the dialog shows that the dialog set it through the
  // pointer.
  std::atomic<bool> giveUp{false};
  CDeviceNotSupportedDlg dialog(frame_, &giveUp);
  CRect at;
  bool topmost = false, visible = false;
  mfc::test::OnNextDialog([&](CDialog* d) {
    // Position, style and visibility are taken while the dialog is open, as its window is gone
    // once DoModal has returned.
    d->GetWindowRect(&at);
    topmost = (::GetWindowLong(d->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    visible = ::IsWindowVisible(d->m_hWnd) != FALSE;
    mfc::test::Click(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Half the frame's width and height, 640 / 2 and 480 / 2. The frame's own place at 100, 100 is
  // not added.
  EXPECT_EQ(at.TopLeft(), CPoint(320, 240)) << "the frame is 640 x 480";
  EXPECT_TRUE(topmost);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(giveUp);
  EXPECT_EQ(dialog.m_frame, frame_);
}

// ---- Where the frame counts down.

class PositionerHooksTest : public apptest::SwitchTest {
 protected:
  TuningDevices tuning_;
};

TEST_F(PositionerHooksTest, TheChannelChangeCountsDownOnlyForATurn) {
  // The distance is the difference without its sign: 130 and 192 give 62 in both directions. The 7
  // is the number of the record being played.
  const struct {
    const char* what;
    int slotDegree, lastDegree;
    V dialogs;
  } cases[] = {
      {"a turn of 62", 130, 192, {"frame.DrivingMotorDialog(62,7)"}},
      {"a turn westwards", 192, 130, {"frame.DrivingMotorDialog(62,7)"}},
      {"another slot at the same place: no turn", 192, 192, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tuning_.calls.clear();
    apptest::SwitchFrame frame(&tuning_);
    frame.m_bDiseqcPositioner = TRUE;
    tuning_.deviceType = 2;
    // Slots count from 1 and the array from 0, so the record's slot 2 finds its degree at index 1.
    frame.m_nSatDegree[1] = c.slotDegree;
    frame.m_nLastSatDegree = c.lastDegree;
    ProgramRecord record = apptest::Record(kSourceSatellite, 7);
    record.tuning.positionerSlot = 2;
    frame.PlayChannel(&record);
    // The position is sent even when the degree stays the same; only the count-down depends on the
    // distance.
    EXPECT_EQ(tuning_.CallsOf("PositionerGotoPosition"), V{"PositionerGotoPosition(2,0)"});
    EXPECT_EQ(tuning_.CallsOf("frame.DrivingMotorDialog"), c.dialogs);
  }
}

TEST_F(PositionerHooksTest, TheStartTurnsToTheReferenceAndCountsDownTheWayBack) {
  // The way back is the last degree without its sign, so -150 counts down 150. The dialog's second
  // value is -1 here, where a channel change has the program's number. Device types 1, 2 and 256
  // turn the dish, and 4 does not.
  const struct {
    const char* what;
    BOOL positioner;
    int deviceType, lastDegree;
    V steps;
  } cases[] = {
      {"from a western position", TRUE, 1, -150,
       {"SetLnbPower(1)", "frame.Wait(2000)", "PositionerGotoReference(-2)", "frame.DrivingMotorDialog(150,-1)"}},
      {"from an eastern position", TRUE, 256, 80,
       {"SetLnbPower(1)", "frame.Wait(2000)", "PositionerGotoReference(-2)", "frame.DrivingMotorDialog(80,-1)"}},
      {"already at the reference", TRUE, 2, 0, {"SetLnbPower(1)", "frame.Wait(2000)", "PositionerGotoReference(-2)"}},
      {"no positioner set up", FALSE, 2, 80, {}},
      {"not a satellite receiver", TRUE, 4, 80, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tuning_.calls.clear();
    apptest::SwitchFrame frame(&tuning_);
    frame.m_bDiseqcPositioner = c.positioner;
    tuning_.deviceType = c.deviceType;
    frame.m_nLastSatDegree = c.lastDegree;
    frame.RestorePositionerAtStart();
    // The filter keeps the order of the calls, so this also checks that the power is on and two
    // seconds have passed before the dish is sent off.
    EXPECT_EQ(tuning_.CallsOfAny({"SetLnbPower", "frame.Wait", "Positioner", "frame.DrivingMotorDialog"}), c.steps);
    // The frame counts itself at the reference only if it sent the dish there; otherwise the last
    // degree stays.
    EXPECT_EQ(frame.m_nLastSatDegree, c.steps.empty() ? c.lastDegree : 0);
  }
}

}  // namespace
