// The schedule walk on the main tick: items start on their second, also when
// the interface thread was blocked over it, move on to their next occurrence
// or go, and the user hears of each occurrence that was not recorded.
#include <gtest/gtest.h>

#include "ScheduleFrame.h"
#include "recording/ScheduleTime.h"

namespace apptest {
namespace {

using Calls = std::vector<std::string>;

// Steps the virtual clock through the start times of schedule items and checks three results: the
// recordings begun, the item's next start or removal, and the notices shown. Each test opens a
// frame at a chosen local time, adds items and lets RunTo tick the schedule. Tuning the frame to
// the channel beforehand makes a recording begin on the tick itself, so its stamp shows when the
// walk acted. Weekdays are single bits, so that a weekly item can combine several.
enum { SUN = 1, MON = 2, TUE = 4, WED = 8, THU = 16, FRI = 32, SAT = 64 };

class ScheduleWalkTest : public ScheduleTest {
 protected:
  // Frame steps of the recording start only.
  Calls Starts() const { return devices_->CallsOf("frame.BeginRecording"); }
  // Shows the weekday and date too, since a daily item moves on to the same time of day. The
  // pointer is read, so for an item that has left the list the caller must pass null.
  std::string StartOf(const CScheduleItem* item) const {
    return item ? std::string(item->GetStartTime().Format("%a %d %H:%M")) : std::string("gone");
  }
};

// Monday 2024-05-06 20:00 local, once the zone is set.
CTime At() { return Local(2024, 5, 6, 20, 0); }

TEST_F(ScheduleWalkTest, ItemsStartOnTimeOrLateAndMoveOnToTheirNextOccurrence) {
  // Late starts follow from openBefore and stepMs: opened 12 s early with 5 s steps, the clock
  // goes 19:59:48, :53, :58 and then 20:00:03, the first tick after the start. With 30 s and 90 s
  // steps it lands on 20:01:00, and 29 of the 30 minutes are left.
  struct Case {
    const char* what;
    int mode, weekly, loopRange, loopTimes;
    // For a daily or weekly item the time of day ends the recording, while with kUntilDate the
    // date ends the repetition. An end on Friday the 10th at 20:45 still stops Monday's recording
    // at 20:45 that Monday, but rules out Monday the 13th.
    CTime end;        // the item's EndTime
    int openBefore;   // seconds the frame runs before the start
    DWORD stepMs;     // the clock's steps: above 1000 the interface thread was blocked
    // An end earlier in the day than the start belongs to the next day: 20:00 to 00:30 is 270
    // minutes, stopping on the 07th.
    Calls starts;     // recording starts (program, minutes, stop) @ when
    std::string next; // the item's next start, or "gone"
  } cases[] = {
      {"once, on time", CScheduleItem::kOnce, 0, 0, 0, Local(2024, 5, 6, 20, 30), 10, 1000,
       {"frame.BeginRecording(7,30,06 20:30:00)@06 20:00:00"}, "gone"},
      {"once, blocked over its start", CScheduleItem::kOnce, 0, 0, 0, Local(2024, 5, 6, 20, 30), 12, 5000,
       {"frame.BeginRecording(7,30,06 20:30:00)@06 20:00:03"}, "gone"},
      {"once, blocked a minute", CScheduleItem::kOnce, 0, 0, 0, Local(2024, 5, 6, 20, 30), 30, 90000,
       {"frame.BeginRecording(7,29,06 20:30:00)@06 20:01:00"}, "gone"},
      {"daily", CScheduleItem::kDaily, 0, 0, 0, Local(2024, 5, 6, 21, 0), 5, 1000,
       {"frame.BeginRecording(7,60,06 21:00:00)@06 20:00:00"}, "Tue 07 20:00"},
      {"daily, blocked over its start", CScheduleItem::kDaily, 0, 0, 0, Local(2024, 5, 6, 21, 0), 12, 5000,
       {"frame.BeginRecording(7,60,06 21:00:00)@06 20:00:03"}, "Tue 07 20:00"},
      {"daily, one repetition left", CScheduleItem::kDaily, 0, CScheduleItem::kCount, 1, Local(2024, 5, 6, 21, 0), 5,
       1000, {"frame.BeginRecording(7,60,06 21:00:00)@06 20:00:00"}, "gone"},
      {"daily, two repetitions left", CScheduleItem::kDaily, 0, CScheduleItem::kCount, 2, Local(2024, 5, 6, 21, 0), 5,
       1000, {"frame.BeginRecording(7,60,06 21:00:00)@06 20:00:00"}, "Tue 07 20:00"},
      {"daily, until a date passed", CScheduleItem::kDaily, 0, CScheduleItem::kUntilDate, 0, Local(2024, 5, 6, 21, 0),
       5, 1000, {"frame.BeginRecording(7,60,06 21:00:00)@06 20:00:00"}, "gone"},
      {"daily past midnight", CScheduleItem::kDaily, 0, 0, 0, Local(2024, 5, 6, 0, 30), 5, 1000,
       {"frame.BeginRecording(7,270,07 00:30:00)@06 20:00:00"}, "Tue 07 20:00"},
      {"weekly Monday and Wednesday", CScheduleItem::kWeekly, MON | WED, 0, 0, Local(2024, 5, 6, 20, 45), 5, 1000,
       {"frame.BeginRecording(7,45,06 20:45:00)@06 20:00:00"}, "Wed 08 20:00"},
      {"weekly, blocked over its start", CScheduleItem::kWeekly, MON, 0, 0, Local(2024, 5, 6, 20, 45), 12, 5000,
       {"frame.BeginRecording(7,45,06 20:45:00)@06 20:00:03"}, "Mon 13 20:00"},
      {"weekly, until a date before the next", CScheduleItem::kWeekly, MON, CScheduleItem::kUntilDate, 0,
       Local(2024, 5, 10, 20, 45), 5, 1000, {"frame.BeginRecording(7,45,06 20:45:00)@06 20:00:00"}, "gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(CTime(At().GetTime() - c.openBefore)));
    const ProgramNode* channel = AddFavorite(7, "Seven");
    frame_->m_currentProgram = *channel;  // already tuned: the recording starts on the tick itself
    CScheduleItem* item = AddItem(channel, c.mode, At(), c.end, c.weekly, c.loopRange, c.loopTimes);
    // Goes 100 s past the start so that a second start of the same occurrence would show up in the
    // list.
    RunTo(CTime(At().GetTime() + 100), c.stepMs);
    EXPECT_EQ(Starts(), c.starts);
    EXPECT_EQ(frame_->m_nRecSetTime, 10);
    // The item is the only one in the list, so a count of zero means it was removed and its
    // pointer must not be read.
    EXPECT_EQ(StartOf(frame_->m_scheduleList.GetCount() ? item : nullptr), c.next);
    Close();
  }
}

// Only the times of day count, for one-time items too: 23:30 to 00:30 gives 60 whether the end
// carries the same date, the next or an earlier one. Seconds that fill no whole minute are
// dropped, so 59:59 gives 59, and equal times give 0 rather than a full day.
TEST_F(ScheduleWalkTest, LengthIsTheMinutesOfTheSpanAroundMidnight) {
  CScheduleItem item;
  struct Case {
    int mode;
    CTime start, end;
    int minutes;
  } cases[] = {
      {CScheduleItem::kOnce, Local(2024, 5, 6, 23, 30), Local(2024, 5, 6, 0, 30), 60},
      {CScheduleItem::kOnce, Local(2024, 5, 6, 23, 30), Local(2024, 5, 7, 0, 30), 60},
      {CScheduleItem::kOnce, Local(2024, 5, 6, 20, 0, 0), Local(2024, 5, 6, 20, 59, 59), 59},
      {CScheduleItem::kOnce, Local(2024, 5, 6, 20, 0), Local(2024, 5, 6, 20, 0), 0},
      {CScheduleItem::kDaily, Local(2024, 5, 9, 23, 30), Local(2024, 5, 6, 0, 30), 60},
      // The start moved on past the autumn change; the end kept its first date.
      {CScheduleItem::kDaily, Local(2024, 10, 28, 20, 0), Local(2024, 10, 26, 20, 30), 30},
      {CScheduleItem::kWeekly, Local(2024, 4, 1, 2, 30), Local(2024, 3, 25, 3, 15), 45},
  };
  for (const Case& c : cases) {
    item.RecordMode(c.mode);
    item.SetStartTime(c.start);
    item.SetEndTime(c.end);
    EXPECT_EQ(ScheduleLengthMinutes(item), c.minutes) << c.start.Format("%H:%M") << "-" << c.end.Format("%d %H:%M");
  }
}

// The frame opens at 21:30, half an hour after both items ended, so there is nothing left to
// record. The one-time item goes and the daily one moves on.
TEST_F(ScheduleWalkTest, AnOccurrenceMissedWholeIsToldOnceAndTheItemMovesOn) {
  ASSERT_TRUE(Open(Local(2024, 5, 6, 21, 30)));
  const ProgramNode* channel = AddFavorite(7, "Seven");
  CScheduleItem* daily = AddItem(channel, CScheduleItem::kDaily, At(), Local(2024, 5, 6, 21, 0));
  AddItem(channel, CScheduleItem::kOnce, At(), Local(2024, 5, 6, 21, 0));
  // Ten seconds of ticks, so a notice repeated on each tick would make more than one box.
  RunTo(Local(2024, 5, 6, 21, 30, 10));
  EXPECT_TRUE(Starts().empty());
  // An ASSERT, because the next line reads the daily item, which has to be still in the list.
  ASSERT_EQ(frame_->m_scheduleList.GetCount(), 1);
  EXPECT_EQ(StartOf(daily), "Tue 07 20:00");
  ASSERT_EQ(notices_.size(), 1u) << "both in one box";
  EXPECT_EQ(notices_[0],
            "The scheduled recording of Seven at 2024-05-06 20:00 was not made: its time passed before it could start.\n"
            "The scheduled recording of Seven at 2024-05-06 20:00 was not made: its time passed before it could start.");
}

TEST_F(ScheduleWalkTest, AnItemOfDaysAgoStartsTheOccurrenceRunningNow) {
  // The program did not run for two days: those occurrences are told, today's starts late.
  ASSERT_TRUE(Open(Local(2024, 5, 8, 20, 10)));
  const ProgramNode* channel = AddFavorite(7, "Seven");
  frame_->m_currentProgram = *channel;
  CScheduleItem* daily = AddItem(channel, CScheduleItem::kDaily, At(), Local(2024, 5, 6, 21, 0));
  RunTo(Local(2024, 5, 8, 20, 10, 5));
  // Opened at 20:10:00, the first tick comes a second later. 49 minutes 59 seconds remain until
  // 21:00 and are passed on as 50, so the broken minute is not lost.
  EXPECT_EQ(Starts(), Calls{"frame.BeginRecording(7,50,08 21:00:00)@08 20:10:01"});
  EXPECT_EQ(StartOf(daily), "Thu 09 20:00");
  // The occurrences of the 6th and the 7th are both over, yet they share one box; the text is
  // searched for the earlier one.
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find("2024-05-06 20:00"), std::string::npos) << notices_[0];
}

// A failed occurrence is used up like a recorded one: the one-time item leaves the list and
// exactly one notice appears, though the ticks go on for 30 s.
TEST_F(ScheduleWalkTest, OccurrencesThatCannotRecordAreToldAndNotRetried) {
  struct Case {
    const char* what;
    int chosen;      // FindDeviceForType's answer
    int state;       // the chosen device's state
    bool scan;       // an analog scan runs
    bool known;      // the channel is in the favourites
    const char* notice;
  } cases[] = {
      {"no receiver", -1, 1, false, true,
       "The scheduled recording of Seven at 2024-05-06 20:00 was not made: no receiver can receive the channel."},
      {"receiver records", 0, 4, false, true,
       "The scheduled recording of Seven at 2024-05-06 20:00 was not made: the receiver was recording or in time shift."},
      {"receiver in time shift", 0, 7, false, true,
       "The scheduled recording of Seven at 2024-05-06 20:00 was not made: the receiver was recording or in time shift."},
      {"scan runs", 0, 1, true, true,
       "The scheduled recording of Seven at 2024-05-06 20:00 was not made: a channel scan was running."},
      {"channel in no list", 0, 1, false, false, "Channel Seven is in no list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(CTime(At().GetTime() - 2)));
    const ProgramNode* channel = AddFavorite(c.known ? 7 : 8, c.known ? "Seven" : "Eight");
    CScheduleItem* item = AddItem(channel, CScheduleItem::kOnce, At(), Local(2024, 5, 6, 21, 0));
    // The item was made from channel 8, the only favourite; renamed, it matches no channel in the
    // list. This notice names the channel but no time.
    if (!c.known) item->ChannelName("Seven");
    devices_->findDevice = c.chosen;
    // State 4 is recording and 7 time shift; both must be left undisturbed. In the first case no
    // receiver is chosen at all, so the state plays no part.
    devices_->states[0] = c.state;
    frame_->m_bAnalogScanRunning = c.scan;
    RunTo(CTime(At().GetTime() + 30));
    EXPECT_TRUE(Starts().empty());
    EXPECT_TRUE(devices_->CallsOf("frame.PlayChannel").empty());
    EXPECT_EQ(frame_->m_scheduleList.GetCount(), 0);
    EXPECT_EQ(notices_, std::vector<std::string>{c.notice});
    Close();
  }
}

// One start is made per tick. The item added last goes first, at 20:00:00; the other is neither
// refused nor dropped while it waits and follows at 20:00:01.
TEST_F(ScheduleWalkTest, TwoItemsAtOneTimeStartOnTwoReceivers) {
  ASSERT_TRUE(Open(CTime(At().GetTime() - 2)));
  const ProgramNode* seven = AddFavorite(7, "Seven");
  frame_->m_currentProgram = *seven;
  AddItem(seven, CScheduleItem::kOnce, At(), Local(2024, 5, 6, 21, 0));
  AddItem(seven, CScheduleItem::kOnce, At(), Local(2024, 5, 6, 20, 30));
  devices_->findDevice = 0;
  // Stops right on the start second, because findDevice is a fixed answer and has to be changed
  // between the two starts.
  RunTo(CTime(At().GetTime()));
  devices_->findDevice = 1;  // the first records on 0: the second takes the next receiver
  devices_->states[1] = 1;
  RunTo(CTime(At().GetTime() + 3));
  EXPECT_EQ(Starts(), (Calls{"frame.BeginRecording(7,30,06 20:30:00)@06 20:00:00",
                             "frame.BeginRecording(7,60,06 21:00:00)@06 20:00:01"}));
  EXPECT_EQ(frame_->m_scheduleList.GetCount(), 0);
}

// The next start is found by local time and not by adding 24 hours. From 26 to 27 October 20:00 is
// 25 hours; a fixed day would give 19:00. In spring the start shifted to 03:30 applies to that one
// day: 24 hours on would be 03:30 again, but 1 April records at 02:30.
TEST_F(ScheduleWalkTest, DailyItemsKeepTheirLocalTimeAcrossDaylightChanges) {
  struct Case {
    const char* what;
    // The value of until lies one minute after the last expected start, so that start is still
    // reached and the one of the following day is not.
    CTime first, end, until;
    Calls starts;
  } cases[] = {
      // Spring: 02:00 -> 03:00 on Sunday 31 March. The skipped 02:30 records at 03:30 for its length.
      {"spring", Local(2024, 3, 30, 2, 30), Local(2024, 3, 30, 3, 15), Local(2024, 4, 1, 2, 31),
       {"frame.BeginRecording(7,45,30 03:15:00)@30 02:30:00", "frame.BeginRecording(7,45,31 04:15:00)@31 03:30:00",
        "frame.BeginRecording(7,45,01 03:15:00)@01 02:30:00"}},
      // Autumn: 03:00 -> 02:00 on Sunday 27 October; that day has 25 hours.
      {"autumn", Local(2024, 10, 26, 20, 0), Local(2024, 10, 26, 20, 30), Local(2024, 10, 28, 20, 1),
       {"frame.BeginRecording(7,30,26 20:30:00)@26 20:00:00", "frame.BeginRecording(7,30,27 20:30:00)@27 20:00:00",
        "frame.BeginRecording(7,30,28 20:30:00)@28 20:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(CTime(c.first.GetTime() - 2)));
    const ProgramNode* channel = AddFavorite(7, "Seven");
    frame_->m_currentProgram = *channel;
    AddItem(channel, CScheduleItem::kDaily, c.first, c.end);
    // Minute steps until a start comes near, then seconds.
    for (CTime next = c.first; CTime::GetCurrentTime() < c.until;) {
      // The larger of the two times keeps the target from lying behind the clock. In the first
      // round both are the time the frame was opened at.
      RunTo(CTime(std::max(next.GetTime() - 2, CTime::GetCurrentTime().GetTime())), 60000);
      // Runs two seconds past the start, so that the item has recorded and moved on before its
      // next start is read below.
      RunTo(CTime(next.GetTime() + 2));
      CScheduleItem* item = frame_->m_scheduleList.GetAt(0);
      if (!item) break;
      // Capped at until: after the last expected start the loop makes one more short round up to
      // that time and ends, instead of running on to the next day's recording.
      next = std::min(item->GetStartTime(), c.until);
    }
    EXPECT_EQ(Starts(), c.starts);
    Close();
  }
}

}  // namespace
}  // namespace apptest
