// A real frame started on the simulated receivers and closed: the close and
// the destroy take down what the start-up made, also when the start stopped
// early or the frame goes without a close, and a second start reads back what
// the first one closed with.
#include <gtest/gtest.h>

#include "FrameHome.h"

#include <functional>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/ProgramList.h"
#include "app/SplashWnd.h"
#include "app/VideoWnd.h"
#include "app/ViewerApp.h"
#include "mfc/ui_test.h"
#include "sarn/thread_count.h"
#include "skin/SkinSet.h"
#include "win32/handle.h"
#include "win32/power.h"
#include "win32/scripted.h"
#include "win32/sync.h"
#include "win32/timer.h"
#include "win32/window.h"

namespace {

using apptest::Channel;
using apptest::SeedDword;

constexpr int kTerrestrial = 3;

// Timers of the frame that a close leaves running are a fault.
constexpr UINT_PTR kFrameTimers[] = {111, 109, 222, 319, 411, 412, 501, 503, 504, 506, 508, 701};

// What the frame held when its window went, read by the frame itself.
struct Teardown {
  bool destroyed = false;  // the frame is gone (PostNcDestroy)
  bool closed = false;     // the close's steps ran
  bool monitorHandle = false;
  int notificationsHeld = 0;
  int osdWindows = 0;        // on-screen text windows alive when the destroy began
  int slotWindowsLeft = 0;   // video and sub-play windows alive after the frame's destroy
  bool deviceManager = false;
  bool skinSet = false;
  bool panels = false;
  bool bitmaps = false;
  bool subtitleEvent = false;  // "SUBTILE_RENDER_EVENT_CALLBACK" still opens
  std::vector<UINT_PTR> timers;
};

class ObservedFrame : public CMainFrame {
 public:
  explicit ObservedFrame(Teardown* notes) : notes_(notes) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_DESTROY) return CMainFrame::WindowProc(message, wParam, lParam);
    Teardown& n = *notes_;
    n.closed = m_bExitInProgress != FALSE;
    n.monitorHandle = m_hMonitorThread != nullptr;
    for (HANDLE h : m_hDeviceNotify) n.notificationsHeld += h != nullptr;
    for (CSkOSD& osd : m_osd) n.osdWindows += osd.GetSafeHwnd() != nullptr;
    for (UINT_PTR id : kFrameTimers)
      if (::KillTimer(m_hWnd, id)) n.timers.push_back(id);
    std::vector<HWND> slots;
    for (int slot = 0; slot < kVideoSlots; ++slot) {
      if (m_pVideoWnd[slot]) slots.push_back(m_pVideoWnd[slot]->GetSafeHwnd());
      if (m_pSubPlayDlg[slot]) slots.push_back(m_pSubPlayDlg[slot]->GetSafeHwnd());
    }
    LRESULT result = CMainFrame::WindowProc(message, wParam, lParam);
    for (HWND h : slots) n.slotWindowsLeft += h && ::IsWindow(h);
    n.deviceManager = m_pDeviceManager != nullptr;
    n.skinSet = m_pSkinSet != nullptr;
    n.panels = m_pControlPanel || m_pProgramListPanel;
    n.bitmaps = m_hLogoBitmap || m_hDigitalRadioBitmap || m_hFmRadioBitmap;
    if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, "SUBTILE_RENDER_EVENT_CALLBACK")) {
      n.subtitleEvent = true;
      CloseHandle(event);
    }
    return result;
  }
  void PostNcDestroy() override {
    notes_->destroyed = true;
    CMainFrame::PostNcDestroy();
  }

 private:
  Teardown* notes_;
};

class ObservedApp : public CViewerApp {
 public:
  explicit ObservedApp(Teardown* notes) : notes_(notes) {}

 protected:
  CMainFrame* NewFrame() override { return new ObservedFrame(notes_); }

 private:
  Teardown* notes_;
};

class MainFrameLifecycleTest : public apptest::FrameHomeTest {
 protected:
  void TearDown() override {
    win32::ClearModalScripts();
    if (app_ && app_->m_pMainWnd && app_->m_pMainWnd->GetSafeHwnd()) app_->m_pMainWnd->DestroyWindow();
    End();
  }
  // The program's start-up; the frame, or null when the start ended without one.
  CMainFrame* Start() {
    notes_ = Teardown{};
    app_ = std::make_unique<ObservedApp>(&notes_);
    EXPECT_TRUE(app_->InitInstance());
    // Seen before the messages run: on a slow machine the start-up play may already be due.
    auto* started = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    startupPlayStarted_ = started && started->m_uTimerStartupPlay != 0;
    mfc::test::Pump();
    CMainFrame* frame = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    notifications_.clear();
    if (frame)
      for (HANDLE h : frame->m_hDeviceNotify)
        if (h) notifications_.push_back(h);
    return frame;
  }
  // The user closes the frame; true once it is gone.
  bool Close(CMainFrame* frame) {
    frame->PostMessage(WM_CLOSE);
    mfc::test::Pump();
    return notes_.destroyed;
  }
  void End() {
    mfc::test::Pump();
    CWnd::DeleteTempMap();
    if (app_) app_->ExitInstance();
    app_.reset();
  }
  // Threads of the process without a frame. The first top-level window starts
  // the process's window service, which stays: a window comes and goes first.
  static size_t ThreadsWithoutFrame() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "LifecycleProbe";
    RegisterClass(&wc);
    HWND probe = CreateWindowEx(0, "LifecycleProbe", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(probe, nullptr);
    DestroyWindow(probe);
    return sarn::test::ThreadCount();
  }
  // Handles registered at the start that are registered still.
  int NotificationsLeft() const {
    int left = 0;
    for (HANDLE h : notifications_) left += UnregisterDeviceNotification(h) != FALSE;
    return left;
  }

  Teardown notes_;
  std::unique_ptr<ObservedApp> app_;
  bool startupPlayStarted_ = false;  // the start-up play was set off by the last start
  std::vector<HANDLE> notifications_;
};

void ReplaceInFile(const sarn::test::TempHome& home, const std::string& rel, const std::string& from,
                   const std::string& to) {
  std::string text = home.Read(rel);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << rel;
  home.Write(rel, text.replace(at, from.size(), to));
}

// The start stops at different points; whatever it made, the close takes down
// in its order, and nothing of it is left running.
TEST_F(MainFrameLifecycleTest, TheCloseTakesDownWhatTheStartMadeWhereverTheStartStopped) {
  const std::string skin = "Skins/default/default.SKN";
  const struct {
    const char* what;
    std::function<void()> prepare;
    bool frameStays;   // the start ends with the frame on screen
    bool controlPanel;
  } cases[] = {
      {"a new home", [] {}, true, true},
      {"no splash picture", [&] { std::remove(home_.File("Skins/default/Splash.bmp").c_str()); }, true, true},
      {"no skin file", [&] { std::remove(home_.File(skin).c_str()); }, true, false},
      {"a skin without the player group", [&] { ReplaceInFile(home_, skin, "GROUP_NAME=Player", "GROUP_NAME=Viewer"); },
       true, false},
      {"no receiver",
       [&] {
         Receivers("# no receiver installed\n");
         mfc::test::OnNextDialog([](CDialog* dialog) {
           if (dialog) mfc::test::Click(dialog, IDOK);
         });
       },
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const size_t threadsBefore = ThreadsWithoutFrame();
    CMainFrame* frame = Start();
    ASSERT_EQ(frame != nullptr, c.frameStays);
    EXPECT_EQ(CSplashWnd::CurrentSplash(), nullptr) << "the splash paints the frame's bitmap: it goes first";
    if (frame) {
      EXPECT_EQ(frame->m_pControlPanel != nullptr, c.controlPanel);
      EXPECT_EQ(notifications_.size(), 11u);
      EXPECT_NE(frame->m_hMonitorThread, nullptr);
      ASSERT_TRUE(Close(frame));
    }
    EXPECT_TRUE(notes_.destroyed);
    EXPECT_TRUE(notes_.closed);
    EXPECT_FALSE(notes_.monitorHandle);  // joined by the close
    EXPECT_EQ(notes_.notificationsHeld, 0);
    EXPECT_EQ(NotificationsLeft(), 0);
    EXPECT_EQ(notes_.osdWindows, 0);
    EXPECT_EQ(notes_.slotWindowsLeft, 0);
    EXPECT_FALSE(notes_.deviceManager);
    EXPECT_FALSE(notes_.skinSet);
    EXPECT_FALSE(notes_.panels);
    EXPECT_FALSE(notes_.bitmaps);
    EXPECT_FALSE(notes_.subtitleEvent);
    EXPECT_EQ(notes_.timers, std::vector<UINT_PTR>{});
    End();
    EXPECT_EQ(sarn::test::ThreadCountSettledAt(threadsBefore), threadsBefore);
    // The next case starts from the default home again.
    std::remove(home_.File(skin).c_str());
    ASSERT_TRUE(win32::PopulateHome(home_.Path()));
    Receivers(apptest::DefaultHardware());
  }
}

// A frame destroyed without a close (as a test or a crash of the start may
// leave it) lets go of its registrations, threads and objects when it goes.
TEST_F(MainFrameLifecycleTest, AFrameDestroyedWithoutACloseLeavesNothingRunning) {
  const size_t threadsBefore = ThreadsWithoutFrame();
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(notifications_.size(), 11u);
  frame->DestroyWindow();
  EXPECT_TRUE(notes_.destroyed);
  EXPECT_FALSE(notes_.closed);
  EXPECT_EQ(NotificationsLeft(), 0);
  HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, "SUBTILE_RENDER_EVENT_CALLBACK");
  EXPECT_EQ(event, nullptr);
  if (event) CloseHandle(event);
  End();
  EXPECT_EQ(sarn::test::ThreadCountSettledAt(threadsBefore), threadsBefore);
}

// What the user changed while the frame ran comes back with the next start:
// registry and ini settings, the lists, the schedule, the recordings and the
// last channel, which the next start plays.
TEST_F(MainFrameLifecycleTest, ASecondStartReadsBackWhatTheFirstClosedWith) {
  SeedDword("Play Start", 1);
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTerrestrialList(), nullptr);
  frame->m_nVolume = 21;                 // registry
  frame->m_uFmStep = 50000;              // ini settings
  frame->m_strProgramClass[3] = "Quiz";  // programme classes
  frame->SetTerrestrialList(Channel(7, "Nordlicht HD", kTerrestrial, 101, Channel(9, "Radio Meridian", kTerrestrial, 0)));
  frame->SetFavoriteList(Channel(7, "Nordlicht HD", kTerrestrial, 101));
  auto* recording = new CRecordFile;
  recording->FilePath("C:\\Record\\evening.mpg");
  recording->FileName("evening");
  ASSERT_TRUE(frame->GetRecordFileList()->Add(recording));
  auto* played = new CRecordFile;
  played->FilePath("C:\\Record\\morning.mpg");
  ASSERT_TRUE(frame->m_playList.Add(played));
  auto* item = new CScheduleItem;
  item->ChannelName("Nordlicht HD");
  ASSERT_TRUE(frame->GetScheduleList()->Add(item));
  *frame->GetCurrentProgram() = *frame->GetTerrestrialList()->pNext;
  ASSERT_TRUE(Close(frame));
  End();

  CMainFrame* next = Start();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->m_nVolume, 21);
  EXPECT_EQ(next->m_uFmStep, 50000u);
  EXPECT_STREQ(next->m_strProgramClass[3], "Quiz");
  ASSERT_NE(next->GetTerrestrialList(), nullptr);
  EXPECT_STREQ(next->GetTerrestrialList()->name, "Nordlicht HD");
  ASSERT_NE(next->GetTerrestrialList()->pNext, nullptr);
  EXPECT_EQ(next->GetTerrestrialList()->pNext->number, 9);
  ASSERT_NE(next->GetFavoriteList(), nullptr);
  EXPECT_EQ(next->GetFavoriteList()->number, 7);
  ASSERT_EQ(next->GetScheduleList()->GetCount(), 1);
  EXPECT_STREQ(next->GetScheduleList()->GetAt(0)->ChannelName(), "Nordlicht HD");
  ASSERT_EQ(next->GetRecordFileList()->GetCount(), 1);
  EXPECT_STREQ(next->GetRecordFileList()->GetAt(0)->GetFilePath(), "C:\\Record\\evening.mpg");
  ASSERT_EQ(next->m_playList.GetCount(), 1);
  EXPECT_STREQ(next->m_playList.GetAt(0)->GetFilePath(), "C:\\Record\\morning.mpg");
  EXPECT_STREQ(next->GetCurrentProgram()->name, "Radio Meridian");
  EXPECT_TRUE(startupPlayStarted_);  // the last channel plays again
  EXPECT_TRUE(Close(next));
}

}  // namespace
