// Numbers of hardware.ini out of range or overlong: each is refused where it is
// read, naming file, line and key, and nothing of the refused file is kept.
#include <gtest/gtest.h>

#include "drivers/analog_config.h"
#include "drivers/hardware_config.h"

namespace {

using drivers::ConfigError;
using drivers::HardwareConfig;
using drivers::ParseHardwareConfig;

// A receiver that loads on its own; each case's text follows it from line 5.
const std::string kReceiver = "[Receiver 1]\nName=R\nRow=18\nPath=bda\n";
// Must stay one more than the number of lines in kReceiver, since every expected line below is
// computed from it.
constexpr int kFirstLine = 5;

// The line counts within the case's own text, so a case can be read without knowing what is put in
// front of it.
struct NumberCase {
  std::string text;   // sections after kReceiver
  int line;           // line of the error within text, from 1
  const char* key;
  const char* words;  // part of the message
};

// Every case is a file whose first section is valid and whose following text holds one bad number.
// Beyond the refusal, the test pins down where the error points, how long its message may grow,
// and that the output config stays empty.
TEST(HardwareNumbersTest, OutOfRangeAndOverlongNumbersAreRefusedNamingLineAndKey) {
  // Many values are chosen to look valid if cut to a narrower integer: Strength=4294967396 is 2^32
  // + 100 and would become 100, and Inputs=18446744073709551617 is 2^64 + 1 and would become 1.
  // Others fit int64 but overflow when scaled, such as 9223372036854775807h times 3600. Some are
  // just one step too far: 5m5m1s adds up to 601 seconds against a limit of 600.
  const NumberCase cases[] = {
      // durations
      {"[Multiplex V]\nTransportStreamId=0x1\nDuration=55555555555555555555\n", 3, "Duration", "longer than 10m"},
      {"[Multiplex V]\nTransportStreamId=1\nDuration=601\n", 3, "Duration", "longer than 10m"},
      {"[Multiplex V]\nTransportStreamId=1\nDuration=9223372036854775807h\n", 3, "Duration", "longer than"},
      {"[Multiplex V]\nTransportStreamId=1\nDuration=5m5m1s\n", 3, "Duration", "longer than"},
      {"[Multiplex V]\nTransportStreamId=1\nDuration=99999999999999999999:00:00\n", 3, "Duration", "longer than"},
      {"[Multiplex V]\nTransportStreamId=1\nDuration=0:99999999999999999999:00\n", 3, "Duration", "not a duration"},
      {"[Multiplex V]\nTransportStreamId=1\nService=1 \"A\"\nEvent=1 Start=2024-05-03T08:00:00Z Duration=100h "
       "Title=\"T\"\n",
       4, "Event", "longer than 99h59m59s"},
      // times
      {"[Multiplex V]\nTransportStreamId=1\nStart=2038-01-19T03:14:08Z\n", 3, "Start", "1970..2037"},
      {"[Multiplex V]\nTransportStreamId=1\nStart=99999-05-03T08:00:00Z\n", 3, "Start", "UTC time"},
      {"[Multiplex V]\nTransportStreamId=1\nStart=2023-02-29T08:00:00Z\n", 3, "Start", "UTC time"},
      {"[Multiplex V]\nTransportStreamId=1\nStart=2024-05-03T08:00:00Zjunk\n", 3, "Start", "UTC time"},
      // ids and seeds, decimal and hex, one past the range and past int64
      {"[Multiplex V]\nTransportStreamId=0x10000\n", 2, "TransportStreamId", "outside 0..65535"},
      {"[Multiplex V]\nTransportStreamId=9223372036854775808\n", 2, "TransportStreamId", "outside"},
      {"[Multiplex V]\nTransportStreamId=-9223372036854775809\n", 2, "TransportStreamId", "outside"},
      {"[Multiplex V]\nTransportStreamId=0x10000000000000000\n", 2, "TransportStreamId", "outside"},
      {"[Multiplex V]\nTransportStreamId=0x-1\n", 2, "TransportStreamId", "not a number"},
      {"[Multiplex V]\nTransportStreamId=00000000000000000000000001\n", 2, "TransportStreamId", "too long"},
      {"[Multiplex V]\nTransportStreamId=1\nSeed=0x100000000\n", 3, "Seed", "outside"},
      {"[Multiplex V]\nTransportStreamId=1\nService=99999999999999999999 \"A\"\n", 3, "Service", "service id"},
      {"[Multiplex V]\nTransportStreamId=1\nService=1 \"A\" VideoPid=0xFFFFFFFFFFFFFFFFF\n", 3, "Service",
       "\"VideoPid\""},
      {"[Multiplex V]\nTransportStreamId=1\nService=1 \"A\"\nEvent=1 Start=2024-05-03T08:00:00Z Duration=1h "
       "Title=\"T\" Id=65536\n",
       4, "Event", "\"Id\""},
      {"[Terrestrial T]\nNetworkId=18446744073709551617\n", 2, "NetworkId", "outside"},
      {"[Receiver 2]\nName=B\nRow=-9223372036854775809\n", 3, "Row", "outside"},
      {"[Receiver 2]\nName=B\nMatch=m\nKind=30\nType=2147483648\n", 5, "Type", "outside"},
      {"[CI M]\nSlot=99999999999999999999\nPage=m Kind=menu\n", 2, "Slot", "1..4"},
      {"[CI M]\nCaSystem=0x0B00,0x100000000\nPage=m Kind=menu\n", 2, "CaSystem", "CA system id"},
      // counts
      {"[Receiver 2]\nName=B\nRow=18\nInputs=18446744073709551617\n", 4, "Inputs", "outside 1..4"},
      {"[Sound S]\nChannels=99999999999999999999\n", 2, "Channels", "outside 1..2"},
      {"[CI M]\nPage=m Kind=enquiry Length=4294967297 Accept=m Refuse=m\nPIN=1\n", 2, "Page", "Length"},
      // symbol rates, bandwidths, levels
      {"[Cable C]\nCarrier=346MHz SymbolRate=99999999999999999999 File=a.ts\n", 2, "Carrier", "\"SymbolRate\""},
      {"[Terrestrial T]\nCarrier=474MHz Bandwidth=8000000000000000000000 File=a.ts\n", 2, "Carrier",
       "\"Bandwidth\""},
      {"[Terrestrial T]\nCarrier=474MHz Strength=4294967396 File=a.ts\n", 2, "Carrier", "\"Strength\""},
      {"[Analog A]\nChannel=5 Strength=-1\n", 2, "Channel", "outside 0..100"},
      // frequencies
      {"[Terrestrial T]\nCarrier=10GHz File=a.ts\n", 2, "Carrier", "out of range"},
      {"[Satellite S]\nPosition=19.2E\nCarrier=99999999999999999999 Polarisation=H SymbolRate=27500 File=a.ts\n", 3,
       "Carrier", "out of range"},
      {"[Satellite S]\nPosition=19.2E\nCarrier=1" + std::string(400, '0') + "MHz Polarisation=H SymbolRate=27500 File=a.ts\n",
       3, "Carrier", "too long"},
      {"[Multiplex V]\nTransportStreamId=" + std::string(10000, '9') + "\n", 2, "TransportStreamId", "too long"},
      {"[Terrestrial T]\nTolerance=1000000000000GHz\n", 2, "Tolerance", "out of range"},
      {"[Terrestrial T]\nTolerance=0.0000000000000000000000001MHz\n", 2, "Tolerance", "too long"},
      {"[Satellite S]\nPosition=19.2E\nLNB=9750,99999999999999999999\n", 3, "LNB", "outside 0..30000"},
      {"[FM F]\nStation=99999999999999999999\n", 2, "Station", "out of range"},
      {"[Analog A]\nChannel=99999999999999999999\n", 2, "Channel", "outside 1..997"},
      // positions
      {"[Satellite S]\nPosition=99999999999999999999E\n", 2, "Position", "orbital position"},
      {"[Satellite S]\nPosition=19.2E\nSite=7E,99999999999999999999N\n", 3, "Site", "longitude,latitude"},
      // sizes
      {"[Multiplex V]\nTransportStreamId=1\nSize=99999999999x64\n", 3, "Size", "WIDTHxHEIGHT"},
      {"[Disc Writer 1]\nName=D\nCapacity=99999999999999GB\n", 3, "Capacity", "terabyte"},
      {"[Disc Writer 1]\nName=D\nUsed=1025GB\n", 3, "Used", "terabyte"},
  };
  for (const auto& c : cases) {
    // Adds the case's text to any failure below, since the table entries have no names.
    SCOPED_TRACE(c.text);
    HardwareConfig cfg;
    ConfigError err;
    EXPECT_FALSE(ParseHardwareConfig(kReceiver + c.text, "hw.ini", &cfg, &err));
    const int line = kFirstLine + c.line - 1;
    EXPECT_EQ(err.file, "hw.ini");
    EXPECT_EQ(err.line, line) << err.Text();
    EXPECT_EQ(err.key, c.key) << err.Text();
    EXPECT_NE(err.message.find(c.words), std::string::npos) << err.Text();
    // Searching backwards from position 0 can match only at the start, so this requires the
    // message text to begin with file and line, not merely to contain them.
    EXPECT_EQ(err.Text().rfind("hw.ini:" + std::to_string(line) + ": ", 0), 0u) << err.Text();
    // The 10000-digit TransportStreamId is the case that puts this bound to the test.
    EXPECT_LT(err.message.size(), 200u) << "an overlong value is not quoted whole";
    // The leading receiver is valid by itself, so a parser that filled the config as it read would
    // leave one entry in receivers here.
    EXPECT_TRUE(cfg.receivers.empty() && cfg.networks.empty() && cfg.multiplexes.empty() && cfg.later.empty())
        << "nothing of a refused file is kept";
  }
}

// The counterpart of the table above: values at or near a limit must load, so a range check that
// is one too strict fails here. Duration=0:10:00 is 600 seconds where 601 is refused, and
// Capacity=1024GB is accepted where Used=1025GB is not.
TEST(HardwareNumbersTest, NumbersAtTheEndsOfTheirRangesAreRead) {
  HardwareConfig cfg;
  ConfigError err;
  ASSERT_TRUE(ParseHardwareConfig(kReceiver + R"([Multiplex V]
TransportStreamId=0xFFFF
Seed=4294967295
Duration=0:10:00
Start=2037-12-31T23:59:59Z
Size=1920x1088
Service=65535 "A"
Event=0xffff Start=2024-02-29T00:00:00Z Duration=99:59:59 Title="T" Id=0

[Terrestrial T]
NetworkId=00065535
Carrier=9999999 File=a.ts

[Satellite S]
Position=180W
LNB=30000
Carrier=100GHz Polarisation=H SymbolRate=45000 File=b.ts

[Disc Writer 1]
Name=D
Capacity=1024GB
)",
                                  "hw.ini", &cfg, &err))
      << err.Text();
  const auto* mux = cfg.FindMultiplex("V");
  ASSERT_NE(mux, nullptr);
  EXPECT_EQ(mux->transportStreamId, 0xFFFF);
  // 4294967295 is 2^32 - 1, the largest seed; the table above refuses 0x100000000, the next
  // number.
  EXPECT_EQ(mux->seed, 0xFFFFFFFFu);
  EXPECT_EQ(mux->durationSeconds, 600);
  // The last second of 2037, the final year the parser takes.
  EXPECT_EQ(mux->startUtc, 2145916799);
  EXPECT_EQ(mux->width, 1920);
  ASSERT_EQ(mux->services.size(), 1u);
  ASSERT_EQ(mux->services[0].events.size(), 1u);
  // 29 February 2024 is a real leap day and must be read, while the same day in 2023 is refused
  // above.
  EXPECT_EQ(mux->services[0].events[0].startUtc, 1709164800);
  // 99 * 3600 + 59 * 60 + 59 = 359999 seconds; 100h is refused for an event.
  EXPECT_EQ(mux->services[0].events[0].durationSeconds, 359999);
  // An explicit Id=0 has to survive as 0 and not be taken for a missing id and replaced.
  EXPECT_EQ(mux->services[0].events[0].eventId, 0);
  const auto* t = cfg.FindNetwork("Terrestrial T");
  ASSERT_NE(t, nullptr);
  // Leading zeros neither make the number octal nor spoil it: 00065535 is read as decimal 65535.
  // Only an overlong run of digits is refused.
  EXPECT_EQ(t->networkId, 0xFFFF);
  // Without a unit a terrestrial frequency is taken as kHz, unlike the satellite one, which is in
  // MHz. The value is 1 kHz below the 10GHz refused above.
  EXPECT_EQ(t->carriers[0].frequencyKHz, 9999999);
  const auto* s = cfg.FindNetwork("Satellite S");
  ASSERT_NE(s, nullptr);
  // West is negative, in tenths of a degree, so 180W becomes -1800.
  EXPECT_EQ(s->orbitalPositionTenths, -1800);
  // A single LNB value is stored as the low oscillator; 30000 is the top of the accepted range
  // 0..30000.
  EXPECT_EQ(s->lnb.lowMHz, 30000);
  // 100GHz is 100000000 kHz, so satellite carriers have a higher ceiling than terrestrial ones,
  // where 10GHz is already too much.
  EXPECT_EQ(s->carriers[0].frequencyKHz, 100000000);
}

}  // namespace
