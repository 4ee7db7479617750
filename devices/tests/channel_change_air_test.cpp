// The channel change on the default air: what the frame is told for each
// outcome, always with the graph's own index; one change at a time; the stop
// handshake with a change waiting for a weak terrestrial lock; the CI data
// the change's pump hands to the module in pieces the command can carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "channel_air_fixture.h"
#include "drivers/receiver_state.h"
#include "fake_com.h"

namespace {

using devicetest::Message;
using devicetest::SentToSink;
using devicetest::Tuning;
using Access = TunerGraphTestAccess;

class ChannelChangeAirTest : public devicetest::ChannelAirTest {};

// The index sits in lParam of the ready and changed messages but in wParam of the status message.
// kIndex is 2, so a swap with the 0 or 1 beside it would show in the comparison.
TEST_F(ChannelChangeAirTest, EveryOutcomeIsReportedWithTheGraphsOwnIndex) {
  const Tuning valley1{3, 474000, 8, 0};
  const WPARAM index = kIndex;
  struct Case {
    const char* name;
    int row;
    std::function<GraphProgram(CTunerGraph&)> program;
    std::vector<Message> messages;
    int playMode, state;
  } cases[] = {
      {"a TV service plays",
       devicetest::kHybridRow,
       [&](CTunerGraph& g) { return ServiceProgram(g, valley1, "Valley One"); },
       {{WM_CHANNEL_VIDEO_READY, 0, index}, {WM_CHANNEL_CHANGED, 0, index}},
       kPlayLiveTv,
       kStateLive},
      {"a radio service plays",
       devicetest::kHybridRow,
       [&](CTunerGraph& g) { return ServiceProgram(g, valley1, "Valley Radio"); },
       {{WM_CHANNEL_VIDEO_READY, 0, index}, {WM_CHANNEL_CHANGED, 0, index}},
       kPlayLiveRadio,
       kStateLive},
      {"no carrier at the frequency",
       devicetest::kHybridRow,
       [](CTunerGraph&) { return devicetest::Program({3, 800000, 8, 0}); },
       {{WM_CHANNEL_STATUS, index, 1}, {WM_CHANNEL_CHANGED, 0, index}},
       kPlayNothing,
       kStateIdle},
      {"no LNB oscillator for the carrier",
       devicetest::kSatelliteRow,
       [](CTunerGraph&) { return devicetest::Program(devicetest::Satellite(3000, 22000, 1, 1)); },
       {{WM_CHANNEL_STATUS, index, 1}, {WM_CHANNEL_CHANGED, 0, index}},
       kPlayNothing,
       kStateIdle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = StartReceiver(c.row);
    GraphProgram program = c.program(*graph);
    // Building a service's record tunes the graph first, so the sink is emptied here and the exact
    // comparison below sees only what the change itself sent.
    SentToSink().clear();
    ASSERT_EQ(graph->StartChannelChange(&program), 1);
    // The changed message ends failed changes as well as successful ones, so this wait serves
    // every case. Mode and state are read only after the busy flag has dropped too.
    ASSERT_TRUE(PumpUntil(ChannelChanged));
    EXPECT_TRUE(PumpUntil([&] { return !graph->IsChannelChangeBusy(); }));
    EXPECT_EQ(SentToSink(), c.messages);
    EXPECT_EQ(graph->GetPlayMode(), c.playMode);
    EXPECT_EQ(graph->GetDeviceState(), c.state);
    graph->Stop();
  }
}

TEST_F(ChannelChangeAirTest, AChangeNeedsThePlaybackGraph) {
  CTunerGraph unstarted;
  GraphProgram program = devicetest::Program({3, 474000, 8, 0});
  EXPECT_EQ(unstarted.StartChannelChange(&program), 0);
  EXPECT_FALSE(unstarted.IsChannelThreadRunning());
}

TEST_F(ChannelChangeAirTest, TheNextChangeWaitsForTheRunningOneAndPlaysItsOwnRecord) {
  auto graph = StartReceiver(devicetest::kHybridRow);
  GraphProgram tv = ServiceProgram(*graph, {3, 474000, 8, 0}, "Valley One");
  GraphProgram radio = ServiceProgram(*graph, {3, 474000, 8, 0}, "Valley Radio");
  SentToSink().clear();
  ASSERT_EQ(graph->StartChannelChange(&tv), 1);
  std::memset(&tv, 0, sizeof tv);  // the graph took a copy
  graph->StopPlayback();
  ASSERT_EQ(graph->StartChannelChange(&radio), 1);
  // Not being busy could also be the moment the first change ended, so the play mode must be that
  // of the radio service as well.
  ASSERT_TRUE(PumpUntil([&] { return !graph->IsChannelChangeBusy() && graph->GetPlayMode() == kPlayLiveRadio; }));
  const std::vector<Message>& sent = SentToSink();
  ASSERT_GE(sent.size(), 2u);
  // How far the first change got before the stop depends on timing, so only the last two messages
  // are fixed: those of the radio change.
  EXPECT_EQ(std::vector<Message>(sent.end() - 2, sent.end()),
            (std::vector<Message>{{WM_CHANNEL_VIDEO_READY, 0, kIndex}, {WM_CHANNEL_CHANGED, 0, kIndex}}));
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const Message& m) { return std::get<0>(m) == WM_CHANNEL_STATUS; }),
            0)
      << "neither change failed";
  IGraphBuilder* playback = Access::PlaybackGraph(*graph);
  const LONG before = devicetest::FramesOf(playback, L"Audio Deocder");
  EXPECT_TRUE(PumpUntil([&] { return devicetest::FramesOf(playback, L"Audio Deocder") > before; }))
      << "the radio service's sound comes out";
  graph->Stop();
}

TEST_F(ChannelChangeAirTest, StopEndsAChangeWaitingForAWeakTerrestrialLock) {
  auto graph = StartReceiver(devicetest::kHybridRow);
  // The same empty frequency gives a status message in the outcome cases above. With these limits
  // set the change keeps waiting, and its changed message carries 10 in wParam instead of 0.
  graph->SetWeakSignalLimits(1, 0, 0);
  GraphProgram nowhere = devicetest::Program({3, 800000, 8, 0});
  ASSERT_EQ(graph->StartChannelChange(&nowhere), 1);
  ASSERT_TRUE(PumpUntil(ChannelChanged));
  EXPECT_EQ(SentToSink(), (std::vector<Message>{{WM_CHANNEL_CHANGED, 10, kIndex}})) << "the frame shows the wait";
  graph->StopPlayback();  // returns at once: the change gives up by itself
  EXPECT_TRUE(PumpUntil([&] { return !graph->IsChannelChangeBusy(); }));
  EXPECT_EQ(SentToSink().size(), 1u) << "an abandoned change reports nothing more";

  GraphProgram program;
  PlayLive(*graph, "Valley One", &program);
  EXPECT_EQ(graph->GetPlayMode(), kPlayLiveTv) << "the next change plays";
  graph->Stop();
}

// Pending CI bytes of the source filter, handed out once.
class OneCiRead : public FakeCom<IDvbSourceCiData> {
 public:
  // The values step by 7 modulo 256 and so repeat only after 256 bytes, not after 255. Full pieces
  // therefore start on different values (1 at offset 0, 250 at 255, 243 at 510), and a swapped or
  // repeated piece changes the delivered bytes.
  explicit OneCiRead(int count) : bytes(count) {
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<BYTE>(i * 7 + 1);
  }
  // The first call returns the whole size less 0, and sets read to the size; later calls return 0
  // bytes and S_FALSE. The incoming count is not looked at, so the caller's buffer must have room
  // for all pending bytes, up to 1024 in these tests.
  STDMETHODIMP ReadCiData(BYTE* buffer, int* count) override {
    *count = static_cast<int>(bytes.size()) - std::exchange(read, static_cast<int>(bytes.size()));
    std::memcpy(buffer, bytes.data(), *count);
    return *count ? S_OK : S_FALSE;
  }
  STDMETHODIMP SetNetworkKind(int) override { return S_OK; }
  STDMETHODIMP SetDumpValue(LONG_PTR) override { return S_OK; }
  STDMETHODIMP ReadRemainingCiData(BYTE*, int* count) override {
    *count = 0;
    return S_FALSE;
  }
  STDMETHODIMP AttachDump(int, LONG_PTR) override { return S_OK; }
  std::vector<BYTE> bytes;
  int read = 0;
};

// 1024 bytes go out as four pieces of 255 (1020) and one of 4. Exactly 255 must give a single
// piece with no empty one after it, and 17 goes out whole.
TEST_F(ChannelChangeAirTest, ThePumpHandsTheModuleEveryPendingByteInPiecesTheCommandCarries) {
  constexpr int kCableCiReceiver = 3;  // "Sarno Cable CI", the fourth receiver of the default air
  struct Case {
    int pending;
    std::vector<size_t> pieces;
  } cases[] = {{1024, {255, 255, 255, 255, 4}}, {300, {255, 45}}, {255, {255}}, {17, {17}}};
  auto graph = StartReceiver(devicetest::kCableCiRow);
  auto receiver = drivers::ReceiverState::Of(kCableCiReceiver);
  ASSERT_TRUE(receiver && receiver->Ci().inserted);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    // Only the list of received pieces is emptied; the rest of the module's state is written back
    // as it was, so the module stays inserted for the next case.
    drivers::CiModuleState ci = receiver->Ci();
    ci.dataSent.clear();
    receiver->SetCi(ci);
    OneCiRead source(c.pending);
    Access::SetSourceCiData(*graph, &source);
    Access::RunCiPump(*graph);
    EXPECT_TRUE(Access::CiDelivered(*graph));
    std::vector<size_t> pieces;
    std::vector<BYTE> delivered;
    for (const auto& piece : receiver->Ci().dataSent) {
      pieces.push_back(piece.size());
      delivered.insert(delivered.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(delivered, source.bytes) << "nothing lost, nothing out of order";
    // The source is a local of this loop pass, so the graph must let go of it before the pass
    // ends.
    Access::SetSourceCiData(*graph, nullptr);
  }
  graph->Stop();
}

}  // namespace
