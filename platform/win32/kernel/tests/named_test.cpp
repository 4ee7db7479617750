/*
 * Checks that named mutexes, named shared memory and registered message numbers are shared between
 * processes. The SARN_CHILD bodies run as separate processes and report through their exit codes,
 * with a different number for each step that can fail. Children that hold an object make a "ready"
 * folder once it exists, and the parent waits for that before it looks. The objects live only as
 * long as some process holds them, so the tests close their own handles before they check what
 * another process keeps alive.
 */
#include "win32/named.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/handle.h"
#include "win32/home.h"
#include "win32/sync.h"

namespace {

const char kMutexName[] = "{A3673CEC-FD36-42af-8ABC-394DBBA881F2}";
const char kMapName[] = "Teletext_Subtitle";

// Tells the parent (through a file of the home folder) that the child is set.
void Ready(const std::string& home) { std::filesystem::create_directories(home + "/ready"); }

// Polls 5000 times with 2 ms between, so it gives up after about 10 seconds and the test fails
// instead of hanging.
bool WaitReady(const sarn::test::TempHome& home) {
  for (int i = 0; i < 5000; ++i) {
    if (std::filesystem::exists(home.File("ready"))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// args: home. Holds the named mutex until killed.
SARN_CHILD(HoldMutex) {
  HANDLE m = CreateMutex(NULL, FALSE, kMutexName);
  if (!m) return 2;
  // Must come after the mutex is made, since the parent opens it as soon as it sees the folder.
  Ready(args[0]);
  pause();
  return 0;
}

// Answers 0 when the named mutex exists (another process holds it), 1 when not.
SARN_CHILD(MutexExists) {
  HANDLE m = CreateMutex(NULL, TRUE, kMutexName);
  // CreateMutex gives a handle for an existing mutex as well, so null is a real failure. Only the
  // last error tells new from existing, and it has to be read before any other call.
  if (!m) return 2;
  return GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;
}

// args: text expected in the shared memory. Checks it, answers in the memory.
SARN_CHILD(ReadSharedMemory) {
  HANDLE h = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, kMapName);
  if (!h) return 2;
  char* p = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  // A length of 0 maps everything, so the view has the 8192 bytes the parent asked for.
  if (!p || win32::ViewSize(p) != 8192) return 3;
  if (args[0] != p) return 4;
  // A second create keeps the size of the existing memory.
  HANDLE again = CreateFileMapping(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 100, kMapName);
  // 100 bytes were asked for, but the memory already exists and stays at 8192.
  if (!again || GetLastError() != ERROR_ALREADY_EXISTS) return 5;
  uint64_t size = 0;
  if (!win32::FileMappingMemory(again, nullptr, &size) || size != 8192) return 6;
  // Written to the second page, so the parent's text at the start is left alone; the parent looks
  // for it at the same offset.
  snprintf(p + 4096, 64, "seen by %d", static_cast<int>(getpid()));
  FlushViewOfFile(p, 0);
  UnmapViewOfFile(p);
  CloseHandle(again);
  CloseHandle(h);
  return 0;
}

// args: home. Makes the shared memory and holds it until killed.
SARN_CHILD(HoldSharedMemory) {
  HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 4096, kMapName);
  // This child has to be the maker of the memory. If it had only joined an existing one, killing
  // it would prove nothing.
  if (!h || GetLastError() == ERROR_ALREADY_EXISTS) return 2;
  Ready(args[0]);
  pause();
  return 0;
}

// args: name, number. 0 when this process registers name as the same number.
SARN_CHILD(MessageNumber) { return RegisterWindowMessage(args[0].c_str()) == std::stoul(args[1]) ? 0 : 1; }

using NamedTest = sarn::test::HomeTest;

// The shared memory as a file of the host, which lets a test see whether it was really removed and
// not just hidden from OpenFileMapping.
std::string ShmPath() { return "/dev/shm/sarnovite." + win32::RuntimeTag() + "." + kMapName; }

TEST_F(NamedTest, NamedMutexExistsWhileAnyProcessHoldsIt) {
  // Nobody holds the mutex yet, so the child makes it and answers 1. It is gone again when the
  // child ends, which the OpenMutex below confirms.
  EXPECT_EQ(sarn::test::RunChild("MutexExists"), 1);
  EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, kMutexName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  HANDLE mine = CreateMutex(NULL, FALSE, kMutexName);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(std::filesystem::exists(win32::RuntimeFolder() + "/mutex-" + kMutexName + ".lock"));
  EXPECT_EQ(sarn::test::RunChild("MutexExists"), 0);
  HANDLE second = CreateMutex(NULL, FALSE, kMutexName);  // this process counts too
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // One handle is still open after this; the name goes free only with the second close.
  CloseHandle(second);
  CloseHandle(mine);
  EXPECT_EQ(sarn::test::RunChild("MutexExists"), 1);

  // Held by another process only; gone when that process is killed.
  sarn::test::Child holder("HoldMutex", {home_.Path()});
  ASSERT_TRUE(WaitReady(home_));
  HANDLE opened = OpenMutex(MUTEX_ALL_ACCESS, FALSE, kMutexName);
  EXPECT_NE(opened, nullptr);
  // Closed so that the create below finds the mutex through the other process alone.
  CloseHandle(opened);
  HANDLE made = CreateMutex(NULL, FALSE, kMutexName);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(made);
  holder.Kill();
  // A process ended by signal 9 is reported as 128 + 9 = 137. Waiting also makes sure that it is
  // gone before the name is tried again.
  EXPECT_EQ(holder.Wait(), 128 + 9);
  EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, kMutexName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  made = CreateMutex(NULL, FALSE, kMutexName);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(made);
}

// Backslash, slash, space, colon and star become % and two hex digits, so a name can't reach into
// another folder. Dots are kept: ".." gives "mutex-" + ".." + ".lock", which is a plain file name.
// The file stays until the last of the two handles is closed.
TEST_F(NamedTest, NamesAreEscapedForTheLockFile) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"Local\\a/b c", "mutex-Local%5Ca%2Fb%20c.lock"},
      {"..", "mutex-...lock"},
      {"x:y*", "mutex-x%3Ay%2A.lock"},
  };
  for (const auto& c : cases) {
    std::string file = win32::RuntimeFolder() + "/" + c.file;
    HANDLE m = CreateMutex(NULL, FALSE, c.name);
    ASSERT_NE(m, nullptr) << c.name;
    HANDLE o = OpenMutex(MUTEX_ALL_ACCESS, FALSE, c.name);
    EXPECT_NE(o, nullptr) << c.name;
    EXPECT_TRUE(std::filesystem::exists(file)) << c.name;
    CloseHandle(m);
    EXPECT_TRUE(std::filesystem::exists(file)) << c.name;  // o still holds it
    CloseHandle(o);
    EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
  }
}

TEST_F(NamedTest, SharedMemoryBetweenProcessesGoneAfterBothClose) {
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, kMapName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 8192, kMapName);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  char* p = static_cast<char*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(p, nullptr);
  // New memory is filled with zeros.
  EXPECT_EQ(p[100], 0);
  snprintf(p, 64, "page 888 subtitle");
  // The child gets the same text as an argument and compares it with what it reads from the
  // memory.
  ASSERT_EQ(sarn::test::RunChild("ReadSharedMemory", {"page 888 subtitle"}), 0);
  EXPECT_EQ(std::strncmp(p + 4096, "seen by ", 8), 0);
  // The child has closed its view and handles, but this process still holds the memory.
  EXPECT_TRUE(std::filesystem::exists(ShmPath()));
  // The view keeps the memory after its handle is closed.
  CloseHandle(h);
  HANDLE again = OpenFileMapping(FILE_MAP_READ, FALSE, kMapName);
  ASSERT_NE(again, nullptr);
  CloseHandle(again);
  EXPECT_TRUE(UnmapViewOfFile(p));
  // The address no longer belongs to a view, so a second unmap fails and changes nothing.
  EXPECT_FALSE(UnmapViewOfFile(p));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  EXPECT_FALSE(std::filesystem::exists(ShmPath()));
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, kMapName), nullptr);
}

TEST_F(NamedTest, SharedMemoryOfAKilledProcessIsNotSeenAsExisting) {
  sarn::test::Child holder("HoldSharedMemory", {home_.Path()});
  ASSERT_TRUE(WaitReady(home_));
  HANDLE h = OpenFileMapping(FILE_MAP_READ, FALSE, kMapName);
  ASSERT_NE(h, nullptr);
  // The handle was opened for reading, so it can't give a view for writing.
  EXPECT_EQ(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Leaves the child as the only holder. It is killed without a chance to clean up, and the name
  // must still count as free.
  CloseHandle(h);
  holder.Kill();
  holder.Wait();
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, kMapName), nullptr);
  // ERROR_SUCCESS and a size of 1000, not the child's 4096, show that this is new memory. The size
  // is kept as asked and not rounded up to a page.
  h = CreateFileMapping(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 1000, kMapName);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  uint64_t size = 0;
  ASSERT_TRUE(win32::FileMappingMemory(h, nullptr, &size));
  EXPECT_EQ(size, 1000u);
  CloseHandle(h);
}

TEST_F(NamedTest, UnnamedMappingAndBadArguments) {
  // Without a file there is nothing to take a size from, so 0 is refused, with or without a name.
  EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 0, NULL), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 0, "fresh"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 3 * 4096, NULL);
  ASSERT_NE(h, nullptr);
  // Offset 4096 and length 4096 are the second of three pages, so a[0] is the same byte as
  // b[4096].
  char* a = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 4096, 4096));
  char* b = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(win32::ViewSize(b), 3u * 4096);
  a[0] = 'x';
  EXPECT_EQ(b[4096], 'x');  // two views of one memory
  EXPECT_EQ(MapViewOfFile(h, FILE_MAP_READ, 0, 100, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
  // Four pages don't fit in a mapping of three.
  EXPECT_EQ(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 4 * 4096), nullptr);
  UnmapViewOfFile(a);
  UnmapViewOfFile(b);
  CloseHandle(h);
}

// Numbers lie in 0xC000 to 0xFFFF, the range Windows keeps for registered messages, and 0 means
// failure. Case doesn't count: the child registers a third spelling and must get the same number.
TEST_F(NamedTest, RegisteredMessagesAgreeAcrossProcesses) {
  UINT a = RegisterWindowMessage("WM_VIEWER_NOTIFY");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage("wm_viewer_notify"), a);
  EXPECT_NE(RegisterWindowMessage("WM_OTHER"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(sarn::test::RunChild("MessageNumber", {"Wm_Viewer_Notify", std::to_string(a)}), 0);
}

}  // namespace
