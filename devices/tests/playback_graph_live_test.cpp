// Live services of the default air through the playback graph: rendering
// "Stream 1" brings source -> time-shift -> splitter -> the decoders of the
// decoder kind -> the renderers, pictures and sound come out, and the teardown
// leaves no thread or time-shift file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "channel_air_fixture.h"
#include "codecs/decoders.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "drivers/dvb_source.h"
#include "dshow/control.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"
#include "filtertest/wait_until.h"
#include "sarn/thread_count.h"
#include "tunergraph_access.h"

namespace {

using Access = TunerGraphTestAccess;
using devicetest::FramesOf;
using filtertest::WaitUntil;

constexpr int kTerrestrial = 40;  // network kind of the default air's terrestrial front end

std::wstring NameOf(IBaseFilter* f) {
  FILTER_INFO info{};
  f->QueryFilterInfo(&info);
  if (info.pGraph) info.pGraph->Release();
  return info.achName;
}

// "filter/pin" of what the named pin of the filter is connected to; "" when it is not.
std::wstring PeerOf(IGraphBuilder* graph, const wchar_t* filterName, const wchar_t* pinName) {
  IBaseFilter* filter = nullptr;
  if (FAILED(graph->FindFilterByName(filterName, &filter)) || !filter) return L"no filter";
  IPin* pin = nullptr;
  IPin* peer = nullptr;
  std::wstring out;
  if (SUCCEEDED(filter->FindPin(pinName, &pin)) && pin && SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
    PIN_INFO info{};
    peer->QueryPinInfo(&info);
    out = NameOf(info.pFilter) + L"/" + info.achName;
    info.pFilter->Release();
    peer->Release();
  }
  if (pin) pin->Release();
  filter->Release();
  return out;
}

bool TimeShiftFilesIn(const std::string& folder) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.path().filename().string().rfind("timeshift", 0) == 0) return true;
  return false;
}

// The source rectangle of the playing picture.
std::vector<long> SourcePosition(IGraphBuilder* graph) {
  IBasicVideo2* video = nullptr;
  std::vector<long> r(4, -1);
  if (FAILED(graph->QueryInterface(IID_IBasicVideo2, reinterpret_cast<void**>(&video)))) return r;
  video->GetSourcePosition(&r[0], &r[1], &r[2], &r[3]);
  video->Release();
  return r;
}

// The crop hides the top 8 lines once, however often it is asked for, and gives them back.
void ExpectCropMovesOnceEachWay(CTunerGraph& g) {
  IGraphBuilder* graph = Access::PlaybackGraph(g);
  const std::vector<long> whole = SourcePosition(graph);
  ASSERT_GT(whole[3], 8);
  const std::vector<long> cropped{whole[0], whole[1] + 8, whole[2], whole[3] - 8};
  g.ApplyDigitalCrop(true);
  EXPECT_EQ(SourcePosition(graph), cropped);
  g.ApplyDigitalCrop(true);
  EXPECT_EQ(SourcePosition(graph), cropped) << "the second call sees top 8";
  g.ApplyDigitalCrop(false);
  EXPECT_EQ(SourcePosition(graph), whole);
  g.ApplyDigitalCrop(false);
  EXPECT_EQ(SourcePosition(graph), whole);
}

class PlaybackGraphLiveTest : public devicetest::DefaultAirTest {
 protected:

  // Tunes the graph's source to Valley 1 and sets up the named service.
  static void TuneService(CTunerGraph& g, const std::string& name) {
    ASSERT_EQ(Access::SourceCiData(g)->SetNetworkKind(kTerrestrial), S_OK);
    IDvbSourceControl* source = Access::SourceControl(g);
    ASSERT_TRUE(source->Tune(474000, 8, 0, 0, 0)) << "Valley 1 is on the default air";
    IDvbSourceControl* self = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_DvbSourceSelf, reinterpret_cast<void**>(&self)), S_OK);
    auto stream = static_cast<drivers::DvbSource*>(self)->LockedStream();
    self->Release();
    ASSERT_TRUE(stream);
    for (const auto& s : stream->tables.services) {
      if (s.name != name) continue;
      ASSERT_EQ(source->SetStream(0, s.videoPid, s.audioPids.at(0), 0, s.serviceId, s.pmtPid, 0, 0), S_OK);
      return;
    }
    FAIL() << name << " is not in Valley 1";
  }
};

TEST_F(PlaybackGraphLiveTest, LiveServicesPlayThroughTheDecodersOfTheKind) {
  struct Case {
    int kind;
    const char* service;
    bool video;
    const wchar_t* audioDecoder;
  } cases[] = {
      {2, "Valley One", true, L"Audio Deocder"},
      {1, "Valley One", true, L"Audio Decoder"},
      {5, "Valley Radio", false, L"Audio Decoder"},
  };
  const size_t threadsBefore = sarn::test::ThreadCountSettledAt(sarn::test::ThreadCount());
  {
    CTunerGraph g;  // one graph object for every case: each run is built and torn down again
    for (const Case& c : cases) {
      SCOPED_TRACE(c.service);
      SCOPED_TRACE(c.kind);
      g.SetDecoderKind(c.kind);
      ASSERT_EQ(Access::Build(g), S_OK);
      TuneService(g, c.service);
      if (HasFatalFailure()) return;
      Access::EnsureFilters(g);
      IGraphBuilder* graph = Access::PlaybackGraph(g);
      const HRESULT rendered = graph->Render(Access::SourcePin(g));
      ASSERT_TRUE(SUCCEEDED(rendered)) << std::hex << rendered;

      EXPECT_EQ(PeerOf(graph, L"DVB Source", L"Stream 1"), L"DVB Time-Shift/Stream In");
      EXPECT_EQ(PeerOf(graph, L"DVB Time-Shift", L"Stream Out"), L"DVB Splitter/Input");
      EXPECT_EQ(PeerOf(graph, L"DVB Splitter", L"Audio"), std::wstring(c.audioDecoder) + L"/Audio In");
      EXPECT_EQ(PeerOf(graph, c.audioDecoder, L"Audio Out"), L"Default DirectSound Device/Audio Input pin (rendered)");
      if (c.video) {
        EXPECT_EQ(PeerOf(graph, L"DVB Splitter", L"Video"), L"Video Decoder/Video In");
        EXPECT_EQ(PeerOf(graph, L"Video Decoder", L"Video Out"), L"VMR9/VMR Input0");
      } else {
        EXPECT_EQ(PeerOf(graph, L"DVB Splitter", L"Video"), L"") << "a radio service has no picture";
      }

      ASSERT_EQ(Access::Control(g)->Run(), S_OK);
      EXPECT_TRUE(WaitUntil([&] { return FramesOf(graph, c.audioDecoder) > 0; })) << "sound comes out";
      if (c.video) {
        EXPECT_TRUE(WaitUntil([&] { return FramesOf(graph, L"Video Decoder") > 0; })) << "pictures come out";
        ExpectCropMovesOnceEachWay(g);
      }
      Access::Release(g);
      EXPECT_EQ(Access::PlaybackGraph(g), nullptr);
    }
  }
  EXPECT_EQ(sarn::test::ThreadCountSettledAt(threadsBefore), threadsBefore) << "every streaming thread was joined";
  EXPECT_FALSE(TimeShiftFilesIn(home_.Path())) << "the ring's files leave with the graph";
}

// The whole live road of a receiver: Start builds the tuning and playback
// graphs, the channel change tunes the record's carrier on the BDA path, sets
// up its service, renders "Stream 1" and runs the graph.
using PlaybackChannelTest = devicetest::ChannelAirTest;

TEST_F(PlaybackChannelTest, ChannelChangePlaysTvAndRadioOfTheTunedCarrier) {
  struct Case {
    const char* service;
    int playMode;
  } cases[] = {{"Valley One", kPlayLiveTv}, {"Valley Radio", kPlayLiveRadio}};
  const size_t threadsBefore = sarn::test::ThreadCountSettledAt(sarn::test::ThreadCount());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    auto graph = StartReceiver(devicetest::kHybridRow);
    // The record's service values, as the scan stores them from the multiplex.
    GraphProgram program = ServiceProgram(*graph, {3, 474000, 8, 0}, c.service);
    ASSERT_NE(program.streamValue1, 0);
    devicetest::SentToSink().clear();
    Access::SetProgram(*graph, &program);
    Access::StartChannelChange(*graph);
    ASSERT_TRUE(PumpUntil(ChannelChanged));
    EXPECT_EQ(Sent(WM_CHANNEL_VIDEO_READY), 1);
    EXPECT_EQ(graph->GetPlayMode(), c.playMode);
    EXPECT_EQ(graph->GetDeviceState(), kStateLive);
    IGraphBuilder* playback = Access::PlaybackGraph(*graph);
    EXPECT_EQ(PeerOf(playback, L"DVB Source", L"Stream 1"), L"DVB Time-Shift/Stream In");
    EXPECT_TRUE(PumpUntil([&] { return FramesOf(playback, L"Audio Deocder") > 0; })) << "sound comes out";
    if (c.playMode == kPlayLiveTv) {
      EXPECT_TRUE(PumpUntil([&] { return FramesOf(playback, L"Video Decoder") > 0; })) << "pictures come out";
    } else {
      EXPECT_EQ(PeerOf(playback, L"DVB Splitter", L"Video"), L"") << "radio has no picture";
    }
    graph->Stop();
  }
  EXPECT_EQ(sarn::test::ThreadCountSettledAt(threadsBefore), threadsBefore) << "every thread was joined";
  EXPECT_FALSE(TimeShiftFilesIn(home_.Path()));
}

}  // namespace
