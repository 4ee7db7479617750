/*
 * Plays encoded pictures and sound through DirectShow filter graphs and checks what the five kinds
 * of decoder filters deliver and which interfaces they offer. The typical path is PlaySource to a
 * decoder to a KeepSink: a test builds a Graph, connects the pins through Render or the Play
 * helper, runs it, waits for the end of the stream and then compares what the sink kept. The
 * DecoderTest fixture registers the filters before each test body, while CodecStartTest leaves
 * that out on purpose to look at the state at program start. The encoded test pictures are cached
 * once per encoder for the whole process. Decoder settings are made before the graph runs, so that
 * the last picture received shows their effect.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "codec_fixture.h"
#include "bda/ks.h"
#include "codecs/builtins.h"
#include "codecs/decoders.h"
#include "com/guid.h"
#include "dshow/setup.h"
#include "sarn/temp_home.h"
#include "dshow/cprop.h"
#include "win32/dialog.h"
#include "win32/memory.h"
#include "win32/window.h"
#include "win32/registry.h"

using namespace codectest;

namespace {

// Both sizes are multiples of 16, and so is the colour edge at x = 48, so the edge falls on a
// macroblock border and coding does not blur it within a block. One RGB32 picture takes 96 * 64 *
// 4 = 24576 bytes.
constexpr int kW = 96, kH = 64;
// The two colours mirror each other in red and blue and share their green, so a decoder that swaps
// red and blue, or left and right, misses by 160 and fails the comparison.
const fixture::Rgb kLeft = {200, 40, 40}, kRight = {40, 40, 200};

// Encodes on the first request for an encoder name and hands out the same vector afterwards. The
// reference stays valid for the rest of the process, because the map is static and its nodes do
// not move. An empty result is cached too, so callers that depend on an encoder check for empty.
const std::vector<Bytes>& Pictures(const char* encoder) {
  static std::map<std::string, std::vector<Bytes>> cache;
  auto it = cache.find(encoder);
  if (it == cache.end())
    it = cache.emplace(encoder, fixture::Encode(encoder, kW, kH, 6, 3, [](int, int x, int) {
                         // The colour depends on x alone: columns 0 to 47 are left, 48 to 95
                         // right. All pictures look the same, which lets the tests judge by the
                         // last one without knowing its number.
                         return x < kW / 2 ? kLeft : kRight;
                       })).first;
  return it->second;
}

// Colour of pixel (x, y), counted from the top, of a bottom-up 32-bit picture.
fixture::Rgb PixelOf(const BYTE* rows, int w, int h, int x, int y) {
  // Row y from the top is stored as row h - 1 - y. For the 96 x 64 picture, (24, 32) lies in
  // stored row 31, at byte (31 * 96 + 24) * 4 = 12000.
  const BYTE* p = rows + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
  // The bytes of a pixel lie in the order blue, green, red, unused, so they are turned round here.
  return {p[2], p[1], p[0]};
}

// The margin of 24 absorbs the losses of lossy coding and of the conversion to YUV and back, yet
// is far below the 160 that separate the two colours in red and blue.
void ExpectNear(const fixture::Rgb& got, const fixture::Rgb& want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 24) << what;
  EXPECT_NEAR(got.g, want.g, 24) << what;
  EXPECT_NEAR(got.b, want.b, 24) << what;
}

// Looks at the middle row, a quarter and three quarters across, well away from the colour edge. As
// the positions follow w and h, the same check serves a scaled picture: at 720 x 576 it reads x =
// 180 and x = 540 in row 288.
void ExpectTestPicture(const BYTE* rows, int w, int h, const std::string& what) {
  ExpectNear(PixelOf(rows, w, h, w / 4, h / 2), kLeft, what + " left");
  ExpectNear(PixelOf(rows, w, h, 3 * w / 4, h / 2), kRight, what + " right");
}

// Class ids are held by pointer so that a missing H.264 decoder can be null. Code that goes
// through the sets must test h264 before using it; video and audio are filled in for each set.
struct DecoderSet {
  int kind;
  const CLSID* video;
  const CLSID* h264;  // null when the set has none
  const CLSID* audio;
};
const DecoderSet kSets[] = {
    {1, &CLSID_DecoderKind1Video, nullptr, &CLSID_DecoderKind1Audio},
    {2, &CLSID_DecoderKind2Video, &CLSID_DecoderKind2H264, &CLSID_DecoderKind2Audio},
    {3, &CLSID_DecoderKind3Video, nullptr, &CLSID_DecoderKind3Audio},
    {4, &CLSID_DecoderKind4Video, nullptr, &CLSID_DecoderKind4Audio},
    {5, &CLSID_DecoderKind5Video, &CLSID_DecoderKind5H264, &CLSID_DecoderKind5Audio},
};

// Gives each test registered filters and an initialized COM, which the graph and the direct
// CoCreateInstance calls need.
class DecoderTest : public sarn::test::HomeTest {
 protected:
  // The registry is reloaded before the filters are registered, so that the registration goes into
  // the reloaded state. An ASSERT that fails here keeps the test body from running.
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_EQ(codecs::RegisterCodecFilters(), S_OK);
  }
  // Runs after the test body has returned, so the Graph objects local to it have already let go of
  // their filters when COM is shut down.
  void TearDown() override { CoUninitialize(); }

  // A source with an MPEG-2 video pin and an MPEG audio pin.
  PlaySource* Source(Graph& g, IPin** video, IPin** audio, std::vector<Bytes> sound = {}) {
    // Both pins exist before the source joins the graph. The steps are in units of 100 ns: 400000
    // is 40 ms for a picture, and 240000 is the 24 ms that 1152 samples of one MPEG audio frame
    // last at 48 kHz.
    auto* src = new PlaySource;
    *video = src->AddStream(Mpeg2VideoType(kW, kH), Timed(Pictures("mpeg2video"), 400000));
    // Callers that pass no sound get eight frames. Without an mp2 encoder the vector stays empty
    // and the audio pin delivers nothing but its end of stream.
    if (sound.empty()) sound = EncodeAudio("mp2", 48000, 8);
    *audio = src->AddStream(MpegAudioType(48000, 2), Timed(sound, 240000));
    g.Add(src, L"Source");
    return src;
  }
};

// Each set gets a graph of its own with its decoders already in it. Intelligent connect tries
// filters in the graph before registered ones, so Render has to end up at exactly these decoders,
// which the PeerFilter checks confirm.
TEST_F(DecoderTest, EachSetDecodesTheSplitterPinsThroughIntelligentConnect) {
  ASSERT_FALSE(Pictures("mpeg2video").empty());
  for (const auto& set : kSets) {
    SCOPED_TRACE("decoder kind " + std::to_string(set.kind));
    Graph g;
    IPin *video = nullptr, *audio = nullptr;
    Source(g, &video, &audio);
    IBaseFilter* vdec = g.Add(*set.video, L"Video Decoder");
    IBaseFilter* adec = g.Add(*set.audio, L"Audio Decoder");
    // The H.264 decoder of sets 2 and 5 is there as a decoy: Render must pass it over for an
    // MPEG-2 pin, so its input has to be unconnected further down.
    IBaseFilter* hdec = set.h264 ? g.Add(*set.h264, L"H.264 Decoder") : nullptr;
    ASSERT_TRUE(vdec && adec);
    auto* vsink = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
    auto* asink = new KeepSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
    g.Add(vsink, L"Video Sink");
    g.Add(asink, L"Audio Sink");

    ASSERT_EQ(g.graph->Render(video), S_OK);
    ASSERT_EQ(g.graph->Render(audio), S_OK);
    EXPECT_EQ(PeerFilter(video), vdec);
    EXPECT_EQ(PeerFilter(audio), adec);
    if (hdec) {
      EXPECT_EQ(PeerFilter(PinNamed(hdec, L"Video In")), nullptr);
    }

    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_TRUE(vsink->WaitForEnd(10000));
    ASSERT_TRUE(asink->WaitForEnd(10000));
    auto frames = vsink->Received();
    // One picture out for each one in means that the decoder also hands over the pictures it still
    // holds when the end of the stream arrives.
    ASSERT_EQ(frames.size(), Pictures("mpeg2video").size());
    ASSERT_EQ(frames.back().size(), static_cast<size_t>(kW * kH * 4));
    ExpectTestPicture(frames.back().data(), kW, kH, "last frame");
    auto pcm = asink->Received();
    ASSERT_FALSE(pcm.empty());
  }
}

// No decoder is added by hand, so Render has to find one through the registration. Which of the
// five video decoders wins is left open; the test accepts any class id from kSets.
TEST_F(DecoderTest, RenderWithoutDecodersPullsARegisteredOne) {
  Graph g;
  IPin *video = nullptr, *audio = nullptr;
  Source(g, &video, &audio);
  auto* vsink = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
  g.Add(vsink, L"Video Sink");
  ASSERT_EQ(g.graph->Render(video), S_OK);
  IBaseFilter* dec = PeerFilter(video);
  ASSERT_NE(dec, nullptr);
  CLSID clsid{};
  dec->GetClassID(&clsid);
  bool known = false;
  for (const auto& set : kSets) known = known || clsid == *set.video;
  EXPECT_TRUE(known);
}

TEST_F(DecoderTest, H264DecodersTakeOnlyH264) {
  const auto& pictures = Pictures("libx264");
  ASSERT_FALSE(pictures.empty()) << "no H.264 encoder (scripts/setup installs libx264)";
  for (const CLSID* h264 : {&CLSID_DecoderKind2H264, &CLSID_DecoderKind5H264}) {
    Graph g;
    auto* src = new PlaySource;
    // This pin exists just to offer the wrong type, so it has no samples.
    IPin* mpeg2 = src->AddStream(Mpeg2VideoType(kW, kH), {});
    IPin* avc = src->AddStream(H264VideoType(kW, kH), Timed(pictures, 400000));
    g.Add(src, L"Source");
    IBaseFilter* dec = g.Add(*h264, L"H.264 Decoder");
    auto* sink = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
    g.Add(sink, L"Sink");
    // ConnectDirect puts no other filter in between, so the outcome depends on whether these two
    // pins agree on a type. Render would not show a refusal, as it could go round through another
    // decoder.
    EXPECT_NE(g.graph->ConnectDirect(mpeg2, PinNamed(dec, L"Video In"), nullptr), S_OK);
    ASSERT_EQ(g.graph->Render(avc), S_OK);
    ASSERT_EQ(PeerFilter(avc), dec);
    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_TRUE(sink->WaitForEnd(10000));
    auto frames = sink->Received();
    ASSERT_FALSE(frames.empty());
    ExpectTestPicture(frames.back().data(), kW, kH, "H.264 frame");
  }
}

// Runs a source of pictures through a decoder into a sink and waits.
void Play(Graph& g, IBaseFilter* dec, KeepSink** sinkOut) {
  // An ASSERT in a helper returns from the helper alone, not from the calling test. sinkOut is
  // therefore written last and keeps the caller's null when any step before it failed.
  auto* src = new PlaySource;
  IPin* video = src->AddStream(Mpeg2VideoType(kW, kH), Timed(Pictures("mpeg2video"), 400000));
  g.Add(src, L"Source");
  auto* sink = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
  g.Add(sink, L"Sink");
  // Both connections name the decoder's pins, so the pictures are sure to come from dec and not
  // from another registered decoder. The graph is left running at the end, and callers can ask dec
  // for its current picture.
  ASSERT_EQ(g.graph->ConnectDirect(video, PinNamed(dec, L"Video In"), nullptr), S_OK);
  ASSERT_EQ(g.graph->Connect(PinNamed(dec, L"Video Out"), PinNamed(sink, L"In")), S_OK);
  ASSERT_EQ(g.control->Run(), S_OK);
  ASSERT_TRUE(sink->WaitForEnd(10000));
  *sinkOut = sink;
}

TEST_F(DecoderTest, FrameGrabOfTheKindTwoDecoderIsTheCurrentPicture) {
  Graph g;
  IBaseFilter* dec = g.Add(CLSID_DecoderKind2Video, L"Video Decoder");
  IDecoderFrameGrab* grab = nullptr;
  ASSERT_EQ(dec->QueryInterface(IID_IDecoderFrameGrab, reinterpret_cast<void**>(&grab)), S_OK);
  LONG size = 0;
  // Before the first picture has been decoded there is nothing to grab, and even asking for the
  // size is refused.
  EXPECT_EQ(grab->GetCurrentImage(&size, nullptr), VFW_E_WRONG_STATE);
  KeepSink* sink = nullptr;
  Play(g, dec, &sink);
  // A null buffer asks for the needed size: 40 bytes of header and 24576 bytes of pixels, 24616 in
  // all.
  ASSERT_EQ(grab->GetCurrentImage(&size, nullptr), S_OK);
  ASSERT_EQ(size, static_cast<LONG>(sizeof(BITMAPINFOHEADER) + kW * kH * 4));
  std::vector<BYTE> dib(static_cast<size_t>(size));
  // One byte less than needed must be refused, which pins the size check to the exact boundary.
  LONG small = size - 1;
  EXPECT_EQ(grab->GetCurrentImage(&small, dib.data()), E_OUTOFMEMORY);
  ASSERT_EQ(grab->GetCurrentImage(&size, dib.data()), S_OK);
  const auto* bmi = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  EXPECT_EQ(bmi->biSize, 40u);
  EXPECT_EQ(bmi->biWidth, kW);
  EXPECT_EQ(bmi->biHeight, kH);
  EXPECT_EQ(bmi->biBitCount, 32);
  // The pixels follow the 40-byte header directly, without a colour table. The positive biHeight
  // marks the rows as bottom-up, as PixelOf expects.
  ExpectTestPicture(dib.data() + 40, kW, kH, "grab");
  grab->Release();
}

TEST_F(DecoderTest, KindFiveGrabIsAGlobalBlockAndSettingsAreKept) {
  Graph g;
  IBaseFilter* dec = g.Add(CLSID_DecoderKind5Video, L"Video Decoder");
  IDecoderVideoDisplay* display = nullptr;
  IDecoderVideoOption* option = nullptr;
  ASSERT_EQ(dec->QueryInterface(IID_IDecoderVideoDisplay, reinterpret_cast<void**>(&display)), S_OK);
  ASSERT_EQ(dec->QueryInterface(IID_IDecoderVideoOption, reinterpret_cast<void**>(&option)), S_OK);
  EXPECT_EQ(display->SetDisplayMode(1, 0, 0), S_OK);
  LONG value = -1, second = -1;
  BYTE block[20];
  // The block is read first so that it holds defined bytes, then one byte is changed and the whole
  // is written back. Changing the last of the 20 bytes shows that the block is kept to its full
  // length.
  ASSERT_EQ(option->GetOption(&value, &second, block), S_OK);
  block[19] = 7;
  EXPECT_EQ(option->SetOption(3, block), S_OK);
  ASSERT_EQ(option->GetOption(&value, &second, block), S_OK);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(block[19], 7);
  // Reads the settings from the decoder itself and not through the interfaces, so a value merely
  // echoed by the interface would not be enough.
  codecs::DecoderSettings s;
  ASSERT_TRUE(codecs::GetDecoderSettings(dec, &s));
  EXPECT_EQ(s.display[0], 1);
  EXPECT_EQ(s.option, 3);

  KeepSink* sink = nullptr;
  Play(g, dec, &sink);
  HGLOBAL mem = nullptr;
  ASSERT_EQ(display->GetCurrentImage(&mem), S_OK);
  // Here the decoder allocates the memory, and the size of the block is the only length the caller
  // gets: again 40 + 24576 = 24616 bytes.
  ASSERT_EQ(GlobalSize(mem), sizeof(BITMAPINFOHEADER) + kW * kH * 4);
  const auto* p = static_cast<const BYTE*>(GlobalLock(mem));
  ExpectTestPicture(p + 40, kW, kH, "global grab");
  GlobalUnlock(mem);
  // The block belongs to the caller after the call, so it is unlocked and freed here.
  GlobalFree(mem);
  display->Release();
  option->Release();
}

TEST_F(DecoderTest, KindFourSnapshotPropertyGivesABmpFileOfTheCurrentPicture) {
  Graph g;
  IBaseFilter* dec = g.Add(CLSID_DecoderKind4Video, L"Video Decoder");
  IKsPropertySet* props = nullptr;
  ASSERT_EQ(dec->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&props)), S_OK);
  DWORD support = 0;
  ASSERT_EQ(props->QuerySupported(PROPSETID_DecoderKind4Snapshot, 4, &support), S_OK);
  // The snapshot is announced as settable only, although it yields data: the call to Set writes
  // the new memory handle into the buffer the caller passes as property data.
  EXPECT_EQ(support, static_cast<DWORD>(KSPROPERTY_SUPPORT_SET));
  EXPECT_EQ(props->QuerySupported(PROPSETID_DecoderKind4Snapshot, 5, &support), E_PROP_ID_UNSUPPORTED);
  // An interface id serves as a property set id that the decoder cannot know. The error differs
  // from that of an unknown property in a known set, checked one line earlier.
  EXPECT_EQ(props->QuerySupported(IID_IKsPropertySet, 4, &support), E_PROP_SET_UNSUPPORTED);
  HGLOBAL mem = nullptr;
  EXPECT_EQ(props->Set(PROPSETID_DecoderKind4Snapshot, 4, nullptr, 0, &mem, sizeof mem), VFW_E_WRONG_STATE);
  KeepSink* sink = nullptr;
  Play(g, dec, &sink);
  uint32_t narrow = 0;
  EXPECT_EQ(props->Set(PROPSETID_DecoderKind4Snapshot, 4, nullptr, 0, &narrow, sizeof narrow), E_INVALIDARG)
      << "a handle does not fit in 4 bytes here";
  ASSERT_EQ(props->Set(PROPSETID_DecoderKind4Snapshot, 4, nullptr, 0, &mem, sizeof mem), S_OK);
  ASSERT_NE(mem, nullptr);
  const auto* p = static_cast<const BYTE*>(GlobalLock(mem));
  uint32_t fileSize = 0, offBits = 0;
  // The fields of the file header lie at offsets 2 and 10, where a 4-byte value is not aligned, so
  // they are copied out instead of read through a cast pointer.
  std::memcpy(&fileSize, p + 2, 4);
  std::memcpy(&offBits, p + 10, 4);
  EXPECT_EQ(p[0], 'B');
  EXPECT_EQ(p[1], 'M');
  // 14 bytes of file header, 40 of picture header and 24576 of pixels make 24630. The memory block
  // may be larger than that, since GlobalSize can report a rounded size, so the next check is not
  // for equality.
  EXPECT_EQ(fileSize, 14 + 40 + static_cast<uint32_t>(kW * kH * 4));
  EXPECT_LE(fileSize, GlobalSize(mem));
  EXPECT_EQ(offBits, 54u);
  BITMAPINFOHEADER bmi{};  // a file image: the header sits 14 bytes in, unaligned
  std::memcpy(&bmi, p + 14, sizeof bmi);
  EXPECT_EQ(bmi.biWidth, kW);
  EXPECT_EQ(bmi.biHeight, kH);
  ExpectTestPicture(p + offBits, kW, kH, "snapshot");
  GlobalUnlock(mem);
  GlobalFree(mem);
  props->Release();
}

TEST_F(DecoderTest, KindFourPictureAdjustmentChangesThePictures) {
  Graph g;
  IBaseFilter* dec = g.Add(CLSID_DecoderKind4Video, L"Video Decoder");
  IKsPropertySet* props = nullptr;
  ASSERT_EQ(dec->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&props)), S_OK);
  // Starting from nines makes sure that the zeros expected below were written by Get and were not
  // there before.
  int32_t amp[4] = {9, 9, 9, 9};
  DWORD got = 0;
  ASSERT_EQ(props->Get(PROPSETID_DecoderKind4Snapshot, 3, nullptr, 0, amp, sizeof amp, &got), S_OK);
  EXPECT_EQ(got, sizeof amp);
  // The OR of the four values is zero only when each of them is zero.
  EXPECT_EQ(amp[0] | amp[1] | amp[2] | amp[3], 0) << "the picture is left alone at first";
  // Values just outside the range come first: 128 and -129 are refused, while -128 is still
  // accepted. The accepted set is the last one, and the later Get must return exactly its numbers.
  const struct {
    int32_t values[4];
    HRESULT result;
  } sets[] = {{{0, 0, 0, 128}, E_INVALIDARG}, {{-129, 0, 0, 0}, E_INVALIDARG}, {{100, 0, 0, -128}, S_OK}};
  for (const auto& c : sets)
    EXPECT_EQ(props->Set(PROPSETID_DecoderKind4Snapshot, 3, nullptr, 0, const_cast<int32_t*>(c.values), 16), c.result);
  // Eight bytes hold two of the four values. A short buffer is refused as a whole, and the values
  // read back next are still those of the last accepted set.
  EXPECT_EQ(props->Set(PROPSETID_DecoderKind4Snapshot, 3, nullptr, 0, amp, 8), E_INVALIDARG);
  ASSERT_EQ(props->Get(PROPSETID_DecoderKind4Snapshot, 3, nullptr, 0, amp, sizeof amp, &got), S_OK);
  EXPECT_EQ(amp[0], 100);
  EXPECT_EQ(amp[3], -128);

  KeepSink* sink = nullptr;
  Play(g, dec, &sink);
  auto frames = sink->Received();
  ASSERT_FALSE(frames.empty());
  // Brighter and without colour: the red and the blue half turn to the same light grey.
  const fixture::Rgb left = PixelOf(frames.back().data(), kW, kH, kW / 4, kH / 2);
  const fixture::Rgb right = PixelOf(frames.back().data(), kW, kH, 3 * kW / 4, kH / 2);
  for (const fixture::Rgb& p : {left, right}) {
    EXPECT_NEAR(p.r, p.g, 4);
    EXPECT_NEAR(p.g, p.b, 4);
    EXPECT_GT(p.g, 150);
  }
  props->Release();
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value, so the caller has
// to test for null. A pointer that is returned carries a reference, which the caller releases.
template <class I>
I* Query(IBaseFilter* f, REFIID iid) {
  I* i = nullptr;
  EXPECT_EQ(f->QueryInterface(iid, reinterpret_cast<void**>(&i)), S_OK);
  return i;
}

// Weights of BT.601. The left colour gives 59.8 + 23.5 + 4.6, about 88, and the right one 12.0 +
// 23.5 + 22.8, about 58; the limits for brighter and darker below start from these two numbers.
double Luma(const fixture::Rgb& p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; }

// Each case sets values through one interface, reads them back, then plays the pictures and
// measures the effect on the last frame. Effects are compared by direction and rough size, so that
// the decoders need not share one formula.
TEST_F(DecoderTest, PictureAdjustmentOfEachKindReadsBackAndChangesThePictures) {
  enum Effect { kBrighter, kDarker, kGrey, kFlat, kSofter, kSharper };
  // The lambdas capture nothing and so convert to plain function pointers. An ASSERT inside one
  // ends that lambda alone; the loop then still plays the pictures and checks the effect.
  struct Case {
    const char* what;
    const CLSID* clsid;
    void (*apply)(IBaseFilter*);  // sets through the kind's interface and reads back
    Effect effect;
  };
  const Case cases[] = {
      {"kind 2, all five", &CLSID_DecoderKind2Video,
       [](IBaseFilter* f) {
         auto* a = Query<IDecoderFrameGrab>(f, IID_IDecoderFrameGrab);
         ASSERT_NE(a, nullptr);
         // The last argument is a bit mask of the values to take over, bit 1 for the first up to
         // bit 16 for the fifth. 31 is 1 + 2 + 4 + 8 + 16 and takes all five.
         ASSERT_EQ(a->SetAdjustment(200, 0, 0, 0, 0, 31), S_OK);
         LONG v[5] = {-1, -1, -1, -1, -1};
         ASSERT_EQ(a->GetAdjustment(&v[0], &v[1], &v[2], &v[3], &v[4]), S_OK);
         EXPECT_EQ(v[0], 200);
         EXPECT_EQ(v[1] | v[2] | v[3] | v[4], 0);
         a->Release();
       },
       kBrighter},
      {"kind 2, masked values only", &CLSID_DecoderKind2Video,
       [](IBaseFilter* f) {
         auto* a = Query<IDecoderFrameGrab>(f, IID_IDecoderFrameGrab);
         ASSERT_NE(a, nullptr);
         ASSERT_EQ(a->SetAdjustment(0, 0, 0, 0, -255, 16), S_OK);
         // The mask 8 | 4 | 2 takes the three sevens. The first and fifth values are far out of
         // range but not selected, so the call succeeds and the -255 set before stays.
         ASSERT_EQ(a->SetAdjustment(-999, 7, 7, 7, 999, 8 | 4 | 2), S_OK) << "unmasked values are not looked at";
         // Puts the three middle values back to 0, so that the missing colour is the one effect
         // left to measure.
         ASSERT_EQ(a->SetAdjustment(0, 0, 0, 0, 0, 2 | 4 | 8), S_OK);
         LONG v[5] = {};
         ASSERT_EQ(a->GetAdjustment(&v[0], &v[1], &v[2], &v[3], &v[4]), S_OK);
         EXPECT_EQ(v[0], 0);
         EXPECT_EQ(v[4], -255);
         a->Release();
       },
       kGrey},
      {"kind 2, sharpness down", &CLSID_DecoderKind2Video,
       [](IBaseFilter* f) {
         auto* a = Query<IDecoderFrameGrab>(f, IID_IDecoderFrameGrab);
         ASSERT_NE(a, nullptr);
         ASSERT_EQ(a->SetAdjustment(0, 0, -255, 0, 0, 4), S_OK);
         a->Release();
       },
       kSofter},
      {"kind 5, levels", &CLSID_DecoderKind5Video,
       [](IBaseFilter* f) {
         auto* a = Query<IDecoderVideoAdjust>(f, IID_IDecoderVideoAdjust);
         ASSERT_NE(a, nullptr);
         LONG b = -1, h = -1, sh = -1, c = -1, s = -1;
         ASSERT_EQ(a->GetPicture(&b, &h, &sh, &c), S_OK);
         EXPECT_EQ(c, 255) << "the untouched contrast of the second view";
         ASSERT_EQ(a->SetLevels(80, 0, 0), S_OK);
         // The two views give the same contrast on different scales: 0 here is 255 in GetPicture.
         // Brightness has one scale in both.
         ASSERT_EQ(a->GetLevels(&b, &c, &s), S_OK);
         EXPECT_EQ(b, 80);
         ASSERT_EQ(a->GetPicture(&b, &h, &sh, &c), S_OK);
         EXPECT_EQ(b, 80) << "both views share the brightness";
         EXPECT_EQ(c, 255);
         a->Release();
       },
       kBrighter},
      {"kind 5, picture", &CLSID_DecoderKind5Video,
       [](IBaseFilter* f) {
         auto* a = Query<IDecoderVideoAdjust>(f, IID_IDecoderVideoAdjust);
         ASSERT_NE(a, nullptr);
         ASSERT_EQ(a->SetPicture(-80, 0, 0, 255), S_OK);
         LONG b = 0, h = -1, sh = -1, c = 0, s = -1;
         ASSERT_EQ(a->GetPicture(&b, &h, &sh, &c), S_OK);
         EXPECT_EQ(b, -80);
         EXPECT_EQ(c, 255);
         ASSERT_EQ(a->GetLevels(&b, &c, &s), S_OK);
         EXPECT_EQ(c, 0);
         a->Release();
       },
       kDarker},
      {"kind 5, lowest contrast", &CLSID_DecoderKind5Video,
       [](IBaseFilter* f) {
         auto* a = Query<IDecoderVideoAdjust>(f, IID_IDecoderVideoAdjust);
         ASSERT_NE(a, nullptr);
         // The lowest contrast of this view, 155, reads as 155 - 255 = -100 in the other one.
         ASSERT_EQ(a->SetPicture(0, 0, 0, 155), S_OK);
         LONG b = 0, c = 0, s = 0;
         ASSERT_EQ(a->GetLevels(&b, &c, &s), S_OK);
         EXPECT_EQ(c, -100);
         a->Release();
       },
       kFlat},
      {"kind 5, sharpness up", &CLSID_DecoderKind5Video,
       [](IBaseFilter* f) {
         auto* a = Query<IDecoderVideoAdjust>(f, IID_IDecoderVideoAdjust);
         ASSERT_NE(a, nullptr);
         ASSERT_EQ(a->SetPicture(0, 0, 100, 255), S_OK);
         a->Release();
       },
       kSharper},
      {"kind 4", &CLSID_DecoderKind4Video,
       [](IBaseFilter* f) {
         auto* a = Query<IKsPropertySet>(f, IID_IKsPropertySet);
         ASSERT_NE(a, nullptr);
         int32_t v[4] = {-100, 0, 0, 0};
         ASSERT_EQ(a->Set(PROPSETID_DecoderKind4Snapshot, 3, nullptr, 0, v, sizeof v), S_OK);
         a->Release();
       },
       kDarker},
  };
  // The plain picture: a red half and a blue half with a sharp edge between.
  const double plainStep = std::abs(kLeft.r - kRight.r);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Graph g;
    IBaseFilter* dec = g.Add(*c.clsid, L"Video Decoder");
    ASSERT_NE(dec, nullptr);
    // The settings are made before the graph runs, so they hold from the first picture on.
    c.apply(dec);
    KeepSink* sink = nullptr;
    Play(g, dec, &sink);
    const auto frames = sink->Received();
    ASSERT_FALSE(frames.empty());
    const BYTE* rows = frames.back().data();
    const fixture::Rgb left = PixelOf(rows, kW, kH, kW / 4, kH / 2), right = PixelOf(rows, kW, kH, 3 * kW / 4, kH / 2);
    // The change in red between x = 47 and x = 48, the two pixels on either side of the edge. In
    // the plain picture it is 200 - 40 = 160.
    const double step = std::abs(PixelOf(rows, kW, kH, kW / 2 - 1, kH / 2).r - PixelOf(rows, kW, kH, kW / 2, kH / 2).r);
    switch (c.effect) {
      case kBrighter:
        // The limits are about 128 for the left half and 98 for the right, so both halves must
        // have become clearly lighter.
        EXPECT_GT(Luma(left), Luma(kLeft) + 40);
        EXPECT_GT(Luma(right), Luma(kRight) + 40);
        break;
      case kDarker:
        EXPECT_LT(Luma(left), Luma(kLeft) - 40);
        EXPECT_LT(Luma(right), Luma(kRight) - 40);
        break;
      case kGrey:
        for (const fixture::Rgb& p : {left, right}) {
          EXPECT_NEAR(p.r, p.g, 6);
          EXPECT_NEAR(p.g, p.b, 6);
        }
        break;
      case kFlat:  // the colours stay, the lightness is the middle one
        EXPECT_NEAR(Luma(left), 128, 8);
        EXPECT_NEAR(Luma(right), 128, 8);
        break;
      case kSofter:
        // Softening spreads the edge over several pixels, so the step between the two neighbours
        // must fall below 160 * 0.6 = 96. The flat areas 24 pixels away must keep their colours.
        EXPECT_LT(step, plainStep * 0.6);
        ExpectTestPicture(rows, kW, kH, "away from the edge");
        break;
      case kSharper:
        // Sharpening overshoots on both sides of the edge, which pushes the step beyond 160 * 1.2
        // = 192.
        EXPECT_GT(step, plainStep * 1.2);
        break;
    }
  }
}

TEST_F(DecoderTest, PictureAdjustmentRefusesValuesOutOfRange) {
  Graph g;
  IBaseFilter* two = g.Add(CLSID_DecoderKind2H264, L"H.264 Decoder");
  IBaseFilter* five = g.Add(CLSID_DecoderKind5Video, L"Video Decoder");
  auto* grab = Query<IDecoderFrameGrab>(two, IID_IDecoderFrameGrab);
  auto* adjust = Query<IDecoderVideoAdjust>(five, IID_IDecoderVideoAdjust);
  ASSERT_TRUE(grab && adjust);
  // Five different values, so that a refused call which had already stored part of its arguments
  // would be noticed, as would two values in exchanged places.
  ASSERT_EQ(grab->SetAdjustment(10, 20, 30, 40, 50, 31), S_OK);
  ASSERT_EQ(adjust->SetPicture(10, 20, 30, 300), S_OK);
  // Agrees with the call before it: the brightness is 10 in both views, and contrast 45 here is
  // 300 - 255. So the later check of GetPicture still expects 300, and this call adds just the
  // saturation.
  ASSERT_EQ(adjust->SetLevels(10, 45, 60), S_OK);
  struct Refusal {
    const char* what;
    HRESULT (*call)(IDecoderFrameGrab*, IDecoderVideoAdjust*);
  };
  // The limits are approached from just outside: kind 2 takes -255 to 255, kind 5 takes -100 to
  // 100, and the contrast of its second view 155 to 355. A contrast of 0 is neutral in the first
  // view but out of range in the second.
  const Refusal refusals[] = {
      {"kind 2 brightness 256", [](IDecoderFrameGrab* g, IDecoderVideoAdjust*) { return g->SetAdjustment(256, 0, 0, 0, 0, 31); }},
      {"kind 2 saturation -256", [](IDecoderFrameGrab* g, IDecoderVideoAdjust*) { return g->SetAdjustment(0, 0, 0, 0, -256, 16); }},
      {"kind 2 unknown mask bit", [](IDecoderFrameGrab* g, IDecoderVideoAdjust*) { return g->SetAdjustment(0, 0, 0, 0, 0, 32); }},
      {"kind 5 brightness 101", [](IDecoderFrameGrab*, IDecoderVideoAdjust* a) { return a->SetLevels(101, 0, 0); }},
      {"kind 5 saturation -101", [](IDecoderFrameGrab*, IDecoderVideoAdjust* a) { return a->SetLevels(0, 0, -101); }},
      {"kind 5 hue -101", [](IDecoderFrameGrab*, IDecoderVideoAdjust* a) { return a->SetPicture(0, -101, 0, 255); }},
      {"kind 5 contrast 154", [](IDecoderFrameGrab*, IDecoderVideoAdjust* a) { return a->SetPicture(0, 0, 0, 154); }},
      {"kind 5 contrast 356", [](IDecoderFrameGrab*, IDecoderVideoAdjust* a) { return a->SetPicture(0, 0, 0, 356); }},
      {"kind 5 contrast 0 in the second view", [](IDecoderFrameGrab*, IDecoderVideoAdjust* a) { return a->SetPicture(0, 0, 0, 0); }},
  };
  for (const auto& r : refusals) EXPECT_EQ(r.call(grab, adjust), E_INVALIDARG) << r.what;
  LONG v[5] = {};
  ASSERT_EQ(grab->GetAdjustment(&v[0], &v[1], &v[2], &v[3], &v[4]), S_OK);
  EXPECT_EQ(std::vector<LONG>(v, v + 5), (std::vector<LONG>{10, 20, 30, 40, 50})) << "nothing changed";
  ASSERT_EQ(adjust->GetPicture(&v[0], &v[1], &v[2], &v[3]), S_OK);
  EXPECT_EQ(std::vector<LONG>(v, v + 4), (std::vector<LONG>{10, 20, 30, 300}));
  ASSERT_EQ(adjust->GetLevels(&v[0], &v[1], &v[2]), S_OK);
  EXPECT_EQ(std::vector<LONG>(v, v + 3), (std::vector<LONG>{10, 45, 60}));
  // A single null pointer among the outputs is enough for a refusal, tried at a middle position
  // for one interface and at the last for the other.
  EXPECT_EQ(grab->GetAdjustment(&v[0], nullptr, &v[2], &v[3], &v[4]), E_POINTER);
  EXPECT_EQ(adjust->GetLevels(&v[0], &v[1], nullptr), E_POINTER);
  grab->Release();
  adjust->Release();
}

TEST_F(DecoderTest, KindOneStatusPageShowsWhatTheDecoderDid) {
  Graph g;
  IBaseFilter* dec = g.Add(CLSID_DecoderKind1Video, L"Video Decoder");
  ISpecifyPropertyPages* specify = nullptr;
  ASSERT_EQ(dec->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify)), S_OK);
  CAUUID pages{};
  ASSERT_EQ(specify->GetPages(&pages), S_OK);
  specify->Release();
  ASSERT_EQ(pages.cElems, 1u);
  IPropertyPage* page = nullptr;
  ASSERT_EQ(CoCreateInstance(pages.pElems[0], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                             reinterpret_cast<void**>(&page)),
            S_OK);
  // By the COM rules the array of page ids, like the title string below, is allocated by the
  // called object and freed by the caller.
  CoTaskMemFree(pages.pElems);
  PROPPAGEINFO info{};
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(std::wstring(info.pszTitle), L"Video Decoder");
  CoTaskMemFree(info.pszTitle);

  // The pictures are played before the page gets the decoder, so that there is a type, a size and
  // a count to show when it is activated.
  KeepSink* sink = nullptr;
  Play(g, dec, &sink);
  IUnknown* objects[] = {dec};
  ASSERT_EQ(page->SetObjects(1, objects), S_OK);
  WNDCLASS wc{};
  wc.lpszClassName = "DecoderPageFrame";
  wc.lpfnWndProc = DefWindowProc;
  RegisterClass(&wc);
  HWND frame = CreateWindowEx(0, "DecoderPageFrame", "Filter", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
  RECT r = {0, 0, 300, 200};
  ASSERT_EQ(page->Activate(frame, &r, FALSE), S_OK);
  // Activate creates the page's dialog as a child of the frame, and as the frame has no other
  // children, the first one is the dialog.
  HWND dlg = GetWindow(frame, GW_CHILD);
  ASSERT_NE(dlg, nullptr);
  // The expected texts come from the test data: the size reads 96 x 64, and the count equals the
  // number of encoded pictures, so a dropped picture shows up here as well.
  const struct {
    int id;
    std::string text;
  } fields[] = {{1001, "MPEG-2 video"},
                {1002, std::to_string(kW) + " x " + std::to_string(kH)},
                {1003, std::to_string(Pictures("mpeg2video").size())},
                {1004, "RGB32"}};
  for (const auto& f : fields) {
    char text[64] = {};
    GetDlgItemText(dlg, f.id, text, sizeof text);
    EXPECT_EQ(text, f.text) << f.id;
  }
  EXPECT_EQ(page->Deactivate(), S_OK);
  // Taking the objects away makes the page release the decoder. This comes after Deactivate and
  // before the page itself is released, and the parent window goes last.
  EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
  page->Release();
  DestroyWindow(frame);
}

TEST_F(DecoderTest, InterfacesFollowTheDecoderKind) {
  struct Case {
    const CLSID* clsid;
    const IID* iid;
    bool offered;
  };
  // Lists offered and refused pairs, since an interface offered by the wrong kind is as much an
  // error as a missing one. Kind 5 shows that the split also runs within a kind: its MPEG-2
  // decoder has the adjustment, its H.264 decoder does not.
  const Case cases[] = {
      {&CLSID_DecoderKind2Audio, &IID_IDecoderAudioSettings, true},
      {&CLSID_DecoderKind5Audio, &IID_IDecoderAudioSettings, false},
      {&CLSID_DecoderKind5Audio, &IID_IDecoderAudioOutput, true},
      {&CLSID_DecoderKind2Video, &IID_IDecoderFrameGrab, true},
      {&CLSID_DecoderKind2H264, &IID_IDecoderFrameGrab, true},
      {&CLSID_DecoderKind1Video, &IID_IDecoderFrameGrab, false},
      {&CLSID_DecoderKind5Video, &IID_IDecoderFrameGrab, false},
      {&CLSID_DecoderKind5Video, &IID_IDecoderVideoDisplay, true},
      {&CLSID_DecoderKind5Video, &IID_IDecoderVideoAdjust, true},
      {&CLSID_DecoderKind5H264, &IID_IDecoderVideoAdjust, false},
      {&CLSID_DecoderKind4Video, &IID_IDecoderVideoAdjust, false},
      {&CLSID_DecoderKind3Video, &IID_IDecoderVideoOption, false},
      {&CLSID_DecoderKind4Video, &IID_IKsPropertySet, true},
      {&CLSID_DecoderKind2Video, &IID_IKsPropertySet, false},
      {&CLSID_DecoderKind1Video, &IID_ISpecifyPropertyPages, true},
      {&CLSID_DecoderKind4Video, &IID_ISpecifyPropertyPages, false},
  };
  for (const auto& c : cases) {
    IBaseFilter* f = nullptr;
    ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&f)),
              S_OK);
    IUnknown* i = nullptr;
    // Compares success with the expectation, so one line covers both outcomes. The pointer stays
    // null after a refusal, hence the test before the release.
    EXPECT_EQ(f->QueryInterface(*c.iid, reinterpret_cast<void**>(&i)) == S_OK, c.offered)
        << com::GuidToString(*c.clsid) << " " << com::GuidToString(*c.iid);
    if (i) i->Release();
    f->Release();
  }
}

// Mean absolute sample of one channel of 16-bit stereo PCM.
double Level(const std::vector<Bytes>& pcm, int channel) {
  double sum = 0;
  size_t n = 0;
  // A stereo frame takes 4 bytes. Channel 0 starts at byte 0 and channel 1 at byte 2, and the
  // bound i + 1 < size leaves out a sample cut off at the end of a block.
  for (const auto& b : pcm)
    for (size_t i = static_cast<size_t>(channel) * 2; i + 1 < b.size(); i += 4, ++n) {
      int16_t s;
      std::memcpy(&s, b.data() + i, 2);
      sum += std::abs(s);
    }
  // Without any samples the level is 0, which the tests then treat as silence.
  return n ? sum / static_cast<double>(n) : 0;
}

TEST_F(DecoderTest, ChannelSelectionOfBothAudioInterfaces) {
  // The signal has a tone on the left and silence on the right.
  struct Case {
    const CLSID* clsid;
    bool settings;  // through IDecoderAudioSettings, else IDecoderAudioOutput
    LONG value;
    bool leftLoud, rightLoud;
  };
  // Values 0 and 66 leave the channels as they are, 1 and 76 put the left one on both outputs, and
  // 2 and 82 the right one. As the right one is silent, the last choice makes both outputs silent,
  // which sets the three apart.
  const Case cases[] = {
      {&CLSID_DecoderKind2Audio, true, 0, true, false},  {&CLSID_DecoderKind2Audio, true, 1, true, true},
      {&CLSID_DecoderKind2Audio, true, 2, false, false}, {&CLSID_DecoderKind5Audio, false, 66, true, false},
      {&CLSID_DecoderKind5Audio, false, 76, true, true}, {&CLSID_DecoderKind5Audio, false, 82, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    Graph g;
    auto* src = new PlaySource;
    IPin* audio = src->AddStream(MpegAudioType(48000, 2), Timed(EncodeAudio("mp2", 48000, 10), 240000));
    g.Add(src, L"Source");
    IBaseFilter* dec = g.Add(*c.clsid, L"Audio Decoder");
    if (c.settings) {
      IDecoderAudioSettings* s = nullptr;
      ASSERT_EQ(dec->QueryInterface(IID_IDecoderAudioSettings, reinterpret_cast<void**>(&s)), S_OK);
      EXPECT_EQ(s->SetChannelMode(c.value), S_OK);
      s->Release();
    } else {
      IDecoderAudioOutput* o = nullptr;
      ASSERT_EQ(dec->QueryInterface(IID_IDecoderAudioOutput, reinterpret_cast<void**>(&o)), S_OK);
      EXPECT_EQ(o->SetChannel(c.value), S_OK);
      o->Release();
    }
    auto* sink = new KeepSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
    g.Add(sink, L"Sink");
    ASSERT_EQ(g.graph->Render(audio), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_TRUE(sink->WaitForEnd(10000));
    auto pcm = sink->Received();
    // A mean of 1000 out of 32767 separates the tone from the faint noise that lossy coding may
    // leave in the silent channel.
    EXPECT_EQ(Level(pcm, 0) > 1000, c.leftLoud);
    EXPECT_EQ(Level(pcm, 1) > 1000, c.rightLoud);
  }
}

TEST_F(DecoderTest, Ac3ReachesTheRendererAsPcm) {
  auto frames = EncodeAudio("ac3", 48000, 6);
  ASSERT_FALSE(frames.empty()) << "no AC-3 encoder in libavcodec";
  Graph g;
  auto* src = new PlaySource;
  // An AC-3 frame holds 1536 samples, which last 32 ms at 48 kHz: 320000 units of 100 ns.
  IPin* audio = src->AddStream(Ac3AudioType(48000, 2), Timed(frames, 320000));
  g.Add(src, L"Source");
  IBaseFilter* dec = g.Add(CLSID_DecoderKind1Audio, L"Audio Decoder");
  auto* sink = new KeepSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  g.Add(sink, L"Sink");
  ASSERT_EQ(g.graph->Render(audio), S_OK);
  EXPECT_EQ(PeerFilter(audio), dec);
  ASSERT_EQ(g.control->Run(), S_OK);
  ASSERT_TRUE(sink->WaitForEnd(10000));
  EXPECT_GT(Level(sink->Received(), 0), 1000);
}

// MPEG-2 pictures whose user data carries the caption pair "Hi" (field 1).
std::vector<Bytes> CaptionedPictures(int frames) {
  std::vector<Bytes> out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = kW;
  ctx->height = kH;
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->time_base = {1, 25};
  ctx->gop_size = 4;
  // Without B-pictures the packets leave the encoder in display order, so the times that Timed
  // gives them one after another fit.
  ctx->max_b_frames = 0;
  // The empty result makes the caller's check of the picture count fail.
  if (avcodec_open2(ctx, codec, nullptr) < 0) return out;
  AVFrame* f = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  // Runs one round more than there are pictures. In that last round send stays null, which tells
  // the encoder to hand over whatever it still holds.
  for (int i = 0; i <= frames; ++i) {
    AVFrame* send = nullptr;
    if (i < frames) {
      f->format = AV_PIX_FMT_YUV420P;
      f->width = kW;
      f->height = kH;
      av_frame_get_buffer(f, 0);
      // A plain dark grey: 100 in the luma plane and the neutral 128 in both chroma planes, which
      // have half the height in YUV 4:2:0.
      for (int p = 0; p < 3; ++p)
        std::memset(f->data[p], p ? 128 : 100, static_cast<size_t>(f->linesize[p]) * (p ? kH / 2 : kH));
      // Caption side data consists of groups of three bytes, one marker byte and the pair. The
      // encoder writes them into the user data of the picture.
      AVFrameSideData* sd = av_frame_new_side_data(f, AV_FRAME_DATA_A53_CC, 3);
      sd->data[0] = 0xFC;  // valid, field 1
      sd->data[1] = 'H';
      sd->data[2] = 'i';
      f->pts = i;
      send = f;
    }
    avcodec_send_frame(ctx, send);
    // Drops the buffers and the caption side data together, so the next round starts with an empty
    // frame. The encoder holds its own references to what it still needs.
    if (send) av_frame_unref(f);
    while (avcodec_receive_packet(ctx, pkt) >= 0) {
      out.emplace_back(pkt->data, pkt->data + pkt->size);
      av_packet_unref(pkt);
    }
  }
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&ctx);
  return out;
}

TEST_F(DecoderTest, KindTwoCaptionPinCarriesTheLine21Pairs) {
  auto pictures = CaptionedPictures(4);
  ASSERT_EQ(pictures.size(), 4u);
  Graph g;
  auto* src = new PlaySource;
  IPin* video = src->AddStream(Mpeg2VideoType(kW, kH), Timed(pictures, 400000));
  g.Add(src, L"Source");
  IBaseFilter* dec = g.Add(CLSID_DecoderKind2Video, L"Video Decoder");
  auto* frames = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
  auto* cc = new KeepSink(MEDIATYPE_AUXLine21Data, MEDIASUBTYPE_Line21_BytePair);
  g.Add(frames, L"Frames");
  g.Add(cc, L"Captions");
  ASSERT_EQ(g.graph->ConnectDirect(video, PinNamed(dec, L"Video In"), nullptr), S_OK);
  ASSERT_EQ(g.graph->Connect(PinNamed(dec, L"Video Out"), PinNamed(frames, L"In")), S_OK);
  // The filter graph leaves pins whose name starts with a tilde out of automatic rendering, so
  // this one is connected by name.
  ASSERT_EQ(g.graph->Connect(PinNamed(dec, L"~CC Out"), PinNamed(cc, L"In")), S_OK);
  ASSERT_EQ(g.control->Run(), S_OK);
  ASSERT_TRUE(cc->WaitForEnd(10000));
  auto pairs = cc->Received();
  // Four pictures with one pair each must give four samples of two bytes.
  ASSERT_EQ(pairs.size(), 4u);
  for (const auto& p : pairs) EXPECT_EQ(std::string(p.begin(), p.end()), "Hi");
  // Only the kind-2 video decoder has the pin.
  Graph other;
  IBaseFilter* plain = other.Add(CLSID_DecoderKind1Video, L"Video Decoder");
  EXPECT_EQ(PinNamed(plain, L"~CC Out"), nullptr);
}

TEST_F(DecoderTest, WithoutAFormatBlockTheOutputIsScaledAndTheGrabKeepsThePictureSize) {
  Graph g;
  auto* src = new PlaySource;
  // A type without a format block tells the decoder nothing about the picture size, so it has to
  // settle on an output size before the first picture has been seen.
  CMediaType bare(&MEDIATYPE_Video);
  bare.SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
  bare.SetFormatType(&FORMAT_None);
  IPin* video = src->AddStream(bare, Timed(Pictures("mpeg2video"), 400000));
  g.Add(src, L"Source");
  IBaseFilter* dec = g.Add(CLSID_DecoderKind2Video, L"Video Decoder");
  auto* sink = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
  g.Add(sink, L"Sink");
  ASSERT_EQ(g.graph->Render(video), S_OK);
  ASSERT_EQ(g.control->Run(), S_OK);
  ASSERT_TRUE(sink->WaitForEnd(10000));
  auto frames = sink->Received();
  ASSERT_FALSE(frames.empty());
  // The connection was made for 720 x 576, so the 96 x 64 pictures are scaled up to 1658880 bytes
  // each. The grab further down returns the decoded picture at its own size.
  ASSERT_EQ(frames.back().size(), 720u * 576 * 4);
  ExpectTestPicture(frames.back().data(), 720, 576, "scaled frame");
  IDecoderFrameGrab* grab = nullptr;
  ASSERT_EQ(dec->QueryInterface(IID_IDecoderFrameGrab, reinterpret_cast<void**>(&grab)), S_OK);
  LONG size = 0;
  ASSERT_EQ(grab->GetCurrentImage(&size, nullptr), S_OK);
  std::vector<BYTE> dib(static_cast<size_t>(size));
  ASSERT_EQ(grab->GetCurrentImage(&size, dib.data()), S_OK);
  EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data())->biWidth, kW);
  ExpectTestPicture(dib.data() + 40, kW, kH, "grab");
  grab->Release();
}

TEST_F(DecoderTest, Yuy2OutputForARendererThatTakesOnlyIt) {
  Graph g;
  auto* src = new PlaySource;
  IPin* video = src->AddStream(Mpeg2VideoType(kW, kH), Timed(Pictures("mpeg2video"), 400000));
  g.Add(src, L"Source");
  g.Add(CLSID_DecoderKind3Video, L"Video Decoder");
  auto* sink = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_YUY2);
  g.Add(sink, L"Sink");
  ASSERT_EQ(g.graph->Render(video), S_OK);
  ASSERT_EQ(g.control->Run(), S_OK);
  ASSERT_TRUE(sink->WaitForEnd(10000));
  auto frames = sink->Received();
  ASSERT_FALSE(frames.empty());
  // YUY2 needs two bytes for each pixel, as two neighbours share one pair of chroma values: 96 *
  // 64 * 2 = 12288.
  ASSERT_EQ(frames.back().size(), static_cast<size_t>(kW * kH * 2));
  // Top-down rows of Y0 U Y1 V; the left half is (200, 40, 40) in studio-range YUV.
  const BYTE* px = frames.back().data() + (static_cast<size_t>(kH / 2) * kW + kW / 4) * 2;
  // The pixel at x = 24 is even, so px points at the start of a group. Luma 88 becomes 16 + 88 *
  // 219 / 255, about 92, and the chroma values come to about 104 and 198 in the same way.
  EXPECT_NEAR(px[0], 92, 12);
  EXPECT_NEAR(px[1], 104, 12);
  EXPECT_NEAR(px[3], 198, 12);
}

TEST_F(DecoderTest, AudioTimesRunOnOverUntimedSamplesAndEveryFrameComesOut) {
  auto frames = EncodeAudio("mp2", 48000, 8);
  ASSERT_FALSE(frames.empty());
  std::vector<Sample> samples;
  // The first sample alone carries a time, 100 ms; -1 marks the others as untimed, so the decoder
  // has to work out their times from the amount of audio before them.
  for (size_t i = 0; i < frames.size(); ++i) samples.push_back({frames[i], i == 0 ? 1000000 : -1});
  Graph g;
  auto* src = new PlaySource;
  IPin* audio = src->AddStream(MpegAudioType(48000, 2), samples);
  g.Add(src, L"Source");
  g.Add(CLSID_DecoderKind4Audio, L"Audio Decoder");
  auto* sink = new KeepSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  g.Add(sink, L"Sink");
  ASSERT_EQ(g.graph->Render(audio), S_OK);
  ASSERT_EQ(g.control->Run(), S_OK);
  ASSERT_TRUE(sink->WaitForEnd(10000));
  size_t bytes = 0;
  for (const auto& b : sink->Received()) bytes += b.size();
  // Each frame decodes to 1152 stereo samples of 4 bytes, 4608 bytes. An exact total shows that
  // neither the first nor the last frame gets lost.
  EXPECT_EQ(bytes, frames.size() * 1152 * 4);
  auto starts = sink->Starts();
  ASSERT_EQ(starts.size(), frames.size());
  // Each start lies 24 ms after the one before: the third is 1000000 + 2 * 240000 = 1480000.
  for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(starts[i], 1000000 + static_cast<REFERENCE_TIME>(i) * 240000);
}

}  // namespace

namespace {

// Kept apart from DecoderTest, whose SetUp calls RegisterCodecFilters; with that done first, the
// test could not tell what RegisterCodecLibraries provides by itself.
class CodecStartTest : public sarn::test::HomeTest {};

// The programs call RegisterCodecLibraries before their home folder is known:
// intelligent connect must see the filters without anything being written.
TEST_F(CodecStartTest, LibrariesAtStartOfferTheFiltersWithoutWritingTheRegistry) {
  win32::ReloadRegistry();
  codecs::RegisterCodecLibraries();
  const auto filters = dshow::RegisteredFilters();
  for (const GUID* clsid : {&CLSID_DecoderKind1Video, &CLSID_DecoderKind2Audio, &CLSID_DecoderKind5H264, &CLSID_NsMux}) {
    SCOPED_TRACE(com::GuidToString(*clsid));
    bool found = false;
    for (const auto& f : filters) found = found || f.clsid == *clsid;
    EXPECT_TRUE(found);
    const std::string key = "CLSID\\" + com::GuidToString(CLSID_LegacyAmFilterCategory) + "\\Instance\\" +
                            com::GuidToString(*clsid);
    HKEY k = nullptr;
    // Opening the key must fail, which shows that the filter found above does not come from an
    // entry under this key.
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  }
}

}  // namespace

namespace {

// An MPEG-2 input type of 720 x 576 with the aspect in its header and, when
// `sequenceAspect` is nonzero, a sequence header of that aspect_ratio_information.
CMediaType AspectInput(DWORD x, DWORD y, int sequenceAspect) {
  // The aspect goes into the upper four bits of the eighth byte, next to a fixed 3 in the lower
  // ones: an aspect of 3 gives 0x33.
  const BYTE header[12] = {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, BYTE(sequenceAspect << 4 | 3), 0xFF, 0xFF, 0xE0, 0};
  // The sequence header sits at the end of the structure, in an array declared with a single
  // DWORD. The size is therefore counted up to that array plus 12 bytes for the header, or plus
  // the 4 of the declared element when there is none.
  const ULONG size = offsetof(MPEG2VIDEOINFO, dwSequenceHeader) + (sequenceAspect ? sizeof header : 4);
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
  mt.SetFormatType(&FORMAT_MPEG2Video);
  auto* m = reinterpret_cast<MPEG2VIDEOINFO*>(mt.AllocFormatBuffer(size));
  // Clears the fields that are not set below; in particular cbSequenceHeader stays 0 when no
  // header is given.
  std::memset(m, 0, size);
  m->hdr.AvgTimePerFrame = 400000;
  m->hdr.dwPictAspectRatioX = x;
  m->hdr.dwPictAspectRatioY = y;
  m->hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  m->hdr.bmiHeader.biWidth = 720;
  m->hdr.bmiHeader.biHeight = 576;
  if (sequenceAspect) {
    m->cbSequenceHeader = sizeof header;
    std::memcpy(m->dwSequenceHeader, header, sizeof header);
  }
  return mt;
}

}  // namespace

// The decoded planes go out as YV12 whose VIDEOINFOHEADER2 carries the picture
// aspect: the input type's, else the sequence header's, else the picture's own shape.
TEST_F(DecoderTest, TheOutputTypeCarriesThePictureAspect) {
  // The second case gives the type and the sequence header different aspects, 16:9 against 4:3, to
  // show that the type wins. The last two fall back to the picture's 720 x 576.
  struct Case {
    const char* what;
    DWORD inX, inY;
    int sequenceAspect;
    DWORD outX, outY;
  } cases[] = {
      {"4:3 from the input type", 4, 3, 0, 4, 3},
      {"16:9 from the input type", 16, 9, 2, 16, 9},
      {"none in the type: the sequence header's 16:9", 0, 0, 3, 16, 9},
      {"none in the type: the sequence header's 4:3", 0, 0, 2, 4, 3},
      {"square pixels: the picture's shape", 0, 0, 1, 720, 576},
      {"nothing known: the picture's shape", 0, 0, 0, 720, 576},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Graph g;
    auto* src = new PlaySource;
    // No samples are needed and the graph is never run, because the output type is settled when
    // the pins connect.
    IPin* video = src->AddStream(AspectInput(c.inX, c.inY, c.sequenceAspect), {});
    g.Add(src, L"Source");
    g.Add(CLSID_DecoderKind2Video, L"Video Decoder");
    auto* sink = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_YV12);
    g.Add(sink, L"Sink");
    ASSERT_EQ(g.graph->Render(video), S_OK);
    const CMediaType type = sink->Type();
    // The format type and the block size are checked before the cast, since pbFormat may be read
    // as a VIDEOINFOHEADER2 only when both fit.
    ASSERT_EQ(type.formattype, FORMAT_VideoInfo2);
    ASSERT_GE(type.cbFormat, sizeof(VIDEOINFOHEADER2));
    const auto* v = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
    EXPECT_EQ(v->dwPictAspectRatioX, c.outX);
    EXPECT_EQ(v->dwPictAspectRatioY, c.outY);
    EXPECT_EQ(v->bmiHeader.biWidth, 720);
    // YV12 has a full luma plane and two chroma planes of a quarter each, one and a half bytes per
    // pixel: 622080 bytes.
    EXPECT_EQ(v->bmiHeader.biSizeImage, 720u * 576 * 3 / 2);
  }
}

namespace {
// Atomic because libavcodec may log from its own worker threads while the test thread reads the
// count.
std::atomic<int> g_decoderErrors{0};
void CountErrors(void*, int level, const char*, va_list) {
  // In libav logging a lower number is more severe, so this counts errors and anything worse, and
  // leaves out warnings and information.
  if (level <= AV_LOG_ERROR) ++g_decoderErrors;
}
}  // namespace

// A stream joined in the middle: pictures before the first sequence header are
// left out without errors from the decoder, and the ones after it come out.
TEST_F(DecoderTest, PicturesBeforeTheFirstSequenceHeaderAreLeftOutQuietly) {
  const auto& pictures = Pictures("mpeg2video");
  ASSERT_GE(pictures.size(), 3u);
  std::vector<Bytes> joined(pictures.begin() + 1, pictures.end());  // the header comes with the first only
  // With n pictures the stream has n - 1 that cannot be decoded yet, followed by the complete
  // sequence of n that starts with the header.
  joined.insert(joined.end(), pictures.begin(), pictures.end());
  Graph g;
  auto* src = new PlaySource;
  IPin* video = src->AddStream(Mpeg2VideoType(kW, kH), Timed(joined, 400000));
  g.Add(src, L"Source");
  g.Add(CLSID_DecoderKind2Video, L"Video Decoder");
  auto* sink = new KeepSink(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
  g.Add(sink, L"Sink");
  ASSERT_EQ(g.graph->Render(video), S_OK);
  g_decoderErrors = 0;
  // The callback is global to the process, so it is in place just for the run. The result of the
  // wait is kept in a variable and asserted after the default callback is back, because a failing
  // ASSERT leaves the test at once.
  av_log_set_callback(CountErrors);
  ASSERT_EQ(g.control->Run(), S_OK);
  const bool ended = sink->WaitForEnd(10000);
  av_log_set_callback(av_log_default_callback);
  ASSERT_TRUE(ended);
  EXPECT_EQ(g_decoderErrors.load(), 0);
  auto frames = sink->Received();
  // One picture fewer than the complete sequence is still accepted. The upper side is left open,
  // and the content check below makes sure that the last one is a proper picture.
  EXPECT_GE(frames.size(), pictures.size() - 1) << "the pictures after the header";
  ASSERT_FALSE(frames.empty());
  ExpectTestPicture(frames.back().data(), kW, kH, "after the header");
}
