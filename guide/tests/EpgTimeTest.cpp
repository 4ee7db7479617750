/*
 * Checks how guide texts become times and lengths. ParseEpgTime results are compared with a CTime
 * built from local fields, so the time zone is set before either is made. ParseDuration results
 * are plain seconds.
 */
#include <gtest/gtest.h>

#include "guide/EpgEvent.h"
#include "win32/clock.h"

namespace {

struct Case {
  const char* zone;
  const char* text;
  EpgTimeSettings settings;
  CTime expect;  // local fields in the zone
};

TEST(EpgTimeTest, StartTimes) {
  // Keeps the broadcast clock: 14:30 stays 14:30 in Lagos.
  const EpgTimeSettings asBroadcast{1, 0, 1, 0};
  // Adds the zone's standard offset: 14:30 becomes 15:30 in Lagos and 9:30 in New York, five hours
  // back even in May.
  const EpgTimeSettings toLocal{0, 0, 1, 0};
  // One hour on top of the zone's: 14:30 becomes 16:30 in Lagos.
  const EpgTimeSettings manualHour{0, 1, 1, 0};
  // The 5 has no effect here: Berlin gives 15:30, not 19:30.
  const EpgTimeSettings zoneShiftOverManual{1, 1, 5, 1};
  // Year 08 reads as 2008 and 99 as 1999. A month, day, hour, minute or second out of range
  // becomes 1, not the nearest limit, while an empty text gives midnight on 1 January 2000.
  struct Row {
    const char* zone;
    const char* text;
    EpgTimeSettings settings;
    int y, mo, d, h, mi, s;
  } rows[] = {
      {"Africa/Lagos", "08,5,3 14:30:00", asBroadcast, 2008, 5, 3, 14, 30, 0},
      {"Africa/Lagos", "07,5,3 14:30:00", asBroadcast, 2007, 5, 3, 14, 30, 0},
      {"Africa/Lagos", "99,5,3 14:30:00", asBroadcast, 1999, 5, 3, 14, 30, 0},
      {"Africa/Lagos", "2008 ,05,03  14:30:00", asBroadcast, 2008, 5, 3, 14, 30, 0},
      {"Africa/Lagos", "08,13,40 25:61:61", asBroadcast, 2008, 1, 1, 1, 1, 1},
      {"Africa/Lagos", "08,0,0 -1:-5:60", asBroadcast, 2008, 1, 1, 1, 1, 1},
      {"Africa/Lagos", "", asBroadcast, 2000, 1, 1, 0, 0, 0},
      {"Africa/Lagos", "08,5,3 14:30:00", toLocal, 2008, 5, 3, 15, 30, 0},
      {"Africa/Lagos", "08,5,3 14:30:00", manualHour, 2008, 5, 3, 16, 30, 0},
      {"Africa/Lagos", "08,12,31 23:59:59", toLocal, 2009, 1, 1, 0, 59, 59},
      {"Europe/Berlin", "08,5,3 14:30:00", zoneShiftOverManual, 2008, 5, 3, 15, 30, 0},
      {"Europe/Berlin", "08,5,3 14:30:00", EpgTimeSettings{0, 0, 1, 1}, 2008, 5, 3, 16, 30, 0},
      {"America/New_York", "08,5,3 14:30:00", toLocal, 2008, 5, 3, 9, 30, 0},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(win32::SetTimeZone(r.zone));
    CTime got = ParseEpgTime(r.text, r.settings);
    EXPECT_EQ(got, CTime(r.y, r.mo, r.d, r.h, r.mi, r.s))
        << r.zone << " \"" << r.text << "\" gave " << got.Format("%Y-%m-%d %H:%M:%S");
  }
  win32::SetTimeZone("");
}

TEST(EpgTimeTest, YearsPastThirtyTwoBitsDoNotFail) {
  ASSERT_TRUE(win32::SetTimeZone("Africa/Lagos"));
  // 2045 lies past January 2038, where signed 32-bit seconds end.
  EXPECT_EQ(ParseEpgTime("45,1,1 00:00:00", EpgTimeSettings{1, 0, 1, 0}).GetYear(), 2045);
  win32::SetTimeZone("");
}

TEST(EpgTimeTest, Durations) {
  // Hours may pass 24. A missing last part repeats the one before: "2:5" is 7200 + 300 + 5 = 7505.
  // Too large a value stops at 2147483647.
  struct Row {
    const char* text;
    int seconds;
  } rows[] = {
      {"1:30:00", 5400}, {"0:00:59", 59}, {"25:00:00", 90000}, {"", 0},
      {"x:y:z", 0},      {"2:5", 7505},   {"99999999999:0:0", 2147483647},
  };
  for (const Row& r : rows) EXPECT_EQ(ParseDuration(r.text), r.seconds) << r.text;
  // The recording window of an event from 20:00 lasting 1:30:00 ends at 21:29:54.
  CTime start(2024, 6, 1, 20, 0, 0);
  EXPECT_EQ((start + CTimeSpan(ParseDuration("1:30:00") - 6)).Format("%H:%M:%S"), "21:29:54");
}

}  // namespace
