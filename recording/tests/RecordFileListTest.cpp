#include "recording/RecordFileList.h"

#include <gtest/gtest.h>

#include <string>

#include "PsFixture.h"
#include "recording/ScheduleItem.h"
#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "files/IniFile.h"
#include "win32/atomic_file.h"
#include "win32/path.h"

namespace {

using sarn::test::ProgramStream;

class RecordFileListTest : public sarn::test::HomeTest {
 protected:
  // The hook is set through a free function and outlives the test object, so it is cleared here
  // even when a test ends early.
  void TearDown() override { win32::SetAtomicWriteHook(nullptr); }
  // Makes a heap entry meant to be handed to Add; the tests never delete it themselves. The length
  // is simply set, so the file need not exist.
  CRecordFile* Entry(const char* name, const char* path, int length = 0) {
    auto* e = new CRecordFile;
    e->FileName(name);
    e->FilePath(path);
    e->SetFileLength(length);
    return e;
  }
};

TEST_F(RecordFileListTest, RoundTripKeepsEveryField) {
  const std::string d(100, 'd');
  std::string longFolder = "Gallery\\" + d + "\\" + d + "\\" + d;
  home_.Write("Gallery/news.mpg", ProgramStream().Pack().Pes(0xE0, 0).Pes(0xC0, 0).Bytes());
  home_.Write("Gallery/" + d + "/" + d + "/" + d + "/radio.mpg", ProgramStream().Pack().Pes(0xC0, 0).Bytes());
  std::string longPath = "C:\\" + longFolder + "\\radio.mpg";

  CRecordFileList list;
  ASSERT_EQ(list.Add(Entry("news", "C:\\Gallery\\news.mpg", 3600)), 1);
  ASSERT_EQ(list.Add(Entry(longPath.c_str(), longPath.c_str(), 0x7FFFFFFF)), 1);
  ASSERT_EQ(list.Add(Entry("gone", "C:\\Gallery\\gone.mpg", -5)), 1);
  // This file does not exist, so opening it fails and the stored type stays empty. The other two
  // entries get no such call here, yet their types must be in the saved list.
  list.GetAt(2)->DetectFileType();
  ASSERT_EQ(list.LoadOrSave("C:\\Record.rcd", TRUE), 1);

  CRecordFileList back;
  ASSERT_EQ(back.LoadOrSave("C:\\Record.rcd", FALSE), 1);
  ASSERT_EQ(back.GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    CRecordFile* a = list.GetAt(i);
    CRecordFile* b = back.GetAt(i);
    EXPECT_EQ(b->GetFileName(), a->GetFileName());
    EXPECT_EQ(b->GetFilePath(), a->GetFilePath());
    // Called without a path, this gives the stored length, so the odd values -5 and 0x7FFFFFFF are
    // compared as stored and not measured from a file.
    EXPECT_EQ(b->GetPlayingTime(), a->GetPlayingTime());
    EXPECT_EQ(b->GetFileType(), a->GetFileType());
    EXPECT_EQ(b->GetStoredCreateTime(), a->GetStoredCreateTime());
  }
  EXPECT_EQ(back.GetAt(0)->GetFileType(), "TV");
  EXPECT_EQ(back.GetAt(1)->GetFileType(), "RADIO");
  EXPECT_EQ(back.GetAt(2)->GetFileType(), "");
  EXPECT_EQ(back.GetAt(0)->GetStoredCreateTime(), back.GetAt(0)->GetCreateTime());
  EXPECT_NE(back.GetAt(0)->GetStoredCreateTime().GetTime(), 0);
  EXPECT_EQ(back.GetAt(2)->GetStoredCreateTime().GetTime(), 0);
  // rfind with position 0 tests only whether the text starts this way. The prefix stops at
  // "CreateTime=" because the value depends on when the test wrote the file.
  EXPECT_EQ(home_.Read("Record.rcd").rfind("[FILE_NUM]\r\nNumber=3\r\n[File_0]\r\nFileName=news\r\n"
                                           "FilePath=C:\\Gallery\\news.mpg\r\nFileLength=3600\r\nFileType=TV\r\n"
                                           "CreateTime=",
                                           0),
            0u)
      << home_.Read("Record.rcd");
}

TEST_F(RecordFileListTest, TextsReadBackUnchanged) {
  // Values the profile reader would otherwise trim or unquote.
  const char* texts[] = {" Show", "Show ", "\tTab", "\"Quoted\"", "'Single'", "\"", "\"half", "a \"b\" c", "x"};
  CRecordFileList list;
  int i = 0;
  // Add refuses a path the list already has, so a running number keeps the paths apart. Since each
  // path starts with "C:\", only its end tests trimming; the name tests both ends.
  for (const char* t : texts) list.Add(Entry(t, (std::string("C:\\") + std::to_string(i++) + t).c_str()));
  ASSERT_EQ(list.LoadOrSave("C:\\play.rfl", TRUE), 1);
  CRecordFileList back;
  ASSERT_EQ(back.LoadOrSave("C:\\play.rfl", FALSE), 1);
  ASSERT_EQ(back.GetCount(), list.GetCount());
  for (int k = 0; k < list.GetCount(); ++k) {
    EXPECT_EQ(back.GetAt(k)->GetFileName(), list.GetAt(k)->GetFileName());
    EXPECT_EQ(back.GetAt(k)->GetFilePath(), list.GetAt(k)->GetFilePath());
  }
  // A text that needs no protection must stand bare in the file.
  EXPECT_NE(home_.Read("play.rfl").find("FileName=x\r\n"), std::string::npos);
}

TEST_F(RecordFileListTest, EmptyListAndLoadRules) {
  CRecordFileList list;
  ASSERT_EQ(list.LoadOrSave("C:\\RecordFile.rcd", TRUE), 1);
  EXPECT_EQ(home_.Read("RecordFile.rcd"), "[FILE_NUM]\r\nNumber=0\r\n");
  EXPECT_EQ(list.LoadOrSave("C:\\RecordFile.rcd", FALSE), 1);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.LoadOrSave("", TRUE), 0);
  EXPECT_EQ(list.LoadOrSave(nullptr, FALSE), 0);
  // A missing file counts as a successful load of nothing, unlike an empty or null path, which
  // fails.
  EXPECT_EQ(list.LoadOrSave("C:\\absent.rcd", FALSE), 1);
  EXPECT_EQ(list.GetCount(), 0);

  // A count of -1 is a failed load, while -7 or no count at all loads as an empty list. With
  // Number=3 and one section, the other two entries are still made, with empty fields. A huge
  // count is cut to kMaxEntries.
  struct Case {
    const char* text;
    int result;
    int count;
  } cases[] = {
      {"[FILE_NUM]\r\nNumber=-1\r\n[File_0]\r\nFileName=a\r\n", 0, 0},
      {"[FILE_NUM]\r\nNumber=3\r\n[File_0]\r\nFileName=a\r\nFileLength=12\r\n", 1, 3},
      {"[File_0]\r\nFileName=a\r\n", 1, 0},
      {"[FILE_NUM]\r\nNumber=-7\r\n", 1, 0},
      {"[FILE_NUM]\r\nNumber=2000000000\r\n", 1, CRecordFileList::kMaxEntries},
  };
  for (const Case& c : cases) {
    home_.Write("play.rfl", c.text);
    CRecordFileList l;
    EXPECT_EQ(l.LoadOrSave("C:\\play.rfl", FALSE), c.result) << c.text;
    EXPECT_EQ(l.GetCount(), c.count) << c.text;
  }
  // Loading appends to what the list holds: 3 + 3 = 6. All six entries have an empty path, so
  // empty paths must not count as duplicates of each other.
  home_.Write("play.rfl", cases[1].text);
  CRecordFileList twice;
  twice.LoadOrSave("C:\\play.rfl", FALSE);
  twice.LoadOrSave("C:\\play.rfl", FALSE);
  ASSERT_EQ(twice.GetCount(), 6);
  EXPECT_EQ(twice.GetAt(0)->GetFileName(), "a");
  EXPECT_EQ(twice.GetAt(0)->GetPlayingTime(), 12);
  EXPECT_EQ(twice.GetAt(2)->GetFileName(), "");
  EXPECT_EQ(twice.GetAt(2)->GetPlayingTime(), 0);
}

// A failed save must leave both sides alone: the old file keeps its text, and the list keeps the
// entry that could not be saved. A missing folder is also a failure.
TEST_F(RecordFileListTest, FailedSaveReportsAndKeepsTheOldFile) {
  CRecordFileList list;
  list.Add(Entry("a", "C:\\a.mpg"));
  ASSERT_EQ(list.LoadOrSave("C:\\Record.rcd", TRUE), 1);
  const std::string before = home_.Read("Record.rcd");
  list.Add(Entry("b", "C:\\b.mpg"));
  win32::SetAtomicWriteHook([](const std::string&) { return false; });
  EXPECT_EQ(list.LoadOrSave("C:\\Record.rcd", TRUE), 0);
  win32::SetAtomicWriteHook(nullptr);
  EXPECT_EQ(home_.Read("Record.rcd"), before);
  EXPECT_EQ(list.LoadOrSave("C:\\No Such Folder\\Record.rcd", TRUE), 0);
  EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(RecordFileListTest, AddContainsRemove) {
  CRecordFileList list;
  CRecordFile* a = Entry("a", "C:\\Gallery\\Show.mpg");
  EXPECT_EQ(list.Add(a), 1);
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(nullptr), 0);
  // Null counts as already present, which agrees with Add refusing it.
  EXPECT_EQ(list.Contains(nullptr), 1);
  // This entry lives on the stack, so the list must not take it. Add refuses it because its path
  // equals that of a, ignoring case.
  CRecordFile other;
  other.FilePath("c:\\gallery\\SHOW.MPG");
  EXPECT_EQ(list.Contains(&other), 1);
  EXPECT_EQ(list.Add(&other), 0);
  other.FilePath("C:\\Gallery\\Other.mpg");
  EXPECT_EQ(list.Contains(&other), 0);
  // No entry has this path any more, so removing it changes nothing.
  list.Remove(&other);
  EXPECT_EQ(list.GetCount(), 1);
  list.Add(Entry("b", "C:\\b.mpg"));
  list.Remove(a);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0)->GetFileName(), "b");
  EXPECT_EQ(list.GetAt(1), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
}

// A free name is kept; a taken one gets the first free number from 0, ignoring case. With "Show"
// and "Show_0" taken, "Show" becomes "Show_1". Text after an underscore is replaced even when it
// is no number, so "My_Show" becomes "My_0" and not "My_Show_0".
TEST_F(RecordFileListTest, MakeUniqueName) {
  struct Case {
    std::vector<const char*> taken;
    const char* name;
    const char* unique;
  } cases[] = {
      {{"News"}, "Film", "Film"},
      {{"Show"}, "Show", "Show_0"},
      {{"Show", "Show_0"}, "Show", "Show_1"},
      {{"show_0", "SHOW"}, "Show", "Show_1"},
      {{"My_Show"}, "My_Show", "My_0"},
      {{"A_1", "A", "A_0"}, "A", "A_2"},
  };
  for (const Case& c : cases) {
    CRecordFileList list;
    int i = 0;
    // Numbered paths let Add accept every entry, so that only the names can clash.
    for (const char* t : c.taken) list.Add(Entry(t, ("C:\\" + std::to_string(i++)).c_str()));
    CString name = c.name;
    list.MakeUniqueName(name);
    EXPECT_EQ(name, c.unique) << c.name;
  }
}

TEST_F(RecordFileListTest, CreateTimeAndFolderOfAMissingFile) {
  home_.Write("Gallery/x.mpg", "x");
  CRecordFile f;
  f.FilePath("C:\\Gallery\\x.mpg");
  EXPECT_NE(f.GetCreateTime().GetTime(), 0);
  EXPECT_EQ(f.GetCreateTimeText(), f.GetCreateTime().Format("%m/%d/%y %I:%M:%S %p"));
  EXPECT_EQ(f.GetDirectory(), "C:\\Gallery\\");
  // The folder still exists, but without the file the directory is empty too.
  f.FilePath("C:\\Gallery\\deleted.mpg");
  EXPECT_EQ(f.GetCreateTime().GetTime(), 0);
  EXPECT_EQ(f.GetCreateTimeText(), "?");
  EXPECT_EQ(f.GetDirectory(), "");
}

// A record list of n entries as the program writes it.
std::string RecordListText(int n) {
  std::string text = "[FILE_NUM]\r\nNumber=" + std::to_string(n) + "\r\n";
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    // These files do not exist, so a save that gives back the same text has to keep the loaded
    // type and the zero create time.
    text += "[File_" + k + "]\r\nFileName=show " + k + "\r\nFilePath=C:\\Gallery\\show" + k +
            ".mpg\r\nFileLength=" + std::to_string(60 * i) + "\r\nFileType=TV\r\nCreateTime=0\r\n";
  }
  return text;
}

// Saves the record list and the schedule of the home args[0] on a disk that
// takes no more than a few bytes per file; each save must fail as a full disk.
SARN_CHILD(ListSavesOnAFullDisk) {
  // Each exit code from 2 to 5 stands for one failed step, which is how the parent's check for 0
  // shows where it stopped.
  win32::SetHomeFolder(args.at(0));
  CRecordFileList records;
  CScheduleList schedule;
  if (records.LoadOrSave("C:\\Record.rcd", FALSE) != 1 || schedule.LoadOrSave("C:\\Schedule.sch", FALSE) != 1)
    return 2;
  if (!sarn::test::LimitFileSize(64)) return 3;
  // Clearing the error first makes sure that ERROR_DISK_FULL comes from this save and not from an
  // earlier call.
  SetLastError(0);
  if (records.LoadOrSave("C:\\Record.rcd", TRUE) != 0 || GetLastError() != ERROR_DISK_FULL) return 4;
  SetLastError(0);
  if (schedule.LoadOrSave("C:\\Schedule.sch", TRUE) != 0 || GetLastError() != ERROR_DISK_FULL) return 5;
  return 0;
}

TEST_F(RecordFileListTest, LongListSavesAsItReadsAndAFullDiskIsReported) {
  const std::string text = RecordListText(500);
  home_.Write("Record.rcd", text);
  CRecordFileList list;
  ASSERT_EQ(list.LoadOrSave("C:\\Record.rcd", FALSE), 1);
  ASSERT_EQ(list.GetCount(), 500);
  ASSERT_EQ(list.LoadOrSave("C:\\Record.rcd", TRUE), 1);
  EXPECT_EQ(home_.Read("Record.rcd"), text);

  // Three default items already take more than the child's 64 bytes, so the schedule save must hit
  // the limit as well.
  CScheduleList schedule;
  for (int i = 0; i < 3; ++i) schedule.Add(new CScheduleItem);
  ASSERT_EQ(schedule.LoadOrSave("C:\\Schedule.sch", TRUE), 1);
  const std::string scheduleText = home_.Read("Schedule.sch");

  // The child works in this same home folder, so the reads below see whether its failed saves
  // damaged the files.
  EXPECT_EQ(sarn::test::RunChild("ListSavesOnAFullDisk", {home_.Path()}), 0);
  EXPECT_EQ(home_.Read("Record.rcd"), text);
  EXPECT_EQ(home_.Read("Schedule.sch"), scheduleText);
}

}  // namespace
