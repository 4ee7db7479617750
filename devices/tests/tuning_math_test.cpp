/*
 * Checks the tuning arithmetic and lookup rules on their own, with no graph, driver or clock. Each
 * test walks a table of inputs and expected outputs, with rows placed on both sides of the limits.
 * Several of the values come back in the graph tests, so a failure here points at the rule and not
 * at the filters.
 */
#include <gtest/gtest.h>

#include "devices/TuningMath.h"

namespace {

using namespace devices::tuning;

// Satellite kinds 28, 31 and 34 are multiplied by 1000, since their records hold MHz. Other kinds
// are in kHz already, and the USB terrestrial tuner gets 474000 - 1750 = 472250.
TEST(TuningMathTest, FrequencyPutToTheTuner) {
  struct Case {
    const char* name;
    int frequency;
    bool usb;
    int networkKind;
    int64_t expected;
  } cases[] = {
      {"USB terrestrial tuner is told 1750 kHz low", 474000, true, 40, 472250},
      {"other terrestrial tuner", 474000, false, 36, 474000},
      {"cable", 346000, false, 32, 346000},
      {"satellite MHz become kHz", 11494, false, 28, 11494000},
      {"satellite with CI", 12188, false, 31, 12188000},
      {"second-generation satellite", 10719, false, 34, 10719000},
  };
  for (const auto& c : cases) EXPECT_EQ(TunerFrequencyValue(c.frequency, c.usb, c.networkKind), c.expected) << c.name;
}

TEST(TuningMathTest, ModulationOfARequest) {
  struct Case {
    // Which input counts depends on the front end: cable and open cable read the polarisation,
    // satellite reads the modulation. Results for QAM are BDA ModulationType values, so 128 gives
    // 7 and 256 gives 11. A size without an entry, such as 100, gives -1, the value for not set.
    int networkKind, deviceType, polarisation, modulation, expected;
  } cases[] = {
      // Cable kinds map the QAM size carried in the polarisation.
      {29, 128, 16, 0, 1}, {32, 4, 32, 0, 2}, {35, 128, 64, 0, 3}, {32, 4, 128, 0, 7}, {29, 128, 256, 0, 11},
      {32, 4, 100, 0, -1}, {32, 4, 0, 0, -1},
      // Open-cable front ends go by their device type whatever their kind.
      {0, 0x100000, 128, 0, 7}, {30, 0x200000, 256, 0, 11}, {40, 0x400000, 64, 0, 3},
      // Satellite passes the code as it stands.
      {28, 1, 1, 20, 20}, {31, 2, 0, 0, 0}, {34, 256, 1, 24, 24},
      // Terrestrial never sets one.
      {36, 64, 64, 20, -1}, {30, 8, 256, 0, -1}, {40, 64, 16, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RequestModulation(c.networkKind, c.deviceType, c.polarisation, c.modulation), c.expected)
        << "kind " << c.networkKind << " type " << c.deviceType << " value " << c.polarisation;
}

// An oscillator is usable when the carrier lies 951 to 2149 MHz above it, and one usable
// oscillator is enough: 10719 - 9750 = 969 fits although 10719 - 10600 = 119 does not. A single
// oscillator is returned as the high one with low at 0, and the switch frequency is set only for
// two different ones.
TEST(TuningMathTest, LnbOscillatorsAndSwitchFrequency) {
  struct Case {
    const char* name;
    int frequency, lo1, lo2;
    bool usable;
    uint32_t low, high, switchMHz;
  } cases[] = {
      {"universal LNB, both in range", 11700, 9750, 10600, true, 9750, 10600, 11700},
      {"oscillators given high first", 11700, 10600, 9750, true, 9750, 10600, 11700},
      {"C band LNB cannot take a Ku carrier", 12000, 5150, 5750, false, 0, 0, 0},
      {"single oscillator", 11700, 10600, 0, true, 0, 10600, 0},
      {"equal oscillators", 11700, 10600, 10600, true, 10600, 10600, 0},
      {"only the low one in range", 10719, 9750, 10600, true, 9750, 10600, 11700},
      {"only the high one in range", 12700, 9750, 10600, true, 9750, 10600, 11700},
      {"distance 951 is the lowest usable", 10701, 9750, 0, true, 0, 9750, 0},
      {"distance 950 is not", 10700, 9750, 0, false, 0, 0, 0},
      {"distance 2149 is the highest usable", 11899, 9750, 0, true, 0, 9750, 0},
      {"distance 2150 is not", 11900, 9750, 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = PlanLnb(c.frequency, c.lo1, c.lo2);
    ASSERT_EQ(plan.has_value(), c.usable);
    // The zeros in the unusable rows are placeholders and are not compared.
    if (!plan) continue;
    EXPECT_EQ(plan->lowMHz, c.low);
    EXPECT_EQ(plan->highMHz, c.high);
    EXPECT_EQ(plan->switchMHz, c.switchMHz);
  }
}

// The rows follow two steps. Values from 0 to 100 stand; others within 40000 either way become
// (40000 - value) / 800 rounded down, so -3000 gives 43000 / 800 = 53, and beyond that the result
// is 0. For the low-reporting tuner a result of 1 to 10 is then raised by 40: 35000 gives 6, then
// 46, while 11 stays 11.
TEST(TuningMathTest, SignalStrengthScaling) {
  struct Case {
    int64_t reported;
    bool lowReportingTuner;
    int64_t expected;
  } cases[] = {
      {50, false, 50},      {0, false, 0},         {100, false, 100},     {-3000, false, 53},
      {101, false, 49},     {-1, false, 50},       {-40000, false, 100},  {40000, false, 0},
      {40001, false, 0},    {-40001, false, 0},    {5, true, 45},         {1, true, 41},
      {10, true, 50},       {11, true, 11},        {0, true, 0},          {-3000, true, 53},
      {35000, false, 6},    {35000, true, 46},     {3800, true, 45},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleStrength(c.reported, c.lowReportingTuner), c.expected)
        << c.reported << (c.lowReportingTuner ? " low-reporting" : "");
}

TEST(TuningMathTest, NetworkKindAndTypeOfTheDeviceInformation) {
  struct Case {
    uint32_t tunerKind;
    // A set CI byte outranks the BDA byte: tuner kind 1 with BDA byte 2 is 34 without CI but 31
    // with it.
    uint8_t bdaByte, ciByte;
    int networkKind, deviceType;
  } cases[] = {
      {1, 255, 0, 28, 1}, {1, 255, 1, 31, 2}, {1, 2, 0, 34, 256}, {1, 2, 1, 31, 2},
      {2, 255, 0, 30, 8}, {2, 255, 1, 33, 32}, {2, 3, 0, 36, 64},
      {4, 255, 0, 29, 128}, {4, 255, 1, 32, 4}, {4, 2, 0, 35, 128},
      {8, 255, 0, 37, 8}, {8, 255, 1, 38, 32}, {8, 0, 0, 40, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tuner kind " << c.tunerKind << " BDA byte " << int{c.bdaByte} << " CI "
                                    << int{c.ciByte});
    const auto kind = KindOfDeviceInfo(c.tunerKind, c.bdaByte, c.ciByte);
    ASSERT_TRUE(kind.has_value());
    EXPECT_EQ(kind->networkKind, c.networkKind);
    EXPECT_EQ(kind->deviceType, c.deviceType);
  }
  // 3 is refused although 1 and 2 are known, so the kind is matched as a value, not as a set of
  // bits.
  for (uint32_t unknown : {0u, 3u, 16u}) EXPECT_FALSE(KindOfDeviceInfo(unknown, 255, 0).has_value()) << unknown;
}

TEST(TuningMathTest, ReceiverComponentAndInitialTuneByMatchString) {
  struct Case {
    const wchar_t* match;
    // Null when the tuner has no receiver component. The two lookups are independent: a tuner may
    // have a component, skip the initial tune, do both or neither. Letter case is ignored.
    const char* receiver;
    bool skipsInitialTune;
  } cases[] = {
      {L"{e5644cc4-17a1-4eed-bd90-74fda1d65423}", "{5297613a-d97d-47f4-af3c-af825d846701}", false},
      {L"{E5644CC4-17A1-4EED-BD90-74FDA1D65423}", "{5297613a-d97d-47f4-af3c-af825d846701}", false},
      {L"{33f72cf2-94b5-49e1-bd17-01c00778", "{5bc822b1-2ba8-4bae-9ca3-169eed72", true},
      {L"{856c93db-1ec7-4517-9ef7-6f92ed159301}", "{0a66f4e5-a043-4d40-912b-f02f78eefa01}", true},
      // A full-length string does not match a shortened entry.
      {L"{33f72cf2-94b5-49e1-bd17-01c00778aaaa}", nullptr, false},
      {L"{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}", nullptr, false},
      {L"{c30242da-6063-4d76-a0f1-a5e0b09f6acd}", nullptr, true},
      {L"", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.match);
    const char* text = ReceiverTextOf(c.match);
    if (c.receiver)
      EXPECT_STREQ(text, c.receiver);
    else
      EXPECT_EQ(text, nullptr);
    EXPECT_EQ(SkipsInitialTune(c.match), c.skipsInitialTune);
  }
}

}  // namespace
