#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "com/objbase.h"
#include "drivers/dvb_source.h"
#include "drivers/hardware_config.h"
#include "filtertest/clock_pump.h"
#include "filtertest/graph_test.h"
#include "filtertest/wait_until.h"
#include "live_filters.h"
#include "timeshift/TimeShiftFilter.h"
#include "win32/home.h"

using filtertest::WaitUntil;

namespace {

constexpr LONG kChunk = 188 * 64;
constexpr int kTerrestrial = 40;  // network kind of the default air's terrestrial front end

// "DVB Source" tuned on the default air -> "DVB Time-Shift" -> a pulling sink,
// on the virtual clock.
class SourceGraphTest : public filtertest::GraphTest {
 protected:
  void SetUp() override {
    std::ifstream in(win32::ResourceFolder() + "/home/hardware.ini");
    std::stringstream text;
    text << in.rdbuf();
    home_.Write("hardware.ini", text.str());
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    GraphTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&source_)),
              S_OK);
    ASSERT_EQ(source_->QueryInterface(IID_IDvbSourceControl, reinterpret_cast<void**>(&tuner_)), S_OK);
    IDvbSourceCiData* kind = nullptr;
    ASSERT_EQ(source_->QueryInterface(IID_IDvbSourceCiData, reinterpret_cast<void**>(&kind)), S_OK);
    EXPECT_EQ(kind->SetNetworkKind(kTerrestrial), S_OK);
    kind->Release();
    ASSERT_TRUE(tuner_->Tune(474000, 8, 0, 0, 0)) << "Valley 1 is on the default air";
    IDvbSourceControl* self = nullptr;
    ASSERT_EQ(source_->QueryInterface(IID_DvbSourceSelf, reinterpret_cast<void**>(&self)), S_OK);
    stream_ = static_cast<drivers::DvbSource*>(self)->LockedStream();
    self->Release();
    ASSERT_TRUE(stream_ && !stream_->tables.services.empty());
    ASSERT_EQ(tuner_->SetStream(0, 0, 0, 0, stream_->tables.services[0].serviceId, 0, 0, 0), S_OK);

    ts_ = new CTimeShiftFilter(nullptr, 1 << 20);
    sink_ = new tstest::CPullSink(kChunk);
    ts_->NonDelegatingQueryInterface(IID_ITimeShiftControl, reinterpret_cast<void**>(&tsc_));
    ASSERT_EQ(tsc_->SetBufferSize(64 << 20), S_OK);
    ASSERT_EQ(Add(source_, L"DVB Source"), S_OK);
    ASSERT_EQ(Add(ts_, L"DVB Time-Shift"), S_OK);
    ASSERT_EQ(Add(sink_, L"Sink"), S_OK);
    IPin* out = nullptr;
    ASSERT_EQ(source_->FindPin(L"Stream 1", &out), S_OK);
    ASSERT_EQ(graph_->ConnectDirect(out, ts_->GetPin(0), nullptr), S_OK) << "Stream In takes Stream 1";
    out->Release();
    ASSERT_EQ(graph_->ConnectDirect(ts_->GetPin(1), sink_->InPin(), nullptr), S_OK);
  }
  void TearDown() override {
    if (tsc_) tsc_->Release();
    if (tuner_) tuner_->Release();
    if (source_) source_->Release();
    GraphTest::TearDown();
  }
  // At least the first n bytes the tuned multiplex airs, looped as a live tuner gives it.
  std::string Aired(size_t n) {
    drivers::StreamLoop loop(stream_);
    std::string out(n / 188 * 188 + 188, '\0');
    out.resize(loop.Read(reinterpret_cast<uint8_t*>(out.data()), out.size()));
    return out;
  }
  std::string Received() {
    auto d = sink_->Data();
    return std::string(d.begin(), d.end());
  }
  void WaitReceived(size_t n) { ASSERT_TRUE(WaitUntil([&] { return sink_->Received() >= n; })) << sink_->Received(); }
  double BytesPerMs() const { return stream_->bytesPerSecond / 1000.0; }

  filtertest::ClockPump pump_{2};  // the writer and the sink
  IBaseFilter* source_ = nullptr;
  IDvbSourceControl* tuner_ = nullptr;
  std::shared_ptr<const drivers::TunedStream> stream_;
  CTimeShiftFilter* ts_ = nullptr;
  tstest::CPullSink* sink_ = nullptr;
  ITimeShiftControl* tsc_ = nullptr;
};

// Where got[from, from + n) is found in the aired bytes, or npos.
size_t FindRun(const std::string& aired, const std::string& got, size_t from, size_t n) {
  return aired.find(got.substr(from, n));
}

TEST_F(SourceGraphTest, LivePassThroughDeliversEveryByteInOrder) {
  ASSERT_EQ(control_->Run(), S_OK);
  const size_t want = stream_->bytes.size() + 4 * kChunk;  // past the loop's wrap
  WaitReceived(want);
  control_->Stop();
  const std::string got = Received();
  const std::string aired = Aired(got.size());
  ASSERT_GE(aired.size(), got.size());
  size_t diff = 0;
  while (diff < got.size() && got[diff] == aired[diff]) ++diff;
  EXPECT_EQ(diff, got.size()) << "first byte that is not the air's, of " << got.size();
}

TEST_F(SourceGraphTest, PausedPartCatchesUpThenLiveReturns) {
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(8 * kChunk);
  ASSERT_EQ(control_->Pause(), S_OK);
  LONG state = -1;
  tsc_->GetState(&state);
  EXPECT_EQ(state, 1);
  // A second of the air goes to the ring while nothing is read.
  const auto paused = static_cast<LONGLONG>(1000 * BytesPerMs());
  LONGLONG buffered = 0, played = 0;
  ASSERT_TRUE(WaitUntil([&] {
    tsc_->GetBufferedLength(&buffered);
    return buffered >= paused;
  }));
  const size_t atResume = sink_->Received();
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(atResume + static_cast<size_t>(paused) + 4 * kChunk);
  ASSERT_TRUE(WaitUntil([&] {
    tsc_->GetBufferedLength(&buffered);
    tsc_->GetPlayPosition(&played);
    return buffered - played < 4 * kChunk;
  })) << "the reader closes up to the live edge";
  std::string got = Received();
  std::string aired = Aired(got.size());
  EXPECT_EQ(got.compare(0, got.size(), aired, 0, got.size()), 0) << "live, paused part and catch-up without a gap";

  // Back to live: the bytes come from the air again, a whole run of the loop.
  control_->Stop();
  tsc_->GetState(&state);
  EXPECT_EQ(state, 0);
  // A read under way when the graph stopped lands before the mark, not after it.
  ASSERT_TRUE(WaitUntil([&] { return sink_->Idle(); }));
  const size_t before = sink_->Received();
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(before + 16 * kChunk);
  control_->Stop();
  got = Received();
  // The loop has aired more than the sink got (the ring's writer read on): look well past it.
  aired = Aired(got.size() * 4 + stream_->bytes.size());
  const size_t at = FindRun(aired, got, before, kChunk);
  ASSERT_NE(at, std::string::npos) << "no aired packet after the return to live";
  size_t diff = 0;
  while (before + diff < got.size() && got[before + diff] == aired[at + diff]) ++diff;
  EXPECT_EQ(before + diff, got.size()) << "from " << before << " at " << at;
}

}  // namespace
