/*
 * Feeds hardware descriptions through the two parsing stages, ParseHardwareConfig for the text and
 * ParseAnalogAir for the meaning, and checks the receivers, channels and stations that come out.
 * Good input is compared field by field, while bad input must fail and name the line and key at
 * fault. The last test takes its input from the default home in the resource folder, so an edit to
 * that file can break it.
 */
#include <gtest/gtest.h>

#include <set>

#include "drivers/analog_config.h"
#include "win32/home.h"

namespace {

using namespace drivers;

bool Parse(const std::string& text, AnalogAir* air, ConfigError* error) {
  HardwareConfig cfg;
  if (!ParseHardwareConfig(text, "hardware.ini", &cfg, error)) return false;
  return ParseAnalogAir(cfg, air, error);
}

TEST(AnalogConfigTest, ReadsReceiversChannelsAndStations) {
  AnalogAir air;
  ConfigError error;
  ASSERT_TRUE(Parse(R"([Analog Receiver 1]
Name=Card
Kind=pci-3
FM=no
SVideo=Camera

[Analog Town]
Channel=5 Name="Five" Strength=30
Channel=21

[FM Town]
Station=98.45 Name="Radio"
Station=101500kHz Strength=0
)",
                    &air, &error))
      << error.Text();
  ASSERT_EQ(air.receivers.size(), 1u);
  EXPECT_EQ(air.receivers[0].kind, AnalogKind::Pci3);
  EXPECT_FALSE(air.receivers[0].fm);
  EXPECT_EQ(air.receivers[0].svideo, "Camera");
  EXPECT_TRUE(air.receivers[0].composite.empty());
  ASSERT_EQ(air.channels.size(), 2u);
  EXPECT_EQ(air.channels[0].strength, 30);
  EXPECT_EQ(air.channels[1].channel, 21);
  ASSERT_EQ(air.stations.size(), 2u);
  // A station without a unit is read as MHz, so 98.45 becomes 98450000 Hz, while 101500kHz becomes
  // 101500000 Hz.
  EXPECT_EQ(air.stations[0].frequencyHz, 98450000);
  EXPECT_EQ(air.stations[1].frequencyHz, 101500000);
  // A silent station is never heard.
  EXPECT_EQ(FmStationAt(air, 101500000, nullptr), nullptr);
}

TEST(AnalogConfigTest, MalformedEntriesNameTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* key;
  } cases[] = {
      {"[Analog Receiver 1]\nName=X\nKind=Tuner9000\n", 3, "Kind"},
      {"[Analog Receiver 1]\nKind=CX\n", 1, "Name"},
      {"[Analog Receiver 1]\nName=X\nKind=CX\nColour=red\n", 4, "Colour"},
      {"[Analog Town]\nChannel=5\nChannel=5\n", 3, "Channel"},
      {"[Analog Town]\nChannel=998\n", 2, "Channel"},
      {"[Analog Town]\nChannel=5 Strength=101\n", 2, "Channel"},
      {"[FM Town]\nStation=120MHz\n", 2, "Station"},
      {"[FM Town]\nStation=99 Colour=red\n", 2, "Station"},
      {"[FM Town]\nChannel=5\n", 2, "Channel"},
      {"[Sound Card]\nSources=Line In\n\n[Analog Receiver 1]\nName=X\nKind=CX\nLineIn=Other\n", 7, "LineIn"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    AnalogAir air;
    ConfigError error;
    EXPECT_FALSE(Parse(k.text, &air, &error));
    EXPECT_EQ(error.line, k.line);
    EXPECT_EQ(error.key, k.key);
  }
}

TEST(AnalogConfigTest, DefaultHomeHasOneReceiverOfEachKindAndSomethingOnTheAir) {
  HardwareConfig cfg;
  ConfigError error;
  ASSERT_TRUE(LoadHardwareConfig(win32::ResourceFolder() + "/home/hardware.ini", &cfg, &error)) << error.Text();
  AnalogAir air;
  ASSERT_TRUE(ParseAnalogAir(cfg, &air, &error)) << error.Text();
  std::set<AnalogKind> kinds;
  // The second member is false when the kind is already in the set, so this catches two receivers
  // of a kind and the size check below catches a kind with none.
  for (const auto& r : air.receivers) EXPECT_TRUE(kinds.insert(r.kind).second) << r.name;
  EXPECT_EQ(kinds.size(), AnalogKinds().size());
  int strong = 0;
  for (const auto& c : air.channels) strong += c.strength >= 20;
  EXPECT_GE(strong, 3);
  int stations = 0;
  for (const auto& s : air.stations) stations += s.strength >= 20;
  EXPECT_GE(stations, 3);
}

}  // namespace
