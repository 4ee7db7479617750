// The capture pins feed the encoder sets: an analog recording of a channel is a
// program stream whose first I-frame is the channel's test picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "analog_fixture.h"
#include "codecs/codec_ids.h"
#include "codecs/decoders.h"
#include "codecs/kxdec.h"
#include "dshow/amvideo.h"
#include "dshow/capture.h"
#include "dshow/control.h"
#include "dshow/mtype.h"
#include "dshow/uuids.h"
#include "sarn/run_command.h"

namespace {

using namespace analogtest;

// The pointer starts null and the result code is dropped, so a missing pin comes back as null and
// callers test for it. A pin that is found carries a reference the caller releases.
IPin* PinNamed(IBaseFilter* f, const wchar_t* name) {
  IPin* p = nullptr;
  f->FindPin(name, &p);
  return p;
}

// A failed creation is recorded but does not end the test here; the null it leaves is caught by
// the ASSERT_TRUE over all four filters.
IBaseFilter* Create(REFCLSID clsid) {
  IBaseFilter* f = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
  return f;
}

class AnalogRecordingTest : public AnalogTest {
 protected:
  // The test creates its encoders, mux and writer by class id, so the codec classes are registered
  // before its body runs.
  void SetUp() override {
    AnalogTest::SetUp();
    codecs::RegisterCodecClasses();
  }
};

TEST_F(AnalogRecordingTest, RecordingOfATunedChannelIsAProgramStreamOfItsPicture) {
  IGraphBuilder* graph = nullptr;
  ICaptureGraphBuilder2* builder = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                             reinterpret_cast<void**>(&builder)),
            S_OK);
  ASSERT_EQ(builder->SetFiltergraph(graph), S_OK);
  IBaseFilter* capture = nullptr;
  ASSERT_EQ(drivers::CreateAnalogCaptureFilter(kCx, IID_IBaseFilter, reinterpret_cast<void**>(&capture)), S_OK);
  ASSERT_EQ(graph->AddFilter(capture, L"Capture"), S_OK);
  IAMTVTuner* tuner = nullptr;
  // No tuner filter is added by hand: the builder looks upstream from the capture filter for one,
  // so that filter has to be in the graph already.
  ASSERT_EQ(builder->FindInterface(&LOOK_UPSTREAM_ONLY, nullptr, capture, IID_IAMTVTuner,
                                   reinterpret_cast<void**>(&tuner)),
            S_OK);
  ASSERT_EQ(tuner->put_Channel(4, -1, -1), S_OK);
  tuner->Release();

  // A small picture keeps the encoder quick.
  IAMStreamConfig* config = nullptr;
  // The size is set while the capture pin is still unconnected, so that RenderStream below
  // connects with the small format.
  ASSERT_EQ(builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, capture, IID_IAMStreamConfig,
                                   reinterpret_cast<void**>(&config)),
            S_OK);
  AM_MEDIA_TYPE* mt = nullptr;
  ASSERT_EQ(config->GetFormat(&mt), S_OK);
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
  vih->bmiHeader.biWidth = 352;
  vih->bmiHeader.biHeight = 288;
  // The image size depends on the two dimensions just changed and is recomputed with them; a
  // 24-bit picture, for instance, takes 352 * 3 * 288 = 304128 bytes.
  vih->bmiHeader.biSizeImage = DibImageSize(vih->bmiHeader);
  ASSERT_EQ(config->SetFormat(mt), S_OK);
  DeleteMediaType(mt);
  config->Release();

  IBaseFilter* venc = Create(CLSID_ClVideoEnc);
  IBaseFilter* aenc = Create(CLSID_ClAudioEnc);
  IBaseFilter* mux = Create(CLSID_ClMux);
  IBaseFilter* writer = Create(CLSID_ClFileWriter);
  ASSERT_TRUE(venc && aenc && mux && writer);
  ASSERT_EQ(graph->AddFilter(venc, L"Video Enc"), S_OK);
  ASSERT_EQ(graph->AddFilter(aenc, L"Audio Enc"), S_OK);
  ASSERT_EQ(graph->AddFilter(mux, L"Mux"), S_OK);
  ASSERT_EQ(graph->AddFilter(writer, L"Writer"), S_OK);
  // As the recording chain does: capture-pin stream rendering into the video encoder.
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, capture, nullptr, venc), S_OK);
  // These are the connections RenderStream did not make. They run from source to file, so an
  // encoder has its input before its output is connected, and the mux has both inputs before its
  // own output.
  struct Link {
    IBaseFilter* from;
    const wchar_t* out;
    IBaseFilter* to;
    const wchar_t* in;
  } links[] = {{capture, drivers::kCaptureAudioPinName, aenc, L"Audio In"},
               {aenc, L"Audio Out", mux, L"Audio In"},
               {venc, L"Video Out", mux, L"Video In"},
               {mux, L"Output", writer, L"Input"}};
  for (const auto& l : links) {
    IPin* o = PinNamed(l.from, l.out);
    IPin* i = PinNamed(l.to, l.in);
    ASSERT_TRUE(o && i);
    EXPECT_EQ(graph->ConnectDirect(o, i, nullptr), S_OK);
    o->Release();
    i->Release();
  }
  IFileSinkFilter* sink = nullptr;
  ASSERT_EQ(writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink)), S_OK);
  // The same file is read back below as analog.mpg in the test home, which therefore stands for
  // drive C.
  ASSERT_EQ(sink->SetFileName(L"C:\\analog.mpg", nullptr), S_OK);
  sink->Release();

  IMediaControl* control = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  control->Stop();
  control->Release();

  const std::string bytes = home_.Read("analog.mpg");
  ASSERT_GT(bytes.size(), 2000u);
  // An MPEG program stream opens with the pack start code 00 00 01 BA. The explicit length is
  // needed because the literal begins with zero bytes, which would otherwise end the string at
  // once.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x01\xBA", 4));
  BYTE* bmp = nullptr;
  int length = 0, w = 0, h = 0;
  std::string copy = bytes;
  ASSERT_EQ(Dec_I_FrameToBuf(reinterpret_cast<BYTE*>(copy.data()), static_cast<int>(copy.size()), &bmp, &length, &w, &h),
            1);
  EXPECT_EQ(w, 352);
  EXPECT_EQ(h, 288);
  // The test picture's bars, not the black of an unlocked input.
  int bright = 0;
  // The loop skips the 54 bytes of BMP headers and takes three bytes per pixel. A pixel counts as
  // bright when its colours sum to more than 300 of 765, and over 10137 of the 101376 pixels must
  // be.
  for (int i = 54; i + 2 < length; i += 3) bright += bmp[i] + bmp[i + 1] + bmp[i + 2] > 300;
  EXPECT_GT(bright, w * h / 10);
  Free_Buf();

  EXPECT_TRUE(sarn::test::ToolInstalled("ffprobe"));
  // Error output is folded into the result, so a failed probe explains itself in the messages of
  // the checks below.
  const std::string probe = sarn::test::RunCommand("ffprobe -v error -show_entries format=format_name:stream=codec_name,width -of "
                                "default=nw=1 '" + home_.File("analog.mpg") + "' 2>&1");
  EXPECT_NE(probe.find("format_name=mpeg"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=mpeg2video"), std::string::npos) << probe;
  EXPECT_NE(probe.find("width=352"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=mp2"), std::string::npos) << probe;
  for (IUnknown* u : std::initializer_list<IUnknown*>{writer, mux, aenc, venc, capture, builder, graph}) u->Release();
}

}  // namespace
