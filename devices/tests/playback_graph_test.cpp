// The digital playback graph as Start builds it: the filters of each decoder
// kind, in the order they are added, the stream filters created through the
// registry, and a teardown that leaves no reference behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/codec_ids.h"
#include "codecs/decoders.h"
#include "com/objbase.h"
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"
#include "dshow/stdfilters.h"
#include "dshow/strmif.h"
#include "receive/ReceiveInterfaces.h"
#include "receiver_home.h"
#include "timeshift/TimeShiftControl.h"
#include "tunergraph_access.h"

namespace {

using Access = TunerGraphTestAccess;

// A filter of the graph: its class and the name the graph holds it under.
struct GraphFilter {
  CLSID clsid;
  std::wstring name;
  bool operator==(const GraphFilter&) const = default;
};

std::ostream& operator<<(std::ostream& os, const GraphFilter& f) {
  return os << std::string(f.name.begin(), f.name.end());
}

// The graph's filters in the order they were added; each comes with a
// reference in *held when given.
std::vector<GraphFilter> FiltersOf(IGraphBuilder* graph, std::vector<IBaseFilter*>* held = nullptr) {
  std::vector<GraphFilter> out;
  IEnumFilters* e = nullptr;
  if (!graph || FAILED(graph->EnumFilters(&e))) return out;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    GraphFilter row{};
    f->GetClassID(&row.clsid);
    FILTER_INFO info{};
    f->QueryFilterInfo(&info);
    if (info.pGraph) info.pGraph->Release();
    row.name = info.achName;
    out.push_back(row);
    if (held)
      held->push_back(f);
    else
      f->Release();
  }
  e->Release();
  return out;
}

const GraphFilter kSource{CLSID_DvbSource, L"DVB Source"};
const GraphFilter kReceive{CLSID_ReceiveFilter, L"DVB Receive Filter"};
const GraphFilter kSplitter{CLSID_DvbSplitter, L"DVB Splitter"};
const GraphFilter kTimeShift{CLSID_TimeShiftFilter, L"DVB Time-Shift"};
const GraphFilter kVmr9{CLSID_VideoMixingRenderer9, L"VMR9"};
const GraphFilter kSound{CLSID_DSoundRender, L"Default DirectSound Device"};

class PlaybackGraphTest : public devicetest::ReceiverHomeTest {
 protected:
  void SetUp() override { Install("[Receiver 1]\nName=Sarno Sat\nRow=18\nPath=bda\n"); }
};

TEST_F(PlaybackGraphTest, EachDecoderKindBuildsItsSetInOrder) {
  struct Case {
    int kind;
    std::vector<GraphFilter> decoders;  // between the splitter and the time-shift filter
    std::vector<GraphFilter> perChannel;  // added before a channel plays
  } cases[] = {
      {1, {{CLSID_DecoderKind1Video, L"Video Decoder"}, {CLSID_DecoderKind1Audio, L"Audio Decoder"}}, {}},
      {2,
       {{CLSID_DecoderKind2H264, L"Cyberlink H.264 Deocder"}, {CLSID_DecoderKind2Audio, L"Audio Deocder"}},
       {{CLSID_DecoderKind2Video, L"Video Decoder"}}},
      {3, {{CLSID_DecoderKind3Video, L"Video Decoder"}, {CLSID_DecoderKind3Audio, L"Audio Decoder"}}, {}},
      {4, {{CLSID_DecoderKind4Video, L"Video Decoder"}, {CLSID_DecoderKind4Audio, L"Audio Decoder"}}, {}},
      {5,
       {{CLSID_DecoderKind5Video, L"Video Decoder"},
        {CLSID_DecoderKind5H264, L"NewSoft H.264 Deocder"},
        {CLSID_DecoderKind5Audio, L"Audio Decoder"}},
       {}},
      {0, {}, {}},  // a kind without decoders
  };
  // One graph object rebuilt with each kind in turn: a change of decoder kind
  // brings the other set and nothing of the one before.
  CTunerGraph g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    g.SetDecoderKind(c.kind);
    ASSERT_EQ(Access::Build(g), S_OK);
    Access::EnsureFilters(g);
    std::vector<GraphFilter> want{kSource, kReceive, kSplitter};
    want.insert(want.end(), c.decoders.begin(), c.decoders.end());
    want.insert(want.end(), {kTimeShift, kVmr9, kSound});
    want.insert(want.end(), c.perChannel.begin(), c.perChannel.end());
    EXPECT_EQ(FiltersOf(Access::PlaybackGraph(g)), want);
    Access::Release(g);
    EXPECT_EQ(Access::PlaybackGraph(g), nullptr);
  }
  // The stream filters came from their servers, found through the registry.
  EXPECT_NE(com::LoadedServerPath(CLSID_TimeShiftFilter), "");
  EXPECT_NE(com::LoadedServerPath(CLSID_ReceiveFilter), "");
}

TEST_F(PlaybackGraphTest, DecodersAreSetUpAsTheirKindWants) {
  struct Case {
    int kind;
    LONG channelMode;   // kind 2's audio settings
    LONG display[3];    // kind 5's video display mode
    LONG speakers[2];   // kind 5's audio output
  } cases[] = {{2, 0, {0, 0, 0}, {0, 0}}, {5, 0, {1, 0, 0}, {1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CTunerGraph g;
    g.SetDecoderKind(c.kind);
    ASSERT_EQ(Access::Build(g), S_OK);
    IBaseFilter* video = nullptr;
    IBaseFilter* audio = nullptr;
    IGraphBuilder* graph = Access::PlaybackGraph(g);
    graph->FindFilterByName(L"Video Decoder", &video);
    graph->FindFilterByName(c.kind == 2 ? L"Audio Deocder" : L"Audio Decoder", &audio);
    ASSERT_NE(audio, nullptr);
    codecs::DecoderSettings a, v;
    ASSERT_TRUE(codecs::GetDecoderSettings(audio, &a));
    EXPECT_EQ(a.channelMode, c.channelMode);
    EXPECT_EQ(std::vector<LONG>(a.speakers, a.speakers + 2), std::vector<LONG>(c.speakers, c.speakers + 2));
    if (video) {
      ASSERT_TRUE(codecs::GetDecoderSettings(video, &v));
      EXPECT_EQ(std::vector<LONG>(v.display, v.display + 3), std::vector<LONG>(c.display, c.display + 3));
      video->Release();
    } else {
      EXPECT_EQ(c.kind, 2) << "only kind 2 adds its video decoder per channel";
    }
    audio->Release();
    Access::Release(g);
  }
}

TEST_F(PlaybackGraphTest, ReleaseLeavesEveryFilterWithItsLastReferenceAndRunsAgain) {
  CTunerGraph g;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Access::Build(g), S_OK);
    Access::EnsureFilters(g);
    std::vector<IBaseFilter*> held;
    FiltersOf(Access::PlaybackGraph(g), &held);
    ASSERT_EQ(held.size(), 9u);
    Access::Release(g);
    EXPECT_EQ(Access::PlaybackGraph(g), nullptr);
    // Ours was the last reference: neither the graph nor the graph object kept one.
    for (IBaseFilter* f : held) EXPECT_EQ(f->Release(), 0u);
  }
}

TEST_F(PlaybackGraphTest, WithoutTheVmr9FlagTheGraphLeavesTheRendererToTheMixer) {
  CTunerGraph g;
  Access::SetRendererFlag(g, 0);
  ASSERT_EQ(Access::Build(g), S_OK);
  for (const GraphFilter& f : FiltersOf(Access::PlaybackGraph(g))) EXPECT_NE(f.clsid, CLSID_VideoMixingRenderer9);
  g.SetRendererFlag(1);  // the manager's switch brings the VMR9 in
  const auto filters = FiltersOf(Access::PlaybackGraph(g));
  EXPECT_EQ(filters.back(), kVmr9);
  g.SetRendererFlag(0);  // and the video renderer in its place
  const auto again = FiltersOf(Access::PlaybackGraph(g));
  EXPECT_EQ(again.back().clsid, CLSID_VideoRenderer);
  for (const GraphFilter& f : again) EXPECT_NE(f.clsid, CLSID_VideoMixingRenderer9);
  Access::Release(g);
}

TEST_F(PlaybackGraphTest, OperationsWithoutTheirFiltersAnswerTheirNeutralValues) {
  CTunerGraph g;
  BYTE block[64] = {};
  int w = -1, h = -1, aspect = -1;
  EXPECT_EQ(g.SetOverlayKey(0x100010), E_FAIL);
  EXPECT_EQ(g.SetAspectRatioMode(0), E_FAIL);
  EXPECT_EQ(g.ConfigureVideoDecoderPins(), E_FAIL);
  EXPECT_EQ(g.GetVideoInfo(&w, &h, &aspect), S_OK);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(g.GetAudioInfo(block), S_OK);
  EXPECT_EQ(g.GetStreamInfo7(block), S_OK);
  EXPECT_EQ(g.SetClosedCaptions(1), TRUE);
  EXPECT_EQ(g.IsH264Decoder(), FALSE);
  EXPECT_EQ(g.ApplyDigitalCrop(true), S_OK);
  EXPECT_EQ(g.SetDvdVolumeTitle("DISC"), S_OK);
  EXPECT_EQ(g.OpenDvdTray(1), S_OK);
  EXPECT_EQ(g.ControlAudio(8, 0, 0), 8) << "an unknown operation answers itself";
  // The disc writers' count makes sure the time-shift filter is there first.
  EXPECT_EQ(g.GetDvdDeviceCount(), 0);
  ASSERT_EQ(Access::Build(g), S_OK);
  EXPECT_EQ(g.GetDvdDeviceCount(), 0);
  EXPECT_EQ(g.SetClosedCaptions(0), TRUE) << "no line-21 decoder in the graph";
  Access::Release(g);
}

TEST(DeviceTitleTest, TheNameGivesWayToTheDeviceNumber) {
  CDeviceManager m;
  const std::string longName(300, 'N');  // a broadcast name longer than the title
  struct Case {
    int index;
    const char* name;
    std::string want;
  } cases[] = {
      {0, "Valley One", "Valley One #1"},
      {15, "", " #16"},
      {9, nullptr, " #10"},
      {2, longName.c_str(), std::string(124, 'N') + " #3"},
      {15, longName.c_str(), std::string(123, 'N') + " #16"},
      {16, "Valley One", ""},
      {-1, "Valley One", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const std::string got = m.FormatDeviceTitle(c.index, c.name);
    EXPECT_EQ(got, c.want);
    EXPECT_LE(got.size(), 127u);
  }
  // A name without its terminating zero is read no further than the title holds.
  char unterminated[256];
  std::fill(std::begin(unterminated), std::end(unterminated), 'U');
  EXPECT_EQ(std::string(m.FormatDeviceTitle(1, unterminated)), std::string(124, 'U') + " #2");
}

}  // namespace
