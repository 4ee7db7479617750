// Pictures of an SD service (720 x 576 MPEG-2, 25 frames a second): libavcodec
// decoding alone beside the graph's road to the screen (the decoder stand-in
// handing its YV12 planes on, the VMR9 converting them into its video window
// on its own thread), each in frames per second of one core (the process's CPU
// time, every thread included) and as a multiple of real time; and the longest
// the interface thread waits in its calls on the renderer and in composing its
// window while the service plays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "bench_folder.h"
#include "codecs/codec_ids.h"
#include "codecs/decoders.h"
#include "com/objbase.h"
#include "dshow/amvideo.h"
#include "dshow/control.h"
#include "dshow/source.h"
#include "dshow/stdfilters.h"
#include "gdi/gdi.h"
#include "win32/message.h"
#include "win32/window.h"

namespace {

constexpr int kW = 720, kH = 576, kFrames = 250, kRate = 25;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Ten seconds of an SD service: bars, a dark strip and a block that moves, as
// the simulated air's pictures look; each packet one coded picture.
const std::vector<std::vector<uint8_t>>& Stream() {
  static const auto packets = [] {
    std::vector<std::vector<uint8_t>> out;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = kW;
    c->height = kH;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, kRate};
    c->framerate = AVRational{kRate, 1};
    c->gop_size = 12;
    c->max_b_frames = 2;
    c->bit_rate = 4000000;
    c->thread_count = 1;
    if (avcodec_open2(c, codec, nullptr) < 0) std::abort();
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = kW;
    f->height = kH;
    av_frame_get_buffer(f, 0);
    AVPacket* p = av_packet_alloc();
    auto drain = [&] {
      while (avcodec_receive_packet(c, p) == 0) {
        out.emplace_back(p->data, p->data + p->size);
        av_packet_unref(p);
      }
    };
    for (int i = 0; i < kFrames; ++i) {
      av_frame_make_writable(f);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          f->data[0][y * f->linesize[0] + x] =
              y < kH * 3 / 5 ? uint8_t(16 + (x * 8 / kW) * 27) : (x >= i * 4 % (kW - 16) && x < i * 4 % (kW - 16) + 16 ? 200 : 32);
      for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW / 2; ++x) {
          f->data[1][y * f->linesize[1] + x] = uint8_t(128 + (x * 8 / (kW / 2)) * 12 - 48);
          f->data[2][y * f->linesize[2] + x] = uint8_t(128 - (x * 8 / (kW / 2)) * 10 + 40);
        }
      f->pts = i;
      avcodec_send_frame(c, f);
      drain();
    }
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return out;
  }();
  return packets;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + t.tv_nsec / 1e6;
}

void Report(benchmark::State& state, double frames, double cpuSeconds) {
  const double fps = cpuSeconds > 0 ? frames / cpuSeconds : 0;
  state.counters["frames_per_core_second"] = fps;
  state.counters["times_real_time"] = fps / kRate;
  state.counters["ms_per_frame"] = fps > 0 ? 1000 / fps : 0;
}

void BM_AvcodecDecodeAlone(benchmark::State& state) {
  const auto& packets = Stream();
  double frames = 0, cpu = 0;
  for (auto _ : state) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->thread_count = 1;
    avcodec_open2(c, codec, nullptr);
    AVPacket* p = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    const double start = CpuSeconds();
    auto take = [&] {
      while (avcodec_receive_frame(c, f) == 0) {
        ++frames;
        av_frame_unref(f);
      }
    };
    for (const auto& packet : packets) {
      p->data = const_cast<uint8_t*>(packet.data());
      p->size = int(packet.size());
      avcodec_send_packet(c, p);
      take();
    }
    avcodec_send_packet(c, nullptr);
    take();
    cpu += CpuSeconds() - start;
    av_frame_free(&f);
    av_packet_free(&p);
    avcodec_free_context(&c);
  }
  Report(state, frames, cpu);
}
BENCHMARK(BM_AvcodecDecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The coded pictures as an MPEG-2 video stream, as fast as they are taken.
class PictureSource final : public CSource {
 public:
  class Stream final : public CSourceStream {
   public:
    Stream(PictureSource* f, HRESULT* phr) : CSourceStream("Bench pictures", phr, f, L"Video") {}
    HRESULT GetMediaType(CMediaType* mt) override {
      mt->InitMediaType();
      mt->SetType(&MEDIATYPE_Video);
      mt->SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
      mt->SetFormatType(&FORMAT_VideoInfo);
      auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
      std::memset(vih, 0, sizeof *vih);
      vih->AvgTimePerFrame = 10000000 / kRate;
      vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      vih->bmiHeader.biWidth = kW;
      vih->bmiHeader.biHeight = kH;
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      size_t largest = 0;
      for (const auto& p : ::Stream()) largest = std::max(largest, p.size());
      ALLOCATOR_PROPERTIES want{4, static_cast<LONG>(largest), 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      const auto& packets = ::Stream();
      if (next_ >= packets.size()) return S_FALSE;
      BYTE* p = nullptr;
      s->GetPointer(&p);
      std::memcpy(p, packets[next_].data(), packets[next_].size());
      s->SetActualDataLength(long(packets[next_].size()));
      ++next_;
      return S_OK;
    }

   private:
    size_t next_ = 0;
  };
  PictureSource() : CSource("Bench source", nullptr, GUID{0x5a1eb001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}}) {
    HRESULT hr = S_OK;
    stream = new Stream(this, &hr);
  }
  Stream* stream;
};

struct BenchHome {
  BenchHome() : folder("sarn-video-bench") {
    setenv("SARNOVITE_HOME", folder.Path().c_str(), 1);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    codecs::RegisterCodecClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "BenchVideo";
    RegisterClass(&wc);
    owner = CreateWindowEx(0, "BenchVideo", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
  }
  sarn::bench::BenchFolder folder;
  HWND owner = nullptr;
};

BenchHome& Home() {
  static BenchHome home;
  return home;
}

// One play of the stream: source -> "Video Decoder" -> VMR9 in the owner window.
// step() runs on this (the interface) thread until the stream ended.
void Play(const std::function<void(IVideoWindow*)>& step) {
  IGraphBuilder* graph = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
  auto* source = new PictureSource;
  source->NonDelegatingAddRef();
  IBaseFilter *decoder = nullptr, *vmr = nullptr;
  CoCreateInstance(CLSID_DecoderKind2Video, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                   reinterpret_cast<void**>(&decoder));
  CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                   reinterpret_cast<void**>(&vmr));
  graph->AddFilter(source, L"Source");
  graph->AddFilter(decoder, L"Video Decoder");
  graph->AddFilter(vmr, L"VMR9");
  if (FAILED(graph->Render(source->stream))) std::abort();
  IVideoWindow* window = nullptr;
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window));
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
  window->put_Owner(reinterpret_cast<OAHWND>(Home().owner));
  window->SetWindowPosition(0, 0, kW, kH);
  window->put_Visible(OATRUE);
  control->Run();
  LONG code = 0;
  while (events->WaitForCompletion(0, &code) != S_OK) step(window);
  control->Stop();
  events->Release();
  control->Release();
  window->Release();
  graph->Release();
  vmr->Release();
  decoder->Release();
  source->NonDelegatingRelease();
}

void BM_DecodeAndRenderIntoTheVideoWindow(benchmark::State& state) {
  Home();
  Stream();
  double cpu = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    Play([](IVideoWindow*) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    cpu += CpuSeconds() - start;
  }
  Report(state, double(kFrames) * state.iterations(), cpu);
}
BENCHMARK(BM_DecodeAndRenderIntoTheVideoWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The interface thread resizes the video window (each size makes the shown
// frame again) and composes its owner every few milliseconds while the stream
// plays; the figure is the longest one of those steps took.
void BM_InterfaceThreadLongestStallWhilePlaying(benchmark::State& state) {
  Home();
  Stream();
  double longest = 0, longestCpu = 0;
  for (auto _ : state) {
    int n = 0;
    Play([&](IVideoWindow* window) {
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = ThreadCpuMs();
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      const int inset = (n++ % 2) * 40;
      window->SetWindowPosition(0, 0, kW - inset, kH - inset);
      gdi::Frame frame;
      gdi::ComposeWindow(Home().owner, &frame);
      benchmark::DoNotOptimize(frame.pixels.data());
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      longestCpu = std::max(longestCpu, ThreadCpuMs() - cpuStart);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  }
  state.counters["longest_stall_ms"] = longest;
  // The same step in the thread's own CPU time: what the step costs, without
  // the time a loaded machine keeps the thread waiting for a core.
  state.counters["longest_step_cpu_ms"] = longestCpu;
}
BENCHMARK(BM_InterfaceThreadLongestStallWhilePlaying)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
