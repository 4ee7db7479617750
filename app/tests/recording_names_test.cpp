// The names of recorded files: what the channel part keeps of a broadcast
// name, the FM station's part, the time texts and the volume suffix.
#include <gtest/gtest.h>

#include <string>

#include "app/RecordingNames.h"
#include "win32/clock.h"

namespace {

TEST(RecordingNamesTest, TheChannelPartKeepsOnlyWhatAFileNameMayHoldOnLinuxAndOnAShare) {
  const std::string longName(100, 'x');
  struct Case {
    std::string channel, part;
  } cases[] = {
      {"A/B+C", "ABC"},
      {"Valley One", "Valley One"},
      {"a\\b:c*d?e\"f<g>h|i^j+k%l,m", "abcdefghijklm"},
      {"News\t24\x7F\x01", "News24"},
      {"  Radio 3 ...  ", "Radio 3"},        // leading blanks, trailing dots and blanks go
      {"Caf\xE9 Kult", "Caf\xE9 Kult"},      // letters of the code page stay
      {"/\\:*?", "Recording"},               // nothing left: still a usable name
      {"", "Recording"},
      {"...", "Recording"},
      {longName, std::string(kRecordingChannelChars, 'x')},
      {std::string(kRecordingChannelChars - 1, 'y') + " .z", std::string(kRecordingChannelChars - 1, 'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    EXPECT_EQ(std::string(RecordingChannelPart(c.channel.c_str())), c.part);
  }
  EXPECT_EQ(std::string(RecordingChannelPart(nullptr)), "Recording");
}

TEST(RecordingNamesTest, AnFmStationIsNamedByItsFrequencyWithTwoDecimals) {
  struct Case {
    int hertz;
    const char* part;
  } cases[] = {
      {95500000, "FM Radio95.50 "},
      {95050000, "FM Radio95.05 "},  // not "95.5", which is another station
      {100000000, "FM Radio100.00 "},
      {87600000, "FM Radio87.60 "},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(FmStationPart(c.hertz)), c.part) << c.hertz;
}

TEST(RecordingNamesTest, TimeTextsAndVolumeSuffixes) {
  ASSERT_TRUE(win32::SetTimeZone("Europe/Berlin"));
  const time_t start = 1797758105;  // 2026-12-20 09:15:05 UTC
  EXPECT_EQ(std::string(RecordingTimeText(start)), "(20-12-26 10-15-05)");
  EXPECT_EQ(std::string(RecordingTempStamp(start)), "(201226101505)");
  win32::SetTimeZone("");
  EXPECT_EQ(std::string(RecordingVolumeSuffix(2)), ".-volume-02");
  EXPECT_EQ(std::string(RecordingVolumeSuffix(12)), ".-volume-12");
}

}  // namespace
