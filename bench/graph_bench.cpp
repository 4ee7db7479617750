// Samples per second through source -> transform -> renderer, 188-byte packets.
#include <benchmark/benchmark.h>

#include "../platform/dshow/tests/test_filters.h"

using namespace testfilters;

// Times a test source, transform and renderer running in one filter graph until the stream
// completes. The graph and its control and event interfaces live for the whole benchmark, while
// the three filters are built, connected and taken down in each iteration with the timer paused,
// so only Run to Stop is measured.
static void BM_SourceTransformRenderer(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  com::RegisterBuiltinClass(CLSID_TestTransform, CTestTransform::Create);
  com::RegisterBuiltinClass(CLSID_TestRenderer, CTestRenderer::Create);
  IGraphBuilder* graph = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                   reinterpret_cast<void**>(&graph));
  IMediaControl* control = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  IMediaEventEx* events = nullptr;
  graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));

  const LONG kSamples = 20000;
  int64_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* source = new CTestSource;
    // This reference keeps the source alive past RemoveFilter, until the matching release below.
    source->NonDelegatingAddRef();
    source->limit = kSamples;
    IBaseFilter *transform = nullptr, *renderer = nullptr;
    CTestTransform::Create(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&transform));
    CTestRenderer::Create(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&renderer));
    graph->AddFilter(source, L"Source");
    graph->AddFilter(transform, L"Transform");
    graph->AddFilter(renderer, L"Renderer");
    IPin *tin = nullptr, *tout = nullptr, *rin = nullptr;
    transform->FindPin(L"XForm In", &tin);
    transform->FindPin(L"XForm Out", &tout);
    renderer->FindPin(L"In", &rin);
    graph->ConnectDirect(source->stream, tin, nullptr);
    graph->ConnectDirect(tout, rin, nullptr);
    state.ResumeTiming();

    control->Run();
    LONG code = 0;
    // -1 waits without a timeout, so the source has to end its stream for this to return.
    events->WaitForCompletion(-1, &code);
    control->Stop();

    state.PauseTiming();
    total += kSamples;
    tin->Release();
    tout->Release();
    rin->Release();
    // Taken out so that the next iteration can add fresh filters to the same graph.
    graph->RemoveFilter(source);
    graph->RemoveFilter(transform);
    graph->RemoveFilter(renderer);
    transform->Release();
    renderer->Release();
    source->NonDelegatingRelease();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(total);
  // 20000 packets of 188 bytes make 3,760,000 bytes per iteration.
  state.SetBytesProcessed(total * 188);
  events->Release();
  control->Release();
  graph->Release();
  CoUninitialize();
}
// Wall time, because this thread blocks in WaitForCompletion and its own CPU time would miss the
// streaming.
BENCHMARK(BM_SourceTransformRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();
