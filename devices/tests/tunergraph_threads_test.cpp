/*
 * Runs a tuner graph's background threads against fake interfaces: the monitor with its 50 ms
 * wait, a channel change and the stop of a disc recording. A test sets the graph's mode and state,
 * and a sink window collects what the threads report. The clock is virtual, so a waiting thread
 * stays put until the test moves time on or stops the graph. The test's own thread has to handle
 * messages while a thread may be sending, or both would stand still. Thread counts before and
 * after show that Stop leaves no thread running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>
#include <vector>

#include "codecs/decoders.h"
#include "com/objbase.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "drivers/receiver_state.h"
#include "fake_com.h"
#include "fake_timeshift.h"
#include "dshow/control.h"
#include "dshow/stdfilters.h"
#include "dshow/strmif.h"
#include "receive/ReceiveInterfaces.h"
#include "sarn/temp_home.h"
#include "sarn/thread_count.h"
#include "timeshift/DvdBurnControl.h"
#include "timeshift/TimeShiftControl.h"
#include "tunergraph_access.h"
#include "win32/clock.h"
#include "win32/window.h"

namespace {

using Message = std::tuple<UINT, WPARAM, LPARAM>;
std::vector<Message> g_messages;  // what the sink window received, on the test's thread

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A window's procedure runs on the thread that created the window, even for a message sent from
  // another thread, so the vector needs no lock. Messages below WM_USER are left out, which keeps
  // the system's own from upsetting the comparisons.
  if (msg >= WM_USER) {
    g_messages.emplace_back(msg, wp, lp);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

using sarn::test::ThreadCount;
using sarn::test::ThreadCountSettledAt;

class FakeReceive : public FakeCom<IReceiveControl> {
 public:
  std::atomic<LONG> ended{0};
  std::atomic<int> closed{0};
  std::atomic<int> stateWhileClosing{-1};
  CTunerGraph* graph = nullptr;
  STDMETHODIMP GetState(LONG* e) override {
    *e = ended;
    return S_OK;
  }
  STDMETHODIMP CloseFile() override {
    // Asking from inside the close shows the state the graph is in at that moment; a later close
    // overwrites the value. The graph pointer has to be set before anything can close the file.
    stateWhileClosing = graph->GetDeviceState();
    // From here on GetState reports a file that has not ended, so a later look does not find the
    // same end again.
    ended = 0;
    ++closed;
    return S_OK;
  }
  STDMETHODIMP LoadFile(const char*) override { return E_NOTIMPL; }
  STDMETHODIMP GetPosition(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Seek(LONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP GetLength(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP StartFastForward() override { return E_NOTIMPL; }
  STDMETHODIMP StopFastForward(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP StartFastBackward() override { return E_NOTIMPL; }
  STDMETHODIMP StopFastBackward(LONG) override { return E_NOTIMPL; }
};

// Counts the one call the stop thread is expected to make and answers E_NOTIMPL to the rest. The
// count is atomic because it rises on that thread and is read on the test's.
class FakeDvdBurn : public FakeCom<IDvdBurnControl> {
 public:
  std::atomic<int> stops{0};
  STDMETHODIMP StopRecording() override {
    ++stops;
    return S_OK;
  }
  STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
  STDMETHODIMP SetNotifyWindow(HWND) override { return E_NOTIMPL; }
  STDMETHODIMP StartRecording() override { return E_NOTIMPL; }
  STDMETHODIMP IsEnabled(BYTE*) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved8() override { return E_NOTIMPL; }
  STDMETHODIMP SetVolumeTitle(const char*) override { return E_NOTIMPL; }
  STDMETHODIMP SetRecordType(int) override { return E_NOTIMPL; }
  STDMETHODIMP CheckMedia(int*) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved12() override { return E_NOTIMPL; }
  STDMETHODIMP SetCurDevice(int) override { return E_NOTIMPL; }
  STDMETHODIMP Reset() override { return E_NOTIMPL; }
  STDMETHODIMP GetDeviceName(int, char*) override { return E_NOTIMPL; }
  STDMETHODIMP GetDeviceCnt(int*) override { return E_NOTIMPL; }
  STDMETHODIMP GetRecordedSize(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetDiscFreeSpace(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP FinalizeDisc(int, int) override { return E_NOTIMPL; }
  STDMETHODIMP OpenTray(int) override { return E_NOTIMPL; }
};

// Being neither 0 nor 1, the index can be told apart in the messages: WM_PLAYBACK_END carries it
// as wParam, the second WM_TIMESHIFT_PUSH_END as lParam.
constexpr int kIndex = 3;

// Each test has a home of its own: a started graph registers the stream
// filters and creates the decoders the program's start makes available.
class TunerGraphThreadsTest : public sarn::test::HomeTest {
 protected:
  // Match, kind and type in the ini text have to agree with the record Configure fills in for the
  // digital receiver. The virtual clock is on before a graph starts, and the threads are counted
  // last, so that any the set-up itself brought belong to the base.
  void SetUp() override {
    codecs::RegisterBuiltinCodecFilters();
    // The digital receiver the graphs below are given, so that Start builds its tuning graph.
    home_.Write("hardware.ini", "[Receiver 1]\nName=Test Tuner\nMatch={test-tuner}\nKind=28\nType=1\nPath=bda\n");
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    win32::UseVirtualClock(true);
    WNDCLASS wc{};
    wc.lpfnWndProc = SinkProc;
    wc.lpszClassName = "TunerGraphSink";
    RegisterClass(&wc);
    sink_ = CreateWindowEx(0, "TunerGraphSink", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_messages.clear();
    baseThreads_ = ThreadCountSettledAt(ThreadCount());
  }
  // The window goes before its class, because a class that still has a window cannot be
  // unregistered.
  void TearDown() override {
    DestroyWindow(sink_);
    UnregisterClass("TunerGraphSink", nullptr);
    win32::UseVirtualClock(false);
    CoUninitialize();
  }

  // A digital receiver's graph, not started.
  void Configure(CTunerGraph& g, int graphUse = 1, int32_t deviceType = 1) {
    DeviceRecord r;
    r.matchString = L"{test-tuner}";
    r.networkKind = 28;
    r.deviceType = deviceType;
    g.SetDeviceInfo(&r);
    g.SetGraphUse(graphUse);
    g.SetWindows(nullptr, sink_);
    g.SetDeviceIndex(kIndex);
  }

  // Handles the sink's messages and moves the clock on in 50 ms steps while a
  // thread waits on it, until done() holds (false after 10 s of real time).
  static bool DriveUntil(const std::function<bool()>& done) {
    // Messages are handled first, since done() often looks at what they left and a thread inside
    // SendMessage cannot go on before its message is handled. The clock moves only while somebody
    // waits on it, so no step is spent on a thread still on its way to the wait.
    for (int i = 0; i < 10000; ++i) {
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      if (done()) return true;
      if (win32::ClockWaiterCount() > 0) win32::AdvanceClock(50);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  HWND sink_ = nullptr;
  size_t baseThreads_ = 0;
};

TEST_F(TunerGraphThreadsTest, StartRunsTheMonitorAndStopJoinsIt) {
  struct Case {
    const char* name;
    int graphUse;
    int32_t deviceType;
  } cases[] = {{"digital receiver", 1, 1}, {"analog capture", 2, 512}, {"file playback", 8, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTunerGraph g;
    Configure(g, c.graphUse, c.deviceType);
    ASSERT_TRUE(g.Start());
    EXPECT_TRUE(win32::WaitForClockWaiters(1)) << "the monitor waits its 50 ms";
    EXPECT_EQ(ThreadCountSettledAt(baseThreads_ + 1), baseThreads_ + 1);
    // Nothing moves the clock in this test, so Stop has to wake the monitor out of a wait that
    // would not run out by itself.
    g.Stop();
    EXPECT_EQ(ThreadCountSettledAt(baseThreads_), baseThreads_) << "a thread was left running";
  }
}

TEST_F(TunerGraphThreadsTest, MonitorEndsAFastPushWhenTheFilterStopsPushing) {
  for (int state : {kStateTimeShiftForward, kStateTimeShiftBackward}) {
    SCOPED_TRACE(state);
    g_messages.clear();
    FakeTimeShift timeShift;
    CTunerGraph g;
    Configure(g);
    TunerGraphTestAccess::SetTimeShift(g, &timeShift);
    ASSERT_TRUE(g.Start());
    g.SetPlayMode(kPlayLiveTv);
    g.SetDeviceState(state);
    TunerGraphTestAccess::SetPushIdle(g, false);
    ASSERT_TRUE(win32::WaitForClockWaiters(1));
    win32::AdvanceClock(50);
    // Once the monitor is back in its wait it has had a look at a filter that still pushes, so the
    // empty list below is a result and not a matter of timing.
    ASSERT_TRUE(win32::WaitForClockIdle(1));
    EXPECT_TRUE(g_messages.empty()) << "the push still runs";
    timeShift.pushing = 0;
    ASSERT_TRUE(DriveUntil([] { return g_messages.size() >= 2; }));
    // The order counts: first the message with 0 and 100, then the one naming the state that ended
    // and the device. The whole list is compared, so an extra message that had arrived by then
    // would fail too.
    EXPECT_EQ(g_messages, std::vector<Message>({{WM_TIMESHIFT_PUSH_END, 0, 100},
                                                {WM_TIMESHIFT_PUSH_END, static_cast<WPARAM>(state), kIndex}}));
    EXPECT_EQ(g.GetDeviceState(), kStateTimeShiftPlaying);
    g.Stop();
  }
}

// Playing and fast forward report code 10, fast backward 11; the radio row shows that the other
// file mode uses the same code. Each row has a new graph and an emptied message list.
TEST_F(TunerGraphThreadsTest, MonitorReportsTheEndOfARecordedFile) {
  struct Case {
    int mode, state;
    LPARAM code;
  } cases[] = {
      {kPlayFileTv, kStateFilePlaying, 10},
      {kPlayFileRadio, kStateFileForward, 10},
      {kPlayFileTv, kStateFileBackward, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    g_messages.clear();
    CTunerGraph g;
    FakeReceive receive;
    receive.graph = &g;
    Configure(g, 8, 0);
    TunerGraphTestAccess::SetReceive(g, &receive);
    ASSERT_TRUE(g.Start());
    g.SetPlayMode(c.mode);
    g.SetDeviceState(c.state);
    ASSERT_TRUE(win32::WaitForClockWaiters(1));
    // The end is raised after mode and state are set and the monitor waits, so the look that finds
    // it finds them in place as well.
    receive.ended = 1;
    ASSERT_TRUE(DriveUntil([] { return !g_messages.empty(); }));
    EXPECT_EQ(g_messages, std::vector<Message>({{WM_PLAYBACK_END, kIndex, c.code}}));
    EXPECT_GE(receive.closed, 1) << "the stop of the playback and the monitor both close the file";
    EXPECT_EQ(receive.stateWhileClosing, kStateTransition);
    EXPECT_EQ(g.GetDeviceState(), c.state) << "the state before the end comes back";
    g.Stop();
  }
}

TEST_F(TunerGraphThreadsTest, StopHandlesWhatTheMonitorSendsMeanwhile) {
  // The monitor sends to the window of the thread that stops it; joining
  // without handling that message would wait for ever.
  FakeTimeShift timeShift;
  timeShift.pushing = 0;
  CTunerGraph g;
  Configure(g);
  TunerGraphTestAccess::SetTimeShift(g, &timeShift);
  g.SetPlayMode(kPlayLiveRadio);
  g.SetDeviceState(kStateTimeShiftForward);
  TunerGraphTestAccess::SetPushIdle(g, false);
  // Mode, state and the finished push are in place before the start, so the monitor has its two
  // messages to send while this thread goes straight into Stop. No DriveUntil runs here, so Stop
  // alone can handle them.
  ASSERT_TRUE(g.Start());
  g.Stop();
  EXPECT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(ThreadCountSettledAt(baseThreads_), baseThreads_);
}

TEST_F(TunerGraphThreadsTest, StopEndsAChannelChangeThatStillWaits) {
  // Gives the graph an analog side for the channel change to give up; a smart tee serves as the
  // capture filter.
  IBaseFilter* capture = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_SmartTee, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&capture)),
            S_OK);
  GraphProgram program{};
  program.videoPid = 101;
  CTunerGraph g;
  Configure(g);
  ASSERT_TRUE(g.Start());
  TunerGraphTestAccess::SetCaptureFilter(g, capture);
  // The test's reference goes at once, and from here the graph's own keeps the filter alive.
  capture->Release();
  TunerGraphTestAccess::SetProgram(g, &program);
  TunerGraphTestAccess::StartChannelChange(g);
  // The monitor and the channel change, which waits 1000 ms after giving up the analog graph.
  ASSERT_TRUE(win32::WaitForClockWaiters(2));
  EXPECT_EQ(ThreadCountSettledAt(baseThreads_ + 2), baseThreads_ + 2);
  // The clock stands still, so the 1000 ms cannot pass: Stop has to break off this wait and the
  // monitor's and join both threads.
  g.Stop();
  EXPECT_FALSE(TunerGraphTestAccess::ChannelChangeBusy(g));
  EXPECT_EQ(ThreadCountSettledAt(baseThreads_), baseThreads_);
  EXPECT_TRUE(g_messages.empty()) << "an abandoned channel change reports nothing";
}

TEST_F(TunerGraphThreadsTest, AttachVideoWindowPlacesThePictureOverTheOwnersClientArea) {
  HWND owner = CreateWindowEx(0, "TunerGraphSink", "", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
  CTunerGraph g;
  Configure(g, 8, 0);
  g.AttachVideoWindow(owner);  // no video window yet: nothing happens
  ASSERT_TRUE(g.Start());  // the playback graph brings its VMR9
  IVideoWindow* video = TunerGraphTestAccess::VideoWindow(g);
  ASSERT_NE(video, nullptr);
  // A null owner is ignored as well, and the video window still has none afterwards.
  g.AttachVideoWindow(nullptr);
  OAHWND got = 0;
  video->get_Owner(&got);
  EXPECT_EQ(got, 0);
  g.AttachVideoWindow(owner);
  video->get_Owner(&got);
  EXPECT_EQ(got, reinterpret_cast<OAHWND>(owner));
  // Left and top start at -1 because 0 is the expected answer; a call that wrote nothing would
  // otherwise pass.
  long style = 0, visible = 0, left = -1, top = -1, width = 0, height = 0;
  video->get_WindowStyle(&style);
  video->get_Visible(&visible);
  video->GetWindowPosition(&left, &top, &width, &height);
  EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  EXPECT_EQ(visible, OATRUE);
  RECT client{};
  // GetClientRect puts the upper left corner at 0,0, so right and bottom are the width and height
  // to compare with.
  GetClientRect(owner, &client);
  EXPECT_EQ(std::vector<long>({left, top, width, height}), std::vector<long>({0, 0, client.right, client.bottom}));
  // The graph stops before the owner goes, because destroying a window also destroys its children,
  // and the video window has become one.
  g.Stop();
  DestroyWindow(owner);
}

TEST_F(TunerGraphThreadsTest, DiscRecordingStopThreadStopsTheRecorderAndTellsTheFrame) {
  FakeDvdBurn burn;
  CTunerGraph g;
  Configure(g);
  TunerGraphTestAccess::SetDvdBurn(g, &burn);
  ASSERT_TRUE(g.Start());
  EXPECT_EQ(g.GetDvdBurnControl(), &burn);
  TunerGraphTestAccess::StartDvdStop(g);
  ASSERT_TRUE(DriveUntil([] { return !g_messages.empty(); }));
  EXPECT_EQ(g_messages, std::vector<Message>({{WM_DEVICE_NOTIFY, 0, 0}}));
  // The count is read after the message has come: by then the recorder has been stopped, and
  // exactly once.
  EXPECT_EQ(burn.stops, 1);
  g.Stop();
  // Stop also clears the burn control, so a pointer fetched from the graph earlier says nothing
  // about what it holds now.
  EXPECT_EQ(g.GetDvdBurnControl(), nullptr);
}

}  // namespace
