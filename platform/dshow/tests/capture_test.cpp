/*
 * Checks how the capture graph builder finds pins and interfaces and wires up streams, using a
 * made-up capture filter with a picture stream and a VBI stream. The fixture makes the builder,
 * takes the graph from it and adds the filter; each test then asks the builder for something and
 * compares the outcome, for wiring by the names of the pins at the other end. Only the preview
 * test runs its graph, to see the frames reach a file and a renderer. The lookup helpers lend
 * pointers without a reference, so these are good only while the graph or the filter holds the
 * object.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture_filters.h"
#include "com/objbase.h"
#include "dshow/control.h"
#include "dshow/stdfilters.h"
#include "dshow/wstr.h"
#include "sarn/temp_home.h"
#include "win32/registry.h"

using namespace testcapture;

namespace {

std::wstring FilterName(IBaseFilter* f) {
  FILTER_INFO info{};
  f->QueryFilterInfo(&info);
  // QueryFilterInfo adds a reference to the graph it reports, and it is null for a filter that is
  // in no graph. Left unreleased, it would keep the graph alive after the test.
  if (info.pGraph) info.pGraph->Release();
  return info.achName;
}

std::wstring PinName(IPin* p) {
  PIN_INFO info{};
  p->QueryPinInfo(&info);
  // The pin's filter likewise comes with a reference that the caller has to drop.
  if (info.pFilter) info.pFilter->Release();
  return info.achName;
}

// "Filter.Pin" of what a pin is connected to, "" when it is not.
std::wstring PeerOf(IPin* p) {
  // Needs a pin that is not null. ConnectedTo gives a reference to the peer and QueryPinInfo one
  // to its filter; both are held until the names have been read.
  IPin* peer = nullptr;
  if (p->ConnectedTo(&peer) != S_OK) return L"";
  PIN_INFO info{};
  peer->QueryPinInfo(&info);
  std::wstring s = FilterName(info.pFilter) + L"." + info.achName;
  info.pFilter->Release();
  peer->Release();
  return s;
}

IPin* PinOf(IBaseFilter* f, LPCWSTR name) {
  IPin* p = nullptr;
  f->FindPin(name, &p);
  if (p) p->Release();  // the filter keeps it
  return p;
}

class CaptureBuilderTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_EQ(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                               reinterpret_cast<void**>(&builder_)),
              S_OK);
    // The reference that comes with the graph belongs to the fixture and is dropped in TearDown.
    ASSERT_EQ(builder_->GetFiltergraph(&graph_), S_OK) << "the builder makes a graph when none is set";
    capture_ = new CTestCapture;
    // The new filter's count is zero; the fixture's own reference keeps it and its pins valid
    // until TearDown, even after the graph has let go.
    capture_->NonDelegatingAddRef();
    // Capture is added first and VBI second, which makes them outputs 0 and 1; the lookups by
    // number depend on it.
    capturePin_ = capture_->AddStream(L"Capture", PIN_CATEGORY_CAPTURE, Rgb32Type());
    vbiPin_ = capture_->AddStream(L"VBI", PIN_CATEGORY_VBI, Raw8Type());
    ASSERT_EQ(graph_->AddFilter(capture_, L"Capture Filter"), S_OK);
  }
  void TearDown() override {
    IMediaControl* control = nullptr;
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    // The graph is stopped before anything is released, also when a test left early with its
    // streams running. The capture filter goes last, once graph and builder have dropped theirs.
    control->Stop();
    control->Release();
    graph_->Release();
    builder_->Release();
    capture_->NonDelegatingRelease();
    CoUninitialize();
  }
  // Lends the filter without a reference, since the graph holds one; null when no filter has that
  // name.
  IBaseFilter* Find(LPCWSTR name) {
    IBaseFilter* f = nullptr;
    graph_->FindFilterByName(name, &f);
    if (f) f->Release();
    return f;
  }

  ICaptureGraphBuilder2* builder_ = nullptr;
  IGraphBuilder* graph_ = nullptr;
  CTestCapture* capture_ = nullptr;
  CTestCapture::Stream* capturePin_ = nullptr;
  CTestCapture::Stream* vbiPin_ = nullptr;
};

TEST_F(CaptureBuilderTest, FindPinByCategoryDirectionAndType) {
  struct Case {
    const char* what;
    PIN_DIRECTION dir;
    const GUID* category;
    const GUID* type;
    // Counts from 0 among the pins that match the other conditions: with no category asked, output
    // 1 is VBI and output 2 does not exist.
    int num;
    LPCWSTR expected;  // null: E_FAIL
  } cases[] = {
      {"capture pin", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, nullptr, 0, L"Capture"},
      {"capture pin of video", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, 0, L"Capture"},
      {"capture pin of audio", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, 0, nullptr},
      {"VBI pin", PINDIR_OUTPUT, &PIN_CATEGORY_VBI, nullptr, 0, L"VBI"},
      {"no preview pin", PINDIR_OUTPUT, &PIN_CATEGORY_PREVIEW, nullptr, 0, nullptr},
      {"second output", PINDIR_OUTPUT, nullptr, nullptr, 1, L"VBI"},
      {"third output", PINDIR_OUTPUT, nullptr, nullptr, 2, nullptr},
      {"the input", PINDIR_INPUT, nullptr, nullptr, 0, L"Analog Video In"},
  };
  for (const auto& c : cases) {
    IPin* pin = nullptr;
    HRESULT hr = builder_->FindPin(capture_, c.dir, c.category, c.type, FALSE, c.num, &pin);
    // A failed search hands out no pin, so there is nothing to release.
    if (!c.expected) {
      EXPECT_EQ(hr, E_FAIL) << c.what;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << c.what;
    EXPECT_EQ(PinName(pin), c.expected) << c.what;
    pin->Release();
  }
  IPin* pin = nullptr;
  // The flag is TRUE here, which asks for unconnected pins only; nothing is connected yet, so the
  // pin still qualifies.
  EXPECT_EQ(builder_->FindPin(static_cast<IPin*>(capturePin_), PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, nullptr, TRUE, 0,
                              &pin),
            S_OK)
      << "a pin given is tested itself";
  pin->Release();
  EXPECT_EQ(builder_->FindPin(static_cast<IPin*>(capturePin_), PINDIR_OUTPUT, &PIN_CATEGORY_VBI, nullptr, FALSE, 0, &pin),
            E_FAIL);
}

TEST_F(CaptureBuilderTest, FindInterfaceSearchesUpstreamAndDownstream) {
  auto* crossbar = new CTestCrossbar;
  crossbar->NonDelegatingAddRef();
  ASSERT_EQ(graph_->AddFilter(crossbar, L"Crossbar"), S_OK);
  // This puts the crossbar upstream of the capture filter, and the rendering below puts a renderer
  // downstream, so each direction has one thing to find and one to miss.
  ASSERT_EQ(graph_->ConnectDirect(crossbar->Output(), capture_->Input(), nullptr), S_OK);
  ASSERT_EQ(builder_->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, capture_, nullptr, nullptr), S_OK);

  IAMCrossbar* xbar = nullptr;
  EXPECT_EQ(builder_->FindInterface(&LOOK_UPSTREAM_ONLY, nullptr, capture_, IID_IAMCrossbar,
                                    reinterpret_cast<void**>(&xbar)),
            S_OK);
  // The cast picks the crossbar's IAMCrossbar part, whose address differs from that of the object
  // as a whole; the query hands out that same part.
  EXPECT_EQ(xbar, static_cast<IAMCrossbar*>(crossbar));
  if (xbar) xbar->Release();
  EXPECT_EQ(builder_->FindInterface(&LOOK_DOWNSTREAM_ONLY, nullptr, capture_, IID_IAMCrossbar,
                                    reinterpret_cast<void**>(&xbar)),
            E_NOINTERFACE);

  IBasicVideo* video = nullptr;
  EXPECT_EQ(builder_->FindInterface(nullptr, nullptr, capture_, IID_IBasicVideo, reinterpret_cast<void**>(&video)),
            S_OK)
      << "the renderer behind the capture pin";
  if (video) video->Release();
  EXPECT_EQ(builder_->FindInterface(&LOOK_UPSTREAM_ONLY, nullptr, capture_, IID_IBasicVideo,
                                    reinterpret_cast<void**>(&video)),
            E_NOINTERFACE);

  IPinPropertySet* ks = nullptr;
  // Both streams offer this interface, so only the category can lead to the VBI pin rather than
  // the first one.
  ASSERT_EQ(builder_->FindInterface(&PIN_CATEGORY_VBI, nullptr, capture_, IID_PinPropertySet,
                                    reinterpret_cast<void**>(&ks)),
            S_OK);
  EXPECT_EQ(ks, static_cast<IPinPropertySet*>(vbiPin_)) << "the interface of the pin of that category";
  ks->Release();
  // Drops the test's own reference; the graph still holds the crossbar until TearDown.
  crossbar->NonDelegatingRelease();
}

TEST_F(CaptureBuilderTest, GraphMovesThePictureOfItsRendererThroughBasicVideo2) {
  IBaseFilter* vmr9 = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&vmr9)),
            S_OK);
  ASSERT_EQ(graph_->AddFilter(vmr9, L"VMR9"), S_OK);
  // With the VMR9 given as the sink, the stream ends there and not in a default renderer, so the
  // rectangle read from vmr9 below is the one the graph moved.
  ASSERT_EQ(builder_->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, capture_, nullptr, vmr9), S_OK);

  // The picture crop reads and sets the source rectangle on the graph itself.
  IBasicVideo2* video = nullptr;
  ASSERT_EQ(graph_->QueryInterface(IID_IBasicVideo2, reinterpret_cast<void**>(&video)), S_OK);
  long l = -1, t = -1, w = -1, h = -1;
  ASSERT_EQ(video->GetSourcePosition(&l, &t, &w, &h), S_OK);
  EXPECT_EQ((std::vector<long>{l, t, w, h}), (std::vector<long>{0, 0, kWidth, kHeight})) << "the whole frame";
  // Cuts the top row away: the source starts at row 1 and is 3 rows high.
  ASSERT_EQ(video->SetSourcePosition(0, 1, kWidth, kHeight - 1), S_OK);
  long x = 0, y = 0;
  // The ratio is that of the whole frame, 8 x 4 reduced to 2 x 1, although the source rectangle is
  // 8 x 3 by now.
  ASSERT_EQ(video->GetPreferredAspectRatio(&x, &y), S_OK);
  EXPECT_EQ((std::vector<long>{x, y}), (std::vector<long>{2, 1})) << "8 x 4";
  video->Release();

  IBasicVideo* own = nullptr;
  ASSERT_EQ(vmr9->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&own)), S_OK);
  own->get_SourceTop(&t);
  own->get_SourceHeight(&h);
  EXPECT_EQ(t, 1) << "the renderer's own rectangle moved";
  EXPECT_EQ(h, kHeight - 1);
  own->Release();
  vmr9->Release();
}

TEST_F(CaptureBuilderTest, PreviewWithoutAPreviewPinGoesThroughASmartTee) {
  // VFW_S_NOPREVIEWPIN is a success code, unlike a plain S_OK: the preview was rendered, but from
  // the capture pin by way of a tee.
  ASSERT_EQ(builder_->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, capture_, nullptr, nullptr),
            VFW_S_NOPREVIEWPIN);
  IBaseFilter* tee = Find(L"Smart Tee");
  ASSERT_NE(tee, nullptr);
  EXPECT_EQ(PeerOf(capturePin_), L"Smart Tee.Input");
  EXPECT_EQ(PeerOf(PinOf(tee, L"Preview")), L"Video Renderer.VMR Input0") << "preview rendered by merit: the default renderer";

  // The capture stream now leaves from the tee's capture output.
  IBaseFilter* writer = nullptr;
  IFileSinkFilter* sink = nullptr;
  // Makes the writer, adds it to the graph and names its file; both pointers come with references,
  // released at the end.
  ASSERT_EQ(builder_->SetOutputFileName(&CLSID_FileWriter, L"C:\\capture.bin", &writer, &sink), S_OK);
  ASSERT_EQ(builder_->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, capture_, nullptr, writer), S_OK);
  EXPECT_EQ(PeerOf(PinOf(tee, L"Capture")), FilterName(writer) + L".Input");

  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph_->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
  ASSERT_EQ(control->Run(), S_OK);
  // Both sinks report the end; the first completion may be either.
  LONG code = 0;
  ASSERT_EQ(events->WaitForCompletion(10000, &code), S_OK);
  ASSERT_EQ(events->WaitForCompletion(10000, &code), S_OK);
  ASSERT_EQ(control->Stop(), S_OK);

  // A frame is 8 * 4 * 4 = 128 bytes, so ten of them make a file of 1280 with nothing around them.
  // The tenth starts at 9 * 128 = 1152.
  const size_t frame = kWidth * kHeight * 4;
  std::string written = home_.Read("capture.bin");
  ASSERT_EQ(written.size(), 10 * frame) << "the writer wrote every frame";
  // The stream fills its frames with 1, 2, 3 and so on, so the first and last bytes checked also
  // show that the order was kept.
  EXPECT_EQ(written[0], 1);
  EXPECT_EQ(written[9 * frame], 10);

  IBasicVideo* video = nullptr;
  ASSERT_EQ(Find(L"Video Renderer")->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video)), S_OK);
  long size = 0;
  // Without a buffer the call only reports the size needed, here 40 bytes of header and 128 of
  // pixels, 168 in all; the second call copies the image.
  ASSERT_EQ(video->GetCurrentImage(&size, nullptr), S_OK);
  EXPECT_EQ(size, static_cast<long>(sizeof(BITMAPINFOHEADER) + frame));
  // Rounds up to whole units of four bytes, 42 for 168. A vector of long also gives the header the
  // alignment it needs.
  std::vector<long> image((size + 3) / 4);
  ASSERT_EQ(video->GetCurrentImage(&size, image.data()), S_OK);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(image.data());
  EXPECT_EQ(header->biWidth, kWidth);
  // All bytes of a frame are alike, so the first one will do, whichever row the bitmap starts
  // with.
  EXPECT_EQ(reinterpret_cast<BYTE*>(image.data())[sizeof(BITMAPINFOHEADER)], 10) << "the last frame";
  video->Release();
  events->Release();
  control->Release();
  sink->Release();
  writer->Release();
}

TEST_F(CaptureBuilderTest, VbiGoesThroughTheKernelTeeToTheTeletextChain) {
  IBaseFilter* kernelTee = nullptr;
  IBaseFilter* codec = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_KernelTee, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&kernelTee)),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_WSTCodec, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&codec)),
            S_OK);
  ASSERT_EQ(graph_->AddFilter(kernelTee, L"Kernel Tee"), S_OK);
  ASSERT_EQ(graph_->AddFilter(codec, L"WST Codec"), S_OK);
  // The capture filter has no teletext or closed caption pin, so the first two requests fail. They
  // must leave the tee and the codec unconnected, or the VBI request after them could not join
  // both.
  struct Case {
    const GUID* category;
    HRESULT expected;
  } cases[] = {{&PIN_CATEGORY_TELETEXT, E_FAIL}, {&PIN_CATEGORY_CC, E_FAIL}, {&PIN_CATEGORY_VBI, S_OK}};
  for (const auto& c : cases)
    EXPECT_EQ(builder_->RenderStream(c.category, nullptr, capture_, kernelTee, codec), c.expected);
  EXPECT_EQ(PeerOf(vbiPin_), L"Kernel Tee.Input");
  EXPECT_EQ(PeerOf(PinOf(kernelTee, L"Output1")), L"WST Codec.XForm In");
  // The tee grows a new output when one is taken, so more than one stream can leave from it.
  EXPECT_NE(PinOf(kernelTee, L"Output2"), nullptr) << "a free output for the next stream";

  // The codec's teletext goes on to the registered WST decoder and a renderer.
  IPin* codecOut = PinOf(codec, L"XForm Out");
  // No decoder was added by hand: Render has to find the registered one by the type the codec
  // offers, then a renderer for what it puts out.
  ASSERT_EQ(graph_->Render(codecOut), S_OK);
  EXPECT_EQ(PeerOf(codecOut), L"WST Decoder.XForm In");
  EXPECT_EQ(PeerOf(PinOf(Find(L"WST Decoder"), L"XForm Out")), L"Video Renderer.VMR Input0");
  // The analog pin takes data in, so no stream can start from it, and the builder refuses it by
  // its direction whatever category is asked.
  EXPECT_EQ(builder_->RenderStream(&PIN_CATEGORY_VBI, nullptr, static_cast<IPin*>(capture_->Input()), nullptr, nullptr),
            VFW_E_INVALID_DIRECTION);
  codec->Release();
  kernelTee->Release();
}

}  // namespace
