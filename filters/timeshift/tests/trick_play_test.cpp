#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "filtertest/clock_pump.h"
#include "filtertest/gop_recording.h"
#include "filtertest/stream_builder.h"
#include "filtertest/sync_reader.h"
#include "filtertest/wait_until.h"
#include "sarn/temp_home.h"
#include "timeshift/TimeShiftRing.h"
#include "timeshift/TimeShiftStream.h"

namespace {

// Groups of a GOP recording, closed by a pack header.
struct Fixture : filtertest::GopRecording {
  explicit Fixture(int groups) {
    Groups(groups);
    Pack();
  }
};

// An upstream reader over a byte vector: the next bytes, S_FALSE at the end.
class VectorReader final : public filtertest::SyncReader {
 public:
  explicit VectorReader(const std::vector<uint8_t>& data) : data_(data) {}
  STDMETHODIMP SyncRead(LONGLONG, LONG length, BYTE* buffer) override {
    if (pos_ + length > data_.size()) return S_FALSE;
    std::memcpy(buffer, data_.data() + pos_, length);
    pos_ += length;
    return S_OK;
  }
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override {
    *total = *available = static_cast<LONGLONG>(data_.size());
    return S_OK;
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
};

// The output cut at picture starts; every piece but the last must be whole.
std::vector<std::vector<uint8_t>> Pieces(const std::vector<uint8_t>& out) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 3 < out.size(); ++i)
    if (out[i] == 0 && out[i + 1] == 0 && out[i + 2] == 1 && out[i + 3] == 0) starts.push_back(i);
  std::vector<std::vector<uint8_t>> pieces;
  for (size_t n = 0; n + 1 < starts.size(); ++n)
    pieces.emplace_back(out.begin() + starts[n], out.begin() + starts[n + 1]);
  return pieces;
}

class TrickPlayTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    stream_.SetCapacity(Capacity());
    stream_.SetSource(std::make_shared<CUpstreamReader>(&reader_));
    ASSERT_TRUE(stream_.StartTimeShift());
    uint64_t whole = fixture_.bytes.size() / CTimeShiftStream::kWriterBlock * CTimeShiftStream::kWriterBlock;
    ASSERT_TRUE(filtertest::WaitUntil([&] { return stream_.Written() == whole; }));
  }

  virtual uint64_t Capacity() const { return 16 << 20; }

  // Reads while the push lasts; a read after which the push has ended may
  // carry normal bytes and is left out.
  std::vector<uint8_t> Push(PushMode mode, int rule, uint64_t from) {
    EXPECT_TRUE(stream_.MoveReadTo(from));
    stream_.StartPush(mode, rule);
    std::vector<uint8_t> out;
    std::vector<BYTE> buf(0x4000);
    for (int reads = 0; reads < 100000 && stream_.GetPushMode() == mode; ++reads) {
      LONG actual = 0;
      stream_.Lock();
      HRESULT hr = stream_.Read(buf.data(), static_cast<LONG>(buf.size()), &actual);
      stream_.Unlock();
      EXPECT_EQ(hr, S_OK);
      if (hr != S_OK || stream_.GetPushMode() != mode) break;
      EXPECT_EQ(actual, static_cast<LONG>(buf.size()));
      out.insert(out.end(), buf.begin(), buf.end());
    }
    EXPECT_EQ(stream_.GetPushMode(), kPushNone) << "the push ends by itself at the end of the data";
    return out;
  }

  // Frame numbers of the pieces; fails on a piece that is not a whole I-frame.
  std::vector<int> Frames(const std::vector<uint8_t>& out) {
    std::vector<int> frames;
    for (const auto& p : Pieces(out)) {
      int k = filtertest::FrameNumber(p.data());
      EXPECT_TRUE(k < static_cast<int>(fixture_.iframes.size()) && p == fixture_.iframes[k])
          << "piece " << frames.size() << " is not I-frame " << k;
      frames.push_back(k);
    }
    return frames;
  }

  filtertest::ClockPump pump_{1};
  Fixture fixture_{90};
  VectorReader reader_{fixture_.bytes};
  CTimeShiftStream stream_{1 << 20};
};

TEST_F(TrickPlayTest, FastForwardDeliversEveryIFrameInOrder) {
  for (int rule : {1, 0}) {
    SCOPED_TRACE(rule);
    auto frames = Frames(Push(kPushForward, rule, 0));
    ASSERT_GT(frames.size(), 60u);
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[0] + static_cast<int>(i));
    EXPECT_LE(frames[0], 1);
  }
}

// Both rules run backward: the forward rule (what the digital graph passes)
// gives its whole frames last first, as the backward rule gives its groups.
TEST_F(TrickPlayTest, FastBackwardDeliversWholeIFramesLastFirst) {
  for (int rule : {0, 1}) {
    SCOPED_TRACE(rule);
    auto frames = Frames(Push(kPushBackward, rule, stream_.Written() - 0x10000));
    ASSERT_GT(frames.size(), 40u);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_LT(frames[i], frames[i - 1]);
    // Normal play resumes one block after the last one shown, near the start of the ring.
    EXPECT_LT(stream_.ReadTotal(), 3u * CTimeShiftStream::kTrickBlock);
  }
}

// A ring that has wrapped over the start of the recording: pushes read across
// the wrap, forward from the oldest byte of the window and backward down to it.
class WrappedTrickPlayTest : public TrickPlayTest {
 protected:
  uint64_t Capacity() const override { return CTimeShiftStream::kMargin + fixture_.bytes.size() / 2; }
};

TEST_F(WrappedTrickPlayTest, PushesStayInTheWindowAcrossTheWrap) {
  ASSERT_GT(stream_.Written(), stream_.Capacity()) << "wrapped";
  const uint64_t window = stream_.Capacity() - CTimeShiftStream::kMargin;
  auto forward = Frames(Push(kPushForward, 1, 0));
  ASSERT_GT(forward.size(), 20u);
  for (size_t i = 1; i < forward.size(); ++i) EXPECT_EQ(forward[i], forward[i - 1] + 1);
  EXPECT_GT(forward[0], 30) << "the first half of the recording is overwritten";
  auto backward = Frames(Push(kPushBackward, 0, window - 0x10000));
  ASSERT_GT(backward.size(), 10u);
  for (size_t i = 1; i < backward.size(); ++i) EXPECT_LT(backward[i], backward[i - 1]);
  EXPECT_GE(backward.back(), forward[0]) << "nothing from before the window";
  EXPECT_GE(stream_.ReadTotal(), stream_.WindowStart());
}

// A push ended by its caller may leave half a frame staged and frames not yet
// taken; the next push, from another place, must neither splice the half
// frame onto its own bytes nor show the old frames (the last one cut) first.
TEST(TrickRingTest, NewPushDropsWhatTheLastOneLeftStagedOrUntaken) {
  filtertest::ClockPump pump(1);
  Fixture f(6);
  auto at = [&](int k) {
    return static_cast<size_t>(
        std::search(f.bytes.begin(), f.bytes.end(), f.iframes[k].begin(), f.iframes[k].end()) - f.bytes.begin());
  };
  CTimeShiftRing ring;
  ring.Reset(1);
  ring.FeedForward(f.bytes.data(), static_cast<uint32_t>(at(2) + 1000));  // ends inside I-frame 2
  std::vector<uint8_t> want = f.iframes[0];
  want.insert(want.end(), f.iframes[1].begin(), f.iframes[1].end());
  ASSERT_EQ(ring.OutputCount(), want.size());
  std::vector<uint8_t> out(f.iframes[0].size() + 100);  // I-frame 1 is left, cut
  ASSERT_TRUE(ring.Take(out.data(), static_cast<uint32_t>(out.size())));
  EXPECT_TRUE(std::equal(out.begin(), out.end(), want.begin()));

  ring.Reset(1);
  size_t from = at(4) - 5000;  // inside the B-picture before I-frame 4
  ring.FeedForward(f.bytes.data() + from, static_cast<uint32_t>(f.bytes.size() - from));
  out.assign(ring.OutputCount(), 0);
  ASSERT_TRUE(ring.Take(out.data(), static_cast<uint32_t>(out.size())));
  want = f.iframes[4];
  want.insert(want.end(), f.iframes[5].begin(), f.iframes[5].end());
  EXPECT_EQ(out, want);
}

// A backward block that ends inside an I-picture keeps the whole frame
// before it, with either rule; the first block of a push with the backward
// rule gives nothing of its last frame.
TEST(TrickRingTest, BackwardBlockCutInsideAPictureKeepsTheFramesBeforeIt) {
  filtertest::ClockPump pump(1);
  Fixture f(4);
  const size_t cut =
      static_cast<size_t>(std::search(f.bytes.begin(), f.bytes.end(), f.iframes[2].begin(), f.iframes[2].end()) -
                          f.bytes.begin()) + 1000;
  struct Case {
    int rule;
    std::vector<int> frames;
  } cases[] = {{1, {3, 1, 0}}, {0, {1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    CTimeShiftRing ring;
    ring.Reset(c.rule);
    ring.FeedBackward(f.bytes.data() + cut, static_cast<uint32_t>(f.bytes.size() - cut));
    ring.FeedBackward(f.bytes.data(), static_cast<uint32_t>(cut));
    std::vector<uint8_t> out(ring.OutputCount()), want;
    ASSERT_TRUE(ring.Take(out.data(), static_cast<uint32_t>(out.size())));
    for (int k : c.frames) want.insert(want.end(), f.iframes[k].begin(), f.iframes[k].end());
    EXPECT_EQ(out, want);
  }
}

// Fast forward over packetised video: wherever a block ends, inside a packet
// header, a payload or a picture, the frames come out as from one block.
TEST(TrickRingTest, FramesCutByTheBlockEndComeOutWhole) {
  filtertest::ClockPump pump(1);
  filtertest::StreamBuilder b;
  auto pack = [&] {
    size_t at = b.Code(0xBA);
    b.Data(10, 0x11);
    return at;
  };
  pack();
  b.VideoPacket();
  size_t i1 = b.Picture(1);
  b.Data(40, 1);
  size_t pes2 = b.Size();
  size_t pay2 = b.VideoPacket();
  b.Data(40, 2);
  size_t pes3 = b.Size();
  size_t pay3 = b.VideoPacket(3);
  b.Data(40, 3);
  size_t pack2 = pack();
  b.VideoPacket();
  b.Picture(2);  // ends the I-frame: its packets are not taken
  b.Data(40, 4);
  b.VideoPacket();
  b.Data(30, 5);
  pack();
  b.VideoPacket();
  size_t i2 = b.Picture(1);
  b.Data(40, 6);
  size_t pes5 = b.Size();
  size_t pay5 = b.VideoPacket();
  b.Data(40, 7);
  size_t end = pack();

  auto span = [&](std::vector<std::pair<size_t, size_t>> pieces) {
    std::vector<uint8_t> out;
    for (auto [from, to] : pieces) out.insert(out.end(), b.bytes.begin() + from, b.bytes.begin() + to);
    return out;
  };
  struct Case {
    int rule;
    std::vector<uint8_t> want;
  } cases[] = {
      {1, span({{i1, pes2}, {i2, pes5}})},
      {0, span({{i1, pes2}, {pay2, pes3}, {pay3, pack2}, {i2, pes5}, {pay5, end}})},
  };
  CTimeShiftRing ring;
  for (const Case& c : cases) {
    for (size_t cut = 1; cut < b.Size(); ++cut) {
      SCOPED_TRACE(testing::Message() << "rule " << c.rule << " cut at " << cut);
      ring.Reset(c.rule);
      ring.FeedForward(b.bytes.data(), static_cast<uint32_t>(cut));
      ring.FeedForward(b.bytes.data() + cut, static_cast<uint32_t>(b.Size() - cut));
      std::vector<uint8_t> out(ring.OutputCount());
      ASSERT_TRUE(ring.Take(out.data(), static_cast<uint32_t>(out.size())));
      ASSERT_EQ(out, c.want);
    }
  }
}

// Fast backward over packetised video whose I-frames run across the 256 KiB
// blocks: every frame that comes out is whole, the latest first.
TEST(TrickRingTest, BackwardBlocksGiveOnlyWholeFrames) {
  filtertest::ClockPump pump(1);
  filtertest::StreamBuilder b;
  auto pack = [&] {
    b.Code(0xBA);
    b.Data(10, 0x11);
  };
  for (int k = 0; k < 40; ++k) {
    pack();
    b.VideoPacket();
    b.Picture(1);
    b.bytes.push_back(static_cast<uint8_t>(0x40 | (k & 0x3F)));
    b.Data(3000, static_cast<uint8_t>(k));
    for (int p = 0; p < 8; ++p) {
      b.VideoPacket();
      b.Data(4000 + 97 * k, static_cast<uint8_t>(k + p));
    }
    pack();
    b.VideoPacket();
    b.Picture(2);
    b.Data(20000);
    pack();
    b.VideoPacket();
    b.Picture(3);
    b.Data(15000);
  }
  pack();

  // The frames as one scan of the whole recording finds them, by their first bytes.
  mpeg::BackwardScanner whole;
  auto index = mpeg::IndexBackwardBlock(b.bytes.data(), b.Size(), &whole, 100000);
  std::vector<std::vector<uint8_t>> frames;
  for (const mpeg::Piece& p : index) {
    if (p.iframeStart) frames.emplace_back();
    ASSERT_FALSE(frames.empty());
    frames.back().insert(frames.back().end(), b.bytes.begin() + p.start, b.bytes.begin() + p.start + p.length);
  }
  ASSERT_EQ(frames.size(), 40u);

  CTimeShiftRing ring;
  ring.Reset(0);
  std::vector<uint8_t> out;
  for (size_t end = b.Size(); end >= CTimeShiftStream::kTrickBlock; end -= CTimeShiftStream::kTrickBlock) {
    ring.FeedBackward(b.bytes.data() + end - CTimeShiftStream::kTrickBlock, CTimeShiftStream::kTrickBlock);
    size_t at = out.size();
    out.resize(at + ring.OutputCount());
    ASSERT_TRUE(ring.Take(out.data() + at, static_cast<uint32_t>(out.size() - at)));
  }
  int last = 40, shown = 0;
  for (size_t at = 0; at < out.size(); ++shown) {
    int k = out.size() - at > 8 ? (out[at + 8] & 0x3F) : -1;
    ASSERT_TRUE(k >= 0 && k < last) << "at " << at;
    ASSERT_LE(frames[k].size(), out.size() - at);
    ASSERT_TRUE(std::equal(frames[k].begin(), frames[k].end(), out.begin() + at)) << "frame " << k << " is not whole";
    at += frames[k].size();
    last = k;
  }
  EXPECT_GT(shown, 20);
}

}  // namespace
