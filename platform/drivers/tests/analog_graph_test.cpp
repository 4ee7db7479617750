/*
 * Takes the analog receivers of hardware.ini through DirectShow as an application would: find a
 * device in its category, bind it to a filter, add it to a graph, connect pins and run.
 * AnalogGraphTest holds the graph, the capture graph builder and the capture filter, and many of
 * its tests reach the tuner by searching upstream of that filter. Pictures and sound are judged by
 * what a null renderer at the end of the chain recorded, polled while the graph runs. Two tests
 * outside the fixture load homes of their own to cover other receiver kinds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cwctype>
#include <thread>
#include <tuple>

#include "analog_fixture.h"
#include "codecs/codec_ids.h"
#include "codecs/decoders.h"
#include "dshow/amline21.h"
#include "dshow/amvideo.h"
#include "dshow/capture.h"
#include "dshow/control.h"
#include "dshow/devenum.h"
#include "dshow/mtype.h"
#include "dshow/stdfilters.h"
#include "dshow/uuids.h"
#include "win32/home.h"

namespace {

using namespace analogtest;

// The cast keeps only the low byte of each character, so only ASCII text survives unchanged.
// Search strings must already be in lower case, since only the device name is converted.
std::string Lower(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += static_cast<char>(std::towlower(c));
  return s;
}

// Clears the caller's pointer as well, so a second call, or one on a pointer that was never
// filled, does nothing.
template <class T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

class AnalogGraphTest : public AnalogTest {
 protected:
  void SetUp() override {
    // The base goes first because it loads the receivers and initializes COM, which the
    // CoCreateInstance calls below need.
    AnalogTest::SetUp();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                               reinterpret_cast<void**>(&builder_)),
              S_OK);
    // Ties the builder to the graph the tests add their filters to, so that its searches and
    // connections happen there.
    ASSERT_EQ(builder_->SetFiltergraph(graph_), S_OK);
  }
  void TearDown() override {
    // The interfaces must be gone before the base TearDown closes COM. capture_ is still null in
    // tests that never call AddCapture.
    Release(capture_);
    Release(builder_);
    Release(graph_);
    AnalogTest::TearDown();
  }

  // Binds the device of a category whose lower-cased display name contains the text.
  IBaseFilter* Bind(REFCLSID category, const std::string& text) {
    // Once f is set, later matches are skipped, so the first device in category order wins. No
    // match returns null, and otherwise the caller owns the reference.
    IBaseFilter* f = nullptr;
    for (auto& d : dshow::CategoryDevices(category))
      if (!f && Lower(d.displayName).find(text) != std::string::npos) {
        EXPECT_EQ(d.bind(IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
      }
    return f;
  }

  // Looks the device up by the match string of the receiver's kind instead of creating the filter
  // directly, so the category listing is exercised too. A failed ASSERT leaves only this helper,
  // not the test that called it.
  void AddCapture(int receiver) {
    const auto& info = drivers::InfoOf(drivers::AnalogState::Of(receiver)->Config().kind);
    capture_ = Bind(CLSID_VideoInputDeviceCategory, info.match);
    ASSERT_NE(capture_, nullptr);
    ASSERT_EQ(graph_->AddFilter(capture_, nullptr), S_OK);
  }

  // The HRESULT is dropped because null already says that nothing was found, an answer the E0 test
  // expects. A non-null result is a reference the caller must release.
  template <class T>
  T* Upstream(REFIID riid) {
    T* out = nullptr;
    builder_->FindInterface(&LOOK_UPSTREAM_ONLY, nullptr, capture_, riid, reinterpret_cast<void**>(&out));
    return out;
  }

  // These three are owned references, released in TearDown.
  IGraphBuilder* graph_ = nullptr;
  ICaptureGraphBuilder2* builder_ = nullptr;
  IBaseFilter* capture_ = nullptr;
};

TEST_F(AnalogGraphTest, CategoriesListTheInstalledReceiversByTheirMatchStrings) {
  struct Case {
    const GUID* category;
    size_t count;  // CX, E0 and the card (no tuner, no TV audio); audio capture: CX and E0 only
  } cases[] = {{&CLSID_VideoInputDeviceCategory, 3}, {&AM_KSCATEGORY_CROSSBAR, 3}, {&AM_KSCATEGORY_TVTUNER, 2},
               {&AM_KSCATEGORY_TVAUDIO, 2},          {&AM_KSCATEGORY_CAPTURE, 2}};
  for (const auto& k : cases) {
    auto devices = dshow::CategoryDevices(*k.category);
    EXPECT_EQ(devices.size(), k.count);
  }
  // The capture pass finds each by the first capture row whose string occurs in the lower-cased name.
  auto video = dshow::CategoryDevices(CLSID_VideoInputDeviceCategory);
  ASSERT_EQ(video.size(), 3u);
  // The video devices are expected in receiver order, so the device at position i must belong to
  // want[i].
  const int want[] = {kCx, kE0, kCard};
  for (size_t i = 0; i < video.size(); ++i) {
    const std::string name = Lower(video[i].displayName);
    const drivers::AnalogKindInfo* first = nullptr;
    // The order of the kinds table matters here: the first match string found in the name wins, so
    // a more general string placed earlier would take devices from a later kind.
    for (const auto& k : drivers::AnalogKinds())
      if (!first && name.find(k.match) != std::string::npos) first = &k;
    ASSERT_NE(first, nullptr) << name;
    EXPECT_EQ(first->kind, drivers::AnalogState::Of(want[i])->Config().kind) << name;
  }
  // E0's sound is found in the capture category by its own id.
  IBaseFilter* audio = Bind(AM_KSCATEGORY_CAPTURE, "{9767806f-ca1f-4ef7-962f-4ec46b611200}");
  ASSERT_NE(audio, nullptr);
  IPin* pin = nullptr;
  EXPECT_EQ(audio->FindPin(L"Capture", &pin), S_OK);
  Release(pin);
  Release(audio);
}

TEST_F(AnalogGraphTest, BuilderFindsTheChainUpstreamOfAnUpstreamKind) {
  AddCapture(kCx);
  // Only the capture filter has been added to the graph, so a non-null answer means that the
  // upstream search brought in the chain by itself.
  IAMCrossbar* xbar = Upstream<IAMCrossbar>(IID_IAMCrossbar);
  IAMTVTuner* tuner = Upstream<IAMTVTuner>(IID_IAMTVTuner);
  IAMTVAudio* audio = Upstream<IAMTVAudio>(IID_IAMTVAudio);
  EXPECT_NE(xbar, nullptr);
  EXPECT_NE(tuner, nullptr);
  EXPECT_NE(audio, nullptr);
  // Both act on the one receiver: a channel put on the tuner shows through the decoder.
  IAMAnalogVideoDecoder* decoder = nullptr;
  ASSERT_EQ(capture_->QueryInterface(IID_IAMAnalogVideoDecoder, reinterpret_cast<void**>(&decoder)), S_OK);
  // Starts at -1 so that a call that leaves it untouched cannot pass for the locked value 1.
  long locked = -1;
  // The EXPECT above does not stop the test, so the pointer is checked again before it is used.
  ASSERT_NE(tuner, nullptr);
  // Channel 27 has no Strength in the fixture, so this also shows that the default strength is
  // enough to lock.
  ASSERT_EQ(tuner->put_Channel(27, -1, -1), S_OK);
  ASSERT_EQ(decoder->get_HorizontalLocked(&locked), S_OK);
  EXPECT_EQ(locked, 1);
  Release(decoder);
  Release(audio);
  Release(tuner);
  Release(xbar);
}

TEST_F(AnalogGraphTest, ByHandKindsConnectTheirChainByPinNames) {
  AddCapture(kE0);
  EXPECT_EQ(Upstream<IAMCrossbar>(IID_IAMCrossbar), nullptr) << "E0 brings no chain of its own";
  // Found as the device layer finds them: by the reference GUID of each device path.
  IBaseFilter* xbar = Bind(AM_KSCATEGORY_CROSSBAR, "{ef81cb4f-885e-462b-872a-84381083ce00}");
  IBaseFilter* tuner = Bind(AM_KSCATEGORY_TVTUNER, "{875ddb77-1ef2-4038-9b6d-624c76868200}");
  IBaseFilter* audio = Bind(AM_KSCATEGORY_TVAUDIO, "{9c9c604c-a525-40aa-8c51-f9daed528300}");
  ASSERT_TRUE(xbar && tuner && audio);
  // Both filters of a connection have to be in the graph before ConnectDirect can join their pins.
  for (IBaseFilter* f : {xbar, tuner, audio}) ASSERT_EQ(graph_->AddFilter(f, nullptr), S_OK);
  // The picture goes from the tuner straight to the crossbar, while the sound passes through the
  // TV audio filter first. The pin names are matched exactly by FindPin.
  struct Link {
    IBaseFilter* from;
    const wchar_t* out;
    IBaseFilter* to;
    const wchar_t* in;
  } links[] = {{tuner, L"Analog Video", xbar, L"Video Tuner In"},
               {tuner, L"Analog Audio", audio, L"TVAudio In"},
               {audio, L"TVAudio Out", xbar, L"Audio Tuner In"}};
  for (const auto& l : links) {
    IPin *o = nullptr, *i = nullptr;
    ASSERT_EQ(l.from->FindPin(l.out, &o), S_OK);
    ASSERT_EQ(l.to->FindPin(l.in, &i), S_OK);
    // ConnectDirect puts no other filter in between, so each pair of pins has to agree on a format
    // by itself.
    EXPECT_EQ(graph_->ConnectDirect(o, i, nullptr), S_OK);
    // The pins stay connected after this, as only the references from FindPin are given up.
    Release(o);
    Release(i);
  }
  // The crossbar joined the capture filter's graph and feeds its input, so the
  // TV audio is found upstream of the capture filter; the crossbar of another
  // receiver is left alone.
  IAMTVAudio* tvAudio = Upstream<IAMTVAudio>(IID_IAMTVAudio);
  EXPECT_NE(tvAudio, nullptr);
  Release(tvAudio);
  // This crossbar belongs to receiver 0, while the capture filter in the graph belongs to receiver
  // 1. Adding it must not join the two, so its decoder output has to stay unconnected.
  IBaseFilter* otherXbar = nullptr;
  ASSERT_EQ(drivers::CreateAnalogCrossbarFilter(kCx, IID_IBaseFilter, reinterpret_cast<void**>(&otherXbar)), S_OK);
  ASSERT_EQ(graph_->AddFilter(otherXbar, nullptr), S_OK);
  IPin* decoderOut = nullptr;
  ASSERT_EQ(otherXbar->FindPin(L"Video Decoder Out", &decoderOut), S_OK);
  IPin* peer = nullptr;
  EXPECT_EQ(decoderOut->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  Release(peer);
  Release(decoderOut);
  otherXbar->Release();
  for (IBaseFilter* f : {xbar, tuner, audio}) f->Release();
}

// Every device the device layer looks up by an id in a category, on the default
// home (one receiver of each kind): exactly one device has the id in its
// lower-cased display name (and the friendly-name part, when one is asked), it
// is the right kind's and it binds.
TEST(AnalogDeviceIdTest, EachLookupOfTheDeviceLayerFindsItsKindsDevice) {
  // The fixture's hardware has only three kinds, so this test fills a temporary home with the
  // default files. The reload has to follow, since it reads what PopulateHome wrote.
  sarn::test::TempHome home;
  ASSERT_TRUE(win32::PopulateHome(home.Path()));
  drivers::ConfigError err;
  ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
  const GUID kUsbAudio = {0xFBF6F530, 0x07B9, 0x11D2, {0xA7, 0x1E, 0x00, 0x00, 0xF8, 0x00, 0x47, 0x88}};
  using K = drivers::AnalogKind;
  // The ids in a row are alternatives, and one is enough. E0's crossbar row lists three, yet a
  // single device has to answer to them. A null friendlyPart means that the id alone decides.
  struct Case {
    const GUID* category;
    std::vector<const char*> ids;  // any of them
    K kind;
    const wchar_t* friendlyPart;
  } cases[] = {
      {&AM_KSCATEGORY_CROSSBAR, {"{ef81cb4f-885e-462b-872a-84381083ce00}", "{875ddb77-1ef2-4038-9b6d-624c76868200}",
                                 "{9c9c604c-a525-40aa-8c51-f9daed528300}"}, K::E0, nullptr},
      {&AM_KSCATEGORY_TVTUNER, {"{ef81cb4f-885e-462b-872a-84381083ce01}", "{875ddb77-1ef2-4038-9b6d-624c76868201}",
                                "{9c9c604c-a525-40aa-8c51-f9daed528301}"}, K::E1, nullptr},
      {&AM_KSCATEGORY_TVAUDIO, {"{05aa52c8-2f7f-42a8-a5a2-c46ef655e952}", "{4297e173-30a3-4d86-9bc0-b604f3e0e18e}",
                                "{15337452-4410-4320-aa2f-f8050fd3882e}"}, K::Q1, nullptr},
      {&AM_KSCATEGORY_CROSSBAR, {"{669179de-ddf9-49dd-944d-21f1b78f9816}", "{8fd76998-eb5f-49c4-8724-f53aa50f706d}",
                                 "{d0c04ea2-21e9-4007-a531-f0fb398525a9}"}, K::Q2, nullptr},
      {&AM_KSCATEGORY_TVTUNER, {"{669179de-ddf9-49dd-944d-21f1b78f9816}", "{8fd76998-eb5f-49c4-8724-f53aa50f706d}",
                                "{d0c04ea2-21e9-4007-a531-f0fb398525a9}"}, K::Q2, nullptr},
      {&AM_KSCATEGORY_CAPTURE, {"{9767806f-ca1f-4ef7-962f-4ec46b611200}"}, K::E0, nullptr},
      {&AM_KSCATEGORY_CAPTURE, {"{9767806f-ca1f-4ef7-962f-4ec46b611201}"}, K::E1, nullptr},
      {&AM_KSCATEGORY_CAPTURE, {"{f3b951e7-8619-4ff3-91ca-03910e4b"}, K::B1, nullptr},
      {&AM_KSCATEGORY_CAPTURE, {drivers::kPciCard1AudioId}, K::Pci1, nullptr},
      {&AM_KSCATEGORY_CAPTURE, {drivers::kUsbHybridAudioId}, K::UsbHybrid, nullptr},
      {&CLSID_AudioInputDeviceCategory, {"{33d9a762-90c8-11d0-bd43-00a0c911ce86}\\dtv-dvb q41a"}, K::UsbHybrid,
       nullptr},
      {&CLSID_AudioInputDeviceCategory, {drivers::kPciCard2AudioId}, K::Cx, nullptr},
      {&kUsbAudio, {"{a7c7a5b0-5af3-11d1-9ced-00a024bf0407}"}, K::UsbHybrid, L"USB"},
      {&CLSID_VideoInputDeviceCategory, {"{7044f869-596b-4ba0-a29f-84414fd30ec8}"}, K::Q1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ids[0]);
    auto rows = drivers::AnalogDeviceRows(*c.category);
    auto devices = dshow::CategoryDevices(*c.category);
    // The loop below reads both lists with one index, rows for the receiver and devices for the
    // name, so they must have the same length.
    ASSERT_EQ(rows.size(), devices.size());
    int found = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string name = Lower(devices[i].displayName);
      bool has = false;
      for (const char* id : c.ids) has = has || name.find(id) != std::string::npos;
      if (c.friendlyPart) has = has && devices[i].friendlyName.find(c.friendlyPart) != std::wstring::npos;
      if (!has) continue;
      ++found;
      // The value becomes an index for AnalogState::Of in the next line, so a negative one has to
      // end the test here.
      ASSERT_GE(rows[i].receiver, 0);
      EXPECT_EQ(drivers::AnalogState::Of(rows[i].receiver)->Config().kind, c.kind) << name;
      IBaseFilter* f = nullptr;
      EXPECT_EQ(devices[i].bind(IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
      Release(f);
    }
    // 0 means that the lookup would find nothing, and 2 or more that its result would depend on
    // the order of the devices.
    EXPECT_EQ(found, 1);
  }
}

TEST_F(AnalogGraphTest, CaptureGraphBuilderRendersTheCapturePinAndPicturesArrive) {
  AddCapture(kCx);
  IAMTVTuner* tuner = Upstream<IAMTVTuner>(IID_IAMTVTuner);
  ASSERT_NE(tuner, nullptr);
  // Channel 4 is the strongest in the fixture at 90, so the receiver locks and has a picture to
  // deliver.
  ASSERT_EQ(tuner->put_Channel(4, -1, -1), S_OK);
  Release(tuner);

  // A smaller format through the capture pin's stream config, as SetCaptureSize does.
  IAMStreamConfig* config = nullptr;
  // The pin category selects the stream config of the capture pin, as the preview pin has one of
  // its own.
  ASSERT_EQ(builder_->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, capture_, IID_IAMStreamConfig,
                                    reinterpret_cast<void**>(&config)),
            S_OK);
  int count = 0, size = 0;
  ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
  // GetStreamCaps writes a structure of this size into caps, so the sizes must agree before it is
  // called.
  ASSERT_EQ(size, static_cast<int>(sizeof(VIDEO_STREAM_CONFIG_CAPS)));
  AM_MEDIA_TYPE* mt = nullptr;
  VIDEO_STREAM_CONFIG_CAPS caps{};
  ASSERT_EQ(config->GetStreamCaps(0, &mt, reinterpret_cast<BYTE*>(&caps)), S_OK);
  EXPECT_EQ(caps.MaxOutputSize.cx, 720);
  EXPECT_EQ(caps.MaxOutputSize.cy, 576);
  // GetStreamCaps allocated this type, and it is freed here because GetFormat below puts a new one
  // in the same pointer.
  DeleteMediaType(mt);
  ASSERT_EQ(config->GetFormat(&mt), S_OK);
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
  EXPECT_EQ(mt->subtype, MEDIASUBTYPE_YUY2);
  // The unit is 100 ns, so 400000 is 40 ms a frame, or 25 frames a second.
  EXPECT_EQ(vih->AvgTimePerFrame, 400000);
  vih->bmiHeader.biWidth = 352;
  vih->bmiHeader.biHeight = 288;
  // The image size follows from the width and height and has to be set again after them: 352 x 288
  // x 2 = 202752 bytes in YUY2.
  vih->bmiHeader.biSizeImage = DibImageSize(vih->bmiHeader);
  ASSERT_EQ(config->SetFormat(mt), S_OK);
  // Wider than the 720 the capabilities allow, so it must be refused. The 352 x 288 set before has
  // to remain in force, which the size of the recorded frame confirms below.
  vih->bmiHeader.biWidth = 1920;
  EXPECT_EQ(config->SetFormat(mt), VFW_E_INVALIDMEDIATYPE);
  DeleteMediaType(mt);
  Release(config);

  IBaseFilter* sink = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&sink)),
            S_OK);
  ASSERT_EQ(graph_->AddFilter(sink, L"Sink"), S_OK);
  ASSERT_EQ(builder_->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, capture_, nullptr, sink), S_OK);
  IMediaControl* control = nullptr;
  ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  dshow::SinkRecord record;
  // Waits at most 500 times 10 ms, about five seconds, and stops as soon as three samples have
  // arrived. The samples come from the running graph, so their timing is not fixed.
  for (int i = 0; i < 500 && record.samples < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(dshow::GetSinkRecord(sink, &record));
  }
  control->Stop();
  EXPECT_GE(record.samples, 3);
  EXPECT_EQ(record.subtype, MEDIASUBTYPE_YUY2);
  ASSERT_EQ(record.last.size(), 352u * 288 * 2);
  // A locked channel draws its test picture: not a flat black frame.
  bool varied = false;
  // YUY2 keeps luma in the even bytes, and 16 is black there. One other value is enough to show
  // that something was drawn.
  for (size_t i = 0; i < record.last.size() && !varied; i += 2) varied = record.last[i] != 16;
  EXPECT_TRUE(varied);
  Release(control);
  Release(sink);
}

// The preview size changes while the preview runs into the deinterlacer and
// renderer (the graph stopped, as when playback stops): the new size reaches
// the renderer; a size the renderer side refuses leaves the old one.
TEST_F(AnalogGraphTest, PreviewSizeChangesWhileConnectedReachTheRenderer) {
  // CoCreateInstance can only make classes that are already registered, so this comes before the
  // filters are created.
  codecs::RegisterCodecClasses();
  AddCapture(kCx);
  IBaseFilter* deint = nullptr;
  IBaseFilter* vmr = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ClDeInterlace, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&deint)),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_VideoMixingRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&vmr)),
            S_OK);
  ASSERT_EQ(graph_->AddFilter(deint, L"CL DeInterlace"), S_OK);
  ASSERT_EQ(graph_->AddFilter(vmr, nullptr), S_OK);
  // The deinterlacer is passed as the filter in the middle and the renderer as the end, so the
  // preview pin feeds the one and that feeds the other.
  ASSERT_EQ(builder_->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, capture_, deint, vmr), S_OK);
  IAMStreamConfig* config = nullptr;
  ASSERT_EQ(builder_->FindInterface(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, capture_, IID_IAMStreamConfig,
                                    reinterpret_cast<void**>(&config)),
            S_OK);
  IBasicVideo* video = nullptr;
  ASSERT_EQ(vmr->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video)), S_OK);
  IPin* preview = nullptr;
  ASSERT_EQ(capture_->FindPin(drivers::kPreviewPinName, &preview), S_OK);
  // The order of the cases matters. The refused width of 722 must leave 720 x 576 showing, and
  // that is the size the second case set.
  struct Case {
    LONG width, height;
    HRESULT result;
    long shownWidth, shownHeight;
  } cases[] = {{352, 288, S_OK, 352, 288}, {720, 576, S_OK, 720, 576}, {722, 576, VFW_E_INVALIDMEDIATYPE, 720, 576}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    AM_MEDIA_TYPE* mt = nullptr;
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
    vih->bmiHeader.biWidth = c.width;  // only the bitmap size, as callers do
    vih->bmiHeader.biHeight = c.height;
    EXPECT_EQ(config->SetFormat(mt), c.result);
    DeleteMediaType(mt);
    // Reads the type of the live connection, which shows whether the new size reached the pin
    // itself. biSizeImage and rcSource were not set by the test, so the filter has to work them
    // out: 352 x 288 x 2 = 202752 and 720 x 576 x 2 = 829440.
    AM_MEDIA_TYPE connected{};
    ASSERT_EQ(preview->ConnectionMediaType(&connected), S_OK);
    vih = reinterpret_cast<VIDEOINFOHEADER*>(connected.pbFormat);
    EXPECT_EQ(vih->bmiHeader.biWidth, c.shownWidth);
    EXPECT_EQ(vih->bmiHeader.biSizeImage, static_cast<DWORD>(c.shownWidth * c.shownHeight * 2));
    EXPECT_EQ(vih->rcSource.right, c.shownWidth);
    // The structure is a local, so only its format block is freed. The types from GetFormat are
    // allocated whole and go through DeleteMediaType.
    FreeMediaType(connected);
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader.biWidth, c.shownWidth)
        << "the format answered is the one in use";
    DeleteMediaType(mt);
    long w = 0, h = 0;
    // Asks the far end of the chain, so the size must have passed through the deinterlacer as
    // well.
    ASSERT_EQ(video->GetVideoSize(&w, &h), S_OK);
    EXPECT_EQ(w, c.shownWidth);
    EXPECT_EQ(h, c.shownHeight);
  }
  Release(preview);
  Release(video);
  Release(config);
  Release(deint);
  Release(vmr);
}

TEST_F(AnalogGraphTest, AnUnlockedInputGivesBlackFramesAndSilence) {
  AddCapture(kCard);  // a camera on S-video; the crossbar starts on the (missing) tuner
  // The expected size of one sample: 720 x 576 x 2 = 829440 bytes for a picture and 48 x 20 x 4 =
  // 3840 bytes for sound. Frames have to keep coming at full size even without a signal.
  struct Case {
    const GUID* major;
    size_t frameBytes;
  } cases[] = {{&MEDIATYPE_Video, 720u * 576 * 2}, {&MEDIATYPE_Audio, 48u * 20 * 4}};
  for (const auto& k : cases) {
    IBaseFilter* sink = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&sink)),
              S_OK);
    ASSERT_EQ(graph_->AddFilter(sink, nullptr), S_OK);
    ASSERT_EQ(builder_->RenderStream(&PIN_CATEGORY_CAPTURE, k.major, capture_, nullptr, sink), S_OK);
    IMediaControl* control = nullptr;
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    dshow::SinkRecord record;
    for (int i = 0; i < 500 && record.samples < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(dshow::GetSinkRecord(sink, &record));
    }
    control->Stop();
    ASSERT_EQ(record.last.size(), k.frameBytes);
    bool flat = true;
    // A black picture has luma 16, while silence is 0. The loop reads only even offsets, where
    // YUY2 keeps luma, so colour bytes are not compared.
    const BYTE luma = *k.major == MEDIATYPE_Video ? 16 : 0;
    for (size_t i = 0; i < record.last.size(); i += 2) flat = flat && record.last[i] == luma;
    EXPECT_TRUE(flat);
    // Takes the sink and its connection out of the graph, so that the next case runs with its own
    // sink alone.
    graph_->RemoveFilter(sink);
    Release(control);
    Release(sink);
  }
}

// The teletext chain: the VBI pin through the kernel tee into the WST codec.
TEST_F(AnalogGraphTest, VbiPinRendersThroughTheKernelTeeToTheWstCodec) {
  AddCapture(kCx);
  IBaseFilter *tee = nullptr, *codec = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_KernelTee, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&tee)),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_WSTCodec, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&codec)),
            S_OK);
  ASSERT_EQ(graph_->AddFilter(tee, L"Kernel Tee"), S_OK);
  ASSERT_EQ(graph_->AddFilter(codec, L"WST Codec"), S_OK);
  // The tee stands in the middle and the codec at the end. The null media type leaves the VBI
  // category alone to select the pin.
  EXPECT_EQ(builder_->RenderStream(&PIN_CATEGORY_VBI, nullptr, capture_, tee, codec), S_OK);
  EXPECT_EQ(builder_->RenderStream(&PIN_CATEGORY_CC, nullptr, capture_, tee, codec), E_FAIL) << "no such pin";
  IPin* vbi = nullptr;
  ASSERT_EQ(capture_->FindPin(drivers::kVbiPinName, &vbi), S_OK);
  IPin* peer = nullptr;
  // Asks the pin itself for its peer, which shows that the first RenderStream joined this pin and
  // that the failed one did not undo it.
  EXPECT_EQ(vbi->ConnectedTo(&peer), S_OK);
  Release(peer);
  Release(vbi);
  Release(codec);
  Release(tee);
}

// The VBI lines of a channel from the antenna carry its teletext, which the
// WST codec slices and the WST decoder makes into pages; S-video carries none.
TEST_F(AnalogGraphTest, TeletextOfTheTunedChannelReachesTheWstDecoder) {
  AddCapture(kCx);
  IAMTVTuner* tuner = Upstream<IAMTVTuner>(IID_IAMTVTuner);
  ASSERT_NE(tuner, nullptr);
  ASSERT_EQ(tuner->put_Channel(4, AMTUNER_SUBCHAN_DEFAULT, AMTUNER_SUBCHAN_DEFAULT), S_OK);
  IBaseFilter *tee = nullptr, *codec = nullptr, *decoder = nullptr, *sink = nullptr;
  // Each entry holds the address of one of the four pointers, so the loop fills tee, codec,
  // decoder and sink as it goes. All must be in the graph before the RenderStream calls below.
  for (auto [clsid, out, name] : {std::tuple{&CLSID_KernelTee, &tee, L"Kernel Tee"}, {&CLSID_WSTCodec, &codec, L"WST Codec"},
                                  {&CLSID_WSTDecoder, &decoder, L"WST Decoder"}, {&CLSID_NullRenderer, &sink, L"Sink"}}) {
    ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(out)), S_OK);
    ASSERT_EQ(graph_->AddFilter(*out, name), S_OK);
  }
  // The chain is built in three steps, each starting from the filter where the last one ended:
  // capture to codec, codec to decoder, decoder to sink.
  ASSERT_EQ(builder_->RenderStream(&PIN_CATEGORY_VBI, nullptr, capture_, tee, codec), S_OK);
  ASSERT_EQ(builder_->RenderStream(nullptr, nullptr, codec, nullptr, decoder), S_OK);
  ASSERT_EQ(builder_->RenderStream(nullptr, nullptr, decoder, nullptr, sink), S_OK);
  IAMWstDecoder* wst = nullptr;
  ASSERT_EQ(decoder->QueryInterface(IID_IAMWstDecoder, reinterpret_cast<void**>(&wst)), S_OK);
  // The service is switched on and the background chosen before the graph runs, since the pictures
  // checked further down must show both the text and this colour.
  ASSERT_EQ(wst->SetServiceState(AM_WST_STATE_On), S_OK);
  ASSERT_EQ(wst->SetBackgroundColor(0x00102030), S_OK);
  IMediaControl* control = nullptr;
  ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
  ASSERT_EQ(control->Run(), S_OK);

  // Waits for page code with sub-page sub, and answers its row.
  char data[24 * 40];
  // The buffer is 24 rows of 40 characters, so row 1 is bytes 40 to 79. The lambda selects the
  // page, then asks for it up to 500 times with 10 ms pauses until the row has something other
  // than spaces. If nothing comes, the blank row is returned and the caller's comparison fails.
  const auto row = [&](DWORD code, DWORD sub, int r) {
    AM_WST_PAGE page{code, sub, nullptr};
    EXPECT_EQ(wst->SetCurrentPage(page), S_OK);
    std::string text;
    for (int i = 0; i < 500; ++i) {
      // The decoder writes the characters into the buffer given as the third member.
      AM_WST_PAGE got{0, 0, reinterpret_cast<BYTE*>(data)};
      EXPECT_EQ(wst->GetCurrentPage(&got), S_OK);
      text.assign(data + r * 40, 40);
      if (text.find_first_not_of(' ') != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  };
  EXPECT_EQ(row(0x100, 0, 1).substr(0, 20), "  Town One TELETEXT ");
  // Page codes are written as hexadecimal digits, so 0x100 is the page whose header reads P100.
  EXPECT_EQ(row(0x100, 0, 0).substr(0, 16), "P100    Town One");
  // The page is drawn in white over the background into the decoder's pictures.
  size_t white = 0;
  dshow::SinkRecord record;
  for (int i = 0; i < 500 && white == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(dshow::GetSinkRecord(sink, &record));
    // Counts afresh for each record, so the result belongs to the latest picture and not to the
    // sum of several.
    white = 0;
    // A pixel takes four bytes and is white when its three colour bytes are 0xFF. Comparing at + 4
    // with the size keeps the loop inside the data, and an empty record gives 0.
    for (size_t at = 0; at + 4 <= record.last.size(); at += 4)
      white += record.last[at] == 0xFF && record.last[at + 1] == 0xFF && record.last[at + 2] == 0xFF;
  }
  EXPECT_GT(white, 0u);
  ASSERT_GE(record.last.size(), 4u);
  uint32_t corner = 0;  // the bottom row is empty
  std::memcpy(&corner, record.last.data(), 4);
  // The mask drops the fourth byte, which holds no colour. The rest must be the background set
  // above, 0x102030.
  EXPECT_EQ(corner & 0xFFFFFF, 0x102030u);
  // The second argument is the sub-page, and the 2/2 in the text shows that this one was chosen
  // and not its neighbour.
  EXPECT_EQ(row(0x200, 2, 1).substr(0, 12), "  News 2/2  ");
  EXPECT_EQ(row(0x300, 0, 5).substr(0, 17), "  Answer:        ") << "concealed until revealed";
  // Concealed characters are delivered as spaces, so the same 17 columns are read again and must
  // now contain the word.
  ASSERT_EQ(wst->SetAnswerMode(TRUE), S_OK);
  EXPECT_EQ(row(0x300, 0, 5).substr(0, 17), "  Answer:  Sarno ");
  // Teletext magazines run from 1 to 8, so a page in magazine 9 has to be refused.
  AM_WST_PAGE bad{0x900, 0, nullptr};
  EXPECT_EQ(wst->SetCurrentPage(bad), E_INVALIDARG);

  // Another channel's pages replace these.
  ASSERT_EQ(tuner->put_Channel(27, AMTUNER_SUBCHAN_DEFAULT, AMTUNER_SUBCHAN_DEFAULT), S_OK);
  std::string header;
  // The lambda returns as soon as the row has any text, which may still be the header of the old
  // channel. This loop therefore repeats the read until the new name shows up.
  for (int i = 0; i < 500 && header.find("Town Three") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    header = row(0x100, 0, 0);
  }
  EXPECT_EQ(header.substr(0, 18), "P100    Town Three");
  control->Stop();
  Release(control);
  Release(wst);
  for (IBaseFilter* f : {tee, codec, decoder, sink}) Release(f);
  Release(tuner);
}

// FM radio: the capture filter's sound is the tone while a station is tuned, silence between stations.
TEST_F(AnalogGraphTest, FmSoundFollowsTheTunedStation) {
  AddCapture(kCx);
  IAMTVTuner* tuner = Upstream<IAMTVTuner>(IID_IAMTVTuner);
  ASSERT_NE(tuner, nullptr);
  // In this mode put_Channel takes a frequency in Hz, as the cases below use it, and not a channel
  // number.
  ASSERT_EQ(tuner->put_Mode(AMTUNER_MODE_FM_RADIO), S_OK);
  IBaseFilter* sink = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&sink)),
            S_OK);
  ASSERT_EQ(graph_->AddFilter(sink, nullptr), S_OK);
  ASSERT_EQ(builder_->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, capture_, nullptr, sink), S_OK);
  IMediaControl* control = nullptr;
  ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
  // The cases cover a station at default strength, a gap between stations, a station at strength
  // 40 and one at strength 5. The last is on the air in the fixture but too weak to be heard.
  struct Case {
    long hz;
    bool sound;
  } cases[] = {{88600000, true}, {89500000, false}, {91200000, true}, {104000000, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.hz);
    ASSERT_EQ(tuner->put_Channel(k.hz, AMTUNER_SUBCHAN_NO_TUNE, AMTUNER_SUBCHAN_NO_TUNE), S_OK);
    dshow::SinkRecord record;
    ASSERT_TRUE(dshow::GetSinkRecord(sink, &record));
    const LONG before = record.samples;  // the sink counts over every run
    ASSERT_EQ(control->Run(), S_OK);
    // Waiting for two samples more than before makes sure that the last one belongs to this run
    // and not to the station of the previous case.
    for (int i = 0; i < 500 && record.samples < before + 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(dshow::GetSinkRecord(sink, &record));
    }
    control->Stop();
    ASSERT_GE(record.samples, before + 2);
    bool silent = true;
    // A single byte other than 0 makes the sample count as sound.
    for (BYTE b : record.last) silent = silent && b == 0;
    EXPECT_EQ(!silent, k.sound);
  }
  Release(control);
  Release(sink);
  Release(tuner);
}

// The graph code counts output pins: the third is the audio pin, except on RZQ41B, where it is the fourth.
TEST(AnalogPinLayoutTest, OutputPinsByKind) {
  sarn::test::TempHome home;
  // Receiver 0 is the A1 and receiver 1 the RZQ41B, in the order of the sections. The cases below
  // use these indices.
  home.Write("hardware.ini", "[Analog Receiver 1]\nName=A\nKind=A1\n\n[Analog Receiver 2]\nName=R\nKind=RZQ41B\n");
  drivers::ConfigError err;
  ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
  struct Expected {
    const wchar_t* name;
    const GUID* category;
    const GUID* major;
  };
  const Expected common[] = {{L"Capture", &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video},
                             {L"Preview", &PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video}};
  const Expected audio = {L"Audio", &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio};
  const Expected vbi = {L"VBI", &PIN_CATEGORY_VBI, &MEDIATYPE_VBI};
  // The first two outputs are the same for both kinds. Only the third and fourth change places:
  // audio then VBI on receiver 0, VBI then audio on receiver 1.
  struct Case {
    int receiver;
    Expected third, fourth;
  } cases[] = {{0, audio, vbi}, {1, vbi, audio}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.receiver);
    IBaseFilter* f = nullptr;
    ASSERT_EQ(drivers::CreateAnalogCaptureFilter(k.receiver, IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
    const Expected want[] = {common[0], common[1], k.third, k.fourth};
    IEnumPins* e = nullptr;
    ASSERT_EQ(f->EnumPins(&e), S_OK);
    IPin* p = nullptr;
    size_t outputs = 0;
    // Next returns S_FALSE at the end of the list, which ends the loop.
    while (e->Next(1, &p, nullptr) == S_OK) {
      PIN_INFO info{};
      ASSERT_EQ(p->QueryPinInfo(&info), S_OK);
      // QueryPinInfo adds a reference to the filter it reports. Without this release the filter
      // would outlive the test.
      info.pFilter->Release();
      if (info.dir == PINDIR_OUTPUT) {
        // Stops the test at a fifth output pin, before the index runs past the four expected
        // entries.
        ASSERT_LT(outputs, std::size(want));
        // Only output pins move the index, so an input pin may stand anywhere in the order without
        // shifting the expectations.
        const Expected& w = want[outputs++];
        EXPECT_STREQ(info.achName, w.name);
        GUID category = GUID_NULL;
        EXPECT_TRUE(dshow::PinCategory(p, &category));
        EXPECT_EQ(category, *w.category);
        IEnumMediaTypes* types = nullptr;
        ASSERT_EQ(p->EnumMediaTypes(&types), S_OK);
        AM_MEDIA_TYPE* mt = nullptr;
        // Only the first type the pin offers is compared, which is enough to tell picture, sound
        // and VBI apart.
        ASSERT_EQ(types->Next(1, &mt, nullptr), S_OK);
        EXPECT_EQ(mt->majortype, *w.major);
        DeleteMediaType(mt);
        types->Release();
      } else {
        EXPECT_STREQ(info.achName, drivers::kCaptureVideoInName);
      }
      p->Release();
    }
    e->Release();
    // Catches a filter with too few outputs, since the check inside the loop only sees too many.
    EXPECT_EQ(outputs, std::size(want));
    f->Release();
  }
}

// A sound card's wave-in device records what its line input is fed: the receiver cabled to it.
TEST_F(AnalogGraphTest, SoundCardsWaveInCarriesTheSoundOfTheReceiverOnItsLineIn) {
  // The devices are expected in the order of the sound card sections, so index 0 is Test Card and
  // index 1 is Quiet Card. Further devices after these two are allowed.
  auto devices = dshow::CategoryDevices(CLSID_AudioInputDeviceCategory);
  ASSERT_GE(devices.size(), 2u);
  EXPECT_EQ(devices[0].friendlyName, L"Test Card");
  EXPECT_EQ(devices[1].friendlyName, L"Quiet Card");
  IAMTVTuner* tuner = nullptr;
  // The tuner comes straight from its factory and is released without joining the graph. The
  // channel has to stay with the receiver, or the first case below would hear nothing.
  ASSERT_EQ(drivers::CreateAnalogTunerFilter(kCx, IID_IAMTVTuner, reinterpret_cast<void**>(&tuner)), S_OK);
  ASSERT_EQ(tuner->put_Channel(4, -1, -1), S_OK);
  Release(tuner);
  // The CX receiver names Test Card as its LineIn, so device 0 carries the sound of channel 4. No
  // receiver names Quiet Card, so device 1 must be silent.
  struct Case {
    size_t device;
    bool sound;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.device);
    IBaseFilter* capture = nullptr;
    ASSERT_EQ(devices[k.device].bind(IID_IBaseFilter, reinterpret_cast<void**>(&capture)), S_OK);
    ASSERT_EQ(graph_->AddFilter(capture, nullptr), S_OK);
    IBaseFilter* sink = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&sink)),
              S_OK);
    ASSERT_EQ(graph_->AddFilter(sink, nullptr), S_OK);
    // No pin category is given, so the media type alone selects the output of the sound card.
    ASSERT_EQ(builder_->RenderStream(nullptr, &MEDIATYPE_Audio, capture, nullptr, sink), S_OK);
    IMediaControl* control = nullptr;
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    // The sink is new in each pass and its count starts at 0, so no earlier count has to be taken
    // off.
    dshow::SinkRecord record;
    for (int i = 0; i < 500 && record.samples < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(dshow::GetSinkRecord(sink, &record));
    }
    control->Stop();
    ASSERT_FALSE(record.last.empty());
    bool silent = true;
    for (BYTE b : record.last) silent = silent && b == 0;
    EXPECT_EQ(!silent, k.sound);
    // Both filters leave the graph, so that the next pass runs only its own device.
    graph_->RemoveFilter(sink);
    graph_->RemoveFilter(capture);
    Release(control);
    Release(sink);
    Release(capture);
  }
}

}  // namespace
