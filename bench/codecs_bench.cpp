// Standard-definition pictures per second through the MPEG-2 video encoder and
// through the MPEG-2 video decoder of the decoder sets, plain and with every
// picture adjustment on.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "codecs/decoders.h"
#include "com/objbase.h"
#include "codecs/encoders.h"
#include "dshow/amvideo.h"
#include "dshow/source.h"

namespace {

// Times whole filter graph runs that push 50 pictures from memory through one codec filter. Source
// feeds the stored samples in, the filter under test works on them, and Sink reports the end and,
// when told to, stores the output. Pass builds, runs and takes down such a graph on each call. The
// decode benchmarks first encode the raw pictures with a storing Pass outside the timed loop, then
// feed the result to a decoder. COM and the codec classes must be set up before Pass is called.
constexpr int kW = 720, kH = 576, kPictures = 50;

DEFINE_GUID(CLSID_BenchSource, 0x5D1C00B1, 0x3333, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09);
DEFINE_GUID(CLSID_BenchSink, 0x5D1C00B2, 0x3333, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09);

using Bytes = std::vector<BYTE>;

// Plays its samples, 40 ms apart, on one pin of a given type.
class Source final : public CSource {
 public:
  class Stream final : public CSourceStream {
   public:
    Stream(Source* f, HRESULT* phr) : CSourceStream("bench", phr, f, L"Out"), owner_(f) {}
    HRESULT GetMediaType(CMediaType* mt) override {
      *mt = owner_->type;
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      // Starts at 1 so that an empty list still asks for a nonzero size. FillBuffer copies a
      // sample whole, so the largest one sets the size: 720 * 576 * 2 = 829440 bytes for raw
      // pictures.
      LONG largest = 1;
      for (const auto& s : owner_->samples) largest = std::max(largest, static_cast<LONG>(s.size()));
      ALLOCATOR_PROPERTIES want{4, largest, 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      // S_FALSE makes the base class end its loop and send end of stream, which in the end
      // releases the wait in Pass.
      if (next_ >= owner_->samples.size()) return S_FALSE;
      const Bytes& b = owner_->samples[next_];
      BYTE* p = nullptr;
      s->GetPointer(&p);
      std::memcpy(p, b.data(), b.size());
      s->SetActualDataLength(static_cast<LONG>(b.size()));
      // Times count 100 ns units, so sample 2 runs from 800000 to 1200000, which is 80 to 120 ms.
      REFERENCE_TIME start = static_cast<REFERENCE_TIME>(next_) * 400000, stop = start + 400000;
      s->SetTime(&start, &stop);
      ++next_;
      return S_OK;
    }

   private:
    Source* owner_;
    // Only counts up, so a Source plays its list once and Pass needs a new one for each run.
    size_t next_ = 0;
  };
  Source(const CMediaType& mt, std::vector<Bytes> s) : CSource("bench source", nullptr, CLSID_BenchSource), type(mt),
                                                      samples(std::move(s)) {
    HRESULT hr = S_OK;
    // The CSource base takes the pin over and deletes it, so there is no delete here, unlike in
    // Sink.
    pin = new Stream(this, &hr);
  }
  CMediaType type;
  std::vector<Bytes> samples;
  Stream* pin;
};

// Takes any type of a major type and keeps the samples when asked to.
class Sink final : public CBaseFilter {
 public:
  class Input final : public CBaseInputPin {
   public:
    Input(Sink* f, HRESULT* phr) : CBaseInputPin("bench in", f, &f->lock_, phr, L"In"), owner_(f) {}
    HRESULT CheckMediaType(const CMediaType* mt) override { return mt->majortype == MEDIATYPE_Video ? S_OK : S_FALSE; }
    STDMETHODIMP Receive(IMediaSample* s) override {
      // The base class turns samples away while flushing or stopped; its answer goes back to the
      // sender and nothing is kept.
      HRESULT hr = CBaseInputPin::Receive(s);
      if (hr != S_OK) return hr;
      if (owner_->keep) {
        BYTE* p = nullptr;
        s->GetPointer(&p);
        owner_->kept.emplace_back(p, p + s->GetActualDataLength());
      }
      return S_OK;
    }
    STDMETHODIMP EndOfStream() override {
      owner_->NotifyEvent(EC_COMPLETE, S_OK, 0);
      return S_OK;
    }

   private:
    Sink* owner_;
  };
  explicit Sink(bool k) : CBaseFilter("bench sink", nullptr, &lock_, CLSID_BenchSink), keep(k) {
    HRESULT hr = S_OK;
    input = new Input(this, &hr);
  }
  // The pin works with lock_, which is still alive here because members are destroyed after this
  // body.
  ~Sink() override { delete input; }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? input : nullptr; }
  bool keep;
  std::vector<Bytes> kept;
  Input* input;

 private:
  CCritSec lock_;
};

CMediaType Yuy2() {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_YUY2);
  mt.SetFormatType(&FORMAT_VideoInfo);
  auto* v = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  v->AvgTimePerFrame = 400000;
  v->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  v->bmiHeader.biWidth = kW;
  v->bmiHeader.biHeight = kH;
  v->bmiHeader.biBitCount = 16;
  return mt;
}

CMediaType Mpeg2() {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
  mt.SetFormatType(&FORMAT_MPEG2Video);
  auto* m = reinterpret_cast<MPEG2VIDEOINFO*>(mt.AllocFormatBuffer(sizeof(MPEG2VIDEOINFO)));
  m->hdr.AvgTimePerFrame = 400000;
  m->hdr.bmiHeader.biWidth = kW;
  m->hdr.bmiHeader.biHeight = kH;
  return mt;
}

// Moving bars, so the encoder has work in every picture.
std::vector<Bytes> RawPictures() {
  std::vector<Bytes> out;
  for (int i = 0; i < kPictures; ++i) {
    Bytes p(static_cast<size_t>(kW) * kH * 2);
    // Only the even bytes, the YUY2 luma, are set. Bars are 16 pixels wide and move 4 to the left
    // per picture: at x = 12, picture 0 gives 12 / 16 = 0, picture 1 gives 16 / 16 = 1 and so 37.
    // Larger products wrap at 256: bar 7 is 259, stored as 3.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) p[(static_cast<size_t>(y) * kW + x) * 2] = static_cast<BYTE>(((x + 4 * i) / 16) * 37);
    out.push_back(std::move(p));
  }
  return out;
}

// Runs source -> filter -> sink to the end; the sink's samples when kept.
std::vector<Bytes> Pass(const CMediaType& type, std::vector<Bytes> samples, REFCLSID filter, LPCWSTR in, LPCWSTR out,
                        bool keep, void (*prepare)(IBaseFilter*) = nullptr) {
  IGraphBuilder* graph = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
  auto* source = new Source(type, std::move(samples));
  auto* sink = new Sink(keep);
  // New filters start with a count of zero, so Pass takes its own reference; the two releases at
  // the end match these.
  source->NonDelegatingAddRef();
  sink->NonDelegatingAddRef();
  IBaseFilter* f = nullptr;
  CoCreateInstance(filter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&f));
  if (prepare) prepare(f);
  graph->AddFilter(source, L"Source");
  graph->AddFilter(f, L"Filter");
  graph->AddFilter(sink, L"Sink");
  IPin *fin = nullptr, *fout = nullptr;
  f->FindPin(in, &fin);
  f->FindPin(out, &fout);
  graph->ConnectDirect(source->pin, fin, nullptr);
  graph->ConnectDirect(fout, sink->input, nullptr);
  // Sink does not wait for a sample's time, so the 40 ms stamps do not hold the run to real time.
  control->Run();
  LONG code = 0;
  events->WaitForCompletion(-1, &code);
  control->Stop();
  // Taken only after Stop, when the streaming thread no longer adds to the list.
  std::vector<Bytes> kept = std::move(sink->kept);
  fin->Release();
  fout->Release();
  events->Release();
  control->Release();
  graph->Release();
  f->Release();
  sink->NonDelegatingRelease();
  source->NonDelegatingRelease();
  return kept;
}

void BM_EncodeMpeg2(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  codecs::RegisterCodecClasses();
  const auto raw = RawPictures();
  // Each pass copies the raw pictures, about 41 MB, and builds a graph, so both are part of the
  // measured time.
  for (auto _ : state) Pass(Yuy2(), raw, CLSID_ClVideoEnc, L"Video In", L"Video Out", false);
  state.SetItemsProcessed(state.iterations() * kPictures);
  CoUninitialize();
}
// The filters work on a streaming thread while this one waits, so wall time is the one that
// counts.
BENCHMARK(BM_EncodeMpeg2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeMpeg2(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  codecs::RegisterCodecClasses();
  const auto coded = Pass(Yuy2(), RawPictures(), CLSID_ClVideoEnc, L"Video In", L"Video Out", true);
  for (auto _ : state) Pass(Mpeg2(), coded, CLSID_DecoderKind1Video, L"Video In", L"Video Out", false);
  state.SetItemsProcessed(state.iterations() * kPictures);
  CoUninitialize();
}
BENCHMARK(BM_DecodeMpeg2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeMpeg2Adjusted(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  codecs::RegisterCodecClasses();
  const auto coded = Pass(Yuy2(), RawPictures(), CLSID_ClVideoEnc, L"Video In", L"Video Out", true);
  // Captures nothing, so it converts to the plain function pointer Pass takes. A filter without
  // the interface stays as it is and still runs.
  const auto adjust = [](IBaseFilter* f) {
    IDecoderVideoAdjust* a = nullptr;
    if (FAILED(f->QueryInterface(IID_IDecoderVideoAdjust, reinterpret_cast<void**>(&a)))) return;
    a->SetLevels(20, 10, -30);
    a->SetPicture(20, 15, 40, 265);
    a->Release();
  };
  // Pass calls adjust before it connects the pins, so the settings hold from the first picture.
  for (auto _ : state) Pass(Mpeg2(), coded, CLSID_DecoderKind5Video, L"Video In", L"Video Out", false, adjust);
  state.SetItemsProcessed(state.iterations() * kPictures);
  CoUninitialize();
}
BENCHMARK(BM_DecodeMpeg2Adjusted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
