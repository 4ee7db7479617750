/*
 * Tests the simulated air, where a tuning request is matched against the networks of a hardware
 * description, and the DiSEqC messages that drive switches and dish positioners. The Air tests
 * parse a configuration, send requests to Tune or TuneSatellite and check whether a carrier is
 * present, whether it locks and which network it came from. Most of them are tables, with a trace
 * naming the failing row. The DiSEqC tests need no configuration and compare message bytes with
 * decoded fields.
 */
#include "drivers/air.h"

#include <gtest/gtest.h>

#include "drivers/diseqc.h"

namespace {

using drivers::Air;
using drivers::Family;
using drivers::Polarisation;

// Receiver 1 is wired to Satellite Fixed alone, Satellite Moving is the only network with a
// positioner, and no network uses port C. The cases below depend on this.
const char* const kAir = R"(
[Receiver 1]
Name=Dish only on A
Row=18
Input1=Satellite Fixed

[Terrestrial Town]
Carrier=474MHz Bandwidth=8 Strength=80 Quality=90 File=a.ts
Carrier=482MHz Bandwidth=8 Strength=15 Quality=20 File=b.ts

[Cable Net]
Carrier=346MHz SymbolRate=6900 Modulation=QAM256 Strength=70 Quality=95 File=c.ts

[Satellite Fixed]
Position=19.2E
Port=A
Carrier=12188 Polarisation=H SymbolRate=27500 Strength=77 Quality=85 File=d.ts
Carrier=10832 Polarisation=V SymbolRate=22000 File=e.ts

[Satellite Moving]
Position=13E
Port=B
Positioner=yes
Carrier=10719 Polarisation=V SymbolRate=27500 File=f.ts

[Satellite Far]
Position=28.2E
Port=D
Carrier=11778 Polarisation=V SymbolRate=27500 File=g.ts
)";

// Parses kAir anew for each test. A failed ASSERT in SetUp keeps the test body from running on an
// unfilled cfg_.
class AirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ParseHardwareConfig(kAir, "air.ini", &cfg_, &err)) << err.Text();
  }
  drivers::HardwareConfig cfg_;
};

// bandwidth, rate and qam belong to the request, and 0 leaves one open; the fields from present on
// are the expected answer. A carrier with a wrong parameter is present but not locked: it keeps
// its strength and its quality is 0.
struct TuneCase {
  Family family;
  int64_t khz;
  int bandwidth, rate, qam;
  bool present, locked;
  int strength, quality;
};

TEST_F(AirTest, TerrestrialAndCableCarriers) {
  // 474400 is 400 kHz off and still matches, 474600 is 600 kHz off and does not. A symbol rate of
  // 6875 differs from 6900 by about 0.4 %, 5000 by more than a quarter.
  const TuneCase cases[] = {
      {Family::Terrestrial, 474000, 8, 0, 0, true, true, 80, 90},
      {Family::Terrestrial, 474400, 0, 0, 0, true, true, 80, 90},   // within the tolerance
      {Family::Terrestrial, 474600, 8, 0, 0, false, false, 0, 0},   // beyond it
      {Family::Terrestrial, 490000, 8, 0, 0, false, false, 0, 0},   // nothing on the air
      {Family::Terrestrial, 482000, 8, 0, 0, true, true, 15, 20},   // weak: locks, low quality
      {Family::Terrestrial, 474000, 7, 0, 0, true, false, 80, 0},   // wrong bandwidth
      {Family::Cable, 346000, 0, 6900, 256, true, true, 70, 95},
      {Family::Cable, 346000, 0, 6875, 0, true, true, 70, 95},      // rate within 2 %
      {Family::Cable, 346000, 0, 6900, 64, true, false, 70, 0},     // wrong constellation
      {Family::Cable, 346000, 0, 5000, 256, true, false, 70, 0},    // wrong symbol rate
      {Family::OpenCable, 346000, 0, 0, 0, false, false, 0, 0},     // another family's network
      {Family::Terrestrial, 346000, 0, 0, 0, false, false, 0, 0},
  };
  Air air(cfg_);
  for (const auto& c : cases) {
    auto r = air.Tune(c.family, {c.khz, c.bandwidth, c.rate, c.qam});
    SCOPED_TRACE(std::to_string(c.khz) + " kHz");
    EXPECT_EQ(r.present, c.present);
    EXPECT_EQ(r.locked, c.locked);
    EXPECT_EQ(r.strength, c.strength);
    EXPECT_EQ(r.quality, c.quality);
    // carrier follows present, not locked: it is set for a carrier that is found with wrong
    // parameters.
    EXPECT_EQ(r.carrier != nullptr, c.present);
  }
}

// toneMode 0 is automatic, 1 forces the tone off, 2 forces it on. Ports 1 to 4 are A to D, and 0
// means never switched. A rate of 0 is not compared. dish counts tenths of a degree east and is
// empty when the dish was not pointed.
struct SatCase {
  const char* what;
  int64_t mhz;
  Polarisation pol;
  int rate;
  drivers::Lnb lnb;
  int toneMode, port, burst;
  std::optional<int> dish;
  const char* network;  // nullptr: nothing found
  bool locked;
};

TEST_F(AirTest, SatelliteSelectedBySwitchToneAndPositioner) {
  // Low oscillator, high oscillator and switch-over frequency, in MHz.
  const drivers::Lnb universal{9750, 10600, 11700};
  const drivers::Lnb cband{5150, 5750, 0};
  const drivers::Lnb single{10600, 0, 0};
  // 12188 lies above the switch-over at 11700, so automatic tone selects the 10600 oscillator and
  // gives an intermediate frequency of 1588 MHz; 10832 lies below and gives 10832 - 9750 = 1082.
  // single with the tone on arrives at the same 1588. A dish at 132 is 0.2 degrees from 13.0E and
  // still receives, one at 192 is 6.2 degrees away and does not.
  const SatCase cases[] = {
      {"high band, automatic tone, port A", 12188, Polarisation::Horizontal, 27500, universal, 0, 1, 0, {}, "Satellite Fixed", true},
      {"never switched rests on A", 12188, Polarisation::Horizontal, 0, universal, 0, 0, 0, {}, "Satellite Fixed", true},
      {"low band", 10832, Polarisation::Vertical, 22000, universal, 0, 1, 0, {}, "Satellite Fixed", true},
      {"left circular is the high voltage", 12188, Polarisation::Left, 0, universal, 0, 1, 0, {}, "Satellite Fixed", true},
      {"tone forced off: high band unreachable", 12188, Polarisation::Horizontal, 0, universal, 1, 1, 0, {}, nullptr, false},
      {"tone forced on: low-band carrier lost", 10832, Polarisation::Vertical, 0, universal, 2, 1, 0, {}, nullptr, false},
      {"single LNB told, same oscillator as the high band", 12188, Polarisation::Horizontal, 0, single, 2, 1, 0, {}, "Satellite Fixed", true},
      {"wrong polarisation", 12188, Polarisation::Vertical, 0, universal, 0, 1, 0, {}, nullptr, false},
      {"wrong symbol rate", 12188, Polarisation::Horizontal, 22000, universal, 0, 1, 0, {}, "Satellite Fixed", false},
      {"C-band LNB for a Ku carrier", 12188, Polarisation::Horizontal, 0, cband, 0, 1, 0, {}, nullptr, false},
      {"port B, dish not pointed", 10719, Polarisation::Vertical, 0, universal, 0, 2, 0, {}, nullptr, false},
      {"port B, dish at 13.0E", 10719, Polarisation::Vertical, 0, universal, 0, 2, 0, 130, "Satellite Moving", true},
      {"port B, dish at 13.2E", 10719, Polarisation::Vertical, 0, universal, 0, 2, 0, 132, "Satellite Moving", true},
      {"port B, dish at 19.2E", 10719, Polarisation::Vertical, 0, universal, 0, 2, 0, 192, nullptr, false},
      {"port A does not see port B's dish", 10719, Polarisation::Vertical, 0, universal, 0, 1, 0, 130, nullptr, false},
      {"port C is empty", 12188, Polarisation::Horizontal, 0, universal, 0, 3, 0, {}, nullptr, false},
      {"port D", 11778, Polarisation::Vertical, 0, universal, 0, 4, 0, {}, "Satellite Far", true},
      {"port D's carrier from port A", 11778, Polarisation::Vertical, 0, universal, 0, 1, 0, {}, nullptr, false},
  };
  Air air(cfg_);
  for (const auto& c : cases) {
    drivers::SatelliteRequest r;
    r.frequencyKHz = c.mhz * 1000;
    r.polarisation = c.pol;
    r.symbolRateKsps = c.rate;
    r.lnb = c.lnb;
    r.toneMode = c.toneMode;
    r.diseqcPort = c.port;
    r.toneBurst = c.burst;
    r.dishPositionTenths = c.dish;
    auto got = air.TuneSatellite(r);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(got.present, c.network != nullptr);
    if (c.network) {
      // Stops the test here rather than dereferencing null in the next check.
      ASSERT_NE(got.network, nullptr);
      EXPECT_EQ(got.network->section, c.network);
    }
    EXPECT_EQ(got.locked, c.locked);
  }
}

TEST_F(AirTest, TunerInputReachesOnlyItsNetworks) {
  drivers::SatelliteRequest r;
  r.frequencyKHz = 10719000;
  r.polarisation = Polarisation::Vertical;
  r.diseqcPort = 2;
  r.dishPositionTenths = 130;
  // The whole air comes first to prove that the request is good; through the receiver's input the
  // same request then finds nothing.
  EXPECT_TRUE(Air(cfg_).TuneSatellite(r).locked);
  Air input(cfg_, cfg_.receivers[0], 0);
  EXPECT_FALSE(input.TuneSatellite(r).present);
  r.frequencyKHz = 12188000;
  r.polarisation = Polarisation::Horizontal;
  r.diseqcPort = 1;
  // The dish position of 130 is still set, yet this network at 19.2E locks, as it has no
  // positioner.
  EXPECT_TRUE(input.TuneSatellite(r).locked);
  EXPECT_FALSE(input.Tune(Family::Terrestrial, {474000, 8, 0, 0}).present);
}

// Two single-oscillator LNBs behind a 22 kHz tone switch: the tone picks the
// dish, whatever the frequency; a network without the key sees both.
TEST(AirToneSwitchTest, TheToneChoosesTheLnb) {
  drivers::HardwareConfig cfg;
  drivers::ConfigError err;
  ASSERT_TRUE(drivers::ParseHardwareConfig(R"(
[Satellite On]
Position=19.2E
ToneSwitch=on
LNB=9750
Carrier=11494 Polarisation=H SymbolRate=22000 File=a.ts

[Satellite Off]
Position=13.0E
ToneSwitch=off
LNB=9750
Carrier=10719 Polarisation=V SymbolRate=27500 File=b.ts
)",
                                           "air.ini", &cfg, &err))
      << err.Text();
  // Both networks name this oscillator, so the tone decides: 11494 needs it on and 10719 needs it
  // off.
  const drivers::Lnb single{9750, 0, 0};
  const struct {
    int64_t mhz;
    Polarisation pol;
    int toneMode;
    const char* network;
  } cases[] = {
      {11494, Polarisation::Horizontal, 2, "Satellite On"}, {11494, Polarisation::Horizontal, 1, nullptr},
      {10719, Polarisation::Vertical, 1, "Satellite Off"},  {10719, Polarisation::Vertical, 2, nullptr},
      {10719, Polarisation::Vertical, 0, "Satellite Off"},  // automatic: no tone for a single oscillator
  };
  Air air(cfg);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mhz) + " tone mode " + std::to_string(c.toneMode));
    drivers::SatelliteRequest r;
    r.frequencyKHz = c.mhz * 1000;
    r.polarisation = c.pol;
    r.lnb = single;
    r.toneMode = c.toneMode;
    auto got = air.TuneSatellite(r);
    ASSERT_EQ(got.network != nullptr, c.network != nullptr);
    if (c.network) EXPECT_EQ(got.network->section, c.network);
  }
  drivers::HardwareConfig bad;
  // A word other than on or off makes the whole parse fail.
  EXPECT_FALSE(drivers::ParseHardwareConfig("[Satellite X]\nPosition=1E\nToneSwitch=maybe\n", "air.ini", &bad, &err));
}

TEST(DiseqcTest, CommittedSwitchPortsAToD) {
  struct Case {
    int port;
    bool horizontal, high;
    // 0xF0 plus 4 times the port counted from 0, plus 2 for horizontal and 1 for the high band.
    // Port 2, horizontal, low band: 0xF0 + 4 + 2 = 0xF6.
    uint8_t last;
  };
  const Case cases[] = {
      {1, false, false, 0xF0}, {1, true, true, 0xF3}, {2, false, false, 0xF4}, {2, true, false, 0xF6},
      {3, false, true, 0xF9},  {4, false, false, 0xFC}, {4, true, true, 0xFF},
  };
  for (const auto& c : cases) {
    auto msg = drivers::DiseqcCommittedSwitch(c.port, c.horizontal, c.high);
    ASSERT_EQ(msg.size(), 4u);
    EXPECT_EQ(msg[0], 0xE0);
    EXPECT_EQ(msg[1], 0x10);
    EXPECT_EQ(msg[2], 0x38);
    EXPECT_EQ(msg[3], c.last) << "port " << c.port;
    drivers::DiseqcCommand cmd;
    // Decoding what was just built has to return the same port, polarisation and band, which ties
    // the encoder and decoder together.
    ASSERT_TRUE(drivers::DecodeDiseqc(msg.data(), msg.size(), &cmd));
    EXPECT_EQ(cmd.kind, drivers::DiseqcCommand::kSwitch);
    EXPECT_EQ(cmd.port, c.port);  // D stays D
    EXPECT_EQ(cmd.horizontal, c.horizontal);
    EXPECT_EQ(cmd.highBand, c.high);
  }
}

TEST(DiseqcTest, PositionerMessages) {
  struct Case {
    std::vector<uint8_t> msg;
    drivers::DiseqcCommand::Kind kind;
    // The byte after the command, or 0 where the command has none (halt) or carries an angle
    // instead.
    int value;
    // A sign nibble, whole degrees, then sixteenths rounded to tenths. In E0 D5 the E means
    // negative, 0x0D is 13 and 5/16 = 0.3125 becomes 0.3, so -13.3. In D1 2E, 0x12 is 18 and 14/16
    // = 0.875 becomes 0.9, so 18.9.
    double angle;
    const char* text;
  };
  const Case cases[] = {
      {{0xE0, 0x31, 0x68, 0x05}, drivers::DiseqcCommand::kDriveEast, 5, 0, "E0 31 68 05"},
      {{0xE0, 0x31, 0x69, 0x00}, drivers::DiseqcCommand::kDriveWest, 0, 0, "E0 31 69 00"},
      {{0xE0, 0x31, 0x60}, drivers::DiseqcCommand::kHalt, 0, 0, "E0 31 60"},
      {{0xE0, 0x31, 0x6B, 0x03}, drivers::DiseqcCommand::kGoto, 3, 0, "E0 31 6B 03"},
      {{0xE0, 0x31, 0x6A, 0x00}, drivers::DiseqcCommand::kStore, 0, 0, "E0 31 6A 00"},
      {{0xE0, 0x31, 0x6E, 0xE0, 0xD5}, drivers::DiseqcCommand::kGotoAngle, 0, -13.3, "E0 31 6E E0 D5"},
      {{0xE0, 0x31, 0x6E, 0xD1, 0x2E}, drivers::DiseqcCommand::kGotoAngle, 0, 18.9, "E0 31 6E D1 2E"},
  };
  for (const auto& c : cases) {
    drivers::DiseqcCommand cmd;
    ASSERT_TRUE(drivers::DecodeDiseqc(c.msg.data(), c.msg.size(), &cmd)) << c.text;
    EXPECT_EQ(cmd.kind, c.kind) << c.text;
    EXPECT_EQ(cmd.value, c.value) << c.text;
    // The narrow tolerance demands the rounded tenth; an unrounded 13.3125 would fail.
    EXPECT_NEAR(cmd.angleDegrees, c.angle, 1e-9) << c.text;
    EXPECT_EQ(drivers::DiseqcText(c.msg.data(), c.msg.size()), c.text);
  }
  // The bytes of the halt command, but with 0xE4 first, which marks a device's answer. Only
  // commands are decoded, so this is refused.
  const uint8_t reply[] = {0xE4, 0x31, 0x60};
  drivers::DiseqcCommand cmd;
  EXPECT_FALSE(drivers::DecodeDiseqc(reply, 3, &cmd));
}

}  // namespace
