/*
 * Checks how hardware.ini text becomes a HardwareConfig, and how a malformed entry is reported
 * with file, line, key and message. One good configuration serves both sides: it is parsed whole
 * and compared field by field, then parsed again with one small edit per bad case. The expected
 * line numbers count lines of that shared text, so adding or removing a line there shifts the
 * cases after it. The remaining tests write a real file into a temporary home, to cover loading
 * from disk and the device rows that an installed configuration yields.
 */
#include "drivers/bda_filters.h"
#include "drivers/hardware_config.h"
#include "drivers/receiver_state.h"

#include <gtest/gtest.h>

#include "sarn/temp_home.h"

namespace {

using drivers::ConfigError;
using drivers::Family;
using drivers::HardwareConfig;
using drivers::ParseHardwareConfig;

// A small but complete configuration; the bad-input cases below each change one line.
const char* const kGood = R"(# test air
[Receiver 1]
Name=Test S2
Row=18
Path=bda
CiSlot=yes
Inputs=2
Input1=Satellite Sat A
Input2=Satellite Sat A, Satellite Sat B

[Receiver 2]
Name=Test Combo
Match=my-own-device-string
Kind=30
Type=8
FrontEnd=terrestrial
FrontEnd=cable 29

[Satellite Sat A]
Position=19.2E
Port=A
LNB=9750,10600,11700
Carrier=11494 Polarisation=H SymbolRate=22000 Modulation=8PSK Strength=75 Quality=88 Multiplex="Mux One"

[Satellite Sat B]
Position=13E
Port=B
Positioner=yes
Carrier=10719 Polarisation=V SymbolRate=27500 File=Air/b.ts

[Terrestrial Town]
NetworkId=0x3001
Tolerance=250kHz
Carrier=474MHz Bandwidth=8 Modulation=QAM64 Multiplex="Mux Two"

[Multiplex Mux One]
TransportStreamId=0x44
Duration=2s
Service=0x101 "One TV" Provider="Sarno" Teletext
Service=0x102 "One Radio" Radio Audio=mp2
Event=0x101 Start=2024-05-03T08:00:00Z Duration=30m Title="News"

[Multiplex Mux Two]
TransportStreamId=2
Service=7 "Two" Scrambled VideoPid=0x200 AudioPids=0x201,0x202 Audio=mp2,ac3

[Analog Town]
Channel=21 Name="Old"
)";

// Besides values copied from the text, this checks what the parser derives: defaults from the
// device row, units turned into kHz and seconds, PIDs the text leaves out, and links between
// carriers and multiplexes.
TEST(HardwareConfigTest, ReadsReceiversNetworksAndMultiplexes) {
  HardwareConfig cfg;
  ConfigError err;
  ASSERT_TRUE(ParseHardwareConfig(kGood, "hardware.ini", &cfg, &err)) << err.Text();

  ASSERT_EQ(cfg.receivers.size(), 2u);
  const auto& sat = cfg.receivers[0];
  // The section states only Row=18, so the match string, network kind and device type expected
  // here have to come from that row of the device table.
  EXPECT_EQ(sat.match, "{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}");
  EXPECT_EQ(sat.networkKind, 28);
  EXPECT_EQ(sat.deviceType, 1);
  EXPECT_TRUE(sat.bda);
  EXPECT_TRUE(sat.ciSlot);
  // No FrontEnd key is given for this receiver, yet one satellite front end is expected; a
  // receiver does not end up with an empty list.
  ASSERT_EQ(sat.frontEnds.size(), 1u);
  EXPECT_EQ(sat.frontEnds[0].family, Family::Satellite);
  ASSERT_EQ(sat.inputNetworks.size(), 2u);
  EXPECT_EQ(sat.inputNetworks[1], (std::vector<std::string>{"Satellite Sat A", "Satellite Sat B"}));

  const auto& combo = cfg.receivers[1];
  // A receiver described by Match instead of Row keeps row 0, which therefore means that no table
  // row was named.
  EXPECT_EQ(combo.row, 0);
  ASSERT_EQ(combo.frontEnds.size(), 2u);
  // The first FrontEnd line carries no number and ends up with 30, the same value as the section's
  // Kind; the second states its own 29.
  EXPECT_EQ(combo.frontEnds[0].networkKind, 30);
  EXPECT_EQ(combo.frontEnds[1].family, Family::Cable);
  EXPECT_EQ(combo.frontEnds[1].networkKind, 29);

  // Networks are looked up by the whole heading, family word included, and the lower-case spelling
  // shows that the search ignores case.
  const auto* a = cfg.FindNetwork("satellite sat a");
  ASSERT_NE(a, nullptr);
  // Positions are held in tenths of a degree, so 19.2E becomes 192; ports count from 1, so A
  // becomes 1.
  EXPECT_EQ(a->orbitalPositionTenths, 192);
  EXPECT_EQ(a->diseqcPort, 1);
  ASSERT_EQ(a->carriers.size(), 1u);
  // A satellite carrier without a unit is read as MHz: 11494 becomes 11494000 kHz. The terrestrial
  // one below spells out its unit, and 474MHz becomes 474000 kHz.
  EXPECT_EQ(a->carriers[0].frequencyKHz, 11494000);
  EXPECT_EQ(a->carriers[0].pskOrder, 8);
  // The carrier line never mentions DVB-S2; the flag follows from Modulation=8PSK.
  EXPECT_TRUE(a->carriers[0].dvbS2);
  EXPECT_EQ(a->carriers[0].strength, 75);
  const auto* b = cfg.FindNetwork("Satellite Sat B");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->positioner);
  EXPECT_EQ(b->carriers[0].stream.file, "Air/b.ts");
  const auto* t = cfg.FindNetwork("Terrestrial Town");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->toleranceKHz, 250);
  EXPECT_EQ(t->carriers[0].frequencyKHz, 474000);

  const auto* one = cfg.FindMultiplex("mux one");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->transportStreamId, 0x44);
  EXPECT_EQ(one->durationSeconds, 2.0);
  ASSERT_EQ(one->services.size(), 2u);
  EXPECT_EQ(one->services[0].name, "One TV");
  EXPECT_EQ(one->services[0].provider, "Sarno");
  EXPECT_TRUE(one->services[0].teletext);
  // The service line has only the word Teletext and no PID, so the parser must assign one. The
  // test asks for non-zero instead of a fixed number, which leaves the numbering free to change.
  EXPECT_NE(one->services[0].teletextPid, 0);
  EXPECT_TRUE(one->services[1].IsRadio());
  // A radio service has no video PID to carry the clock reference, so 0 stands for no video and
  // the PCR falls to the first audio PID.
  EXPECT_EQ(one->services[1].videoPid, 0);
  EXPECT_EQ(one->services[1].pcrPid, one->services[1].audioPids[0]);
  ASSERT_EQ(one->services[0].events.size(), 1u);
  // 2024-05-03T08:00:00Z in seconds since 1970; the 30m duration likewise becomes 30 * 60 = 1800
  // seconds.
  EXPECT_EQ(one->services[0].events[0].startUtc, 1714723200);
  EXPECT_EQ(one->services[0].events[0].durationSeconds, 1800);
  // The network table comes from the carriers that carry the multiplex.
  ASSERT_EQ(one->network.size(), 1u);
  EXPECT_EQ(one->network[0].delivery.family, Family::Satellite);
  EXPECT_EQ(one->network[0].delivery.orbitalPositionTenths, 192);

  const auto* two = cfg.FindMultiplex("Mux Two");
  ASSERT_NE(two, nullptr);
  // The multiplex section gives no network id. It comes from [Terrestrial Town], whose carrier
  // names Mux Two, and the original network id takes the same value.
  EXPECT_EQ(two->networkId, 0x3001);
  EXPECT_EQ(two->originalNetworkId, 0x3001);
  EXPECT_EQ(two->services[0].audioPids, (std::vector<uint16_t>{0x201, 0x202}));
  EXPECT_TRUE(two->services[0].scrambled);

  ASSERT_EQ(cfg.later.size(), 1u);
  EXPECT_EQ(cfg.later[0].name, "Analog Town");
}

struct BadCase {
  const char* find;     // line of kGood to replace ("" appends)
  const char* replace;  // its replacement
  int line;             // line the error must name
  const char* key;
  const char* words;    // part of the message
};

std::string Edit(const BadCase& c) {
  std::string text = kGood;
  if (!*c.find) return text + c.replace + "\n";
  size_t at = text.find(c.find);
  EXPECT_NE(at, std::string::npos) << c.find;
  text.replace(at, std::string(c.find).size(), c.replace);
  return text;
}

TEST(HardwareConfigTest, RefusesMalformedEntriesNamingLineAndKey) {
  const BadCase cases[] = {
      {"Row=18", "Row=99", 4, "Row", "no digital row 99"},
      {"Row=18", "Row=eighteen", 4, "Row", "not a number"},
      {"Row=18\n", "", 2, "Row", "Row or Match"},
      {"Name=Test S2", "Nme=Test S2", 3, "Nme", "unknown key"},
      {"Path=bda", "Path=usb", 5, "Path", "bda or source"},
      {"CiSlot=yes", "CiSlot=perhaps", 6, "CiSlot", "yes or no"},
      {"Inputs=2", "Inputs=0", 7, "Inputs", "outside 1..4"},
      {"Inputs=2", "Inputs=1", 9, "Input2", "1 input"},
      {"Input1=Satellite Sat A", "Input1=Satellite Nowhere", 8, "Input1", "[Satellite Nowhere]"},
      {"Type=8", "Type=512", 15, "Type", "digital family"},
      {"FrontEnd=cable 29", "FrontEnd=cable 30", 17, "FrontEnd", "not a cable kind"},
      {"FrontEnd=cable 29", "FrontEnd=radio", 17, "FrontEnd", "unknown family"},
      {"FrontEnd=cable 29", "FrontEnd=cable 29 Row=12", 17, "FrontEnd", "34 or 35"},
      {"FrontEnd=cable 29", "FrontEnd=cable Row=x", 17, "FrontEnd", "34 or 35"},
      {"Position=19.2E", "Position=19.2N", 20, "Position", "orbital position"},
      {"Position=19.2E\n", "", 19, "Position", "missing"},
      {"Port=A", "Port=E", 21, "Port", "A, B, C or D"},
      {"Port=A", "Port=A\nSite=7E", 22, "Site", "longitude,latitude"},
      {"Port=A", "Port=A\nSite=7E,95N", 22, "Site", "longitude,latitude"},
      {"Port=A", "Port=A\nSite=7E,51E", 22, "Site", "longitude,latitude"},
      {"LNB=9750,10600,11700", "LNB=10600,9750", 22, "LNB", "above the low"},
      {"Carrier=11494 Polarisation=H", "Carrier=11494 Polarisation=X", 23, "Carrier", "H, V, L or R"},
      {"Carrier=11494 Polarisation=H", "Carrier=11494", 23, "Carrier", "needs Polarisation"},
      {"Strength=75", "Strength=150", 23, "Carrier", "\"Strength\""},
      {"SymbolRate=27500 File=Air/b.ts", "SymbolRate=27500", 29, "Carrier", "exactly one of"},
      {"Carrier=474MHz", "Carrier=474Mhz3", 34, "Carrier", "frequency unit"},
      {"Bandwidth=8", "Bandwidth=9", 34, "Carrier", "6, 7 or 8"},
      {"Bandwidth=8", "Bandwidth=8 Tables=late", 34, "Carrier", "yes or never"},
      {"Modulation=QAM64 Multiplex", "Modulation=QAM256 Multiplex", 34, "Carrier", "QPSK, QAM16 or QAM64"},
      {"Multiplex=\"Mux Two\"", "Multiplex=\"Mux Three\"", 34, "Carrier", "[Multiplex Mux Three]"},
      {"Multiplex=\"Mux Two\"", "Multiplex=\"Mux Two", 34, "Carrier", "unterminated quote"},
      {"Tolerance=250kHz", "Tolerance=wide", 33, "Tolerance", "not a frequency"},
      {"TransportStreamId=0x44\n", "", 36, "TransportStreamId", "missing"},
      {"Duration=2s", "Duration=2 weeks", 38, "Duration", "not a duration"},
      {"Service=0x102 \"One Radio\"", "Service=0x101 \"One Radio\"", 40, "Service", "given twice"},
      {"Service=0x102 \"One Radio\"", "Service=0x102 One", 40, "Service", "unknown word"},
      {"Event=0x101", "Event=0x109", 41, "Event", "no service 0x109"},
      {"Start=2024-05-03T08:00:00Z", "Start=yesterday", 41, "Event", "UTC time"},
      {"AudioPids=0x201,0x202", "AudioPids=0x201,0x201", 45, "Service", "already"},
      {"VideoPid=0x200", "VideoPid=0x11", 45, "Service", "outside"},
      {"[Analog Town]", "[Tuner 3]", 47, "[Tuner 3]", "unknown section"},
      {"", "NoEquals", 49, "", "Key=Value"},
      {"", "[Broken", 49, "", "section header"},
  };
  // The checks are EXPECTs and the config and error are new for each case, so one wrong case
  // neither stops the rest nor leaks its error into them.
  for (const auto& c : cases) {
    HardwareConfig cfg;
    ConfigError err;
    std::string text = Edit(c);
    EXPECT_FALSE(ParseHardwareConfig(text, "hw.ini", &cfg, &err)) << c.replace;
    EXPECT_EQ(err.file, "hw.ini");
    EXPECT_EQ(err.line, c.line) << c.replace << ": " << err.Text();
    // The key is empty when the line has no usable Key=Value form, and holds the bracketed heading
    // when the section itself is unknown.
    EXPECT_EQ(err.key, c.key) << c.replace << ": " << err.Text();
    EXPECT_NE(err.message.find(c.words), std::string::npos) << c.replace << ": " << err.Text();
    EXPECT_NE(err.Text().find("hw.ini:" + std::to_string(c.line) + ": "), std::string::npos)
        << err.Text();
  }
}

using HardwareConfigFileTest = sarn::test::HomeTest;

// A second front end may give the device-table row its devices carry.
TEST_F(HardwareConfigFileTest, SecondFrontEndTakesItsRowFromTheKey) {
  home_.Write("hardware.ini",
              "[Receiver 1]\nName=Dual\nRow=18\nPath=bda\nFrontEnd=satellite\nFrontEnd=cable Row=35\n"
              "[Receiver 2]\nName=Paired\nRow=10\nPath=bda\nFrontEnd=terrestrial\nFrontEnd=opencable 35\n"
              "[Receiver 3]\nName=First\nRow=18\nPath=bda\nFrontEnd=satellite Row=34\n");
  drivers::ConfigError err;
  EXPECT_FALSE(drivers::ReloadInstalledHardware(&err));
  EXPECT_EQ(err.line, 17) << err.Text();
  EXPECT_NE(err.message.find("only a second front end"), std::string::npos) << err.Text();
  home_.Write("hardware.ini",
              "[Receiver 1]\nName=Dual\nRow=18\nPath=bda\nFrontEnd=satellite\nFrontEnd=cable Row=35\n"
              "[Receiver 2]\nName=Paired\nRow=10\nPath=bda\nFrontEnd=terrestrial\nFrontEnd=opencable 35\n");
  ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
  auto cfg = drivers::InstalledHardware();
  ASSERT_EQ(cfg->receivers[0].frontEnds.size(), 2u);
  EXPECT_EQ(cfg->receivers[0].frontEnds[1].row, 35);
  EXPECT_EQ(cfg->receivers[0].frontEnds[1].networkKind, 29) << "the row's kind";
  // Collects which of four table rows show up in the tuner display names. The outer loop follows
  // the tuner list, so the result also checks order: receiver 1 gives 18 and 35, receiver 2 gives
  // 10 and 34. The 35 in "opencable 35" is a network kind, not a row.
  std::vector<std::string> matches;
  for (const auto& row : drivers::BdaTunerRows()) {
    std::string name(row.displayName.begin(), row.displayName.end());
    // The names are lower-cased before being searched for the table's match strings; the cast
    // matters because tolower is undefined for negative char values.
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int r : {10, 18, 34, 35})
      if (name.find(drivers::FindDeviceRow(r)->match) != std::string::npos) matches.push_back(std::to_string(r));
  }
  EXPECT_EQ(matches, (std::vector<std::string>{"18", "35", "10", "34"})) << "row 10 pairs with 34 by itself";
  drivers::ReloadInstalledHardware(&err);
}



TEST_F(HardwareConfigFileTest, LoadsFromFileAndNamesTheFileWhenMissing) {
  home_.Write("hardware.ini", kGood);
  HardwareConfig cfg;
  ConfigError err;
  ASSERT_TRUE(drivers::LoadHardwareConfig(home_.File("hardware.ini"), &cfg, &err)) << err.Text();
  EXPECT_EQ(cfg.receivers.size(), 2u);
  // A file that cannot be read is reported through the same ConfigError, with the full path as its
  // file.
  EXPECT_FALSE(drivers::LoadHardwareConfig(home_.File("missing.ini"), &cfg, &err));
  EXPECT_EQ(err.file, home_.File("missing.ini"));
  EXPECT_NE(err.Text().find("cannot be read"), std::string::npos);
}

}  // namespace
