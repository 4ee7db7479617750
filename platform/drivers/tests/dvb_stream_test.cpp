/*
 * Plays a tuned broadcast through a filter graph and checks the bytes that reach a capturing sink
 * or a recording file. A test tunes a carrier, names a service with SetStream, runs the graph and
 * steps a virtual clock, so nothing depends on real time. The reference is AiredProgram, which
 * turns a number of multiplex bytes into the program stream one service yields from them; sizes in
 * the two units are not interchangeable. PsPackets and Timestamp then take the captured stream
 * apart for checks on packet order, times and pictures. The recording tests reuse the same graph
 * and compare the file with the same reference.
 */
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
    // This reference belongs to the fixture. It keeps the sink readable whatever the graph does
    // with its own references, and TearDown gives it back with NonDelegatingRelease after the
    // graph has gone.
    sink_->NonDelegatingAddRef();
    ASSERT_EQ(graph_->AddFilter(filter_, L"DVB Source"), S_OK);
    ASSERT_EQ(graph_->AddFilter(sink_, L"Sink"), S_OK);
    IPin* out = nullptr;
    ASSERT_EQ(filter_->FindPin(L"Stream 1", &out), S_OK);
    ASSERT_EQ(graph_->ConnectDirect(out, sink_->input, nullptr), S_OK);
    out->Release();
  }
  // Runs also after a SetUp that stopped at a failed assertion, hence the null checks. The graph
  // is stopped before its filters are removed, so no samples are flowing while the connection is
  // taken apart.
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
  // The returned function reads the sink anew at each call. It captures the fixture's pointer, so
  // it must not outlive the test.
  std::function<size_t()> Size() {
    return [this] { return sink_->Size(); };
  }
  // Sets the stream up, lets idleMs pass, then runs for 600 ms and expects what the multiplex
  // carries in 0.6 s, whatever the idle time was. If idle time counted, 2000 ms of it would add
  // two seconds' worth of bytes and break the upper bound.
  void ExpectPacedRun(uint64_t idleMs) {
    ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
    ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
    const double rate = Source()->LockedStream()->bytesPerSecond;
    ASSERT_GT(rate, 0);
    win32::AdvanceClock(idleMs);
    ASSERT_EQ(media_->Run(), S_OK);
    // The condition is never true, so the full 600 ms pass in steps of 10.
    AdvanceUntil([&] { return false; }, 600, 10, Size());
    // Delivery comes in whole samples, so the count may be off by up to two of them either way.
    // The slack is in multiplex bytes and is applied before the conversion to program stream
    // bytes.
    const double slack = drivers::DvbSourceStream::kSampleBytes * 2.0;
    // The clamp matters when the slack exceeds the expected bytes: converting a negative double to
    // an unsigned integer is undefined.
    const auto tuned = [&](double bytes) { return AiredProgram(0x1001, static_cast<uint64_t>(std::max(0.0, bytes))).size(); };
    EXPECT_GE(sink_->Size(), tuned(rate * 0.6 - slack));
    EXPECT_LE(sink_->Size(), tuned(rate * 0.6 + slack));
  }
  // Returns a copy of the whole multiplex that the tuner loops, or an empty string while no stream
  // is locked.
  std::string FileBytes() {
    auto s = Source()->LockedStream();
    return s ? s->bytes : std::string();
  }

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* media_ = nullptr;
  CaptureSink* sink_ = nullptr;
};

// Program-stream packets from `at`: start code and length, or -1 where none is whole.
struct PsPacket {
  size_t at;
  uint8_t id;
  size_t length;
};
// Walks from packet to packet by their lengths and stops at the first place without a 00 00 01
// prefix or with a packet cut off by the end, returning the whole ones before it. Each step is at
// least 6 bytes, so the walk ends.
std::vector<PsPacket> PsPackets(const std::string& s) {
  std::vector<PsPacket> out;
  // The bound of 14 covers the read of byte 13 in a pack header. A tail shorter than that is not
  // looked at.
  for (size_t at = 0; at + 14 <= s.size();) {
    if (s[at] || s[at + 1] || s[at + 2] != 1) return out;
    const auto id = static_cast<uint8_t>(s[at + 3]);
    // A pack header is 14 bytes plus the stuffing counted in the low three bits of its last byte:
    // 0xFA gives 2, so 16 in all. Other packets hold a big-endian length after 6 bytes: 07 EC is
    // 2028, so 2034 in all.
    const size_t length = id == 0xBA ? 14 + (s[at + 13] & 7)
                                     : 6 + (static_cast<size_t>(static_cast<uint8_t>(s[at + 4])) << 8 |
                                            static_cast<uint8_t>(s[at + 5]));
    if (at + length > s.size()) return out;
    out.push_back({at, id, length});
    at += length;
  }
  return out;
}

// Joins the 33 bits of an MPEG time from five bytes, leaving out the marker bits. For 21 00 05 BF
// 21 the parts are 0, 0, 2 << 15, 191 << 7 and 16, together 90000, one second of the 90 kHz clock.
// The sum needs 64 bits, and the cast to unsigned keeps high bytes from turning negative.
int64_t Timestamp(const std::string& s, size_t at) {
  auto b = [&](size_t i) { return int64_t{static_cast<uint8_t>(s[at + i])}; };
  return ((b(0) >> 1) & 7) << 30 | b(1) << 22 | (b(2) >> 1) << 15 | b(3) << 7 | b(4) >> 1;
}

// "Stream 1" carries the set-up service, not the multiplex: its PES packets
// as a program stream, each behind a pack header, looped with the times
// running on across the wrap.
TEST_F(StreamTest, DeliversTheServiceAsAProgramStreamLoopedWithTimesRunningOn) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  const std::string file = FileBytes();
  ASSERT_FALSE(file.empty());
  // Two passes of the multiplex. Three quarters of the result is a pass and a half, which leaves
  // half a pass of reference for delivery beyond the wanted size.
  const std::string aired = AiredProgram(0x1001, file.size() * 2);
  ASSERT_EQ(media_->Run(), S_OK);
  const size_t want = aired.size() * 3 / 4;  // past the loop's wrap
  AdvanceUntil([&] { return sink_->Size() >= want; }, 8000, 20, Size());
  const std::string got = sink_->Data();
  ASSERT_GE(got.size(), want);
  size_t firstDiff = 0;
  while (firstDiff < got.size() && got[firstDiff] == aired[firstDiff]) ++firstDiff;
  EXPECT_EQ(firstDiff, got.size()) << "the aired program stream byte for byte";

  std::set<int> ids;
  int64_t lastDts = -1;
  // True from a pack header until the next video or audio packet uses it up. System header and
  // stream map may stand between the two without clearing it.
  bool packed = false;
  int pictures = 0;
  for (const PsPacket& p : PsPackets(got)) {
    ids.insert(p.id);
    if (p.id == 0xBA) {
      packed = true;
      continue;
    }
    if (p.id == 0xE0 || p.id == 0xC0) {
      EXPECT_TRUE(packed) << "a PES packet without its pack header at " << p.at;
      packed = false;
    }
    // Bit 0x80 of the flags says that a presentation time is there. With 0x40 set as well, a
    // decoding time follows it at byte 14; otherwise the one time at byte 9 serves as both.
    // Decoding times are compared because presentation times may go back where pictures are
    // reordered.
    if (p.id != 0xE0 || !(got[p.at + 7] & 0x80)) continue;
    const int64_t dts = Timestamp(got, p.at + ((got[p.at + 7] & 0x40) ? 14 : 9));
    if (lastDts >= 0) {
      EXPECT_GT(dts, lastDts) << "video times run on, across the wrap too";
      EXPECT_LT(dts - lastDts, 90000) << "no jump at the wrap";
    }
    lastDts = dts;
    ++pictures;
  }
  EXPECT_EQ(ids, (std::set<int>{0xBA, 0xBB, 0xBC, 0xC0, 0xE0})) << "packs, system header, stream map, one video, one audio";
  const double seconds = static_cast<double>(file.size()) / Source()->LockedStream()->bytesPerSecond;
  EXPECT_GT(pictures, static_cast<int>(seconds * 25)) << "more than one pass of pictures";
}

// The feed is paced by the multiplex: after 0.6 s of the run, what the tuner
// gave by then, also when the stream was set up long before the run (no burst
// of what would have come meanwhile).
TEST_F(StreamTest, DeliversAtTheMultiplexRateOnTheClock) {
  ExpectPacedRun(0);
}

TEST_F(StreamTest, PacingCountsFromTheStartOfTheRun) {
  ExpectPacedRun(2000);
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
  // Samples already under way may still arrive after the stop, so the count is taken after 100 ms
  // and must then hold for another 1000.
  AdvanceUntil([&] { return false; }, 100, 20, Size());
  const size_t stopped = sink_->Size();
  AdvanceUntil([&] { return false; }, 1000, 20, Size());
  EXPECT_EQ(sink_->Size(), stopped);
}

// A scrambled service reaches "Stream 1" only once the module descrambles it.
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
  int pictures = 0;
  for (const PsPacket& p : PsPackets(got)) {
    if (p.id != 0xE0) continue;
    // The video data starts after the 9 fixed header bytes and the optional ones counted in byte
    // 8: a count of 10 puts it 19 bytes into the packet.
    const size_t es = p.at + 9 + static_cast<uint8_t>(got[p.at + 8]);
    // Adds at most one per packet. The search may run on past the packet or find nothing; both
    // give a position beyond its end and add 0. The explicit length 4 is needed because the start
    // code begins with zero bytes.
    pictures += got.find(std::string("\0\0\1\0", 4), es) < p.at + p.length;
  }
  EXPECT_GT(pictures, 10) << "the video's pictures are in the clear";
}

class RecordingTest : public StreamTest {
 protected:
  // Records a pass and a half of "Stream 1" with the service set up into a
  // file of the home; its host path. tv and audioPid are the two values the
  // recording command hands on (tv -1: the whole multiplex).
  std::string Record(int service, const std::string& name, int tv = 1, int audioPid = 0, int frequency = 474000) {
    EXPECT_TRUE(Tune(frequency, 8, 0, 0, 0));
    EXPECT_EQ(control_->SetStream(0, 0, 0, 0, service, 0, 0, 0), S_OK);
    // A start that fails for want of the folder must leave the recorder free for the good start
    // that follows. Recording begins before the run, so the file opens with the first bytes aired.
    EXPECT_EQ(control_->StartRecording(("C:\\Missing\\" + name).c_str(), tv, audioPid), E_FAIL);
    EXPECT_EQ(control_->StartRecording(("C:\\" + name).c_str(), tv, audioPid), S_OK);
    EXPECT_EQ(media_->Run(), S_OK);
    // The sink keeps its bytes from earlier recordings in the same test, so the goal is counted
    // from its present size.
    const size_t want = sink_->Size() + AiredProgram(service, FileBytes().size() * 3 / 2).size();
    AdvanceUntil([&] { return sink_->Size() >= want; }, 5000, 20, Size());
    EXPECT_EQ(control_->StopRecording(), S_OK);
    EXPECT_EQ(control_->StopRecording(), S_FALSE);
    media_->Stop();
    return win32::ToHost("C:\\" + name);
  }
};

// A service recording is the service's program stream as "Stream 1" airs it,
// which the receive filter plays and trick-plays: a radio recording (tv value
// 0) without the video, the chosen audio track alone. tv -1 records the whole
// multiplex as a transport stream.
TEST_F(RecordingTest, AServiceIsRecordedAsItsProgramStreamTheMultiplexAsATransportStream) {
  struct Case {
    const char* what;
    int service, tv, audioTrack;  // audioTrack: index into the service's tracks, -1 the first
    int frequency;
  };
  const Case cases[] = {{"multiplex", 0x1001, -1, -1, 474000},
                        {"TV service", 0x1001, 1, -1, 474000},
                        {"radio service", 0x1002, 0, -1, 474000},
                        {"second audio track", 0x1201, 1, 1, 546000}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Tune(c.frequency, 8, 0, 0, 0));
    const drivers::ParsedTransportStream live = Tables();
    const drivers::ParsedService* svc = live.FindService(c.service);
    ASSERT_NE(svc, nullptr);
    // The PID of a track is known only from the tables of the tuned carrier, so the test tunes
    // once here and Record tunes again. Audio PID 0 leaves the choice of track open.
    const int audioPid = c.audioTrack >= 0 ? svc->audioPids[static_cast<size_t>(c.audioTrack)] : 0;
    const std::string path = Record(c.service, "live" + std::to_string(n++) + ".mpg", c.tv, audioPid, c.frequency);
    if (c.tv < 0) {
      std::string error;
      auto rec = drivers::LoadStreamFile(path, &error);
      ASSERT_NE(rec, nullptr) << error;
      EXPECT_EQ(rec->bytes.size() % 188, 0u);
      EXPECT_EQ(rec->tables.services.size(), 3u);
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string rec = bytes.str();
    // Eight passes are ample for a recording of about one and a half. The file may end anywhere,
    // so it is compared with a prefix of equal length, and the minimum size keeps a nearly empty
    // file from passing.
    const std::string aired = AiredProgram(c.service, FileBytes().size() * 8, c.tv > 0, audioPid);
    ASSERT_GT(rec.size(), 20000u);
    ASSERT_LE(rec.size(), aired.size());
    EXPECT_EQ(rec, aired.substr(0, rec.size())) << "the program stream of the tracks recorded";
    std::set<int> ids;
    for (const PsPacket& p : PsPackets(rec)) ids.insert(p.id);
    EXPECT_EQ(ids.count(0xE0) == 1, c.tv > 0);
    // MPEG audio comes under 0xC0, while 0xBD is the private stream that carries such formats as
    // AC-3.
    EXPECT_TRUE(ids.count(0xC0) || ids.count(0xBD)) << "the audio track";
  }
}

TEST_F(RecordingTest, FfprobeListsTheRecordedPrograms) {
  ASSERT_TRUE(sarn::test::ToolInstalled("ffprobe"));
  const std::string path = Record(0x1001, "live.ts", -1);
  // The command goes through a shell, so the quotes keep the path one argument. ffprobe prints
  // program numbers in decimal, so 0x1001 is looked for as 4097.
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
