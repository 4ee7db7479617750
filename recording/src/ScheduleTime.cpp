#include "recording/ScheduleTime.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "recording/ScheduleItem.h"

namespace {

constexpr int kDay = 86400;
// Far beyond any schedule; keeps the calendar arithmetic of damaged counts in range.
constexpr long long kMaxDays = 1 << 20;

std::tm LocalTm(CTime t) {
  std::tm tm{};
  t.GetLocalTm(&tm);
  return tm;
}

// Days since 1970-01-01 of a civil date.
long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

CTime AddLocalDays(CTime t, long long days) {
  if (days == 0) return t;
  std::tm tm = LocalTm(t);
  tm.tm_mday += static_cast<int>(days < -kMaxDays ? -kMaxDays : days > kMaxDays ? kMaxDays : days);
  tm.tm_isdst = -1;
  return CTime(std::mktime(&tm));
}

int LocalWeekday(CTime t) { return LocalTm(t).tm_wday; }

int LocalTimeOfDay(CTime t) {
  std::tm tm = LocalTm(t);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

int LocalDaysBetween(CTime from, CTime to) {
  std::tm a = LocalTm(from), b = LocalTm(to);
  return static_cast<int>(DaysFromCivil(b.tm_year + 1900, b.tm_mon + 1, b.tm_mday) -
                          DaysFromCivil(a.tm_year + 1900, a.tm_mon + 1, a.tm_mday));
}

CTime GetNextWeekdayTime(CTime t, int mask) {
  int w = LocalWeekday(t);
  for (int d = 0; d < 7; ++d)
    if (mask & (1 << ((w + d) % 7))) return AddLocalDays(t, d);
  return t;
}

CTime GetPrevWeekdayTime(CTime t, int mask) {
  int w = LocalWeekday(t);
  for (int d = 0; d < 7; ++d)
    if (mask & (1 << ((w - d + 7) % 7))) return AddLocalDays(t, -d);
  return t;
}

namespace {

// One repetition used; TRUE when none is left.
bool CountDown(CScheduleItem& item) {
  int left = item.LoopTimes();
  return item.LoopTimes(left > INT_MIN ? left - 1 : left) <= 0;
}

}  // namespace

namespace {

// days calendar days after t's date, at clock seconds past local midnight.
CTime AtLocalClock(CTime t, long long days, int clock) {
  std::tm tm = LocalTm(t);
  tm.tm_mday += static_cast<int>(days < -kMaxDays ? -kMaxDays : days > kMaxDays ? kMaxDays : days);
  tm.tm_hour = clock / 3600;
  tm.tm_min = clock / 60 % 60;
  tm.tm_sec = clock % 60;
  tm.tm_isdst = -1;
  return CTime(std::mktime(&tm));
}

// Stores the next start; keeps the wanted time of day when a skipped hour moved it.
void StoreNextStart(CScheduleItem& item, CTime start, int clock) {
  item.SetStartTime(start);
  if (LocalTimeOfDay(start) != clock) item.SetStartClock(clock);
}

}  // namespace

int ScheduledClock(const CScheduleItem& item) {
  const CTime start = item.GetStartTime();
  const int clock = item.StartClock();
  // Only a time of day that this very start stands for (moved by a skipped hour) counts.
  if (clock >= 0 && clock < kDay && AtLocalClock(start, 0, clock) == start) return clock;
  return LocalTimeOfDay(start);
}

BOOL AdvanceScheduleItem(CScheduleItem& item, CTime now) {
  // Later starts are built from the calendar date and the wanted time of day, so the
  // time of day survives daylight-saving changes, also one that skips it once.
  const CTime origin = item.GetStartTime();
  if (origin >= now) return TRUE;
  const int clock = ScheduledClock(item);
  // The first day after the old start whose occurrence is not before now.
  long long days = std::max(1, LocalDaysBetween(origin, now));
  while (AtLocalClock(origin, days, clock) < now && days < kMaxDays) ++days;
  switch (item.RecordMode()) {
    case CScheduleItem::kOnce:
      return FALSE;
    case CScheduleItem::kDaily: {
      CTime start = AtLocalClock(origin, days, clock);
      if (item.LoopRange() == CScheduleItem::kCount && CountDown(item)) return FALSE;
      if (item.LoopRange() == CScheduleItem::kUntilDate && item.GetEndTime() < start) return FALSE;
      StoreNextStart(item, start, clock);
      return TRUE;
    }
    case CScheduleItem::kWeekly: {
      const int mask = item.Weekly() & 0x7F;
      if (mask == 0) return FALSE;  // a mask without days never comes round
      const int w0 = LocalWeekday(origin);
      while (!((mask >> ((w0 + days) % 7)) & 1)) ++days;
      CTime start = AtLocalClock(origin, days, clock);
      if (item.LoopRange() == CScheduleItem::kCount) {
        // One repetition per advance, as for daily items, used up when the step reaches
        // the series' first weekday again (taken modulo 7 against a damaged StartWeekDay).
        long long w = ((w0 + 1 - item.StartWeekDay()) % 7 + 7) % 7;
        if (w + days >= 7 && CountDown(item)) return FALSE;
      }
      if (item.LoopRange() == CScheduleItem::kUntilDate && item.GetEndTime() < start) return FALSE;
      StoreNextStart(item, start, clock);
      return TRUE;
    }
    default:
      return TRUE;
  }
}

int ScheduleLengthMinutes(const CScheduleItem& item) {
  // A repeating item's start moves on while its end keeps its first date: across a
  // daylight-saving change only their times of day still give the length.
  const long long seconds =
      item.RecordMode() == CScheduleItem::kOnce
          ? static_cast<long long>(item.GetEndTime().GetTime()) - item.GetStartTime().GetTime()
          : static_cast<long long>(LocalTimeOfDay(item.GetEndTime())) - ScheduledClock(item);
  // Floor division, so that an end on the clock before the start wraps to the next day.
  long long minutes = seconds / 60 - (seconds % 60 < 0 ? 1 : 0);
  return static_cast<int>((minutes % 1440 + 1440) % 1440);
}

CTime ScheduleOccurrenceEnd(const CScheduleItem& item) {
  const CTime start = item.GetStartTime();
  CTime end = item.GetEndTime();
  if (item.RecordMode() != CScheduleItem::kOnce) {
    const int startClock = ScheduledClock(item);
    const int endClock = LocalTimeOfDay(end);
    end = AtLocalClock(start, endClock < startClock ? 1 : 0, endClock);
  }
  if (end <= start) end = CTime(start.GetTime() + static_cast<time_t>(ScheduleLengthMinutes(item)) * 60);
  return end;
}
