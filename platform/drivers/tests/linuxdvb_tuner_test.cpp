// The BDA tuner filter of a Path=linuxdvb receiver over the fake adapter: the
// device layer's calls tune the card, poll its lock and statistics, and send
// LNB and DiSEqC set-up through the command channel.
#include <gtest/gtest.h>

#include "bda_fixture.h"
#include "drivers/diseqc.h"
#include "fake_dvb_adapter.h"

namespace {

const char* const kCards = R"(
[Receiver 1]
Name=Card Terrestrial
Row=14
Path=linuxdvb
Adapter=0

[Receiver 2]
Name=Card Satellite
Row=18
Path=linuxdvb
Adapter=1
FrontendDevice=0
)";

// Fixture that installs two card receivers, terrestrial on adapter 0 and satellite on adapter 1. A
// test puts in the matching fake with Card, opens the receiver's tuner filter by zero-based index,
// submits a tune and then checks what reached the fake or what the filter reports.
class CardTunerTest : public bdatest::BdaTest {
 protected:
  void SetUp() override {
    bdatest::BdaTest::SetUp();
    home_.Write("hardware.ini", kCards);
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
  }
  void TearDown() override {
    drivers::SetDvbDeviceFiles(nullptr);
    bdatest::BdaTest::TearDown();
  }
  // Replaces whichever fake was installed before. The returned pointer lets a test set carriers or
  // faults after installation and read the log.
  std::shared_ptr<dvbtest::FakeDvbAdapter> Card(int adapter) {
    auto fake = std::make_shared<dvbtest::FakeDvbAdapter>(adapter);
    drivers::SetDvbDeviceFiles(fake);
    return fake;
  }
};

TEST_F(CardTunerTest, TerrestrialTuneLocksWithScaledStatistics) {
  auto fake = Card(0);
  fake->carriers = {{474000000, true, 0xC000, 20000}, {482000000, false, 0x4000, 0}};
  bdatest::Tuner t;
  OpenReceiver(0, &t);
  ASSERT_EQ(Submit(t, 474000, 8, 0, BDA_MOD_NOT_SET), S_OK);
  EXPECT_EQ(fake->Value(DTV_DELIVERY_SYSTEM), static_cast<uint32_t>(SYS_DVBT));
  // The request is in kHz and MHz, while the card takes Hz for terrestrial: 474000 becomes
  // 474000000 and 8 becomes 8000000.
  EXPECT_EQ(fake->Value(DTV_FREQUENCY), 474000000u);
  EXPECT_EQ(fake->Value(DTV_BANDWIDTH_HZ), 8000000u);
  ASSERT_TRUE(PollLock(t));
  LONG strength = 0, quality = 0;
  t.stats->get_SignalStrength(&strength);
  t.stats->get_SignalQuality(&quality);
  // 0xC000 is 49152 of 65535, which is 75 percent.
  EXPECT_EQ(strength, 75);
  EXPECT_EQ(quality, 80);

  // A carrier that never locks: the request succeeds, the poll runs out.
  ASSERT_EQ(Submit(t, 482000, 8, 0, BDA_MOD_NOT_SET), S_OK);
  EXPECT_FALSE(PollLock(t));
  BOOLEAN present = 0;
  t.stats->get_SignalPresent(&present);
  // Presence and lock are separate: this carrier is there but its lock flag is false.
  EXPECT_TRUE(present);
}

TEST_F(CardTunerTest, BusyOrMissingCardFailsTheCommit) {
  bdatest::Tuner t;
  OpenReceiver(0, &t);
  auto fake = Card(0);
  fake->frontendBusy = true;
  EXPECT_EQ(Submit(t, 474000, 8, 0, BDA_MOD_NOT_SET), HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION));
  // The new fake answers for adapter 5 alone, while the receiver still names adapter 0, so its
  // front end is not found.
  Card(5);  // the adapter the receiver names is not there
  EXPECT_EQ(Submit(t, 474000, 8, 0, BDA_MOD_NOT_SET), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // Starts at 1 so that the check shows the getter writes a false value after the failed tunes.
  BOOLEAN locked = 1;
  t.stats->get_SignalLocked(&locked);
  EXPECT_FALSE(locked);
}

TEST_F(CardTunerTest, SatelliteLnbSwitchAndToneReachTheCardInOrder) {
  auto fake = Card(1);
  fake->deliverySystems = {SYS_DVBS, SYS_DVBS2};
  // Satellite carriers are listed at the intermediate frequency in kHz. The request lies in the
  // high band, so 11954000 - 10600000 = 1354000; using the low oscillator would give 2204000 and
  // find no carrier.
  fake->carriers = {{1354000, true, 0xFFFF, 25000}};
  bdatest::Tuner t;
  OpenReceiver(1, &t);
  ASSERT_EQ(SetLnb(t, 1, 9750, 10600, 2), S_OK);
  ASSERT_EQ(Submit(t, 11954000, 27500, 1, BDA_MOD_QPSK), S_OK);
  const auto sw = drivers::DiseqcCommittedSwitch(2, true, true);
  // The order matters on the cable: DiSEqC messages are keyed on the same 22 kHz tone that selects
  // the band, so the steady tone is off while the switch command goes out and comes on again for
  // the high band before the tune. Comparing the whole log also catches extra or repeated steps.
  const std::vector<std::string> expected = {"open frontend0", "voltage 18", "tone off",
                                             "diseqc " + drivers::DiseqcText(sw.data(), sw.size()), "tone on", "tune"};
  EXPECT_EQ(fake->Log(), expected);
  EXPECT_EQ(fake->Value(DTV_FREQUENCY), 1354000u);
  EXPECT_EQ(fake->Value(DTV_SYMBOL_RATE), 27500000u);
  EXPECT_TRUE(PollLock(t));
}

TEST_F(CardTunerTest, CommandChannelAnswersWhatTheCardCanDo) {
  auto fake = Card(1);
  fake->deliverySystems = {SYS_DVBS};
  bdatest::Tuner t;
  OpenReceiver(1, &t);
  ASSERT_EQ(SendDiseqc(t, {0xE0, 0x31, 0x6B, 0x05}), S_OK);  // goto stored position 5
  EXPECT_EQ(fake->Log().back(), "diseqc E0 31 6B 05");
  // A DiSEqC command needs at least framing, address and command bytes, so two bytes are refused.
  EXPECT_EQ(SendDiseqc(t, {0xE0, 0x31}), E_INVALIDARG);

  kxsdk::DeviceInfo info{};
  EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, &info, sizeof info), S_OK);
  kxsdk::LnbData lnb{};
  EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_LNB_DATA, nullptr, 0, &lnb, sizeof lnb), S_OK);
  const uint8_t on = 1;
  // Requests this card path cannot serve must fail with a clear "not supported" instead of a
  // success that does nothing.
  struct Case { uint32_t code; const void* in; uint32_t inLength; } refused[] = {
      {kxsdk::KXBDA_IOCTL_SET_TUNER_POWER, &on, 1},
      {kxsdk::KXBDA_IOCTL_GET_CI_STATUS, nullptr, 0},
      {kxsdk::KXBDA_IOCTL_ENTER_CI_MENU, nullptr, 0},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.code);
    uint8_t out[64] = {};
    EXPECT_EQ(Command(t, c.code, c.in, c.inLength, out, sizeof out), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
  }
}

}  // namespace
