/*
 * Builds one small multiplex in memory, turns it into transport stream bytes and checks that the
 * parser gets the same description back. SmallMux() supplies the description, Generate() makes the
 * bytes and Parse() reads them, so most tests are a round trip that fails if either side drifts.
 * Other tests look at packet bits directly, feed the parser broken input, or go through files:
 * ffprobe and ffmpeg as outside judges, the cache folder, and the sarn-tsgen program. The expected
 * numbers hang on SmallMux(), so a change to its times, seed, PIDs or duration has to be carried
 * into the tests.
 */
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "drivers/epg_from_eit.h"
#include "drivers/hardware_config.h"
#include "drivers/ts_generator.h"
#include "drivers/ts_parser.h"
#include "sarn/run_command.h"
#include "sarn/temp_home.h"
#include "win32/atomic_file.h"

namespace {

using namespace drivers;

constexpr int64_t k0800 = 1714723200;  // 2024-05-03 08:00:00 UTC

// Three services: TV with explicit events, radio, and a scrambled TV with two audio tracks.
MuxDescription SmallMux() {
  // The stream starts at 08:10, ten minutes into the first event of the TV service, so event 7 is
  // running and event 8 comes next. The radio and pay services get no events here, which leaves
  // their schedules to the generator and its seed.
  MuxDescription m;
  m.name = "Test";
  m.transportStreamId = 0x21;
  m.originalNetworkId = 0x2222;
  m.networkId = 0x3333;
  m.networkName = "Test Net";
  m.seed = 5;
  m.durationSeconds = 1.0;
  m.startUtc = k0800 + 600;
  m.width = 176;
  m.height = 144;
  ServiceDescription tv;
  tv.serviceId = 0x101;
  tv.name = "Alpha TV";
  tv.provider = "Alpha";
  // Events 7 and 8 follow each other without a gap: 08:00 plus 1800 s is 08:30, and 2700 s more is
  // 09:15. Event 9 starts at 12:00, leaving a hole, and the empty text of event 8 covers an event
  // without a description.
  tv.events = {{7, k0800, 1800, "Breakfast", "Morning show.", "eng"},
               {8, k0800 + 1800, 2700, "Weather", "", "eng"},
               {9, k0800 + 4 * 3600, 3600, "Evening Film", "A film.", "eng"}};
  ServiceDescription radio;
  radio.serviceId = 0x102;
  radio.name = "Alpha Radio";
  radio.video = VideoCodec::None;
  ServiceDescription pay;
  pay.serviceId = 0x103;
  pay.name = "Alpha Pay";
  pay.provider = "Pay Co";
  pay.scrambled = true;
  pay.caSystemId = 0x0B01;
  pay.audio = {AudioCodec::Mp2, AudioCodec::Ac3};
  // Set by hand so that the descrambling test can find these packets by PID. ResolvePids() has to
  // leave a PID that is already set as it is; the round trip test checks for 0x300.
  pay.videoPid = 0x300;
  m.services = {tv, radio, pay};
  // The network names a second stream, 0x22, besides the one being generated; the parser must
  // report both IDs in this order.
  m.network = {{0x21, 0x2222, {Family::Terrestrial, 474000}}, {0x22, 0x2222, {Family::Terrestrial, 482000}}};
  std::string msg;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
  // stand in a function that returns one.
  EXPECT_TRUE(ResolvePids(&m, &msg)) << msg;
  return m;
}

std::string Generate(const MuxDescription& m) {
  std::string ts, error;
  // The error text goes into the failure message, and the test then carries on with whatever bytes
  // there are.
  EXPECT_TRUE(GenerateTransportStream(m, &ts, &error)) << error;
  return ts;
}

ParsedTransportStream Parse(const std::string& ts) {
  ParsedTransportStream p;
  std::string error;
  EXPECT_TRUE(ParseTransportStream(reinterpret_cast<const uint8_t*>(ts.data()), ts.size(), &p, &error))
      << error;
  return p;
}

TEST(TsGeneratorTest, MultiplexParsesBackToExactlyItsServices) {
  const MuxDescription m = SmallMux();
  const std::string ts = Generate(m);
  // Transport stream packets are 188 bytes long, so a remainder would mean a cut packet. ASSERT
  // stops here because the fields below would say little about such a stream.
  ASSERT_EQ(ts.size() % 188, 0u);
  const ParsedTransportStream p = Parse(ts);
  EXPECT_EQ(p.transportStreamId, 0x21);
  EXPECT_EQ(p.originalNetworkId, 0x2222);
  EXPECT_EQ(p.networkId, 0x3333);
  EXPECT_EQ(p.networkName, "Test Net");
  EXPECT_EQ(p.networkStreams, (std::vector<uint16_t>{0x21, 0x22}));
  EXPECT_EQ(p.utc, m.startUtc);
  // The loop indexes both lists with the same i, so the sizes must agree first. Services are also
  // expected back in the order of the description.
  ASSERT_EQ(p.services.size(), m.services.size());
  for (size_t i = 0; i < m.services.size(); ++i) {
    const auto& want = m.services[i];
    const auto& got = p.services[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.serviceId, want.serviceId);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.provider, want.provider);
    EXPECT_EQ(got.pmtPid, want.pmtPid);
    EXPECT_EQ(got.pcrPid, want.pcrPid);
    EXPECT_EQ(got.videoPid, want.videoPid);
    EXPECT_EQ(got.audioPids, want.audioPids);
    // Scrambling is checked in two ways: by Scrambled() and by the scrambledPackets field. Both
    // must be true for the pay service and false for the two free ones.
    EXPECT_EQ(got.Scrambled(), want.scrambled);
    EXPECT_EQ(got.scrambledPackets, want.scrambled);
    EXPECT_EQ(got.IsRadio(), want.IsRadio());
    // DVB service types: 1 is digital television, 2 is digital radio.
    EXPECT_EQ(got.serviceType, want.IsRadio() ? 2 : 1);
  }
  // 0x02 is the MPEG stream type of MPEG-2 video; the TV service names no codec, so this also pins
  // down the default.
  EXPECT_EQ(p.services[0].videoStreamType, 0x02);
  EXPECT_EQ(p.services[2].videoPid, 0x300);
  EXPECT_EQ(p.services[2].caSystemIds, (std::vector<uint16_t>{0x0B01}));
  EXPECT_EQ(p.services[2].audioIsAc3, (std::vector<bool>{false, true}));
}

TEST(TsGeneratorTest, EventsComeBackAs584ByteRecordsWithTimesAndTitles) {
  const MuxDescription m = SmallMux();
  const ParsedTransportStream p = Parse(Generate(m));
  std::vector<ParsedEvent> alpha;
  // The parsed events of all services share one list, so each check first picks out one service by
  // its ID. The order within the service is kept and is compared by index below.
  for (const auto& e : p.events) {
    if (e.serviceId == 0x101) alpha.push_back(e);
  }
  ASSERT_EQ(alpha.size(), 3u);
  struct Want {
    uint16_t id;
    const char* start;
    const char* duration;
    const char* title;
    const char* text;
    uint8_t flag;
  };
  // The first two rows are the running event and the next one at 08:10 and expect flag 1; the film
  // at 12:00 expects 0. Durations are written as hours without a leading zero, so 1800 s gives
  // "0:30:00".
  const Want want[] = {{7, "2024,05,03 08:00:00", "0:30:00", "Breakfast", "Morning show.", 1},
                       {8, "2024,05,03 08:30:00", "0:45:00", "Weather", "", 1},
                       {9, "2024,05,03 12:00:00", "1:00:00", "Evening Film", "A film.", 0}};
  for (size_t i = 0; i < 3; ++i) {
    EpgEvent r = ToEpgEvent(alpha[i]);
    SCOPED_TRACE(want[i].title);
    EXPECT_EQ(alpha[i].eventId, want[i].id);
    EXPECT_STREQ(r.startTime, want[i].start);
    // Characters 11 to 15 are the hours and minutes: "2024,05,03 08:30:00" gives "08:30". The
    // check pins this position for code that cuts the time out of the record.
    EXPECT_EQ(std::string(r.startTime).substr(11, 5), std::string(want[i].start).substr(11, 5));
    EXPECT_STREQ(r.duration, want[i].duration);
    EXPECT_STREQ(r.title, want[i].title);
    EXPECT_STREQ(r.description, want[i].text);
    EXPECT_EQ(r.flag, want[i].flag);
    // The first two reserved bytes hold the event ID, low byte first. The shift binds tighter than
    // the or, so bytes 7 and 0 give 7.
    EXPECT_EQ(r.reserved[0] | r.reserved[1] << 8, want[i].id);
  }
  EXPECT_EQ(alpha[0].runningStatus, 4);  // running now

  // A generated schedule crosses several three-hour segments; all of it arrives.
  const auto expected = ServiceEvents(m, m.services[1]);
  std::vector<ParsedEvent> radio;
  for (const auto& e : p.events) {
    if (e.serviceId == 0x102) radio.push_back(e);
  }
  // Guards the comparison below: with an empty or very short schedule it would pass without
  // showing that the later segments arrive.
  ASSERT_GT(expected.size(), 10u);
  ASSERT_EQ(radio.size(), expected.size());
  for (size_t i = 0; i < radio.size(); ++i) {
    EXPECT_EQ(radio[i].eventId, expected[i].eventId);
    EXPECT_EQ(radio[i].startUtc, expected[i].startUtc);
    EXPECT_EQ(radio[i].durationSeconds, expected[i].durationSeconds);
    EXPECT_EQ(radio[i].title, expected[i].title);
  }
}

TEST(TsGeneratorTest, LongTextsAreCutToTheirFields) {
  ParsedEvent e;
  // Both texts are longer than their fields. Building a std::string from the field stops at the
  // terminating zero, so a result of exactly 255 characters also shows that the terminator is
  // there.
  e.title = std::string(300, 'T');
  e.text = std::string(400, 'x');
  // 360061 seconds are 100 hours, 1 minute and 1 second: the hours run past 24 instead of wrapping
  // into days. The start time is left at its default, which comes out as the epoch.
  e.durationSeconds = 100 * 3600 + 61;
  EpgEvent r = ToEpgEvent(e);
  EXPECT_EQ(std::string(r.title), std::string(255, 'T'));
  EXPECT_EQ(std::string(r.description), std::string(255, 'x'));
  EXPECT_STREQ(r.duration, "100:01:01");
  EXPECT_STREQ(r.startTime, "1970,01,01 00:00:00");
}

TEST(TsGeneratorTest, SameDescriptionSameBytes) {
  MuxDescription m = SmallMux();
  const std::string a = Generate(m);
  EXPECT_EQ(Generate(m), a);
  m.seed = 6;  // another schedule for the services without events
  EXPECT_NE(Generate(m), a);
  // Here m has seed 6 and a fresh SmallMux() has seed 5. The hash names the cache file, so
  // descriptions that give different bytes need different hashes.
  EXPECT_NE(DescriptionHash(m), DescriptionHash(SmallMux()));
  EXPECT_EQ(DescriptionHash(SmallMux()), DescriptionHash(SmallMux()));
}

TEST(TsGeneratorTest, ScrambledPacketsDescrambleToThePesStart) {
  const MuxDescription m = SmallMux();
  std::string ts = Generate(m);
  int starts = 0;
  for (size_t pos = 0; pos < ts.size(); pos += 188) {
    auto* p = reinterpret_cast<unsigned char*>(&ts[pos]);
    // The PID is 13 bits: the low five of byte 1 and all of byte 2. For 0x300 these are 3 and 0.
    uint16_t pid = static_cast<uint16_t>((p[1] & 0x1F) << 8 | p[2]);
    // Bit 0x40 marks a packet in which a new PES packet starts; only those have a known beginning
    // to compare.
    if (pid != 0x300 || !(p[1] & 0x40)) continue;
    // The top two bits of byte 3 are the scrambling control; 0x80 means scrambled with the even
    // key. The four header bytes themselves stay readable, which is why the PID could be tested
    // first.
    ASSERT_EQ(p[3] & 0xC0, 0x80);
    // With bit 0x20 set, an adaptation field comes before the payload: one length byte and then
    // that many bytes. A length of 7 puts the payload at 4 + 1 + 7 = 12.
    size_t at = 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
    bool plain = p[at] == 0 && p[at + 1] == 0 && p[at + 2] == 1;
    EXPECT_FALSE(plain);
    // Works in place on the packet inside ts. Afterwards the scrambling bits must be clear and the
    // payload must begin with 00 00 01 E0, the start code of a video PES packet.
    DescrambleTsPacket(p, 0x0B01);
    EXPECT_EQ(p[3] & 0xC0, 0);
    EXPECT_TRUE(p[at] == 0 && p[at + 1] == 0 && p[at + 2] == 1 && p[at + 3] == 0xE0);
    ++starts;
  }
  EXPECT_EQ(starts, 25);  // one PES per frame
}

TEST(TsParserTest, NitDeliveryDescriptorsComeBackWithTheirTuningValues) {
  MuxDescription m = SmallMux();
  // One service is enough here, since only the network list is compared.
  m.services.resize(1);
  DeliveryDescription ter{Family::Terrestrial, 474000, 7, 0, 16};
  DeliveryDescription cab{Family::Cable, 346000, 8, 6900, 256};
  // Orbital positions are signed tenths of a degree, east positive: 192 is 19.2 east and the -300
  // below is 30 west. The two satellites differ in polarisation, modulation system and PSK order
  // as well, so a fixed value in the parser would show.
  DeliveryDescription sat{Family::Satellite, 11494000, 8, 22000, 64, Polarisation::Vertical, 192, true, 8};
  DeliveryDescription west{Family::Satellite, 10719000, 8, 27500, 64, Polarisation::Left, -300, false, 4};
  m.network = {{0x21, 0x2222, ter}, {0x22, 0x2222, cab}, {0x23, 0x1111, sat}, {0x24, 0x1111, west}};
  const ParsedTransportStream p = Parse(Generate(m));
  ASSERT_EQ(p.network.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const NitEntry& want = m.network[i];
    const NitEntry& got = p.network[i];
    const DeliveryDescription &w = want.delivery, &g = got.delivery;
    EXPECT_EQ(got.transportStreamId, want.transportStreamId) << i;
    EXPECT_EQ(got.originalNetworkId, want.originalNetworkId) << i;
    EXPECT_EQ(g.family, w.family) << i;
    EXPECT_EQ(g.frequencyKHz, w.frequencyKHz) << i;
    // Each family is compared only in the fields that matter to it. The others, such as the 8 MHz
    // given for cable and satellite, are fillers that need not come back.
    if (w.family == Family::Terrestrial) {
      EXPECT_EQ(g.bandwidthMHz, w.bandwidthMHz);
    } else {
      EXPECT_EQ(g.symbolRateKsps, w.symbolRateKsps) << i;
    }
    if (w.family != Family::Satellite) {
      EXPECT_EQ(g.qam, w.qam) << i;
    }
    if (w.family == Family::Satellite) {
      EXPECT_EQ(g.orbitalPositionTenths, w.orbitalPositionTenths) << i;
      EXPECT_EQ(g.polarisation, w.polarisation) << i;
      EXPECT_EQ(g.dvbS2, w.dvbS2) << i;
      EXPECT_EQ(g.pskOrder, w.pskOrder) << i;
    }
  }
}

TEST(TsGeneratorTest, RefusesWhatItCannotMake) {
  std::string ts, error;
  MuxDescription unresolved = SmallMux();
  // Without audio PIDs the description is what it would be before ResolvePids(), and the generator
  // has to refuse it and not choose PIDs on its own.
  unresolved.services[1].audioPids.clear();
  EXPECT_FALSE(GenerateTransportStream(unresolved, &ts, &error));
  EXPECT_NE(error.find("PIDs"), std::string::npos);
}

TEST(TsParserTest, RefusesWhatIsNoTransportStream) {
  struct Case {
    std::string data;
    const char* words;
  };
  // Four null packets: sync byte 0x47 and PID 0x1FFF, made of 0x1F and the 0xFF fill. The framing
  // is valid, so the parser gets as far as missing the PAT.
  std::string noPat(188 * 4, '\xFF');
  for (size_t i = 0; i < noPat.size(); i += 188) {
    noPat[i] = 0x47;
    noPat[i + 1] = 0x1F;
  }
  std::string lostSync = noPat;
  // Breaks the sync byte of the third packet, at offset 2 * 188 = 376, the number the error must
  // name.
  lostSync[188 * 2] = 0;
  const Case cases[] = {{"", "sync"}, {std::string(400, 'x'), "sync"}, {noPat, "no PAT"}, {lostSync, "byte 376"}};
  for (const auto& c : cases) {
    ParsedTransportStream p;
    std::string error;
    EXPECT_FALSE(ParseTransportStream(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size(), &p, &error));
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
}

using TsFileTest = sarn::test::HomeTest;
using sarn::test::RunCommand;

TEST_F(TsFileTest, FfprobeListsTheProgramsAndFreeServicesDecodeCleanly) {
  ASSERT_TRUE(sarn::test::ToolInstalled("ffprobe"));
  ASSERT_TRUE(sarn::test::ToolInstalled("ffmpeg"));
  const MuxDescription m = SmallMux();
  const std::string path = home_.File("mux.ts");
  ASSERT_TRUE(win32::WriteFileAtomic(path, Generate(m)));
  int status = 0;
  std::string out = RunCommand("ffprobe -v error -show_programs -of compact '" + path + "' 2>/dev/null", &status);
  ASSERT_EQ(status, 0) << out;
  for (const auto& s : m.services) {
    // ffprobe prints the ID in decimal, so 0x101 is looked for as 257. The trailing bar ends the
    // number and keeps it from matching a longer one.
    EXPECT_NE(out.find("program_num=" + std::to_string(s.serviceId) + "|"), std::string::npos) << out;
    EXPECT_NE(out.find("service_name=" + s.name), std::string::npos) << out;
  }
  EXPECT_NE(out.find("codec_name=mpeg2video"), std::string::npos);
  EXPECT_NE(out.find("codec_name=mp2"), std::string::npos);
  // Decoding the free services gives no error (continuity, timestamps, bitstreams).
  for (int program : {0x101, 0x102}) {
    // Only messages of level error are printed and they are joined to the output, so an empty text
    // means a clean decode. The scrambled service 0x103 is left out, as ffmpeg could not decode
    // it.
    std::string errors = RunCommand("ffmpeg -nostdin -v error -i '" + path + "' -map 0:p:" +
                                        std::to_string(program) + " -f null - 2>&1",
                                    &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "") << "program " << program;
  }
}

TEST_F(TsFileTest, CacheGeneratesOnceAndReuses) {
  const MuxDescription m = SmallMux();
  const std::string dir = home_.File("Air/cache");
  std::string path, error;
  ASSERT_TRUE(CachedTransportStream(m, dir, &path, &error)) << error;
  // The file name is the hash of the description, so a changed description leads to another file.
  EXPECT_EQ(path, dir + "/" + DescriptionHash(m) + ".ts");
  std::string data;
  ASSERT_TRUE(win32::ReadWholeFile(path, &data));
  EXPECT_EQ(data, Generate(m));
  // A present file is used as it is.
  std::string marker(188, 'G');
  // Replaces the cached file with content the generator would not make. If the second call
  // generated again, the marker would be gone.
  ASSERT_TRUE(win32::WriteFileAtomic(path, marker));
  std::string again;
  ASSERT_TRUE(CachedTransportStream(m, dir, &again, &error));
  EXPECT_EQ(again, path);
  ASSERT_TRUE(win32::ReadWholeFile(path, &data));
  EXPECT_EQ(data, marker);
}

TEST_F(TsFileTest, ToolWritesTheMultiplexOfAConfig) {
  home_.Write("hw.ini",
              "[Terrestrial T]\nNetworkName=Tool Net\nCarrier=506MHz Multiplex=\"M\"\n"
              "[Multiplex M]\nTransportStreamId=9\nDuration=1s\nSize=176x144\n"
              "Service=0x51 \"Tool TV\"\nService=0x52 \"Tool Radio\" Radio\n");
  int status = 0;
  std::string out = RunCommand(std::string(SARN_TSGEN) + " --config '" + home_.File("hw.ini") +
                                   "' --multiplex M --output '" + home_.File("m.ts") + "' 2>&1",
                               &status);
  ASSERT_EQ(status, 0) << out;
  HardwareConfig cfg;
  ConfigError err;
  ASSERT_TRUE(LoadHardwareConfig(home_.File("hw.ini"), &cfg, &err)) << err.Text();
  std::string written;
  ASSERT_TRUE(win32::ReadWholeFile(home_.File("m.ts"), &written));
  // The program and this process start from the same hardware.ini and must reach the same bytes,
  // which ties the command line path to the library path.
  EXPECT_EQ(written, Generate(*cfg.FindMultiplex("M")));
  ParsedTransportStream p = Parse(written);
  EXPECT_EQ(p.networkName, "Tool Net");
  ASSERT_EQ(p.services.size(), 2u);
  EXPECT_EQ(p.services[1].name, "Tool Radio");

  // An unknown multiplex must fail with its name in the message. The tool looks the name up before
  // it generates or writes, so x.ts is not created.
  out = RunCommand(std::string(SARN_TSGEN) + " --config '" + home_.File("hw.ini") +
                       "' --multiplex Nope --output x.ts 2>&1",
                   &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("no [Multiplex Nope]"), std::string::npos) << out;
}

}  // namespace
