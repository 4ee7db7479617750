// The dvr stream of the fake adapter: the whole multiplex is asked of the
// demux and comes through unchanged, an overflow is counted and the stream
// goes on, and an unplugged card takes its receiver out once.
#include <gtest/gtest.h>

#include "bda_fixture.h"
#include "drivers/hotplug.h"
#include "drivers/linuxdvb_stream.h"
#include "drivers/ts_generator.h"
#include "fake_dvb_adapter.h"

namespace {

using drivers::LinuxDvbStream;

class CardStreamTest : public bdatest::BdaTest {
 protected:
  void SetUp() override {
    bdatest::BdaTest::SetUp();
    fake = std::make_shared<dvbtest::FakeDvbAdapter>();
    drivers::SetDvbDeviceFiles(fake);
    static const std::string stream = Generated();
    fake->stream = stream;
  }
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
  EXPECT_EQ(fake->Log().back(), "filter 8192 tap");
  const size_t n = std::min<size_t>(fake->stream.size(), 188 * 200);
  EXPECT_EQ(ReadAll(*s, n), fake->stream.substr(0, n));
}

TEST_F(CardStreamTest, AnOverflowIsCountedAndTheStreamGoesOn) {
  auto s = LinuxDvbStream::Open(0, 0, bdatest::kTerrestrial);
  ASSERT_TRUE(s);
  fake->Overflow();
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
  size_t n = 1;
  EXPECT_EQ(s->Read(buf, sizeof buf, &n, 100), LinuxDvbStream::Result::kRemoved);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(s->Removed());
  EXPECT_FALSE(drivers::ReceiverState::Of(bdatest::kTerrestrial)->Present());
  EXPECT_EQ(s->Read(buf, sizeof buf, &n, 100), LinuxDvbStream::Result::kRemoved);
  EXPECT_EQ(drivers::RemoveReceiver(bdatest::kTerrestrial), 0);  // already out: reported once
}

TEST_F(CardStreamTest, MissingDevicesFailTheOpen) {
  int code = 0;
  EXPECT_FALSE(LinuxDvbStream::Open(4, 0, -1, &code));
  EXPECT_EQ(code, -ENOENT);
  EXPECT_EQ(fake->OpenCount(), 0u);
}

}  // namespace
