// The source filter's services on the simulated air: the live service's
// subtitle streams as the source's subtitle interface lists them, and its
// guide events handed out as an array the caller owns.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "channel_air_fixture.h"

namespace {

namespace sdk = drivers::sdk;
using Access = TunerGraphTestAccess;

class SourceServicesAirTest : public devicetest::ChannelAirTest {
 protected:
  // A receiver with "Valley One" (teletext and subtitles) set up on its source.
  std::unique_ptr<CTunerGraph> ValleyOne() {
    auto graph = StartReceiver(devicetest::kHybridRow);
    const GraphProgram p = ServiceProgram(*graph, {3, 474000, 8, 0}, "Valley One");
    EXPECT_EQ(Access::SourceControl(*graph)->SetStream(0, p.videoPid, p.audioPids[0], 0, p.streamValue1,
                                                       p.streamValue2, 0, 0),
              S_OK);
    return graph;
  }
};

TEST_F(SourceServicesAirTest, TheLiveSubtitleListComesFromTheSourcesSubtitleStreams) {
  auto graph = ValleyOne();
  sdk::SubtitleStreamTable listed{};
  std::memset(&listed, 0x55, sizeof listed);
  ASSERT_TRUE(graph->GetStreamList(sdk::kStreamSubtitle, reinterpret_cast<BYTE*>(&listed)));
  // What the source's own stream list says of the service, PID and language.
  sdk::SubtitleStreamTable source{};
  ASSERT_TRUE(graph->SelectStream(sdk::kStreamSubtitle, reinterpret_cast<BYTE*>(&source)));
  ASSERT_EQ(source.count, 1);
  ASSERT_EQ(listed.count, 1);
  EXPECT_EQ(listed.entries[0].pid, source.entries[0].pid);
  EXPECT_STREQ(listed.entries[0].language, source.entries[0].language);
  EXPECT_EQ(listed.entries[1].pid, 0) << "the unused entries are cleared";
  graph->Stop();
}

TEST_F(SourceServicesAirTest, ARadioServiceListsNoSubtitles) {
  auto graph = StartReceiver(devicetest::kHybridRow);
  const GraphProgram p = ServiceProgram(*graph, {3, 474000, 8, 0}, "Valley Radio");
  ASSERT_EQ(Access::SourceControl(*graph)->SetStream(0, 0, p.audioPids[0], 0, p.streamValue1, p.streamValue2, 0, 0),
            S_OK);
  sdk::SubtitleStreamTable listed{};
  listed.count = 9;
  ASSERT_TRUE(graph->GetStreamList(sdk::kStreamSubtitle, reinterpret_cast<BYTE*>(&listed)));
  EXPECT_EQ(listed.count, 0);
  graph->Stop();
}

TEST_F(SourceServicesAirTest, GuideEventsComeAsAnArrayTheCallerOwns) {
  auto graph = ValleyOne();
  drivers::EpgEvent* events = nullptr;
  int count = 0;
  ASSERT_EQ(graph->GetEpgEvents(&events, &count), S_OK);
  ASSERT_GT(count, 0);
  ASSERT_NE(events, nullptr);
  EXPECT_NE(events[0].title[0], 0) << "the records are filled";
  delete[] events;
  graph->Stop();

  // Without a source filter: E_FAIL and the caller's variables as they were.
  CTunerGraph unstarted;
  drivers::EpgEvent* untouched = reinterpret_cast<drivers::EpgEvent*>(&unstarted);
  int n = -7;
  EXPECT_EQ(unstarted.GetEpgEvents(&untouched, &n), E_FAIL);
  EXPECT_EQ(untouched, reinterpret_cast<drivers::EpgEvent*>(&unstarted));
  EXPECT_EQ(n, -7);
}

// Picture values 0..50 go to the decoder of the kind in its own ranges and order, and read back.
TEST_F(SourceServicesAirTest, PictureValuesRoundTripThroughTheDecoderOfTheKind) {
  struct Case {
    int kind;
    bool sharpnessRead;
  } cases[] = {{2, true}, {4, false}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto graph = StartReceiver(devicetest::kHybridRow, c.kind);
    GraphProgram program;
    PlayLive(*graph, "Valley One", &program);
    if (HasFatalFailure()) return;
    const int set[5] = {10, 20, 30, 40, 50};  // brightness, hue, sharpness, contrast, saturation
    graph->SetVideoProcAmp(set);
    int read[5] = {-1, -1, -1, -1, -1};
    graph->GetVideoProcAmp(read);
    for (int i = 0; i < 5; ++i) {
      if (i == 2 && !c.sharpnessRead)
        EXPECT_EQ(read[i], -1) << "sharpness is left alone";
      else
        EXPECT_EQ(read[i], set[i]) << "value " << i;
    }
    graph->Stop();
  }
}

}  // namespace
