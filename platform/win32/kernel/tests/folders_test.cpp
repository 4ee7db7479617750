/*
 * Checks the calls that work on names instead of open handles: move, copy, delete, attributes,
 * folder creation, temporary names, full paths, special folders and the stdio helpers. Tests call
 * them with Windows paths, often in another case than the stored name, and then look at the host
 * files through home_, IsDir and Exists. Failures are checked through GetLastError, or errno for
 * the C-style calls, right after the call that failed. Many tests build on their own earlier
 * steps, so the order of the lines matters.
 */
#include "win32/folders.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "sarn/temp_home.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/stdio_file.h"

namespace {

using FoldersTest = sarn::test::HomeTest;

bool IsDir(const std::string& host) {
  struct stat st;
  // Asks the host directly, so the path is not matched without regard to case as the Windows calls
  // do. A link to a folder counts as a folder.
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& host) {
  struct stat st;
  // lstat looks at the entry itself, so even a link whose target is gone counts as existing.
  return lstat(host.c_str(), &st) == 0;
}

TEST_F(FoldersTest, MoveFileNeverOverwrites) {
  home_.Write("List/a.lst", "A");
  home_.Write("List/b.lst", "B");
  // The target differs from the existing b.lst only in case, which still has to count as the same
  // name.
  EXPECT_FALSE(MoveFileA("C:\\List\\a.lst", "C:\\LIST\\B.LST"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(home_.Read("List/a.lst"), "A");
  EXPECT_EQ(home_.Read("List/b.lst"), "B");

  ASSERT_TRUE(MoveFileA("C:\\List\\a.lst", "C:\\list\\c.lst"));
  EXPECT_EQ(home_.Read("List/c.lst"), "A");
  EXPECT_FALSE(Exists(home_.File("List/a.lst")));
  // Here the existing file found under the new name is the source itself, so it must not be
  // refused as an overwrite.
  ASSERT_TRUE(MoveFileA("C:\\List\\c.lst", "C:\\List\\C.LST"));  // a change of case
  EXPECT_EQ(home_.Read("List/C.LST"), "A");
  ASSERT_TRUE(MoveFileA("C:\\List", "C:\\Lists"));
  EXPECT_EQ(home_.Read("Lists/b.lst"), "B");

  // A missing source reports the file, while a missing target folder, as in the next call, reports
  // the path.
  EXPECT_FALSE(MoveFileA("C:\\Lists\\none", "C:\\Lists\\x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(MoveFileA("C:\\Lists\\b.lst", "C:\\Nowhere\\b.lst"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FoldersTest, MoveFileExReplacesFilesOnly) {
  home_.Write("a", "A");
  home_.Write("b", "B");
  home_.Write("Dir/x", "");
  ASSERT_TRUE(MoveFileExA("C:\\a", "C:\\b", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(home_.Read("b"), "A");
  EXPECT_FALSE(Exists(home_.File("a")));
  // The replace flag covers files. A folder as target is refused and the source stays where it
  // was.
  EXPECT_FALSE(MoveFileExA("C:\\b", "C:\\Dir", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(home_.Read("b"), "A");
}

TEST_F(FoldersTest, OpenFilesWithoutShareDeleteStayPut) {
  home_.Write("open.dat", "x");
  home_.Write("free.dat", "y");
  // The refused pass has to come first: it leaves both files in place for the second pass, which
  // moves, replaces and finally deletes them.
  for (DWORD share : {FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE}) {
    bool allowed = share & FILE_SHARE_DELETE;
    HANDLE h = CreateFileA("C:\\open.dat", GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(static_cast<bool>(MoveFileA("C:\\open.dat", "C:\\moved.dat")), allowed);
    if (allowed) {
      // Moves the file back so that the next calls find it under its old name.
      ASSERT_TRUE(MoveFileA("C:\\moved.dat", "C:\\open.dat"));
    }
    // Replacing a file removes the old one, so the open handle on the target must share deletion
    // for this too.
    EXPECT_EQ(static_cast<bool>(MoveFileExA("C:\\free.dat", "C:\\open.dat", MOVEFILE_REPLACE_EXISTING)), allowed);
    // The successful move used up the source.
    if (allowed) home_.Write("free.dat", "y");
    EXPECT_EQ(static_cast<bool>(DeleteFileA("C:\\open.dat")), allowed);
    if (!allowed) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    CloseHandle(h);
  }
  EXPECT_FALSE(Exists(home_.File("open.dat")));
}

TEST_F(FoldersTest, DeleteAndRemoveAnswers) {
  home_.Write("Dir/f.txt", "x");
  home_.Write("ro.txt", "x");
  ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  const struct {
    // Both calls have the same signature, so one table can drive them.
    BOOL (*call)(LPCSTR);
    const char* name;
    DWORD error;
  } cases[] = {
      {DeleteFileA, "C:\\none.txt", ERROR_FILE_NOT_FOUND},
      {DeleteFileA, "C:\\NoDir\\f.txt", ERROR_PATH_NOT_FOUND},
      {DeleteFileA, "C:\\Dir", ERROR_ACCESS_DENIED},
      {DeleteFileA, "C:\\ro.txt", ERROR_ACCESS_DENIED},
      {RemoveDirectoryA, "C:\\Dir", ERROR_DIR_NOT_EMPTY},
      {RemoveDirectoryA, "C:\\none", ERROR_FILE_NOT_FOUND},
      {RemoveDirectoryA, "C:\\ro.txt", ERROR_DIRECTORY},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.call(c.name)) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // Empties the folder, so the RemoveDirectoryA that failed above with ERROR_DIR_NOT_EMPTY can now
  // succeed.
  EXPECT_TRUE(DeleteFileA("C:\\dir\\F.TXT"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\DIR"));
  EXPECT_FALSE(Exists(home_.File("Dir")));
  // Clearing the attribute is what makes the same delete work that was refused above.
  ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA("C:\\ro.txt"));
}

TEST_F(FoldersTest, AttributesAndAccess) {
  home_.Write("Dir/f.txt", "x");
  const struct {
    const char* name;
    DWORD attributes;
    // 0 marks a case that succeeds, where the last error is not checked.
    DWORD error;
  } cases[] = {
      {"C:\\Dir", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"C:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"C:\\DIR\\F.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
      {"C:\\Dir\\none", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {"C:\\None\\none", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileAttributesA(c.name), c.attributes) << c.name;
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
  }
  // The mode is a set of bits: 4 asks for reading, 2 for writing, 6 for both, and 0 just for
  // existence.
  EXPECT_EQ(_access("C:\\Dir\\f.txt", 6), 0);
  ASSERT_TRUE(SetFileAttributesA("C:\\Dir\\f.txt", FILE_ATTRIBUTE_READONLY));
  // Only the read-only bit was set, but a file reports the archive bit along with it.
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\f.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(_access("C:\\Dir\\f.txt", 2), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_access("C:\\Dir\\f.txt", 4), 0);
  EXPECT_EQ(_access("C:\\Dir\\g.txt", 0), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(PathFileExistsA("c:\\dir"));
  EXPECT_FALSE(PathFileExistsA("C:\\Dir\\g.txt"));
}

TEST_F(FoldersTest, CreatingFolders) {
  ASSERT_TRUE(CreateDirectoryA("C:\\New", nullptr));
  EXPECT_FALSE(CreateDirectoryA("C:\\NEW", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // CreateDirectoryA makes a single level and does not fill in missing parents.
  EXPECT_FALSE(CreateDirectoryA("C:\\Missing\\New", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // Up to the last backslash only, reusing folders that differ in case.
  ASSERT_TRUE(MakeSureDirectoryPathExists("C:\\new\\Rec\\2024\\file.ts"));
  EXPECT_TRUE(IsDir(home_.File("New/Rec/2024")));
  EXPECT_FALSE(Exists(home_.File("New/Rec/2024/file.ts")));
  EXPECT_FALSE(Exists(home_.File("new")));
  // With a backslash at the end, the last part is a folder as well.
  ASSERT_TRUE(MakeSureDirectoryPathExists("C:\\New\\Deep\\"));
  EXPECT_TRUE(IsDir(home_.File("New/Deep")));
  home_.Write("file", "");
  // A plain file in the middle of the path cannot become a folder, so the call has to fail.
  EXPECT_FALSE(MakeSureDirectoryPathExists("C:\\file\\sub\\"));
}

TEST_F(FoldersTest, CopyFileHonoursFailIfExists) {
  home_.Write("src.lst", "new");
  home_.Write("dst.lst", "old");
  // TRUE forbids overwriting. The error is ERROR_FILE_EXISTS here, while MoveFileA reports
  // ERROR_ALREADY_EXISTS for a taken name.
  EXPECT_FALSE(CopyFileA("C:\\src.lst", "C:\\dst.lst", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(home_.Read("dst.lst"), "old");
  ASSERT_TRUE(CopyFileA("C:\\src.lst", "C:\\dst.lst", FALSE));
  EXPECT_EQ(home_.Read("dst.lst"), "new");
  ASSERT_TRUE(CopyFileA("C:\\SRC.LST", "C:\\copy.lst", TRUE));
  EXPECT_EQ(home_.Read("copy.lst"), "new");
  EXPECT_FALSE(CopyFileA("C:\\none", "C:\\x", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FoldersTest, TempFileNamesAreUnique) {
  char path[MAX_PATH];
  ASSERT_EQ(GetTempPathA(MAX_PATH, path), 8u);
  EXPECT_STREQ(path, "C:\\Temp\\");
  EXPECT_TRUE(IsDir(home_.File("Temp")));
  EXPECT_EQ(GetTempPathA(4, path), 9u);

  std::set<std::string> names;
  char name[MAX_PATH];
  UINT last = 0;
  for (int i = 0; i < 50; ++i) {
    // Three characters of the prefix are used, so recording becomes rec. The number 0 asks for a
    // free name, and the call creates the file to claim it.
    last = GetTempFileNameA("C:\\Temp\\", "recording", 0, name);
    ASSERT_NE(last, 0u);
    EXPECT_EQ(std::strncmp(name, "C:\\Temp\\rec", 11), 0) << name;
    EXPECT_EQ(std::string(name).substr(std::strlen(name) - 4), ".TMP");
    EXPECT_TRUE(PathFileExistsA(name)) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 50u);
  // A name already on the disk is skipped.
  char taken[32];
  // Builds the name that follows the last one, using the same uppercase hex and 16-bit wrap: after
  // 0xFFFF comes 0.
  snprintf(taken, sizeof taken, "Temp/rec%X.TMP", (last + 1) & 0xFFFF);
  home_.Write(taken, "keep");
  UINT next = GetTempFileNameA("C:\\Temp", "rec", 0, name);
  EXPECT_NE(next, (last + 1) & 0xFFFF);
  // The content shows that the existing file was neither reused nor emptied.
  EXPECT_EQ(home_.Read(taken), "keep");

  // A number other than 0 is used as given, cut to 16 bits: 0x1BEEF becomes 0xBEEF. The call then
  // just builds the name and creates no file.
  EXPECT_EQ(GetTempFileNameA("C:\\Temp", "ab", 0x1BEEF, name), 0xBEEFu);
  EXPECT_STREQ(name, "C:\\Temp\\abBEEF.TMP");
  EXPECT_FALSE(PathFileExistsA(name));
  EXPECT_EQ(GetTempFileNameA("C:\\NoSuch", "ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST_F(FoldersTest, FullPathsAndCurrentDirectory) {
  home_.Write("Work/x", "");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Work"));
  char buf[MAX_PATH];
  ASSERT_EQ(GetCurrentDirectoryA(MAX_PATH, buf), 7u);
  EXPECT_STREQ(buf, "C:\\Work");
  // C:\Work has 7 characters and needs 8 with its terminator, so a size of 7 is one short.
  EXPECT_EQ(GetCurrentDirectoryA(7, buf), 8u);

  const struct {
    const char* in;
    const char* out;
    // Points into the output buffer just past the last backslash. A path that ends in a backslash
    // has no such part.
    const char* filePart;  // null: none
  } cases[] = {
      {"a.lst", "C:\\Work\\a.lst", "a.lst"},
      {"..\\List\\b.lst", "C:\\List\\b.lst", "b.lst"},
      {"Sub\\", "C:\\Work\\Sub\\", nullptr},
      {"C:/", "C:\\", nullptr},
  };
  for (const auto& c : cases) {
    LPSTR part = nullptr;
    DWORD n = GetFullPathNameA(c.in, MAX_PATH, buf, &part);
    // The path is worked out from the text, so a.lst and b.lst need not exist.
    EXPECT_EQ(n, std::strlen(c.out)) << c.in;
    EXPECT_STREQ(buf, c.out) << c.in;
    if (c.filePart) {
      ASSERT_NE(part, nullptr) << c.in;
      EXPECT_STREQ(part, c.filePart);
    } else {
      EXPECT_EQ(part, nullptr) << c.in;
    }
  }
  // C:\Work\a.lst has 13 characters, and the needed size counts the terminator as well.
  EXPECT_EQ(GetFullPathNameA("a.lst", 5, buf, nullptr), 14u);

  // Relative names of the other calls go through the same current directory.
  HANDLE h = CreateFileA("rel.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(Exists(home_.File("Work/rel.txt")));
  // The path exists but is a file, which gives ERROR_DIRECTORY.
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\Work\\x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST_F(FoldersTest, SystemAndSpecialFoldersLiveInTheHome) {
  char buf[MAX_PATH];
  ASSERT_EQ(GetWindowsDirectoryA(buf, MAX_PATH), 10u);
  EXPECT_STREQ(buf, "C:\\Windows");
  ASSERT_EQ(GetSystemDirectoryA(buf, MAX_PATH), 19u);
  EXPECT_STREQ(buf, "C:\\Windows\\System32");
  EXPECT_TRUE(IsDir(home_.File("Windows/System32")));
  // C:\Windows has 10 characters, so the needed size is 11.
  EXPECT_EQ(GetWindowsDirectoryA(buf, 3), 11u);

  const struct {
    // May carry CSIDL_FLAG_CREATE on top of the folder number, as the last row does. The flag must
    // not keep the folder from being recognized.
    int csidl;
    const char* win;
    const char* host;
  } cases[] = {
      {CSIDL_PERSONAL, "C:\\My Documents", "My Documents"},
      {CSIDL_MYVIDEO, "C:\\My Documents\\My Videos", "My Documents/My Videos"},
      {CSIDL_MYPICTURES, "C:\\My Documents\\My Pictures", "My Documents/My Pictures"},
      {CSIDL_DESKTOPDIRECTORY, "C:\\Desktop", "Desktop"},
      {CSIDL_APPDATA, "C:\\Application Data", "Application Data"},
      {CSIDL_COMMON_APPDATA, "C:\\ProgramData", "ProgramData"},
      {CSIDL_PROGRAM_FILES, "C:\\Program Files", "Program Files"},
      {CSIDL_WINDOWS, "C:\\Windows", "Windows"},
      {CSIDL_SYSTEM | CSIDL_FLAG_CREATE, "C:\\Windows\\System32", "Windows/System32"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, buf, c.csidl, FALSE)) << c.csidl;
    EXPECT_STREQ(buf, c.win);
    // The call above passed FALSE for creation, so the folder has to be there without being asked
    // for.
    EXPECT_TRUE(IsDir(home_.File(c.host))) << c.host;
    // The two calls must agree on the path, but this one answers with an HRESULT, where success is
    // S_OK and not TRUE.
    ASSERT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, buf), S_OK);
    EXPECT_STREQ(buf, c.win);
  }
  // An unknown folder number fails even when creation is asked for.
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, buf, 0x7777, TRUE));
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x7777, nullptr, 0, buf), E_INVALIDARG);
}

TEST_F(FoldersTest, StdioUsesWindowsPaths) {
  home_.Write("List/keep.txt", "");
  // The t for text mode must be accepted, and the line end stays a single newline, as the host
  // content below shows.
  FILE* f = win32::OpenStdio("C:\\LIST\\new.txt", "wt");
  ASSERT_NE(f, nullptr);
  std::fputs("line\n", f);
  // Closing writes out the buffer, so it has to happen before the host file is read.
  std::fclose(f);
  EXPECT_EQ(home_.Read("List/new.txt"), "line\n");
  // Another spelling of the name has to open the file just written.
  f = win32::OpenStdio("c:\\list\\NEW.TXT", "rb");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  EXPECT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "line\n");
  std::fclose(f);
  EXPECT_EQ(win32::OpenStdio("C:\\List\\none.txt", "r"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // The file exists, so it is the mode that gets refused here.
  EXPECT_EQ(win32::OpenStdio("C:\\List\\new.txt", "x"), nullptr);

  // An existing target is refused with EACCES, unlike the POSIX rename, which would replace it.
  EXPECT_EQ(win32::RenameFile("C:\\List\\new.txt", "C:\\List\\keep.txt"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(win32::RenameFile("C:\\List\\new.txt", "C:\\List\\renamed.txt"), 0);
  EXPECT_EQ(win32::RemoveFile("C:\\List\\RENAMED.txt"), 0);
  // The first removal found the file under another spelling, so nothing is left for this one.
  EXPECT_EQ(win32::RemoveFile("C:\\List\\renamed.txt"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(Exists(home_.File("List/renamed.txt")));
}

}  // namespace
