// The DirectSound renderer through SDL's dummy audio driver: what reaches the
// device callback, against the graph's reference clock (the real one here).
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

namespace {

constexpr int kRate = 48000;
constexpr int kToneHz = 1000;
constexpr double kPeak = 0.25 * 32767;  // the tone's amplitude
constexpr int kBlockFrames = kRate / 50;  // 20 ms
constexpr REFERENCE_TIME kBlockTime = 200000;

// Stereo 16-bit tone blocks of 20 ms, stamped from `first` on.
class CToneSource final : public CSource {
 public:
  class Stream final : public CSourceStream {
   public:
    Stream(CToneSource* f, HRESULT* phr) : CSourceStream("Tone", phr, f, L"Out"), owner_(f) {}
    HRESULT OnThreadCreate() override {
      block_ = 0;  // every run plays the tone from its start
      return S_OK;
    }
    HRESULT GetMediaType(CMediaType* mt) override {
      mt->InitMediaType();
      mt->SetType(&MEDIATYPE_Audio);
      mt->SetSubtype(&MEDIASUBTYPE_PCM);
      mt->SetFormatType(&FORMAT_WaveFormatEx);
      auto* wf = reinterpret_cast<WAVEFORMATEX*>(mt->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
      *wf = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
      mt->SetSampleSize(4);
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      ALLOCATOR_PROPERTIES want{4, kBlockFrames * 4, 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      if (block_ >= owner_->blocks) return S_FALSE;
      BYTE* p = nullptr;
      s->GetPointer(&p);
      auto* pcm = reinterpret_cast<int16_t*>(p);
      for (int i = 0; i < kBlockFrames; ++i) {
        const int64_t n = block_ * kBlockFrames + i;
        const auto v = static_cast<int16_t>(std::lround(kPeak * std::sin(2 * M_PI * kToneHz * static_cast<double>(n) / kRate)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
      }
      s->SetActualDataLength(kBlockFrames * 4);
      REFERENCE_TIME start = owner_->first + block_ * kBlockTime, stop = start + kBlockTime;
      s->SetTime(&start, &stop);
      ++block_;
      return S_OK;
    }

   private:
    CToneSource* owner_;
    int64_t block_ = 0;
  };
  CToneSource() : CSource("Tone source", nullptr, CLSID_NULL) {
    HRESULT hr = S_OK;
    stream = new Stream(this, &hr);
  }
  Stream* stream;
  REFERENCE_TIME first = 0;
  int64_t blocks = 25;  // half a second
};

class AudioRendererThreadsTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&sound_)),
              S_OK);
    source_ = new CToneSource;
    source_->AddRef();
    ASSERT_EQ(graph_->AddFilter(source_, L"Tone"), S_OK);
    ASSERT_EQ(graph_->AddFilter(sound_, L"Sound"), S_OK);
    IPin* in = nullptr;
    ASSERT_EQ(sound_->FindPin(L"Audio Input pin (rendered)", &in), S_OK);
    ASSERT_EQ(graph_->ConnectDirect(source_->GetPin(0), in, nullptr), S_OK);
    in->Release();
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
    graph_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio_));
  }
  void TearDown() override {
    if (control_) control_->Stop();
    for (IUnknown* u : std::initializer_list<IUnknown*>{audio_, control_, sound_, source_, graph_})
      if (u) u->Release();
    CoUninitialize();
  }
  // Runs until the whole tone was due and a little more, then stops.
  dshow::AudioSinkRecord Play() {
    EXPECT_EQ(control_->Run(), S_OK);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds((source_->first + source_->blocks * kBlockTime) / 10000 + 150);
    dshow::AudioSinkRecord r;
    while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

// The device gets the tone at its frequency, each channel at the level that
// volume and balance (hundredths of a decibel) give it.
TEST_F(AudioRendererThreadsTest, DeviceGetsTheToneAtTheVolumeAndBalanceSet) {
  struct Case {
    long volume, balance;
    double left, right;  // gain
  } cases[] = {{0, 0, 1, 1},           {-600, 0, 0.501, 0.501}, {0, -1000, 1, 0.316},
               {-2000, 2000, 0.01, 0.1}, {0, 10000, 0, 1},      {-10000, 0, 0, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(audio_->put_Volume(c.volume), S_OK);
    ASSERT_EQ(audio_->put_Balance(c.balance), S_OK);
    const dshow::AudioSinkRecord r = Play();
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.driver, "dummy");
    EXPECT_EQ(r.rate, kRate);
    EXPECT_EQ(r.channels, 2);
    EXPECT_GE(r.framesPlayed, static_cast<uint64_t>(kRate / 4)) << c.volume << "/" << c.balance;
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

}  // namespace
