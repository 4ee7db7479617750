// A service recording of the simulated air (the program stream "DVB Source"
// records) through the receive filter: played into "DVB Splitter" as live
// TV is, and trick-played in both directions into I-frames that decode.
#include <gtest/gtest.h>

#include "com/objbase.h"
#include "drivers/dvb_source.h"
#include "drivers/hardware_config.h"
#include "drivers/program_stream.h"
#include "filtertest/default_air.h"
#include "filtertest/graph_test.h"
#include "filtertest/iframe_pieces.h"
#include "filtertest/video_sink.h"
#include "filtertest/wait_until.h"
#include "receive/ReceiveFilter.h"
#include "receive/ReceiveStream.h"

namespace {

constexpr int kTerrestrial = 40;  // network kind of the default air's terrestrial front end

// Each test starts with the recording on disk as C:\rec.mpg and in memory as recording_, and with
// pass_, the same service over a single pass of the loop, as the reference for its I-frames.
class RecordingTest : public filtertest::GraphTest {
 protected:
  void SetUp() override {
    filtertest::InstallDefaultAir(home_);
    // A failed ASSERT returns only from the function it stands in, so SetUp has to ask after each
    // helper whether to go on.
    if (HasFatalFailure()) return;
    GraphTest::SetUp();
    if (HasFatalFailure()) return;
    IBaseFilter* source = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&source)),
              S_OK);
    IDvbSourceCiData* kind = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_IDvbSourceCiData, reinterpret_cast<void**>(&kind)), S_OK);
    kind->SetNetworkKind(kTerrestrial);
    kind->Release();
    IDvbSourceControl* self = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_DvbSourceSelf, reinterpret_cast<void**>(&self)), S_OK);
    const BOOL locked = self->Tune(474000, 8, 0, 0, 0);
    // LockedStream belongs to the class and not to the interface, hence the cast. The shared_ptr
    // keeps the stream usable after the source is released below.
    std::shared_ptr<const drivers::TunedStream> stream = static_cast<drivers::DvbSource*>(self)->LockedStream();
    // Both references go back before the ASSERT that follows, since a failing one leaves SetUp at
    // once.
    self->Release();
    source->Release();
    ASSERT_TRUE(locked && stream && !stream->tables.services.empty()) << "Valley 1 is on the default air";
    // What a recording of the first service holds after 20 passes of the loop.
    const auto tracks = drivers::ServiceTracks(stream->tables.services[0], true, 0);
    // Both strings are cut from the same stream and tracks and differ only in length: one pass
    // against twenty. An I-frame found in the recording can therefore be looked up among those of
    // pass_.
    pass_ = drivers::ProgramStreamOfLoop(stream, tracks, stream->bytes.size());
    recording_ = drivers::ProgramStreamOfLoop(stream, tracks, stream->bytes.size() * 20);
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before a test loads it.
    std::ofstream(home_.File("rec.mpg"), std::ios::binary).write(recording_.data(), static_cast<std::streamsize>(recording_.size()));
  }

  std::string pass_, recording_;
};

TEST_F(RecordingTest, PlaysThroughTheSplitterAsLiveTvDoes) {
  HRESULT hr = S_OK;
  auto* rcv = new CReceiveFilter(nullptr, &hr);
  IBaseFilter* splitter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DvbSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&splitter)),
            S_OK);
  auto* sink = new filtertest::VideoSink;
  ASSERT_EQ(Add(rcv, L"DVB Receive Filter"), S_OK);
  ASSERT_EQ(Add(splitter, L"DVB Splitter"), S_OK);
  splitter->Release();
  ASSERT_EQ(Add(sink, L"Sink"), S_OK);
  IReceiveControl* rc = nullptr;
  rcv->NonDelegatingQueryInterface(IID_IReceiveControl, reinterpret_cast<void**>(&rc));
  ASSERT_EQ(rc->LoadFile("C:\\rec.mpg"), S_OK);
  rc->Release();
  IPin *in = nullptr, *video = nullptr;
  ASSERT_EQ(splitter->FindPin(L"Input", &in), S_OK);
  ASSERT_EQ(graph_->ConnectDirect(rcv->GetPin(0), in, nullptr), S_OK) << "the splitter takes the program stream";
  ASSERT_EQ(splitter->FindPin(L"Video", &video), S_OK);
  ASSERT_EQ(graph_->ConnectDirect(video, sink->input, nullptr), S_OK);
  in->Release();
  video->Release();
  ASSERT_EQ(control_->Run(), S_OK);
  // The video inside the first 1,048,576 bytes of the recording is the yardstick. It is shorter
  // than that, as the program stream's own headers and other tracks drop out.
  const std::string want = filtertest::VideoOf(recording_.substr(0, 1 << 20));
  // Delivery runs on other threads, so the test waits for enough bytes rather than for the end of
  // the recording.
  ASSERT_TRUE(filtertest::WaitUntil([&] { return sink->Data().size() >= want.size(); })) << sink->Data().size();
  control_->Stop();
  const std::string got = sink->Data();
  // The sink may have taken more than was waited for before the graph stopped, so only the first
  // want.size() bytes are compared.
  EXPECT_EQ(got.compare(0, want.size(), want), 0) << "the recording's video, byte for byte";
}

TEST_F(RecordingTest, TrickPlayGivesWholeIFramesThatDecode) {
  const filtertest::StreamIFrames frames(pass_);
  const int n = static_cast<int>(frames.index.size());
  // The frames are numbered within one pass and start over with the next. With very few of them a
  // step forward could not be told from a step back: of two frames, each is both the next and the
  // previous one.
  ASSERT_GE(n, 4);
  CReceiveStream stream;
  ASSERT_EQ(stream.LoadFile("C:\\rec.mpg"), S_OK);
  for (const auto mode : {CReceiveTrickPlay::kForward, CReceiveTrickPlay::kBackward}) {
    const bool forward = mode == CReceiveTrickPlay::kForward;
    SCOPED_TRACE(forward ? "forward" : "backward");
    // Backward begins 65,536 bytes before the end of the file, forward at its first byte.
    ASSERT_TRUE(stream.MoveTo(forward ? 0 : static_cast<LONGLONG>(recording_.size()) - 0x10000));
    ASSERT_EQ(stream.StartTrick(mode), S_OK);
    std::string out;
    std::vector<uint8_t> buf(0x10000);
    // The cap of 10,000 reads turns a push that never ends into a failed Ended() check below
    // instead of a test that hangs.
    for (int reads = 0; reads < 10000; ++reads) {
      DWORD got = 0;
      const HRESULT hr = stream.Read(buf.data(), static_cast<DWORD>(buf.size()), FALSE, &got);
      // Appended before the result is checked, since the read that reports the end can still bring
      // bytes.
      out.append(reinterpret_cast<const char*>(buf.data()), got);
      if (hr != S_OK) break;
    }
    EXPECT_TRUE(stream.Ended()) << "the push reaches the file's " << (forward ? "end" : "start");
    stream.StopTrick(mode);
    const std::vector<std::string> pieces = filtertest::IFramePieces(out);
    // Twenty passes of at least 4 I-frames make about 80, so more than 40 pieces shows that the
    // push crossed much of the recording and did not stop early.
    ASSERT_GT(pieces.size(), 40u);
    std::vector<int> order;
    for (const std::string& p : pieces) {
      order.push_back(frames.Of(p));
      // Of answers below zero for a piece that matches no frame of pass_, so a cut or merged
      // I-frame stops the test here, before the order is judged.
      ASSERT_GE(order.back(), 0) << "piece " << order.size() - 1 << " of " << p.size() << " bytes is no whole I-frame";
    }
    // The count n goes along because the numbers wrap: with 12 frames in a pass, 10, 11, 0, 1 is
    // still a run of single steps forward.
    for (const int step : filtertest::FrameSteps(order, n, forward)) {
      if (forward) EXPECT_EQ(step, 1) << "every I-frame in order";
      else EXPECT_TRUE(step == 1 || step == 2) << "latest first, at most the one a block's edge cuts left out";
    }
    // Matching bytes are not enough: every piece must also come out of the decoder as an
    // I-picture.
    EXPECT_EQ(filtertest::DecodedIPictures(frames, pieces), static_cast<int>(pieces.size()));
  }
}

}  // namespace
