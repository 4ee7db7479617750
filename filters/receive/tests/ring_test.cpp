/*
 * Checks the receive filter's memory source by writing into its ring directly, announcing each new
 * write index and comparing what the stream reads back with a sequence computed from the byte's
 * position. The test thread is both writer and reader, and a pump moves the virtual clock whenever
 * a read waits, so three-second timeouts pass quickly. A last test puts the filter into a graph
 * with a probe, to see a value handed on to the splitter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "com/objbase.h"
#include "filtertest/clock_pump.h"
#include "filtertest/graph_test.h"
#include "receive/ReceiveFilter.h"
#include "receive_sink.h"

namespace {

constexpr DWORD kRing = kReceiveRingSize;

// The product alone repeats every 256 bytes; the shifted part changes it every 512, so data from a
// wrong block shows. Byte 0 is 0, while byte 512 is 0 ^ 1 = 1.
uint8_t RingByte(uint64_t n) { return static_cast<uint8_t>((n * 131) ^ (n >> 9)); }

// The memory source as a disc recorder feeds it: bytes into the ring, then SetValue.
class RingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HRESULT hr = S_OK;
    rcv_ = new CReceiveFilter(nullptr, &hr);
    // An object made with new starts with no references. This one is the fixture's own, and
    // TearDown gives it back after settings_.
    rcv_->NonDelegatingAddRef();
    rcv_->NonDelegatingQueryInterface(IID_IReceiveSettings, reinterpret_cast<void**>(&settings_));
    ASSERT_EQ(settings_->GetValue(&ring_), S_OK);
  }
  void TearDown() override {
    settings_->Release();
    rcv_->NonDelegatingRelease();
  }
  // Writes the next n bytes of the sequence and announces them.
  void Feed(size_t n) {
    // fed_ counts all bytes ever written and only the index wraps. The bytes must be in place
    // before SetValue makes them readable. SetValue gets a position and not a count, so feeding
    // exactly kRing bytes would announce nothing new.
    for (size_t i = 0; i < n; ++i) ring_[(fed_ + i) % kRing] = RingByte(fed_ + i);
    fed_ += n;
    settings_->SetValue(static_cast<LONG>(fed_ % kRing));
  }
  HRESULT Read(std::vector<uint8_t>* out, DWORD n) {
    // The 0xEE filling shows whether a read touched the buffer. The length must be the full n even
    // when the read starved.
    out->assign(n, 0xEE);
    DWORD got = 0;
    HRESULT hr = rcv_->Stream().Read(out->data(), n, FALSE, &got);
    EXPECT_EQ(got, n);
    return hr;
  }
  static bool IsSequence(const std::vector<uint8_t>& v, uint64_t from) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] != RingByte(from + i)) return false;
    return true;
  }

  // One thread, because the test's own thread is the only one that waits on the clock.
  filtertest::ClockPump pump_{1};
  CReceiveFilter* rcv_ = nullptr;
  IReceiveSettings* settings_ = nullptr;
  BYTE* ring_ = nullptr;
  uint64_t fed_ = 0;
};

TEST_F(RingTest, ReadsServeTheRingInOrderAcrossItsEnd) {
  std::vector<uint8_t> got;
  uint64_t read = 0;
  // Steps that wrap the ring several times; each read waits for its bytes.
  for (int round = 0; round < 12; ++round) {
    Feed(700000);
    // 700,000 fed against reads of 300,000 leaves 100,000, then 200,000, then nothing after every
    // third round, so reads meet the ring's end at varying offsets.
    while (fed_ - read >= 300000) {
      ASSERT_EQ(Read(&got, 300000), S_OK);
      ASSERT_TRUE(IsSequence(got, read)) << "at " << read;
      read += 300000;
    }
  }
  EXPECT_EQ(rcv_->Stream().LostBytes(), 0u);
}

TEST_F(RingTest, StarvingReadGivesUpAfterThreeSecondsWithTheBufferUntouched) {
  Feed(1000);
  std::vector<uint8_t> got;
  uint64_t start = win32::ClockMs();
  // With 1000 of 4096 bytes there, the read takes none of them and still answers S_OK; the 1000
  // stay for the next read.
  ASSERT_EQ(Read(&got, 4096), S_OK);
  EXPECT_GE(win32::ClockMs() - start, 3000u);
  EXPECT_EQ(got, std::vector<uint8_t>(4096, 0xEE));
  ASSERT_EQ(Read(&got, 1000), S_OK) << "what was there is still served";
  EXPECT_TRUE(IsSequence(got, 0));
}

TEST_F(RingTest, AWriterThatLapsTheReaderIsDetectedAndTheReaderSkipsToTheNewBytes) {
  Feed(kRing - 100);
  Feed(kRing / 2);  // overwrote the first half, unread
  std::vector<uint8_t> got;
  Feed(4096);
  // The content of this read is left unchecked; only the loss has to be counted. The order is
  // judged on the next one.
  ASSERT_EQ(Read(&got, 4096), S_OK);
  EXPECT_GT(rcv_->Stream().LostBytes(), 0u);
  Feed(4096);
  ASSERT_EQ(Read(&got, 4096), S_OK);
  EXPECT_TRUE(IsSequence(got, fed_ - 4096)) << "after the overrun reads go on with the newest bytes";
}

TEST_F(RingTest, StopRewindsTheReadIndexAndStopAndDisconnectEmptiesTheRing) {
  Feed(8192);
  std::vector<uint8_t> got;
  ASSERT_EQ(Read(&got, 8192), S_OK);
  ASSERT_EQ(rcv_->Stop(), S_OK);
  // Stop puts back the read index but not the write index, so the same 8192 bytes are readable
  // once more.
  ASSERT_EQ(Read(&got, 8192), S_OK);
  EXPECT_TRUE(IsSequence(got, 0)) << "served again from the ring's start";
  ASSERT_EQ(settings_->StopAndDisconnect(), S_OK);
  uint64_t start = win32::ClockMs();
  ASSERT_EQ(Read(&got, 16), S_OK);
  EXPECT_GE(win32::ClockMs() - start, 3000u) << "nothing to read after the reset";
}

// A "DVB TS Splitter" stand-in that keeps the value it was handed.
class CSplitterProbe final : public CBaseFilter, public ISplitterStreamInfo {
 public:
  CSplitterProbe() : CBaseFilter("Splitter probe", nullptr, &lock_, GUID_NULL) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ISplitterStreamInfo) return GetInterface(static_cast<ISplitterStreamInfo*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP SetStreamValue(LONG value) override {
    value_ = value;
    return S_OK;
  }
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }
  LONG value_ = -1;

 private:
  CCritSec lock_;
};

using ReceiveGraphTest = filtertest::GraphTest;

TEST_F(ReceiveGraphTest, NotifySplitterReachesTheSplitterByName) {
  HRESULT hr = S_OK;
  auto* rcv = new CReceiveFilter(nullptr, &hr);
  auto* probe = new CSplitterProbe;
  IReceiveSettings* settings = nullptr;
  rcv->NonDelegatingQueryInterface(IID_IReceiveSettings, reinterpret_cast<void**>(&settings));
  EXPECT_EQ(settings->NotifySplitter(5), E_FAIL) << "not in a graph";
  ASSERT_EQ(Add(rcv, L"DVB Receive Filter"), S_OK);
  EXPECT_EQ(settings->NotifySplitter(5), E_FAIL) << "no splitter";
  ASSERT_EQ(Add(probe, L"DVB TS Splitter"), S_OK);
  EXPECT_EQ(settings->NotifySplitter(7), S_OK);
  EXPECT_EQ(probe->value_, 7);
  settings->Release();
}

}  // namespace
