/*
 * Exercises the file wrapper on real files in a temporary home: seeking by origin and sign,
 * reading up to and past the end, duplicating, writing, truncating and locking. The steps within a
 * test build on each other, since each seek or read starts where the one before left the file
 * position.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "receive/Win32File.h"
#include "sarn/temp_home.h"

namespace {

class Win32FileTest : public sarn::test::HomeTest {
 protected:
  // Byte i holds i & 0xFF, so byte 255 is 255 and byte 256 is 0 again. The stream closes on
  // return, before the caller opens the file.
  std::string MakeFile(size_t n) {
    std::ofstream out(home_.File("data.bin"), std::ios::binary);
    for (size_t i = 0; i < n; ++i) out.put(static_cast<char>(i & 0xFF));
    return "C:\\data.bin";
  }
};

TEST_F(Win32FileTest, SeekOriginsAndSigns) {
  CWin32File f;
  ASSERT_TRUE(f.Open(MakeFile(1000).c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  // Origin 0 is the start, 1 the current position, 2 the end. The distance is unsigned; sign 1
  // goes forward and 0 back.
  struct Case {
    ULONGLONG distance;
    int origin, sign;
    LONGLONG expect;
  } cases[] = {
      {100, 0, 0, 100},  // from the start the sign does not count
      {50, 1, 1, 150},   {30, 1, 0, 120}, {10, 2, 0, 990}, {0, 2, 1, 1000}, {1000, 1, 0, 0},
  };
  // The rows run in order: 100, then +50 is 150, then -30 is 120, and after the end at 1000 the
  // last row's -1000 gives 0.
  for (const auto& c : cases) EXPECT_EQ(f.Seek(c.distance, c.origin, c.sign), c.expect) << c.origin << "/" << c.distance;
  EXPECT_EQ(f.Seek(1, 1, 0), -1) << "before the start";
  // A refused seek leaves the position where it was.
  EXPECT_EQ(f.GetPosition(), 0);
  EXPECT_EQ(f.SeekToEnd(), 1000);
  EXPECT_EQ(f.SeekToBegin(), 0);
}

TEST_F(Win32FileTest, ReadsWritesAndLengths) {
  CWin32File f;
  EXPECT_FALSE(f.Open("C:\\missing\\x", GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.GetLength(), -1);
  std::string path = MakeFile(300);
  ASSERT_TRUE(f.Open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_EQ(f.GetLength(), 300);
  EXPECT_EQ(f.GetFileType(), static_cast<DWORD>(FILE_TYPE_DISK));
  uint8_t buf[256];
  EXPECT_EQ(f.Read(buf, 256), 256u);
  EXPECT_EQ(buf[255], 255);
  EXPECT_EQ(f.Read(buf, 256), 44u) << "the rest";
  EXPECT_EQ(f.Read(buf, 256), 0u);
  EXPECT_FALSE(f.Write(buf, 1)) << "opened for reading";

  std::unique_ptr<CWin32File> dup(f.Duplicate());
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->GetLength(), 300);
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Read(buf, 1), 0u);
  EXPECT_EQ(f.Duplicate(), nullptr);
  // The caller owns the duplicate, and closing f does not close it.
  EXPECT_EQ(dup->SeekToBegin(), 0) << "the duplicate outlives the original";
  EXPECT_EQ(dup->Read(buf, 2), 2u);

  CWin32File w;
  ASSERT_TRUE(w.Open("C:\\out.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
  EXPECT_TRUE(w.Write("abcdef", 6));
  // Cuts the six bytes just written down to "abcd".
  EXPECT_TRUE(w.SetLength(4));
  EXPECT_EQ(w.GetLength(), 4);
  EXPECT_TRUE(w.Flush());
  EXPECT_TRUE(w.LockRange(0, 2));
  EXPECT_TRUE(w.UnlockRange(0, 2));
  EXPECT_FALSE(w.UnlockRange(0, 2)) << "not locked";
}

}  // namespace
