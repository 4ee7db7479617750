// A filter that stops, takes apart and renders again its own graph while it
// runs, from its streaming thread or from a thread of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "sarn/temp_home.h"
#include "test_filters.h"
#include "win32/registry.h"

using namespace testfilters;

namespace {

// Two sources call back into their own running graph, and the tests check that nobody ends up
// waiting forever. One counts samples and at the twentieth stops the graph, removes the transform
// and renderer, renders its pin again and runs. The other parks its streaming thread at the fifth
// sample until the application is inside Stop, then calls Stop as well. Each source reports to the
// test through a mutex, a condition variable and a flag, on which the test waits with a time
// limit.
DEFINE_GUID(CLSID_RebuildingSource, 0x5D1C0010, 0x1111, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

enum class From { StreamingThread, OwnThread };

class CRebuildingSource final : public CSource {
 public:
  class Stream final : public CSourceStream {
   public:
    Stream(CRebuildingSource* f, HRESULT* phr) : CSourceStream("Rebuilding stream", phr, f, L"Output"), owner_(f) {}
    HRESULT GetMediaType(CMediaType* mt) override {
      *mt = StreamType(MEDIASUBTYPE_MPEG2_TRANSPORT);
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      // Four buffers of 188 bytes, the size of one transport packet, which is also the length
      // FillBuffer sets.
      ALLOCATOR_PROPERTIES want{4, 188, 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      s->SetActualDataLength(188);
      // The test is for equality and the counter is not reset, so samples 21, 22 and on after the
      // rerun do not start another rebuild.
      if (++owner_->filled == owner_->rebuildAt) owner_->StartRebuild();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      return S_OK;
    }

   private:
    CRebuildingSource* owner_;
  };

  explicit CRebuildingSource(From from) : CSource("Rebuilding source", nullptr, CLSID_RebuildingSource), from_(from) {
    HRESULT hr = S_OK;
    // This class never deletes the stream; the pin belongs to the CSource base.
    stream = new Stream(this, &hr);
  }
  ~CRebuildingSource() override {
    // Destroying a joinable std::thread ends the process. Only the OwnThread case starts one,
    // hence the check.
    if (worker_.joinable()) worker_.join();
  }

  void StartRebuild() {
    // In the first case Rebuild runs inside FillBuffer, so Stop is called by the very thread whose
    // end a stop normally waits for. In the second, FillBuffer returns and streaming goes on while
    // the worker stops the graph.
    if (from_ == From::StreamingThread)
      Rebuild();
    else
      worker_ = std::thread([this] { Rebuild(); });
  }

  // What the time-shift filter does when its input changes: stop, drop what
  // follows it, render its pin again and run.
  void Rebuild() {
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    // Each step runs only if those before it succeeded, and result keeps the first failure. The
    // releases and the signal at the end happen either way, so the test sees the error code
    // instead of running into its time limit.
    result = GetFilterGraph()->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
    if (SUCCEEDED(result)) result = graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    if (SUCCEEDED(result)) result = control->Stop();
    for (LPCWSTR name : {L"Test Transform", L"Test Renderer"}) {
      IBaseFilter* f = nullptr;
      // A name that is not found is passed over without changing result. The found filter's
      // reference is held until it has been removed.
      if (SUCCEEDED(result) && SUCCEEDED(graph->FindFilterByName(name, &f))) {
        result = graph->RemoveFilter(f);
        f->Release();
      }
    }
    if (SUCCEEDED(result)) result = graph->Render(stream);
    if (SUCCEEDED(result)) result = control->Run();
    if (control) control->Release();
    if (graph) graph->Release();
    // result was written before this lock is taken, so a test that sees rebuilt under m may read
    // result without the lock.
    std::lock_guard<std::mutex> g(m);
    rebuilt = true;
    cv.notify_all();
  }

  Stream* stream;
  std::atomic<int> filled{0};
  int rebuildAt = 20;
  HRESULT result = E_PENDING;
  bool rebuilt = false;
  std::mutex m;
  std::condition_variable cv;

 private:
  From from_;
  std::thread worker_;
};

// Serves both TEST_P and TEST_F tests; GetParam has a value only in the former.
class RebuildTest : public sarn::test::HomeTest, public ::testing::WithParamInterface<From> {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    // The graph is called from the test's thread, the streaming thread and further threads, so
    // none of them may be tied to a single apartment.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    RegisterTestFilters();
  }
  void TearDown() override { CoUninitialize(); }
};

CTestRenderer* Renderer(IGraphBuilder* graph) {
  IBaseFilter* f = nullptr;
  if (FAILED(graph->FindFilterByName(L"Test Renderer", &f))) return nullptr;
  // The reference is dropped at once, so the returned pointer is borrowed: it holds only while the
  // graph or the caller keeps the filter alive.
  f->Release();
  return static_cast<CTestRenderer*>(f);
}

TEST_P(RebuildTest, RerenderingItsOwnRunningGraphNeitherDeadlocksNorLeaks) {
  // Taken as a baseline, since only the difference over the block below matters.
  const LONG before = CBaseObject::ObjectsActive();
  {
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    IMediaControl* control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    auto* source = new CRebuildingSource(GetParam());
    source->NonDelegatingAddRef();
    ASSERT_EQ(graph->AddFilter(source, L"Source"), S_OK);
    ASSERT_EQ(graph->Render(source->stream), S_OK);
    CTestRenderer* first = Renderer(graph);
    // Keeps the first renderer alive after its removal. Otherwise the second could be allocated at
    // the same address, and its sample count could not be read later.
    first->AddRef();
    ASSERT_EQ(control->Run(), S_OK);

    {
      std::unique_lock<std::mutex> g(source->m);
      // The predicate is checked before sleeping, so a rebuild that finished earlier is not
      // missed.
      ASSERT_TRUE(source->cv.wait_for(g, std::chrono::seconds(20), [&] { return source->rebuilt; })) << "deadlocked";
    }
    EXPECT_EQ(source->result, S_OK);
    CTestRenderer* second = Renderer(graph);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the graph was rendered anew";
    // Read after the rebuild, when the old renderer is already out of the graph; the same number
    // must still stand once the new one has received ten samples.
    LONG firstCount = first->received.load();
    EXPECT_GT(firstCount, 0);
    // Gives up after 20000 pauses of at least 1 ms, about twenty seconds or more.
    for (int i = 0; i < 20000 && second->received.load() < 10; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(second->received.load(), 10) << "samples flow through the new chain";
    EXPECT_EQ(first->received.load(), firstCount) << "nothing reaches the removed renderer";
    first->Release();

    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_FALSE(source->stream->ThreadExists());
    OAFilterState state;
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    control->Release();
    graph->Release();
    // The last reference, so the source's destructor joins the worker before the objects are
    // counted.
    source->NonDelegatingRelease();
  }
  EXPECT_EQ(CBaseObject::ObjectsActive(), before) << "every filter, pin, allocator and graph is gone";
}

INSTANTIATE_TEST_SUITE_P(Threads, RebuildTest, ::testing::Values(From::StreamingThread, From::OwnThread),
                         [](const auto& info) {
                           return info.param == From::StreamingThread ? "FromStreamingThread" : "FromOwnThread";
                         });

// The application stops the graph while the streaming thread, held in
// FillBuffer, is about to stop it too: the application waits for the worker,
// so the worker's Stop must not wait for the application.
class CStoppingSource final : public CSource {
 public:
  class Stream final : public CSourceStream {
   public:
    Stream(CStoppingSource* f, HRESULT* phr) : CSourceStream("Stopping stream", phr, f, L"Output"), owner_(f) {}
    HRESULT GetMediaType(CMediaType* mt) override {
      *mt = StreamType(MEDIASUBTYPE_MPEG2_TRANSPORT);
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      ALLOCATOR_PROPERTIES want{2, 188, 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      s->SetActualDataLength(188);
      if (++owner_->filled == 5) {
        std::unique_lock<std::mutex> g(owner_->m);
        // The thread id is written before atGate is set, under the same lock, so the test may use
        // it once it has seen the flag.
        owner_->worker = std::this_thread::get_id();
        owner_->atGate = true;
        owner_->cv.notify_all();
        // Waiting gives up the lock, which lets the test take it and set open.
        owner_->cv.wait(g, [&] { return owner_->open; });
        // The lock must not be held through Stop, or a thread needing m could block behind it.
        g.unlock();
        IMediaControl* control = nullptr;
        owner_->GetFilterGraph()->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        owner_->result = control->Stop();
        control->Release();
      }
      return S_OK;
    }

   private:
    CStoppingSource* owner_;
  };
  CStoppingSource() : CSource("Stopping source", nullptr, CLSID_RebuildingSource) {
    HRESULT hr = S_OK;
    stream = new Stream(this, &hr);
  }
  Stream* stream;
  std::atomic<int> filled{0};
  std::mutex m;
  std::condition_variable cv;
  bool atGate = false;
  std::thread::id worker;
  bool open = false;
  HRESULT result = E_PENDING;
};

TEST_F(RebuildTest, ApplicationStopRacingTheStreamingThreadsStopEndsBoth) {
  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  IMediaControl* control = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  auto* source = new CStoppingSource;
  source->NonDelegatingAddRef();
  graph->AddFilter(source, L"Source");
  ASSERT_EQ(graph->Render(source->stream), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  {
    std::unique_lock<std::mutex> g(source->m);
    ASSERT_TRUE(source->cv.wait_for(g, std::chrono::seconds(10), [&] { return source->atGate; }));
  }
  // A future can be waited on with a limit, whereas joining the thread directly would hang if the
  // two stops blocked each other.
  std::promise<HRESULT> appStop;
  std::future<HRESULT> appResult = appStop.get_future();
  std::thread app([&] { appStop.set_value(control->Stop()); });
  // Once the application waits for the worker, the worker is let go.
  bool awaited = CAMThread::WaitUntilAwaited(source->worker, 10000);
  {
    // The gate is opened even if the wait above timed out, so the streaming thread is not left
    // parked and the application's Stop can finish.
    std::lock_guard<std::mutex> g(source->m);
    source->open = true;
    source->cv.notify_all();
  }
  EXPECT_TRUE(awaited) << "the application never waited for the worker";
  ASSERT_EQ(appResult.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "deadlocked";
  app.join();
  EXPECT_EQ(appResult.get(), S_OK);
  // Both answers are accepted: the worker's Stop may be turned away while the other is under way,
  // or it may succeed.
  EXPECT_TRUE(source->result == VFW_E_WRONG_STATE || source->result == S_OK) << std::hex << source->result;
  EXPECT_FALSE(source->stream->ThreadExists());
  OAFilterState state;
  control->GetState(0, &state);
  EXPECT_EQ(state, State_Stopped);
  control->Release();
  graph->Release();
  source->NonDelegatingRelease();
}

}  // namespace
