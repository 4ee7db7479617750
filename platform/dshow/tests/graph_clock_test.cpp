// The graph's reference clock: the sound renderer's when the graph holds one,
// else the system clock; one set through IMediaFilter stays; the time never
// goes back across pauses, stops, device restarts and the renderer's end.
#include <gtest/gtest.h>

#include <vector>

#include "com/objbase.h"
#include "dshow/audio_sink.h"
#include "dshow/stdfilters.h"
#include "sarn/temp_home.h"
#include "test_filters.h"
#include "tone_source.h"
#include "win32/clock.h"

namespace {

using testfilters::CTestRenderer;
using testfilters::CTestSource;

// Gives the clock that a filter or the graph reports through IMediaFilter, or null when it has
// none or lacks the interface. The caller gets no reference, so the pointer is good only while
// something else holds the clock.
IReferenceClock* SyncOf(IUnknown* u) {
  IMediaFilter* m = nullptr;
  IReferenceClock* c = nullptr;
  if (SUCCEEDED(u->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&m)))) {
    m->GetSyncSource(&c);
    m->Release();
  }
  if (c) c->Release();  // the graph keeps it; only its identity is compared
  return c;
}

class GraphClockThreadsTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    win32::UseVirtualClock(true);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
    graph_->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&media_));
    ASSERT_NE(media_, nullptr) << "the graph is a media filter";
    // A stream with no clock of its own in every graph.
    source_ = new CTestSource;
    // The fixture holds its own reference beside the graph's; TearDown gives it back.
    source_->AddRef();
    source_->limit = 4;
    source_->subtype = MEDIASUBTYPE_MPEG2_PROGRAM;
    renderer_ = new CTestRenderer(nullptr);
    renderer_->AddRef();
    graph_->AddFilter(source_, L"Source");
    graph_->AddFilter(renderer_, L"Renderer");
    ASSERT_EQ(graph_->ConnectDirect(source_->stream, renderer_->GetPin(0), nullptr), S_OK);
  }
  void TearDown() override {
    if (control_) control_->Stop();
    // sound_ and tone_ are null in a test that never called AddSound, and sound_ is null again
    // once a test has released it, hence the check on each pointer.
    for (IUnknown* u : std::initializer_list<IUnknown*>{media_, control_, sound_, tone_, source_, renderer_, graph_})
      if (u) u->Release();
    win32::UseVirtualClock(false);
    CoUninitialize();
  }
  void AddSound() {
    ASSERT_TRUE(soundtest::AddToneAndSound(graph_, &tone_, &sound_));
    // At 20 ms a block this is ten seconds of tone, far more than the 1.3 seconds the longest test
    // here steps through.
    tone_->blocks = 500;
  }
  // The reference is given back before returning, so the result is borrowed from the renderer; a
  // test that needs the clock for longer must call AddRef itself.
  IReferenceClock* SoundClock() {
    IReferenceClock* c = nullptr;
    EXPECT_EQ(sound_->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&c)), S_OK);
    if (c) c->Release();
    return c;
  }
  // Every filter keeps the graph's clock.
  void ExpectEveryFilterKeeps(IReferenceClock* clock) {
    // tone_ and sound_ are skipped while null, so the same check serves before and after AddSound.
    // A null clock means that each filter must have none.
    for (IUnknown* f : std::initializer_list<IUnknown*>{source_, renderer_, tone_, sound_})
      if (f) {
        EXPECT_EQ(SyncOf(f), clock);
      }
  }

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  IMediaFilter* media_ = nullptr;
  CTestSource* source_ = nullptr;
  CTestRenderer* renderer_ = nullptr;
  IBaseFilter* sound_ = nullptr;
  soundtest::CToneSource* tone_ = nullptr;
};

TEST_F(GraphClockThreadsTest, TheSoundRenderersClockIsTakenBeforeTheSystemClock) {
  // This first run has no sound renderer in the graph, so the choice falls to the system clock;
  // the next run has to choose afresh.
  ASSERT_EQ(control_->Run(), S_OK);
  IReferenceClock* system = SyncOf(graph_);
  ASSERT_NE(system, nullptr) << "without a clock of a filter the system clock";
  ExpectEveryFilterKeeps(system);
  ASSERT_EQ(control_->Stop(), S_OK);

  AddSound();
  ASSERT_EQ(control_->Run(), S_OK);
  EXPECT_EQ(SyncOf(graph_), SoundClock()) << "chosen again as the graph leaves the stop";
  ExpectEveryFilterKeeps(SoundClock());
  // The clock can be changed only while the graph is stopped; the same call succeeds after the
  // Stop below.
  EXPECT_EQ(media_->SetSyncSource(nullptr), VFW_E_NOT_STOPPED);
  ASSERT_EQ(control_->Stop(), S_OK);

  // One set by the caller stays, also none at all.
  ASSERT_EQ(media_->SetSyncSource(nullptr), S_OK);
  ASSERT_EQ(control_->Run(), S_OK);
  // A non-null start value shows that GetSyncSource writes null along with its S_FALSE.
  IReferenceClock* none = reinterpret_cast<IReferenceClock*>(1);
  EXPECT_EQ(media_->GetSyncSource(&none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  ExpectEveryFilterKeeps(nullptr);
  ASSERT_EQ(control_->Stop(), S_OK);
  ASSERT_EQ(control_->Run(), S_OK);
  EXPECT_EQ(SyncOf(graph_), nullptr) << "kept for the next run";
  ASSERT_EQ(control_->Stop(), S_OK);
  // Ends the caller's choice of no clock. The new clock is there at once, with the graph still
  // stopped, not only from the next run.
  ASSERT_EQ(graph_->SetDefaultSyncSource(), S_OK);
  EXPECT_EQ(SyncOf(graph_), SoundClock());
  ExpectEveryFilterKeeps(SoundClock());
}

// The sound renderer's time through state changes, a device that restarts and
// the renderer's end: it goes on and never back.
TEST_F(GraphClockThreadsTest, TheSoundClockNeverGoesBack) {
  AddSound();
  IReferenceClock* clock = SoundClock();
  // The clock is read after the renderer has been removed and released, so the test needs a
  // reference of its own.
  clock->AddRef();
  REFERENCE_TIME last = 0;
  ASSERT_EQ(clock->GetTime(&last), S_OK);
  struct Step {
    const char* what;
    HRESULT (*change)(IMediaControl*);
    int ms;
    bool moves;  // the time moves on by about the clock's ms
  } steps[] = {
      {"runs", [](IMediaControl* c) { return c->Run(); }, 300, true},
      {"paused", [](IMediaControl* c) { return c->Pause(); }, 200, true},
      {"runs again", [](IMediaControl* c) { return c->Run(); }, 300, true},
      {"stopped: the device closes", [](IMediaControl* c) { return c->Stop(); }, 200, true},
      {"runs on another device", [](IMediaControl* c) { return c->Run(); }, 300, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(s.change(control_), S_OK);
    // last carries over from the step before, so a jump back caused by the state change itself
    // shows at the first reading of the new step.
    const REFERENCE_TIME from = last;
    for (int t = 0; t < s.ms; t += 10) {
      win32::AdvanceClock(10);
      REFERENCE_TIME now = 0;
      clock->GetTime(&now);
      ASSERT_GE(now, last) << "at " << t << " ms";
      last = now;
    }
    // Reference time counts units of 100 ns, 10000 to the millisecond. A step of 300 ms should add
    // 3000000 units, and 60 ms either way is allowed.
    EXPECT_NEAR(static_cast<double>(last - from), s.ms * 10000.0, 60 * 10000.0);
  }
  control_->Stop();
  graph_->RemoveFilter(sound_);
  sound_->Release();
  // Keeps TearDown from releasing the renderer a second time.
  sound_ = nullptr;
  win32::AdvanceClock(100);
  REFERENCE_TIME after = 0;
  EXPECT_EQ(clock->GetTime(&after), S_OK) << "the clock outlives its renderer";
  // 100 ms are 1000000 units, so between 900000 and 1100000 pass.
  EXPECT_NEAR(static_cast<double>(after - last), 100 * 10000.0, 10 * 10000.0);
  clock->Release();
}

}  // namespace
