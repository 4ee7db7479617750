/*
 * Feeds small generated MPEG-2 and H.264 streams to Dec_I_FrameToBuf and checks the BMP it
 * returns. The two GOPs of a stream show the same four colours in different quadrants, so the
 * picture itself proves which I-frame was decoded. Decode makes the call and ExpectPicture
 * compares headers and colours. The image lives in a buffer held by the decoder until Free_Buf,
 * which TearDown calls after each test.
 */
#include "codecs/kxdec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "mpeg_fixture.h"
#include "win32/library.h"

namespace {

using fixture::Bytes;
using fixture::Rgb;

constexpr int kW = 98;  // rows of 294 bytes: the BMP pads them to 296
constexpr int kH = 64;
constexpr int kGop = 4;

// Quadrant colours of the first GOP; the second GOP shows them rotated, so a
// picture tells which I-frame was decoded.
const Rgb kColours[4] = {{220, 30, 30}, {30, 200, 30}, {30, 30, 220}, {230, 220, 40}};

// Quadrant 0 is red in GOP 0 and green in GOP 1; quadrant 3 wraps round from yellow to (3 + 1) % 4
// = 0, red.
Rgb Expected(int gop, int quadrant) { return kColours[(quadrant + gop) % 4]; }

// Counts from the top left along the rows: pixel (60, 40) lies right of 49 and below 32, giving 1
// + 2 = 3.
int Quadrant(int x, int y) { return (x >= kW / 2 ? 1 : 0) + (y >= kH / 2 ? 2 : 0); }

// Makes 8 still pictures: frames 0 to 3 show GOP 0 and frames 4 to 7 show GOP 1, so the second
// I-frame is at index 4.
std::vector<Bytes> Make(const char* encoder) {
  return fixture::Encode(encoder, kW, kH, 2 * kGop, kGop,
                         [](int frame, int x, int y) { return Expected(frame / kGop, Quadrant(x, y)); });
}

// Encoded once on first use and shared by the tests, which is why it is handed out const. It is
// empty when the encoder is missing.
const std::vector<Bytes>& Pictures() {
  static const std::vector<Bytes> pictures = Make("mpeg2video");
  return pictures;
}

// The top byte is widened before the shift, since a value of 0x80 or more moved up 24 places does
// not fit an int.
uint32_t Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The starting values of -1 differ from the 0 that a failed decode must write, so an output left
// untouched is noticed.
struct Decoded {
  int result = -1;
  BYTE* data = nullptr;
  int length = -1, width = -1, height = -1;
};

// Takes a copy because the decoder wants a writable pointer. The copy is gone on return, so data
// must point to the decoder's own buffer and not into the input.
Decoded Decode(Bytes bytes) {
  Decoded d;
  d.result = Dec_I_FrameToBuf(bytes.data(), static_cast<int>(bytes.size()), &d.data, &d.length, &d.width, &d.height);
  return d;
}

// Checks the headers and the colour at each quadrant's centre.
void ExpectPicture(const Decoded& d, int gop, const std::string& what) {
  ASSERT_EQ(d.result, 1) << what;
  ASSERT_NE(d.data, nullptr) << what;
  EXPECT_EQ(d.width, kW) << what;
  EXPECT_EQ(d.height, kH) << what;
  const int row = 296;
  ASSERT_EQ(d.length, 54 + row * kH) << what;
  const BYTE* b = d.data;
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Le32(b + 2), static_cast<uint32_t>(d.length));
  EXPECT_EQ(Le32(b + 10), 54u) << "pixels follow the headers";
  EXPECT_EQ(Le32(b + 14), 40u);
  EXPECT_EQ(static_cast<int32_t>(Le32(b + 18)), kW);
  EXPECT_EQ(static_cast<int32_t>(Le32(b + 22)), kH) << "positive height: bottom-up";
  EXPECT_EQ(Le16(b + 26), 1);
  EXPECT_EQ(Le16(b + 28), 24);
  EXPECT_EQ(Le32(b + 30), 0u) << "BI_RGB";
  for (int q = 0; q < 4; ++q) {
    // Finds the quadrant's centre counted from the top, then flips the row because the BMP is
    // stored bottom-up. Quadrant 3 gives x = 73, y = 48, hence stored row 15 and offset 54 + 4440
    // + 219 = 4713.
    int x = (q % 2) * kW / 2 + kW / 4, y = (q / 2) * kH / 2 + kH / 4;
    const BYTE* px = b + 54 + row * (kH - 1 - y) + 3 * x;  // blue, green, red
    Rgb want = Expected(gop, q);
    // The margin of 24 absorbs lossy coding and the rounding on the way from RGB to YUV and back.
    EXPECT_NEAR(px[2], want.r, 24) << what << " quadrant " << q;
    EXPECT_NEAR(px[1], want.g, 24) << what << " quadrant " << q;
    EXPECT_NEAR(px[0], want.b, 24) << what << " quadrant " << q;
  }
}

class KxDecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_QUIET);  // damaged input makes the decoder talk
    ASSERT_EQ(Pictures().size(), static_cast<size_t>(2 * kGop)) << "the encoder made no stream";
  }
  // Runs also after tests that decoded nothing or freed the buffer themselves, so Free_Buf has to
  // accept having nothing to free.
  void TearDown() override { Free_Buf(); }
};

TEST_F(KxDecTest, FirstIFrameOfEachContainer) {
  const auto& p = Pictures();
  struct Case {
    const char* name;
    Bytes bytes;
    int gop;  // which GOP's I-frame comes first
  } cases[] = {
      {"transport stream", fixture::TransportStream(p), 0},
      {"transport stream without tables", fixture::TransportStream(p, 0, false), 0},
      {"program stream", fixture::ProgramStream(p), 0},
      {"bare video", fixture::Elementary(p), 0},
      // A recording that starts inside a GOP: P-frames before the next I-frame.
      {"transport stream from a P-frame", fixture::TransportStream(p, 1), 1},
      {"program stream from a P-frame", fixture::ProgramStream(p, 2), 1},
  };
  // Starting at picture 1 or 2 leaves P-frames that lack their reference; the decoder has to pass
  // over them to picture 4, hence GOP 1 in the last two cases.
  for (Case& c : cases) ExpectPicture(Decode(c.bytes), c.gop, c.name);
}

// The stream type 0x1B is given where a PMT is written, as nothing else carries it. Without tables
// the decoder has to recognise H.264 from the data itself.
TEST_F(KxDecTest, FirstIdrPictureOfH264) {
  const std::vector<Bytes> p = Make("libx264");
  ASSERT_FALSE(p.empty()) << "no H.264 encoder (scripts/setup installs libx264)";
  struct Case {
    const char* name;
    Bytes bytes;
    int gop;
  } cases[] = {
      {"transport stream", fixture::TransportStream(p, 0, true, 0x1B), 0},
      {"transport stream without tables", fixture::TransportStream(p, 0, false), 0},
      {"program stream", fixture::ProgramStream(p), 0},
      {"transport stream from a P-frame", fixture::TransportStream(p, 1, true, 0x1B), 1},
  };
  for (Case& c : cases) ExpectPicture(Decode(c.bytes), c.gop, c.name);
}

TEST_F(KxDecTest, DataWithoutAnIFrameFails) {
  const auto& p = Pictures();
  Bytes noise(100000);
  // A fixed seed keeps the noise the same from run to run, so a failure can be repeated.
  srand(7);
  for (auto& b : noise) b = static_cast<uint8_t>(rand());
  const std::string text = "not a recording at all";
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"zeros", Bytes(50000, 0)},
      {"noise", noise},
      {"text", Bytes(text.begin(), text.end())},
      {"P-frames only", fixture::TransportStream({p.begin(), p.begin() + kGop}, 1)},
      {"tables only", fixture::TransportStream(p, p.size())},
  };
  // The P-frame case holds pictures 1 to 3 of the first GOP, and the tables case starts past the
  // last picture, leaving just PAT and PMT.
  for (Case& c : cases) {
    Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.result, 0) << c.name;
    EXPECT_EQ(d.data, nullptr) << c.name;
    EXPECT_EQ(d.length, 0) << c.name;
    EXPECT_EQ(d.width, 0) << c.name;
  }
  // A non-null start value shows that the decoder clears the output even when it rejects the
  // input. Width and height may be null.
  BYTE* out = reinterpret_cast<BYTE*>(1);
  int len = 5;
  EXPECT_EQ(Dec_I_FrameToBuf(nullptr, 100, &out, &len, nullptr, nullptr), 0);
  EXPECT_EQ(out, nullptr);
  Bytes ts = fixture::TransportStream(p);
  EXPECT_EQ(Dec_I_FrameToBuf(ts.data(), 0, &out, &len, nullptr, nullptr), 0);
  EXPECT_EQ(Dec_I_FrameToBuf(ts.data(), -5, &out, &len, nullptr, nullptr), 0);
}

TEST_F(KxDecTest, CutAndDamagedBuffersAreSafe) {
  // Outside data: every answer is allowed except a crash or a bad image.
  const Bytes streams[] = {fixture::TransportStream(Pictures()), fixture::ProgramStream(Pictures())};
  for (const Bytes& full : streams) {
    // The step of 331 is no multiple of the 188-byte transport packet, so the cuts land at
    // changing places inside packets: 1, 332, 663 and so on.
    for (size_t cut = 1; cut < full.size(); cut += 331) {
      Bytes part(full.begin(), full.begin() + cut);
      Decoded d = Decode(part);
      if (d.result == 1) {
        EXPECT_EQ(Le32(d.data + 2), static_cast<uint32_t>(d.length));
      } else {
        EXPECT_EQ(d.data, nullptr);
      }
    }
    srand(11);
    for (int round = 0; round < 40; ++round) {
      // Each round starts from the intact stream, so at most 20 bytes are damaged at a time and
      // the harm does not add up.
      Bytes bad = full;
      for (int k = 0; k < 20; ++k) bad[rand() % bad.size()] = static_cast<uint8_t>(rand());
      Decoded d = Decode(bad);
      if (d.result == 1) {
        EXPECT_EQ(Le32(d.data + 2), static_cast<uint32_t>(d.length));
      }
    }
  }
}

TEST_F(KxDecTest, ReachableAsABuiltinLibrary) {
  codecs::RegisterKxDecLibrary();
  typedef int (*DecFn)(BYTE*, int, BYTE**, int*, int*, int*);
  typedef void (*FreeFn)();
  // The library must be found without its extension and in any letter case. The function types
  // above have to match the exported signatures, because GetProcAddress checks nothing.
  for (const char* name : {"kxDec", "kxDec.dll", "KXDEC.DLL"}) {
    HMODULE h = LoadLibraryA(name);
    ASSERT_NE(h, nullptr) << name;
    auto dec = reinterpret_cast<DecFn>(GetProcAddress(h, "Dec_I_FrameToBuf"));
    auto release = reinterpret_cast<FreeFn>(GetProcAddress(h, "Free_Buf"));
    ASSERT_NE(dec, nullptr);
    ASSERT_NE(release, nullptr);
    Bytes ts = fixture::TransportStream(Pictures());
    Decoded d;
    d.result = dec(ts.data(), static_cast<int>(ts.size()), &d.data, &d.length, &d.width, &d.height);
    ExpectPicture(d, 0, name);
    release();
    EXPECT_TRUE(FreeLibrary(h));
  }
}

}  // namespace
