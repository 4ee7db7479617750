/*
 * Runs the Win32 profile calls against INI files kept in the test's home folder and checks values,
 * returned counts, buffer bytes and the written files. The fixture lays down one skin file full of
 * awkward lines, which the reading tests share; the writing tests make files of their own and
 * compare their bytes. Reads have to follow what is on disk, even when a file is changed without
 * the profile calls. A ProfileWriteBatch holds back writes to its file while it lives: reads
 * already see them, but the disk changes only on Commit, and a batch destroyed without it leaves
 * the file as it was.
 */
#include "win32/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sarn/temp_home.h"

namespace {

// Spelled in other case than the file SetUp writes, Skin.INI, so a read through this path also
// needs a file lookup that ignores case.
const char kIni[] = "C:\\Skins\\Default\\skin.ini";

class ProfileTest : public sarn::test::HomeTest {
 protected:
  // The content holds the traps the tests rely on: a key repeated in other case (Width, width), a
  // section repeated in other case (Main, MAIN), blanks inside a header, a line without an equals
  // sign and a key with nothing after it. Changing a line shifts the counts in BufferLimit and
  // SectionLines.
  void SetUp() override {
    home_.Write("Skins/Default/Skin.INI",
                "; skin of the main window\r\n"
                "[Main]\r\n"
                "Width = 640 \r\n"
                "Title=\"  Quoted Title  \"\r\n"
                "Single='x'\r\n"
                "Mixed=\"a'\r\n"
                "width=999\r\n"
                "NoEquals line\r\n"
                "Empty=\r\n"
                "\r\n"
                "[ Buttons ]\r\n"
                "Play=10,20\r\n"
                "[MAIN]\r\n"
                "Height=480\r\n");
  }
  // The string is built from the returned count and not from the terminator, so a wrong count
  // shows up as a wrong value.
  static std::string Get(const char* section, const char* key, const char* def = "dflt", const char* file = kIni) {
    char buf[256];
    DWORD n = GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file);
    return std::string(buf, n);
  }
};

TEST_F(ProfileTest, ReadsWithTheWindowsRules) {
  const struct {
    const char* section;
    const char* key;
    const char* def;
    std::string want;
  } cases[] = {
      {"Main", "Width", "d", "640"},                   // blanks trimmed; the first of two keys wins
      {"main", "WIDTH", "d", "640"},                   // without case
      {"Main", "Title", "d", "  Quoted Title  "},      // one pair of quotes removed, inside kept
      {"Main", "Single", "d", "x"},
      {"Main", "Mixed", "d", "\"a'"},                  // quotes that do not match stay
      {"Main", "Empty", "d", ""},                      // present but empty: not the default
      {"Main", "Height", "d", "d"},                    // only the first [MAIN] is searched
      {"Buttons", "play", "d", "10,20"},               // section name trimmed
      {"Main", "Missing", "fallback  ", "fallback"},   // default without trailing blanks
      {"Main", "Missing", nullptr, ""},
      {"Nowhere", "Width", "  lead", "  lead"},
  };
  for (const auto& c : cases) EXPECT_EQ(Get(c.section, c.key, c.def), c.want) << c.section << "/" << c.key;
  // A file that does not exist is no special case for the caller: the default comes back.
  EXPECT_EQ(Get("Main", "Width", "none", "C:\\Skins\\Default\\missing.ini"), "none");
}

TEST_F(ProfileTest, BufferLimit) {
  // A single value is cut to size - 1 characters and one NUL, so 640 in 3 bytes gives "64" and the
  // count 2. A list is cut to size - 2 characters and two NULs. The five key names with their NULs
  // take 6+6+7+6+6 = 31 bytes, so 32 is the smallest size that holds the list whole; with 31 the
  // last name loses its final letter and the count is 29.
  const struct {
    const char* section;
    const char* key;
    DWORD size;
    DWORD result;
    std::string content;  // the bytes up to result + 2 (or size)
  } cases[] = {
      {"Main", "Width", 10, 3, std::string("640\0", 4)},
      {"Main", "Width", 4, 3, std::string("640\0", 4)},
      {"Main", "Width", 3, 2, std::string("64\0", 3)},
      {"Main", "Width", 1, 0, std::string("\0", 1)},
      {"Main", "Missing", 5, 4, std::string("dflt\0", 5)},
      {"Main", "Missing", 3, 2, std::string("df\0", 3)},
      // Lists: Main has Width, Title, Single, Mixed, Empty.
      {"Main", nullptr, 64, 31, std::string("Width\0Title\0Single\0Mixed\0Empty\0\0", 32)},
      {"Main", nullptr, 32, 31, std::string("Width\0Title\0Single\0Mixed\0Empty\0\0", 32)},
      {"Main", nullptr, 31, 29, std::string("Width\0Title\0Single\0Mixed\0Empt\0\0", 31)},
      {"Main", nullptr, 9, 7, std::string("Width\0T\0\0", 9)},
      {"Main", nullptr, 2, 0, std::string("\0\0", 2)},
      {nullptr, nullptr, 64, 13, std::string("Main\0Buttons\0\0", 14)},
      {nullptr, nullptr, 8, 6, std::string("Main\0B\0\0", 8)},
      {"Nowhere", nullptr, 8, 0, std::string("\0\0", 2)},
  };
  for (const auto& c : cases) {
    char buf[80];
    // The filler makes untouched bytes recognizable. The buffer must stay larger than the largest
    // size in the table, 64, because the check below reads the byte at that index.
    std::memset(buf, '#', sizeof buf);
    DWORD n = GetPrivateProfileStringA(c.section, c.key, "dflt", buf, c.size, kIni);
    EXPECT_EQ(n, c.result) << (c.key ? c.key : "list") << " size " << c.size;
    EXPECT_EQ(std::string(buf, c.content.size()), c.content) << (c.key ? c.key : "list") << " size " << c.size;
    // Looks at the first byte after the allowed size, or after the expected content if that is
    // longer. It has to be filler still.
    EXPECT_EQ(buf[std::max<size_t>(c.content.size(), c.size)], '#') << "wrote past the buffer, size " << c.size;
  }
  char names[64];
  // Same answer as a null section in the table above: 5 bytes for Main and 8 for Buttons make 13,
  // the closing NUL not counted. The second [MAIN] adds no entry.
  EXPECT_EQ(GetPrivateProfileSectionNamesA(names, sizeof names, kIni), 13u);
  EXPECT_EQ(std::string(names, 14), std::string("Main\0Buttons\0\0", 14));
}

// A number is read as decimal from the front of the value and ends at the first character that
// does not fit: 12abc gives 12, and 0x10 gives 0 because it stops at the x. A key that is present
// without digits gives 0, not the default.
TEST_F(ProfileTest, IntegerValues) {
  home_.Write("nums.ini",
              "[N]\nPlain=42\nSigned=-7\nPlus=+5\nLeading=12abc\nWords=abc\nEmpty=\nQuoted=\"33\"\nHex=0x10\n"
              "Spaced=  8  \n");
  const struct {
    const char* key;
    UINT want;
  } cases[] = {
      {"Plain", 42},  {"Signed", static_cast<UINT>(-7)}, {"Plus", 5}, {"Leading", 12}, {"Words", 0}, {"Empty", 0},
      {"Quoted", 33}, {"Hex", 0},                         {"Spaced", 8}, {"Missing", static_cast<UINT>(-1)},
  };
  // The default is -1 so that a missing key, which comes back as the largest UINT, cannot be
  // mistaken for a present key that reads as 0.
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileIntA("n", c.key, -1, "C:\\nums.ini"), c.want) << c.key;
  EXPECT_EQ(GetPrivateProfileIntA("N", "Plain", 5, "C:\\missing.ini"), 5u);
}

TEST_F(ProfileTest, SectionLines) {
  char buf[128];
  DWORD n = GetPrivateProfileSectionA("main", buf, sizeof buf, kIni);
  // The count takes in the NUL of the last line but not the one that closes the list, hence n + 1.
  // Blanks around the equals sign are gone, while quotes stay, unlike in a read of a single value.
  // The repeated width is listed too, and the line without an equals sign is left out.
  EXPECT_EQ(std::string(buf, n + 1),
            std::string("Width=640\0Title=\"  Quoted Title  \"\0Single='x'\0Mixed=\"a'\0width=999\0Empty=\0", n + 1));
  // Of 12 bytes two are kept for the closing NULs, which leaves 10: the nine characters of
  // Width=640 and its own NUL. The cut falls exactly between two lines, so three NULs stand in a
  // row.
  EXPECT_EQ(GetPrivateProfileSectionA("main", buf, 12, kIni), 10u);
  EXPECT_EQ(std::string(buf, 12), std::string("Width=640\0\0\0", 12));
  EXPECT_EQ(GetPrivateProfileSectionA("None", buf, sizeof buf, kIni), 0u);
}

// A file made by these calls has CRLF line ends and no blank line between sections. A new key goes
// to the end of its own section, and a new section to the end of the file.
TEST_F(ProfileTest, WritesANewFileByteForByte) {
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Volume", "10", "C:\\new.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Skin", "Default", "C:\\new.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("List", "Count", "0", "C:\\new.ini"));
  // Matches the existing section and key without case, so the line is replaced where it stands and
  // keeps the spelling Volume. The blanks are written as given and only trimmed when read, as the
  // next two checks show.
  ASSERT_TRUE(WritePrivateProfileStringA("settings", "VOLUME", " 12 ", "C:\\new.ini"));
  EXPECT_EQ(home_.Read("new.ini"), "[Settings]\r\nVolume= 12 \r\nSkin=Default\r\n[List]\r\nCount=0\r\n");
  EXPECT_EQ(Get("SETTINGS", "volume", "", "c:\\NEW.ini"), "12");
  // Missing folders are not created on a write; the call fails and leaves the reason in
  // GetLastError.
  EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", "C:\\no such folder\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
  // Uses bare LF and has no line end after the last line. Added lines must take over the LF, and
  // y=2 needs a line end of its own before w=4 can follow it.
  home_.Write("style.ini", "; comment\n[A]\nx=1\n  odd line\n\n[B]\ny=2");
  ASSERT_TRUE(WritePrivateProfileStringA("a", "Z", "3", "C:\\style.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("A", "X", "one", "C:\\style.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("B", "w", "4", "C:\\style.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("C", "v", "5", "C:\\style.ini"));
  // Z=3 lands after the odd line but before the blank one, so the gap between the sections stays
  // between them. X replaced the value of x without changing the key's spelling.
  EXPECT_EQ(home_.Read("style.ini"), "; comment\n[A]\nx=one\n  odd line\nZ=3\n\n[B]\ny=2\nw=4\n[C]\nv=5\n");

  // A null value deletes the key. Deleting one that is not there, as on the next line, succeeds
  // too and changes nothing.
  ASSERT_TRUE(WritePrivateProfileStringA("A", "x", nullptr, "C:\\style.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("A", "gone", nullptr, "C:\\style.ini"));
  // A null key removes the whole section, header included.
  ASSERT_TRUE(WritePrivateProfileStringA("b", nullptr, nullptr, "C:\\style.ini"));
  EXPECT_EQ(home_.Read("style.ini"), "; comment\n[A]\n  odd line\nZ=3\n\n[C]\nv=5\n");
  EXPECT_EQ(Get("B", "y", "none", "C:\\style.ini"), "none");

  // Replaces the lines under the header, the odd line among them, but leaves the blank line before
  // [C]. The literal's own terminator supplies the second NUL that ends the list.
  ASSERT_TRUE(WritePrivateProfileSectionA("A", "k1=v1\0k2=v2\0", "C:\\style.ini"));
  ASSERT_TRUE(WritePrivateProfileSectionA("D", "only=1\0", "C:\\style.ini"));
  EXPECT_EQ(home_.Read("style.ini"), "; comment\n[A]\nk1=v1\nk2=v2\n\n[C]\nv=5\n[D]\nonly=1\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("C", nullptr, "C:\\style.ini"));
  EXPECT_EQ(Get("A", "k2", "", "C:\\style.ini"), "v2");
  EXPECT_EQ(Get("C", "v", "none", "C:\\style.ini"), "none");

  // Deleting from a file that does not exist makes no file.
  ASSERT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, "C:\\absent.ini"));
  EXPECT_EQ(home_.Read("absent.ini"), "");
}

TEST_F(ProfileTest, CacheSeesChangesMadeBehindItsBack) {
  // This read comes first so that there is something cached for the rewrite below to make stale.
  EXPECT_EQ(Get("Main", "Width"), "640");
  home_.Write("Skins/Default/Skin.INI", "[Main]\nWidth=800 and more\n");
  EXPECT_EQ(Get("Main", "Width"), "800 and more");
  // The write must start from the file as it is now. Starting from remembered content would bring
  // back the fixture's other keys and sections, which the last check would show.
  ASSERT_TRUE(WritePrivateProfileStringA("Main", "Width", "1024", kIni));
  EXPECT_EQ(Get("Main", "Width"), "1024");
  EXPECT_EQ(home_.Read("Skins/Default/Skin.INI"), "[Main]\nWidth=1024\n");
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsFolder) {
  ASSERT_TRUE(WriteProfileStringA("Ports", "COM1", "9600"));
  // The calls without a file name work on win.ini in the Windows folder.
  EXPECT_EQ(home_.Read("Windows/win.ini"), "[Ports]\r\nCOM1=9600\r\n");
  char buf[16];
  EXPECT_EQ(GetProfileStringA("ports", "com1", "", buf, sizeof buf), 4u);
  EXPECT_EQ(GetProfileIntA("Ports", "COM1", 0), 9600u);
  // A name without a folder goes to the Windows folder as well, not to the current one; the read
  // below finds it there by its full path.
  ASSERT_TRUE(WritePrivateProfileStringA("X", "y", "z", "other.ini"));
  EXPECT_EQ(Get("X", "y", "", "C:\\WINDOWS\\OTHER.INI"), "z");
}

}  // namespace

namespace {

TEST_F(ProfileTest, WriteBatchWritesTheFileOnceOnCommit) {
  const char kNew[] = "C:\\Lists\\batch.ini";
  // Written only so that the folder Lists exists, since a commit into a missing folder fails.
  home_.Write("Lists/keep.txt", "");
  {
    win32::ProfileWriteBatch batch(kNew);
    ASSERT_TRUE(WritePrivateProfileStringA("FILE_NUM", "Number", "2", kNew));
    ASSERT_TRUE(WritePrivateProfileStringA("File_0", "Name", "a.mpg", kNew));
    EXPECT_EQ(Get("File_0", "Name", "", kNew), "a.mpg");  // reads see the batch
    EXPECT_EQ(home_.Read("Lists/batch.ini"), "");          // nothing on disk yet
    ASSERT_TRUE(batch.Commit());
  }
  EXPECT_EQ(home_.Read("Lists/batch.ini"), "[FILE_NUM]\r\nNumber=2\r\n[File_0]\r\nName=a.mpg\r\n");

  {
    // Goes out of scope without Commit, so the 9 is dropped and the read after the block finds 2
    // again.
    win32::ProfileWriteBatch dropped(kNew);
    ASSERT_TRUE(WritePrivateProfileStringA("FILE_NUM", "Number", "9", kNew));
  }
  EXPECT_EQ(Get("FILE_NUM", "Number", "", kNew), "2");  // not committed: the file holds
}

// A batch edits its content in place; every read inside it and the file it
// commits must equal what single writes (each file read anew) give.
TEST_F(ProfileTest, WriteBatchAnswersAsSingleWritesDo) {
  const char kDirect[] = "C:\\direct.ini";
  const char kBatch[] = "C:\\batch.ini";
  // Starts with a key before any header and has S0 twice, blanks in a header and around an equals
  // sign, a line without one, and no line end at the end. Both files start from these same bytes.
  const std::string start = "; head\r\nstray=1\r\n[S0]\r\nk0=a\r\n\r\n[ s1 ]\r\nk1 = b \r\nline\r\n[S0]\r\nk2=c";
  home_.Write("direct.ini", start);
  home_.Write("batch.ini", start);
  // S0 and s0 must reach the same section. The names with blanks or a bracket, and the key [k4
  // below, which looks like a header once written, test that an edit in memory is understood just
  // as a file read again would be.
  const std::vector<std::string> sections = {"S0", "s0", "S1", "S2", "S3", " S4 ", "S]5"};
  const std::vector<std::string> keys = {"k0", "K1", "k2", "k3", "[k4", "k5"};
  const std::vector<std::string> values = {"v", " spaced ", "", "\"q\"", "x=y"};
  auto pick = [](std::mt19937& rng, const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
  };
  // The fixed seed gives the same steps on each run with the same standard library, so a failing
  // step can be repeated.
  std::mt19937 rng(7);
  // Covers only kBatch. Writes to kDirect go to disk one by one and serve as the reference.
  win32::ProfileWriteBatch batch(kBatch);
  for (int step = 0; step < 120; ++step) {
    const std::string sec = pick(rng, sections), key = pick(rng, keys), value = pick(rng, values);
    const int op = std::uniform_int_distribution<int>(0, 9)(rng);
    // Two lines, each ended by a NUL, and one more NUL to close the list, such as k0=v and k2=2.
    // The NULs are added as counted strings because a literal "\0" would append nothing. It is
    // built even when the step does not use it, so the number of picks per step does not depend on
    // the operation.
    std::string body = key + "=" + value + std::string(1, '\0') + pick(rng, keys) + "=2" + std::string(2, '\0');
    for (const char* file : {kDirect, kBatch}) {
      // Of ten equally likely numbers, 0 to 5 set a key, 6 deletes a key, 7 deletes a section, and
      // 8 and 9 replace a section's lines.
      if (op < 6)
        ASSERT_TRUE(WritePrivateProfileStringA(sec.c_str(), key.c_str(), value.c_str(), file));
      else if (op == 6)
        ASSERT_TRUE(WritePrivateProfileStringA(sec.c_str(), key.c_str(), nullptr, file));
      else if (op == 7)
        ASSERT_TRUE(WritePrivateProfileStringA(sec.c_str(), nullptr, nullptr, file));
      else
        ASSERT_TRUE(WritePrivateProfileSectionA(sec.c_str(), body.c_str(), file));
    }
    // Compares after each step and not just at the end, so the first difference names the
    // operation that caused it.
    for (const std::string& s : sections) {
      std::vector<std::string> all = keys;
      // This key stands above the first header in the start content, so it belongs to no section.
      // The default "-" is none of the values written, which keeps a missing key apart from an
      // empty one.
      all.push_back("stray");
      for (const std::string& k : all)
        ASSERT_EQ(Get(s.c_str(), k.c_str(), "-", kBatch), Get(s.c_str(), k.c_str(), "-", kDirect))
            << "step " << step << " [" << s << "] " << k;
      char a[1024], b[1024];
      DWORD na = GetPrivateProfileSectionA(s.c_str(), a, sizeof a, kBatch);
      DWORD nb = GetPrivateProfileSectionA(s.c_str(), b, sizeof b, kDirect);
      ASSERT_EQ(std::string(a, na), std::string(b, nb)) << "step " << step << " [" << s << "]";
    }
    char a[1024], b[1024];
    DWORD na = GetPrivateProfileSectionNamesA(a, sizeof a, kBatch);
    DWORD nb = GetPrivateProfileSectionNamesA(b, sizeof b, kDirect);
    ASSERT_EQ(std::string(a, na), std::string(b, nb)) << "step " << step;
  }
  ASSERT_TRUE(batch.Commit());
  // Equal answers could still hide different text, so the files are compared byte for byte, with
  // comments, blank lines and spelling.
  EXPECT_EQ(home_.Read("batch.ini"), home_.Read("direct.ini"));
}

TEST_F(ProfileTest, ReplacingBatchStartsFromAnEmptyFile) {
  home_.Write("list.ini", "[Old]\r\nkey=1\r\n");
  {
    // With true the batch begins with no content, so a read inside it misses a key that is still
    // on disk.
    win32::ProfileWriteBatch dropped("C:\\list.ini", true);
    EXPECT_EQ(Get("Old", "key", "-", "C:\\list.ini"), "-");
  }
  EXPECT_EQ(Get("Old", "key", "-", "C:\\list.ini"), "1");  // nothing committed
  {
    // A commit without a single write still counts: it leaves the file empty.
    win32::ProfileWriteBatch empty("C:\\list.ini", true);
    ASSERT_TRUE(empty.Commit());
  }
  EXPECT_EQ(home_.Read("list.ini"), "");
  {
    win32::ProfileWriteBatch batch("C:\\list.ini", true);
    ASSERT_TRUE(WritePrivateProfileStringA("New", "key", "2", "C:\\list.ini"));
    ASSERT_TRUE(batch.Commit());
  }
  EXPECT_EQ(home_.Read("list.ini"), "[New]\r\nkey=2\r\n");
}

TEST_F(ProfileTest, WriteBatchCommitReportsAMissingFolder) {
  win32::ProfileWriteBatch batch("C:\\NoSuchFolder\\x.ini");
  // Succeeds although the folder is missing, because inside a batch nothing touches the disk yet.
  // The error a single write would give at once comes from Commit.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "V", "C:\\NoSuchFolder\\x.ini"));
  EXPECT_FALSE(batch.Commit());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
