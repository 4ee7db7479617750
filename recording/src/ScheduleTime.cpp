#include "recording/ScheduleTime.h"

#include <ctime>

#include "recording/ScheduleItem.h"

namespace {

constexpr int kDay = 86400;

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

CTime AddLocalDays(CTime t, int days) {
  if (days == 0) return t;
  std::tm tm = LocalTm(t);
  tm.tm_mday += days;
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

BOOL AdvanceScheduleItem(CScheduleItem& item, CTime now) {
  CTime start = item.GetStartTime();
  if (start >= now) return TRUE;
  switch (item.RecordMode()) {
    case CScheduleItem::kOnce:
      return FALSE;
    case CScheduleItem::kDaily: {
      // Whole calendar days, so the time of day survives a daylight-saving change.
      time_t behind = (now - start).GetTotalSeconds() / kDay;
      if (behind > 1) start = AddLocalDays(start, static_cast<int>(behind - 1));
      while (start < now) start = AddLocalDays(start, 1);
      if (item.LoopRange() == CScheduleItem::kCount && item.LoopTimes(item.LoopTimes() - 1) <= 0) return FALSE;
      if (item.LoopRange() == CScheduleItem::kUntilDate && item.GetEndTime() < start) return FALSE;
      item.SetStartTime(start);
      return TRUE;
    }
    case CScheduleItem::kWeekly: {
      if ((item.Weekly() & 0x7F) == 0) return FALSE;  // a mask without days never comes round
      while (start < now) {
        CTime next = GetNextWeekdayTime(AddLocalDays(start, 1), item.Weekly());
        if (item.LoopRange() == CScheduleItem::kCount) {
          // One week is used up each time the walk reaches or passes the series' first weekday.
          int w = LocalWeekday(start) + 1 - item.StartWeekDay();
          if (w < 0) w += 7;
          if (w + LocalDaysBetween(start, next) >= 7 && item.LoopTimes(item.LoopTimes() - 1) <= 0) return FALSE;
        }
        if (item.LoopRange() == CScheduleItem::kUntilDate && item.GetEndTime() < next) return FALSE;
        start = next;
      }
      item.SetStartTime(start);
      return TRUE;
    }
    default:
      return TRUE;
  }
}
