/*
 * Checks file searches: which names a pattern finds and in what order, the data in each entry, the
 * errors when nothing matches, and the bare pattern matcher. List runs one search from first entry
 * to close and returns the names, so most tests compare whole lists. One test drives the find
 * calls directly, because it needs the entry data and the state of the handle.
 */
#include "win32/find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sarn/temp_home.h"
#include "win32/file.h"
#include "win32/folders.h"
#include "win32/handle.h"

namespace {

using FindTest = sarn::test::HomeTest;

// Every name FindFirstFileA/FindNextFileA give for pattern, in order; the
// error when nothing was found.
std::vector<std::string> List(const char* pattern, DWORD* error = nullptr) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA d;
  // The first entry arrives together with the handle, which is why the loop below stores a name
  // before it asks for the next.
  HANDLE h = FindFirstFileA(pattern, &d);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return names;
  }
  do {
    names.push_back(d.cFileName);
  } while (FindNextFileA(h, &d));
  // The loop ends on any failure, so this makes sure it ended because the entries ran out. It has
  // to be read before FindClose can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  return names;
}

using Names = std::vector<std::string>;

TEST_F(FindTest, WildcardsFollowWindowsRules) {
  for (const char* f : {"a.txt", "B.TXT", "readme", "c.tx", "data.tar.gz", "a.txt.bak"}) home_.Write(std::string("Dir/") + f, "x");
  home_.Write("Dir/Sub/inner", "x");
  // The lists are compared in order: the dot entries first, then files and folders sorted together
  // without regard to case.
  const Names all = {".", "..", "a.txt", "a.txt.bak", "B.TXT", "c.tx", "data.tar.gz", "readme", "Sub"};
  const struct {
    // Some forms are special: *.* also finds names without a dot, and a pattern ending in a dot
    // finds names without an extension.
    const char* pattern;
    Names names;
  } cases[] = {
      {"C:\\Dir\\*", all},
      {"C:\\dir\\*.*", all},
      {"c:/DIR/*.txt", {"a.txt", "B.TXT"}},
      {"C:\\Dir\\?.TXT", {"a.txt", "B.TXT"}},
      {"C:\\Dir\\??.tx", {"c.tx"}},  // a '?' before the dot may match nothing
      {"C:\\Dir\\read*", {"readme"}},
      {"C:\\Dir\\README", {"readme"}},
      {"C:\\Dir\\*.", {".", "..", "readme", "Sub"}},
      {"C:\\Dir\\*.gz", {"data.tar.gz"}},
      {"C:\\Dir\\*t*.*a*", {"a.txt.bak", "data.tar.gz"}},
      {"C:\\Dir\\sub\\*", {".", "..", "inner"}},
  };
  for (const auto& c : cases) EXPECT_EQ(List(c.pattern), c.names) << c.pattern;

  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Dir"));
  EXPECT_EQ(List("*.txt"), (Names{"a.txt", "B.TXT"}));
  EXPECT_EQ(List("Sub\\i*"), (Names{"inner"}));
}

TEST_F(FindTest, NothingFoundAnswers) {
  home_.Write("Dir/a.txt", "x");
  const struct {
    const char* pattern;
    // A folder that exists but has no match gives ERROR_FILE_NOT_FOUND. ERROR_PATH_NOT_FOUND means
    // that the folder part is missing or is a file.
    DWORD error;
  } cases[] = {
      {"C:\\Dir\\*.lst", ERROR_FILE_NOT_FOUND},
      {"C:\\Dir\\", ERROR_FILE_NOT_FOUND},
      {"C:\\Missing\\*", ERROR_PATH_NOT_FOUND},
      {"C:\\Dir\\a.txt\\*", ERROR_PATH_NOT_FOUND},
      {"Q:\\*", ERROR_INVALID_DRIVE},
      {"\\\\server\\share\\*", ERROR_BAD_NETPATH},
  };
  for (const auto& c : cases) {
    DWORD err = 0;
    EXPECT_TRUE(List(c.pattern, &err).empty()) << c.pattern;
    EXPECT_EQ(err, c.error) << c.pattern;
  }
}

TEST_F(FindTest, RootHasNoDotEntries) {
  home_.Write("List/a.lst", "x");
  Names root = List("C:\\*");
  // Looks for single names, since the root may hold other entries than the one written here.
  EXPECT_NE(std::find(root.begin(), root.end(), "List"), root.end());
  EXPECT_EQ(std::find(root.begin(), root.end(), "."), root.end());
  EXPECT_EQ(std::find(root.begin(), root.end(), ".."), root.end());
}

TEST_F(FindTest, EntriesCarryAttributesSizesAndTimes) {
  home_.Write("Rec/Sub/x", "");
  HANDLE f = CreateFileA("C:\\Rec\\big.ts", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  LONG high = 1;
  // Moves to 4 GiB + 16 and ends the file there, so the size needs the high part without any data
  // being written.
  SetFilePointer(f, 0x10, &high, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(f));
  FILETIME written;
  ASSERT_TRUE(GetFileTime(f, nullptr, nullptr, &written));
  CloseHandle(f);
  // Set after the write time was read. The comparison below therefore also checks that changing
  // the attribute leaves that time alone.
  ASSERT_TRUE(SetFileAttributesA("C:\\Rec\\big.ts", FILE_ATTRIBUTE_READONLY));

  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA("C:\\Rec\\*.TS", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(d.cFileName, "big.ts");
  EXPECT_STREQ(d.cAlternateFileName, "");
  EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(d.nFileSizeHigh, 1u);
  EXPECT_EQ(d.nFileSizeLow, 0x10u);
  EXPECT_EQ(d.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
  EXPECT_EQ(d.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
  EXPECT_NE(d.ftCreationTime.dwHighDateTime, 0u);
  EXPECT_FALSE(FindNextFileA(h, &d));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));

  // Without a wildcard the search finds the folder itself, not its content, and gives the name as
  // it is stored.
  h = FindFirstFileA("C:\\Rec\\sub", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(d.cFileName, "Sub");
  EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(d.nFileSizeLow, 0u);
  EXPECT_TRUE(FindClose(h));
  // The first close ended the handle, so a second one must be refused.
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The star has to try several lengths: in xaybzc the three stars of *a*b*c take x, y and z. A
// trailing dot or .* also matches a name without a dot, and spare question marks at the end may
// match nothing.
TEST(MatchWildcard, Table) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "anything.at.all", true},   {"*.*", "nodot", true},     {"*.txt", "a.txt.bak", false},
      {"a.", "a", true},                {"a.", "a.b", false},       {"?", "ab", false},
      {"???", "ab", true},              {"a?c", "a.c", true},       {"*a*b*c", "xaybzc", true},
      {"*a*b*c", "xaybz", false},       {"ABC.*", "abc", true},     {"ab", "abc", false},
      {"*.t?t", "f.TXT", true},         {"", "a", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(win32::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

}  // namespace
