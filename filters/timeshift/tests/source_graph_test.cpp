#include <gtest/gtest.h>

#include "com/objbase.h"
#include "drivers/dvb_source.h"
#include "drivers/hardware_config.h"
#include "drivers/program_stream.h"
#include "filtertest/clock_pump.h"
#include "filtertest/default_air.h"
#include "filtertest/graph_test.h"
#include "filtertest/iframe_pieces.h"
#include "filtertest/video_sink.h"
#include "filtertest/wait_until.h"
#include "live_filters.h"
#include "mpeg/start_code.h"
#include "timeshift/TimeShiftFilter.h"

using filtertest::WaitUntil;

namespace {

constexpr LONG kChunk = 188 * 64;
constexpr int kTerrestrial = 40;  // network kind of the default air's terrestrial front end

// "DVB Source" tuned on the default air -> "DVB Time-Shift" -> a pulling sink,
// on the virtual clock.
class SourceGraphTest : public filtertest::GraphTest {
 protected:
  void SetUp() override {
    filtertest::InstallDefaultAir(home_);
    if (HasFatalFailure()) return;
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
  // At least the first n bytes "Stream 1" airs: the set-up service's program
  // stream out of the multiplex, looped as a live tuner gives it.
  std::string Aired(size_t n) {
    for (uint64_t ts = stream_->bytes.size();; ts *= 2) {
      std::string out = drivers::ProgramStreamOfLoop(stream_, Tracks(), ts);
      if (out.size() >= n) return out;
    }
  }
  drivers::ProgramTracks Tracks() const { return drivers::ServiceTracks(stream_->tables.services[0], true, 0); }
  size_t AiredPerPass() const { return drivers::ProgramStreamOfLoop(stream_, Tracks(), stream_->bytes.size()).size(); }
  // At least the first n bytes of the service's video as aired.
  std::string AiredVideo(size_t n) {
    for (size_t ps = AiredPerPass();; ps *= 2) {
      std::string video = filtertest::VideoOf(Aired(ps));
      if (video.size() >= n) return video;
    }
  }
  std::string Received() {
    auto d = sink_->Data();
    return std::string(d.begin(), d.end());
  }
  void WaitReceived(size_t n) { ASSERT_TRUE(WaitUntil([&] { return sink_->Received() >= n; })) << sink_->Received(); }
  // Of the program stream.
  double BytesPerMs() const {
    return static_cast<double>(AiredPerPass()) / static_cast<double>(stream_->bytes.size()) * stream_->bytesPerSecond / 1000.0;
  }

  filtertest::ClockPump pump_{2};  // the writer and the sink
  IBaseFilter* source_ = nullptr;
  IDvbSourceControl* tuner_ = nullptr;
  std::shared_ptr<const drivers::TunedStream> stream_;
  CTimeShiftFilter* ts_ = nullptr;
  tstest::CPullSink* sink_ = nullptr;
  ITimeShiftControl* tsc_ = nullptr;
};

// Where got[from, from + n) is found in the aired bytes, or npos; of several
// places (a piece of picture payload alone recurs in every pass of the loop),
// the one from which the most of the rest of got follows.
size_t FindRun(const std::string& aired, const std::string& got, size_t from, size_t n) {
  size_t best = std::string::npos, bestLength = 0;
  for (size_t at = aired.find(got.substr(from, n)); at != std::string::npos; at = aired.find(got.substr(from, n), at + 1)) {
    size_t length = 0;
    while (from + length < got.size() && at + length < aired.size() && got[from + length] == aired[at + length]) ++length;
    if (best == std::string::npos || length > bestLength) best = at, bestLength = length;
  }
  return best;
}

TEST_F(SourceGraphTest, LivePassThroughDeliversEveryByteInOrder) {
  ASSERT_EQ(control_->Run(), S_OK);
  const size_t want = AiredPerPass() + 4 * kChunk;  // past the loop's wrap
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
  aired = Aired(got.size() * 4 + AiredPerPass());
  const size_t at = FindRun(aired, got, before, kChunk);
  ASSERT_NE(at, std::string::npos) << "no aired packet after the return to live";
  size_t diff = 0;
  while (before + diff < got.size() && at + diff < aired.size() && got[before + diff] == aired[at + diff]) ++diff;
  EXPECT_EQ(before + diff, got.size()) << "from " << before << " at " << at;
}

// The I-frame pieces of trick play up to the first system code: the read that
// ended the push may have brought normal bytes, so the last piece is left out.
std::vector<std::string> TrickPieces(const std::string& out) {
  const auto* data = reinterpret_cast<const uint8_t*>(out.data());
  size_t end = out.size();
  for (ptrdiff_t at = mpeg::FindStartCode(data, out.size(), 0); at >= 0; at = mpeg::FindStartCode(data, out.size(), at + 3)) {
    if (data[at + 3] >= 0xB9) {
      end = static_cast<size_t>(at);
      break;
    }
  }
  std::vector<std::string> pieces = filtertest::IFramePieces(out.substr(0, end));
  if (!pieces.empty()) pieces.pop_back();
  return pieces;
}

// Trick play from the live ring on the simulated air: the air goes to the
// ring while the graph is paused, then fast forward runs up to the live edge
// and fast backward down to the ring's start, with the rule the digital
// graph passes (1) and the analog one (0). What comes out is whole I-frames
// of the service, one after the other forward, latest first backward, and
// they decode as pictures.
TEST_F(SourceGraphTest, TrickPlayFromTheLiveRingGivesWholeIFramesThatDecode) {
  // The I-frames of one pass of the loop, in order; the moving block makes each one of its own.
  const filtertest::StreamIFrames aired(drivers::ProgramStreamOfLoop(stream_, Tracks(), stream_->bytes.size()));
  const int frames = static_cast<int>(aired.index.size());
  ASSERT_GE(frames, 4);

  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(8 * kChunk);
  for (const LONG rule : {1, 0}) {
    SCOPED_TRACE(rule);
    // Eight trick blocks of the air into the ring: a push reads the ring a
    // block at a time, and backward starts wherever forward left the reader,
    // which is anywhere in the last block before the live edge.
    ASSERT_EQ(control_->Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return sink_->Idle(); }));
    LONGLONG buffered = 0, from = 0;
    tsc_->GetBufferedLength(&from);
    ASSERT_TRUE(WaitUntil([&] {
      tsc_->GetBufferedLength(&buffered);
      return buffered >= from + static_cast<LONGLONG>(8 * CTimeShiftReader::kTrickBlock);
    }));
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(forward ? "forward" : "backward");
      ASSERT_EQ(forward ? tsc_->StartPushForward(rule) : tsc_->StartPushBackward(rule), S_OK);
      const size_t before = sink_->Received();
      ASSERT_EQ(control_->Run(), S_OK);
      LONG pushing = 1;
      ASSERT_TRUE(WaitUntil([&] {
        tsc_->IsPushing(&pushing);
        return pushing == 0;
      })) << "the push ends by itself at the " << (forward ? "live edge" : "ring's start");
      ASSERT_EQ(control_->Pause(), S_OK);
      ASSERT_TRUE(WaitUntil([&] { return sink_->Idle(); }));
      const std::string out = Received().substr(before);
      const std::vector<std::string> pieces = TrickPieces(out);
      ASSERT_GE(pieces.size(), 6u) << out.size() << " bytes";
      std::vector<int> order;
      for (const std::string& p : pieces) {
        order.push_back(aired.Of(p));
        ASSERT_GE(order.back(), 0) << "piece " << order.size() - 1 << " of " << p.size() << " bytes is no whole I-frame";
      }
      for (const int step : filtertest::FrameSteps(order, frames, forward)) {
        if (forward) EXPECT_EQ(step, 1) << "every I-frame in order";
        else EXPECT_TRUE(step == 1 || step == 2) << "latest first, at most the one a block's edge cuts left out";
      }
      EXPECT_EQ(filtertest::DecodedIPictures(aired, pieces), static_cast<int>(pieces.size()));
    }
  }
  control_->Stop();
}

// Live TV as the playback graph connects it: "Stream 1" -> "DVB Time-Shift"
// -> "DVB Splitter" -> video. Paused and run again, the video goes on from
// the ring where it stopped: the service's video, byte for byte, without a gap.
TEST_F(SourceGraphTest, LiveVideoThroughTheTimeShiftFilterAndTheSplitterGoesOnAfterAPause) {
  ASSERT_EQ(graph_->Disconnect(ts_->GetPin(1)), S_OK);
  ASSERT_EQ(graph_->Disconnect(sink_->InPin()), S_OK);
  IBaseFilter* splitter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DvbSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&splitter)),
            S_OK);
  ASSERT_EQ(Add(splitter, L"DVB Splitter"), S_OK);
  splitter->Release();
  auto* video = new filtertest::VideoSink;
  ASSERT_EQ(Add(video, L"Video sink"), S_OK);
  IPin *in = nullptr, *out = nullptr;
  ASSERT_EQ(splitter->FindPin(L"Input", &in), S_OK);
  EXPECT_EQ(graph_->Connect(ts_->GetPin(1), in), S_OK) << "the splitter takes what the time-shift filter serves";
  in->Release();
  ASSERT_EQ(splitter->FindPin(L"Video", &out), S_OK);
  ASSERT_EQ(graph_->ConnectDirect(out, video->input, nullptr), S_OK);
  out->Release();

  const size_t pass = AiredVideo(1).size();  // the video of one pass of the loop
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitUntil([&] { return video->Data().size() >= pass / 2; }));
  ASSERT_EQ(control_->Pause(), S_OK);
  LONGLONG buffered = 0;
  ASSERT_TRUE(WaitUntil([&] {
    tsc_->GetBufferedLength(&buffered);
    return buffered >= static_cast<LONGLONG>(1000 * BytesPerMs());
  }));
  const size_t atResume = video->Data().size();
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitUntil([&] { return video->Data().size() >= atResume + pass; }));
  control_->Stop();
  // The clock runs at the machine's speed: until the stop, any amount more may have come.
  const std::string got = video->Data();
  const std::string aired = AiredVideo(got.size());
  size_t diff = 0;
  while (diff < got.size() && got[diff] == aired[diff]) ++diff;
  EXPECT_EQ(diff, got.size()) << "first byte of the video that is not the service's, of " << got.size();
}

}  // namespace
