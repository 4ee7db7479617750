/*
 * Loads the hardware configuration from the resource folder afresh for each test and checks that
 * the air it describes can really be received. One test tunes the carriers through each front end,
 * another generates the multiplexes and parses them back, and the rest compare picture sizes,
 * start times and CI modules with what the configuration says. Streams are obtained through the
 * cache as a path, read whole into memory and then parsed, so a failure in an early step ends the
 * test before later steps use its result.
 */
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/air.h"
#include "drivers/air_start.h"
#include "drivers/teletext.h"
#include "drivers/ts_generator.h"
#include "drivers/ts_parser.h"
#include "win32/atomic_file.h"
#include "win32/home.h"

namespace {

using namespace drivers;

class DefaultAirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigError err;
    // A fatal failure here keeps the test body from running, so the tests can use cfg_ without
    // checking that it loaded.
    ASSERT_TRUE(LoadHardwareConfig(win32::ResourceFolder() + "/home/hardware.ini", &cfg_, &err)) << err.Text();
  }
  HardwareConfig cfg_;
};

// Every front end of every receiver finds a carrier that locks, the way a scan tunes it.
TEST_F(DefaultAirTest, EveryFrontEndFindsServices) {
  std::set<Family> families;
  ASSERT_FALSE(cfg_.receivers.empty());
  for (const auto& r : cfg_.receivers) {
    for (const auto& fe : r.frontEnds) {
      families.insert(fe.family);
      // Locks are added up over all tuner inputs of the receiver. One carrier that locks on one
      // input is enough, so an input wired to a different dish does not fail the front end.
      int locked = 0;
      for (int input = 0; input < r.tunerInputs; ++input) {
        Air air(cfg_, r, input);
        for (const auto& n : cfg_.networks) {
          if (n.family != fe.family) continue;
          for (const auto& c : n.carriers) {
            SignalReport s;
            if (n.family == Family::Satellite) {
              SatelliteRequest q;
              q.frequencyKHz = c.frequencyKHz;
              q.symbolRateKsps = c.symbolRateKsps;
              q.polarisation = c.polarisation;
              q.lnb = n.lnb;
              q.diseqcPort = n.diseqcPort;
              // A network without a positioner leaves the dish position at the request's default,
              // so these requests ask for no particular orbit.
              if (n.positioner) q.dishPositionTenths = n.orbitalPositionTenths;
              s = air.TuneSatellite(q);
            } else {
              s = air.Tune(n.family, {c.frequencyKHz, c.bandwidthMHz, c.symbolRateKsps, c.qam});
            }
            // The flag counts as 0 or 1, which makes this the number of locked carriers.
            locked += s.locked;
          }
        }
      }
      EXPECT_GT(locked, 0) << r.name << " " << FamilyName(fe.family);
    }
  }
  // Comparing whole sets works both ways: a family without a front end fails, and so does a front
  // end of a family not named here.
  EXPECT_EQ(families, (std::set<Family>{Family::Satellite, Family::Cable, Family::Terrestrial, Family::OpenCable}));
  int satellites = 0, motorised = 0;
  for (const auto& n : cfg_.networks) {
    satellites += n.family == Family::Satellite;
    motorised += n.positioner;
  }
  EXPECT_EQ(satellites, 2);
  EXPECT_EQ(motorised, 1);
}

// Every carrier's multiplex is generated and carries the services it describes.
TEST_F(DefaultAirTest, EveryMultiplexGeneratesItsServices) {
  int subtitled = 0;
  for (const auto& n : cfg_.networks) {
    for (const auto& c : n.carriers) {
      const MuxDescription* mux = cfg_.FindMultiplex(c.stream.multiplex);
      ASSERT_NE(mux, nullptr) << c.stream.multiplex;
      std::string path, ts, error;
      ASSERT_TRUE(CachedTransportStream(*mux, AirCacheFolder(), &path, &error)) << mux->name << ": " << error;
      ASSERT_TRUE(win32::ReadWholeFile(path, &ts)) << path;
      ParsedTransportStream p;
      ASSERT_TRUE(ParseTransportStream(reinterpret_cast<const uint8_t*>(ts.data()), ts.size(), &p, &error));
      EXPECT_EQ(p.networkName, n.networkName);
      // This must be fatal, because the loop below uses one index for both lists. It also fixes
      // the order: parsed service i has to be described service i.
      ASSERT_EQ(p.services.size(), mux->services.size()) << mux->name;
      for (size_t i = 0; i < p.services.size(); ++i) {
        EXPECT_EQ(p.services[i].name, mux->services[i].name);
        EXPECT_EQ(p.services[i].audioPids.size(), mux->services[i].audio.size());
        // TV services carry teletext; their pages are in the stream.
        if (!mux->services[i].IsRadio()) {
          EXPECT_NE(p.services[i].teletextPid, 0) << p.services[i].name;
          // A fresh decoder for each service, fed with that service's PID, so a page found for an
          // earlier service cannot satisfy this check.
          TeletextDecoder text;
          text.PushTransportStream(reinterpret_cast<const uint8_t*>(ts.data()), ts.size(), p.services[i].teletextPid);
          EXPECT_NE(text.Find(0x100, 0), nullptr) << p.services[i].name;
        }
        subtitled += p.services[i].subtitlePid != 0;
      }
      EXPECT_FALSE(p.events.empty());
    }
  }
  EXPECT_GE(subtitled, 1) << "a service with subtitles";
}

// MPEG-2 sequence headers: the picture size of each video stream of a multiplex.
std::vector<std::pair<int, int>> SequenceSizes(const std::string& ts) {
  // Holds each distinct size once, in the order first seen. An empty result means that no sequence
  // header was found.
  std::vector<std::pair<int, int>> sizes;
  // Steps by whole 188-byte transport packets; a shorter tail is ignored.
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + at);
    // Starts behind the 4-byte packet header and stops where i + 6, the last byte read, would
    // leave the packet. A header split over two packets is therefore not seen, and the stream's
    // other headers have to show the size.
    for (size_t i = 4; i + 7 <= 188; ++i) {
      if (p[i] || p[i + 1] || p[i + 2] != 1 || p[i + 3] != 0xB3) continue;
      // After the start code 00 00 01 B3 come 12 bits of width and 12 bits of height. The bytes 2D
      // 02 40 give 0x2D << 4 | 0 = 720 and 2 << 8 | 0x40 = 576.
      const std::pair<int, int> size{p[i + 4] << 4 | p[i + 5] >> 4, (p[i + 5] & 15) << 8 | p[i + 6]};
      if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
  }
  return sizes;
}

// A new home's services show SD pictures, its H.264 services 1280x720, and
// their clocks and schedules start at the hour of the home's first use.
TEST_F(DefaultAirTest, PicturesAreStandardOrHighDefinitionAndStartAtTheFirstUse) {
  int hd = 0;
  for (const auto& [name, mux] : cfg_.multiplexes) {
    EXPECT_EQ(mux.startUtc, AirStartHour()) << name;
    EXPECT_EQ(std::make_pair(mux.width, mux.height), std::make_pair(720, 576)) << name;
    bool mpeg2 = false;
    for (const auto& s : mux.services) {
      mpeg2 = mpeg2 || s.video == VideoCodec::Mpeg2;
      if (s.video != VideoCodec::H264) continue;
      ++hd;
      EXPECT_EQ(std::make_pair(s.width, s.height), std::make_pair(1280, 720)) << s.name;
    }
    // A multiplex without MPEG-2 video has no sequence headers to look for, so its stream is not
    // fetched.
    if (!mpeg2) continue;
    std::string path, ts, error;
    ASSERT_TRUE(CachedTransportStream(mux, AirCacheFolder(), &path, &error)) << error;
    ASSERT_TRUE(win32::ReadWholeFile(path, &ts));
    // Sizes are listed once each, so equality with a single entry means that at least one header
    // was found and that none showed another size.
    EXPECT_EQ(SequenceSizes(ts), (std::vector<std::pair<int, int>>{{720, 576}})) << name;
  }
  // The exact count also keeps the H.264 check above from passing because no service reached it.
  EXPECT_EQ(hd, 2);
  // What is on at the first use: the present event covers the start hour.
  const MuxDescription* valley = cfg_.FindMultiplex("Valley 1");
  ASSERT_NE(valley, nullptr);
  const auto events = ServiceEvents(*valley, valley->services[0]);
  ASSERT_FALSE(events.empty());
  EXPECT_LE(events[0].startUtc, valley->startUtc);
  // The end is exclusive: an event that ends exactly at the start hour is already over and would
  // fail here.
  EXPECT_GT(events[0].startUtc + events[0].durationSeconds, valley->startUtc);
}

// The CI slots hold the home's scripted module, whose PIN comes from the file.
TEST_F(DefaultAirTest, CiSlotsHoldTheScriptedModule) {
  int slots = 0;
  for (const auto& r : cfg_.receivers) {
    if (!r.ciSlot) continue;
    ++slots;
    const CiScript* ci = cfg_.FindCiModule(r.ciModule);
    ASSERT_NE(ci, nullptr) << r.name;
    EXPECT_FALSE(ci->pin.empty());
    // Position 0 passes, so the PIN page may be the first of the script.
    EXPECT_GE(ci->FindPage("pin"), 0);
  }
  // Without this count the test would pass on a configuration that has no CI slot at all.
  EXPECT_EQ(slots, 2);
}

}  // namespace
