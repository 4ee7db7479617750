// Closing the frame: what it saves and a second start reads back, the close a
// receiver holds (until its time-out), the question while recording, and the
// frame's workers that stop and join with it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "ResourceHome.h"
#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "sarn/temp_home.h"
#include "sarn/thread_count.h"
#include "win32/clock.h"
#include "win32/msgbox.h"
#include "win32/named.h"
#include "win32/registry.h"
#include "win32/scripted.h"
#include "win32/window.h"

namespace {

using apptest::SeedString;

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// A frame whose current device is in the state a test gives it, and which
// notes the device operations the close makes.
// What a test frame did, kept past the frame's deletion.
struct FrameNotes {
  bool destroyed = false;
  int recordingsFinished = 0;
  int recordingsBegun = 0;
  DWORD recordingThread = 0;
};

class TestFrame : public CMainFrame {
 public:
  explicit TestFrame(FrameNotes* notes) : notes_(notes) {}
  // The close is tested on a bare frame: the start-up would open the receivers.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return CFrameWnd::OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    return CMainFrame::WindowProc(message, wParam, lParam);
  }
  int GetDeviceState(BOOL, int) const override { return state; }
  void SetDeviceState(int s, BOOL, int) override { state = s; }
  void StopAndReturnToLive() override {
    if (stopGoesIdle) state = 2;
  }
  void FinishRecording(int) override { ++notes_->recordingsFinished; }
  void BeginRecording() override {
    ++notes_->recordingsBegun;
    notes_->recordingThread = GetCurrentThreadId();
  }
  void PostNcDestroy() override {
    notes_->destroyed = true;
    CMainFrame::PostNcDestroy();
  }

  int state = 2;
  bool stopGoesIdle = true;

 private:
  FrameNotes* notes_;
};

class MainFrameCloseTest : public apptest::ResourceHomeTest {
 protected:
  void TearDown() override {
    win32::UseVirtualClock(false);
    win32::ClearModalScripts();
    if (HWND h = FindWindow(kMainWindowClassName, nullptr)) DestroyWindow(h);
    Pump();
  }
  // A test frame as the program's main window, shown.
  TestFrame* OpenFrame() {
    notes_ = FrameNotes{};
    auto* frame = new TestFrame(&notes_);
    app_.m_pMainWnd = frame;
    CMainFrame::RegisterWindowClass();
    app_.LoadFrameSettings(frame);
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) return nullptr;
    window_ = frame->m_hWnd;
    return frame;
  }
  // Moves the virtual clock on in steps of the close's retry, handling what falls due.
  void Run(DWORD ms) {
    for (DWORD t = 0; t < ms; t += CMainFrame::kCloseRetryMs) {
      win32::AdvanceClock(CMainFrame::kCloseRetryMs);
      Pump();
    }
  }

  CViewerApp app_;
  HWND window_ = nullptr;
  FrameNotes notes_;
};

TEST_F(MainFrameCloseTest, ClosingSavesWhatTheNextStartReads) {
  TestFrame* frame = OpenFrame();
  ASSERT_TRUE(frame);
  frame->m_nVolume = 21;                  // registry
  frame->m_uFmStep = 50000;               // ini settings
  frame->m_strProgramClass[3] = "Quiz";   // programme classes
  auto* recording = new CRecordFile;
  recording->FilePath("C:\\Rec\\evening.mpg");
  recording->FileName("evening");
  ASSERT_TRUE(frame->m_recordFileList.Add(recording));
  auto* played = new CRecordFile;
  played->FilePath("C:\\Rec\\morning.mpg");
  ASSERT_TRUE(frame->m_playList.Add(played));
  auto* item = new CScheduleItem;
  item->ChannelName("Channel Nine");
  ASSERT_TRUE(frame->m_scheduleList.Add(item));
  frame->m_currentProgram.number = 42;
  std::strcpy(frame->m_currentProgram.name, "Fortytwo");

  frame->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_TRUE(notes_.destroyed);
  EXPECT_FALSE(IsWindow(window_));

  CViewerApp second;
  CMainFrame next;
  second.LoadFrameSettings(&next);
  // What start-up reads of the files.
  next.ExchangeIniSettings(0);
  next.ExchangeProgramClasses(0);
  next.m_recordFileList.LoadOrSave(next.m_strInstallPath + "\\Record.rcd", FALSE);
  next.m_playList.LoadOrSave(next.m_strInstallPath + "\\RecordFile.rcd", FALSE);
  next.m_scheduleList.LoadOrSave(next.m_strInstallPath + "\\Schedule.sch", FALSE);
  ProgramRecord current{};
  EXPECT_EQ(next.LoadCurrentProgram(nullptr, &current), CurrentProgramSource::kFile);

  EXPECT_EQ(next.m_nVolume, 21);
  EXPECT_EQ(next.m_uFmStep, 50000u);
  EXPECT_STREQ(next.m_strProgramClass[3], "Quiz");
  ASSERT_EQ(next.m_recordFileList.GetCount(), 1);
  EXPECT_STREQ(next.m_recordFileList.GetAt(0)->GetFilePath(), "C:\\Rec\\evening.mpg");
  ASSERT_EQ(next.m_playList.GetCount(), 1);
  EXPECT_STREQ(next.m_playList.GetAt(0)->GetFilePath(), "C:\\Rec\\morning.mpg");
  ASSERT_EQ(next.m_scheduleList.GetCount(), 1);
  EXPECT_STREQ(next.m_scheduleList.GetAt(0)->ChannelName(), "Channel Nine");
  EXPECT_EQ(current.number, 42);
  EXPECT_STREQ(current.name, "Fortytwo");
}

TEST_F(MainFrameCloseTest, AnExitRequestedAtStartSavesOnlyTheRegistry) {
  TestFrame* frame = OpenFrame();
  ASSERT_TRUE(frame);
  g_bExitRequested = TRUE;
  frame->m_nVolume = 22;
  frame->m_currentProgram.number = 7;
  frame->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_TRUE(notes_.destroyed);
  CMainFrame next;
  CViewerApp().LoadFrameSettings(&next);
  EXPECT_EQ(next.m_nVolume, 22);
  EXPECT_EQ(home_.Read("CurPlayProFile.txt"), "");
  EXPECT_EQ(home_.Read("Record.rcd"), "");
  EXPECT_EQ(home_.Read("NewPageSetting.ini"), "");
}

// A receiver that stays in state 0 (changing) holds the close only up to the
// time-out; one that leaves it lets the close go on at the next retry.
TEST_F(MainFrameCloseTest, AStuckReceiverHoldsTheCloseUntilTheTimeOut) {
  const struct {
    const char* what;
    int state;           // the current device's state when the close is asked
    bool stopGoesIdle;   // a stop brings it to idle
    DWORD leavesAfterMs;  // the device turns idle by itself after this (0 never)
    DWORD closedByMs;
  } cases[] = {
      {"changing for ever", 0, true, 0, CMainFrame::kCloseTimeoutMs},
      {"changing for a second", 0, true, 1000, 1000 + CMainFrame::kCloseRetryMs},
      {"live, stop changes nothing", 1, false, 0, CMainFrame::kCloseTimeoutMs},
      {"live, stop goes idle", 1, true, 0, 0},
  };
  for (const auto& c : cases) {
        win32::UseVirtualClock(true);
    TestFrame* frame = OpenFrame();
    ASSERT_TRUE(frame) << c.what;
    frame->state = c.state;
    frame->stopGoesIdle = c.stopGoesIdle;
    frame->m_nVolume = 3;
    frame->PostMessage(WM_CLOSE);
    Pump();
    DWORD elapsed = 0;
    while (!notes_.destroyed && elapsed < 2 * CMainFrame::kCloseTimeoutMs) {
      EXPECT_TRUE(frame->IsCloseHeld()) << c.what;
      Run(CMainFrame::kCloseRetryMs);
      elapsed += CMainFrame::kCloseRetryMs;
      if (!notes_.destroyed && c.leavesAfterMs && elapsed == c.leavesAfterMs) frame->state = 2;
    }
    EXPECT_TRUE(notes_.destroyed) << c.what;
    EXPECT_EQ(elapsed, c.closedByMs) << c.what;
    CMainFrame next;
    CViewerApp().LoadFrameSettings(&next);
    EXPECT_EQ(next.m_nVolume, 3) << c.what;  // a forced close still saves
    win32::UseVirtualClock(false);
  }
}

TEST_F(MainFrameCloseTest, ClosingWhileRecordingAsksFirst) {
  for (INT_PTR answer : {IDNO, IDYES}) {
        home_.Write("Language/English.txt", "String93=Recording! Exit anyway?\n");
    TestFrame* frame = OpenFrame();
    ASSERT_TRUE(frame);
    frame->state = 4;
    std::string asked;
    UINT flags = 0;
    win32::QueueModalScript(win32::kModalMessageBox, [&](const win32::ModalShown& shown) {
      asked = shown.text;
      flags = shown.flags;
      return answer;
    });
    frame->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(asked, "Recording! Exit anyway?");
    EXPECT_EQ(flags & (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    if (answer == IDNO) {
      EXPECT_FALSE(notes_.destroyed);  // recording and frame go on
      EXPECT_EQ(frame->state, 4);
      EXPECT_EQ(notes_.recordingsFinished, 0);
      EXPECT_FALSE(frame->IsCloseHeld());
      frame->DestroyWindow();
      Pump();
    } else {
      EXPECT_TRUE(notes_.destroyed);
      EXPECT_EQ(notes_.recordingsFinished, 1);
    }
  }
}

// The frame's workers run on real threads; the clock is virtual so that the
// scheduled start's waits are stepped by the test.
class MainFrameThreadsTest : public MainFrameCloseTest {
 protected:
  // Waits (in real time) for the workers to end, handling what they send
  // unless the test reads the queue itself.
  static bool WorkersEnd(CMainFrame* frame, bool pump = true) {
    for (int i = 0; i < 2000; ++i) {
      if (pump) Pump();
      if (frame->m_workers.Running() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // real time: the clock may be virtual
    }
    return false;
  }
  static int PopupMessages(HWND window) {
    int n = 0;
    MSG m;
    while (PeekMessage(&m, window, WM_CLOSE_POPUPS, WM_CLOSE_POPUPS, PM_REMOVE)) ++n;
    return n;
  }
};

TEST_F(MainFrameThreadsTest, TheActivationMessagePostsOneClosePopups) {
  TestFrame* frame = OpenFrame();
  ASSERT_TRUE(frame);
  ASSERT_NE(g_nActivateMessage = RegisterWindowMessageA(kActivateMessageName), 0u);
  frame->SendMessage(g_nActivateMessage, 0, 0);  // only 1 starts the closer
  EXPECT_EQ(frame->m_workers.Running(), 0u);
  frame->SendMessage(g_nActivateMessage, 1, 0);
  ASSERT_TRUE(WorkersEnd(frame, false));
  EXPECT_EQ(PopupMessages(window_), 1);

  // The routine itself: nothing for no frame or a frame without a window.
  EXPECT_EQ(CMainFrame::ClosePopupsThreadProc(nullptr), 0u);
  CMainFrame windowless;
  EXPECT_EQ(CMainFrame::ClosePopupsThreadProc(&windowless), 0u);
  EXPECT_EQ(CMainFrame::ClosePopupsThreadProc(frame), 1u);
  EXPECT_EQ(PopupMessages(window_), 1);
  frame->DestroyWindow();
}

TEST_F(MainFrameThreadsTest, AScheduledRecordingBeginsOnceItsChannelIsReady) {
  const struct {
    const char* what;
    int deviceState;    // state of the scheduled device when the channel is ready
    DWORD readyAfterMs;  // 0: the channel change never ends
    int begun;
  } cases[] = {
      {"live after the change", 1, 300, 1},
      {"ready at once", 1, 1, 1},
      {"idle after the change", 2, 300, 0},
      {"the change never ends", 1, 0, 0},
  };
  for (const auto& c : cases) {
    win32::UseVirtualClock(true);
    TestFrame* frame = OpenFrame();
    ASSERT_TRUE(frame) << c.what;
    const size_t threadsBefore = sarn::test::ThreadCount();
    frame->state = c.deviceState;
    frame->m_bChannelReady = false;
    // A start that does not record is told to the user.
    std::vector<std::string> told;
    win32::QueueModalScript(win32::kModalMessageBox, [&told](const win32::ModalShown& box) {
      told.push_back(box.text);
      return IDOK;
    });
    ASSERT_TRUE(frame->StartScheduledRecordThread(3)) << c.what;
    // The starter polls every 100 ms; it gives up once its wait has lasted the whole limit.
    const DWORD until = c.readyAfterMs ? c.readyAfterMs : CMainFrame::kScheduledChannelWaitMs;
    for (DWORD t = 0; t < until; t += 100) {
      ASSERT_TRUE(win32::WaitForClockIdle(1)) << c.what << " at " << t;
      const bool ready = c.readyAfterMs && t + 100 >= c.readyAfterMs;
      if (ready) frame->m_bChannelReady = true;
      win32::AdvanceClock(100);
      if (ready) break;
    }
    EXPECT_TRUE(WorkersEnd(frame)) << c.what;
    EXPECT_EQ(notes_.recordingsBegun, c.begun) << c.what;
    Pump();
    EXPECT_EQ(told.size(), c.begun ? 0u : 1u) << c.what;
    if (!told.empty()) {
      EXPECT_NE(told[0].find("the recording did not start"), std::string::npos) << told[0];
    }
    win32::ClearModalScripts();
    if (c.begun) {
      EXPECT_EQ(notes_.recordingThread, GetCurrentThreadId()) << c.what;  // on the interface thread
    }
    EXPECT_EQ(sarn::test::ThreadCountSettledAt(threadsBefore), threadsBefore) << c.what;
    frame->DestroyWindow();
    Pump();
    win32::UseVirtualClock(false);
  }
}

TEST_F(MainFrameThreadsTest, CloseStopsAndJoinsAWaitingStarter) {
  win32::UseVirtualClock(true);
  TestFrame* frame = OpenFrame();
  ASSERT_TRUE(frame);
  const size_t threadsBefore = sarn::test::ThreadCount();
  frame->state = 1;
  frame->m_bChannelReady = false;
  ASSERT_TRUE(frame->StartScheduledRecordThread(0));
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  // The clock stands still: only the close's stop can end the wait.
  frame->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_TRUE(notes_.destroyed);
  EXPECT_EQ(notes_.recordingsBegun, 0);
  EXPECT_EQ(sarn::test::ThreadCountSettledAt(threadsBefore), threadsBefore);
}

}  // namespace
