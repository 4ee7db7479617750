// The DirectSound renderer through SDL's dummy audio driver: what reaches the
// device callback, against the graph's reference clock (the real one here);
// and on the virtual clock, through the renderer's paced device.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "com/objbase.h"
#include "dshow/amvideo.h"
#include "dshow/audio_sink.h"
#include "dshow/control.h"
#include "dshow/source.h"
#include "dshow/stdfilters.h"
#include "sarn/temp_home.h"
#include "sarn/tone.h"
#include "tone_source.h"
#include "win32/clock.h"

namespace {

using soundtest::CToneSource;
using soundtest::kBlockFrames;
using soundtest::kBlockTime;
using soundtest::kPeak;
using soundtest::kRate;
using soundtest::kToneHz;

class AudioRendererThreadsTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::UseVirtualClock(OnTheVirtualClock());  // before the renderer's clock takes its first time
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    ASSERT_TRUE(soundtest::AddToneAndSound(graph_, &source_, &sound_));
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
    graph_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio_));
  }
  void TearDown() override {
    if (control_) control_->Stop();
    for (IUnknown* u : std::initializer_list<IUnknown*>{audio_, control_, sound_, source_, graph_})
      if (u) u->Release();
    CoUninitialize();
    win32::UseVirtualClock(false);
  }
  virtual bool OnTheVirtualClock() const { return false; }
  // Runs until the device took every frame of the tone, played or left out
  // as late (a loaded machine may be slow to give it the processor), then stops.
  dshow::AudioSinkRecord Play() {
    EXPECT_EQ(control_->Run(), S_OK);
    const auto tone = static_cast<uint64_t>(source_->blocks * kBlockFrames);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    dshow::AudioSinkRecord r;
    for (;;) {
      EXPECT_TRUE(dshow::GetAudioSinkRecord(sound_, &r));
      if (r.framesPlayed + r.framesDropped >= tone) break;
      if (std::chrono::steady_clock::now() >= bound) {
        ADD_FAILURE() << "the device took " << r.framesPlayed + r.framesDropped << " of " << tone << " frames";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    control_->Stop();
    return r;
  }

  // On the virtual clock: the whole tone is queued while paused, then the
  // clock moves on in 10 ms turns of the paced device until it was all due,
  // so nothing depends on how soon the threads get the processor.
  dshow::AudioSinkRecord PlayPaced() {
    EXPECT_EQ(control_->Pause(), S_OK);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!source_->ended && std::chrono::steady_clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(source_->ended) << "the source delivered the whole tone";
    EXPECT_EQ(control_->Run(), S_OK);
    dshow::AudioSinkRecord r;
    for (REFERENCE_TIME t = 0; t < source_->first + source_->blocks * kBlockTime + 150 * 10000; t += 100000) {
      win32::AdvanceClock(10);
      dshow::GetAudioSinkRecord(sound_, &r);  // the paced device plays what came due
    }
    EXPECT_TRUE(dshow::GetAudioSinkRecord(sound_, &r));
    control_->Stop();
    return r;
  }

  IGraphBuilder* graph_ = nullptr;
  IBaseFilter* sound_ = nullptr;
  CToneSource* source_ = nullptr;
  IMediaControl* control_ = nullptr;
  IBasicAudio* audio_ = nullptr;
};

// The renderer on the virtual clock, playing into its paced device.
class AudioRendererPacedThreadsTest : public AudioRendererThreadsTest {
 protected:
  bool OnTheVirtualClock() const override { return true; }
};

// The device gets the tone at its frequency, each channel at the level that
// volume and balance (hundredths of a decibel) give it; every frame of the
// tone plays, none is late.
TEST_F(AudioRendererPacedThreadsTest, DeviceGetsTheToneAtTheVolumeAndBalanceSet) {
  struct Case {
    long volume, balance;
    double left, right;  // gain
  } cases[] = {{0, 0, 1, 1},           {-600, 0, 0.501, 0.501}, {0, -1000, 1, 0.316},
               {-2000, 2000, 0.01, 0.1}, {0, 10000, 0, 1},      {-10000, 0, 0, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(audio_->put_Volume(c.volume), S_OK);
    ASSERT_EQ(audio_->put_Balance(c.balance), S_OK);
    const dshow::AudioSinkRecord r = PlayPaced();
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.driver, "clock");
    EXPECT_EQ(r.rate, kRate);
    EXPECT_EQ(r.channels, 2);
    EXPECT_EQ(r.framesPlayed, static_cast<uint64_t>(source_->blocks * kBlockFrames)) << c.volume << "/" << c.balance;
    EXPECT_EQ(r.framesDropped, 0u) << c.volume << "/" << c.balance;
    const sarn::test::ToneLevel l = sarn::test::MeasureTone(r.recent, kRate);
    const double full = kPeak / std::sqrt(2.0);
    if (c.left == 0 && c.right == 0) {
      EXPECT_EQ(l.windows, 0) << "silence";
      continue;
    }
    ASSERT_GE(l.windows, 8) << c.volume << "/" << c.balance;
    EXPECT_NEAR(l.left, full * c.left, full * 0.01 + 1) << c.volume << "/" << c.balance;
    EXPECT_NEAR(l.right, full * c.right, full * 0.01 + 1) << c.volume << "/" << c.balance;
    EXPECT_NEAR(l.hz, kToneHz, 10) << c.volume << "/" << c.balance;
  }
  long v = 1;
  EXPECT_EQ(audio_->put_Volume(1), E_INVALIDARG);
  EXPECT_EQ(audio_->put_Balance(-10001), E_INVALIDARG);
  EXPECT_EQ(audio_->get_Volume(&v), S_OK);
  EXPECT_EQ(v, -10000) << "a refused value changes nothing";
}

// Sound stamped before the clock's stream time is left out at once; what is
// due plays in full.
TEST_F(AudioRendererThreadsTest, LateSoundIsDroppedNotWaitedFor) {
  source_->first = -10 * kBlockTime * 5;  // a second in the past, then half a second due
  source_->blocks = 75;
  const dshow::AudioSinkRecord r = Play();
  EXPECT_GE(r.framesDropped, static_cast<uint64_t>(kRate * 9 / 10));
  const sarn::test::ToneLevel l = sarn::test::MeasureTone(r.recent, kRate);
  EXPECT_GE(l.windows, 8);
  EXPECT_NEAR(l.left, kPeak / std::sqrt(2.0), kPeak * 0.01);
}

// Sound stamped ahead waits for its time behind silence.
TEST_F(AudioRendererThreadsTest, EarlySoundWaitsForItsTime) {
  source_->first = 3 * 10 * kBlockTime / 2;  // 300 ms into the run
  ASSERT_EQ(control_->Pause(), S_OK);
  dshow::ClearAudioSink(sound_);
  const dshow::AudioSinkRecord r = Play();
  size_t silent = 0;
  while (silent < r.recent.size() / 2 && !r.recent[2 * silent]) ++silent;
  EXPECT_GE(silent, static_cast<size_t>(kRate / 5)) << "no sound before its time";
  EXPECT_LT(silent, r.recent.size() / 2) << "the sound came";
}

// On SDL's dummy driver: the renderer's clock takes the device's time while
// the tone plays; once the device is gone it keeps the process clock's rate,
// nothing more is played and the graph stops as ever.
TEST_F(AudioRendererThreadsTest, TheClockKeepsTheDevicesTimeUntilTheDeviceGoes) {
  source_->blocks = 250;  // five seconds
  IReferenceClock* clock = nullptr;
  ASSERT_EQ(sound_->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&clock)), S_OK);
  ASSERT_EQ(control_->Run(), S_OK);
  dshow::AudioSinkRecord r;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (!(r.clockFollowsDevice && r.framesPlayed > 0) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    dshow::GetAudioSinkRecord(sound_, &r);
  }
  EXPECT_TRUE(r.clockFollowsDevice) << "the clock keeps the device's time";
  EXPECT_EQ(r.driver, "dummy");

  dshow::AudioSinkDevice gone;
  gone.lost = true;
  ASSERT_TRUE(dshow::SetAudioSinkDevice(sound_, gone));
  dshow::GetAudioSinkRecord(sound_, &r);
  REFERENCE_TIME t1 = 0, t2 = 0;
  clock->GetTime(&t1);
  const auto from = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  clock->GetTime(&t2);
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - from);
  dshow::AudioSinkRecord after;
  dshow::GetAudioSinkRecord(sound_, &after);
  EXPECT_TRUE(after.lost);
  EXPECT_FALSE(after.clockFollowsDevice);
  EXPECT_EQ(after.framesPlayed, r.framesPlayed) << "a device that is gone plays nothing";
  EXPECT_GE(t2 - t1, elapsed.count() * 10 * 9 / 10) << "the clock goes on without the device";
  EXPECT_EQ(control_->Stop(), S_OK);
  clock->Release();
}

}  // namespace
