// The real-adapter front end against the fake adapter: tune requests as DVBv5
// properties, the SEC calls in order, lock and statistics, and the failures
// a card gives.
#include <gtest/gtest.h>

#include <memory>

#include "drivers/linuxdvb_frontend.h"
#include "fake_dvb_adapter.h"

namespace {

using drivers::DvbTuneParameters;
using drivers::Family;
using drivers::LinuxDvbFrontEnd;

// Installs a fake adapter for the whole process and removes it after each test. The fixture shares
// ownership, so a test can still change carriers, delivery systems or the busy flag after
// installation.
class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<dvbtest::FakeDvbAdapter>();
    drivers::SetDvbDeviceFiles(fake);
  }
  void TearDown() override { drivers::SetDvbDeviceFiles(nullptr); }
  std::shared_ptr<dvbtest::FakeDvbAdapter> fake;
};

// One request with the card's delivery systems and the values expected among the properties.
// SYS_UNDEFINED as the expected system means that the request must yield no properties.
struct PropertyCase {
  const char* name;
  DvbTuneParameters request;
  std::vector<uint32_t> systems;  // what the card offers
  uint32_t system;                // expected DTV_DELIVERY_SYSTEM; SYS_UNDEFINED: refused
  uint32_t frequency;             // expected DTV_FREQUENCY
  uint32_t second;                // cmd of a further value to check, 0 for none
  uint32_t secondValue;
};

// Leaves the family at its default, which the cases treat as terrestrial; a bandwidth of 0 means
// any.
DvbTuneParameters Terrestrial(int64_t kHz, int bw) {
  DvbTuneParameters p;
  p.frequencyKHz = kHz;
  p.bandwidthMHz = bw;
  return p;
}
DvbTuneParameters Cable(Family f, int64_t kHz, int sr, int qam) {
  DvbTuneParameters p;
  p.family = f;
  p.frequencyKHz = kHz;
  p.symbolRateKsps = sr;
  p.qam = qam;
  return p;
}
// A terrestrial request in which only the flag selects ATSC, with no bandwidth given.
DvbTuneParameters Atsc(int64_t kHz) {
  DvbTuneParameters p = Terrestrial(kHz, 0);
  p.atsc = true;
  return p;
}
DvbTuneParameters Satellite(int64_t kHz, int sr, bool s2) {
  DvbTuneParameters p;
  p.family = Family::Satellite;
  p.frequencyKHz = kHz;
  p.symbolRateKsps = sr;
  p.secondGeneration = s2;
  return p;
}

TEST(LinuxDvbProperties, EachDeliverySystemBecomesItsProperties) {
  const std::vector<uint32_t> t{SYS_DVBT, SYS_DVBT2}, t2only{SYS_DVBT2}, c{SYS_DVBC_ANNEX_A},
      us{SYS_ATSC, SYS_DVBC_ANNEX_B}, s{SYS_DVBS, SYS_DVBS2}, s1{SYS_DVBS};
  // Cable and terrestrial frequencies go out in Hz, so 474000 kHz becomes 474000000. Satellite
  // ones go out as the intermediate frequency in kHz: 10832000 - 9750000 = 1082000 in the low
  // band, 11954000 - 10600000 = 1354000 in the high band. Where a card offers both DVB-T and
  // DVB-T2, plain DVB-T is expected; a card with DVB-T2 alone gets that.
  const PropertyCase cases[] = {
      {"dvb-t 8 MHz", Terrestrial(474000, 8), t, SYS_DVBT, 474000000, DTV_BANDWIDTH_HZ, 8000000},
      {"dvb-t any bandwidth", Terrestrial(474000, 0), t, SYS_DVBT, 474000000, DTV_BANDWIDTH_HZ, 0},
      {"t2-only card", Terrestrial(506000, 7), t2only, SYS_DVBT2, 506000000, DTV_BANDWIDTH_HZ, 7000000},
      {"dvb-c 256-qam", Cable(Family::Cable, 346000, 6900, 256), c, SYS_DVBC_ANNEX_A, 346000000, DTV_MODULATION, QAM_256},
      {"dvb-c symbol rate", Cable(Family::Cable, 346000, 6900, 64), c, SYS_DVBC_ANNEX_A, 346000000, DTV_SYMBOL_RATE, 6900000},
      {"dvb-c any qam", Cable(Family::Cable, 346000, 6900, 0), c, SYS_DVBC_ANNEX_A, 346000000, DTV_MODULATION, QAM_AUTO},
      {"open cable is annex b", Cable(Family::OpenCable, 555000, 0, 256), us, SYS_DVBC_ANNEX_B, 555000000, DTV_MODULATION, QAM_256},
      {"atsc 8vsb", Atsc(177000), us, SYS_ATSC, 177000000, DTV_MODULATION, VSB_8},
      {"dvb-s low band", Satellite(10832000, 22000, false), s1, SYS_DVBS, 1082000, DTV_SYMBOL_RATE, 22000000},
      {"dvb-s high band", Satellite(11954000, 27500, false), s, SYS_DVBS, 1354000, 0, 0},
      {"dvb-s2 8psk", Satellite(11914000, 27500, true), s, SYS_DVBS2, 1314000, DTV_MODULATION, PSK_8},
      {"s2 on an s-only card", Satellite(11914000, 27500, true), s1, SYS_UNDEFINED, 0, 0, 0},
      {"terrestrial on a cable card", Terrestrial(474000, 8), c, SYS_UNDEFINED, 0, 0, 0},
      {"atsc on a dvb-t card", Atsc(177000), t, SYS_UNDEFINED, 0, 0, 0},
      {"satellite IF out of range", Satellite(3000000, 27500, false), s, SYS_UNDEFINED, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto props = drivers::DvbTuneProperties(k.request, k.systems);
    if (k.system == SYS_UNDEFINED) {
      EXPECT_TRUE(props.empty());
      continue;
    }
    // The clear, the delivery system, the frequency and the tune are the least a request needs.
    // The clear must come first, or it would wipe properties set before it, and the tune last, as
    // it acts on what has been set.
    ASSERT_GE(props.size(), 4u);
    EXPECT_EQ(props.front().first, DTV_CLEAR);
    EXPECT_EQ(props.back().first, DTV_TUNE);
    auto value = [&](uint32_t cmd) {
      for (auto& p : props)
        if (p.first == cmd) return p.second;
      // A missing property gives a value that no case expects, so an absent bandwidth is not
      // mistaken for one sent as 0.
      return ~0u;
    };
    EXPECT_EQ(value(DTV_DELIVERY_SYSTEM), k.system);
    EXPECT_EQ(value(DTV_FREQUENCY), k.frequency);
    if (k.second) {
      EXPECT_EQ(value(k.second), k.secondValue);
    }
  }
}

TEST(LinuxDvbProperties, StatisticsOnTheSimulatedScales) {
  // Relative values run from 0 to 65535, so 0x8000 is 50 percent. Decibel values are in
  // thousandths: strength runs from -90000 to -20000, which puts -55000 at 35000 / 70000 = 50, and
  // quality from 0 to 25000, which puts 12500 at 50. Values beyond either end are clamped. Both
  // functions get the same number, so a typical strength reads as zero quality.
  struct Case { bool decibel; int64_t v; int strength; int quality; } cases[] = {
      {false, 0, 0, 0}, {false, 65535, 100, 100}, {false, 0x8000, 50, 50},
      {true, -90000, 0, 0}, {true, -55000, 50, 0}, {true, -20000, 100, 0}, {true, -120000, 0, 0},
      {true, 12500, 100, 50}, {true, 30000, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(drivers::DvbStrengthPercent(c.decibel, c.v), c.strength);
    EXPECT_EQ(drivers::DvbQualityPercent(c.decibel, c.v), c.quality);
  }
}

TEST(LinuxDvbProperties, DeliverySystemNamesComeFromTheLibrary) {
  EXPECT_EQ(drivers::DeliverySystemName(SYS_DVBT2), "DVBT2");
  EXPECT_EQ(drivers::DeliverySystemName(SYS_DVBS2), "DVBS2");
  // An unknown number gives a question mark instead of failing.
  EXPECT_EQ(drivers::DeliverySystemName(9999), "?");
}

TEST_F(FrontEndTest, OpensAndReadsNameAndDeliverySystems) {
  std::string error;
  auto fe = LinuxDvbFrontEnd::Open(0, 0, &error);
  ASSERT_TRUE(fe) << error;
  EXPECT_EQ(fe->Name(), "Fake DVB-T/T2 Frontend");
  EXPECT_EQ(fe->DeliverySystems(), (std::vector<uint32_t>{SYS_DVBT, SYS_DVBT2}));
  // The object owns the open device, and destroying it has to close the device so that another
  // program can use the card.
  fe.reset();
  EXPECT_EQ(fake->OpenCount(), 0u);  // closed with the object
}

// Open returns nothing on failure and reports the reason twice: as a negative errno for code and
// as text for people, which names the device path when the device is missing.
TEST_F(FrontEndTest, BusyAndMissingDevicesSayWhy) {
  fake->frontendBusy = true;
  std::string error;
  int code = 0;
  EXPECT_FALSE(LinuxDvbFrontEnd::Open(0, 0, &error, &code));
  EXPECT_EQ(code, -EBUSY);
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  EXPECT_FALSE(LinuxDvbFrontEnd::Open(3, 0, &error, &code));
  EXPECT_EQ(code, -ENOENT);
  EXPECT_NE(error.find("adapter3/frontend0"), std::string::npos) << error;
}

TEST_F(FrontEndTest, LockAndStatisticsComeBackScaled) {
  // The first carrier locks, with strength 0xC000 = 49152 of 65535, or 75 percent, and 20000
  // thousandths of a decibel, or 20 / 25 = 80 percent quality. The second never locks; its 0x2000
  // = 8192 of 65535 is 12.5 percent, cut to 12.
  fake->carriers = {{474000000, true, 0xC000, 20000}, {482000000, false, 0x2000, 0}};
  auto fe = LinuxDvbFrontEnd::Open(0, 0);
  ASSERT_TRUE(fe);
  EXPECT_FALSE(fe->Signal().present);  // nothing tuned yet

  ASSERT_EQ(fe->Tune(Terrestrial(474000, 8)), 0);
  drivers::DvbSignal s = fe->Signal();
  EXPECT_TRUE(s.locked);
  EXPECT_EQ(s.strength, 75);
  EXPECT_EQ(s.quality, 80);

  // A carrier the card hears but never locks: strength without quality.
  ASSERT_EQ(fe->Tune(Terrestrial(482000, 8)), 0);
  s = fe->Signal();
  EXPECT_TRUE(s.present);
  EXPECT_FALSE(s.locked);
  EXPECT_EQ(s.strength, 12);
  EXPECT_EQ(s.quality, 0);

  // Nothing at all there.
  ASSERT_EQ(fe->Tune(Terrestrial(490000, 8)), 0);
  s = fe->Signal();
  EXPECT_FALSE(s.present || s.locked);
  EXPECT_EQ(s.strength, 0);
}

TEST_F(FrontEndTest, SatelliteSecComesInOrderBeforeTheTune) {
  fake->deliverySystems = {SYS_DVBS, SYS_DVBS2};
  auto fe = LinuxDvbFrontEnd::Open(0, 0);
  ASSERT_TRUE(fe);
  // The tone is off before any switching command, because DiSEqC messages and bursts use the same
  // 22 kHz signal. Voltage picks the polarisation, 18 for horizontal and 13 for vertical, and the
  // tone is set to its final state just before the tune: on for the high band, off for the low.
  // That is why low-band cases log it off twice.
  struct Case {
    const char* name;
    DvbTuneParameters p;
    std::vector<std::vector<uint8_t>> diseqc;
    std::vector<std::string> log;
  };
  DvbTuneParameters highH = Satellite(11954000, 27500, false);
  DvbTuneParameters lowV = Satellite(10832000, 22000, false);
  lowV.satellite.polarisation = drivers::Polarisation::Vertical;
  lowV.toneBurst = 2;
  // Copied after the low-band request is complete, so it differs only in LNB power and burst.
  DvbTuneParameters off = lowV;
  off.lnbPower = false;
  off.toneBurst = 0;
  const Case cases[] = {
      {"high band horizontal, switch port B", highH, {{0xE0, 0x10, 0x38, 0xF7}},
       {"voltage 18", "tone off", "diseqc E0 10 38 F7", "tone on", "tune"}},
      {"low band vertical, burst B", lowV, {}, {"voltage 13", "tone off", "burst B", "tone off", "tune"}},
      {"power off", off, {}, {"voltage off", "tone off", "tone off", "tune"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake's log keeps growing over the cases, so only the part added by this tune is
    // compared.
    const size_t before = fake->Log().size();
    ASSERT_EQ(fe->Tune(c.p, c.diseqc), 0);
    auto log = fake->Log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + before, log.end()), c.log);
  }
}

TEST_F(FrontEndTest, RawDiseqcMessagesReachTheCardWhole) {
  fake->deliverySystems = {SYS_DVBS};
  auto fe = LinuxDvbFrontEnd::Open(0, 0);
  ASSERT_TRUE(fe);
  // A message must hold three to six bytes. Two and seven are refused with -EINVAL, and the last
  // log entry is still the valid message, so the refused ones never reached the card.
  const uint8_t gotoAngle[] = {0xE0, 0x31, 0x6E, 0xD0, 0x12};
  const uint8_t tooShort[] = {0xE0, 0x31};
  const uint8_t tooLong[7] = {0xE0, 0x31, 0x6E, 1, 2, 3, 4};
  EXPECT_EQ(fe->SendDiseqc(gotoAngle, sizeof gotoAngle), 0);
  EXPECT_EQ(fe->SendDiseqc(tooShort, sizeof tooShort), -EINVAL);
  EXPECT_EQ(fe->SendDiseqc(tooLong, sizeof tooLong), -EINVAL);
  EXPECT_EQ(fake->Log().back(), "diseqc E0 31 6E D0 12");
}

TEST_F(FrontEndTest, ARequestTheCardCannotTakeIsRefusedBeforeAnyCall) {
  auto fe = LinuxDvbFrontEnd::Open(0, 0);
  ASSERT_TRUE(fe);
  // The fake offers terrestrial systems here, so the satellite request has to fail before the
  // voltage or tone is touched; an unchanged log length shows that.
  const size_t before = fake->Log().size();
  EXPECT_EQ(fe->Tune(Satellite(11954000, 27500, false)), -EINVAL);
  EXPECT_EQ(fake->Log().size(), before);
}

TEST_F(FrontEndTest, AnUnpluggedCardFailsItsCalls) {
  auto fe = LinuxDvbFrontEnd::Open(0, 0);
  ASSERT_TRUE(fe);
  // The card goes away after a successful open. A tune then returns the device's own error, while
  // Signal, which has no error result, reports that nothing is present.
  fake->Unplug();
  EXPECT_EQ(fe->Tune(Terrestrial(474000, 8)), -ENODEV);
  EXPECT_FALSE(fe->Signal().present);
}

}  // namespace
