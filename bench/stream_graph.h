// What the stream benches' graphs share: a filter graph that keeps a
// reference to each filter added and tears down in one place (stopped, the
// filters out again last added first), and a virtual clock moved on a second
// at a time whenever a thread waits on it, so paced streams run as fast as
// the machine takes them.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "com/objbase.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"
#include "win32/clock.h"

namespace sarn::bench {

class FastClock {
 public:
  FastClock() {
    win32::UseVirtualClock(true);
    thread_ = std::thread([this] {
      while (run_)
        if (win32::WaitForClockWaiters(1, 50)) win32::AdvanceClock(1000);
    });
  }
  ~FastClock() {
    run_ = false;
    thread_.join();
    win32::UseVirtualClock(false);
  }
  FastClock(const FastClock&) = delete;
  FastClock& operator=(const FastClock&) = delete;

 private:
  std::atomic<bool> run_{true};
  std::thread thread_;
};

class StreamGraph {
 public:
  StreamGraph() {
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(&graph));
    if (graph) graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&media));
  }
  ~StreamGraph() {
    if (media) media->Stop();
    for (auto f = filters_.rbegin(); f != filters_.rend(); ++f) graph->RemoveFilter(*f);
    if (media) media->Release();
    if (graph) graph->Release();
    for (auto f = filters_.rbegin(); f != filters_.rend(); ++f) (*f)->Release();
  }
  StreamGraph(const StreamGraph&) = delete;
  StreamGraph& operator=(const StreamGraph&) = delete;

  // Adds filter under name (null: a name of the graph's), keeping a reference until the teardown.
  HRESULT Add(IBaseFilter* filter, LPCWSTR name) {
    if (!graph || !filter) return E_POINTER;
    filter->AddRef();
    filters_.push_back(filter);
    return graph->AddFilter(filter, name);
  }

  IGraphBuilder* graph = nullptr;
  IMediaControl* media = nullptr;

 private:
  std::vector<IBaseFilter*> filters_;
};

}  // namespace sarn::bench
