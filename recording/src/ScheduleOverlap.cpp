// The schedule editor's conflict test.
#include "recording/ScheduleItem.h"
#include "recording/ScheduleTime.h"

namespace {

constexpr int kDay = 86400;
// In seconds, for comparing full dates and times.
constexpr time_t kDateTolerance = 60;
// In seconds, the smallest gap between two windows on the 24-hour circle.
constexpr int kWindowTolerance = 3;

// C++ keeps the sign of the dividend in %, so the sum is made positive first. From 23:30 to 00:30
// is 1800 - 84600 = -82800, which becomes 3600.
int Mod(long long v, int m) { return static_cast<int>(((v % m) + m) % m); }

// Whether two daily windows come within the tolerance of each other. Both are
// arcs on the 24-hour circle, so windows past midnight compare correctly.
bool WindowsMeet(CTime b, CTime e, CTime s, CTime x) {
  int a = LocalTimeOfDay(b), la = Mod(LocalTimeOfDay(e) - a, kDay);
  int c = LocalTimeOfDay(s), lc = Mod(LocalTimeOfDay(x) - c, kDay);
  int gap = Mod(static_cast<long long>(c) - a - la, kDay);  // from the new window's end to the other's start
  // The windows stay apart only if both gaps on the circle, after the new window and before it,
  // are at least the tolerance. After a window of 20:00 to 21:00, one starting at 21:00:00 meets
  // it, while one from 21:00:03 to 22:00 does not.
  return !(gap >= kWindowTolerance && la + gap + lc + kWindowTolerance <= kDay);
}

bool HasDay(int mask, CTime t) { return (mask >> LocalWeekday(t)) & 1; }

bool Conflicts(const CScheduleItem& o, int mode, CTime b, CTime e, int mask) {
  CTime s = o.GetStartTime(), x = o.GetEndTime();
  // Times of day that stay apart cannot clash on any date, so the date tests below run only for
  // windows that meet.
  if (!WindowsMeet(b, e, s, x)) return false;
  const int om = o.RecordMode();
  if (om < 0 || om > 2) return false;
  const bool endless = o.LoopRange() == CScheduleItem::kNoEnd;
  // End of the other item's last occurrence. A counted item moves it on by one day or one week per
  // repetition left; with an end date it stays EndTime.
  CTime last = x;
  if (o.LoopRange() == CScheduleItem::kCount) {
    if (om == CScheduleItem::kDaily) last = AddLocalDays(x, o.LoopTimes());
    if (om == CScheduleItem::kWeekly) last = AddLocalDays(x, 7LL * o.LoopTimes());
  }
  // The last date may fall on a day outside the mask: with only Monday set, a Wednesday end steps
  // back two days.
  CTime lastBack = om == CScheduleItem::kWeekly ? GetPrevWeekdayTime(last, o.Weekly()) : last;
  auto secs = [](CTime p, CTime q) { return (p - q).GetTotalSeconds(); };

  switch (mode) {
    case CScheduleItem::kOnce:
      if (om == CScheduleItem::kOnce) return secs(b, x) <= kDateTolerance && secs(s, e) <= kDateTolerance;
      if (om == CScheduleItem::kWeekly && !HasDay(o.Weekly(), b)) return false;
      // An endless item has no last occurrence, so only its start is compared with the new end.
      if (endless) return secs(s, e) < kDateTolerance;
      return secs(b, last) <= kDateTolerance && secs(s, e) <= kDateTolerance;
    case CScheduleItem::kDaily:
      if (om == CScheduleItem::kOnce) return secs(b, x) <= kDateTolerance && secs(s, e) <= kDateTolerance;
      if (endless) return secs(s, e) < kDateTolerance;
      return secs(b, lastBack) <= kDateTolerance && secs(s, e) <= kDateTolerance;
    case CScheduleItem::kWeekly: {
      if (om == CScheduleItem::kOnce)
        return secs(b, x) <= kDateTolerance && secs(s, e) <= kDateTolerance && HasDay(mask, s);
      if (om == CScheduleItem::kWeekly && (o.Weekly() & mask) == 0) return false;
      // The new item's end is likewise pulled back to a day it really records on.
      CTime eBack = GetPrevWeekdayTime(e, mask);
      if (endless) return secs(s, eBack) < kDateTolerance;
      return secs(b, lastBack) <= kDateTolerance && secs(s, eBack) <= kDateTolerance;
    }
    default:
      return false;
  }
}

}  // namespace

int CheckNoOverlap(const CScheduleList* list, const CScheduleItem* editing, int mode, CTime begin, CTime end,
                   int mask) {
  if (!list || begin > end) return 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    const CScheduleItem* other = list->GetAt(i);
    // The item being edited is skipped, or its own stored times would block saving it.
    if (!other || other == editing) continue;
    if (Conflicts(*other, mode, begin, end, mask)) return 0;
  }
  return 1;
}
