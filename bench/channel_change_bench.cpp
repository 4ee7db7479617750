// The channel change on the simulated air, on the real clock, between two
// services on different carriers of one receiver, from the request to the
// first picture the video decoder hands the renderer (change_ms). Beside it,
// in the same iteration: the lock wait of the tune alone (lock_wait_ms: the
// tune request and the lock polls every change goes through), the time until
// the change reports it is done (to_changed_ms: tune, stream set-up, render
// and run), and what follows it until the first picture (air_wait_ms: the
// stream's next I-frame, one in twelve pictures at 25 per second, then its
// decoding). own_ms = to_changed_ms - lock_wait_ms is the change's own work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "codecs/decoders.h"
#include "com/objbase.h"
#include "devices/DeviceMessages.h"
#include "devices/DeviceTable.h"
#include "devices/TunerGraph.h"
#include "drivers/dvb_source.h"
#include "drivers/receiver_state.h"
#include "dshow/strmif.h"
#include "null_renderer.h"
#include "tunergraph_access.h"
#include "win32/clock.h"
#include "win32/window.h"

namespace {

const char* const kAir = R"(
[Receiver 1]
Name=Bench Hybrid
Row=10
Path=bda
FrontEnd=terrestrial 40

[Terrestrial Bench]
Carrier=474MHz Bandwidth=8 Modulation=QAM64 Strength=82 Quality=90 Multiplex="Bench 1"
Carrier=522MHz Bandwidth=8 Modulation=QAM64 Strength=80 Quality=88 Multiplex="Bench 2"

[Multiplex Bench 1]
TransportStreamId=0x0101
Seed=11
Size=720x576
Service=0x1001 "Bench One"

[Multiplex Bench 2]
TransportStreamId=0x0102
Seed=12
Size=720x576
Service=0x1101 "Bench Two"
)";

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

LONG VideoFrames(IGraphBuilder* graph) {
  IBaseFilter* f = nullptr;
  if (!graph || FAILED(graph->FindFilterByName(L"Video Decoder", &f)) || !f) return -1;
  codecs::DecoderSettings s;
  codecs::GetDecoderSettings(f, &s);
  f->Release();
  return s.framesDecoded;
}

// A program record of the carrier's first service with the stream values the scan stores.
GraphProgram ServiceOf(CTunerGraph& graph, IDvbSourceControl* source, int frequency) {
  GraphProgram p{};
  const int32_t kind = 3;
  std::memcpy(p.head + 60, &kind, sizeof kind);
  const int32_t tuning[] = {0, 1, 0, 0, frequency, 8, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(p.tuning, tuning, sizeof tuning);
  if (graph.TuneProgram(&p) != 1) return p;
  IDvbSourceControl* self = nullptr;
  source->QueryInterface(IID_DvbSourceSelf, reinterpret_cast<void**>(&self));
  auto stream = static_cast<drivers::DvbSource*>(self)->LockedStream();
  self->Release();
  if (!stream || stream->tables.services.empty()) return p;
  const auto& s = stream->tables.services.front();
  p.videoPid = s.videoPid;
  p.audioPids[0] = s.audioPids.at(0);
  p.streamValue1 = s.serviceId;
  p.streamValue2 = s.pmtPid;
  p.tv = 1;
  return p;
}

// Handles what the change sends to the window until done holds; false after 10 s.
template <class F>
bool PumpUntil(F done) {
  const auto start = Clock::now();
  while (!done()) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    if (MsSince(start) > 10000) return false;
    Sleep(1);
  }
  return true;
}

Clock::time_point g_changed;  // when the change told the frame it is done

LRESULT CALLBACK Sink(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CHANNEL_CHANGED) g_changed = Clock::now();
  return m >= WM_USER ? 0 : DefWindowProc(h, m, w, l);
}

void BM_ChannelChangeToFirstPicture(benchmark::State& state) {
  static sarn::bench::AirHome home("sarn-channel-bench", kAir);
  drivers::ConfigError error;
  if (!drivers::ReloadInstalledHardware(&error)) {
    state.SkipWithError(error.Text().c_str());
    return;
  }
  codecs::RegisterBuiltinCodecFilters();
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  WNDCLASS wc{};
  wc.lpfnWndProc = Sink;
  wc.lpszClassName = "ChannelBenchSink";
  RegisterClass(&wc);
  HWND sink = CreateWindowEx(0, "ChannelBenchSink", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);

  {
    CTunerGraph graph;
    const DeviceTableRow* row = DeviceTableRowAt(10);
    DeviceRecord record;
    record.matchString = DeviceTableString(10);
    record.networkKind = row->networkKind;
    record.deviceType = row->deviceType;
    graph.SetDeviceInfo(&record);
    graph.SetWindows(sink, sink);
    if (!graph.Start()) {
      state.SkipWithError("the bench receiver does not start");
    } else {
      IGraphBuilder* playback = TunerGraphTestAccess::PlaybackGraph(graph);
      IDvbSourceControl* source = TunerGraphTestAccess::SourceControl(graph);
      GraphProgram services[2] = {ServiceOf(graph, source, 522000), ServiceOf(graph, source, 474000)};
      if (!services[0].streamValue1 || !services[1].streamValue1) state.SkipWithError("the bench carriers do not lock");
      double lockMs = 0, changeMs = 0, threadMs = 0;
      int n = 0;
      for (auto _ : state) {
        GraphProgram& next = services[n % 2];
        GraphProgram& other = services[(n + 1) % 2];
        graph.StopPlayback();
        // The Part's own wait: the tune request and its lock polls, onto the carrier and back.
        const auto tuneStart = Clock::now();
        graph.TuneProgram(&next);
        lockMs += MsSince(tuneStart);
        graph.TuneProgram(&other);

        const LONG before = VideoFrames(playback);
        const auto start = Clock::now();
        if (graph.StartChannelChange(&next) != 1 ||
            !PumpUntil([&] { return !graph.IsChannelChangeBusy() && VideoFrames(playback) > std::max<LONG>(before, 0); })) {
          state.SkipWithError("the change brings no picture");
          break;
        }
        const double ms = MsSince(start);
        changeMs += ms;
        threadMs += std::chrono::duration<double, std::milli>(g_changed - start).count();
        state.SetIterationTime(ms / 1000);
        ++n;
      }
      if (n) {
        state.counters["change_ms"] = changeMs / n;
        state.counters["lock_wait_ms"] = lockMs / n;
        state.counters["to_changed_ms"] = threadMs / n;
        state.counters["own_ms"] = (threadMs - lockMs) / n;
        state.counters["air_wait_ms"] = (changeMs - threadMs) / n;
      }
      graph.Stop();
    }
  }
  DestroyWindow(sink);
  UnregisterClass("ChannelBenchSink", nullptr);
  CoUninitialize();
}
BENCHMARK(BM_ChannelChangeToFirstPicture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
