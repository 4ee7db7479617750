// The dvr stream of the fake adapter: the whole multiplex is asked of the
// demux and comes through unchanged, an overflow is counted and the stream
// goes on, and an unplugged card takes its receiver out once. The feed's
// reader thread hands whole packets, found again where the sync is lost, to
// every tap, starts each tune's head anew, and stops without waiting for a
// card that delivers nothing.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "bda_fixture.h"
#include "drivers/hotplug.h"
#include "drivers/receiver_state.h"
#include "drivers/linuxdvb_stream.h"
#include "drivers/ts_generator.h"
#include "fake_dvb_adapter.h"

namespace {

using drivers::LinuxDvbStream;

// Fixture for the tests that read the dvr device directly. SetUp installs a fresh fake adapter in
// place of the real device files and loads it with a generated multiplex; the tests then open a
// LinuxDvbStream, pull bytes with ReadAll and compare them with fake->stream, which stays the
// reference copy.
class CardStreamTest : public bdatest::BdaTest {
 protected:
  void SetUp() override {
    bdatest::BdaTest::SetUp();
    fake = std::make_shared<dvbtest::FakeDvbAdapter>();
    drivers::SetDvbDeviceFiles(fake);
    // Generated once per test process and shared by the later tests; each fake takes its own copy,
    // so a test may clear or change its stream.
    static const std::string stream = Generated();
    fake->stream = stream;
  }
  // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
  // early return keeps begin() from being dereferenced when parsing gave no multiplex. The size
  // floor of 200 packets, 37600 bytes, covers the longest read made from this stream.
  static std::string Generated() {
    std::string out;
    drivers::HardwareConfig hw;
    drivers::ConfigError err;
    EXPECT_TRUE(drivers::ParseHardwareConfig("[Multiplex M]\nTransportStreamId=1\nService=1 \"A\"\n", "m.ini", &hw, &err))
        << err.Text();
    if (hw.multiplexes.empty()) return out;
    std::string error;
    EXPECT_TRUE(drivers::GenerateTransportStream(hw.multiplexes.begin()->second, &out, &error)) << error;
    EXPECT_GE(out.size(), 188u * 200);
    return out;
  }
  void TearDown() override {
    drivers::SetDvbDeviceFiles(nullptr);
    bdatest::BdaTest::TearDown();
  }
  // Gathers up to the given number of bytes and stops early at the first result other than kData,
  // so a failure shows as a short string. The request is capped at what is still missing: for 1880
  // bytes the first read asks for 1316 and, if that is filled, the next for 564.
  std::string ReadAll(LinuxDvbStream& s, size_t bytes) {
    std::string out;
    uint8_t buf[188 * 7];
    while (out.size() < bytes) {
      size_t n = 0;
      if (s.Read(buf, std::min(sizeof buf, bytes - out.size()), &n, 100) != LinuxDvbStream::Result::kData) break;
      out.append(reinterpret_cast<char*>(buf), n);
    }
    return out;
  }
  std::shared_ptr<dvbtest::FakeDvbAdapter> fake;
};

TEST_F(CardStreamTest, TheWholeMultiplexComesThroughUnchanged) {
  int code = 1;
  auto s = LinuxDvbStream::Open(0, 0, bdatest::kTerrestrial, &code);
  ASSERT_TRUE(s) << code;
  // 8192 is 0x2000, one past the highest 13-bit PID; the Linux demux takes it as the whole
  // transport stream rather than one PID.
  EXPECT_EQ(fake->Log().back(), "filter 8192 tap");
  const size_t n = std::min<size_t>(fake->stream.size(), 188 * 200);
  EXPECT_EQ(ReadAll(*s, n), fake->stream.substr(0, n));
}

TEST_F(CardStreamTest, AnOverflowIsCountedAndTheStreamGoesOn) {
  auto s = LinuxDvbStream::Open(0, 0, bdatest::kTerrestrial);
  ASSERT_TRUE(s);
  fake->Overflow();
  // ReadAll gives up on anything but kData, so getting all ten packets also shows that Read deals
  // with the overflow itself and does not return it to the caller.
  const std::string got = ReadAll(*s, 188 * 10);
  EXPECT_EQ(s->Overflows(), 1u);
  EXPECT_EQ(got, fake->stream.substr(0, 188 * 10));
}

TEST_F(CardStreamTest, AnUnpluggedCardRemovesItsReceiverOnce) {
  auto s = LinuxDvbStream::Open(0, 0, bdatest::kTerrestrial);
  ASSERT_TRUE(s);
  ASSERT_FALSE(ReadAll(*s, 188).empty());
  fake->Unplug();
  uint8_t buf[188];
  // Starts at 1 so that the check below proves Read sets the count to zero on removal.
  size_t n = 1;
  EXPECT_EQ(s->Read(buf, sizeof buf, &n, 100), LinuxDvbStream::Result::kRemoved);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(s->Removed());
  EXPECT_FALSE(drivers::ReceiverState::Of(bdatest::kTerrestrial)->Present());
  // Removal is lasting: a later read gives the same result again.
  EXPECT_EQ(s->Read(buf, sizeof buf, &n, 100), LinuxDvbStream::Result::kRemoved);
  EXPECT_EQ(drivers::RemoveReceiver(bdatest::kTerrestrial), 0);  // already out: reported once
}

TEST_F(CardStreamTest, MissingDevicesFailTheOpen) {
  int code = 0;
  EXPECT_FALSE(LinuxDvbStream::Open(4, 0, -1, &code));
  // The code is a negated errno value, and the failed open must leave no device open behind it.
  EXPECT_EQ(code, -ENOENT);
  EXPECT_EQ(fake->OpenCount(), 0u);
}

// Packets of a stream with numbered payloads, for the aligner's cases.
std::string Packets(int first, int count) {
  std::string out;
  for (int i = first; i < first + count; ++i) {
    // The payload repeats the packet's number, so a lost, doubled or reordered packet shows up in
    // a plain string comparison.
    std::string p(188, static_cast<char>(i));
    p[0] = 0x47;
    p[1] = 0x01;  // PID 0x100 + i: no byte of the packet but the first is a sync byte
    p[2] = static_cast<char>(i);
    out += p;
  }
  return out;
}

TEST(PacketAlignerTest, WholePacketsComeOutWhereverTheBuffersCut) {
  const std::string five = Packets(1, 5);
  struct Case {
    const char* what;
    std::vector<std::string> buffers;
    std::string packets;
    uint64_t dropped;
  } cases[] = {
      {"aligned buffers", {Packets(1, 2), Packets(3, 3)}, five, 0},
      {"a packet cut across buffers", {five.substr(0, 300), five.substr(300, 500), five.substr(800)}, five, 0},
      {"one byte at a time is no different", {}, five, 0},
      {"a card that starts mid-packet", {five.substr(100)}, five.substr(188), 88},
      {"bytes lost in the middle", {five.substr(0, 376 + 50), five.substr(376 + 120)}, Packets(1, 2) + Packets(4, 2),
       50 + 188 - 120},
      {"a sync byte inside the junk is no packet", {std::string("\x47\x10\x47", 3) + five}, five, 3},
  };
  // Fills the one-byte case, which the table leaves empty; index 2 depends on the order of the
  // table.
  for (size_t i = 0; i < five.size(); ++i) cases[2].buffers.push_back(five.substr(i, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new aligner for each case, as it carries cut packets and its dropped count from one Push
    // to the next.
    drivers::PacketAligner a;
    std::string out;
    for (const auto& b : c.buffers) a.Push(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &out);
    EXPECT_EQ(out, c.packets);
    EXPECT_EQ(a.DroppedBytes(), c.dropped);
  }
}

using dvbtest::Eventually;

// What a tap's sink was given, by tune.
struct Taken {
  // Guards bytes: the feed's reader thread appends while the test thread polls through Of.
  std::mutex m;
  std::map<uint64_t, std::string> bytes;
  // The sink captures this, so a Taken must outlive its tap. The tests declare it before the tap,
  // which is then destroyed first.
  drivers::CardTap::Sink Sink() {
    return [this](uint64_t g, const uint8_t* p, size_t n) {
      std::lock_guard<std::mutex> l(m);
      bytes[g].append(reinterpret_cast<const char*>(p), n);
    };
  }
  std::string Of(uint64_t g) {
    std::lock_guard<std::mutex> l(m);
    return bytes[g];
  }
};

class CardFeedTest : public CardStreamTest {
 protected:
  void SetUp() override {
    CardStreamTest::SetUp();
    win32::UseVirtualClock(false);  // the reader waits in poll on the real clock
    // With looping off and the generated stream cleared, the reader gets just what a test passes
    // to Feed.
    fake->loop = false;
    fake->stream.clear();
  }
};

TEST_F(CardFeedTest, EveryTapGetsTheCardsPacketsAndEachTuneStartsAHead) {
  Taken a, b;
  int code = 1;
  auto first = drivers::TapCardStream(bdatest::kTerrestrial, 0, 0, a.Sink(), &code);
  ASSERT_TRUE(first) << code;
  auto second = drivers::TapCardStream(bdatest::kTerrestrial, 0, 0, b.Sink());
  ASSERT_TRUE(second);
  EXPECT_EQ(fake->OpenCount(), 2u) << "one demux and one dvr for both taps";
  const std::string one = Packets(1, 40), two = Packets(60, 30);
  // The cut at 1000 falls 60 bytes into the sixth packet, so the feed has to join a packet across
  // two deliveries.
  fake->Feed(one.substr(0, 1000));
  fake->Feed(one.substr(1000));
  ASSERT_TRUE(Eventually([&] { return a.Of(0).size() == one.size() && b.Of(0).size() == one.size(); }));
  EXPECT_EQ(a.Of(0), one);
  EXPECT_EQ(b.Of(0), one);
  EXPECT_EQ(first->Head(), one);

  // A retune cuts a packet short: the new multiplex is found at its first sync.
  fake->Feed(Packets(50, 1).substr(0, 77));
  // The 77 bytes must have left the card before the retune, or they could be read as part of the
  // new tune. The count is 40 * 188 + 77 = 7597.
  ASSERT_TRUE(Eventually([&] { return fake->Delivered() == one.size() + 77; }));
  drivers::CardRetuned(0, 0);
  EXPECT_EQ(first->Generation(), 1u);
  // Twenty bytes that are no sync byte come first, so the feed must search for the new multiplex's
  // first packet.
  fake->Feed(std::string(20, '\x55') + two);
  ASSERT_TRUE(Eventually([&] { return a.Of(1).size() == two.size(); }));
  EXPECT_EQ(a.Of(1), two);
  EXPECT_EQ(first->Head(), two) << "the head holds the new tune's packets only";
  EXPECT_EQ(a.Of(0), one) << "the old tune's cut packet went nowhere";

  second.reset();
  EXPECT_EQ(fake->OpenCount(), 2u) << "the other tap keeps the feed";
  first.reset();
  EXPECT_EQ(fake->OpenCount(), 0u) << "the last tap closes the devices";
}

TEST_F(CardFeedTest, OverflowsReachTheReceiverAndTheStreamGoesOn) {
  Taken a;
  auto tap = drivers::TapCardStream(bdatest::kTerrestrial, 0, 0, a.Sink());
  ASSERT_TRUE(tap);
  const std::string one = Packets(1, 10), two = Packets(20, 10);
  fake->Feed(one);
  // Waiting here places the overflow between the two batches.
  ASSERT_TRUE(Eventually([&] { return a.Of(0).size() == one.size(); }));
  fake->Overflow();
  fake->Feed(two);
  ASSERT_TRUE(Eventually([&] { return a.Of(0).size() == one.size() + two.size(); }));
  EXPECT_EQ(a.Of(0), one + two);
  EXPECT_EQ(tap->Overflows(), 1u);
  EXPECT_EQ(drivers::ReceiverState::Of(bdatest::kTerrestrial)->StreamOverflows(), 1u);
}

TEST_F(CardFeedTest, ASilentCardStopsAndAGoneOneTakesItsReceiverOut) {
  {
    Taken a;
    auto tap = drivers::TapCardStream(bdatest::kTerrestrial, 0, 0, a.Sink());
    ASSERT_TRUE(tap);
    // Nothing ever comes: the tap still goes, with the reader joined.
  }
  EXPECT_EQ(fake->OpenCount(), 0u);

  Taken a;
  auto tap = drivers::TapCardStream(bdatest::kTerrestrial, 0, 0, a.Sink());
  ASSERT_TRUE(tap);
  fake->Unplug();
  // The test reads nothing itself: the reader thread notices the unplugging and takes the receiver
  // out.
  ASSERT_TRUE(Eventually([&] { return !drivers::ReceiverState::Of(bdatest::kTerrestrial)->Present(); }));
  EXPECT_TRUE(tap->Removed());
  tap.reset();
  int code = 0;
  EXPECT_FALSE(drivers::TapCardStream(bdatest::kTerrestrial, 0, 0, a.Sink(), &code));
  EXPECT_EQ(code, -ENOENT);
}

}  // namespace
