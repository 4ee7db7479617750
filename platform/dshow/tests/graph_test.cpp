/*
 * Tests the filter graph from building to running: which filters Render and Connect pull in, what
 * is left after a failure, how streaming ends and how events reach a window. Each test starts from
 * a graph that holds only source_, with the test transform and renderer registered, so the graph
 * can complete a chain from the registry. CTestDemux adds a filter with two outputs for the cases
 * where just part of a stream can be rendered. The tests judge the outcome by the filter names in
 * the graph, by pin connections and by the samples the renderer counted.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sarn/temp_home.h"
#include "test_filters.h"
#include "win32/message.h"
#include "win32/registry.h"
#include "win32/window.h"

using namespace testfilters;

namespace {

// Name and class of each filter in the graph, in enumeration order.
std::vector<std::wstring> FilterNames(IGraphBuilder* g) {
  std::vector<std::wstring> names;
  IEnumFilters* e = nullptr;
  g->EnumFilters(&e);
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    FILTER_INFO info{};
    f->QueryFilterInfo(&info);
    // QueryFilterInfo hands out a reference to the graph with the name; kept, it would hold the
    // graph alive after the test.
    if (info.pGraph) info.pGraph->Release();
    names.push_back(info.achName);
    f->Release();
  }
  e->Release();
  return names;
}

// Takes MPEG-2 video (which no registered filter takes) and offers one output
// per subtype given, like a demultiplexer whose streams may not all have a renderer.
class CTestDemux final : public CBaseFilter {
 public:
  // Takes one subtype only, so the source reaches this filter just when a test sets it to MPEG-2
  // video.
  class Input final : public CBaseInputPin {
   public:
    Input(CTestDemux* f, HRESULT* phr) : CBaseInputPin("Demux input", f, &f->lock_, phr, L"In") {}
    HRESULT CheckMediaType(const CMediaType* mt) override {
      return *mt->Subtype() == MEDIASUBTYPE_MPEG2_VIDEO ? S_OK : S_FALSE;
    }
  };
  class Output final : public CBaseOutputPin {
   public:
    Output(CTestDemux* f, HRESULT* phr, LPCWSTR name, const GUID& subtype)
        : CBaseOutputPin("Demux output", f, &f->lock_, phr, name), subtype_(subtype) {}
    HRESULT CheckMediaType(const CMediaType* mt) override { return *mt->Subtype() == subtype_ ? S_OK : S_FALSE; }
    // Offers exactly one type, at position 0; a later position ends the list. Together with
    // CheckMediaType this ties the output to the subtype it was built with.
    HRESULT GetMediaType(int pos, CMediaType* mt) override {
      if (pos > 0) return VFW_S_NO_MORE_ITEMS;
      *mt = StreamType(subtype_);
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      // One buffer of 188 bytes, alignment 1 and no prefix. The tests only connect this filter and
      // never run it, so the size just has to let the connection succeed.
      ALLOCATOR_PROPERTIES want{1, 188, 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }

   private:
    GUID subtype_;
  };
  // The order of the pins matters: 0 is the input, 1 and 2 are the outputs, and the tests reach
  // them by these numbers.
  CTestDemux(const GUID& first, const GUID& second) : CBaseFilter("Test demux", nullptr, &lock_, GUID_NULL) {
    HRESULT hr = S_OK;
    pins_.push_back(new Input(this, &hr));
    pins_.push_back(new Output(this, &hr, L"First", first));
    pins_.push_back(new Output(this, &hr, L"Second", second));
  }
  // The filter owns its pins and deletes them itself; they share its lock_, which as a member
  // outlives this destructor's body.
  ~CTestDemux() override {
    for (auto* p : pins_) delete p;
  }
  int GetPinCount() override { return static_cast<int>(pins_.size()); }
  CBasePin* GetPin(int n) override { return n >= 0 && n < GetPinCount() ? pins_[n] : nullptr; }

 private:
  CCritSec lock_;
  std::vector<CBasePin*> pins_;
};

class GraphTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The filters must be in the registry before a test calls Render, which looks there for what
    // the graph lacks.
    RegisterTestFilters();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
    graph_->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events_));
    source_ = new CTestSource;
    // The fixture's own reference keeps source_ valid until TearDown gives it back, after the
    // graph has been released.
    source_->NonDelegatingAddRef();
    ASSERT_EQ(graph_->AddFilter(source_, L"Source"), S_OK);
  }
  void TearDown() override {
    // Stopping comes first, so the source's worker has ended before the graph and the source are
    // released.
    control_->Stop();
    events_->Release();
    control_->Release();
    graph_->Release();
    source_->NonDelegatingRelease();
    CoUninitialize();
  }
  IPin* SourcePin() { return source_->stream; }
  // Finds the renderer that Render brought in, by its registered name, or gives null. The cast
  // holds only while the filter of that name is a CTestRenderer, so a test must not give another
  // kind of filter this name.
  CTestRenderer* FindRenderer() {
    IBaseFilter* f = nullptr;
    if (FAILED(graph_->FindFilterByName(L"Test Renderer", &f))) return nullptr;
    f->Release();  // the graph keeps it
    return static_cast<CTestRenderer*>(f);
  }

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  IMediaEventEx* events_ = nullptr;
  CTestSource* source_ = nullptr;
};

TEST_F(GraphTest, RenderPullsInTransformAndRendererByMediaType) {
  ASSERT_EQ(graph_->Render(SourcePin()), S_OK);
  EXPECT_EQ(FilterNames(graph_), (std::vector<std::wstring>{L"Source", L"Test Transform", L"Test Renderer"}));
  IPin* peer = nullptr;
  ASSERT_EQ(SourcePin()->ConnectedTo(&peer), S_OK);
  PIN_INFO info{};
  // info.pFilter arrives with a reference, which is released below once the class has been read.
  peer->QueryPinInfo(&info);
  CLSID clsid{};
  info.pFilter->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_TestTransform);
  info.pFilter->Release();
  peer->Release();
  EXPECT_EQ(graph_->Render(SourcePin()), VFW_E_ALREADY_CONNECTED);
}

TEST_F(GraphTest, RenderPrefersAFilterAlreadyInTheGraph) {
  IBaseFilter* mine = nullptr;
  ASSERT_EQ(CTestTransform::Create(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&mine)), S_OK);
  ASSERT_EQ(graph_->AddFilter(mine, L"Mine"), S_OK);
  ASSERT_EQ(graph_->Render(SourcePin()), S_OK);
  // No "Test Transform" in the list means that Mine took the pin and no second transform was
  // created; only the renderer came from the registry.
  auto names = FilterNames(graph_);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Source", L"Mine", L"Test Renderer"}));
  mine->Release();
}

TEST_F(GraphTest, RenderTriesTheFilterAddedLastFirst) {
  // A filter put in for a pin after others that take the same stream (the
  // time-shift filter after the splitter) gets the pin.
  IBaseFilter *first = nullptr, *last = nullptr;
  ASSERT_EQ(CTestTransform::Create(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&first)), S_OK);
  ASSERT_EQ(CTestTransform::Create(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&last)), S_OK);
  ASSERT_EQ(graph_->AddFilter(first, L"First"), S_OK);
  ASSERT_EQ(graph_->AddFilter(last, L"Last"), S_OK);
  ASSERT_EQ(graph_->Render(SourcePin()), S_OK);
  IPin* peer = nullptr;
  ASSERT_EQ(SourcePin()->ConnectedTo(&peer), S_OK);
  PIN_INFO info{};
  peer->QueryPinInfo(&info);
  // Both filters are of the same class and would accept the stream, so only the pointer tells
  // which one got the pin.
  EXPECT_EQ(info.pFilter, last);
  info.pFilter->Release();
  peer->Release();
  first->Release();
  last->Release();
}

TEST_F(GraphTest, RenderKeepsWhatItCouldRenderOfAFilterWithSeveralStreams) {
  const GUID kOdd = MEDIASUBTYPE_H264;  // nothing registered takes it
  source_->subtype = MEDIASUBTYPE_MPEG2_VIDEO;  // only the demux takes the source's stream
  // Each case gives the subtypes of the demux's two outputs. In the second case First offers
  // H.264, which finds no taker, while Second gets a renderer: Render reports partial success and
  // keeps the half that works. With no taker for either output, the link from the source to the
  // demux is undone too.
  struct Case {
    const char* what;
    GUID first, second;
    HRESULT expected;
    std::vector<bool> connected;  // source, first, second
  } cases[] = {
      {"every stream rendered", MEDIASUBTYPE_MPEG2_PROGRAM, MEDIASUBTYPE_MPEG2_PROGRAM, S_OK, {true, true, true}},
      {"one stream without a renderer", kOdd, MEDIASUBTYPE_MPEG2_PROGRAM, VFW_S_PARTIAL_RENDER, {true, false, true}},
      {"no stream rendered", kOdd, kOdd, VFW_E_CANNOT_RENDER, {false, false, false}},
  };
  for (const auto& c : cases) {
    auto* demux = new CTestDemux(c.first, c.second);
    // The loop's own reference keeps demux alive past RemoveFilter, until the release at the end
    // of the round.
    demux->NonDelegatingAddRef();
    ASSERT_EQ(graph_->AddFilter(demux, L"Demux"), S_OK);
    EXPECT_EQ(graph_->Render(SourcePin()), c.expected) << c.what;
    std::vector<bool> connected{source_->stream->IsConnected() == TRUE, demux->GetPin(1)->IsConnected() == TRUE,
                                demux->GetPin(2)->IsConnected() == TRUE};
    EXPECT_EQ(connected, c.connected) << c.what;
    if (c.expected == VFW_E_CANNOT_RENDER) {
      EXPECT_EQ(FilterNames(graph_), (std::vector<std::wstring>{L"Source", L"Demux"})) << "nothing left behind";
    }
    // Back to the source alone for the next case.
    graph_->RemoveFilter(demux);
    IBaseFilter* r = nullptr;
    // When both outputs were rendered the graph holds two renderers, and the second got the name
    // with 0001 added. The loop looks for either name until neither is found, since a renderer
    // left over would change the next case.
    while (SUCCEEDED(graph_->FindFilterByName(L"Test Renderer", &r)) ||
           SUCCEEDED(graph_->FindFilterByName(L"Test Renderer 0001", &r))) {
      graph_->RemoveFilter(r);
      r->Release();
    }
    demux->NonDelegatingRelease();
  }
}

TEST_F(GraphTest, RefusedTypesFailWithTheirResults) {
  IBaseFilter* r = nullptr;
  ASSERT_EQ(CTestRenderer::Create(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&r)), S_OK);
  ASSERT_EQ(graph_->AddFilter(r, L"Renderer"), S_OK);
  IPin* in = nullptr;
  ASSERT_EQ(r->FindPin(L"In", &in), S_OK);
  // The renderer's input refuses this subtype. Naming it in full gives the refusal of that very
  // type, while passing no type lets the pins look for a common one and gives the other result.
  CMediaType transport = StreamType(MEDIASUBTYPE_MPEG2_TRANSPORT);
  struct Case {
    const char* what;
    HRESULT expected;
    // The calls are stored and run in the loop below, each on pins that are still unconnected
    // because the ones before it failed.
    std::function<HRESULT()> call;
  } cases[] = {
      {"a full type the input refuses", VFW_E_TYPE_NOT_ACCEPTED,
       [&] { return graph_->ConnectDirect(SourcePin(), in, &transport); }},
      {"no type both pins accept", VFW_E_NO_ACCEPTABLE_TYPES,
       [&] { return graph_->ConnectDirect(SourcePin(), in, nullptr); }},
      {"pins in the wrong order", VFW_E_INVALID_DIRECTION, [&] { return graph_->ConnectDirect(in, SourcePin(), nullptr); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  EXPECT_FALSE(source_->stream->IsConnected());

  // Without the transform registered nothing bridges the two types.
  dshow::RegisterFilter(kTransformSetup, false);
  // Unlike ConnectDirect, Connect may put filters between the two pins, so it fails here only for
  // want of the transform.
  EXPECT_EQ(graph_->Connect(SourcePin(), in), VFW_E_CANNOT_CONNECT);
  EXPECT_EQ(FilterNames(graph_).size(), 2u) << "failed attempts leave no filter behind";
  // Registered again, the same call on the same pins succeeds, which shows that the failed attempt
  // left them usable.
  dshow::RegisterFilter(kTransformSetup, true);
  EXPECT_EQ(graph_->Connect(SourcePin(), in), S_OK) << "the registered transform bridges them";
  in->Release();
  r->Release();
}

TEST_F(GraphTest, RenderFailsWhenNothingTakesTheType) {
  source_->subtype = MEDIASUBTYPE_MPEG2_AUDIO;
  EXPECT_EQ(graph_->Render(SourcePin()), VFW_E_CANNOT_RENDER);
  // The source was in the graph before Render and must stay; anything tried on the way must be
  // gone.
  EXPECT_EQ(FilterNames(graph_), (std::vector<std::wstring>{L"Source"}));
}

TEST_F(GraphTest, RunDeliversToTheEndAndStopStopsEveryFilter) {
  // The source ends after 50 samples, and the renderer must have counted all 50 when completion is
  // reported.
  source_->limit = 50;
  ASSERT_EQ(graph_->Render(SourcePin()), S_OK);
  ASSERT_EQ(control_->Run(), S_OK);
  LONG code = 0;
  ASSERT_EQ(events_->WaitForCompletion(10000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(FindRenderer()->received.load(), 50);
  OAFilterState state;
  control_->GetState(0, &state);
  // Reaching the end does not stop the graph: it stays in the running state until Stop is called.
  EXPECT_EQ(state, State_Running);

  ASSERT_EQ(control_->Stop(), S_OK);
  // Stop returns only after the worker thread has ended, so no sample can arrive later.
  EXPECT_FALSE(source_->stream->ThreadExists()) << "the worker is joined";
  IEnumFilters* e = nullptr;
  graph_->EnumFilters(&e);
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    FILTER_STATE fs;
    f->GetState(0, &fs);
    EXPECT_EQ(fs, State_Stopped);
    f->Release();
  }
  e->Release();
}

TEST_F(GraphTest, StoppingAnEndlessStreamJoinsItsWorker) {
  ASSERT_EQ(graph_->Render(SourcePin()), S_OK);
  // No limit is set, so the stream would not end by itself. The rounds wait for a count of 10, 20
  // and 30 samples, so that Stop meets a worker in the middle of delivery.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(control_->Run(), S_OK);
    while (FindRenderer()->received.load() < 10 * (round + 1)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(control_->Pause(), S_OK);
    ASSERT_EQ(control_->Stop(), S_OK);
    EXPECT_FALSE(source_->stream->ThreadExists());
  }
  // Stopped, the graph can be taken apart and built again.
  EXPECT_EQ(graph_->Disconnect(SourcePin()), S_OK);
  // Only the transform is taken out; the renderer stays in the graph, and Render has to make a new
  // chain from there.
  IBaseFilter* t = nullptr;
  ASSERT_EQ(graph_->FindFilterByName(L"Test Transform", &t), S_OK);
  EXPECT_EQ(graph_->RemoveFilter(t), S_OK);
  t->Release();
  EXPECT_EQ(graph_->Render(SourcePin()), S_OK);
}

TEST_F(GraphTest, NamesAreUniqueAndFound) {
  IBaseFilter* a = nullptr;
  IBaseFilter* b = nullptr;
  CTestRenderer::Create(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&a));
  CTestRenderer::Create(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&b));
  EXPECT_EQ(graph_->AddFilter(a, nullptr), S_OK);
  // The first filter was added without a name and got its own, "Test Renderer". Asking for that
  // name again is no failure: the filter is added under a changed name, and the success code says
  // so.
  EXPECT_EQ(graph_->AddFilter(b, L"Test Renderer"), VFW_S_DUPLICATE_NAME);
  EXPECT_EQ(FilterNames(graph_), (std::vector<std::wstring>{L"Source", L"Test Renderer", L"Test Renderer 0001"}));
  IBaseFilter* found = nullptr;
  ASSERT_EQ(graph_->FindFilterByName(L"Test Renderer 0001", &found), S_OK);
  EXPECT_EQ(found, b);
  found->Release();
  EXPECT_EQ(graph_->FindFilterByName(L"Nobody", &found), VFW_E_NOT_FOUND);
  EXPECT_EQ(graph_->RemoveFilter(a), S_OK);
  // The test still holds a reference to a, so the second call is made on a live filter that is no
  // longer in the graph.
  EXPECT_EQ(graph_->RemoveFilter(a), VFW_E_NOT_FOUND);
  a->Release();
  b->Release();
}

TEST_F(GraphTest, EventsArePostedToTheNotifyWindow) {
  WNDCLASS wc{};
  wc.lpszClassName = "GraphNotifyTest";
  wc.lpfnWndProc = DefWindowProc;
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, "GraphNotifyTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(window, nullptr);
  const UINT kGraphNotify = WM_APP + 1;
  // The value is no window's handle, so it is refused before any event could be posted to it.
  EXPECT_EQ(events_->SetNotifyWindow(reinterpret_cast<OAHWND>(reinterpret_cast<HWND>(0x7777)), kGraphNotify, 0),
            E_INVALIDARG);
  ASSERT_EQ(events_->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kGraphNotify, 42), S_OK);
  source_->limit = 3;
  ASSERT_EQ(graph_->Render(SourcePin()), S_OK);
  ASSERT_EQ(control_->Run(), S_OK);
  MSG msg{};
  bool posted = false;
  // Polls up to 10000 times with a 1 ms sleep, so the test gives up after ten seconds or a little
  // more instead of hanging.
  for (int i = 0; i < 10000 && !posted; ++i) {
    posted = PeekMessage(&msg, window, kGraphNotify, kGraphNotify, PM_REMOVE);
    if (!posted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(posted);
  // The 42 given to SetNotifyWindow comes back in lParam, by which a window can tell whose events
  // wait.
  EXPECT_EQ(msg.lParam, 42);
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  // With a timeout of 0 GetEvent does not wait, so the event must already be queued when the
  // message arrives.
  ASSERT_EQ(events_->GetEvent(&code, &p1, &p2, 0), S_OK) << "the message says an event waits";
  EXPECT_EQ(code, EC_COMPLETE);
  // Notification is switched off before the window goes, so that the graph does not post to a
  // destroyed window.
  events_->SetNotifyWindow(0, 0, 0);
  DestroyWindow(window);
}

}  // namespace
