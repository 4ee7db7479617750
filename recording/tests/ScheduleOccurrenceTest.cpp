/*
 * Checks when one occurrence of a schedule item ends, for single, daily and weekly items, across
 * midnight and across both clock changes. Each case fills an item and compares
 * ScheduleOccurrenceEnd with a local time. The time zone is fixed first, because the calculation
 * goes through local calendar fields.
 */
#include <gtest/gtest.h>

#include "recording/ScheduleItem.h"
#include "recording/ScheduleTime.h"
#include "win32/clock.h"

namespace {

// Europe/Berlin: 2024-03-31 02:00 -> 03:00, 2024-10-27 03:00 -> 02:00.
class ScheduleOccurrenceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(win32::SetTimeZone("Europe/Berlin")); }
  void TearDown() override { win32::SetTimeZone(""); }
};

// Reads its arguments in the current time zone, so call it only after SetUp, not from a static
// table.
CTime L(int y, int mo, int d, int h, int mi) { return CTime(y, mo, d, h, mi, 0); }

// In the skipped hour the wanted start is 02:30 (9000) and the end 03:15 (11700). That end falls
// before the moved start of 03:30, so the length counts instead: 2700 seconds, or 45 minutes,
// giving 04:15.
TEST_F(ScheduleOccurrenceTest, AnOccurrenceEndsAtItsEndsTimeOfDayAfterItsStart) {
  struct Case {
    const char* what;
    int mode;
    CTime start, end;
    int startClock;  // -1: none
    CTime expect;
  } cases[] = {
      {"once", CScheduleItem::kOnce, L(2024, 5, 6, 20, 0), L(2024, 5, 6, 21, 15), -1, L(2024, 5, 6, 21, 15)},
      {"once over two days", CScheduleItem::kOnce, L(2024, 5, 6, 20, 0), L(2024, 5, 8, 21, 0), -1,
       L(2024, 5, 8, 21, 0)},
      {"once ending before its start", CScheduleItem::kOnce, L(2024, 5, 6, 23, 30), L(2024, 5, 6, 0, 30), -1,
       L(2024, 5, 7, 0, 30)},
      {"daily, its end still on the first date", CScheduleItem::kDaily, L(2024, 5, 9, 20, 0), L(2024, 5, 6, 20, 45),
       -1, L(2024, 5, 9, 20, 45)},
      {"daily past midnight", CScheduleItem::kDaily, L(2024, 5, 9, 23, 30), L(2024, 5, 6, 0, 30), -1,
       L(2024, 5, 10, 0, 30)},
      {"weekly on the autumn change", CScheduleItem::kWeekly, L(2024, 10, 27, 1, 0), L(2024, 10, 20, 4, 0), -1,
       L(2024, 10, 27, 4, 0)},
      // 02:30 does not exist that day: the start stands at 03:30 and keeps its length.
      {"daily in the skipped hour", CScheduleItem::kDaily, L(2024, 3, 31, 3, 30), L(2024, 3, 30, 3, 15), 9000,
       L(2024, 3, 31, 4, 15)},
  };
  for (const Case& c : cases) {
    CScheduleItem item;
    item.RecordMode(c.mode);
    item.SetStartTime(c.start);
    item.SetEndTime(c.end);
    // Set after the start time, in the order StoreNextStart uses.
    if (c.startClock >= 0) item.SetStartClock(c.startClock);
    const CTime got = ScheduleOccurrenceEnd(item);
    EXPECT_EQ(got, c.expect) << c.what << ": " << got.Format("%Y-%m-%d %H:%M");
  }
}

}  // namespace
