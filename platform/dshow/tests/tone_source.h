// A stereo 16-bit tone source of 20 ms blocks, for the sound renderer's tests.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "com/objbase.h"
#include "dshow/amvideo.h"
#include "dshow/source.h"
#include "dshow/stdfilters.h"

namespace soundtest {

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
      owner_->ended = false;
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
      if (block_ >= owner_->blocks) {
        owner_->ended = true;  // every block was delivered: the renderer has them all
        return S_FALSE;
      }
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
  std::atomic<bool> ended{false};  // the stream's last block was delivered
};

// A tone source and a DirectSound renderer added to the graph and connected;
// both referenced for the caller. False when any step fails.
inline bool AddToneAndSound(IGraphBuilder* graph, CToneSource** tone, IBaseFilter** sound) {
  if (FAILED(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(sound))))
    return false;
  *tone = new CToneSource;
  (*tone)->AddRef();
  IPin* in = nullptr;
  const bool ok = SUCCEEDED(graph->AddFilter(*tone, L"Tone")) && SUCCEEDED(graph->AddFilter(*sound, L"Sound")) &&
                  SUCCEEDED((*sound)->FindPin(L"Audio Input pin (rendered)", &in)) &&
                  graph->ConnectDirect((*tone)->GetPin(0), in, nullptr) == S_OK;
  if (in) in->Release();
  return ok;
}

}  // namespace soundtest
