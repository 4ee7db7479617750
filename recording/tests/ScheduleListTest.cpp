/*
 * Checks that the recording schedule survives saving and loading, how it treats empty, missing and
 * damaged files, and which items it accepts. Most tests save a list and then look at the raw text
 * or at a second list read from it. The raw text matters because key names, key order and number
 * forms make up the file format. Items are created with new and given to the list, and the tests
 * do not delete them.
 */
#include <gtest/gtest.h>

#include <string>

#include "recording/ScheduleItem.h"
#include "sarn/temp_home.h"
#include "win32/atomic_file.h"

namespace {

class ScheduleListTest : public sarn::test::HomeTest {};

// Uses values at the edges of their fields. The mask 0x41 has bits 0 and 6, Sunday and Saturday in
// the tm_wday numbering that the schedule arithmetic uses, and is written as 65. StartWeekDay
// counts from 1 for Sunday, so 7 is Saturday.
TEST_F(ScheduleListTest, RoundTripKeepsEveryField) {
  CScheduleList list;
  auto* a = new CScheduleItem;
  a->ChannelName("Das Erste HD");
  a->ProgramName("Tagesschau");
  a->SetStartTime(CTime(static_cast<time_t>(3000000000u)));  // past 2^31: a "%u" value
  a->SetEndTime(CTime(static_cast<time_t>(4294967295u)));
  a->RecordMode(2);
  a->Weekly(0x41);
  a->LoopRange(1);
  a->LoopTimes(-3);
  a->StartWeekDay(7);
  a->Frequency(-1);  // an unsigned field holding 0xFFFFFFFF
  a->SymbolRate(27500);
  a->Apid(0x1FFF);
  a->Polarization(-2);
  auto* b = new CScheduleItem;
  b->ChannelName("No channel");
  b->ProgramName(std::string(400, 'p').c_str());
  auto* c = new CScheduleItem;  // texts the profile reader would trim or unquote
  c->ChannelName(" Sky One ");
  c->ProgramName("\"Friends\"");
  ASSERT_EQ(list.Add(a), 1);
  ASSERT_EQ(list.Add(b), 1);
  ASSERT_EQ(list.Add(c), 1);
  ASSERT_EQ(list.LoadOrSave("C:\\Schedule.sch", TRUE), 1);

  CScheduleList back;
  ASSERT_EQ(back.LoadOrSave("C:\\Schedule.sch", FALSE), 1);
  ASSERT_EQ(back.GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    CScheduleItem* x = list.GetAt(i);
    CScheduleItem* y = back.GetAt(i);
    EXPECT_EQ(y->ChannelName(), x->ChannelName());
    EXPECT_EQ(y->ProgramName(), x->ProgramName());
    EXPECT_EQ(y->GetStartTime(), x->GetStartTime());
    EXPECT_EQ(y->GetEndTime(), x->GetEndTime());
    EXPECT_EQ(y->RecordMode(), x->RecordMode());
    EXPECT_EQ(y->Weekly(), x->Weekly());
    EXPECT_EQ(y->LoopRange(), x->LoopRange());
    EXPECT_EQ(y->LoopTimes(), x->LoopTimes());
    EXPECT_EQ(y->StartWeekDay(), x->StartWeekDay());
    EXPECT_EQ(y->Frequency(), x->Frequency());
    EXPECT_EQ(y->SymbolRate(), x->SymbolRate());
    EXPECT_EQ(y->Apid(), x->Apid());
    EXPECT_EQ(y->Polarization(), x->Polarization());
  }
  // Pins the key names, ProgarmName included, since a renamed key would no longer match schedules
  // already saved. Frequency -1 is written unsigned as 4294967295, while LoopTimes and
  // Polarization keep their minus sign.
  EXPECT_EQ(home_.Read("Schedule.sch").rfind(
                "[RECORD_NUM]\r\nNumber=3\r\n[Record_0]\r\nChannelName=Das Erste HD\r\nProgarmName=Tagesschau\r\n"
                "StartTime=3000000000\r\nEndTime=4294967295\r\nRecordMode=2\r\nWeekly=65\r\nLoopRange=1\r\n"
                "LoopTimes=-3\r\nStartWeekDay=7\r\nFrequency=4294967295\r\nSymbolRate=27500\r\nAPID=8191\r\n"
                "Polarization=-2\r\n[Record_1]\r\n",
                0),
            0u)
      << home_.Read("Schedule.sch");
}

// The wanted time of day of a start moved by a skipped hour is kept only while set.
TEST_F(ScheduleListTest, StartClockIsKeptOnlyWhileSet) {
  // 1711848600 is 01:30 UTC on 2024-03-31, which is 03:30 in Berlin on the day that skips 02:00 to
  // 03:00; 9000 seconds is the wanted 02:30. Both are saved as plain numbers, so no time zone has
  // to be set here.
  CScheduleList list;
  auto* moved = new CScheduleItem;
  moved->SetStartTime(CTime(static_cast<time_t>(1711848600)));
  moved->SetStartClock(9000);
  ASSERT_EQ(list.Add(moved), 1);
  ASSERT_EQ(list.Add(new CScheduleItem), 1);
  ASSERT_EQ(list.LoadOrSave("C:\\Schedule.sch", TRUE), 1);
  std::string text = home_.Read("Schedule.sch");
  EXPECT_NE(text.find("Polarization=0\r\nStartClock=9000\r\n[Record_1]"), std::string::npos) << text;
  // The search starts at the second record, whose clock was never set: the key is left out and
  // reads back as -1.
  EXPECT_EQ(text.find("StartClock", text.find("[Record_1]")), std::string::npos) << text;
  CScheduleList back;
  ASSERT_EQ(back.LoadOrSave("C:\\Schedule.sch", FALSE), 1);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetAt(0)->StartClock(), 9000);
  EXPECT_EQ(back.GetAt(1)->StartClock(), -1);
}

TEST_F(ScheduleListTest, EmptyMissingAndFailedFiles) {
  CScheduleList list;
  ASSERT_EQ(list.LoadOrSave("C:\\Schedule.sch", TRUE), 1);
  EXPECT_EQ(home_.Read("Schedule.sch"), "[RECORD_NUM]\r\nNumber=0\r\n");
  EXPECT_EQ(list.LoadOrSave("C:\\Schedule.sch", FALSE), 1);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.LoadOrSave("C:\\other.sch", FALSE), 1);
  EXPECT_EQ(list.LoadOrSave("", FALSE), 0);

  home_.Write("Schedule.sch", "[RECORD_NUM]\r\nNumber=-1\r\n");
  EXPECT_EQ(list.LoadOrSave("C:\\Schedule.sch", FALSE), 0);
  // The count decides how many items are made. Record_0 has no section and gets default values,
  // while Record_1 must still land at index 1.
  home_.Write("Schedule.sch", "[RECORD_NUM]\r\nNumber=2\r\n[Record_1]\r\nLoopTimes=4\r\n");
  ASSERT_EQ(list.LoadOrSave("C:\\Schedule.sch", FALSE), 1);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0)->LoopTimes(), 0);
  EXPECT_EQ(list.GetAt(0)->ChannelName(), "");
  EXPECT_EQ(list.GetAt(1)->LoopTimes(), 4);

  const std::string before = home_.Read("Schedule.sch");
  // This fixture does not clear the hook itself, so it is reset below. An ASSERT in between could
  // leave the test early and make later saves fail.
  win32::SetAtomicWriteHook([](const std::string&) { return false; });
  EXPECT_EQ(list.LoadOrSave("C:\\Schedule.sch", TRUE), 0);
  win32::SetAtomicWriteHook(nullptr);
  EXPECT_EQ(home_.Read("Schedule.sch"), before);
}

// Items are told apart by identity, not by their fields, unlike record files, which are matched by
// path. Removing an object that was never added must do nothing, above all to one on the stack.
TEST_F(ScheduleListTest, ListOwnsItsItems) {
  CScheduleList list;
  auto* a = new CScheduleItem;
  EXPECT_EQ(list.Add(a), 1);
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(nullptr), 0);
  EXPECT_EQ(list.Contains(a), 1);
  EXPECT_EQ(list.Contains(nullptr), 1);
  CScheduleItem same;  // equal fields, another object
  EXPECT_EQ(list.Contains(&same), 0);
  list.Remove(&same);
  EXPECT_EQ(list.GetCount(), 1);
  list.Remove(a);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetAt(0), nullptr);
}

}  // namespace
