/*
 * Runs the receive filter against a pulling sink in a real filter graph, playing a recording from
 * a temporary folder. The playing tests write a file with Record, load it through IReceiveControl,
 * connect, run, and then check the bytes the sink gathered, the file position and the end flag.
 * The sink keeps its bytes over restarts, so a test that plays twice notes the count first and
 * compares only what follows.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "com/objbase.h"
#include "filtertest/graph_test.h"
#include "filtertest/wait_until.h"
#include "receive/ReceiveFilter.h"
#include "receive_sink.h"

namespace {

using filtertest::WaitUntil;

// Gives the same bytes on each run, as the seed is fixed. The byte comes from bits 16 to 23 of x,
// since the low bits of such a generator repeat after a few steps, and a repeating pattern could
// hide a read from the wrong position.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = 12345;
  for (auto& b : v) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// "DVB Receive Filter" -> a pulling sink, in a real graph.
class PlaybackTest : public filtertest::GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    if (HasFatalFailure()) return;
    HRESULT hr = S_OK;
    rcv_ = new CReceiveFilter(nullptr, &hr);
    sink_ = new rcvtest::CReceiveSink(0x10000);
    rcv_->NonDelegatingQueryInterface(IID_IReceiveControl, reinterpret_cast<void**>(&rc_));
    ASSERT_EQ(Add(rcv_, L"DVB Receive Filter"), S_OK);
    ASSERT_EQ(Add(sink_, L"Sink"), S_OK);
  }
  void TearDown() override {
    // rc_ is still null when SetUp gave up early, as TearDown runs even then. Otherwise the
    // reference taken in SetUp is given back before the base class takes the graph down.
    if (rc_) rc_->Release();
    GraphTest::TearDown();
  }
  // A recording of n bytes at C:\rec.mpg.
  std::vector<uint8_t> Record(size_t n) {
    auto bytes = Pattern(n);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before a test loads it.
    std::ofstream(home_.File("rec.mpg"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), n);
    return bytes;
  }
  void Connect() { ASSERT_EQ(graph_->ConnectDirect(rcv_->GetPin(0), sink_->InPin(), nullptr), S_OK); }
  LONG Ended() {
    // Starts at neither 0 nor 1, so a GetState that writes nothing fails a comparison with either.
    LONG e = -1;
    rc_->GetState(&e);
    return e;
  }

  CReceiveFilter* rcv_ = nullptr;
  rcvtest::CReceiveSink* sink_ = nullptr;
  IReceiveControl* rc_ = nullptr;
};

TEST_F(PlaybackTest, LoadFileRefusesSmallFilesAndASecondFile) {
  struct Case {
    size_t size;
    // A file has to be longer than 0x10000 bytes, and GetLength answers that much less than its
    // size: 0x10001 gives 1 and 0x100000 gives 0xF0000. The refused size comes first, while the
    // end flag still has its starting value.
    HRESULT hr;
  } cases[] = {{0x10000, E_FAIL}, {0x10001, S_OK}, {0x100000, S_OK}};
  for (const auto& c : cases) {
    Record(c.size);
    EXPECT_EQ(rc_->LoadFile("C:\\rec.mpg"), c.hr) << c.size;
    LONGLONG length = -1;
    EXPECT_EQ(rc_->GetLength(&length), c.hr) << c.size;
    EXPECT_EQ(length, c.hr == S_OK ? static_cast<LONGLONG>(c.size) - 0x10000 : 0);
    EXPECT_EQ(Ended(), c.hr == S_OK ? 0 : 1) << "the end flag starts set and LoadFile clears it";
    if (c.hr == S_OK) {
      EXPECT_EQ(rc_->LoadFile("C:\\rec.mpg"), E_FAIL) << "one file at a time";
      EXPECT_EQ(rc_->CloseFile(), S_OK);
    }
  }
  EXPECT_EQ(rc_->LoadFile("C:\\missing.mpg"), E_FAIL);
  EXPECT_EQ(rc_->Seek(0), E_FAIL) << "no file";
}

TEST_F(PlaybackTest, PlaysEveryByteOfTheFileAndEndsWithAShortRead) {
  // The size is 16 times 0x10000 plus 12345, so reads of 0x10000 bytes end with a partial one,
  // answered with S_FALSE.
  const auto bytes = Record(0x100000 + 12345);
  ASSERT_EQ(rc_->LoadFile("C:\\rec.mpg"), S_OK);
  Connect();
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitUntil([&] { return sink_->Ended(); }));
  EXPECT_EQ(sink_->LastResult(), S_FALSE);
  EXPECT_TRUE(sink_->Data() == bytes) << sink_->Received() << " of " << bytes.size();
  EXPECT_EQ(Ended(), 1);
  LONGLONG pos = 0;
  rc_->GetPosition(&pos);
  // The position runs to the full file size, 1060921 here, and not to the 0x10000 bytes less that
  // GetLength gives.
  EXPECT_EQ(pos, static_cast<LONGLONG>(bytes.size()));
  // Past the last bytes a read fails, so a puller stops asking.
  BYTE buf[64];
  DWORD got = 99;
  EXPECT_EQ(rcv_->Stream().Read(buf, sizeof buf, FALSE, &got), E_FAIL);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(Ended(), 1);
}

TEST_F(PlaybackTest, SeekReplaysFromThePositionThroughARenderedOutput) {
  const auto bytes = Record(0x180000 + 777);
  ASSERT_EQ(rc_->LoadFile("C:\\rec.mpg"), S_OK);
  Connect();
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitUntil([&] { return sink_->Ended(); }));
  EXPECT_EQ(Ended(), 1);

  // The start, an odd position in the middle, and the last one that still plays: one byte further
  // is the size less 0x10000, where Seek stops the graph instead.
  for (LONGLONG at : {LONGLONG{0}, LONGLONG{0x9F123}, LONGLONG{0x180000 + 777 - 0x10001}}) {
    const size_t before = sink_->Received();  // the sink stopped at the end
    ASSERT_EQ(rc_->Seek(at), S_OK) << at;
    EXPECT_TRUE(rcv_->GetPin(0)->IsConnected()) << "Output is rendered again to the sink";
    OAFilterState state = 0;
    control_->GetState(0, &state);
    EXPECT_EQ(state, State_Running);
    ASSERT_TRUE(WaitUntil([&] { return sink_->Ended(); })) << at;
    auto data = sink_->Data();
    EXPECT_TRUE(std::vector<uint8_t>(data.begin() + before, data.end()) ==
                std::vector<uint8_t>(bytes.begin() + at, bytes.end()))
        << at;
    EXPECT_EQ(Ended(), 1);
  }

  // At the size less 64 KiB the graph stops at the end without moving.
  LONGLONG before = 0, after = 0;
  rc_->GetPosition(&before);
  ASSERT_EQ(rc_->Seek(static_cast<LONGLONG>(bytes.size()) - 0x10000), S_OK);
  OAFilterState state = 0;
  control_->GetState(0, &state);
  EXPECT_EQ(state, State_Stopped);
  EXPECT_EQ(Ended(), 1);
  rc_->GetPosition(&after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(rc_->Seek(-1), E_INVALIDARG);
}

TEST_F(PlaybackTest, EndingATrickPlayRestartsNormalReadsFromThePosition) {
  const auto bytes = Record(0x200000);
  ASSERT_EQ(rc_->LoadFile("C:\\rec.mpg"), S_OK);
  Connect();
  ASSERT_EQ(rc_->StartFastForward(), S_OK);
  ASSERT_EQ(control_->Run(), S_OK);
  // Bytes without pictures: fast forward finds nothing and ends at the end of the file.
  ASSERT_TRUE(WaitUntil([&] { return sink_->Ended(); }));
  EXPECT_EQ(sink_->Received(), 0u);
  EXPECT_EQ(Ended(), 1);
  // The argument tells whether the trick play reached its end of the file: 1 leaves the graph as
  // it is, 0 renders the output again and runs the graph from the file position.
  ASSERT_EQ(rc_->StopFastForward(1), S_OK);
  OAFilterState state = 0;
  control_->GetState(0, &state);
  EXPECT_EQ(state, State_Running) << "reached the end: the graph is left alone";

  // Stopped here so that the running state checked below can only come from StopFastBackward.
  control_->Stop();
  const size_t before = sink_->Received();
  ASSERT_TRUE(rcv_->Stream().MoveTo(0x40000));
  ASSERT_EQ(rc_->StartFastBackward(), S_OK);
  ASSERT_EQ(rc_->StopFastBackward(0), S_OK);  // the start was not reached
  control_->GetState(0, &state);
  EXPECT_EQ(state, State_Running);
  EXPECT_TRUE(rcv_->GetPin(0)->IsConnected()) << "Output rendered again";
  ASSERT_TRUE(WaitUntil([&] { return sink_->Ended(); }));
  auto data = sink_->Data();
  EXPECT_TRUE(std::vector<uint8_t>(data.begin() + before, data.end()) ==
              std::vector<uint8_t>(bytes.begin() + 0x40000, bytes.end()))
      << "normal reads go on from the file position";
}

// A restart of the graph that leaves "Output" unconnected still answers S_OK
// (the player never reads the answer); the file then counts as ended, so the
// player's poll of the end flag closes the playback instead of waiting on a
// graph that will never read again.
TEST_F(PlaybackTest, ARestartThatCannotRenderAnswersSuccessAndEndsThePlayback) {
  Record(0x200000);
  IReceiveSettings* settings = nullptr;
  ASSERT_EQ(rcv_->NonDelegatingQueryInterface(IID_IReceiveSettings, reinterpret_cast<void**>(&settings)), S_OK);
  constexpr LONGLONG kAt = 0x40000;
  struct Case {
    const char* call;
    std::function<HRESULT()> restart;
  } cases[] = {
      {"Seek", [&] { return rc_->Seek(kAt); }},
      {"StopFastForward(0)",
       [&] {
         // EXPECT and not ASSERT: the lambda returns an HRESULT, and ASSERT needs a function that
         // returns void.
         EXPECT_EQ(rc_->StartFastForward(), S_OK);
         return rc_->StopFastForward(0);
       }},
      {"StopFastBackward(0)",
       [&] {
         EXPECT_EQ(rc_->StartFastBackward(), S_OK);
         return rc_->StopFastBackward(0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_EQ(rc_->LoadFile("C:\\rec.mpg"), S_OK);
    // Flag 1 lets the pin connect first. Flag 2 replaces it while connected, so it is the
    // reconnecting inside the restart that fails, not the first connection.
    settings->SetFlag(1);
    Connect();
    ASSERT_TRUE(rcv_->Stream().MoveTo(kAt));
    settings->SetFlag(2);  // "Output" then offers and accepts no type: nothing connects to it
    EXPECT_EQ(c.restart(), S_OK);
    EXPECT_FALSE(rcv_->GetPin(0)->IsConnected());
    LONGLONG pos = -1;
    rc_->GetPosition(&pos);
    EXPECT_EQ(pos, kAt);
    EXPECT_EQ(Ended(), 1);
    control_->Stop();
    ASSERT_EQ(rc_->CloseFile(), S_OK);
  }
  settings->Release();
}

TEST_F(PlaybackTest, OutputOffersTheTypeOfTheVideoFlag) {
  IReceiveSettings* settings = nullptr;
  ASSERT_EQ(rcv_->NonDelegatingQueryInterface(IID_IReceiveSettings, reinterpret_cast<void**>(&settings)), S_OK);
  CReceiveOutputPin* pin = rcv_->OutputPin();
  struct Case {
    LONG flag;
    HRESULT hr;
    const GUID* subtype;
  } cases[] = {{1, S_OK, &MEDIASUBTYPE_MPEG2_PROGRAM}, {0, S_OK, &MEDIASUBTYPE_MPEG2_AUDIO}, {2, E_FAIL, nullptr}};
  CMediaType program(&MEDIATYPE_Stream), audio(&MEDIATYPE_Stream), any(&MEDIATYPE_Stream);
  program.SetSubtype(&MEDIASUBTYPE_MPEG2_PROGRAM);
  audio.SetSubtype(&MEDIASUBTYPE_MPEG2_AUDIO);
  for (const auto& c : cases) {
    settings->SetFlag(c.flag);
    CMediaType mt;
    EXPECT_EQ(pin->GetMediaType(0, &mt), c.hr) << c.flag;
    if (c.subtype) {
      EXPECT_EQ(*mt.Type(), MEDIATYPE_Stream);
      EXPECT_EQ(*mt.Subtype(), *c.subtype);
    }
    EXPECT_EQ(pin->CheckMediaType(&program), c.flag == 1 ? S_OK : S_FALSE) << c.flag;
    EXPECT_EQ(pin->CheckMediaType(&audio), c.flag == 0 ? S_OK : S_FALSE) << c.flag;
    EXPECT_EQ(pin->CheckMediaType(&any), S_FALSE) << "no wildcard";
  }
  CMediaType mt;
  // The flag is still 2 from the last case, where position 0 gives E_FAIL. The answers here show
  // that the position is judged before the flag.
  EXPECT_EQ(pin->GetMediaType(1, &mt), VFW_S_NO_MORE_ITEMS);
  EXPECT_EQ(pin->GetMediaType(-1, &mt), E_INVALIDARG);
  settings->Release();
}

}  // namespace
