/*
 * Checks the translation between Windows paths and host paths, with a temporary home folder as
 * drive C:. A Windows path is first made absolute against the current directory, then each part is
 * matched with the names on disk without regard to case. Parts that don't exist are kept as given,
 * so that new files can be named. The current directory and the drive table are shared state, so
 * the tests set what they depend on before they look anything up.
 */
#include "win32/path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "sarn/file_times.h"
#include "sarn/temp_home.h"

namespace {

using PathTest = sarn::test::HomeTest;

// An empty out means that the path is refused.
struct NormCase {
  const char* current;
  const char* in;
  const char* out;
};

TEST_F(PathTest, NormalizeWinPath) {
  // Makes C:\work a real folder, since SetCurrentDir refuses one that doesn't exist.
  home_.Write("work/sub/x", "");
  // The work is done on the text alone and keeps the case given. From C:\work, ".\\sub\\..\\x"
  // drops "." and lets ".." cancel "sub", giving C:\work\x. A leading backslash starts at the root
  // of the drive, "C:sub" starts at the current directory, and surplus ".." parts stop at the
  // root.
  const NormCase cases[] = {
      {"C:\\", "C:\\x\\Y.lst", "C:\\x\\Y.lst"},
      {"C:\\", "c:/x//y\\\\z", "C:\\x\\y\\z"},
      {"C:\\", "C:\\List\\\\a.lst", "C:\\List\\a.lst"},
      {"C:\\work", "sub\\x", "C:\\work\\sub\\x"},
      {"C:\\work", ".\\sub\\..\\x", "C:\\work\\x"},
      {"C:\\work", "\\List", "C:\\List"},
      {"C:\\work", "C:sub", "C:\\work\\sub"},
      {"C:\\work", "..\\..\\..", "C:\\"},
      {"C:\\", "C:", "C:\\"},
      {"C:\\", "\\\\server\\share\\a", ""},
      {"C:\\", "", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(win32::SetCurrentDir(c.current)) << c.current;
    EXPECT_EQ(win32::NormalizeWinPath(c.in), c.out) << "in: " << c.in << " cwd: " << c.current;
  }
}

struct HostCase {
  const char* win;
  const char* host;  // relative to the home folder
};

TEST_F(PathTest, HostPathMatchesExistingNamesWithoutCase) {
  home_.Write("List/Cable.LST", "x");
  home_.Write("Favorite List/Temp.lst", "x");
  home_.Write("Skins/Default/Main.bmp", "x");
  const HostCase cases[] = {
      {"C:\\list\\cable.lst", "List/Cable.LST"},
      {"%s\\List\\a.lst", "%s/List/a.lst"},  // no such folder: kept as given
      {"C:\\LIST\\new.lst", "List/new.lst"},  // folder matched, new file kept
      {"c:/favorite list//TEMP.LST", "Favorite List/Temp.lst"},
      {"C:\\skins\\DEFAULT\\main.BMP", "Skins/Default/Main.bmp"},
      {"C:\\Skins\\Other\\Main.bmp", "Skins/Other/Main.bmp"},
  };
  // HostPath succeeds for names that don't exist too; only the spelling of the parts that were
  // found changes.
  for (const auto& c : cases) {
    std::string host;
    ASSERT_TRUE(win32::HostPath(c.win, &host)) << c.win;
    EXPECT_EQ(host, home_.File(c.host)) << c.win;
  }
}

TEST_F(PathTest, ResolveHostNoCaseMatchesEachExistingPart) {
  home_.Write("List/Cable.LST", "x");
  home_.Write("Skins/Default/Main.bmp", "x");
  const struct {
    std::string rel;   // below the home folder unless it starts with '/'
    const char* host;  // relative to the home folder
    // True when every part was found. The host path is filled in either way.
    bool complete;
  } cases[] = {
      {"List/Cable.LST", "List/Cable.LST", true},
      {"list/cable.lst", "List/Cable.LST", true},
      {"./skins//DEFAULT/main.BMP", "Skins/Default/Main.bmp", true},
      {"", "", true},
      {"LIST/new.lst", "List/new.lst", false},       // the folder matched, the new name kept
      {"nope/cable.lst", "nope/cable.lst", false},   // nothing looked up below a missing part
      {"skins/none/MAIN.bmp", "Skins/none/MAIN.bmp", false},
      {home_.Path() + "/LIST/cable.lst", "List/Cable.LST", true},  // from the root
  };
  for (const auto& c : cases) {
    std::string host;
    EXPECT_EQ(win32::ResolveHostNoCase(home_.Path(), c.rel, &host), c.complete) << c.rel;
    // An empty relative path resolves to the home folder itself.
    EXPECT_EQ(host, *c.host ? home_.File(c.host) : home_.Path()) << c.rel;
  }
}

// A folder that had stopped changing is looked through once; a change to it, even
// one that sets its time back as it was, is seen by the next look-up.
TEST_F(PathTest, NamesMatchedWithoutCaseFollowChangesOfTheirFolder) {
  sarn::test::ShortSettleAge age;
  const std::string folder = home_.File("Skins");
  const struct {
    const char* name;
    std::function<void()> change;
    const char* lookup;  // below the folder
    const char* host;    // what it finds; empty: nothing
  } cases[] = {
      {"a file added", [&] { home_.Write("Skins/New.BMP", "x"); }, "new.bmp", "New.BMP"},
      {"a file added, the folder's time set back as it was",
       [&] {
         // With the old time put back, the folder's modification time alone no longer shows that a
         // file was added.
         timespec before = sarn::test::ModifiedAt(folder);
         home_.Write("Skins/New.BMP", "x");
         ASSERT_TRUE(sarn::test::SetModified(folder, before));
       },
       "NEW.bmp", "New.BMP"},
      {"a file removed", [&] { std::remove(home_.File("Skins/Old.bmp").c_str()); }, "OLD.BMP", ""},
      {"a file renamed to another case",
       [&] { std::rename(home_.File("Skins/Old.bmp").c_str(), home_.File("Skins/OLD.Bmp").c_str()); }, "old.bmp",
       "OLD.Bmp"},
  };
  for (const auto& c : cases) {
    // Brings the folder back to Old.bmp alone, whatever the previous case left in it.
    std::remove(home_.File("Skins/New.BMP").c_str());
    std::remove(home_.File("Skins/OLD.Bmp").c_str());
    home_.Write("Skins/Old.bmp", "x");
    // The folder must have stopped changing before the first look-up, or its listing would not be
    // kept and the case would test nothing.
    ASSERT_TRUE(sarn::test::WaitSettled(folder)) << c.name;
    std::string host;
    ASSERT_TRUE(win32::ResolveHostNoCase(home_.Path(), "skins/OLD.BMP", &host)) << c.name;
    // Looked up before the change, so that the kept listing has no New.BMP in it. If it were used
    // again afterwards, the added file would be missed.
    EXPECT_FALSE(win32::ResolveHostNoCase(home_.Path(), "skins/new.bmp", &host)) << c.name << ": kept listing";
    c.change();
    const bool found = win32::ResolveHostNoCase(home_.Path(), std::string("skins/") + c.lookup, &host);
    EXPECT_EQ(found, *c.host != 0) << c.name;
    // The host path is compared only when something should be found. After the rename, a stale
    // listing would give Old.bmp here.
    if (*c.host) {
      EXPECT_EQ(host, folder + "/" + c.host) << c.name;
    }
  }
}

// Two leading slashes of either kind mean a server, and a drive letter must be mapped. Each
// refusal has its own error, and the caller's string is left as it was.
TEST_F(PathTest, HostPathRefusesRemoteAndUnmappedNames) {
  const struct {
    const char* win;
    DWORD error;
  } cases[] = {
      {"\\\\server\\share\\file.mpg", ERROR_BAD_NETPATH},
      {"//server/share", ERROR_BAD_NETPATH},
      {"Q:\\file.mpg", ERROR_INVALID_DRIVE},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    std::string host = "unchanged";
    DWORD err = 0;
    EXPECT_FALSE(win32::HostPath(c.win, &host, &err)) << c.win;
    EXPECT_EQ(err, c.error) << c.win;
    EXPECT_EQ(host, "unchanged");
  }
}

TEST_F(PathTest, DrivesMapToFolders) {
  home_.Write("disk2/Rec/a.mpg", "x");
  win32::DriveInfo d;
  // Mapped in lower case but used and unmapped as E:, so the letter has no case. The root may end
  // with a slash.
  d.letter = 'e';
  d.hostRoot = home_.File("disk2/");
  d.type = DRIVE_REMOVABLE;
  win32::MapDrive(d);
  EXPECT_EQ(win32::ToHost("E:\\rec\\A.MPG"), home_.File("disk2/Rec/a.mpg"));
  // The folder also lies below C:, yet the answer is not C:\disk2\Rec\a.mpg: the drive with the
  // closer root wins.
  EXPECT_EQ(win32::ToWinPath(home_.File("disk2/Rec/a.mpg")), "E:\\Rec\\a.mpg");
  EXPECT_EQ(win32::ToWinPath(home_.File("List")), "C:\\List");
  EXPECT_EQ(win32::ToWinPath(home_.Path()), "C:\\");
  win32::UnmapDrive('E');
  EXPECT_EQ(win32::ToHost("E:\\rec"), "");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DRIVE));
  // Drive C: can't be unmapped. The null pointer asks only whether the drive exists.
  win32::UnmapDrive('C');
  EXPECT_TRUE(win32::GetDriveInfo('C', nullptr));
}

TEST_F(PathTest, CurrentDirectoryMustExist) {
  home_.Write("Skins/default/x.SKN", "");
  EXPECT_TRUE(win32::SetCurrentDir("c:\\SKINS\\Default"));
  // The folder is "Skins/default" on disk, but the current directory keeps the spelling given,
  // apart from the drive letter. Relative names still find the real files.
  EXPECT_EQ(win32::CurrentDirectory(), "C:\\SKINS\\Default");
  EXPECT_EQ(win32::ToHost("x.skn"), home_.File("Skins/default/x.SKN"));
  EXPECT_FALSE(win32::SetCurrentDir("C:\\nowhere"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The path exists but is a file, which has an error of its own. Neither failure moves the
  // current directory.
  EXPECT_FALSE(win32::SetCurrentDir("C:\\Skins\\default\\x.SKN"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_EQ(win32::CurrentDirectory(), "C:\\SKINS\\Default");
}

}  // namespace
