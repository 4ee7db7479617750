/*
 * Checks how program lists travel between linked nodes and files of 976-byte records behind a
 * header and a count, how lists are merged, edited and searched, and how the current program is
 * kept. Records are built from raw byte offsets, so a moved field in the struct shows up as a
 * failure. The fixture's list_ owns the nodes. A test lends that head to a CProgramList and must
 * take it back, then set the borrowed head to null, before that object goes; TearDown then frees
 * what is left.
 */
#include "app/ProgramList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/MainFrameLists.h"
#include "list_home.h"
#include "win32/atomic_file.h"
#include "win32/format_message.h"
#include "win32/msgbox.h"
#include "win32/scripted.h"

namespace {

// A record built from raw offsets, independent of the struct's declaration.
struct RawRecord {
  // Zero-filled, so a field that is not set reads as 0 and a text shorter than its field is
  // already terminated.
  std::string bytes = std::string(976, '\0');
  // Writes in the machine's byte order and returns the record so that calls can be chained. The
  // offset plus four must stay within the 976 bytes.
  RawRecord& I32(size_t at, int32_t v) {
    std::memcpy(&bytes[at], &v, 4);
    return *this;
  }
  // Copies no terminator and clears nothing behind the text. Writing "Else" over "Name" works
  // because both have four letters; a shorter text would keep the old tail.
  RawRecord& Text(size_t at, const std::string& s) {
    std::memcpy(&bytes[at], s.data(), s.size());
    return *this;
  }
  ProgramRecord Record() const {
    ProgramRecord r;
    std::memcpy(&r, bytes.data(), sizeof r);
    return r;
  }
};

// A digital service: kind, number, frequency, symbol rate, polarisation, video and first audio PID, tv, name.
RawRecord Service(int kind, int number, int frequency, int audioPid, const std::string& name) {
  RawRecord r;
  r.I32(60, kind).I32(64, number).I32(112, frequency).I32(116, 6900).I32(120, 64);
  // The audio PIDs lie four bytes apart from 176 on, so the fifth is at 176 + 4 * 4 = 192. The
  // name goes in twice, at 245 as the name and at 764 as the display name.
  r.I32(172, 0x100).I32(176, audioPid).I32(844, 1).Text(245, name).Text(764, name).Text(10, "note");
  return r;
}

using apptest::U32;

class ProgramListTest : public apptest::ListHomeTest<CMainFrameLists> {
 protected:
  void TearDown() override {
    // The hook is global and would make the saves of later tests fail, so it goes even when the
    // test that set it ended early.
    win32::SetAtomicWriteHook(nullptr);
    CMainFrameLists::FreeProgramList(list_);
  }
  // Adds a program that the list does not hold yet. AddUnique copies the record into a node of its
  // own, so the local r may go out of scope.
  void Append(const RawRecord& raw) {
    ProgramRecord r = raw.Record();
    CProgramList file;
    file.head = list_;
    ASSERT_NE(file.AddUnique(&r), nullptr);
    // On an empty list the new node becomes the head, so the head has to be read back. Clearing
    // the borrowed one leaves the nodes to list_.
    list_ = file.head;
    file.head = nullptr;
  }
  static int Count(const ProgramNode* head) {
    int n = 0;
    for (; head; head = head->pNext) ++n;
    return n;
  }

  ProgramNode* list_ = nullptr;
};

TEST_F(ProgramListTest, WritesEveryKindByteForByte) {
  // The kind alone decides both path and header; the list and its records are the same throughout.
  // Headers are 24 bytes with the tag set to the right, and the FM scan list has 24 zero bytes
  // instead.
  const struct {
    int kind;
    const char* file;
    std::string header;
  } cases[] = {
      {kListFavorite, "Favorite List/MyFavorite.lst", "KXPGLIST VERSION3.0  ALL"},
      {kListCable, "List/Cable.lst", "KXPGLIST VERSION3.0  DCT"},
      {kListTerrestrial, "List/Terrestrial.lst", "KXPGLIST VERSION3.0  DTT"},
      {kListFM, "List/FM.lst", "KXPGLIST VERSION3.0   FM"},
      {kListAnalog, "List/Analog.lst", "KXPGLIST VERSION3.0  ANA"},
      {kListFMScan, "List/FMScan.lst", std::string(24, '\0')},
      {kListAllAnalog, "List/AllAnalog.lst", "KXPGLIST VERSION3.0 AANA"},
  };
  RawRecord a = Service(2, 1, 474000, 0x101, "Alpha");
  RawRecord b = Service(2, 2, 482000, 0x102, "Beta");
  Append(a);
  Append(b);
  for (const auto& c : cases) {
    frame_.SaveProgramList(list_, c.kind);
    ASSERT_EQ(c.header.size(), 24u);
    EXPECT_EQ(home_.Read(c.file), c.header + U32(2) + a.bytes + b.bytes) << c.file;

    ProgramNode* back = frame_.LoadProgramList(c.kind, c.kind == kListFavorite);
    ASSERT_EQ(Count(back), 2) << c.file;
    EXPECT_STREQ(back->name, "Alpha");
    EXPECT_EQ(back->pNext->tuning.frequency, 482000);
    // A loaded list belongs to the caller, so each round frees its own.
    CMainFrameLists::FreeProgramList(back);
  }
  EXPECT_EQ(frame_.GetProgramListFile()->head, nullptr);  // the lent head is taken back
}

TEST_F(ProgramListTest, RefusesBrokenFilesAndKeepsTheList) {
  const std::string header = "KXPGLIST VERSION3.0  DCT";
  const std::string rec = Service(2, 7, 506000, 0x200, "Other").bytes;
  // Each content has a single fault in the header or the count. The loads ask for a replacement,
  // so finding "Kept" afterwards shows that a file is checked before the old list is dropped.
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"empty file", ""},
      {"header cut", header.substr(0, 20)},
      {"no count", header},
      {"another kind's header", "KXPGLIST VERSION3.0  DTT" + U32(1) + rec},
      {"header in lower case", "kxpglist version3.0  dct" + U32(1) + rec},
  };
  Append(Service(2, 1, 474000, 0x101, "Kept"));
  CProgramList file;
  file.head = list_;
  for (const auto& c : cases) {
    home_.Write("List/Cable.lst", c.content);
    EXPECT_EQ(file.LoadFromFile("C:\\List\\Cable.lst", FALSE, kListCable), 0) << c.what;
    ASSERT_EQ(Count(file.head), 1) << c.what;
    EXPECT_STREQ(file.head->name, "Kept") << c.what;
  }
  EXPECT_EQ(file.LoadFromFile("C:\\List\\Missing.lst", FALSE, kListCable), 0);
  EXPECT_EQ(file.LoadFromFile("C:\\List\\Cable.lst", FALSE, 3), 0);  // not a list kind

  // A whole file that holds no record empties the list it replaces, and adds nothing to one it extends.
  home_.Write("List/Cable.lst", header + U32(0));
  EXPECT_EQ(file.LoadFromFile("C:\\List\\Cable.lst", TRUE, kListCable), 0);
  EXPECT_EQ(Count(file.head), 1);
  // Both loads of the empty file return 0, the same as a refused file. Only the head tells them
  // apart: kept when extending, null after a replacement.
  EXPECT_EQ(file.LoadFromFile("C:\\List\\Cable.lst", FALSE, kListCable), 0);
  EXPECT_EQ(file.head, nullptr);
  // The replacement freed the node that list_ still named. Taking the null head over keeps
  // TearDown from freeing it again.
  list_ = file.head;
  file.head = nullptr;
}

// A save that failed part-way leaves a file shorter than its count: its whole records load.
TEST_F(ProgramListTest, FileCutShortYieldsItsWholeRecords) {
  const std::string header = "KXPGLIST VERSION3.0  DCT";
  const std::string a = Service(2, 1, 474000, 0x101, "A").bytes;
  const std::string b = Service(2, 2, 482000, 0x102, "B").bytes;
  // The whole records present and the count both limit a load: a count of 3 over two records and
  // 500 bytes gives two, and a count of 1 over two records gives one. A file whose only record is
  // cut still replaces the old list, with nothing.
  const struct {
    const char* what;
    std::string content;
    std::vector<std::string> names;
  } cases[] = {
      {"count larger than the records", header + U32(3) + a + b, {"A", "B"}},
      {"last record cut", header + U32(3) + a + b + b.substr(0, 500), {"A", "B"}},
      {"only record cut", header + U32(1) + a.substr(0, 500), {}},
      {"count smaller than the records", header + U32(1) + a + b, {"A"}},
  };
  for (const auto& c : cases) {
    // Each case starts with an old program, which must be missing from the names even when the
    // file yields none.
    Append(Service(2, 9, 506000, 0x200, "Old"));
    CProgramList file;
    file.head = list_;
    home_.Write("List/Cable.lst", c.content);
    EXPECT_EQ(file.LoadFromFile("C:\\List\\Cable.lst", FALSE, kListCable), static_cast<int>(c.names.size())) << c.what;
    std::vector<std::string> got;
    for (ProgramNode* p = file.head; p; p = p->pNext) got.push_back(p->name);
    EXPECT_EQ(got, c.names) << c.what;
    list_ = file.head;
    file.head = nullptr;
    CMainFrameLists::FreeProgramList(list_);
    // The nodes are gone, and the next Append would otherwise link to them.
    list_ = nullptr;
  }
}

TEST_F(ProgramListTest, ForcesTerminatorsIntoTextsReadFromFiles) {
  // Fills the text fields to their last byte, with no room for a terminator. Loading must give up
  // the last character of each, so the 10 bytes at 0 read as 9 and the 256 at 245 as 255.
  RawRecord r = Service(2, 1, 474000, 0x101, "");
  r.Text(0, std::string(10, 'T')).Text(10, std::string(50, 'C')).Text(196, std::string(44, 'S'));
  r.Text(245, std::string(256, 'N')).Text(501, std::string(256, 'P')).Text(764, std::string(60, 'D'));
  r.I32(972, 0x12345678);  // a stale link from the writer's memory
  home_.Write("List/Cable.lst", "KXPGLIST VERSION3.0  DCT" + U32(1) + r.bytes);
  // The current program's file is the bare record with no header or count, so the same bytes serve
  // to check both ways of reading.
  home_.Write("CurPlayProFile.txt", r.bytes);

  ProgramNode* list = frame_.LoadProgramList(kListCable, FALSE);
  ProgramRecord current;
  ASSERT_EQ(frame_.LoadCurrentProgram(nullptr, &current), CurrentProgramSource::kFile);
  const ProgramRecord* loaded[] = {list, &current};
  for (const ProgramRecord* rec : loaded) {
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(strlen(rec->text), 9u);
    EXPECT_EQ(strlen(rec->className), 49u);
    EXPECT_EQ(strlen(rec->subtitling), 43u);
    EXPECT_EQ(strlen(rec->name), 255u);
    EXPECT_EQ(strlen(rec->provider), 255u);
    EXPECT_EQ(strlen(rec->displayName), 59u);
    EXPECT_EQ(rec->next, 0u);
  }
  CMainFrameLists::FreeProgramList(list);
}

TEST_F(ProgramListTest, DropsTheSameProgramExceptAnalogChannels) {
  Append(Service(2, 1, 474000, 0x101, "One"));
  Append(Service(2, 2, 482000, 0x102, "Two"));
  frame_.SaveCableList(list_);
  CProgramList file;
  file.head = list_;
  // Extends the list with the file it was just saved to. Both programs are known, so nothing is
  // added and the list stays at two.
  EXPECT_EQ(file.LoadFromFile("C:\\List\\Cable.lst", TRUE, kListCable), 0);
  EXPECT_EQ(Count(file.head), 2);

  ProgramRecord analog = Service(4, 5, 16, 0, "Ch 5").Record();
  // Frees the nodes that list_ still names; list_ gets the new head at the end of the test.
  file.Clear();
  ASSERT_NE(file.AddUnique(&analog), nullptr);
  ASSERT_NE(file.AddUnique(&analog), nullptr);
  ASSERT_TRUE(file.SaveToFile("C:\\List\\Analog.lst", kListAnalog, FALSE));
  // Kind 4 is exempt from the check for duplicates: two equal channels in memory and the same two
  // from the file make four.
  EXPECT_EQ(file.LoadFromFile("C:\\List\\Analog.lst", TRUE, kListAnalog), 2);
  EXPECT_EQ(file.CountRecords(), 4);
  list_ = file.head;
  file.head = nullptr;
}

// Records loaded from one file share their storage (read in runs of records),
// yet each node is freed on its own; appended to a long list they are checked
// against all of its programs.
TEST_F(ProgramListTest, LoadedNodesJoinALongListAndAreFreedOneByOne) {
  // The old frequencies run from 474000 to 1266000, well below the 2000000 at which the new ones
  // start, so only the programs marked as known can match.
  for (int i = 0; i < 100; ++i) Append(Service(2, i + 1, 474000 + i * 8000, 0x101, "Old " + std::to_string(i)));
  std::string content = "KXPGLIST VERSION3.0  DCT" + U32(151);
  std::vector<std::string> added;
  for (int i = 0; i < 150; ++i) {
    // True for the 50 even numbers below 100. That leaves 50 odd ones and the 50 from 100 on,
    // which are the 100 programs the load has to add.
    const bool known = i % 2 == 0 && i < 100;  // the same program as an old one
    const int frequency = known ? 474000 + i * 8000 : 2000000 + i * 8000;
    content += Service(2, 200 + i, frequency, 0x101, "New " + std::to_string(i)).bytes;
    if (!known) added.push_back("New " + std::to_string(i));
  }
  // Its match comes from this same file, not from the old list, so records must also be checked
  // against those loaded just before them.
  content += Service(2, 300, 2000000 + 8000, 0x101, "Again").bytes;  // the same as "New 1"
  home_.Write("List/Cable.lst", content);
  CProgramList file;
  file.head = list_;
  EXPECT_EQ(file.LoadFromFile("C:\\List\\Cable.lst", TRUE, kListCable), 100);
  list_ = file.head;
  file.head = nullptr;
  ASSERT_EQ(Count(list_), 200);

  // Unlink and free every other node, old and new alike.
  std::vector<std::string> kept;
  // Points at the link that leads to the node, not at the node, so removing the first node needs
  // no case of its own.
  ProgramNode** link = &list_;
  for (int i = 0; *link; ++i) {
    if (i % 2) {
      // The exchange reads the successor and stores it in the link before the old node is deleted.
      // The link itself does not move on, because it already leads to the next node.
      delete std::exchange(*link, (*link)->pNext);
    } else {
      kept.push_back((*link)->name);
      link = &(*link)->pNext;
    }
  }
  std::vector<std::string> names;
  for (const ProgramNode* p = list_; p; p = p->pNext) names.push_back(p->name);
  EXPECT_EQ(names, kept);
  std::vector<std::string> newKept;
  // The new programs start at position 100 of the list, an even one, so those with an even index
  // in added survive. They follow the 50 old ones that were kept.
  for (size_t i = 0; i < added.size(); i += 2) newKept.push_back(added[i]);
  ASSERT_EQ(kept.size(), 100u);
  EXPECT_EQ(std::vector<std::string>(kept.begin() + 50, kept.end()), newKept) << "the new programs, in file order";
}

TEST_F(ProgramListTest, SameProgramComparesTuningTvAndAudioOnly) {
  const RawRecord base = Service(2, 1, 474000, 0x101, "Name");
  // Each case changes a copy of the base record. Name, number and even the kind do not count, so a
  // terrestrial and a cable entry with equal tuning are one program.
  const struct {
    const char* what;
    RawRecord other;
    BOOL same;
  } cases[] = {
      {"other name and number", RawRecord(base).Text(245, "Else").I32(64, 9), TRUE},
      {"other kind", RawRecord(base).I32(60, 3), TRUE},
      {"other frequency", RawRecord(base).I32(112, 1), FALSE},
      {"other symbol rate", RawRecord(base).I32(116, 1), FALSE},
      {"other polarisation", RawRecord(base).I32(120, 1), FALSE},
      {"radio", RawRecord(base).I32(844, 0), FALSE},
      {"other first audio PID", RawRecord(base).I32(176, 0x300), FALSE},
      {"other fifth audio PID", RawRecord(base).I32(192, 0x300), FALSE},
  };
  ProgramRecord a = base.Record();
  for (const auto& c : cases) {
    ProgramRecord b = c.other.Record();
    EXPECT_EQ(CProgramList::IsSameProgram(&a, &b), c.same) << c.what;
    EXPECT_EQ(frame_.IsSameProgram(&a, &b), c.same) << c.what;
  }
  EXPECT_FALSE(CProgramList::IsSameProgram(&a, nullptr));
}

TEST_F(ProgramListTest, UpdateRecordKeepsNumbersUnique) {
  Append(Service(2, 1, 474000, 0x101, "One"));
  Append(Service(2, 2, 482000, 0x102, "Two"));
  ProgramRecord edited = Service(3, 2, 490000, 0x103, "Edited").Record();
  // A value the base record does not have, to show below that the update leaves this field of the
  // list's record alone.
  edited.deviceIndex = 7;

  // The first argument is the number of the record to replace. As the new number 2 belongs to
  // another record, the whole update is refused, not just the number.
  frame_.ReplaceProgramRecord(1, list_, &edited);  // number 2 is taken
  EXPECT_STREQ(list_->name, "One");
  EXPECT_EQ(list_->number, 1);

  edited.number = 5;
  frame_.ReplaceProgramRecord(1, list_, &edited);
  EXPECT_STREQ(list_->name, "Edited");
  EXPECT_EQ(list_->number, 5);
  EXPECT_EQ(list_->kind, 3);
  EXPECT_EQ(list_->tuning.frequency, 490000);
  EXPECT_EQ(list_->deviceIndex, 0);  // not copied
  // The link to the next node survives the replacement, although the edited record was never part
  // of a list.
  EXPECT_EQ(list_->pNext->number, 2);

  CProgramList file;
  file.head = list_;
  EXPECT_FALSE(file.UpdateRecord(42, &edited));
  file.head = nullptr;
}

TEST_F(ProgramListTest, FindsByNameIgnoringSurroundingBlanks) {
  Append(Service(2, 1, 474000, 0x101, "News  "));
  Append(Service(2, 2, 482000, 0x102, "News  "));
  CProgramList file;
  file.head = list_;
  // Both programs have the same name, so the frequency decides. Blanks are ignored at both ends of
  // the text searched for and behind the stored name.
  ProgramNode* found = file.FindByName("  News ", 482000, 6900, 64);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->number, 2);
  EXPECT_EQ(file.FindByName("news", 482000, 6900, 64), nullptr);  // case counts
  // Name, frequency and symbol rate fit, but the polarisation is 0 instead of 64, and one
  // difference is enough to find nothing.
  EXPECT_EQ(file.FindByName("News", 482000, 6900, 0), nullptr);
  file.head = nullptr;

  char text[] = "ab  ";
  CProgramList::TrimTrailingChar(text, ' ');
  EXPECT_STREQ(text, "ab");
  // A text of nothing but blanks must end up empty, with the trimming stopping at its first
  // character.
  char blanks[] = "   ";
  CProgramList::TrimTrailingChar(blanks, ' ');
  EXPECT_STREQ(blanks, "");
}

TEST_F(ProgramListTest, FailedSaveLeavesTheOldFile) {
  Append(Service(2, 1, 474000, 0x101, "One"));
  frame_.SaveCableList(list_);
  const std::string before = home_.Read("List/Cable.lst");
  Append(Service(2, 2, 482000, 0x102, "Two"));

  // Makes the write fail. The list now holds two programs and the file one, so a file that changed
  // at all would be noticed, whichever value the last argument has.
  win32::SetAtomicWriteHook([](const std::string&) { return false; });
  CProgramList file;
  file.head = list_;
  EXPECT_FALSE(file.SaveToFile("C:\\List\\Cable.lst", kListCable, FALSE));
  EXPECT_FALSE(file.SaveToFile("C:\\List\\Cable.lst", kListCable, TRUE));
  file.head = nullptr;
  EXPECT_EQ(home_.Read("List/Cable.lst"), before);
}

TEST_F(ProgramListTest, AppendsBlocksToAFile) {
  Append(Service(1, 1, 11778, 0x101, "One"));
  const std::string block1 = Service(1, 1, 11778, 0x101, "One").bytes;
  const std::string dst = "KXPGLIST VERSION3.0  DST";
  // The third argument is the block's number: 1 starts the file with its header, and 2 adds to it.
  // A satellite file gets a count before each block, while a cable file gets the bare records and
  // keeps the count of its first block.
  ASSERT_TRUE(frame_.WriteProgramListFile("C:\\List\\Astra.lst", list_, 1, kListSatellite));
  ASSERT_TRUE(frame_.WriteProgramListFile("C:\\List\\Astra.lst", list_, 2, kListSatellite));
  EXPECT_EQ(home_.Read("List/Astra.lst"), dst + U32(1) + block1 + U32(1) + block1);
  ASSERT_TRUE(frame_.WriteProgramListFile("C:\\List\\Cable.lst", list_, 1, kListCable));
  ASSERT_TRUE(frame_.WriteProgramListFile("C:\\List\\Cable.lst", list_, 2, kListCable));
  EXPECT_EQ(home_.Read("List/Cable.lst"), "KXPGLIST VERSION3.0  DCT" + U32(1) + block1 + block1);
}

TEST_F(ProgramListTest, GetAnalogRowIndex) {
  Append(Service(4, 3, 0, 0, "Three"));
  Append(Service(4, 8, 0, 0, "Eight"));
  const struct {
    // The rows follow the list's order. The two external inputs come right behind it, at 2 and 3
    // for a list of two, and a number that is not in the list gives row 0.
    int number, row;
  } cases[] = {{3, 0}, {8, 1}, {5, 0}, {kSVideoNumber, 2}, {kCompositeNumber, 3}};
  for (const auto& c : cases) EXPECT_EQ(CMainFrameLists::GetAnalogRowIndex(list_, c.number), c.row) << c.number;
}

TEST_F(ProgramListTest, CurrentProgramRoundTripAndFallbacks) {
  ProgramRecord out;
  // With neither a file nor a list the record is still filled in: number 0 and the name "0".
  EXPECT_EQ(frame_.LoadCurrentProgram(nullptr, &out), CurrentProgramSource::kEmpty);
  EXPECT_EQ(out.number, 0);
  EXPECT_STREQ(out.name, "0");

  Append(Service(2, 4, 474000, 0x101, "Fav"));
  EXPECT_EQ(frame_.LoadCurrentProgram(list_, &out), CurrentProgramSource::kFavorite);
  EXPECT_STREQ(out.name, "Fav");

  ProgramRecord current = Service(3, 9, 506000, 0x110, "Now").Record();
  // A link means nothing outside the process, so the file must hold 0 in its place; the expected
  // bytes are compared with the link cleared.
  current.next = 0xDEADBEEF;
  ASSERT_TRUE(frame_.SaveCurrentProgram(current));
  current.next = 0;
  EXPECT_EQ(home_.Read("CurPlayProFile.txt"), std::string(reinterpret_cast<const char*>(&current), 976));
  EXPECT_EQ(frame_.LoadCurrentProgram(list_, &out), CurrentProgramSource::kFile);
  EXPECT_EQ(std::memcmp(&out, &current, sizeof out), 0);

  // One byte short of a record. A file that exists but cannot be read whole is an error, and the
  // favourites are not used in its place.
  home_.Write("CurPlayProFile.txt", std::string(975, 'x'));
  DWORD error = 0;
  // A mark to show that a failed read leaves the caller's record alone.
  out.number = 77;
  win32::ClearModalScripts();
  // The failed read shows a message box, and the queued answer closes it. It must be queued before
  // the load.
  win32::QueueModalAnswer(win32::kModalMessageBox, IDOK);
  EXPECT_EQ(frame_.LoadCurrentProgram(list_, &out, &error), CurrentProgramSource::kReadFailed);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_HANDLE_EOF));
  EXPECT_EQ(out.number, 77);
  std::vector<win32::ModalShown> shown = win32::ModalHistory();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, win32::kModalMessageBox);
  EXPECT_EQ(shown[0].caption, "Error");
  EXPECT_EQ(shown[0].text, win32::SystemMessage(ERROR_HANDLE_EOF));
}

}  // namespace
