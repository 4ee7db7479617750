// Pictures and sound in one graph keep the time of the sound the device has
// played: the graph takes the sound renderer's clock, and on the virtual clock
// the tests' device plays at its pace, slowed, stalled, failing or gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "com/objbase.h"
#include "dshow/amvideo.h"
#include "dshow/audio_sink.h"
#include "dshow/control.h"
#include "dshow/source.h"
#include "dshow/stdfilters.h"
#include "gdi/gdi.h"
#include "sarn/temp_home.h"
#include "test_filters.h"
#include "tone_source.h"
#include "win32/clock.h"
#include "win32/registry.h"
#include "win32/window.h"

namespace {

constexpr int kW = 64, kH = 48;
constexpr REFERENCE_TIME kFrame = 400000;  // 40 ms
constexpr REFERENCE_TIME kMs = 10000;

// RGB32 frames stamped every 40 ms; frame i is red 0x80 with green 3 * i.
class NumberedPictures final : public CSource {
 public:
  class Stream final : public CSourceStream {
   public:
    // The base class constructor adds the stream to the filter's pins, so the filter owns it and
    // deletes it.
    Stream(NumberedPictures* f, HRESULT* phr) : CSourceStream("Numbered pictures", phr, f, L"Output") {}
    // Runs when the streaming thread starts, so the numbers and the stamps begin at 0 again each
    // time the graph leaves the stopped state.
    HRESULT OnThreadCreate() override {
      next_ = 0;
      return S_OK;
    }
    HRESULT GetMediaType(CMediaType* mt) override {
      mt->InitMediaType();
      testfilters::SetRgb32VideoType(mt, kW, kH);
      return S_OK;
    }
    // With only two buffers the source cannot run far ahead of the renderer: its thread soon
    // blocks for a free one, and Advance counts on that wait.
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      ALLOCATOR_PROPERTIES want{2, kW * kH * 4, 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      // S_FALSE ends the stream. The longest case moves the clock 2080 ms (1000 + 80 + 1000), so
      // 80 frames outlast every case.
      if (next_ >= 80) return S_FALSE;  // 3.2 s
      BYTE* p = nullptr;
      s->GetPointer(&p);
      auto* px = reinterpret_cast<uint32_t*>(p);
      // The green byte carries the frame number for Shown to read back: frame 25 is 0x804B00,
      // since 3 * 25 = 75 = 0x4B. The last frame, 79, gives 237, which still fits the byte; more
      // than 86 frames would spill into red.
      std::fill(px, px + kW * kH, 0x800000u | static_cast<uint32_t>(3 * next_) << 8);
      s->SetActualDataLength(kW * kH * 4);
      REFERENCE_TIME start = next_ * kFrame, stop = start + kFrame;
      s->SetTime(&start, &stop);
      ++next_;
      return S_OK;
    }

   private:
    int next_ = 0;
  };
  NumberedPictures() : CSource("Numbered pictures", nullptr, GUID{0x5a1e0002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}}) {
    HRESULT hr = S_OK;
    stream = new Stream(this, &hr);
  }
  Stream* stream;
};

// One stretch of the run; at its end the picture shown is that of about pictureMs.
struct Phase {
  const char* what;
  // Length of the phase in virtual time; Advance walks it in steps of 10 ms.
  int ms;
  // Speed of the device against the clock: 0.5 plays half as much sound in the same time, and 0
  // stalls it.
  double pace = 1.0;
  bool paused = false;
  bool lose = false;      // the device goes at the start
  // Counted from the start of the case, not of the phase, so a later phase builds on what the
  // earlier ones have shown.
  int pictureMs = 0;
  int tolerance = 80;
  // Off where the picture has no flowing sound to follow, or where the graph is paused; such a
  // phase is judged at its end only.
  bool inStep = true;     // the picture keeps within a frame of the sound played
};

class AvSyncThreadsTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The virtual clock is on before any graph is built and goes off only after the graph is
    // released, so streaming time moves by AdvanceClock alone.
    win32::UseVirtualClock(true);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "AvOwner";
    // Dark blue has no red in it, so Shown can tell the bare window from a frame, whose red is
    // 0x80.
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 128));
    RegisterClass(&wc);
    owner_ = CreateWindowEx(0, "AvOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // Frees what a failed assertion left behind. The filters must go before the owner window and
    // before COM is shut down.
    Release();
    DestroyWindow(owner_);
    UnregisterClass("AvOwner", nullptr);
    win32::UseVirtualClock(false);
    CoUninitialize();
  }
  void Build() {
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&video_)),
              S_OK);
    pictures_ = new NumberedPictures;
    // A new filter starts with a count of zero; this reference keeps it alive until Release,
    // whatever the graph does with its own.
    pictures_->AddRef();
    graph_->AddFilter(pictures_, L"Pictures");
    graph_->AddFilter(video_, L"VMR9");
    // The VMR9 is already in the graph, and Render tries the filters there before it creates
    // others, so the pictures end in video_.
    ASSERT_EQ(graph_->Render(pictures_->stream), S_OK);
    ASSERT_TRUE(soundtest::AddToneAndSound(graph_, &tone_, &sound_));
    tone_->blocks = 160;  // 3.2 s
    IVideoWindow* window = nullptr;
    ASSERT_EQ(graph_->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
    // As a child of the owner at its full size, the video is part of what ComposeWindow draws for
    // owner_.
    window->put_Owner(reinterpret_cast<OAHWND>(owner_));
    window->put_WindowStyle(WS_CHILD);
    window->SetWindowPosition(0, 0, kW, kH);
    window->put_Visible(OATRUE);
    window->Release();
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_)), S_OK);
  }
  void Release() {
    // The graph stops first, so no streaming thread is at work while the filters are let go. Each
    // pointer is nulled afterwards, which lets the test call this after every case and TearDown
    // call it again.
    if (control_) control_->Stop();
    for (IUnknown** u : {reinterpret_cast<IUnknown**>(&control_), reinterpret_cast<IUnknown**>(&graph_),
                         reinterpret_cast<IUnknown**>(&sound_), reinterpret_cast<IUnknown**>(&video_)})
      if (*u) (*u)->Release(), *u = nullptr;
    if (pictures_) pictures_->Release(), pictures_ = nullptr;
    if (tone_) tone_->Release(), tone_ = nullptr;
  }
  bool WaitToneQueued() {
    // The bound is in real time: the virtual clock stands still here and could not end the wait.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!tone_->ended && std::chrono::steady_clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return tone_->ended;
  }
  // The stream time of the picture in the window; -1 before the first.
  REFERENCE_TIME Shown() {
    gdi::Frame f;
    gdi::ComposeWindow(owner_, &f);
    const uint32_t px = f.At(kW / 2, kH / 2);
    if ((px >> 16) != 0x80) return -1;
    // Adding 1 before dividing by 3 forgives a green that is one off after drawing: 74, 75 and 76
    // all give frame 25, which is 1000 ms.
    return (((px >> 8) & 0xFF) + 1) / 3 * kFrame;
  }
  dshow::AudioSinkRecord Sound() {
    dshow::AudioSinkRecord r;
    dshow::GetAudioSinkRecord(sound_, &r);
    return r;
  }
  // Moves the clock on in steps of 10 ms, each once the renderer's thread has
  // shown what was due and waits for its next picture's time, and the source's
  // for room behind it (while paused the renderer waits for nothing timed).
  void Advance(const Phase& p) {
    for (int t = 0; t < p.ms; t += 10) {
      win32::AdvanceClock(10);
      win32::WaitForClockIdle(p.paused ? 1 : 2, p.paused ? 20 : 10000);
      if (!p.inStep) continue;
      const REFERENCE_TIME picture = Shown(), played = Sound().playedTo;
      // Nothing is compared before the first picture is up and 200 ms of sound have played, which
      // leaves the start out of the check.
      if (picture < 0 || played < 200 * kMs) continue;
      // A picture stands for 40 ms from its stamp and the clock moves 10 ms a step, hence a bound
      // of 50 ms: with sound at 1030 ms, the picture of 1000 ms is 30 behind and passes.
      EXPECT_NEAR(static_cast<double>(picture), static_cast<double>(played), static_cast<double>(kFrame + kMs))
          << p.what << ": picture " << picture / kMs << " ms, sound " << played / kMs << " ms";
    }
  }

  HWND owner_ = nullptr;
  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  IBaseFilter* sound_ = nullptr;
  IBaseFilter* video_ = nullptr;
  NumberedPictures* pictures_ = nullptr;
  soundtest::CToneSource* tone_ = nullptr;
};

TEST_F(AvSyncThreadsTest, PicturesKeepTheTimeOfTheSoundPlayed) {
  struct Case {
    const char* what;
    bool failOpen;
    // The 1980 of the falling back phase comes from the clock's hold: the device stalls at 1000 ms
    // and the time is held for 100. The stall phase uses up 80 of them, the next one the last 20,
    // and its other 980 ms run at the process clock's rate: 1000 + 980 = 1980.
    std::vector<Phase> phases;
  } cases[] = {
      {"the device keeps time", false, {{"plays", 2000, 1.0, false, false, 2000}}},
      {"a slowed device slows the pictures", false, {{"at half speed", 2000, 0.5, false, false, 1000}}},
      {"a stalled device holds the pictures, then the clock goes on without it",
       false,
       {{"plays", 1000, 1.0, false, false, 1000},
        {"stalls", 80, 0.0, false, false, 1000, 40, false},
        {"falls back", 1000, 0.0, false, false, 1980, 80, false}}},
      {"a paused graph shows no new picture",
       false,
       {{"plays", 1000, 1.0, false, false, 1000},
        {"paused", 500, 1.0, true, false, 1000, 40, false},
        {"runs again", 500, 1.0, false, false, 1500}}},
      {"a device that does not open: the pictures keep the process clock",
       true,
       {{"plays", 1500, 1.0, false, false, 1500, 80, false}}},
      {"a device gone while playing: silence, and the pictures go on",
       false,
       {{"plays", 500, 1.0, false, false, 500}, {"gone: at once", 1000, 1.0, false, true, 1500, 80, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build();
    // A failed assertion in Build only returns from Build, so the test has to stop here itself.
    if (HasFatalFailure()) return;
    dshow::AudioSinkDevice device;
    device.failOpen = c.failOpen;
    // Set before the first Run, so that failOpen is in place by the time the graph starts.
    dshow::SetAudioSinkDevice(sound_, device);
    ASSERT_EQ(control_->Run(), S_OK);
    IMediaFilter* media = nullptr;
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&media)), S_OK);
    IReferenceClock *clock = nullptr, *own = nullptr;
    EXPECT_EQ(media->GetSyncSource(&clock), S_OK);
    ASSERT_EQ(sound_->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&own)), S_OK);
    EXPECT_EQ(clock, own) << "the graph keeps the sound renderer's time";
    // The queries each gave a reference; they are dropped at once, so the graph and the filters
    // can go away at the end of the case. A query that failed leaves its pointer null.
    for (IUnknown* u : std::initializer_list<IUnknown*>{media, clock, own})
      if (u) u->Release();
    win32::WaitForClockIdle(1);
    for (const Phase& p : c.phases) {
      // Only pace and loss change from phase to phase; failOpen stays as the case set it.
      device.pace = p.pace;
      device.lost = p.lose;
      dshow::SetAudioSinkDevice(sound_, device);
      ASSERT_EQ(p.paused ? control_->Pause() : control_->Run(), S_OK);
      // The tone's thread queues the whole tone at once, waiting on nothing: it is
      // all there before the clock moves, however slow the thread.
      if (!c.failOpen) ASSERT_TRUE(WaitToneQueued());
      const uint64_t playedBefore = Sound().framesPlayed;
      Advance(p);
      EXPECT_NEAR(static_cast<double>(Shown()), static_cast<double>(p.pictureMs * kMs),
                  static_cast<double>(p.tolerance * kMs))
          << p.what;
      const dshow::AudioSinkRecord r = Sound();
      if (std::getenv("SARN_AV_TRACE"))
        std::printf("%s / %s: picture %lld ms, sound %lld ms, played %llu\n", c.what, p.what,
                    static_cast<long long>(Shown() / kMs), static_cast<long long>(r.playedTo / kMs),
                    static_cast<unsigned long long>(r.framesPlayed));
      EXPECT_EQ(r.open, !c.failOpen) << p.what;
      EXPECT_EQ(r.lost, p.lose) << p.what;
      if (c.failOpen || p.lose) {
        EXPECT_EQ(r.framesPlayed, playedBefore) << p.what << ": nothing more played";
      }
      if (!p.paused && p.pace > 0 && !p.lose && !c.failOpen) {
        EXPECT_GT(r.framesPlayed, playedBefore) << p.what;
        EXPECT_TRUE(r.clockFollowsDevice) << p.what;
      }
      // The limit of 100 ms sets the short stall of 80 ms apart, during which the clock is still
      // held, from the long one, by whose end it has moved on to the process clock's rate.
      if (c.failOpen || p.lose || (p.pace == 0 && p.ms > 100)) {
        EXPECT_FALSE(r.clockFollowsDevice) << p.what << ": the clock keeps the process clock's rate";
      }
    }
    EXPECT_EQ(control_->Stop(), S_OK);
    // Build overwrites the pointers without looking at them, so they have to be released before
    // the next case.
    Release();
  }
}

}  // namespace
