// Local-time arithmetic of schedules: weekdays, calendar days, the advance of
// an item whose start has passed, and the editor's conflict test.
#pragma once

#include "mfc/time.h"
#include "win32/types.h"

class CScheduleItem;
class CScheduleList;

CTime AddLocalDays(CTime t, long long days);  // The same local time of day, days calendar days later.
int LocalWeekday(CTime t);               // 0 Sunday .. 6 Saturday.
int LocalTimeOfDay(CTime t);             // Seconds since local midnight.
int LocalDaysBetween(CTime from, CTime to);  // Calendar days from from's date to to's date.

// The first time at or after t, on a day of mask (bit 0 Sunday), at t's local
// time of day; t itself when mask holds no day.
CTime GetNextWeekdayTime(CTime t, int mask);
// The same backwards: the last such time at or before t.
CTime GetPrevWeekdayTime(CTime t, int mask);

// The local time of day an item's start stands for: its StartClock when a
// skipped hour moved this start, else the start's own time of day.
int ScheduledClock(const CScheduleItem& item);

// Moves an item whose start lies before now to its first later occurrence not
// before now (daily: by calendar days, weekly: through the mask), counting
// LoopTimes down once. FALSE when the item is used up and must be removed.
BOOL AdvanceScheduleItem(CScheduleItem& item, CTime now);

// Whole minutes of (EndTime - StartTime) modulo a day: 23:30 to 00:30 is 60. A
// daily or weekly item takes the two times of day, as its start moves on by
// calendar days and its end keeps the first date.
int ScheduleLengthMinutes(const CScheduleItem& item);
// The end of the occurrence that starts at the item's start: a once item's
// EndTime; else the first local time of day of EndTime after the start (the
// wanted time of day a skipped hour moved counts). An end that is not after
// the start (a once item ending before it, a daily one in a skipped hour)
// becomes the start plus the length.
CTime ScheduleOccurrenceEnd(const CScheduleItem& item);

// 1 when a new item (mode, begin, end, weekday mask) may be stored beside the
// list's items other than editing; 0 on a conflict, without a list or when begin > end.
int CheckNoOverlap(const CScheduleList* list, const CScheduleItem* editing, int mode, CTime begin, CTime end,
                   int mask);
