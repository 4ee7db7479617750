/*
 * Tests how Start= values relative to now become concrete times in a hardware description. Small
 * texts go through ParseHardwareConfig, which counts now from AirStartHour, and the tests expect
 * that hour to be k0800. FixAirStart is tried on a string and, through ReloadInstalledHardware, on
 * a home's hardware.ini. ScopedEnv changes the variable behind the hour and restores it, because
 * the environment is shared by the whole process. The last test covers picture sizes of single
 * services.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "drivers/air_start.h"
#include "drivers/hardware_config.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "sarn/temp_home.h"
#include "win32/clock.h"

namespace {

using namespace drivers;

constexpr int64_t k0800 = 1714723200;  // 2024-05-03 08:00:00 UTC, the tests' start hour

// One multiplex whose Start= and event Start= values a case replaces.
std::string Air(const std::string& muxStart, const std::string& eventStart) {
  return "[Multiplex M]\nTransportStreamId=1\nStart=" + muxStart +
         "\nService=0x101 \"One\"\nEvent=0x101 Start=" + eventStart + " Duration=30m Title=\"News\"\n";
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      // The value is copied at once, since setenv may invalidate the pointer from getenv. had_
      // tells an empty variable from an unset one.
      had_ = true;
      old_ = old;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(AirStartTest, NowTimesCountFromTheStartHour) {
  ASSERT_EQ(AirStartHour(), k0800) << "the test main fixes the hour";
  struct Case {
    const char* value;
    // Seconds from k0800. The concrete time in the last case, 10:15 on the next day, is 26 hours
    // and 15 minutes later.
    int64_t offset;
  } cases[] = {{"now", 0}, {"NOW", 0}, {"now+1h30m", 5400}, {"now-30m", -1800}, {"now+1:00:00", 3600},
               {"now+168h", 7 * 24 * 3600}, {"2024-05-04T10:15:00Z", 26 * 3600 + 900}};
  for (const auto& c : cases) {
    HardwareConfig cfg;
    ConfigError err;
    ASSERT_TRUE(ParseHardwareConfig(Air(c.value, c.value), "hw.ini", &cfg, &err)) << c.value << ": " << err.Text();
    const MuxDescription* mux = cfg.FindMultiplex("M");
    ASSERT_NE(mux, nullptr);
    EXPECT_EQ(mux->startUtc, k0800 + c.offset) << c.value;
    // Same offset as the multiplex, not twice as much: with now+1h30m both start 5400 seconds
    // after k0800, so an event's now does not count from its multiplex.
    EXPECT_EQ(mux->services[0].events[0].startUtc, k0800 + c.offset) << c.value;
  }
}

TEST(AirStartTest, RefusesMalformedNowTimes) {
  struct Case {
    const char* value;
    // Part of the expected message. 169h is one hour more than the longest offset accepted above,
    // and 8d fails as a duration.
    const char* words;
  } cases[] = {{"now+", "not a duration"},       {"now*2", "such as now"},       {"nowadays", "such as now"},
               {"now+8d", "not a duration"}, {"now+169h", "longer than"},     {"tomorrow", "UTC time"}};
  for (const auto& c : cases) {
    // The other Start= stays a valid now, so the reported line proves which value was refused.
    for (bool event : {false, true}) {
      HardwareConfig cfg;
      ConfigError err;
      EXPECT_FALSE(ParseHardwareConfig(event ? Air("now", c.value) : Air(c.value, "now"), "hw.ini", &cfg, &err))
          << c.value;
      EXPECT_EQ(err.line, event ? 5 : 3) << c.value << ": " << err.Text();
      EXPECT_NE(err.message.find(c.words), std::string::npos) << c.value << ": " << err.Text();
    }
  }
}

// Only the values of Start= keys and attributes change; comments, other keys
// and concrete times keep their bytes.
TEST(AirStartTest, FixingWritesConcreteTimesAndKeepsTheRest) {
  // Three values need fixing. The comment, the quoted titles and the service name only look alike,
  // and the spaces around =, the CRLF and the missing last newline have to survive.
  std::string text =
      "# Start=now stays a comment\n[Multiplex M]\nTransportStreamId=1\nStart = now\nSeed=7\n"
      "Service=0x101 \"Now Showing\"\n"
      "Event=0x101 Start=now-30m Duration=1h Title=\"now\"\n"
      "Event=0x101 Start=2024-05-03T09:00:00Z Duration=1h Title=\"Later\"\r\n"
      "Event=0x101 Duration=1h Title=\"at Start=now\" Start=NOW+1h";
  std::string fixed = text;
  ASSERT_TRUE(FixAirStart(&fixed, k0800));
  EXPECT_EQ(fixed,
            "# Start=now stays a comment\n[Multiplex M]\nTransportStreamId=1\nStart = 2024-05-03T08:00:00Z\nSeed=7\n"
            "Service=0x101 \"Now Showing\"\n"
            "Event=0x101 Start=2024-05-03T07:30:00Z Duration=1h Title=\"now\"\n"
            "Event=0x101 Start=2024-05-03T09:00:00Z Duration=1h Title=\"Later\"\r\n"
            "Event=0x101 Duration=1h Title=\"at Start=now\" Start=2024-05-03T09:00:00Z");
  std::string again = fixed;
  // Passing another hour matters: a now left behind would turn into 09:00 and break the comparison
  // below.
  EXPECT_FALSE(FixAirStart(&again, k0800 + 3600)) << "nothing left to fix";
  EXPECT_EQ(again, fixed);
  HardwareConfig before, after;
  ConfigError err;
  ASSERT_TRUE(ParseHardwareConfig(text, "hw.ini", &before, &err)) << err.Text();
  ASSERT_TRUE(ParseHardwareConfig(fixed, "hw.ini", &after, &err)) << err.Text();
  // The hashes can agree because parsing text takes now from AirStartHour, the same k0800 that
  // FixAirStart was given.
  EXPECT_EQ(DescriptionHash(*before.FindMultiplex("M")), DescriptionHash(*after.FindMultiplex("M")));
}

using AirStartHomeTest = sarn::test::HomeTest;

// A new home's "now" becomes the hour of its first use, in its file: a later
// start at another hour sees the same air and the same cached streams.
TEST_F(AirStartHomeTest, FirstUseFixesTheHourIntoTheHomesFile) {
  home_.Write("hardware.ini", "[Receiver 1]\nName=T\nRow=14\nPath=bda\n[Terrestrial T]\n"
                              "Carrier=474MHz Bandwidth=8 Multiplex=\"M\"\n" +
                                  Air("now", "now+30m"));
  ConfigError err;
  // Loading also rewrites the file, which the checks on written rely on.
  ASSERT_TRUE(ReloadInstalledHardware(&err)) << err.Text();
  EXPECT_EQ(InstalledHardware()->FindMultiplex("M")->startUtc, k0800);
  const std::string written = home_.Read("hardware.ini");
  EXPECT_NE(written.find("\nStart=2024-05-03T08:00:00Z\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Event=0x101 Start=2024-05-03T08:30:00Z Duration=30m"), std::string::npos) << written;
  {
    ScopedEnv later("SARNOVITE_AIR_START", "2024-05-04T21:00:00Z");
    ASSERT_TRUE(ReloadInstalledHardware(&err)) << err.Text();
    EXPECT_EQ(InstalledHardware()->FindMultiplex("M")->startUtc, k0800);
    EXPECT_EQ(home_.Read("hardware.ini"), written);
  }
  ReloadInstalledHardware(&err);
}

TEST(AirStartTest, WithoutAFixedHourTheClocksHourCounts) {
  ScopedEnv none("SARNOVITE_AIR_START", nullptr);
  const int64_t before = static_cast<int64_t>(win32::Time());
  const int64_t hour = AirStartHour();
  EXPECT_EQ(hour % 3600, 0);
  EXPECT_LE(before - 3600, hour);
  // The clock is read again after AirStartHour, so the bounds hold even if the hour turns between
  // the calls.
  EXPECT_LE(hour, static_cast<int64_t>(win32::Time()));
}

TEST(AirStartTest, ServicesMayTakeAPictureSizeOfTheirOwn) {
  const std::string text =
      "[Multiplex M]\nTransportStreamId=1\nSize=720x576\nService=0x101 \"SD\"\n"
      "Service=0x102 \"HD\" Video=h264 Size=1280x720\n";
  HardwareConfig cfg;
  ConfigError err;
  ASSERT_TRUE(ParseHardwareConfig(text, "hw.ini", &cfg, &err)) << err.Text();
  const MuxDescription* mux = cfg.FindMultiplex("M");
  EXPECT_EQ(mux->width, 720);
  EXPECT_EQ(mux->height, 576);
  // A width of 0 means the service has no size of its own.
  EXPECT_EQ(mux->services[0].width, 0) << "the multiplex's";
  EXPECT_EQ(mux->services[1].width, 1280);
  EXPECT_EQ(mux->services[1].height, 720);
  for (const char* bad : {"Size=1280", "Size=1290x720", "Size=2048x1088", "Size=x720"}) {
    std::string t = text;
    t.replace(t.find("Size=1280x720"), 13, bad);
    EXPECT_FALSE(ParseHardwareConfig(t, "hw.ini", &cfg, &err)) << bad;
    EXPECT_EQ(err.line, 5) << bad;
    EXPECT_NE(err.message.find("WIDTHxHEIGHT"), std::string::npos) << err.Text();
  }
}

}  // namespace
