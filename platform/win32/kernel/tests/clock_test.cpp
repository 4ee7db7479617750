/*
 * Moves a virtual clock by hand and checks that the tick count, performance counter, wall time and
 * sleeping threads follow it, then checks date conversions and time zone rules. The fixture
 * switches the clock to virtual before a test and back afterwards. Tests with a sleeping thread
 * need a fixed order: start the thread, wait until it is waiting on the clock, advance, then wait
 * on its handle. The zone tests name their zone, so the expected values do not depend on the
 * host's setting.
 */
#include "win32/clock.h"

#include <gtest/gtest.h>

#include <atomic>

#include "win32/thread.h"
#include "win32/handle.h"
#include "win32/sync.h"

namespace {

// The clock mode and the zone live outside the fixture object, so TearDown has to reset them or
// they would carry over into the next test.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { win32::UseVirtualClock(true); }
  void TearDown() override {
    win32::UseVirtualClock(false);
    win32::SetTimeZone("");
  }
};

TEST_F(ClockTest, VirtualClockMovesOnlyWhenAdvanced) {
  ULONGLONG t0 = GetTickCount64();
  LARGE_INTEGER q0, q1, f;
  QueryPerformanceCounter(&q0);
  QueryPerformanceFrequency(&f);
  // Setting the wall time must leave the tick count alone. The 1500 ms advance below then gives t0
  // + 1500 ticks, while the wall time becomes 1700000001 s with 500 ms left over, which
  // wMilliseconds shows.
  win32::SetVirtualTime(1700000000);
  EXPECT_EQ(win32::Time(), 1700000000);
  EXPECT_EQ(GetTickCount64(), t0);
  win32::AdvanceClock(1500);
  QueryPerformanceCounter(&q1);
  EXPECT_EQ(GetTickCount64(), t0 + 1500);
  EXPECT_EQ(timeGetTime(), static_cast<DWORD>(t0 + 1500));
  EXPECT_EQ((q1.QuadPart - q0.QuadPart) * 1000 / f.QuadPart, 1500);
  EXPECT_EQ(win32::Time(), 1700000001);
  SYSTEMTIME st;
  GetSystemTime(&st);
  EXPECT_EQ(st.wMilliseconds, 500);
}

TEST_F(ClockTest, SleepWakesWhenTheClockPassesItsDeadline) {
  std::atomic<bool> done{false};
  HANDLE t = win32::StartThread([&] {
    Sleep(15000);
    done = true;
    return DWORD{0};
  });
  // Advancing before the thread sleeps would count its 15000 ms from a later time, and the
  // advances of 14999 and 1 would no longer reach the deadline.
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  win32::AdvanceClock(14999);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);  // 0 ms: never waits on the clock
  EXPECT_FALSE(done);
  win32::AdvanceClock(1);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(done);
  CloseHandle(t);
}

TEST_F(ClockTest, IdleMeansTheWokenThreadsWaitAgain) {
  std::atomic<int> ticks{0};
  std::atomic<bool> stop{false};
  HANDLE t = win32::StartThread([&] {
    while (!stop) {
      Sleep(10);
      ++ticks;
    }
    return DWORD{0};
  });
  ASSERT_TRUE(win32::WaitForClockIdle(1));
  for (int i = 1; i <= 20; ++i) {
    win32::AdvanceClock(10);
    // The woken thread counts as idle again once it has added its tick and sleeps towards a new
    // deadline. Without this wait the next advance could overtake it and ticks would lag behind i.
    ASSERT_TRUE(win32::WaitForClockIdle(1)) << i;
    EXPECT_EQ(ticks, i) << "the tick of each advance is done before the next";
  }
  win32::AdvanceClock(5);
  EXPECT_TRUE(win32::WaitForClockIdle(1)) << "a deadline still ahead counts at once";
  EXPECT_EQ(ticks, 20);
  // The sleeper's deadline is 210 ms after its first sleep and the clock stands at 205, so stop is
  // set before it wakes and the last 5 ms end the loop.
  stop = true;
  win32::AdvanceClock(5);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_FALSE(win32::WaitForClockIdle(1, 50)) << "no thread waits any more";
  CloseHandle(t);
}

TEST(TimeTest, SystemTimeFileTimeRoundTrip) {
  struct Case {
    SYSTEMTIME st;
    ULONGLONG ft;
  };
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000ull},
      {{2024, 12, 2, 31, 23, 59, 59, 999}, 133801631999990000ull},
  };
  for (const auto& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
    EXPECT_EQ((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.ft) << c.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    // Compares all eight fields, including the weekday that the way back has to compute, so the
    // table must hold true weekdays (0 is Sunday).
    EXPECT_EQ(memcmp(&back, &c.st, sizeof back), 0) << c.st.wYear;
  }
  // In order: 29 February outside a leap year, month 13, hour 24, and a year before the 1601
  // epoch.
  const SYSTEMTIME bad[] = {{2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0},
                            {2024, 1, 0, 1, 24, 0, 0, 0}, {1600, 1, 0, 1, 0, 0, 0, 0}};
  for (const auto& st : bad) {
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(ClockTest, LocalTimeAndMktimeAcrossDstInInjectedZone) {
  ASSERT_TRUE(win32::SetTimeZone("Europe/Berlin"));
  EXPECT_FALSE(win32::SetTimeZone("Nowhere/Atlantis"));
  EXPECT_EQ(win32::TimeZoneName(), "Europe/Berlin");
  // Spring forward at 01:00 UTC (02:00 CET to 03:00 CEST), back at 01:00 UTC in October.
  struct Case {
    time_t utc;
    int hour, min, isdst;
  };
  const Case cases[] = {
      {1711846799, 1, 59, 0},  // 2024-03-31 00:59:59 UTC
      {1711846800, 3, 0, 1},   // 01:00:00 UTC
      {1729990799, 2, 59, 1},  // 2024-10-27 00:59:59 UTC
      {1729990800, 2, 0, 0},   // 01:00:00 UTC
  };
  for (const auto& c : cases) {
    struct tm* tm = localtime(&c.utc);
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->tm_hour, c.hour) << c.utc;
    EXPECT_EQ(tm->tm_min, c.min) << c.utc;
    EXPECT_EQ(tm->tm_isdst, c.isdst) << c.utc;
    // mktime normalizes its argument in place, so it gets a copy. The copied tm_isdst matters in
    // October, when 02:00 to 02:59 occurs twice and the flag alone tells the two hours apart.
    struct tm copy = *tm;
    EXPECT_EQ(mktime(&copy), c.utc);
  }
  // The clock's local time follows the zone too.
  win32::SetVirtualTime(1711846800);
  SYSTEMTIME lt;
  GetLocalTime(&lt);
  EXPECT_EQ(lt.wHour, 3);
  EXPECT_EQ(lt.wDay, 31);
  FILETIME utc, local, again;
  GetSystemTimeAsFileTime(&utc);
  FileTimeToLocalFileTime(&utc, &local);
  LocalFileTimeToFileTime(&local, &again);
  EXPECT_EQ(CompareFileTime(&utc, &again), 0);
}

TEST_F(ClockTest, TimeZoneInformationDerivedFromTheZone) {
  struct Case {
    const char* zone;
    // Bias is UTC minus local time in minutes, so Berlin has -60, and -60 more in summer. The day
    // is a week of the month, with 5 for the last. Hours are local time before the switch, hence 2
    // and 3 for Berlin.
    LONG bias, daylightBias;
    WORD dstMonth, dstDay, dstHour, stdMonth, stdDay, stdHour;
  };
  const Case cases[] = {
      {"Europe/Berlin", -60, -60, 3, 5, 2, 10, 5, 3},
      {"America/New_York", 300, -60, 3, 2, 2, 11, 1, 2},
      {"Asia/Tokyo", -540, 0, 0, 0, 0, 0, 0, 0},
  };
  win32::SetVirtualTime(1718000000);  // June 2024
  for (const auto& c : cases) {
    ASSERT_TRUE(win32::SetTimeZone(c.zone));
    TIME_ZONE_INFORMATION tzi;
    DWORD id = GetTimeZoneInformation(&tzi);
    EXPECT_EQ(id, c.dstMonth ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_UNKNOWN) << c.zone;
    EXPECT_EQ(tzi.Bias, c.bias) << c.zone;
    EXPECT_EQ(tzi.StandardBias, 0) << c.zone;
    EXPECT_EQ(tzi.DaylightBias, c.daylightBias) << c.zone;
    EXPECT_EQ(tzi.DaylightDate.wMonth, c.dstMonth) << c.zone;
    EXPECT_EQ(tzi.DaylightDate.wDay, c.dstDay) << c.zone;
    EXPECT_EQ(tzi.DaylightDate.wHour, c.dstHour) << c.zone;
    EXPECT_EQ(tzi.StandardDate.wMonth, c.stdMonth) << c.zone;
    EXPECT_EQ(tzi.StandardDate.wDay, c.stdDay) << c.zone;
    EXPECT_EQ(tzi.StandardDate.wHour, c.stdHour) << c.zone;
    if (c.dstMonth) {
      EXPECT_EQ(tzi.DaylightDate.wDayOfWeek, 0) << c.zone;
      // The derived rules give the same local time as the zone itself.
      SYSTEMTIME utcs[] = {{2024, 1, 0, 15, 12, 0, 0, 0}, {2024, 7, 0, 15, 12, 0, 0, 0}};
      // Noon UTC in January and July covers both halves of the year: 13 and 14 o'clock in Berlin,
      // 7 and 8 in New York.
      for (const auto& u : utcs) {
        SYSTEMTIME byRule, byZone;
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tzi, &u, &byRule));
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &u, &byZone));
        EXPECT_EQ(byRule.wHour, byZone.wHour) << c.zone << " month " << u.wMonth;
      }
    }
  }
}

}  // namespace
