// The disc recorder's graph as the time-shift filter builds it: "DVB TS
// Filter" (the splitter) feeding "Ulead Muxer Filter", connected by
// IGraphBuilder::Connect, records the service onto the simulated writer.
#include <cstdio>
#include <filesystem>
#include <string>

#include "codecs/dvd_engine.h"
#include "drivers/dvb_splitter.h"
#include "dvb_fixture.h"
#include "sarn/run_command.h"

namespace {

using namespace dvbtest;

// Rewrites hardware.ini after the base SetUp and loads it before the engine is registered and the
// writers are reloaded, so the disc writer's section is in place when the test selects device 0. A
// failed load ends SetUp at the ASSERT, and gtest then skips the test body.
class DiscGraphTest : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    home_.Write("hardware.ini", std::string(kAir) + kTestCiModule + "\n[Disc Writer 1]\nName=Test Writer\nDisc=DVD+RW\n");
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    codecs::RegisterDvdEngine();
    codecs::ReloadDiscWriters();
    win32::UseVirtualClock(true);
  }
};

TEST_F(DiscGraphTest, TheSplittersStreamsRecordOntoTheDisc) {
  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  IBaseFilter *ts = nullptr, *mux = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DvbSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&ts)),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_UleadMuxerFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&mux)),
            S_OK);
  ASSERT_EQ(graph->AddFilter(filter_, L"DVB Source"), S_OK);
  ASSERT_EQ(graph->AddFilter(ts, L"DVB TS Filter"), S_OK);
  ASSERT_EQ(graph->AddFilter(mux, L"Ulead Muxer Filter"), S_OK);
  // As the recorder sets it up: the splitter in recording mode.
  auto* mode = Query<ITsStreamMode>(ts, IID_ITsStreamMode);
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(mode->SetStreamMode(1), S_OK);
  mode->Release();
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  const struct {
    IBaseFilter* from;
    const wchar_t* out;
    IBaseFilter* to;
    const wchar_t* in;
  } links[] = {{filter_, L"Stream 1", ts, L"Input"}, {ts, L"Video", mux, L"Input Video"}, {ts, L"Audio", mux, L"Input Audio"}};
  // The table's order matters: the source is joined to the splitter before the splitter's outputs
  // are joined to the muxer. Connect is only an EXPECT, so a refused link still releases both pins
  // and lets the remaining links be tried.
  for (const auto& l : links) {
    IPin *out = nullptr, *in = nullptr;
    ASSERT_EQ(l.from->FindPin(l.out, &out), S_OK);
    ASSERT_EQ(l.to->FindPin(l.in, &in), S_OK);
    EXPECT_EQ(graph->Connect(out, in), S_OK);
    out->Release();
    in->Release();
  }
  auto* disc = Query<IDvdMuxDisc>(mux, IID_IDvdMuxDisc);
  ASSERT_NE(disc, nullptr);
  ASSERT_EQ(disc->SelectDevice(0), S_OK);
  ASSERT_EQ(disc->Prepare(0, "C:\\", nullptr), S_OK);
  auto* media = Query<IMediaControl>(graph, IID_IMediaControl);
  ASSERT_EQ(media->Run(), S_OK);
  const std::string vob = home_.File("Discs/Writer 1/VIDEO_TS/VTS_01_1.VOB");
  // The error_code overload does not throw while the recording does not exist yet; a failure
  // counts as 0 bytes, so the wait below can begin before the first write.
  const auto size = [&] {
    std::error_code ec;
    const auto n = std::filesystem::file_size(vob, ec);
    return ec ? size_t{0} : static_cast<size_t>(n);
  };
  AdvanceUntil([&] { return size() >= 64 * 1024; }, 8000, 20, size);
  media->Stop();
  ASSERT_EQ(disc->CloseTitle(0x200000, "LIVE", nullptr), S_OK);
  EXPECT_GE(size(), 64u * 1024);
  // DVD data lies in 2048-byte sectors, so a complete VOB has no partial sector at its end; the
  // 65536 bytes waited for are 32 sectors.
  EXPECT_EQ(size() % 2048, 0u);
  EXPECT_EQ(home_.Read("Discs/Writer 1/VIDEO_TS/VIDEO_TS.IFO").substr(0, 12), "DVDVIDEO-VMG");
  EXPECT_TRUE(sarn::test::ToolInstalled("ffprobe"));
  // The command folds stderr into the text, so a failed codec check prints what ffprobe complained
  // about.
  const std::string probe =
      sarn::test::RunCommand("ffprobe -v error -show_entries stream=codec_name -of default=nw=1 '" + vob + "' 2>&1");
  EXPECT_NE(probe.find("codec_name=mpeg2video"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=mp2"), std::string::npos) << probe;
  media->Release();
  disc->Release();
  // The graph holds its own reference on each filter added to it, so the filters leave it before
  // the local references go. filter_ comes from the fixture and gets no Release here.
  for (IBaseFilter* f : {ts, mux}) graph->RemoveFilter(f);
  graph->RemoveFilter(filter_);
  ts->Release();
  mux->Release();
  graph->Release();
}

}  // namespace
