// The service's sound through the digital playback graph to the sound device
// (SDL's dummy driver): its tone, at the volume the graph's audio control sets.
// The virtual clock would run ahead of the device, so this runs on the real one.
#include <gtest/gtest.h>

#include <cmath>

#include "channel_air_fixture.h"
#include "dshow/audio_sink.h"
#include "sarn/tone.h"

namespace {

using devicetest::ChannelAirTest;


constexpr size_t kWindow = 1024;  // frames of one device callback

IBaseFilter* SoundRenderer(IGraphBuilder* graph) {
  IEnumFilters* e = nullptr;
  if (FAILED(graph->EnumFilters(&e))) return nullptr;
  IBaseFilter* f = nullptr;
  dshow::AudioSinkRecord r;
  while (e->Next(1, &f, nullptr) == S_OK) {
    if (dshow::GetAudioSinkRecord(f, &r)) break;
    f->Release();
    f = nullptr;
  }
  e->Release();
  return f;
}

using PlaybackSoundTest = ChannelAirTest;

// On the real clock: the device takes the sound at its own pace, so the
// stream must come at the pace of the clock the samples are timed by.
TEST_F(PlaybackSoundTest, TheServicesToneReachesTheDeviceAtTheVolumeSet) {
  pump_.reset();
  auto graph = StartReceiver(devicetest::kHybridRow);
  GraphProgram program;
  PlayLive(*graph, "Valley Radio", &program);
  if (HasFatalFailure()) return;
  IBaseFilter* sound = SoundRenderer(TunerGraphTestAccess::PlaybackGraph(*graph));
  ASSERT_NE(sound, nullptr) << "the graph plays through the DirectSound renderer";
  {
    // The pictures and the live stream's times keep the sound renderer's clock.
    IMediaFilter* media = nullptr;
    IReferenceClock *clock = nullptr, *own = nullptr;
    ASSERT_EQ(TunerGraphTestAccess::PlaybackGraph(*graph)->QueryInterface(IID_IMediaFilter,
                                                                         reinterpret_cast<void**>(&media)),
              S_OK);
    media->GetSyncSource(&clock);
    sound->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&own));
    EXPECT_TRUE(clock && clock == own) << "the playback graph keeps the time of the sound played";
    for (IUnknown* u : std::initializer_list<IUnknown*>{media, clock, own})
      if (u) u->Release();
  }
  // The generator's tone of the multiplex's third service: 660 Hz at a quarter of full scale.
  const double full = 0.25 * 32767 / std::sqrt(2.0);
  struct Case {
    int operation, value, index;
    double gain;
  } cases[] = {{0, 0, 25, 1.0}, {0, 0, 13, 0.355}, {1, 1, 0, 0.0}, {1, 0, 0, 0.355}, {0, 0, 5, 0.0708}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.operation) + "/" + std::to_string(c.index));
    graph->ControlAudio(c.operation, c.value, c.index);
    dshow::ClearAudioSink(sound);
    dshow::AudioSinkRecord r;
    ASSERT_TRUE(PumpUntil([&] {
      dshow::GetAudioSinkRecord(sound, &r);
      return c.gain == 0 ? r.framesPlayed >= 8 * kWindow
                         : r.clockFollowsDevice && sarn::test::MeasureTone(r.recent, r.rate).windows >= 8;
    }));
    EXPECT_EQ(r.driver, "dummy");
    const sarn::test::ToneLevel t = sarn::test::MeasureTone(r.recent, r.rate);
    if (c.gain == 0) {
      EXPECT_EQ(t.windows, 0) << "muted";
      continue;
    }
    EXPECT_NEAR(t.left, full * c.gain, full * c.gain * 0.06) << t.windows << " windows";
    EXPECT_NEAR(t.right, full * c.gain, full * c.gain * 0.06) << t.windows << " windows";
    EXPECT_NEAR(t.hz, 660, 25);
  }
  sound->Release();
  graph->Stop();
}

}  // namespace
