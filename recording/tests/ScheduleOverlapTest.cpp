/*
 * Runs CheckNoOverlap on pairs of one new recording and one stored item and compares the answer
 * with a table: 1 when the new one may be stored, 0 when the two collide. Each row builds the
 * stored item with Make, puts it alone into a fresh list and passes the new item as plain mode,
 * times and weekday mask. A second test covers the list itself: the item being edited, a null
 * list, a reversed window and a second entry. All times are local times in one fixed zone, so the
 * fixture must set the zone before a CTime is built.
 */
#include <gtest/gtest.h>

#include <climits>

#include "recording/ScheduleItem.h"
#include "recording/ScheduleTime.h"
#include "win32/clock.h"

namespace {

// CTime turns local fields into an absolute time through the current zone, so the zone is pinned
// for the test and set again afterwards, which keeps Berlin from leaking into later tests.
class ScheduleOverlapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(win32::SetTimeZone("Europe/Berlin")); }
  void TearDown() override { win32::SetTimeZone(""); }
};

// June 2024: Monday the 3rd, 10th, 17th and 24th.
CTime J(int day, int h, int mi, int s = 0) { return CTime(2024, 6, day, h, mi, s); }

// One bit per weekday, so days combine with a bitwise or: MON | WED is 10. Days that no row uses
// have no name here.
enum { SUN = 1, MON = 2, TUE = 4, WED = 8, SAT = 64 };

// The stored item, in the order in which the rows brace-initialise it. Mode is 0 once, 1 daily, 2
// weekly; range is 0 endless, 1 counted by times, 2 until the date in end.
struct Other {
  int mode, weekly, range, times;
  CTime start, end;
};

struct Case {
  const char* what;
  int mode;
  CTime begin, end;
  int mask;
  Other other;
  int result;  // 1 may be stored, 0 conflict
};

// Builds the item on the heap. The tests hand the pointer to CScheduleList::Add and do not delete
// it themselves.
CScheduleItem* Make(const Other& o) {
  auto* item = new CScheduleItem;
  item->RecordMode(o.mode);
  item->Weekly(o.weekly);
  item->LoopRange(o.range);
  item->LoopTimes(o.times);
  item->SetStartTime(o.start);
  item->SetEndTime(o.end);
  return item;
}

TEST_F(ScheduleOverlapTest, RowsAndTolerances) {
  const CTime b = J(10, 20, 0), e = J(10, 21, 0);  // a new once item, Monday 20:00-21:00
  // For a repeating item begin and end carry two things: the first and last date, and the clock
  // window of each day. This one records 20:00-21:00 from the 10th to the 14th, which is why a
  // daily 06:00-07:00 item does not collide.
  const CTime db = J(10, 20, 0), de = J(14, 21, 0);  // a new daily item until Friday
  // The 28th is a Friday, so the last real occurrence is Wednesday the 26th. A daily item starting
  // on the 26th therefore collides, while one starting on the 27th does not.
  const CTime wb = J(10, 20, 0), we = J(28, 21, 0);  // a new weekly item, Mondays and Wednesdays
  // A weekly count is the number of weeks after the start: from Monday the 3rd, a count of 1
  // reaches the 10th and collides, a count of 0 does not. A weekly item with an end date is moved
  // back to its last matching day: Wednesdays until the 16th end on the 12th, inside 10-14, but
  // Saturdays until the 11th end on the 8th, before it. The INT_MAX and INT_MIN rows need a result
  // that does not depend on overflowing date arithmetic.
  const Case cases[] = {
      {"once/once touching", 0, b, e, 0, {0, 0, 2, 0, J(10, 21, 0), J(10, 22, 0)}, 0},
      {"once/once 2 s apart", 0, b, e, 0, {0, 0, 2, 0, J(10, 21, 0, 2), J(10, 22, 0)}, 0},
      {"once/once 3 s apart", 0, b, e, 0, {0, 0, 2, 0, J(10, 21, 0, 3), J(10, 22, 0)}, 1},
      {"once/once ending 1 s before", 0, b, e, 0, {0, 0, 2, 0, J(10, 18, 0), J(10, 19, 59, 59)}, 0},
      {"once/once next day", 0, b, e, 0, {0, 0, 2, 0, J(11, 20, 0), J(11, 21, 0)}, 1},
      {"once/once across midnight", 0, J(10, 23, 30), J(11, 0, 30), 0, {0, 0, 2, 0, J(11, 0, 0), J(11, 1, 0)}, 0},
      {"once/once 60 s after, window over midnight", 0, b, e, 0, {0, 0, 2, 0, J(10, 21, 1), J(11, 20, 30)}, 0},
      {"once/daily endless today", 0, b, e, 0, {1, 0, 0, 0, J(10, 20, 30), J(10, 21, 30)}, 0},
      {"once/daily endless from tomorrow", 0, b, e, 0, {1, 0, 0, 0, J(11, 20, 30), J(11, 21, 30)}, 1},
      {"once/daily endless 60 s after", 0, b, e, 0, {1, 0, 0, 0, J(10, 21, 1), J(11, 20, 30)}, 1},
      {"once/daily counted, still running", 0, b, e, 0, {1, 0, 1, 10, J(3, 20, 30), J(3, 21, 30)}, 0},
      {"once/daily counted, over", 0, b, e, 0, {1, 0, 1, 2, J(3, 20, 30), J(3, 21, 30)}, 1},
      {"once/daily until after", 0, b, e, 0, {1, 0, 2, 0, J(3, 20, 30), J(14, 21, 30)}, 0},
      {"once/daily until before", 0, b, e, 0, {1, 0, 2, 0, J(3, 20, 30), J(7, 21, 30)}, 1},
      {"once/weekly endless on the day", 0, b, e, 0, {2, MON, 0, 0, J(3, 20, 30), J(3, 21, 30)}, 0},
      {"once/weekly endless other day", 0, b, e, 0, {2, TUE, 0, 0, J(4, 20, 30), J(4, 21, 30)}, 1},
      {"once/weekly counted a week on", 0, b, e, 0, {2, MON, 1, 1, J(3, 20, 30), J(3, 21, 30)}, 0},
      {"once/weekly counted, none left", 0, b, e, 0, {2, MON, 1, 0, J(3, 20, 30), J(3, 21, 30)}, 1},
      {"once/weekly until, other day", 0, b, e, 0, {2, TUE, 2, 0, J(4, 20, 30), J(25, 21, 30)}, 1},
      {"daily/once inside", 1, db, de, 0, {0, 0, 2, 0, J(12, 20, 30), J(12, 21, 30)}, 0},
      {"daily/once after the end", 1, db, de, 0, {0, 0, 2, 0, J(15, 20, 30), J(15, 21, 30)}, 1},
      {"daily/daily endless", 1, db, de, 0, {1, 0, 0, 0, J(9, 20, 30), J(9, 21, 30)}, 0},
      {"daily/weekly endless after the end", 1, db, de, 0, {2, SUN, 0, 0, J(16, 20, 30), J(16, 21, 30)}, 1},
      {"daily/weekly until, moved back into range", 1, db, de, 0, {2, WED, 2, 0, J(5, 20, 30), J(16, 21, 30)}, 0},
      {"daily/weekly until, moved back out of range", 1, db, de, 0, {2, SAT, 2, 0, J(1, 20, 30), J(11, 21, 30)}, 1},
      {"daily/daily counted, over", 1, db, de, 0, {1, 0, 1, 1, J(3, 20, 30), J(3, 21, 30)}, 1},
      {"weekly/once on a day of the mask", 2, wb, we, MON | WED, {0, 0, 2, 0, J(12, 20, 30), J(12, 21, 30)}, 0},
      {"weekly/once on another day", 2, wb, we, MON | WED, {0, 0, 2, 0, J(11, 20, 30), J(11, 21, 30)}, 1},
      {"weekly/weekly no common day", 2, wb, we, MON | WED, {2, TUE, 0, 0, J(4, 20, 0), J(4, 21, 0)}, 1},
      {"weekly/daily endless", 2, wb, we, MON | WED, {1, 0, 0, 0, J(26, 20, 30), J(26, 21, 30)}, 0},
      {"weekly/daily endless after the last day", 2, wb, we, MON | WED, {1, 0, 0, 0, J(27, 20, 30), J(27, 21, 30)}, 1},
      {"weekly/weekly sharing, until inside", 2, wb, we, MON | WED, {2, WED | SAT, 2, 0, J(5, 20, 30), J(16, 21, 30)}, 0},
      {"weekly/weekly sharing, until before", 2, wb, we, MON | WED, {2, WED, 2, 0, J(5, 20, 30), J(5, 21, 30)}, 1},
      {"weekly/daily counted", 2, wb, we, MON | WED, {1, 0, 1, 9, J(3, 20, 30), J(3, 21, 30)}, 0},
      {"daily windows apart", 1, db, de, 0, {1, 0, 0, 0, J(9, 6, 0), J(9, 7, 0)}, 1},
      {"once/weekly with a damaged huge count", 0, b, e, 0, {2, MON, 1, INT_MAX, J(3, 20, 30), J(3, 21, 30)}, 0},
      {"once/daily with a damaged negative count", 0, b, e, 0, {1, 0, 1, INT_MIN, J(3, 20, 30), J(3, 21, 30)}, 1},
      {"other of an unknown mode", 0, b, e, 0, {5, 0, 0, 0, J(10, 20, 0), J(10, 21, 0)}, 1},
  };
  for (const Case& c : cases) {
    // A new list per row keeps an earlier row's item from causing the conflict.
    CScheduleList list;
    list.Add(Make(c.other));
    EXPECT_EQ(CheckNoOverlap(&list, nullptr, c.mode, c.begin, c.end, c.mask), c.result) << c.what;
  }
}

TEST_F(ScheduleOverlapTest, EditedItemListAndOrder) {
  CScheduleList list;
  // The raw pointer is kept because CheckNoOverlap recognises the edited item by it.
  CScheduleItem* self = Make({0, 0, 2, 0, J(10, 20, 0), J(10, 21, 0)});
  list.Add(self);
  // An item does not collide with itself while it is edited; the same times without the pointer do
  // collide, as the next line shows.
  EXPECT_EQ(CheckNoOverlap(&list, self, 0, J(10, 20, 0), J(10, 21, 0), 0), 1);
  EXPECT_EQ(CheckNoOverlap(&list, nullptr, 0, J(10, 20, 0), J(10, 21, 0), 0), 0);
  // No list gives 0, so the caller is refused rather than told that the time is free.
  EXPECT_EQ(CheckNoOverlap(nullptr, nullptr, 0, J(10, 20, 0), J(10, 21, 0), 0), 0);
  // A window that ends before it begins is refused even though the only listed item is left out.
  EXPECT_EQ(CheckNoOverlap(&list, self, 0, J(10, 21, 0), J(10, 20, 0), 0), 0);
  list.Add(Make({0, 0, 2, 0, J(11, 6, 0), J(11, 7, 0)}));
  // Leaving out the edited item must not end the search: the second entry, 06:00-07:00, still
  // collides with 06:30.
  EXPECT_EQ(CheckNoOverlap(&list, self, 0, J(11, 6, 30), J(11, 8, 0), 0), 0);
}

}  // namespace
