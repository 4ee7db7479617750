// The video renderers draw the pictures of a running graph into their video
// window inside its owner, on their own thread: placed by the window position,
// hidden with the window, behind the Overlay Mixer only where its colour key
// shows, and gone with the renderer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

#include "com/objbase.h"
#include "dshow/amvideo.h"
#include "dshow/control.h"
#include "dshow/source.h"
#include "dshow/stdfilters.h"
#include "dshow/vmr.h"
#include "gdi/gdi.h"
#include "sarn/temp_home.h"
#include "test_filters.h"
#include "videowindow.h"
#include "win32/clock.h"
#include "win32/message.h"
#include "win32/registry.h"
#include "win32/window.h"

namespace {

constexpr int kW = 64, kH = 48;
constexpr uint32_t kPicture = 0x20C040;  // what every frame shows
constexpr COLORREF kKey = RGB(16, 0, 16);

// RGB32 frames of one colour (or white YV12 ones), five of them, then the end
// of the stream; with `timed`, frame n is stamped n x 40 ms.
class PictureSource final : public CSource {
 public:
  class Stream final : public CSourceStream {
   public:
    Stream(PictureSource* f, HRESULT* phr) : CSourceStream("Picture stream", phr, f, L"Output") {}
    HRESULT GetMediaType(CMediaType* mt) override {
      mt->InitMediaType();
      mt->SetType(&MEDIATYPE_Video);
      if (planar) {
        mt->SetSubtype(&MEDIASUBTYPE_YV12);
        mt->SetFormatType(&FORMAT_VideoInfo2);
        auto* v = reinterpret_cast<VIDEOINFOHEADER2*>(mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER2)));
        std::memset(v, 0, sizeof *v);
        v->dwPictAspectRatioX = aspectX;
        v->dwPictAspectRatioY = aspectY;
        v->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        v->bmiHeader.biWidth = kPlanarW;
        v->bmiHeader.biHeight = kH;
        v->bmiHeader.biPlanes = 1;
        v->bmiHeader.biBitCount = 12;
        v->bmiHeader.biSizeImage = kPlanarW * kH * 3 / 2;
        mt->SetSampleSize(kPlanarW * kH * 3 / 2);
        return S_OK;
      }
      testfilters::SetRgb32VideoType(mt, kW, kH);
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      ALLOCATOR_PROPERTIES want{2, kW * kH * 4, 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      if (produced_++ >= 5) return S_FALSE;
      BYTE* p = nullptr;
      s->GetPointer(&p);
      if (planar) {  // white: full luma, neutral chroma
        std::fill(p, p + kPlanarW * kH, BYTE(235));
        std::fill(p + kPlanarW * kH, p + kPlanarW * kH * 3 / 2, BYTE(128));
        s->SetActualDataLength(kPlanarW * kH * 3 / 2);
        return S_OK;
      }
      auto* px = reinterpret_cast<uint32_t*>(p);
      std::fill(px, px + kW * kH, kPicture);
      s->SetActualDataLength(kW * kH * 4);
      if (timed) {
        REFERENCE_TIME start = REFERENCE_TIME(produced_ - 1) * kFrameTime, stop = start + kFrameTime;
        s->SetTime(&start, &stop);
      }
      return S_OK;
    }
    static constexpr REFERENCE_TIME kFrameTime = 400000;
    static constexpr int kPlanarW = 96;  // YV12 frames are 96 x 48 pixels
    bool timed = false;
    bool planar = false;  // YV12 with VIDEOINFOHEADER2 and the aspect below (0:0 none)
    DWORD aspectX = 0, aspectY = 0;

   private:
    int produced_ = 0;
  };
  PictureSource() : CSource("Picture source", nullptr, GUID{0x5a1e0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}}) {
    HRESULT hr = S_OK;
    stream = new Stream(this, &hr);
  }
  Stream* stream;
};

HWND MakeWindow(const char* cls, COLORREF background, DWORD style, HWND parent, RECT r) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = cls;
  wc.hbrBackground = CreateSolidBrush(background);
  RegisterClass(&wc);
  return CreateWindowEx(0, cls, "", style | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                        nullptr, nullptr, nullptr);
}

// Waits in real time (up to 20 s) for the renderer's thread to bring done() about.
bool WaitUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return done();
}

class VideoWindowTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    owner_ = MakeWindow("VideoOwner", RGB(0, 0, 128), WS_POPUP, nullptr, RECT{10, 10, 210, 160});
  }
  void TearDown() override {
    DestroyWindow(owner_);
    CoUninitialize();
  }
  // The owner's pixel at a client point, composed now.
  uint32_t At(int x, int y) {
    gdi::Frame f;
    gdi::ComposeWindow(owner_, &f);
    return f.At(x, y);
  }
  HWND owner_ = nullptr;
};

TEST_F(VideoWindowTest, TheRendererDrawsIntoItsVideoWindowInTheOwner) {
  const uint32_t ownerColour = 0x000080, childColour = 0xFFFFFF;
  struct Case {
    const char* what;
    const CLSID* extra;     // the filter the pictures are rendered through
    COLORREF child;         // colour of a child window over the right half of the video
    bool videoUnderChild;   // the picture shows through the child
  } cases[] = {
      {"VMR9: the child window is above the picture", &CLSID_VideoMixingRenderer9, RGB(255, 255, 255), false},
      {"Overlay Mixer: a child in another colour hides the picture", &CLSID_OverlayMixer2, RGB(255, 255, 255), false},
      {"Overlay Mixer: a child in the key colour lets it through", &CLSID_OverlayMixer2, kKey, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND child = MakeWindow(c.child == kKey ? "VideoKeyChild" : "VideoChild", c.child, WS_CHILD, owner_,
                            RECT{100, 10, 200, 150});
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    auto* source = new PictureSource;
    source->NonDelegatingAddRef();
    IBaseFilter* extra = nullptr;
    ASSERT_EQ(CoCreateInstance(*c.extra, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&extra)),
              S_OK);
    graph->AddFilter(source, L"Source");
    graph->AddFilter(extra, c.extra == &CLSID_OverlayMixer2 ? L"Overlay Mixer2" : L"VMR9");
    if (c.extra == &CLSID_OverlayMixer2) {
      IPin* input = nullptr;
      ASSERT_EQ(extra->FindPin(L"Input0", &input), S_OK);
      IMixerPinConfig2* config = nullptr;
      ASSERT_EQ(input->QueryInterface(IID_IMixerPinConfig2, reinterpret_cast<void**>(&config)), S_OK);
      COLORKEY key{CK_RGB, 0, kKey, kKey};
      config->SetColorKey(&key);
      config->Release();
      input->Release();
    }
    ASSERT_EQ(graph->Render(source->stream), S_OK);
    IVideoWindow* window = nullptr;
    IMediaControl* control = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
    ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    window->put_Owner(reinterpret_cast<OAHWND>(owner_));
    window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
    window->SetWindowPosition(20, 10, 160, 120);
    window->put_Visible(OATRUE);

    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return At(40, 60) == kPicture; })) << std::hex << At(40, 60);
    EXPECT_EQ(At(10, 60), ownerColour) << "left of the video window";
    EXPECT_EQ(At(120, 60), c.videoUnderChild ? kPicture : childColour);

    window->SetWindowPosition(0, 0, 40, 30);
    EXPECT_EQ(At(30, 20), kPicture) << "moved at once";
    EXPECT_EQ(At(50, 60), ownerColour) << "the old place shows the owner again";
    window->put_Visible(OAFALSE);
    EXPECT_EQ(At(30, 20), ownerColour) << "hidden with its window";
    window->put_Visible(OATRUE);
    control->Stop();
    EXPECT_EQ(At(30, 20), kPicture) << "the last picture stays after the stop";

    window->Release();
    control->Release();
    graph->RemoveFilter(extra);
    extra->Release();
    IBaseFilter* renderer = nullptr;
    while (SUCCEEDED(graph->FindFilterByName(L"Video Renderer", &renderer)) && renderer) {
      graph->RemoveFilter(renderer);
      renderer->Release();
      renderer = nullptr;
    }
    graph->Release();
    source->NonDelegatingRelease();
    EXPECT_EQ(At(30, 20), ownerColour) << "gone with the renderer";
    DestroyWindow(child);
  }
}

// A picture source rendered into a VMR9 in a graph of their own, the video
// window in the owner; Stop and release on destruction.
struct VmrPlay {
  bool Build(HWND owner, const std::function<void(PictureSource::Stream*)>& setup, RECT at) {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))) ||
        FAILED(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&vmr))))
      return false;
    source = new PictureSource;
    source->NonDelegatingAddRef();
    setup(source->stream);
    graph->AddFilter(source, L"Source");
    graph->AddFilter(vmr, L"VMR9");
    if (FAILED(graph->Render(source->stream)) ||
        FAILED(graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window))) ||
        FAILED(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control))) ||
        FAILED(graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events))))
      return false;
    window->put_Owner(reinterpret_cast<OAHWND>(owner));
    window->SetWindowPosition(at.left, at.top, at.right - at.left, at.bottom - at.top);
    window->put_Visible(OATRUE);
    return true;
  }
  ~VmrPlay() {
    if (control) control->Stop();
    for (IUnknown* u : std::initializer_list<IUnknown*>{events, control, window, graph, vmr})
      if (u) u->Release();
    if (source) source->NonDelegatingRelease();
  }
  IGraphBuilder* graph = nullptr;
  IBaseFilter* vmr = nullptr;
  PictureSource* source = nullptr;
  IVideoWindow* window = nullptr;
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
};

// The picture's aspect comes from the type: 96 x 48 pixels shown as 16:9, 4:3
// or, without an aspect, 2:1, in a 160 x 90 video window at (20, 10).
TEST_F(VideoWindowTest, LetterBoxingFollowsThePictureAspectOfTheType) {
  struct Case {
    const char* what;
    DWORD aspectX, aspectY;
    DWORD mode;  // VMR9 aspect-ratio mode
    long preferredX, preferredY;
    std::vector<POINT> picture, bars;  // owner client points
  } cases[] = {
      {"16:9 fills the 16:9 window", 16, 9, VMR9ARMode_LetterBox, 16, 9, {{25, 55}, {100, 12}}, {}},
      {"4:3 gets bars left and right", 4, 3, VMR9ARMode_LetterBox, 4, 3, {{50, 55}, {155, 55}}, {{25, 55}, {175, 55}}},
      {"no aspect: the pixels' 2:1, bars above and below", 0, 0, VMR9ARMode_LetterBox, 2, 1, {{25, 55}, {100, 20}},
       {{100, 12}, {100, 97}}},
      {"stretched, 4:3 fills the window", 4, 3, VMR9ARMode_None, 4, 3, {{25, 55}, {100, 12}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VmrPlay play;
    ASSERT_TRUE(play.Build(
        owner_,
        [&](PictureSource::Stream* s) {
          s->planar = true;
          s->aspectX = c.aspectX;
          s->aspectY = c.aspectY;
        },
        RECT{20, 10, 180, 100}));
    IVMRAspectRatioControl9* aspect = nullptr;
    ASSERT_EQ(play.vmr->QueryInterface(IID_IVMRAspectRatioControl9, reinterpret_cast<void**>(&aspect)), S_OK);
    aspect->SetAspectRatioMode(c.mode);
    aspect->Release();
    IBasicVideo2* basic = nullptr;
    ASSERT_EQ(play.vmr->QueryInterface(IID_IBasicVideo2, reinterpret_cast<void**>(&basic)), S_OK);
    long ax = 0, ay = 0;
    EXPECT_EQ(basic->GetPreferredAspectRatio(&ax, &ay), S_OK);
    basic->Release();
    EXPECT_EQ(ax, c.preferredX);
    EXPECT_EQ(ay, c.preferredY);
    ASSERT_EQ(play.control->Run(), S_OK);
    auto white = [](uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200; };
    const POINT first = c.picture.front();
    EXPECT_TRUE(WaitUntil([&] { return white(At(first.x, first.y)); })) << std::hex << At(first.x, first.y);
    for (POINT p : c.picture) EXPECT_TRUE(white(At(p.x, p.y))) << "picture at " << p.x << "," << p.y;
    for (POINT p : c.bars) EXPECT_EQ(At(p.x, p.y), 0u) << "bar at " << p.x << "," << p.y;
  }
}

// On the virtual clock: the end of the stream reaches the renderer while
// frames still wait for their time; EC_COMPLETE comes only once the last one shows.
TEST_F(VideoWindowTest, TheEndOfTheStreamIsToldAfterTheLastPictureShows) {
  win32::UseVirtualClock(true);
  struct RealClockAfter {
    ~RealClockAfter() { win32::UseVirtualClock(false); }
  } realClockAfter;
  VmrPlay play;
  ASSERT_TRUE(play.Build(owner_, [](PictureSource::Stream* s) { s->timed = true; }, RECT{0, 0, kW, kH}));
  auto* sink = dynamic_cast<dshow::CVideoSink*>(play.vmr);
  ASSERT_NE(sink, nullptr);
  bool done = false;
  uint64_t shownAtEnd = 0;
  auto completed = [&] {  // the pictures are counted after the event is seen, so a late count cannot pass
    LONG code = 0;
    if (!done && play.events->WaitForCompletion(0, &code) == S_OK && code == EC_COMPLETE) {
      done = true;
      shownAtEnd = sink->PicturesShown();
    }
    return done;
  };

  ASSERT_EQ(play.control->Run(), S_OK);
  // Frame 0 shows at once; two wait in the queue for their time, and the source waits for room.
  ASSERT_TRUE(WaitUntil([&] { return sink->PicturesShown() == 1; }));
  for (int step = 0; step < 40 && !completed(); ++step) {
    win32::AdvanceClock(10);
    WaitUntil([&] { return win32::WaitForClockIdle(1, 10) || completed(); });
  }
  EXPECT_TRUE(WaitUntil(completed)) << "the end is told";
  EXPECT_EQ(shownAtEnd, 5u) << "EC_COMPLETE before the last picture showed";
}

}  // namespace
