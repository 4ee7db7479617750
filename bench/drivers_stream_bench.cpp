// A generated multiplex through "Stream 1" of "DVB Source" into a null sink,
// in bytes per second, against plain read() of the same file. The source runs
// on the virtual clock, which a helper thread moves on whenever the stream
// waits, so the figure is the delivery cost and not the multiplex's own rate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench_folder.h"
#include "null_renderer.h"
#include "fast_clock.h"
#include "filtertest/graph_holder.h"
#include "com/objbase.h"
#include "drivers/dvb_filters.h"
#include "drivers/dvb_source.h"
#include "dshow/iopins.h"
#include "win32/clock.h"
#include "win32/path.h"

namespace {

// Compares the delivery of a multiplex through the source filter with reading its file directly.
// Both benchmarks set up the same home with this text, create the source and tune it to the one
// carrier. The first connects its stream pin to a null sink and waits on the sink's byte counter
// while FastClock runs; the second only asks the source for the file's path and then reads in a
// loop. Home has to come first, before the source is created.
const char* const kAir = R"(
[Receiver 1]
Name=Bench Terrestrial
Row=10
Path=source
FrontEnd=terrestrial 40

[Terrestrial Bench]
Carrier=474MHz Bandwidth=8 Multiplex="Bench 1"

[Multiplex Bench 1]
TransportStreamId=0x0301
Seed=3
Duration=2s
Service=0x0101 "Bench One"
Service=0x0102 "Bench Two"
Service=0x0103 "Bench Radio" Radio
)";

void Home() { static sarn::bench::AirHome home("sarn-stream-bench", kAir); }

void BM_Stream1IntoNullSink(benchmark::State& state) {
  Home();
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IBaseFilter* source = nullptr;
  CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&source));
  IDvbSourceControl* control = nullptr;
  source->QueryInterface(IID_IDvbSourceControl, reinterpret_cast<void**>(&control));
  // 474000 is the carrier's 474 MHz in kHz, and 8 its bandwidth.
  if (!control->Tune(474000, 8, 0, 0, 0)) {
    state.SkipWithError(("the bench multiplex does not lock: " + static_cast<drivers::DvbSource*>(control)->LastError()).c_str());
    return;
  }
  {
    filtertest::GraphHolder g;
    auto* sink = new sarn::bench::NullRenderer;
    g.Add(source, L"DVB Source");
    g.Add(sink, L"Null");
    IPin* out = nullptr;
    source->FindPin(L"Stream 1", &out);
    g.graph->ConnectDirect(out, sink->input, nullptr);
    out->Release();
    // 0x0101 is the number of "Bench One" in kAir.
    control->SetStream(0, 0, 0, 0, 0x0101, 0, 0, 0);

    // Declared after g, so it keeps running through Stop and is gone before the graph holder is.
    sarn::bench::FastClock clock;
    g.control->Run();
    const int64_t chunk = 32 << 20;
    // The target adds up over the iterations: the third waits for 3 * 33554432 = 100663296 bytes.
    // What arrives beyond one target counts towards the next.
    int64_t target = 0;
    for (auto _ : state) {
      target += chunk;
      while (sink->bytes.load() < target) std::this_thread::yield();
    }
    state.SetBytesProcessed(sink->bytes.load());
    g.control->Stop();
  }
  control->Release();
  source->Release();
  CoUninitialize();
}
BENCHMARK(BM_Stream1IntoNullSink)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadSameFile(benchmark::State& state) {
  Home();
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IBaseFilter* source = nullptr;
  CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&source));
  IDvbSourceControl* control = nullptr;
  source->QueryInterface(IID_IDvbSourceControl, reinterpret_cast<void**>(&control));
  control->Tune(474000, 8, 0, 0, 0);
  auto* self = static_cast<drivers::DvbSource*>(control);
  // Used below after the filter is released, so it must stay valid without it. It is also the
  // check that the tuning worked.
  const auto stream = self->LockedStream();
  control->Release();
  source->Release();
  if (!stream) {
    state.SkipWithError("the bench multiplex does not lock");
    return;
  }
  sarn::bench::PlainFile file(stream->hostPath, "rb");
  std::vector<char> buf(drivers::DvbSourceStream::kSampleBytes);
  const int64_t chunk = 32 << 20;
  int64_t total = 0;
  for (auto _ : state) {
    // Adds what was really read, which can pass chunk by part of a block.
    total += file.ReadAround(buf, chunk);
  }
  state.SetBytesProcessed(total);
  CoUninitialize();
}
BENCHMARK(BM_ReadSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
