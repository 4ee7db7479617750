/*
 * Records a synthetic picture and tone through DirectShow graphs made of two families of encoder,
 * multiplexer and writer filters, then checks the files that come out. Record does the shared
 * work: it creates a chain by CLSID, sets the encoders, connects the pins, names the file, runs to
 * the end and reads the file back. SetUp has to register the filter classes before a test can
 * create one. The remaining tests build smaller setups to see which interfaces a filter offers,
 * which values it refuses and how the deinterlacer treats two fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "codec_fixture.h"
#include "codecs/decoders.h"
#include "codecs/encoders.h"
#include "codecs/kxdec.h"
#include "dshow/stdfilters.h"
#include "sarn/temp_home.h"
#include "win32/registry.h"
#include "sarn/run_command.h"

using namespace codectest;

namespace {

// At 25 frames of 40 ms both streams last one second. kW / 2 = 160 is even, so the colour edge
// falls between two YUY2 pixel pairs and no pair has to mix red and blue chroma.
constexpr int kW = 320, kH = 240, kFrames = 25;
// YUV of the two halves of the picture: red on the left, blue on the right.
constexpr BYTE kRedYuv[3] = {81, 90, 240}, kBlueYuv[3] = {41, 240, 110};

// Packs two pixels into four bytes in the order Y, U, Y, V, because YUY2 shares one chroma pair
// between horizontal neighbours. That is why x steps by 2 while the offset still counts 2 bytes a
// pixel: x = 160 on row 0 starts at byte 320 and is the first blue pair.
Bytes Yuy2Picture() {
  Bytes p(static_cast<size_t>(kW) * kH * 2);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; x += 2) {
      const BYTE* c = x < kW / 2 ? kRedYuv : kBlueYuv;
      BYTE* d = p.data() + (static_cast<size_t>(y) * kW + x) * 2;
      d[0] = c[0], d[1] = c[1], d[2] = c[0], d[3] = c[2];
    }
  return p;
}

// Times are in DirectShow's 100 ns units, so 400000 is 40 ms and the last frame starts at 24 *
// 400000 = 0.96 s.
std::vector<Sample> VideoSamples() {
  std::vector<Sample> out;
  for (int i = 0; i < kFrames; ++i) out.push_back({Yuy2Picture(), i * 400000LL});
  return out;
}

// One second of a 1 kHz stereo tone in 40 ms pieces.
std::vector<Sample> AudioSamples() {
  std::vector<Sample> out;
  int64_t t = 0;
  for (int i = 0; i < kFrames; ++i) {
    Bytes b(1920 * 4);
    // t runs on across the pieces while s restarts, so the sine has no phase jump at a piece
    // border. A piece is 1920 / 48000 s = 40 ms, which matches the video frame spacing.
    for (int s = 0; s < 1920; ++s, ++t) {
      const auto v = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(t) / 48000));
      // The same value goes to both channels: a stereo frame is 4 bytes, left at s * 4 and right 2
      // bytes later.
      std::memcpy(b.data() + s * 4, &v, 2);
      std::memcpy(b.data() + s * 4 + 2, &v, 2);
    }
    out.push_back({b, i * 400000LL});
  }
  return out;
}

// Returns ffprobe's answer as key=value lines without section marks, which the tests search for
// text such as "codec_name=mp2". Error output is merged in, so a failed probe explains itself in
// the assertion message.
std::string Probe(const std::string& file) {
  return sarn::test::RunCommand("ffprobe -v error -show_entries format=format_name:stream=codec_name,width,height,sample_rate -of "
             "default=nw=1 '" + file + "' 2>&1");
}

class EncoderTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Comes last because the tests create their filters by CLSID through COM, which needs both COM
    // started and the classes registered.
    codecs::RegisterCodecClasses();
  }
  void TearDown() override { CoUninitialize(); }

  // Selects what Record builds. bitRate has to stay 0 when ns is set with video, since Record
  // applies it through IClVideoEncConfig and the NS video encoder does not offer that interface.
  // Without video it has no effect.
  struct Chain {
    bool ns = false;
    bool video = true;
    LONG bitRate = 0;  // 0: leave the encoder's default
  };

  // Builds the chain of one encoder set to a writer, runs it to the end and
  // answers the file; *used gets the video encoder's settings.
  Bytes Record(const Chain& c, const std::string& name, codecs::EncoderSettings* used = nullptr) {
    // Record returns a value, so it can use EXPECT but not the ASSERT macros, which need a void
    // function. A failed check is therefore reported and the building goes on.
    Graph g;
    auto* src = new PlaySource;
    IPin* vout = c.video ? src->AddStream(Yuy2Type(kW, kH), VideoSamples()) : nullptr;
    IPin* aout = src->AddStream(PcmType(48000, 2), AudioSamples());
    g.Add(src, L"Source");
    IBaseFilter* venc = c.video ? g.Add(c.ns ? CLSID_NsVideoEnc : CLSID_ClVideoEnc, L"Video Enc") : nullptr;
    IBaseFilter* aenc = g.Add(c.ns ? CLSID_NsAudioEnc : CLSID_ClAudioEnc, L"Audio Enc");
    // The device layer's chains: the NS set records audio alone without a multiplexer,
    // and each set has its own writer class.
    const bool withMux = !c.ns || c.video;
    IBaseFilter* mux = withMux ? g.Add(c.ns ? CLSID_NsMux : CLSID_ClMux, L"Mux") : nullptr;
    IBaseFilter* frame = c.ns ? g.Add(CLSID_NsAvFrame, L"NS AV Frame") : nullptr;
    IBaseFilter* writer = g.Add(c.ns ? CLSID_FileDump : CLSID_ClFileWriter, L"Writer");
    // A null mux is accepted just for the NS audio chain, and a null video encoder or frame filter
    // just where the chain has none.
    EXPECT_TRUE(aenc && (mux || !withMux) && writer && (!c.video || venc) && (!c.ns || frame));
    if (c.bitRate && venc) {
      IClVideoEncConfig* cfg = nullptr;
      EXPECT_EQ(venc->QueryInterface(IID_IClVideoEncConfig, reinterpret_cast<void**>(&cfg)), S_OK);
      if (cfg) {
        EXPECT_EQ(cfg->SetRateMode(4), S_OK);
        EXPECT_EQ(cfg->SetBitRate(c.bitRate), S_OK);
        // The peak rate is passed divided by 1000, unlike the rate above: 4000000 becomes the pair
        // 4000, 1000.
        EXPECT_EQ(cfg->SetPeakBitRate(c.bitRate / 1000, 1000), S_OK);
        cfg->Release();
      }
    }
    if (c.ns && venc) {  // what the device layer sets on this set
      INsVideoEncConfig* cfg = nullptr;
      INsVideoEncRate* rate = nullptr;
      EXPECT_EQ(venc->QueryInterface(IID_INsVideoEncConfig, reinterpret_cast<void**>(&cfg)), S_OK);
      EXPECT_EQ(venc->QueryInterface(IID_INsVideoEncRate, reinterpret_cast<void**>(&rate)), S_OK);
      // Both interfaces are needed for the settings, but the releases stand outside this block so
      // that one obtained without the other is still given back.
      if (cfg && rate) {
        EXPECT_EQ(cfg->SetQuantiser(14), S_OK);
        EXPECT_EQ(cfg->SetGopLength(8), S_OK);
        EXPECT_EQ(cfg->SetClosedGop(1), S_OK);
        EXPECT_EQ(rate->SetBitRateMbit(6), S_OK);
        EXPECT_EQ(rate->SetSearchRange(4), S_OK);
      }
      if (cfg) cfg->Release();
      if (rate) rate->Release();
    }
    // ConnectDirect inserts no converter between the pins, so a chain whose neighbours cannot
    // agree on a format fails here. The null media type leaves the choice of format to the two
    // pins.
    auto connect = [&](IPin* a, IPin* b) { EXPECT_EQ(g.graph->ConnectDirect(a, b, nullptr), S_OK); };
    if (c.video) connect(vout, PinNamed(venc, L"Video In"));
    connect(aout, PinNamed(aenc, L"Audio In"));
    if (c.ns) {
      connect(PinNamed(aenc, L"Audio Out"), PinNamed(frame, L"Audio In"));
      // Without a multiplexer the frame filter's audio output goes straight into the writer's
      // single input. With video there is a multiplexer in either set, so the video branch below
      // can use mux unchecked.
      connect(PinNamed(frame, L"Audio Out"), PinNamed(mux ? mux : writer, mux ? L"Audio In" : L"Input"));
      if (c.video) {
        connect(PinNamed(venc, L"Video Out"), PinNamed(frame, L"Video In"));
        connect(PinNamed(frame, L"Video Out"), PinNamed(mux, L"Video In"));
      }
      if (mux) connect(PinNamed(mux, L"Mux Out"), PinNamed(writer, L"Input"));
    } else {
      connect(PinNamed(aenc, L"Audio Out"), PinNamed(mux, L"Audio In"));
      if (c.video) connect(PinNamed(venc, L"Video Out"), PinNamed(mux, L"Video In"));
      connect(PinNamed(mux, L"Output"), PinNamed(writer, L"Input"));
    }
    IFileSinkFilter* sink = nullptr;
    EXPECT_EQ(writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink)), S_OK);
    // Widening char by char is right for the plain ASCII names used here. The root of C: stands
    // for the test home: what is written as C:\a.mpg is read back below as a.mpg. The name must be
    // set before Run, as the CL writer refuses to start without one.
    const std::wstring path = L"C:\\" + std::wstring(name.begin(), name.end());
    EXPECT_EQ(sink->SetFileName(path.c_str(), nullptr), S_OK);
    sink->Release();
    const HRESULT run = g.control->Run();
    EXPECT_EQ(run, S_OK);
    // Waiting for the end of a graph that never started would be pointless; the empty result then
    // fails the size check in ExpectProgramStream.
    if (FAILED(run)) return {};
    LONG code = 0;
    // Waits at most 30 seconds. The event code is checked as well, because a graph can also finish
    // with an error or a user abort.
    EXPECT_EQ(g.events->WaitForCompletion(30000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    g.control->Stop();
    // Read after the run, so that results such as usedBitRate and unitsOut describe this
    // recording, and while g still holds the encoder.
    if (used && venc) codecs::GetEncoderSettings(venc, used);
    const std::string bytes = home_.Read(name);
    return Bytes(bytes.begin(), bytes.end());
  }
};

// Looks for the MPEG pack start code at the front and the program end code in the last four bytes.
// The size check comes first since both comparisons need enough bytes; when it fails it leaves
// this helper but not the calling test.
void ExpectProgramStream(const Bytes& b) {
  ASSERT_GT(b.size(), 1000u);
  const Bytes pack = {0x00, 0x00, 0x01, 0xBA}, end = {0x00, 0x00, 0x01, 0xB9};
  EXPECT_TRUE(std::equal(pack.begin(), pack.end(), b.begin()));
  EXPECT_TRUE(std::equal(end.begin(), end.end(), b.end() - 4));
}

TEST_F(EncoderTest, RecordingOfEachSetIsAProgramStreamWithThePicture) {
  for (bool ns : {false, true}) {
    SCOPED_TRACE(ns ? "NS set" : "CL set");
    const std::string name = ns ? "ns.mpg" : "cl.mpg";
    // The rate is 0 for the NS set, which takes its rate from the fixed values in Record; the CL
    // set gets 4 Mbit/s.
    Bytes file = Record({ns, true, ns ? 0 : 4000000}, name);
    ExpectProgramStream(file);
    BYTE* bmp = nullptr;
    int length = 0, w = 0, h = 0;
    ASSERT_EQ(Dec_I_FrameToBuf(file.data(), static_cast<int>(file.size()), &bmp, &length, &w, &h), 1);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    // 320 * 3 = 960 is already a multiple of 4, so these BMP rows carry no padding.
    const int row = kW * 3;
    // Skips the 54 header bytes and samples the middle of each half: pixel 80 of row 120 is at 54
    // + 115200 + 240 = 115494, pixel 240 at 115974. The picture looks the same on every row, so
    // the bottom-up row order does not matter. Bytes run blue, green, red.
    const BYTE* left = bmp + 54 + row * (kH / 2) + 3 * (kW / 4);
    const BYTE* right = bmp + 54 + row * (kH / 2) + 3 * (3 * kW / 4);
    EXPECT_GT(left[2], 200);  // red
    EXPECT_LT(left[0], 60);
    EXPECT_GT(right[0], 200);  // blue
    EXPECT_LT(right[2], 60);
    // bmp points into the decoder's buffer, so left and right must not be read after this.
    Free_Buf();
    ASSERT_TRUE(sarn::test::ToolInstalled("ffprobe"));
    const std::string probe = Probe(home_.File(name));
    EXPECT_NE(probe.find("format_name=mpeg"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=mpeg2video"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=320"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=mp2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=48000"), std::string::npos) << probe;
  }
}

TEST_F(EncoderTest, SameInputGivesTheSameFileAndTheBitRateIsUsed) {
  codecs::EncoderSettings a, b;
  Bytes first = Record({false, true, 2000000}, "a.mpg", &a);
  Bytes second = Record({false, true, 2000000}, "b.mpg", &b);
  // Compares whole files, so anything that varies between runs, such as a clock time or random id
  // in a header, would break this test.
  EXPECT_EQ(first, second);
  EXPECT_EQ(a.usedBitRate, 2000000);
  // One encoded unit is expected for each of the 25 input frames, so a frame dropped or held back
  // at the end of the stream shows up here.
  EXPECT_EQ(a.unitsOut, kFrames);
  Record({false, true, 8000000}, "c.mpg", &b);
  EXPECT_EQ(b.usedBitRate, 8000000);
}

TEST_F(EncoderTest, AudioOnlyRecordingHasOneStream) {
  Bytes file = Record({false, false, 0}, "fm.mpg");
  ExpectProgramStream(file);
  // The NS set's audio-only chain writes the A/V frame filter's audio as it comes.
  Bytes audio = Record({true, false, 0}, "fm-ns.mpa");
  ASSERT_GT(audio.size(), 1000u);
  EXPECT_EQ(audio[0], 0xFF);
  // An MPEG audio header opens with 11 set bits: all of the first byte and the top three of the
  // second. A second byte of 0xFD passes, as 0xFD & 0xE0 is 0xE0.
  EXPECT_EQ(audio[1] & 0xE0, 0xE0) << "an MPEG audio frame header first";
  ASSERT_TRUE(sarn::test::ToolInstalled("ffprobe"));
  for (const char* name : {"fm.mpg", "fm-ns.mpa"}) {
    const std::string probe = Probe(home_.File(name));
    EXPECT_NE(probe.find("codec_name=mp2"), std::string::npos) << name << probe;
    // The audio codec's name alone would not rule out a picture stream next to it, hence this
    // opposite check.
    EXPECT_EQ(probe.find("mpeg2video"), std::string::npos) << name << probe;
  }
}

// Pairs a filter class with an interface and says whether QueryInterface must grant it. The
// refusals matter as much as the grants: they keep the settings of one set from being taken for
// those of the other.
TEST_F(EncoderTest, SettingsInterfacesOfEachSet) {
  struct Case {
    const CLSID* clsid;
    const IID* iid;
    bool offered;
  };
  const Case cases[] = {
      {&CLSID_NsVideoEnc, &IID_INsVideoEncConfig, true},   {&CLSID_NsVideoEnc, &IID_INsVideoEncRate, true},
      {&CLSID_NsVideoEnc, &IID_IClVideoEncConfig, false},  {&CLSID_ClVideoEnc, &IID_IClVideoEncConfig, true},
      {&CLSID_ClVideoEnc, &IID_INsVideoEncConfig, false},  {&CLSID_ClAudioEnc, &IID_IClAudioEncConfig, true},
      {&CLSID_NsAudioEnc, &IID_IClAudioEncConfig, false},  {&CLSID_NsMux, &IID_INsMuxConfig, true},
      {&CLSID_ClMux, &IID_IClMuxConfig, true},             {&CLSID_ClMux, &IID_INsMuxConfig, false},
      {&CLSID_NsDeInterlace, &IID_INsDeinterlaceConfig, true}, {&CLSID_ClDeInterlace, &IID_INsDeinterlaceConfig, false},
      {&CLSID_ClFileWriter, &IID_IFileSinkFilter, true},   {&CLSID_NsAvFrame, &IID_IFileSinkFilter, false},
  };
  for (const auto& c : cases) {
    IBaseFilter* f = nullptr;
    ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&f)),
              S_OK);
    IUnknown* i = nullptr;
    EXPECT_EQ(f->QueryInterface(*c.iid, reinterpret_cast<void**>(&i)) == S_OK, c.offered)
        << com::GuidToString(*c.clsid) << " " << com::GuidToString(*c.iid);
    // i stays null for a refused interface, so there is a reference to release just when the query
    // succeeded.
    if (i) i->Release();
    f->Release();
  }
}

// Checks values through the setters' results and again through GetEncoderSettings, which shows
// that a refused value leaves the accepted one in place: quantiser 14 survives the attempt with 0,
// and 6 Mbit survives 40.
TEST_F(EncoderTest, SettingsAreKeptAndOutOfRangeValuesRefused) {
  IBaseFilter* ns = nullptr;
  IBaseFilter* cl = nullptr;
  IBaseFilter* aenc = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_NsVideoEnc, nullptr, 1, IID_IBaseFilter, reinterpret_cast<void**>(&ns)), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_ClVideoEnc, nullptr, 1, IID_IBaseFilter, reinterpret_cast<void**>(&cl)), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_ClAudioEnc, nullptr, 1, IID_IBaseFilter, reinterpret_cast<void**>(&aenc)), S_OK);
  INsVideoEncConfig* nc = nullptr;
  INsVideoEncRate* nr = nullptr;
  IClVideoEncConfig* cc = nullptr;
  IClAudioEncConfig* ac = nullptr;
  ns->QueryInterface(IID_INsVideoEncConfig, reinterpret_cast<void**>(&nc));
  ns->QueryInterface(IID_INsVideoEncRate, reinterpret_cast<void**>(&nr));
  cl->QueryInterface(IID_IClVideoEncConfig, reinterpret_cast<void**>(&cc));
  aenc->QueryInterface(IID_IClAudioEncConfig, reinterpret_cast<void**>(&ac));
  // The query results above are not looked at; this check stands for them and guards the calls
  // below.
  ASSERT_TRUE(nc && nr && cc && ac);
  EXPECT_EQ(nc->SetQuantiser(14), S_OK);
  EXPECT_EQ(nc->SetGopLength(8), S_OK);
  EXPECT_EQ(nc->SetQuantiser(0), E_INVALIDARG);
  EXPECT_EQ(nr->SetBitRateMbit(6), S_OK);
  EXPECT_EQ(nr->SetBitRateMbit(40), E_INVALIDARG);
  EXPECT_EQ(cc->SetBitRate(0), E_INVALIDARG);
  EXPECT_EQ(cc->SetBitRate(5000000), S_OK);
  EXPECT_EQ(cc->Slot3(), E_NOTIMPL);
  // SetConfig takes a bare pointer without a length, so the array has to supply the whole block.
  // Entries 6 and 9, 1024 and 18, are the ones read back below.
  const LONG block[13] = {2, 2, 2, 1, 1, 0, 1024, 0, 2, 18, 0, 0, 0};
  EXPECT_EQ(ac->SetConfig(block), S_OK);
  EXPECT_EQ(ac->SetConfig(nullptr), E_POINTER);
  // One structure is reused for three filters, so the expectations for a filter must follow its
  // own call before the next one refills it.
  codecs::EncoderSettings s;
  ASSERT_TRUE(codecs::GetEncoderSettings(ns, &s));
  EXPECT_EQ(s.quantiser, 14);
  EXPECT_EQ(s.gopLength, 8);
  EXPECT_EQ(s.bitRateMbit, 6);
  ASSERT_TRUE(codecs::GetEncoderSettings(cl, &s));
  EXPECT_EQ(s.bitRate, 5000000);
  ASSERT_TRUE(codecs::GetEncoderSettings(aenc, &s));
  EXPECT_EQ(s.audioBlock[9], 18);
  EXPECT_EQ(s.audioBlock[6], 1024);
  nc->Release();
  nr->Release();
  cc->Release();
  ac->Release();
  ns->Release();
  cl->Release();
  aenc->Release();
}

TEST_F(EncoderTest, WriterWithoutAFileNameDoesNotStart) {
  Graph g;
  auto* src = new PlaySource;
  IPin* aout = src->AddStream(PcmType(48000, 2), AudioSamples());
  g.Add(src, L"Source");
  IBaseFilter* aenc = g.Add(CLSID_ClAudioEnc, L"Audio Enc");
  IBaseFilter* mux = g.Add(CLSID_ClMux, L"Mux");
  IBaseFilter* writer = g.Add(CLSID_ClFileWriter, L"Writer");
  ASSERT_EQ(g.graph->ConnectDirect(aout, PinNamed(aenc, L"In"), nullptr), S_OK);
  ASSERT_EQ(g.graph->ConnectDirect(PinNamed(aenc, L"Out"), PinNamed(mux, L"Audio In"), nullptr), S_OK);
  ASSERT_EQ(g.graph->ConnectDirect(PinNamed(mux, L"Output"), PinNamed(writer, L"Input"), nullptr), S_OK);
  // The chain is the CL audio-only one from Record, fully connected, so the missing file name is
  // what makes Run fail.
  EXPECT_TRUE(FAILED(g.control->Run()));
  IFileSinkFilter* sink = nullptr;
  ASSERT_EQ(writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink)), S_OK);
  LPOLESTR name = nullptr;
  // Before a name is set the call fails. Afterwards it hands out a string that the caller owns and
  // returns with CoTaskMemFree.
  EXPECT_EQ(sink->GetCurFile(&name, nullptr), E_FAIL);
  sink->SetFileName(L"C:\\x.mpg", nullptr);
  ASSERT_EQ(sink->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(std::wstring(name), L"C:\\x.mpg");
  CoTaskMemFree(name);
  sink->Release();
}

TEST_F(EncoderTest, DeinterlacerBlendsTheFieldsUnlessSetToPassThrough) {
  for (LONG mode : {1, 0}) {
    Graph g;
    Bytes lines(static_cast<size_t>(kW) * kH * 2);
    // Even rows are filled with 40 and odd rows with 200, luma and chroma alike, so the two fields
    // differ as much in every byte and any byte can be checked.
    for (int y = 0; y < kH; ++y) std::memset(lines.data() + static_cast<size_t>(y) * kW * 2, y % 2 ? 200 : 40, kW * 2);
    auto* src = new PlaySource;
    IPin* out = src->AddStream(Yuy2Type(kW, kH), {{lines, 0}});
    g.Add(src, L"Source");
    IBaseFilter* di = g.Add(CLSID_NsDeInterlace, L"NS DeInterlace");
    INsDeinterlaceConfig* cfg = nullptr;
    ASSERT_EQ(di->QueryInterface(IID_INsDeinterlaceConfig, reinterpret_cast<void**>(&cfg)), S_OK);
    EXPECT_EQ(cfg->SetMode(mode), S_OK);
    // The refused mode 5 must not disturb the mode just set, as the pixel checks at the end still
    // expect that one.
    EXPECT_EQ(cfg->SetMode(5), E_INVALIDARG);
    cfg->Release();
    auto* sink = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_YUY2);
    g.Add(sink, L"Sink");
    ASSERT_EQ(g.graph->ConnectDirect(out, PinNamed(di, L"Video In"), nullptr), S_OK);
    ASSERT_EQ(g.graph->ConnectDirect(PinNamed(di, L"Video Out"), PinNamed(sink, L"In"), nullptr), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // The received samples are read after the end of the stream has arrived, so the count of one
    // is final.
    ASSERT_TRUE(sink->WaitForEnd(10000));
    auto got = sink->Received();
    ASSERT_EQ(got.size(), 1u);
    const size_t row = static_cast<size_t>(kW) * 2;
    // Blending gives (40 + 200) / 2 = 120 on both rows. Passed through, row 0 keeps 40 and row 5,
    // an odd one, keeps 200.
    EXPECT_EQ(got[0][0], mode ? 120 : 40);
    EXPECT_EQ(got[0][row * 5], mode ? 120 : 200);
  }
}

}  // namespace
