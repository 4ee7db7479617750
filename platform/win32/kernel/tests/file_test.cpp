/*
 * Checks the file calls on handles: opening, sharing, reading, writing, seeking, times and
 * byte-range locks. Tests use Windows paths and compare the outcome with the host files, which
 * home_ reads and writes directly, past the handle layer. Open supplies the usual arguments and
 * Handle closes the result at the end of its scope. That scope matters, because share modes and
 * locks last as long as the handle, so the order and lifetime of the Handle objects decide what a
 * later open may do.
 */
#include "win32/file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "sarn/temp_home.h"
#include "win32/folders.h"
#include "win32/handle.h"

namespace {

// Closes a handle at the end of a scope.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    // A failed CreateFileA gives INVALID_HANDLE_VALUE and not null, so that is the value to leave
    // alone.
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // A copy would close the same handle a second time.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

// The default share mode lets a test open one file several times for reading and writing. It
// leaves out FILE_SHARE_DELETE.
HANDLE Open(const char* name, DWORD access, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE,
            DWORD disposition = OPEN_EXISTING, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
}

using FileTest = sarn::test::HomeTest;

TEST_F(FileTest, CreateDispositionsAnswerAsWindows) {
  const struct {
    DWORD disposition;
    bool exists;
    bool opens;
    // Checked on success too: CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing file and still
    // report ERROR_ALREADY_EXISTS.
    DWORD error;
    const char* contentAfter;  // null: the file must not exist
  } cases[] = {
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string rel = "Data/f" + std::to_string(i++) + ".bin";
    // Keeps the folder in place when the file itself is missing. Otherwise those cases would fail
    // for the missing path instead of the missing file.
    home_.Write("Data/keep", "");
    if (c.exists) home_.Write(rel, "old");
    // The folder matches without regard to case.
    std::string win = "C:\\DATA\\" + rel.substr(5);
    // A leftover value no case expects, so ERROR_SUCCESS proves that the open resets the last
    // error.
    SetLastError(12345);
    Handle f(Open(win.c_str(), GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
    EXPECT_EQ(f.ok(), c.opens) << c.disposition << " exists=" << c.exists;
    EXPECT_EQ(GetLastError(), c.error) << c.disposition << " exists=" << c.exists;
    struct stat st;
    bool there = stat(home_.File(rel).c_str(), &st) == 0;
    EXPECT_EQ(there, c.contentAfter != nullptr) << c.disposition;
    if (there && c.contentAfter) {
      EXPECT_EQ(home_.Read(rel), c.contentAfter) << c.disposition;
    }
  }
}

TEST_F(FileTest, CreateRefusesFoldersMissingFoldersAndReadOnlyFiles) {
  home_.Write("Folder/ro.txt", "x");
  ASSERT_TRUE(SetFileAttributesA("C:\\Folder\\ro.txt", FILE_ATTRIBUTE_READONLY));
  const struct {
    const char* name;
    DWORD access;
    DWORD disposition;
    // TRUNCATE_EXISTING without write access is a bad parameter, and that answer comes even though
    // the file is read-only as well.
    DWORD error;
  } cases[] = {
      {"C:\\Folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\Folder", GENERIC_WRITE, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
      {"C:\\Missing\\f.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"C:\\Missing\\f.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"C:\\Folder\\ro.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\Folder\\ro.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"C:\\Folder\\ro.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
      {"Q:\\f.txt", GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_DRIVE},
  };
  for (const auto& c : cases) {
    Handle f(Open(c.name, c.access, FILE_SHARE_READ, c.disposition));
    EXPECT_FALSE(f.ok()) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
  }
  // The refused CREATE_ALWAYS must not have emptied the file before it noticed the read-only
  // attribute.
  EXPECT_EQ(home_.Read("Folder/ro.txt"), "x");
  Handle ro(Open("C:\\Folder\\ro.txt", GENERIC_READ));
  EXPECT_TRUE(ro.ok());
}

// The rule works both ways: the first handle must share what the second wants to do, and the
// second must share what the first already does. For example, a writer that shares reading still
// blocks a reader that does not share writing.
TEST_F(FileTest, ShareModesConflictBetweenHandles) {
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE,
                  SD = FILE_SHARE_DELETE;
  const struct {
    DWORD access1, share1, access2, share2;
    bool second;
  } cases[] = {
      {R, SR, R, SR, true},
      {R, SR, W, SR | SW, false},     // the first does not share writing
      {W, SR, R, SR, false},          // the second does not let the first write
      {W, SR, R, SR | SW, true},
      {R | W, 0, R, SR | SW | SD, false},
      {R, SR | SW, W, SR | SW, true},
      {R, 0, 0, 0, true},             // an attribute-only open never conflicts
      {R, SR | SW | SD, DELETE, SR | SW, true},
      {R, SR | SW, DELETE, SR | SW | SD, false},
  };
  home_.Write("shared.dat", "0123456789");
  for (const auto& c : cases) {
    Handle first(Open("C:\\shared.dat", c.access1, c.share1));
    ASSERT_TRUE(first.ok());
    // The other spelling shows that conflicts follow the file and not the name. Both handles close
    // at the end of the pass, so no case affects the next.
    Handle second(Open("C:\\SHARED.DAT", c.access2, c.share2));
    EXPECT_EQ(second.ok(), c.second) << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
    if (!second.ok()) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
  }
  // A refused CREATE_ALWAYS leaves the file as it was; closing frees it.
  {
    Handle reader(Open("C:\\shared.dat", GENERIC_READ, FILE_SHARE_READ));
    // The sharing check has to come before the truncation, or the refused call would already have
    // destroyed the content.
    Handle writer(Open("C:\\shared.dat", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(home_.Read("shared.dat"), "0123456789");
  }
  // The same call succeeds now that the inner scope has closed the reader, and this time it
  // empties the file.
  Handle writer(Open("C:\\shared.dat", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
  EXPECT_TRUE(writer.ok());
  EXPECT_EQ(home_.Read("shared.dat"), "");
}

TEST_F(FileTest, ReadAndWriteCountBytes) {
  Handle f(Open("C:\\rw.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS));
  ASSERT_TRUE(f.ok());
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f.h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  ASSERT_EQ(SetFilePointer(f.h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[32] = {};
  // Asks for 32 bytes at position 6 of 11 and gets the 5 that are left. The next read starts at
  // the end and still succeeds, with a count of 0.
  ASSERT_TRUE(ReadFile(f.h, buf, sizeof buf, &n, nullptr));  // short read at the end
  EXPECT_EQ(std::string(buf, n), "world");
  ASSERT_TRUE(ReadFile(f.h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(SetFilePointer(f.h, 5, nullptr, FILE_BEGIN), 5u);
  // Cuts the file at the current pointer, which was just set to 5.
  ASSERT_TRUE(SetEndOfFile(f.h));
  EXPECT_EQ(GetFileSize(f.h, nullptr), 5u);
  EXPECT_EQ(GetFileType(f.h), static_cast<DWORD>(FILE_TYPE_DISK));
  EXPECT_TRUE(FlushFileBuffers(f.h));

  Handle ro(Open("C:\\rw.bin", GENERIC_READ));
  // Access is checked per handle: f may still write to the same file while this one may not.
  EXPECT_FALSE(WriteFile(ro.h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  Handle wo(Open("C:\\rw.bin", GENERIC_WRITE));
  EXPECT_FALSE(ReadFile(wo.h, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x7777), buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED o{};
  // The casts split the 64-bit offset in two. 5 GiB + 1 is 0x140000001, which gives Offset
  // 0x40000001 and OffsetHigh 1.
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

TEST_F(FileTest, PositionalCallsLeaveTheFilePointer) {
  Handle f(Open("C:\\at.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
  ASSERT_TRUE(f.ok());
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f.h, "ab", 2, &n, nullptr));
  // If the high part were dropped, this write would land at 1 GiB + 1.
  OVERLAPPED far = At((5ull << 30) + 1);  // past 4 GiB: the high part counts
  ASSERT_TRUE(WriteFile(f.h, "far", 3, &n, &far));
  EXPECT_EQ(far.InternalHigh, 3u);
  // Overwrites the b and adds one byte, so the file now starts with aXY.
  OVERLAPPED mid = At(1);
  ASSERT_TRUE(WriteFile(f.h, "XY", 2, &n, &mid));
  EXPECT_EQ(SetFilePointer(f.h, 0, nullptr, FILE_CURRENT), 2u) << "the pointer stays after the first write";

  char buf[8] = {};
  OVERLAPPED head = At(0);
  ASSERT_TRUE(ReadFile(f.h, buf, 3, &n, &head));
  EXPECT_EQ(std::string(buf, n), "aXY");
  // The bytes of far sit at 5 GiB + 1 to + 3, so a read from + 2 finds two of them before the end.
  OVERLAPPED tail = At((5ull << 30) + 2);
  ASSERT_TRUE(ReadFile(f.h, buf, sizeof buf, &n, &tail));  // short at the end
  EXPECT_EQ(std::string(buf, n), "ar");
  // This offset is exactly the end of the file. A positional read there fails with
  // ERROR_HANDLE_EOF, whereas a plain read at the end succeeds with 0 bytes.
  OVERLAPPED end = At((5ull << 30) + 4);
  EXPECT_FALSE(ReadFile(f.h, buf, 1, &n, &end));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  EXPECT_EQ(n, 0u);
  ASSERT_TRUE(ReadFile(f.h, buf, 1, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "Y") << "the plain read goes on at the file pointer";
}

TEST_F(FileTest, WriteToFullDiskAnswersDiskFull) {
  struct stat st;
  if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
  Handle f(Open("Z:\\dev\\full", GENERIC_WRITE));
  ASSERT_TRUE(f.ok());
  // Starts at a nonzero value, so the 0 below must come from the failed call.
  DWORD n = 99;
  EXPECT_FALSE(WriteFile(f.h, "data", 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(GetFileType(f.h), static_cast<DWORD>(FILE_TYPE_CHAR));
}

TEST_F(FileTest, PositionsPastFourGiBUseTheHighPart) {
  Handle f(Open("C:\\sparse.ts", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
  ASSERT_TRUE(f.ok());
  const uint64_t fiveGiB = 5ull << 30;
  LONG high = 1;
  // 5 GiB is 0x140000000: high part 1, low part 0x40000000. The call returns the low half and
  // writes the high half back through the pointer.
  ASSERT_EQ(SetFilePointer(f.h, 0x40000000, &high, FILE_BEGIN), 0x40000000u);
  EXPECT_EQ(high, 1);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f.h, "tail", 4, &n, nullptr));
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(f.h, &sizeHigh), 0x40000004u);
  EXPECT_EQ(sizeHigh, 1u);
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(f.h, &size));
  EXPECT_EQ(static_cast<uint64_t>(size.QuadPart), fiveGiB + 4);

  // Back by 4 from the end through a negative 64-bit distance.
  high = -1;
  // A high part of -1 extends the sign, so the distance is -4 in 64 bits. With 0 there, the same
  // low bits would mean 4294967292 forward. The end is 5 GiB + 4, so this lands on 5 GiB.
  ASSERT_EQ(SetFilePointer(f.h, -4, &high, FILE_END), 0x40000000u);
  char buf[8] = {};
  ASSERT_TRUE(ReadFile(f.h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "tail");
  LARGE_INTEGER to, at;
  to.QuadPart = static_cast<LONGLONG>(fiveGiB - 2);
  ASSERT_TRUE(SetFilePointerEx(f.h, to, &at, FILE_BEGIN));
  EXPECT_EQ(at.QuadPart, to.QuadPart);
  ASSERT_TRUE(ReadFile(f.h, buf, sizeof buf, &n, nullptr));
  // The two bytes before the tail were never written and read as zeros. The explicit length keeps
  // them in the expected string.
  EXPECT_EQ(std::string(buf, n), std::string("\0\0tail", 6));
}

TEST_F(FileTest, SetFilePointerFailureRules) {
  Handle f(Open("C:\\p.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
  ASSERT_TRUE(f.ok());
  // A low part of 0xFFFFFFFF is a real position: only GetLastError tells.
  LONG high = 1;
  // Set to an error first, because NO_ERROR afterwards is what separates this success from a
  // failure with the same return value. The position is 0x1FFFFFFFF, one byte below 8 GiB.
  SetLastError(ERROR_GEN_FAILURE);
  EXPECT_EQ(SetFilePointer(f.h, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(high, 1);
  const struct {
    // Without a high part the low part is a signed distance, so -1 lies before the start. With a
    // high part of -1, the pair still means just -10.
    LONG low;
    bool withHigh;
    LONG high;
    DWORD method;
    DWORD error;
  } failing[] = {
      {-1, false, 0, FILE_BEGIN, ERROR_NEGATIVE_SEEK},
      {-10, true, -1, FILE_BEGIN, ERROR_NEGATIVE_SEEK},
      {0x7FFFFFFF, false, 0, FILE_CURRENT, ERROR_INVALID_PARAMETER},  // past 4 GiB without a high part
      {0, true, 0, 7, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : failing) {
    // The call may write through this pointer, so it gets a copy and the table stays constant.
    LONG h = c.high;
    EXPECT_EQ(SetFilePointer(f.h, c.low, c.withHigh ? &h : nullptr, c.method), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), c.error) << c.low;
  }
  // Failures leave the position where it was.
  LONG zero = 0;
  // Moving by 0 from the current position reads the pointer: still 0x1FFFFFFFF, split into
  // 0xFFFFFFFF and 1.
  EXPECT_EQ(SetFilePointer(f.h, 0, &zero, FILE_CURRENT), 0xFFFFFFFFu);
  EXPECT_EQ(zero, 1);
}

TEST_F(FileTest, FileTimesRoundTrip) {
  Handle f(Open("C:\\t.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
  ASSERT_TRUE(f.ok());
  // 2020-01-02 03:04:05 UTC in 100 ns units since 1601.
  const uint64_t t = 132224798450000000ull;
  FILETIME write{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
  FILETIME zero{0, 0};
  // A null pointer leaves the creation time alone, and a time of zero leaves the access time
  // alone.
  ASSERT_TRUE(SetFileTime(f.h, nullptr, &zero, &write));
  FILETIME created{}, access{}, written{};
  ASSERT_TRUE(GetFileTime(f.h, &created, &access, &written));
  EXPECT_EQ(written.dwLowDateTime, write.dwLowDateTime);
  EXPECT_EQ(written.dwHighDateTime, write.dwHighDateTime);
  // One step of the high half is about seven minutes, so comparing that half is enough to tell the
  // file's own recent access time from the written one.
  EXPECT_NE(access.dwHighDateTime, write.dwHighDateTime);  // zero kept the old time
  EXPECT_NE(created.dwHighDateTime, 0u);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA("C:\\T.BIN", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, write.dwLowDateTime);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FileTest, LockedRangesRefuseOtherHandles) {
  home_.Write("locked.dat", std::string(100, 'x'));
  Handle a(Open("C:\\locked.dat", GENERIC_READ | GENERIC_WRITE));
  Handle b(Open("C:\\locked.dat", GENERIC_READ | GENERIC_WRITE));
  ASSERT_TRUE(a.ok() && b.ok());
  // Locks 20 bytes from offset 10, so 10 to 29. The range 25 to 34 overlaps it, while 30 to 39
  // merely touches it.
  ASSERT_TRUE(LockFile(a.h, 10, 0, 20, 0));
  EXPECT_FALSE(LockFile(b.h, 25, 0, 10, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  EXPECT_TRUE(LockFile(b.h, 30, 0, 10, 0));  // touching, not overlapping

  char buf[8];
  DWORD n = 0;
  SetFilePointer(b.h, 15, nullptr, FILE_BEGIN);
  EXPECT_FALSE(ReadFile(b.h, buf, 8, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  // The handle that holds the lock may still write inside it.
  SetFilePointer(a.h, 15, nullptr, FILE_BEGIN);
  EXPECT_TRUE(WriteFile(a.h, "own", 3, &n, nullptr));

  // An unlock has to name exactly the range that was locked. Part of it is refused, and so is the
  // full range through the other handle.
  EXPECT_FALSE(UnlockFile(a.h, 10, 0, 5, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_FALSE(UnlockFile(b.h, 10, 0, 20, 0));
  ASSERT_TRUE(UnlockFile(a.h, 10, 0, 20, 0));
  EXPECT_TRUE(ReadFile(b.h, buf, 8, &n, nullptr));
}

TEST_F(FileTest, ClosingReleasesTheFile) {
  size_t before = win32::OpenHandleCount();
  HANDLE h = Open("C:\\c.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(win32::OpenHandleCount(), before + 1);
  // Left locked on purpose: closing the handle must drop the lock along with the share claim,
  // which the reopening below proves.
  ASSERT_TRUE(LockFile(h, 0, 0, 10, 0));
  // Refused because the open handle does not share deletion, so the file is still there to be
  // opened again.
  EXPECT_FALSE(DeleteFileA("C:\\c.bin"));
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_EQ(win32::OpenHandleCount(), before);
  Handle again(Open("C:\\c.bin", GENERIC_WRITE, 0));
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(LockFile(again.h, 0, 0, 10, 0));
}

}  // namespace
