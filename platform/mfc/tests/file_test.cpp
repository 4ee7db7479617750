/*
 * Exercises the file, file search, wait cursor and string resource classes, mostly by writing
 * through one route and reading through another: a file at "C:\\rec.bin" is the same one that
 * home_ knows as "rec.bin", so home_ shows what really reached the disk. Failures come in two
 * forms here: Open and the find calls answer FALSE, while constructors, Write and Remove throw a
 * CFileException pointer that the catch block must Delete. Files are closed, by Close or by
 * leaving a scope, before home_ reads them back. The last two tests need no file at all.
 */
#include "mfc/file.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "mfc/file_find.h"
#include "mfc/wait_cursor.h"
#include "sarn/temp_home.h"
#include "win32/resource.h"

namespace {

using CFileTest = sarn::test::HomeTest;

TEST_F(CFileTest, ReadWriteSeekLength) {
  CFile f;
  ASSERT_TRUE(f.Open("C:\\Data\\..\\rec.bin", CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
  EXPECT_STREQ(f.GetFilePath(), "C:\\rec.bin");
  EXPECT_STREQ(f.GetFileName(), "rec.bin");
  EXPECT_STREQ(f.GetFileTitle(), "rec");
  f.Write("0123456789", 10);
  EXPECT_EQ(f.GetPosition(), 10u);
  // Counted back from the length of 10, -3 gives position 7 and leaves three bytes to read.
  EXPECT_EQ(f.Seek(-3, CFile::end), 7u);
  // Zeroed because EXPECT_STREQ needs a terminator behind the three bytes that Read stores.
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "789");
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);  // at the end
  f.Seek(2, CFile::begin);
  EXPECT_EQ(f.Seek(3, CFile::current), 5u);
  // 5 << 30 is 5368709120, more than 32 bits can hold and far past the ten bytes written. Seeking
  // there is allowed, and SetLength(4) then still cuts the file to "0123".
  EXPECT_EQ(f.Seek(5LL << 30, CFile::begin), 5ULL << 30);  // 64-bit positions
  f.SetLength(4);
  EXPECT_EQ(f.GetLength(), 4u);
  EXPECT_EQ(f.SeekToEnd(), 4u);
  f.SeekToBegin();
  CFileStatus st;
  ASSERT_TRUE(f.GetStatus(st));
  EXPECT_EQ(st.m_size, 4u);
  f.Close();
  EXPECT_EQ(home_.Read("rec.bin"), "0123");

  // modeNoTruncate keeps the content; without it modeCreate empties the file.
  ASSERT_TRUE(f.Open("C:\\rec.bin", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
  f.SeekToEnd();
  f.Write("45", 2);
  f.Close();
  EXPECT_EQ(home_.Read("rec.bin"), "012345");
  // The lookup ignores case, but m_szFullName repeats the spelling asked for, not the one the file
  // was created with.
  ASSERT_TRUE(CFile::GetStatus("C:\\REC.BIN", st));
  EXPECT_EQ(st.m_size, 6u);
  EXPECT_STREQ(st.m_szFullName, "C:\\REC.BIN");
  ASSERT_TRUE(f.Open("C:\\rec.bin", CFile::modeCreate | CFile::modeWrite));
  f.Close();
  EXPECT_EQ(home_.Read("rec.bin"), "");
}

TEST_F(CFileTest, FailuresAnswerOrThrowFileExceptions) {
  CFile f;
  CFileException e;
  EXPECT_FALSE(f.Open("C:\\missing.txt", CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(e.m_lOsError, ERROR_FILE_NOT_FOUND);
  char msg[256];
  ASSERT_TRUE(e.GetErrorMessage(msg, sizeof msg));
  EXPECT_NE(std::string(msg).find("C:\\missing.txt"), std::string::npos) << msg;
  // modeCreate makes a file, never its folders, so a missing folder is reported as badPath and not
  // as fileNotFound.
  EXPECT_FALSE(f.Open("C:\\no\\such\\dir\\x.txt", CFile::modeCreate | CFile::modeWrite, &e));
  EXPECT_EQ(e.m_cause, CFileException::badPath);

  // -1 matches none of the expected causes, so the check below also fails when nothing is thrown.
  int cause = -1;
  try {
    CFile thrown("C:\\missing.txt", CFile::modeRead);
  } catch (CFileException* ex) {
    cause = ex->m_cause;
    EXPECT_TRUE(ex->IsKindOf(RUNTIME_CLASS(CException)));
    ex->Delete();
  }
  EXPECT_EQ(cause, CFileException::fileNotFound);

  // Sharing: shareExclusive keeps a second open out.
  CFile first("C:\\shared.txt", CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
  CFile second;
  // The second open denies nothing itself; the exclusive mode of the first one is enough to refuse
  // it, until first.Close() ends it.
  EXPECT_FALSE(second.Open("C:\\shared.txt", CFile::modeRead | CFile::shareDenyNone, &e));
  EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
  first.Close();
  ASSERT_TRUE(second.Open("C:\\shared.txt", CFile::modeRead | CFile::shareDenyNone));

  cause = -1;
  try {
    second.Write("x", 1);  // opened for reading only
  } catch (CFileException* ex) {
    cause = ex->m_cause;
    ex->Delete();
  }
  EXPECT_EQ(cause, CFileException::accessDenied);
  second.Close();

  CFile::Rename("C:\\shared.txt", "C:\\renamed.txt");
  CFileStatus st;
  EXPECT_TRUE(CFile::GetStatus("C:\\renamed.txt", st));
  CFile::Remove("C:\\renamed.txt");
  cause = -1;
  try {
    // The file went with the first Remove. The static call has no return value to report that, so
    // the failure comes as an exception.
    CFile::Remove("C:\\renamed.txt");
  } catch (CFileException* ex) {
    cause = ex->m_cause;
    ex->Delete();
  }
  EXPECT_EQ(cause, CFileException::fileNotFound);
}

TEST_F(CFileTest, StdioFileReadsLinesOfBothEndings) {
  // One line each for "\r\n", a bare "\n", an empty line, a "\r" inside the text, and an end
  // without newline.
  home_.Write("list.txt", std::string("first\r\nsecond\n\r\nlone\rcr\r\nlast without newline"));
  CStdioFile f;
  ASSERT_TRUE(f.Open("C:\\list.txt", CFile::modeRead | CFile::typeText));
  CString line;
  std::vector<std::string> lines;
  while (f.ReadString(line)) lines.push_back(static_cast<LPCTSTR>(line));
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "lone\rcr", "last without newline"}));
  EXPECT_FALSE(f.ReadString(line));
  // The failed read empties the string, so the last line does not linger in it.
  EXPECT_TRUE(line.IsEmpty());

  // The buffer form keeps "\n", stops at max - 1 characters and answers null at the end.
  f.SeekToBegin();
  char buf[5];
  // Five bytes hold four characters and the terminator: "first\r\n" comes out as "firs" and then
  // "t\n".
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "firs");
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "t\n");
  // The position counts bytes of the file: "first\r\n" is 7 long, though the caller got 6
  // characters.
  EXPECT_EQ(f.GetPosition(), 7u);  // read-ahead does not move the position seen
  f.Seek(-4, CFile::end);
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "line");
  EXPECT_EQ(f.ReadString(buf, sizeof buf), nullptr);
  f.Close();

  // Binary mode keeps the "\r".
  ASSERT_TRUE(f.Open("C:\\list.txt", CFile::modeRead | CFile::typeBinary));
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_STREQ(line, "first\r");
}

TEST_F(CFileTest, StdioFileWritesCrLfInTextMode) {
  {
    CStdioFile f("C:\\out.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString("one\ntwo\n");
    f.WriteString("three");
  }
  EXPECT_EQ(home_.Read("out.txt"), "one\r\ntwo\r\nthree");
  {
    CStdioFile f("C:\\out.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    f.WriteString("a\nb");
  }
  EXPECT_EQ(home_.Read("out.txt"), "a\nb");
  {
    // Reading then writing: the write lands where the reader stopped.
    home_.Write("mix.txt", "line1\r\nline2\r\n");
    // ReadString consumed the 7 bytes of "line1\r\n", so "X" overwrites the "l" at offset 7 and
    // nothing is inserted.
    CStdioFile f("C:\\mix.txt", CFile::modeReadWrite | CFile::typeText);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    f.WriteString("X");
  }
  EXPECT_EQ(home_.Read("mix.txt"), "line1\r\nXine2\r\n");
}

TEST_F(CFileTest, FileFindWalksAFolder) {
  home_.Write("Rec/b.ts", "12345");
  home_.Write("Rec/a.ts", "1");
  home_.Write("Rec/notes.txt", "");
  home_.Write("Rec/Sub/inner.ts", "");
  CFileFind find;
  // The folder is "Rec" on disk. The search finds it by "rec", and GetFilePath and GetRoot keep
  // the spelling of the pattern.
  ASSERT_TRUE(find.FindFile("C:\\rec\\*.*"));
  std::set<std::string> names, dirs;
  bool more = true;
  while (more) {
    // FindFile only starts the search; this call loads the entry that the getters describe. Its
    // result says whether another follows, so the body must still handle the entry that came with
    // FALSE.
    more = find.FindNextFile();
    if (find.IsDots()) continue;
    std::string name = static_cast<LPCTSTR>(find.GetFileName());
    (find.IsDirectory() ? dirs : names).insert(name);
    EXPECT_STREQ(find.GetFilePath(), "C:\\rec\\" + find.GetFileName());
    if (name == "b.ts") {
      EXPECT_EQ(find.GetLength(), 5u);
      EXPECT_STREQ(find.GetFileTitle(), "b");
      CTime written;
      EXPECT_TRUE(find.GetLastWriteTime(written));
      EXPECT_GT(written.GetTime(), 0);
    }
  }
  EXPECT_EQ(names, (std::set<std::string>{"a.ts", "b.ts", "notes.txt"}));
  EXPECT_EQ(dirs, (std::set<std::string>{"Sub"}));
  EXPECT_STREQ(find.GetRoot(), "C:\\rec\\");

  ASSERT_TRUE(find.FindFile("C:\\Rec\\*.ts"));
  int count = 0;
  for (BOOL next = TRUE; next;) {
    next = find.FindNextFile();
    ++count;
  }
  EXPECT_EQ(count, 2);  // the last entry is read after FindNextFile answered FALSE
  find.Close();
  EXPECT_FALSE(find.FindFile("C:\\Rec\\*.none"));
  EXPECT_FALSE(find.FindNextFile());
}

TEST(CWaitCursorTest, CountsNestedWaits) {
  // Compared relative to this start, so waits already counted elsewhere do not matter.
  int before = mfc::WaitCursorCount();
  {
    CWaitCursor outer;
    {
      CWaitCursor inner;
      EXPECT_EQ(mfc::WaitCursorCount(), before + 2);
    }
    EXPECT_EQ(mfc::WaitCursorCount(), before + 1);
  }
  EXPECT_EQ(mfc::WaitCursorCount(), before);
}

TEST(CStringResourceTest, LoadStringFromTheDefaultModule) {
  auto set = std::make_shared<win32::ResourceSet>();
  std::string error;
  ASSERT_TRUE(win32::ParseResourceText("STRINGTABLE\nBEGIN\n 7, \"Seven %d\"\nEND\n", "s.rc", set.get(), &error));
  HMODULE m = reinterpret_cast<HMODULE>(0x7000);
  win32::SetModuleResources(m, set);
  win32::SetDefaultResourceModule(m);
  CString s("old");
  // The table has no string 8; a failed load leaves the old text in place.
  EXPECT_FALSE(s.LoadString(8));
  EXPECT_STREQ(s, "old");
  EXPECT_TRUE(s.LoadString(7));
  EXPECT_STREQ(s, "Seven %d");
  // MAKEINTRESOURCE packs the number into a pointer, which the constructor must treat as an id and
  // not as text to copy.
  EXPECT_STREQ(CString(MAKEINTRESOURCE(7)), "Seven %d");
  // The unsigned 7u picks the overload that takes the format from the resources; the second 7
  // fills its %d.
  s.Format(7u, 7);
  EXPECT_STREQ(s, "Seven 7");
  win32::UnloadResources(m);
}

}  // namespace
