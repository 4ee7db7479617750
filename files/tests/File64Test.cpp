/*
 * Exercises CFile64 on files created in the fixture's home folder, which the tests open under C:\.
 * The large-file test uses a sparse file with a marker byte, so positions beyond 32 bits are
 * checked without writing gigabytes. The others look at the exceptions thrown, the state after a
 * failed Open, and the handle count when one object opens two files.
 */
#include "files/File64.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sarn/temp_home.h"
#include "win32/file.h"
#include "win32/handle.h"

namespace {

constexpr ULONGLONG kGiB = 1ull << 30;

class File64Test : public sarn::test::HomeTest {
 protected:
  // A sparse file of the given size with a marker byte at each offset given.
  void MakeSparse(const char* rel, ULONGLONG size, std::initializer_list<ULONGLONG> marks) {
    // The file has to exist before resize_file can extend it, hence the empty write.
    home_.Write(rel, "");
    std::filesystem::resize_file(home_.File(rel), size);  // sparse: no blocks behind the holes
    std::fstream f(home_.File(rel), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.is_open());
    for (ULONGLONG m : marks) {
      f.seekp(static_cast<std::streamoff>(m));
      // The marker letter encodes the whole GiB of its offset: 4.5 GiB shifted right by 30 is 4,
      // which gives 'E'. A read from a position cut to 32 bits would find a zero from the hole
      // instead.
      f.put(static_cast<char>('A' + (m >> 30)));
    }
    // Flushing here brings a failed write to light before the file is opened through CFile64.
    ASSERT_TRUE(f.flush().good());
  }
};

TEST_F(File64Test, RuntimeClassIsNamedAndDerivesFromCObject) {
  CFile64 f;
  EXPECT_STREQ(f.GetRuntimeClass()->m_lpszClassName, "CFile64");
  EXPECT_TRUE(f.IsKindOf(RUNTIME_CLASS(CObject)));
  // DECLARE_DYNAMIC gives type information without dynamic creation, so there is no creator
  // function and the schema is 0xFFFF.
  EXPECT_EQ(f.GetRuntimeClass()->m_pfnCreateObject, nullptr);
  EXPECT_EQ(f.GetRuntimeClass()->m_wSchema, 0xFFFFu);
  EXPECT_EQ(f.GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CObject));
}

TEST_F(File64Test, PositionsPastFourGiB) {
  const ULONGLONG size = 5 * kGiB, mark = 4 * kGiB + kGiB / 2;
  MakeSparse("big.mpg", size, {mark});
  CFile64 f;
  ASSERT_TRUE(f.Open("C:\\big.mpg", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_EQ(f.GetLength(), size);
  EXPECT_EQ(f.Seek(&mark, 0, TRUE), mark);
  EXPECT_EQ(f.GetPosition(), mark);
  char c = 0;
  EXPECT_EQ(f.Read(&c, 1), 1u);
  EXPECT_EQ(c, 'E');

  struct Case {
    ULONGLONG distance;
    UINT from;
    BOOL forward;
    ULONGLONG expect;
  } cases[] = {
      {size, 2, FALSE, 0},                          // from the end back by the length
      {0xFFFFFFFFull, 0, TRUE, 0xFFFFFFFFull},      // low part all ones is a position
      {1, 1, TRUE, 0x100000000ull},
      {kGiB, 1, FALSE, 0x100000000ull - kGiB},
      {10, 2, TRUE, size + 10},
  };
  // The order of the cases matters, as a move from the current position starts where the case
  // before it ended: 0xFFFFFFFF plus 1 is 0x100000000, and the next case goes back 1 GiB from
  // there. The last one shows that a seek beyond the end is accepted.
  for (const Case& k : cases) EXPECT_EQ(f.Seek(&k.distance, k.from, k.forward), k.expect) << k.distance;
  f.Close();
  EXPECT_EQ(f.m_hFile, INVALID_HANDLE_VALUE);
  EXPECT_EQ(f.m_strFileName, "");
}

TEST_F(File64Test, FailuresThrowFileExceptions) {
  home_.Write("small.bin", "abc");
  CFile64 f;
  ASSERT_TRUE(f.Open("C:\\small.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  // Runs op and answers the cause of the exception it throws, or -1 when it throws nothing. The
  // exception arrives by pointer, so the catcher must free it with Delete.
  auto cause = [&](auto op) {
    try {
      op();
    } catch (CFileException* e) {
      int c = e->m_cause;
      e->Delete();
      return c;
    }
    return -1;
  };
  ULONGLONG four = 4;
  EXPECT_EQ(cause([&] { f.Seek(&four, 2, FALSE); }), CFileException::badSeek);
  EXPECT_NE(cause([&] { f.Seek(&four, 7, TRUE); }), -1);
  // Both seeks were refused before the file pointer was touched, so the position is still 0.
  EXPECT_EQ(f.GetPosition(), 0u);
  f.Close();
  char buf[4];
  EXPECT_NE(cause([&] { f.Read(buf, sizeof buf); }), -1);
}

TEST_F(File64Test, FailedOpenReportsAndLeavesNothingToClose) {
  CFileException e;
  {
    CFile64 f;
    EXPECT_FALSE(f.Open("C:\\missing.mpg", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, &e));
    EXPECT_EQ(f.m_hFile, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(f.m_bCloseOnDelete);
    // The inner block makes the destructor run before the last error is read back.
    SetLastError(12345);  // a CloseHandle on the way out would overwrite it
  }
  EXPECT_EQ(GetLastError(), 12345u);
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(e.m_lOsError, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(e.m_strFileName, "C:\\missing.mpg");
}

TEST_F(File64Test, SecondOpenReplacesTheFirstFile) {
  home_.Write("a.bin", "aaaa");
  home_.Write("b.bin", "bb");
  CFile64 f;
  ASSERT_TRUE(f.Open("C:\\a.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  // Counted with the first file open; an equal count after the second Open shows that the first
  // handle was closed.
  const size_t handles = win32::OpenHandleCount();
  ASSERT_TRUE(f.Open("C:\\b.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_EQ(win32::OpenHandleCount(), handles);
  EXPECT_EQ(f.GetLength(), 2u);
  EXPECT_EQ(f.m_strFileName, "C:\\b.bin");
}

}  // namespace
