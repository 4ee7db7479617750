/*
 * Checks the calls that describe the machine and process, system message texts, global memory
 * blocks and the debug log. Many of them follow the pattern of asking with too little room,
 * learning the needed size and asking again, and the tests pin down whether each count includes
 * the terminator, because the calls differ. Windows version, locale, arguments, priority class and
 * the log are settings that the win32 helpers or the calls themselves change, so order within a
 * test matters. Tests built on HomeTest use its home folder as the root of drive C and read the
 * log files back from there.
 */
#include "win32/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sarn/temp_home.h"
#include "win32/debug.h"
#include "win32/format_message.h"
#include "win32/handle.h"
#include "win32/library.h"
#include "win32/memory.h"
#include "win32/path.h"
#include "win32/process.h"
#include "win32/strings.h"

namespace {

TEST(SystemTest, VersionBySizeAndConfiguration) {
  OSVERSIONINFOEXA ex;
  // A fill of 0x55 makes fields the call did not write recognisable.
  std::memset(&ex, 0x55, sizeof ex);
  // The size tells the call which form of the structure it was given, so it must be set first.
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 5u);
  EXPECT_EQ(ex.dwMinorVersion, 1u);
  EXPECT_EQ(ex.dwBuildNumber, 2600u);
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_STREQ(ex.szCSDVersion, "Service Pack 3");
  EXPECT_EQ(ex.wServicePackMajor, 3);
  // The major version sits in the lowest byte, the minor in the next and the build in the upper 16
  // bits.
  EXPECT_EQ(GetVersion(), 5u | (1u << 8) | (2600u << 16));

  // The short form leaves the extended fields alone.
  OSVERSIONINFOEXA shortForm;
  std::memset(&shortForm, 0x55, sizeof shortForm);
  shortForm.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&shortForm)));
  // Two untouched fill bytes read as 0x5555, which proves the call did not write past the short
  // form.
  EXPECT_EQ(shortForm.wServicePackMajor, 0x5555);

  OSVERSIONINFOA bad{};
  // Matches neither form of the structure, so nothing can be filled in.
  bad.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&bad));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  win32::WindowsVersion seven;
  seven.major = 6;
  seven.minor = 1;
  seven.build = 7601;
  seven.servicePack = "Service Pack 1";
  win32::SetWindowsVersion(seven);
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwMajorVersion, 6u);
  EXPECT_STREQ(v.szCSDVersion, "Service Pack 1");

  // The variable must be set before the reset, which reads it again and also drops the version set
  // above. "10.0.19045" yields major 10 and build 19045.
  setenv("SARNOVITE_WINVER", "10.0.19045", 1);
  win32::ResetWindowsVersion();
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwMajorVersion, 10u);
  EXPECT_EQ(v.dwBuildNumber, 19045u);
  setenv("SARNOVITE_WINVER", "banana", 1);
  win32::ResetWindowsVersion();
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwBuildNumber, 2600u) << "a malformed value keeps the default";
  // The reset before this already brought the default back, so none is needed after removing the
  // variable.
  unsetenv("SARNOVITE_WINVER");
}

// A locale, the item asked for and the exact text expected.
struct LocaleCase {
  LCID lcid;
  LCTYPE type;
  const char* text;
};

TEST(SystemTest, LocaleInfo) {
  EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
  const LocaleCase cases[] = {
      {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, "1"},
      {LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE, "English"},
      {LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, "en"},
      {LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME | LOCALE_NOUSEROVERRIDE, "US"},
      {0x0407, LOCALE_ICOUNTRY, "49"},
      {0x0804, LOCALE_SISO3166CTRYNAME, "CN"},
  };
  for (const auto& c : cases) {
    char buf[32] = {};
    // Size 0 only measures, and the answer includes the terminator: "1" needs 2.
    int need = GetLocaleInfoA(c.lcid, c.type, nullptr, 0);
    EXPECT_EQ(need, static_cast<int>(std::strlen(c.text)) + 1) << c.text;
    // The row with LOCALE_NOUSEROVERRIDE shows that this flag is split off before the item is
    // looked up. Rows with a numeric locale are answered for that locale, not for the default.
    EXPECT_EQ(GetLocaleInfoA(c.lcid, c.type, buf, sizeof buf), need) << c.text;
    EXPECT_STREQ(buf, c.text);
  }
  char small[2];
  // "English" needs 8 bytes, so 2 must fail instead of giving a cut text.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, small, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, small, 2), 0);

  // An unknown locale is refused.
  EXPECT_FALSE(win32::SetLocale(0x1234));
  ASSERT_TRUE(win32::SetLocale(0x0407));
  char buf[8];
  // LOCALE_USER_DEFAULT is resolved at the time of the call, so it follows the new setting, as
  // does the system default below.
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, sizeof buf);
  EXPECT_STREQ(buf, "49");
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0407u);
}

TEST(SystemTest, NamesAndMachine) {
  DWORD size = 0;
  EXPECT_FALSE(GetComputerNameA(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  ASSERT_GT(size, 1u);
  // A computer name has at most 15 characters, plus the terminator.
  ASSERT_LE(size, 16u);
  char name[16];
  DWORD cap = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &cap));
  // On failure the size includes the terminator, on success it does not, hence the difference of
  // one.
  EXPECT_EQ(cap + 1, size);
  // The name is reported without lower-case ASCII letters, whatever the host uses.
  for (const char* p = name; *p; ++p) EXPECT_FALSE(*p >= 'a' && *p <= 'z') << name;

  size = 1;
  char user[256];
  EXPECT_FALSE(GetUserNameA(user, &size));
  ASSERT_GT(size, 1u);
  DWORD need = size;
  ASSERT_TRUE(GetUserNameA(user, &size));
  // Unlike the computer name call, this one counts the terminator on success as well.
  EXPECT_EQ(size, need);
  EXPECT_EQ(std::strlen(user) + 1, need);

  SYSTEM_INFO si;
  GetSystemInfo(&si);
  // These values depend on the machine running the test, so only bounds are checked.
  EXPECT_GE(si.dwNumberOfProcessors, 1u);
  EXPECT_GE(si.dwPageSize, 4096u);

  MEMORYSTATUSEX ms{};
  // dwLength is still 0 here; the call refuses a structure whose size was not filled in.
  EXPECT_FALSE(GlobalMemoryStatusEx(&ms));
  ms.dwLength = sizeof ms;
  ASSERT_TRUE(GlobalMemoryStatusEx(&ms));
  EXPECT_GT(ms.ullTotalPhys, 0u);
  EXPECT_LE(ms.ullAvailPhys, ms.ullTotalPhys);
  EXPECT_LE(ms.dwMemoryLoad, 100u);
}

TEST(SystemTest, Environment) {
  ASSERT_TRUE(SetEnvironmentVariableA("SARN_T_VALUE", "abc"));
  char buf[8];
  // Success answers the length without the terminator. Too small a buffer answers the size with
  // it, so the same value gives 3 here and 4 for a buffer of 3.
  EXPECT_EQ(GetEnvironmentVariableA("SARN_T_VALUE", buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(GetEnvironmentVariableA("sarn_t_value", buf, sizeof buf), 3u) << "names ignore case";
  EXPECT_EQ(GetEnvironmentVariableA("SARN_T_VALUE", buf, 3), 4u) << "too small: the size needed";
  // Host variable names are case-sensitive, so the existing spelling has to be found and reused;
  // otherwise a second variable would appear.
  ASSERT_TRUE(SetEnvironmentVariableA("sarn_t_value", "xyz"));
  EXPECT_STREQ(std::getenv("SARN_T_VALUE"), "xyz") << "the existing variable is changed";

  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"%SARN_T_VALUE%\\a", "xyz\\a"},
      {"[%SARN_T_NONE%]", "[%SARN_T_NONE%]"},
      {"50% of %sarn_t_value%", "50% of xyz"},
      {"100%", "100%"},
  };
  // An unknown name keeps its percent signs, and so does a lone one. In "50% of %sarn_t_value%"
  // the first two signs enclose " of ", which is no variable, so the second sign must still be
  // able to open the real name.
  for (const auto& c : cases) {
    char out[64];
    DWORD n = ExpandEnvironmentStringsA(c.in, out, sizeof out);
    EXPECT_STREQ(out, c.out) << c.in;
    EXPECT_EQ(n, std::strlen(c.out) + 1) << c.in;
    // Even with room for one byte the full size is answered: "xyz\a" needs 6.
    EXPECT_EQ(ExpandEnvironmentStringsA(c.in, out, 1), n) << c.in;
  }

  // A null value removes the variable.
  ASSERT_TRUE(SetEnvironmentVariableA("SARN_T_VALUE", nullptr));
  EXPECT_EQ(GetEnvironmentVariableA("SARN_T_VALUE", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

// Arguments after the program name, and the command line they must produce.
struct QuoteCase {
  std::vector<std::string> args;
  const char* line;
};

TEST(ProcessTest, CommandLineQuoting) {
  const QuoteCase cases[] = {
      {{}, "\"C:\\quorvane.exe\""},
      {{"/w"}, "\"C:\\quorvane.exe\" /w"},
      {{"/rec", "C:\\My Videos\\a.ts"}, "\"C:\\quorvane.exe\" /rec \"C:\\My Videos\\a.ts\""},
      {{""}, "\"C:\\quorvane.exe\" \"\""},
      {{"say \"hi\""}, "\"C:\\quorvane.exe\" \"say \\\"hi\\\"\""},
      {{"C:\\dir with space\\"}, "\"C:\\quorvane.exe\" \"C:\\dir with space\\\\\""},
      {{"a\\b"}, "\"C:\\quorvane.exe\" a\\b"},
  };
  // Spaces, quotes and an empty argument force quoting, a plain backslash does not. A backslash
  // just before the closing quote is doubled, since a single one would escape that quote and run
  // into the next argument.
  for (const auto& c : cases) {
    win32::SetProcessArguments("quorvane", c.args);
    EXPECT_STREQ(GetCommandLineA(), c.line);
    ASSERT_EQ(win32::Arguments().size(), c.args.size() + 1);
    EXPECT_EQ(win32::Arguments()[0], "C:\\quorvane.exe");
    char** argv = win32::ArgumentVector();
    for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(argv[i + 1], c.args[i]);
    // The vector ends in a null pointer, as C programs expect of argv.
    EXPECT_EQ(argv[c.args.size() + 1], nullptr);
  }
}

using ProcessHomeTest = sarn::test::HomeTest;

TEST_F(ProcessHomeTest, InitProcessTakesOutTheHome) {
  std::string home = home_.Path();
  std::vector<std::string> storage = {"/build/bin/quorvane", "--home", home, "/w", "two words"};
  std::vector<char*> argv;
  // These pointers refer into the strings in storage, which must not be changed or resized while
  // argv is in use.
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(storage.size());
  std::string error;
  ASSERT_TRUE(win32::InitProcess(&argc, argv.data(), "quorvane", &error)) << error;
  // The option "--home" and its value are taken out, so five entries become three and the program
  // does not see them.
  EXPECT_EQ(argc, 3);
  EXPECT_STREQ(GetCommandLineA(), "\"C:\\quorvane.exe\" /w \"two words\"");
  char path[MAX_PATH];
  // The length of "C:\quorvane.exe" without the terminator.
  EXPECT_EQ(GetModuleFileNameA(nullptr, path, MAX_PATH), 15u);
  EXPECT_STREQ(path, "C:\\quorvane.exe");
  EXPECT_EQ(win32::ToHost(path), home + "/quorvane.exe") << "the program sits in the home";
  char small[5];
  // A cut path answers the full buffer size, although only four characters and the terminator are
  // stored. That and the last error are how a caller notices.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
  EXPECT_STREQ(small, "C:\\q");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  // Module names are matched without regard to case.
  EXPECT_EQ(GetModuleHandleA("QUORVANE.EXE"), GetModuleHandleA(nullptr));
}

TEST(ProcessTest, PriorityClassIsRecorded) {
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  for (DWORD cls : {HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS, IDLE_PRIORITY_CLASS}) {
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), cls));
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), cls);
  }
  EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 0x1234));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // IDLE_PRIORITY_CLASS was the last value set in the loop, so the refused call changed nothing.
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
  EXPECT_FALSE(SetPriorityClass(reinterpret_cast<HANDLE>(0x1234), NORMAL_PRIORITY_CLASS));
}

struct MessageCase {
  DWORD code;
  const char* text;
};

TEST(FormatMessageTest, SystemTexts) {
  const MessageCase cases[] = {
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
      {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
      {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
      {static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_DISK_FULL)), "There is not enough space on the disk.\r\n"},
      {static_cast<DWORD>(E_FAIL), "Unspecified error\r\n"},
  };
  // An HRESULT that wraps a system error gives the same text as the bare code, while E_FAIL has a
  // text of its own.
  for (const auto& c : cases) {
    char buf[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.code, 0, buf,
                             sizeof buf, nullptr);
    // The answer counts characters without the terminator, but with the closing line break.
    EXPECT_EQ(n, std::strlen(c.text)) << c.code;
    EXPECT_STREQ(buf, c.text);

    LPSTR allocated = nullptr;
    // With ALLOCATE_BUFFER the buffer argument is really the address of a pointer, hence the cast.
    // The caller owns the block it receives and must release it with LocalFree.
    n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, c.code, 0, reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
    ASSERT_NE(allocated, nullptr);
    EXPECT_STREQ(allocated, c.text);
    // Null means the block was freed; a failed free hands the handle back.
    EXPECT_EQ(LocalFree(allocated), nullptr);
  }
  EXPECT_EQ(win32::LiveMemoryBlocks(), 0u);

  char buf[8];
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, sizeof buf, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // An unknown code has its own error, distinct from a text that does not fit.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  char line[64];
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, ERROR_ACCESS_DENIED, 0, line,
                 sizeof line, nullptr);
  // The width mask turns the closing line break off, which suits single-line output.
  EXPECT_STREQ(line, "Access is denied.");
}

TEST(MemoryTest, GlobalBlocks) {
  HGLOBAL h = GlobalAlloc(GHND, 10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 10u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  // GHND asks for zeroed memory.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0);
  ASSERT_NE(GlobalLock(h), nullptr);
  // Locks are counted. Two locks need two unlocks, and the second answers FALSE with NO_ERROR,
  // which means fully unlocked, not failed.
  EXPECT_TRUE(GlobalUnlock(h)) << "still locked once";
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(GlobalFree(h), nullptr);
  int notABlock = 0;
  // Returning the handle itself signals failure: this address did not come from GlobalAlloc.
  EXPECT_EQ(GlobalFree(&notABlock), &notABlock);
  EXPECT_EQ(GlobalSize(&notABlock), 0u);
  EXPECT_EQ(win32::LiveMemoryBlocks(), 0u);
}

using DebugLogTest = sarn::test::HomeTest;

TEST_F(DebugLogTest, LinesGoToTheLogAndMemory) {
  OutputDebugStringA("first\r\n");
  OutputDebugStringA("no line end");
  OutputDebugStringA("two\nlines\n");
  // Line ends are stripped, a missing one makes no difference, and one call holding two lines
  // gives two entries.
  EXPECT_EQ(win32::DebugLog(), (std::vector<std::string>{"first", "no line end", "two", "lines"}));
  EXPECT_EQ(home_.Read("log/debug.log"), "first\nno line end\ntwo\nlines\n");
  for (int i = 0; i < 300; ++i) OutputDebugStringA(win32::Format("n%d", i).c_str());
  auto lines = win32::DebugLog();
  ASSERT_EQ(lines.size(), 256u);
  // Memory keeps the newest 256 lines. Of n0 to n299 the first 44 have dropped out, so n44 is the
  // oldest left.
  EXPECT_EQ(lines.front(), "n44");
  EXPECT_EQ(lines.back(), "n299");
  win32::ClearDebugLog();
  EXPECT_TRUE(win32::DebugLog().empty());
}

// A burst of one line is written once with its count; past its limit the file
// is kept as the one old file and a new one starts.
TEST_F(DebugLogTest, RepeatsAreCountedAndTheFileIsCapped) {
  // The first line is written as it stands and the other 999 become the count.
  for (int i = 0; i < 1000; ++i) OutputDebugStringA("Receive ring overrun\n");
  OutputDebugStringA("next");
  OutputDebugStringA("next");
  // A count is written when a different line arrives. Nothing follows the second "next", so its
  // count needs the flush.
  win32::FlushDebugLog();
  EXPECT_EQ(home_.Read("log/debug.log"),
            "Receive ring overrun\n(the line above 999 more times)\nnext\n(the line above 1 more time)\n");
  // Repeats are not folded in memory: the 1002 calls fill it to its limit of 256.
  EXPECT_EQ(win32::DebugLog().size(), 256u) << "memory keeps every line";

  win32::SetDebugLogLimit(1000);
  // Each line takes 9 bytes, so 300 lines make 2700 and the file must be replaced more than once
  // under a limit of 1000.
  for (int i = 0; i < 300; ++i) OutputDebugStringA(win32::Format("line %03d", i).c_str());
  win32::SetDebugLogLimit(0);
  const std::string now = home_.Read("log/debug.log"), old = home_.Read("log/debug.log.1");
  EXPECT_LE(now.size(), 1000u);
  EXPECT_LE(old.size(), 1000u);
  EXPECT_FALSE(old.empty());
  EXPECT_EQ(now.substr(now.size() - 9), "line 299\n");
  // The old file ends where the new one starts.
  const int lastOld = std::stoi(old.substr(old.size() - 4, 3));
  // Consecutive numbers prove that no line was lost or written twice at the changeover.
  EXPECT_EQ(now.substr(0, 9), win32::Format("line %03d\n", lastOld + 1));
}

}  // namespace
