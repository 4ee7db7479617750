/*
 * Checks CTime and CTimeSpan: calendar fields, conversions to and from the system's time
 * structures, formatting and arithmetic. The fixture sets the local zone to Europe/Berlin before
 * each test, so the expected seconds and hours do not depend on the machine. After each test it
 * resets the zone and turns off the virtual clock, which the last test uses to control the current
 * time.
 */
#include "mfc/time.h"

#include <gtest/gtest.h>

#include "win32/clock.h"

namespace {

class CTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(win32::SetTimeZone("Europe/Berlin")); }
  void TearDown() override {
    win32::SetTimeZone("");
    win32::UseVirtualClock(false);
  }
};

TEST_F(CTimeTest, DayOfWeekStartsWithSunday) {
  struct Case {
    int y, m, d;
    int dow;
  };
  const Case cases[] = {{2024, 1, 7, 1},  {2024, 1, 13, 7}, {2000, 2, 29, 3},
                        {1970, 1, 1, 5},  {2038, 1, 19, 3}, {2024, 3, 31, 1}};
  for (const Case& c : cases) {
    CTime t(c.y, c.m, c.d, 12, 0, 0);
    EXPECT_EQ(t.GetDayOfWeek(), c.dow) << c.y << "-" << c.m << "-" << c.d;
    SYSTEMTIME st;
    ASSERT_TRUE(t.GetAsSystemTime(st));
    // CTime counts Sunday as 1, SYSTEMTIME as 0: 7 January 2024, a Sunday, gives 1 and 0.
    EXPECT_EQ(st.wDayOfWeek, c.dow - 1);
  }
}

TEST_F(CTimeTest, LocalFieldsFollowTheZoneAndItsDaylightTime) {
  CTime summer(2024, 7, 1, 12, 0, 0);  // CEST, UTC+2
  EXPECT_EQ(summer.GetTime(), 1719828000);
  CTime winter(2024, 1, 15, 12, 0, 0);  // CET, UTC+1
  EXPECT_EQ(winter.GetTime(), 1705316400);
  EXPECT_EQ(winter.GetYear(), 2024);
  EXPECT_EQ(winter.GetMonth(), 1);
  EXPECT_EQ(winter.GetDay(), 15);
  EXPECT_EQ(winter.GetHour(), 12);
  EXPECT_EQ(winter.GetMinute(), 0);
  // Across the switch to summer time a day is 23 hours.
  EXPECT_EQ((CTime(2024, 4, 1, 0, 0, 0) - CTime(2024, 3, 31, 0, 0, 0)).GetTotalHours(), 23);

  // The third field is the day of the week. It stays 0 though 1 July 2024 is a Monday, and the
  // time still has to come out equal.
  SYSTEMTIME st = {2024, 7, 0, 1, 12, 0, 0, 0};
  EXPECT_EQ(CTime(st), summer);
  FILETIME ft;
  // FILETIME counts steps of 100 ns from 1601, so the seconds between 1601 and 1970 are added
  // before scaling by ten million.
  ULONGLONG v = (static_cast<ULONGLONG>(summer.GetTime()) + 11644473600ULL) * 10000000ULL;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  EXPECT_EQ(CTime(ft), summer);
  SYSTEMTIME back;
  ASSERT_TRUE(summer.GetAsSystemTime(back));
  EXPECT_EQ(back.wHour, 12);
  EXPECT_EQ(back.wDay, 1);
}

TEST_F(CTimeTest, FormatWithWindowsFlags) {
  CTime t(2024, 3, 5, 8, 7, 6);
  struct Case {
    const char* format;
    const char* expect;
  };
  const Case cases[] = {
      {"%Y-%m-%d %H:%M:%S", "2024-03-05 08:07:06"},
      {"%#d.%#m.%Y %#H:%M", "5.3.2024 8:07"},
      {"%A %a %B %b", "Tuesday Tue March Mar"},
      {"%c", "03/05/24 08:07:06"},
      {"%#x", "Tuesday, March 5, 2024"},
      {"%j %y %%", "065 24 %"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(t.Format(c.format), c.expect) << c.format;
  // In March Berlin is still one hour ahead, so 08:07 local is 07:07 GMT.
  EXPECT_STREQ(t.FormatGmt("%H:%M"), "07:07");
}

TEST_F(CTimeTest, SpansAndArithmetic) {
  CTimeSpan s(1, 2, 3, 4);
  EXPECT_EQ(s.GetDays(), 1);
  EXPECT_EQ(s.GetHours(), 2);
  EXPECT_EQ(s.GetTotalHours(), 26);
  EXPECT_EQ(s.GetMinutes(), 3);
  EXPECT_EQ(s.GetTotalMinutes(), 26 * 60 + 3);
  EXPECT_EQ(s.GetSeconds(), 4);
  // 86400 + 7200 + 180 + 4.
  EXPECT_EQ(s.GetTotalSeconds(), 93784);
  EXPECT_STREQ(s.Format("%D days %H:%M:%S %%"), "1 days 02:03:04 %");
  CTime t(2024, 1, 1, 23, 0, 0);
  CTime later = t + CTimeSpan(0, 2, 0, 0);
  EXPECT_EQ(later.GetDay(), 2);
  // 23:00 plus two hours passes midnight, so the day changes too.
  EXPECT_EQ(later.GetHour(), 1);
  EXPECT_EQ(later - t, CTimeSpan(7200));
  EXPECT_TRUE(t < later);
  later -= CTimeSpan(7200);
  EXPECT_EQ(later, t);
}

TEST_F(CTimeTest, CurrentTimeComesFromTheProcessClock) {
  win32::UseVirtualClock(true);
  win32::SetVirtualTime(1700000000);
  EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1700000000);
  // The step is in milliseconds: 90 seconds.
  win32::AdvanceClock(90 * 1000);
  EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1700000090);
}

}  // namespace
