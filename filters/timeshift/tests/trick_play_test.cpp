#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>

#include "clock_pump.h"
#include "sarn/temp_home.h"
#include "timeshift/TimeShiftStream.h"

namespace {

// A program-stream-like fixture: groups of an I-, a P- and a B-picture, each
// behind a pack header; I-frame k carries k in its first two data bytes.
struct Fixture {
  std::vector<uint8_t> bytes;
  std::vector<std::vector<uint8_t>> iframes;  // picture start up to the next pack header

  void Code(uint8_t s) { bytes.insert(bytes.end(), {0x00, 0x00, 0x01, s}); }
  void Pack() {
    Code(0xBA);
    bytes.insert(bytes.end(), 10, 0x44);
  }
  size_t Picture(int type, size_t n, int k) {
    size_t at = bytes.size();
    Code(0x00);
    bytes.insert(bytes.end(), {0x12, static_cast<uint8_t>(type << 3), 0xFF, 0xF8});
    bytes.push_back(static_cast<uint8_t>(0x40 | (k & 0x3F)));
    bytes.push_back(static_cast<uint8_t>(0x40 | ((k >> 6) & 0x3F)));
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(0x40 | ((k * 7 + i) & 0x3F)));
    return at;
  }
  explicit Fixture(int groups) {
    for (int k = 0; k < groups; ++k) {
      Pack();
      size_t at = Picture(1, 30000 + 97 * (k % 13), k);
      iframes.emplace_back(bytes.begin() + at, bytes.end());
      Pack();
      Picture(2, 20000, k);
      Pack();
      Picture(3, 15000, k);
    }
    Pack();
  }
};

// An upstream reader over a byte vector: the next bytes, S_FALSE at the end.
class VectorReader final : public IAsyncReader {
 public:
  explicit VectorReader(const std::vector<uint8_t>& data) : data_(data) {}
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return ++ref_; }
  STDMETHODIMP_(ULONG) Release() override { return --ref_; }
  STDMETHODIMP RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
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
  STDMETHODIMP BeginFlush() override { return S_OK; }
  STDMETHODIMP EndFlush() override { return S_OK; }
  std::atomic<ULONG> ref_{0};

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
    stream_.SetCapacity(16 << 20);
    stream_.SetSource(std::make_shared<CUpstreamReader>(&reader_));
    ASSERT_TRUE(stream_.StartTimeShift());
    uint64_t whole = fixture_.bytes.size() / CTimeShiftStream::kWriterBlock * CTimeShiftStream::kWriterBlock;
    ASSERT_TRUE(tstest::WaitUntil([&] { return stream_.Written() == whole; }));
  }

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
      int k = (p[8] & 0x3F) | ((p[9] & 0x3F) << 6);
      EXPECT_TRUE(k < static_cast<int>(fixture_.iframes.size()) && p == fixture_.iframes[k])
          << "piece " << frames.size() << " is not I-frame " << k;
      frames.push_back(k);
    }
    return frames;
  }

  tstest::ClockPump pump_{1};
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

}  // namespace
