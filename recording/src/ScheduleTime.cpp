#include "recording/ScheduleTime.h"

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

BOOL AdvanceScheduleItem(CScheduleItem& item, CTime now) {
  // Every later start is counted in calendar days from this one, so the time
  // of day survives a daylight-saving change, even one that skips it once.
  const CTime origin = item.GetStartTime();
  if (origin >= now) return TRUE;
  switch (item.RecordMode()) {
    case CScheduleItem::kOnce:
      return FALSE;
    case CScheduleItem::kDaily: {
      long long days = (now - origin).GetTotalSeconds() / kDay;
      days = days > 1 ? days - 1 : 0;
      CTime start = AddLocalDays(origin, days);
      while (start < now) start = AddLocalDays(origin, ++days);
      if (item.LoopRange() == CScheduleItem::kCount && CountDown(item)) return FALSE;
      if (item.LoopRange() == CScheduleItem::kUntilDate && item.GetEndTime() < start) return FALSE;
      item.SetStartTime(start);
      return TRUE;
    }
    case CScheduleItem::kWeekly: {
      const int mask = item.Weekly() & 0x7F;
      if (mask == 0) return FALSE;  // a mask without days never comes round
      const int w0 = LocalWeekday(origin);
      CTime start = origin;
      long long days = 0;
      while (start < now) {
        long long next = days + 1;
        while (!((mask >> ((w0 + next) % 7)) & 1)) ++next;
        if (item.LoopRange() == CScheduleItem::kCount) {
          // One week is used up each time the walk reaches or passes the series' first weekday.
          // Taken modulo 7, so a damaged StartWeekDay still counts once a week.
          long long w = ((w0 + days + 1 - item.StartWeekDay()) % 7 + 7) % 7;
          if (w + (next - days) >= 7 && CountDown(item)) return FALSE;
        }
        CTime nextStart = AddLocalDays(origin, next);
        if (item.LoopRange() == CScheduleItem::kUntilDate && item.GetEndTime() < nextStart) return FALSE;
        start = nextStart;
        days = next;
      }
      item.SetStartTime(start);
      return TRUE;
    }
    default:
      return TRUE;
  }
}
