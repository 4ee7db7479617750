// One HD multiplex through the live road of the playback graph: "DVB Source"
// -> "DVB Time-Shift" -> "DVB Splitter" -> null renderers, beside plain reads
// of the same transport-stream file in the same run. Each reports the
// multiplex bytes per second of one core (the process's CPU time, every
// streaming thread included) and how many 40 Mbit/s multiplexes that is. The
// source runs on the virtual clock, moved on whenever the stream waits, so the
// figure is the cost of delivery and not the multiplex's own rate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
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
#include "stream/ts_packet.h"
#include "timeshift/TimeShiftControl.h"
#include "timeshift/TimeShiftFilter.h"
#include "win32/clock.h"
#include "win32/path.h"

namespace {

const char* const kAir = R"(
[Receiver 1]
Name=Bench Terrestrial
Row=10
Path=source
FrontEnd=terrestrial 40

[Terrestrial Bench]
Carrier=474MHz Bandwidth=8 Multiplex="Bench HD"

[Multiplex Bench HD]
TransportStreamId=0x0401
Seed=5
Duration=2s
Size=1920x1088
Service=0x0101 "Bench HD One" Audio=mp2,ac3
Service=0x0102 "Bench HD Two"
Service=0x0103 "Bench Radio" Radio
)";

constexpr double kMultiplexBytesPerSecond = 40e6 / 8;  // one 40 Mbit/s multiplex

void Home() { static sarn::bench::AirHome home("sarn-playback-bench", kAir); }

// Multiplex bytes per byte of the service's elementary streams: the renderers
// see the service's video and audio payloads, the multiplex carries all of it.
double MultiplexPerPayload(const drivers::TunedStream& stream, const drivers::ParsedService& service) {
  int64_t payload = 0;
  const auto& bytes = stream.bytes;
  for (size_t at = 0; at + stream::kTsPacketSize <= bytes.size(); at += stream::kTsPacketSize) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    stream::TsPacket packet;
    if (!stream::ReadTsPacket(p, &packet) || !packet.payload) continue;
    const bool ours = packet.pid == service.videoPid || packet.pid == service.audioPids.at(0);
    if (ours) payload += static_cast<int64_t>(packet.payloadSize);
  }
  return payload ? static_cast<double>(bytes.size()) / static_cast<double>(payload) : 0;
}

// CPU seconds of the whole process since the start.
double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void Report(benchmark::State& state, double multiplexBytes, double cpuSeconds) {
  state.SetBytesProcessed(static_cast<int64_t>(multiplexBytes));
  const double perCore = cpuSeconds > 0 ? multiplexBytes / cpuSeconds : 0;
  state.counters["bytes_per_core_second"] = perCore;
  state.counters["multiplexes_per_core"] = perCore / kMultiplexBytesPerSecond;
}

// A "DVB Source" with its control interface; tuning is the caller's.
void CreateBenchSource(IBaseFilter** source, IDvbSourceControl** control) {
  CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(source));
  (*source)->QueryInterface(IID_IDvbSourceControl, reinterpret_cast<void**>(control));
}

void BM_LiveGraphIntoNullRenderers(benchmark::State& state) {
  Home();
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IBaseFilter* source = nullptr;
  IDvbSourceControl* control = nullptr;
  CreateBenchSource(&source, &control);
  auto* self = static_cast<drivers::DvbSource*>(control);
  if (!control->Tune(474000, 8, 0, 0, 0) || !self->LockedStream()) {
    state.SkipWithError(("the bench multiplex does not lock: " + self->LastError()).c_str());
    control->Release();
    source->Release();
    CoUninitialize();
    return;
  }
  const auto stream = self->LockedStream();
  const drivers::ParsedService service = stream->tables.services.at(0);
  control->SetStream(0, service.videoPid, service.audioPids.at(0), 0, service.serviceId, service.pmtPid, 0, 0);
  const double ratio = MultiplexPerPayload(*stream, service);

  {
    filtertest::GraphHolder g;
    auto* timeShift = new CTimeShiftFilter(nullptr);
    IBaseFilter* splitter = nullptr;
    drivers::CreateDvbSplitter(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&splitter));
    sarn::bench::NullRenderer* renderers[2] = {new sarn::bench::NullRenderer, new sarn::bench::NullRenderer};
    g.Add(source, L"DVB Source");
    g.Add(timeShift, L"DVB Time-Shift");
    g.Add(splitter, L"DVB Splitter");
    splitter->Release();  // the graph's reference holds it
    for (sarn::bench::NullRenderer* r : renderers) g.Add(r, nullptr);
    IPin* out = nullptr;
    IPin* splitterIn = nullptr;
    source->FindPin(L"Stream 1", &out);
    splitter->FindPin(L"Input", &splitterIn);
    bool connected = SUCCEEDED(g.graph->ConnectDirect(out, timeShift->GetPin(0), nullptr)) &&
                     SUCCEEDED(g.graph->ConnectDirect(timeShift->GetPin(1), splitterIn, nullptr));
    if (splitterIn) splitterIn->Release();
    if (out) out->Release();
    const wchar_t* outputs[2] = {L"Video", L"Audio"};
    for (int i = 0; connected && i < 2; ++i) {
      IPin* pin = nullptr;
      connected = SUCCEEDED(splitter->FindPin(outputs[i], &pin)) &&
                  SUCCEEDED(g.graph->ConnectDirect(pin, renderers[i]->input, nullptr));
      if (pin) pin->Release();
    }

    sarn::bench::FastClock clock;
    auto delivered = [&] { return renderers[0]->bytes.load() + renderers[1]->bytes.load(); };
    if (!connected || FAILED(g.control->Run())) {
      state.SkipWithError("the live graph does not connect");
    } else {
      const double cpuStart = ProcessCpuSeconds();
      const int64_t first = delivered();
      const int64_t chunk = 8 << 20;  // payload bytes per iteration
      int64_t target = first;
      for (auto _ : state) {
        target += chunk;
        // Sleeping, not spinning: the waiting thread's CPU stays out of the figure.
        while (delivered() < target) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      Report(state, static_cast<double>(delivered() - first) * ratio, ProcessCpuSeconds() - cpuStart);
    }
    g.control->Stop();
  }
  control->Release();
  source->Release();
  CoUninitialize();
}
BENCHMARK(BM_LiveGraphIntoNullRenderers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadOfTheMultiplex(benchmark::State& state) {
  Home();
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IBaseFilter* source = nullptr;
  IDvbSourceControl* control = nullptr;
  CreateBenchSource(&source, &control);
  control->Tune(474000, 8, 0, 0, 0);
  const auto stream = static_cast<drivers::DvbSource*>(control)->LockedStream();
  control->Release();
  source->Release();
  if (!stream) {
    state.SkipWithError("the bench multiplex does not lock");
    CoUninitialize();
    return;
  }
  sarn::bench::PlainFile file(stream->hostPath, "rb");
  std::vector<char> buffer(drivers::DvbSourceStream::kSampleBytes);
  const double cpuStart = ProcessCpuSeconds();
  const int64_t chunk = 32 << 20;
  int64_t total = 0;
  for (auto _ : state) {
    total += file.ReadAround(buffer, chunk);
  }
  Report(state, static_cast<double>(total), ProcessCpuSeconds() - cpuStart);
  CoUninitialize();
}
BENCHMARK(BM_PlainReadOfTheMultiplex)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
