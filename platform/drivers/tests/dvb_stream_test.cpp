#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "drivers/dvb_tuned_stream.h"
#include "drivers/ts_generator.h"
#include "dvb_fixture.h"
#include "win32/path.h"
#include "sarn/run_command.h"

namespace {

using namespace dvbtest;

int Pid(const std::string& s, size_t at) { return ((s[at + 1] & 0x1F) << 8) | static_cast<uint8_t>(s[at + 2]); }
int Cc(const std::string& s, size_t at) { return s[at + 3] & 15; }
bool HasPayload(const std::string& s, size_t at) { return (s[at + 3] & 0x10) != 0; }

// "DVB Source" with "Stream 1" connected to a capturing sink in a graph.
class StreamTest : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    win32::UseVirtualClock(true);
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                              reinterpret_cast<void**>(&graph_)));
    media_ = Query<IMediaControl>(graph_, IID_IMediaControl);
    sink_ = new CaptureSink;
    sink_->NonDelegatingAddRef();
    ASSERT_EQ(graph_->AddFilter(filter_, L"DVB Source"), S_OK);
    ASSERT_EQ(graph_->AddFilter(sink_, L"Sink"), S_OK);
    IPin* out = nullptr;
    ASSERT_EQ(filter_->FindPin(L"Stream 1", &out), S_OK);
    ASSERT_EQ(graph_->ConnectDirect(out, sink_->input, nullptr), S_OK);
    out->Release();
  }
  void TearDown() override {
    if (media_) {
      media_->Stop();
      media_->Release();
    }
    if (graph_) {
      graph_->RemoveFilter(sink_);
      graph_->RemoveFilter(filter_);
      graph_->Release();
    }
    if (sink_) sink_->NonDelegatingRelease();
    SourceTest::TearDown();
  }
  std::function<size_t()> Size() {
    return [this] { return sink_->Size(); };
  }
  std::string FileBytes() {
    auto s = Source()->LockedStream();
    return s ? s->bytes : std::string();
  }

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* media_ = nullptr;
  CaptureSink* sink_ = nullptr;
};

TEST_F(StreamTest, DeliversTheMultiplexInOrderLoopedWithContinuity) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  const std::string file = FileBytes();
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(media_->Run(), S_OK);
  const size_t want = file.size() + file.size() / 2;
  AdvanceUntil([&] { return sink_->Size() >= want; }, 5000, 20, Size());
  const std::string got = sink_->Data();
  ASSERT_GE(got.size(), want);
  ASSERT_EQ(got.size() % 188, 0u);
  size_t firstDiff = 0;
  while (firstDiff < file.size() && got[firstDiff] == file[firstDiff]) ++firstDiff;
  EXPECT_EQ(firstDiff, file.size()) << "the first pass is the file byte for byte";

  // Across the wrap: the same packets, PIDs in the same order, counters running on.
  std::vector<int> last(8192, -1);
  for (size_t at = 0; at < got.size(); at += 188) {
    ASSERT_EQ(got[at], 0x47);
    ASSERT_EQ(Pid(got, at), Pid(file, at % file.size()));
    const int pid = Pid(got, at);
    if (!HasPayload(got, at) || pid == 0x1FFF) continue;
    if (last[pid] >= 0) {
      ASSERT_EQ(Cc(got, at), (last[pid] + 1) & 15) << "PID " << pid << " at " << at;
    }
    last[pid] = Cc(got, at);
  }
  // The second pass parses as the same multiplex.
  drivers::ParsedTransportStream again;
  std::string error;
  const std::string second = got.substr(file.size(), file.size() / 2 / 188 * 188);
  ASSERT_TRUE(drivers::ParseTransportStream(reinterpret_cast<const uint8_t*>(second.data()), second.size(), &again,
                                            &error))
      << error;
  EXPECT_EQ(again.services.size(), 3u);
}

TEST_F(StreamTest, DeliversAtTheMultiplexRateOnTheClock) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  const double rate = Source()->LockedStream()->bytesPerSecond;
  ASSERT_GT(rate, 0);
  ASSERT_EQ(media_->Run(), S_OK);
  AdvanceUntil([&] { return false; }, 600, 10, Size());
  const double expected = rate * 0.6;
  const double slack = drivers::DvbSourceStream::kSampleBytes * 2.0;
  EXPECT_NEAR(static_cast<double>(sink_->Size()), expected, slack);
}

// A stream set up long before the run starts is not delivered in a burst of what would have come meanwhile.
TEST_F(StreamTest, PacingCountsFromTheStartOfTheRun) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  const double rate = Source()->LockedStream()->bytesPerSecond;
  win32::AdvanceClock(2000);
  ASSERT_EQ(media_->Run(), S_OK);
  AdvanceUntil([&] { return false; }, 400, 10, Size());
  const double slack = drivers::DvbSourceStream::kSampleBytes * 2.0;
  EXPECT_NEAR(static_cast<double>(sink_->Size()), rate * 0.4, slack);
}

TEST_F(StreamTest, StreamSetUpWithAllZerosStops) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(media_->Run(), S_OK);
  AdvanceUntil([&] { return false; }, 200, 20, Size());
  EXPECT_EQ(sink_->Size(), 0u) << "nothing flows before a stream set-up";
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  AdvanceUntil([&] { return sink_->Size() > 0; }, 1000, 20, Size());
  ASSERT_GT(sink_->Size(), 0u);
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0, 0, 0, 0), S_OK);
  AdvanceUntil([&] { return false; }, 100, 20, Size());
  const size_t stopped = sink_->Size();
  AdvanceUntil([&] { return false; }, 1000, 20, Size());
  EXPECT_EQ(sink_->Size(), stopped);
}

TEST_F(StreamTest, CiServiceIsDescrambledOnItsWayOut) {
  UseKind(31);
  ASSERT_EQ(control_->SetLnb(1, 10600, 9750), S_OK);
  ASSERT_TRUE(Tune(11494, 22000, 1, 0, 1));
  const drivers::ParsedTransportStream tables = Tables();
  const drivers::ParsedService* pay = tables.FindService(0x2002);
  ASSERT_NE(pay, nullptr);
  ASSERT_TRUE(pay->Scrambled());
  ASSERT_EQ(control_->SetStream(0, pay->videoPid, pay->audioPids[0], 1, 0x2002, 0, 0, 0), S_OK);
  ASSERT_EQ(media_->Run(), S_OK);
  AdvanceUntil([&] { return sink_->Size() > 100000; }, 3000, 20, Size());
  const std::string got = sink_->Data();
  int scrambled = 0, clear = 0;
  for (size_t at = 0; at + 188 <= got.size(); at += 188) {
    if (Pid(got, at) != pay->videoPid) continue;
    (got[at + 3] & 0xC0) ? ++scrambled : ++clear;
  }
  EXPECT_EQ(scrambled, 0);
  EXPECT_GT(clear, 0);
}

class RecordingTest : public StreamTest {
 protected:
  // Records a pass and a half of "Stream 1" with the service set up into a
  // file of the home; its host path. tv and audioPid are the two values the
  // recording command hands on (tv -1: the whole multiplex).
  std::string Record(int service, const std::string& name, int tv = 1, int audioPid = 0) {
    EXPECT_TRUE(Tune(474000, 8, 0, 0, 0));
    EXPECT_EQ(control_->SetStream(0, 0, 0, 0, service, 0, 0, 0), S_OK);
    EXPECT_EQ(control_->StartRecording(("C:\\Missing\\" + name).c_str(), tv, audioPid), E_FAIL);
    EXPECT_EQ(control_->StartRecording(("C:\\" + name).c_str(), tv, audioPid), S_OK);
    EXPECT_EQ(media_->Run(), S_OK);
    const size_t want = sink_->Size() + FileBytes().size() * 3 / 2;
    AdvanceUntil([&] { return sink_->Size() >= want; }, 5000, 20, Size());
    EXPECT_EQ(control_->StopRecording(), S_OK);
    EXPECT_EQ(control_->StopRecording(), S_FALSE);
    media_->Stop();
    return win32::ToHost("C:\\" + name);
  }
};

// A set-up service is recorded alone, so a player of the file finds it as the
// file's program: a radio recording (tv value 0) as much as a TV one, and the
// chosen audio track; tv -1 records the whole multiplex.
TEST_F(RecordingTest, RecordingIsATransportStreamOfTheMultiplexOrOfTheService) {
  struct Case {
    const char* what;
    int service, tv, audioTrack;  // audioTrack: index into the service's tracks, -1 all
    size_t services;
  };
  const Case cases[] = {{"multiplex", 0x1001, -1, -1, 3},
                        {"TV service", 0x1001, 1, -1, 1},
                        {"radio service", 0x1002, 0, -1, 1},
                        {"second audio track", 0x1003, 1, 1, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
    const drivers::ParsedTransportStream live = Tables();
    const drivers::ParsedService* svc = live.FindService(c.service);
    ASSERT_NE(svc, nullptr);
    const int audioPid = c.audioTrack >= 0 ? svc->audioPids[static_cast<size_t>(c.audioTrack)] : 0;
    const std::string path = Record(c.service, "live" + std::to_string(n++) + ".ts", c.tv, audioPid);
    std::string error;
    auto rec = drivers::LoadStreamFile(path, &error);
    ASSERT_NE(rec, nullptr) << error;
    EXPECT_EQ(rec->bytes.size() % 188, 0u);
    ASSERT_EQ(rec->tables.services.size(), c.services);
    const drivers::ParsedService* got = rec->tables.FindService(svc->serviceId);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->name, svc->name);
    if (c.tv < 0) continue;
    std::set<int> pids;
    for (size_t at = 0; at < rec->bytes.size(); at += 188) pids.insert(Pid(rec->bytes, at));
    for (const auto& other : live.services) {
      if (other.serviceId == svc->serviceId) continue;
      EXPECT_FALSE(pids.count(other.pmtPid)) << "another service's PMT was recorded";
      for (int a : other.audioPids) EXPECT_FALSE(pids.count(a)) << "another service's audio was recorded";
    }
    for (size_t i = 0; i < svc->audioPids.size(); ++i)
      EXPECT_EQ(pids.count(svc->audioPids[i]) == 1, c.audioTrack < 0 || static_cast<int>(i) == c.audioTrack) << i;
  }
}

TEST_F(RecordingTest, FfprobeListsTheRecordedPrograms) {
  if (!sarn::test::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  const std::string path = Record(0x1001, "live.ts", -1);
  const std::string cmd = "ffprobe -v error -show_entries program=program_id -of csv=p=0 '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_NE(out.find(std::to_string(0x1001)), std::string::npos) << out;
  EXPECT_NE(out.find(std::to_string(0x1002)), std::string::npos) << out;
  EXPECT_NE(out.find(std::to_string(0x1003)), std::string::npos) << out;
}

}  // namespace
