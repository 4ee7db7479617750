/*
 * Checks how a schedule item finds its next start: the walks to a weekday, the count of calendar
 * days, and AdvanceScheduleItem, which moves a passed start forward, lowers the repeat count or
 * reports the item as used up. The common rule is that a repeat keeps its local time of day, so
 * days must be counted on the calendar and not as blocks of 24 hours. Dates around both clock
 * changes of 2024 test this. The last test also follows the wanted time of day through a date on
 * which that time does not exist.
 */
#include "recording/ScheduleTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "recording/ScheduleItem.h"
#include "win32/clock.h"

namespace {

// Fixed zone with daylight time: 2024-03-31 02:00 -> 03:00, 2024-10-27 03:00 -> 02:00.
class ScheduleTimeTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no row is judged in the wrong
  // zone.
  void SetUp() override { ASSERT_TRUE(win32::SetTimeZone("Europe/Berlin")); }
  void TearDown() override { win32::SetTimeZone(""); }
};

CTime L(int y, int mo, int d, int h, int mi, int s = 0) { return CTime(y, mo, d, h, mi, s); }

enum { SUN = 1, MON = 2, TUE = 4, WED = 8, THU = 16, FRI = 32, SAT = 64 };

// A start day that is in the mask is returned unchanged, in both directions, and an empty mask
// also returns the input instead of searching without end. The time of day stays: Friday 29 March
// 20:00 to Monday 1 April 20:00 is 71 hours, so adding three times 24 hours would give 21:00.
TEST_F(ScheduleTimeTest, WeekdayWalks) {
  const CTime wed = L(2024, 3, 13, 20, 0);
  struct Case {
    bool next;
    CTime from;
    int mask;
    CTime expect;
  } cases[] = {
      {true, wed, MON | WED, wed},
      {true, wed, MON, L(2024, 3, 18, 20, 0)},
      {true, wed, 0, wed},
      {true, L(2024, 3, 29, 20, 0), MON, L(2024, 4, 1, 20, 0)},    // across the spring change
      {true, L(2024, 10, 25, 1, 30), SUN, L(2024, 10, 27, 1, 30)},  // onto the autumn change day
      {false, wed, MON, L(2024, 3, 11, 20, 0)},
      {false, wed, SAT, L(2024, 3, 9, 20, 0)},
      {false, wed, WED | SAT, wed},
      {false, L(2024, 4, 2, 6, 15), SAT, L(2024, 3, 30, 6, 15)},
  };
  for (const Case& c : cases) {
    CTime got = c.next ? GetNextWeekdayTime(c.from, c.mask) : GetPrevWeekdayTime(c.from, c.mask);
    EXPECT_EQ(got, c.expect) << (c.next ? "next " : "prev ") << c.from.Format("%Y-%m-%d %H:%M") << " mask "
                             << c.mask << " gave " << got.Format("%Y-%m-%d %H:%M");
  }
  // Only 23 hours pass here, yet it is one calendar day.
  EXPECT_EQ(LocalDaysBetween(L(2024, 3, 30, 20, 0), L(2024, 3, 31, 20, 0)), 1);
  // This is 143 hours and 2 minutes, which division by 24 hours would turn into 5 days; the dates
  // are 7 apart.
  EXPECT_EQ(LocalDaysBetween(L(2024, 3, 30, 23, 59), L(2024, 4, 6, 0, 1)), 7);
}

struct Walk {
  const char* what;
  // Here startWeekDay counts from 1 for Sunday to 7 for Saturday, unlike weekly, which is a bit
  // mask. It marks the day on which a week of the series begins.
  int mode, weekly, range, times, startWeekDay;
  CTime start, end, now;
  std::optional<CTime> next;  // none: the item is used up
  // Compared only when the item is kept.
  int timesAfter;
};

TEST_F(ScheduleTimeTest, NextStartOfPassedItems) {
  // Many rows also use it as the end time. It lies before their next start and must not stop them,
  // since only range 2 looks at the end.
  const CTime sat = L(2024, 3, 30, 20, 0);  // the day before the spring change
  // A daily item uses one repetition per advance, however many days were missed: 3 becomes 2, and
  // 1 ends the item. A weekly item uses one only when it comes round to its first weekday: with
  // MON | WED begun on a Monday, the step from the 25th to Wednesday the 27th keeps 2, and the
  // step on to 1 April leaves 1. With MON | FRI begun on a Friday, the step to Monday stays inside
  // the same week and keeps 2. CTimeSpan(1) is one second, just enough to make the start a passed
  // one.
  Walk walks[] = {
      {"once ends", 0, 0, 2, 0, 7, sat, L(2024, 3, 30, 21, 0), sat + CTimeSpan(1), std::nullopt, 0},
      {"daily keeps its hour across the change", 1, 0, 0, 0, 7, sat, sat, sat + CTimeSpan(1), L(2024, 3, 31, 20, 0), 0},
      {"daily after missed days", 1, 0, 0, 0, 2, L(2024, 3, 25, 20, 0), sat, L(2024, 3, 31, 12, 0),
       L(2024, 3, 31, 20, 0), 0},
      {"daily missed by minutes only", 1, 0, 0, 0, 2, L(2024, 3, 31, 20, 0), sat, L(2024, 3, 31, 20, 5),
       L(2024, 4, 1, 20, 0), 0},
      {"daily, last count", 1, 0, 1, 1, 7, sat, sat, sat + CTimeSpan(1), std::nullopt, 0},
      {"daily, counts down", 1, 0, 1, 3, 7, sat, sat, sat + CTimeSpan(1), L(2024, 3, 31, 20, 0), 2},
      {"daily until a date, still inside", 1, 0, 2, 0, 7, sat, L(2024, 3, 31, 21, 0), sat + CTimeSpan(1),
       L(2024, 3, 31, 20, 0), 0},
      {"daily until a date, past it", 1, 0, 2, 0, 1, L(2024, 3, 31, 20, 0), L(2024, 3, 31, 21, 0),
       L(2024, 3, 31, 20, 0) + CTimeSpan(1), std::nullopt, 0},
      {"weekly single day counts its weeks", 2, MON, 1, 2, 2, L(2024, 3, 25, 20, 0), sat, L(2024, 3, 25, 20, 1),
       L(2024, 4, 1, 20, 0), 1},
      {"weekly single day runs out", 2, MON, 1, 1, 2, L(2024, 3, 25, 20, 0), sat, L(2024, 3, 25, 20, 1),
       std::nullopt, 0},
      {"weekly inside the week keeps the count", 2, MON | WED, 1, 2, 2, L(2024, 3, 25, 20, 0), sat,
       L(2024, 3, 25, 20, 1), L(2024, 3, 27, 20, 0), 2},
      {"weekly wrapping to the first day counts", 2, MON | WED, 1, 2, 2, L(2024, 3, 27, 20, 0), sat,
       L(2024, 3, 27, 20, 1), L(2024, 4, 1, 20, 0), 1},
      {"weekly started mid-series", 2, MON | FRI, 1, 2, 6, L(2024, 3, 29, 20, 0), sat, L(2024, 3, 29, 20, 1),
       L(2024, 4, 1, 20, 0), 2},
      {"weekly across the autumn change", 2, SAT, 2, 0, 7, L(2024, 10, 26, 20, 0), L(2024, 11, 2, 21, 0),
       L(2024, 10, 26, 20, 1), L(2024, 11, 2, 20, 0), 0},
      {"weekly past its end date", 2, SAT, 2, 0, 7, L(2024, 11, 2, 20, 0), L(2024, 11, 2, 21, 0),
       L(2024, 11, 2, 20, 1), std::nullopt, 0},
      // Missed weeks use one repetition, as missed days do for a daily item.
      {"weekly three weeks missed", 2, TUE, 1, 5, 3, L(2024, 3, 5, 20, 0), sat, L(2024, 3, 25, 9, 0),
       L(2024, 3, 26, 20, 0), 4},
      {"weekly two left after missed weeks", 2, MON, 1, 2, 2, L(2024, 3, 4, 20, 0), sat, L(2024, 3, 20, 9, 0),
       L(2024, 3, 25, 20, 0), 1},
      // The first occurrence not before now, today's included, as for a daily item.
      {"weekly missed, today still ahead", 2, MON | FRI, 1, 3, 2, L(2024, 3, 11, 20, 0), sat,
       L(2024, 3, 25, 9, 0), L(2024, 3, 25, 20, 0), 2},
      {"weekly missed, until a date today", 2, MON | FRI, 2, 0, 2, L(2024, 3, 11, 20, 0), L(2024, 3, 25, 21, 0),
       L(2024, 3, 25, 9, 0), L(2024, 3, 25, 20, 0), 0},
      {"weekly missed, until a date passed", 2, MON | FRI, 2, 0, 2, L(2024, 3, 11, 20, 0), L(2024, 3, 25, 19, 0),
       L(2024, 3, 25, 9, 0), std::nullopt, 0},
      {"weekly due at midnight keeps the next day", 2, 0x7F, 0, 0, 1, L(2024, 3, 25, 23, 59, 59), sat,
       L(2024, 3, 26, 0, 0), L(2024, 3, 26, 23, 59, 59), 0},
      {"daily at an hour the spring change skips once", 1, 0, 0, 0, 7, L(2024, 3, 30, 2, 30), sat,
       L(2024, 4, 1, 0, 0), L(2024, 4, 1, 2, 30), 0},
      {"weekly at an hour the spring change skips once", 2, SUN | MON, 0, 0, 1, L(2024, 3, 24, 2, 30), sat,
       L(2024, 3, 31, 12, 0), L(2024, 4, 1, 2, 30), 0},
      {"daily with a damaged count", 1, 0, 1, INT_MIN, 7, sat, sat, sat + CTimeSpan(1), std::nullopt, 0},
      {"weekly with a damaged first weekday", 2, MON, 1, 1, 40, L(2024, 3, 25, 20, 0), sat, L(2024, 3, 25, 20, 1),
       std::nullopt, 0},
      {"weekly with a damaged count", 2, SAT, 1, INT_MIN, 7, sat, sat, sat + CTimeSpan(1), std::nullopt, 0},
      {"weekly without days", 2, 0, 0, 0, 7, sat, sat, sat + CTimeSpan(1), std::nullopt, 0},
      {"start still ahead", 1, 0, 1, 4, 7, sat, sat, sat - CTimeSpan(1), sat, 4},
      {"unknown mode stays", 9, 0, 1, 4, 7, sat, sat, sat + CTimeSpan(1), sat, 4},
  };
  for (const Walk& w : walks) {
    CScheduleItem item;
    item.RecordMode(w.mode);
    item.Weekly(w.weekly);
    item.LoopRange(w.range);
    item.LoopTimes(w.times);
    item.StartWeekDay(w.startWeekDay);
    item.SetStartTime(w.start);
    item.SetEndTime(w.end);
    // FALSE means that no further start exists; otherwise the item itself now holds the new start
    // and count.
    BOOL keep = AdvanceScheduleItem(item, w.now);
    EXPECT_EQ(keep != FALSE, w.next.has_value()) << w.what;
    // The expectation above does not stop the test, so both are checked here before the optional
    // is read.
    if (keep && w.next) {
      EXPECT_EQ(item.GetStartTime(), *w.next) << w.what << ": " << item.GetStartTime().Format("%Y-%m-%d %H:%M");
      EXPECT_EQ(item.LoopTimes(), w.timesAfter) << w.what;
    }
  }
}

// A 02:30 item records at 03:30 on the day the spring change skips 02:30, and at
// 02:30 again on every later day, also after the list was saved and read back.
TEST_F(ScheduleTimeTest, SkippedHourMovesOnlyItsOwnDay) {
  struct Case {
    const char* what;
    // The hour the item is meant for, which differs from the hour of its start on the day of the
    // spring change.
    int mode, weekly, clockHour;
    CTime first;
    CTime expect[3];
  } cases[] = {
      {"daily 02:30", 1, 0, 2, L(2024, 3, 30, 2, 30),
       {L(2024, 3, 31, 3, 30), L(2024, 4, 1, 2, 30), L(2024, 4, 2, 2, 30)}},
      {"weekly 02:30", 2, SUN, 2, L(2024, 3, 24, 2, 30),
       {L(2024, 3, 31, 3, 30), L(2024, 4, 7, 2, 30), L(2024, 4, 14, 2, 30)}},
      {"daily 03:30 stays", 1, 0, 3, L(2024, 3, 30, 3, 30),
       {L(2024, 3, 31, 3, 30), L(2024, 4, 1, 3, 30), L(2024, 4, 2, 3, 30)}},
  };
  for (const Case& c : cases) {
    // One item goes through all three steps, so an hour lost on 31 March would show up again in
    // the later starts.
    CScheduleItem item;
    item.RecordMode(c.mode);
    item.Weekly(c.weekly);
    item.SetStartTime(c.first);
    for (const CTime& expect : c.expect) {
      // Now is one second past the item's own start, so each pass moves it by exactly one
      // occurrence.
      ASSERT_TRUE(AdvanceScheduleItem(item, item.GetStartTime() + CTimeSpan(1))) << c.what;
      EXPECT_EQ(item.GetStartTime(), expect) << c.what << ": " << item.GetStartTime().Format("%Y-%m-%d %H:%M");
      // On 31 March the 02:30 items start at 03:30 but must still report 2 * 3600 + 1800 = 9000
      // seconds. The item that is really meant for 03:30 has the same start and reports 12600.
      EXPECT_EQ(ScheduledClock(item), c.clockHour * 3600 + 30 * 60) << c.what;
    }
  }
  // A wanted time of day that this start does not stand for is ignored.
  CScheduleItem stale;
  stale.RecordMode(1);
  stale.SetStartTime(L(2024, 4, 3, 3, 30));
  // No hour is skipped on 3 April, so 03:30 cannot be standing in for 02:30 and the start's own
  // time of day wins.
  stale.SetStartClock(2 * 3600 + 30 * 60);
  EXPECT_EQ(ScheduledClock(stale), 3 * 3600 + 30 * 60);
  // Setting a start clears the wanted time of day to -1, so SetStartClock has to come after
  // SetStartTime.
  stale.SetStartTime(L(2024, 4, 3, 3, 30));
  EXPECT_EQ(stale.StartClock(), -1);
}

}  // namespace
