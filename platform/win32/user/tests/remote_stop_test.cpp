// A window of another process that never answers holds up neither the sender
// nor the end of either process, every thread of the window socket ends, and
// an answer given before the end still reaches its caller.
#include <dirent.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "sarn/thread_count.h"
#include "win32/home.h"
#include "win32/message.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace {

constexpr const char kSilentClass[] = "SarnSilent";
constexpr UINT kAsk = WM_USER + 1;    // wParam: a window to tell that the ask arrived
constexpr UINT kAsked = WM_USER + 2;
constexpr UINT kBye = WM_USER + 5;

using sarn::test::ThreadCount;
using sarn::test::ThreadCountSettledAt;

// Ends the process from its last exit handler (after the window layer's)
// with 0 when exactly `expected` threads are left, else 10 + how many are.
size_t g_expectedThreads = 0;
void ExitOnThreadCount() {
  size_t n = ThreadCountSettledAt(g_expectedThreads);
  _exit(n == g_expectedThreads ? 0 : static_cast<int>(10 + n));
}

HWND WaitForWindow(const char* cls) {
  for (int i = 0; i < 2000; ++i) {
    if (HWND h = FindWindow(cls, nullptr)) return h;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

// A window that answers no kAsk: it goes on handling messages until kBye
// comes, which then ends every level and the program.
LRESULT CALLBACK SilentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kAsk) {
    if (w) PostMessage(reinterpret_cast<HWND>(w), kAsked, 0, 0);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0 && msg.message != kBye) DispatchMessage(&msg);
    PostMessage(h, kBye, 0, 0);
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

HWND MakeWindow(const char* cls, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpszClassName = cls;
  wc.lpfnWndProc = proc;
  RegisterClass(&wc);
  return CreateWindowEx(0, cls, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

SARN_CHILD(SilentWindow) {
  if (!MakeWindow(kSilentClass, SilentProc)) return 90;
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0 && m.message != kBye) DispatchMessage(&m);
  return 0;
}

// Sends kAsk to the silent window from a worker and ends as soon as the
// window has it: the worker's send ends and is joined, and no thread is left.
std::promise<void> g_sent;
std::thread g_worker;
void JoinWorker() {
  if (g_sent.get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready) _exit(3);
  g_worker.join();
}

SARN_CHILD(SenderThatEnds) {
  g_expectedThreads = ThreadCount();
  atexit(ExitOnThreadCount);
  atexit(JoinWorker);  // after the window layer's end, which is registered later
  HWND silent = FindWindow(kSilentClass, nullptr);
  HWND me = MakeWindow("SarnSender", DefWindowProc);
  if (!silent || !me) _exit(90);
  g_worker = std::thread([silent, me] {
    SendMessage(silent, kAsk, reinterpret_cast<WPARAM>(me), 0);
    g_sent.set_value();
  });
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0 && m.message != kAsked) DispatchMessage(&m);
  return 0;
}

// Each test's peer: a child process with the silent window class.
class RemoteStopTest : public sarn::test::HomeTest {
 protected:
  HWND StartPeer(const char* child) {
    peer_ = std::make_unique<sarn::test::Child>(child);
    return WaitForWindow(kSilentClass);
  }
  std::unique_ptr<sarn::test::Child> peer_;
};

TEST_F(RemoteStopTest, ASendToAWindowThatNeverAnswersHoldsUpNeitherTheSenderNorItsEnd) {
  HWND h = StartPeer("SilentWindow");
  ASSERT_TRUE(h);

  EXPECT_EQ(sarn::test::RunChild("SenderThatEnds"), 0) << "a process waiting for the window ends at once";

  size_t before = ThreadCount();
  DWORD_PTR result = 7;
  EXPECT_FALSE(SendMessageTimeout(h, kAsk, 0, 0, SMTO_NORMAL, 200, &result));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(ThreadCountSettledAt(before), before) << "the send's helper thread is joined when the time is up";

  EXPECT_TRUE(PostMessage(h, kBye, 0, 0));
  EXPECT_EQ(peer_->Wait(), 0);
}

// Keeps every other thread of the process on this thread's processor and
// lets them run only while this one waits.
void RunOthersOnlyWhileIdle() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  pid_t me = static_cast<pid_t>(syscall(SYS_gettid));
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      pid_t tid = static_cast<pid_t>(std::atoi(e->d_name));
      sched_setaffinity(tid, sizeof one, &one);
      sched_param idle{};
      if (tid != me) sched_setscheduler(tid, SCHED_IDLE, &idle);
    }
    closedir(d);
  }
}

// Answers kAsk with ReplyMessage and ends the process at once: the end comes
// before the thread serving the send has written the answer to the socket.
SARN_CHILD(RepliesThenEnds) {
  if (!MakeWindow(kSilentClass, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != kAsk) return DefWindowProc(h, m, w, l);
        RunOthersOnlyWhileIdle();
        ReplyMessage(42);
        std::exit(0);
      }))
    return 90;
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  return 91;
}

TEST_F(RemoteStopTest, AnAnswerGivenJustBeforeTheProcessEndsReachesTheSender) {
  HWND h = StartPeer("RepliesThenEnds");
  ASSERT_TRUE(h);
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeout(h, kAsk, 0, 0, SMTO_NORMAL, 10000, &result)) << GetLastError();
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(peer_->Wait(), 0);
}

// Serves a kAsk to a window whose thread is stuck in it, and an idle
// connection, when it ends: both connections are cut and their threads joined.
SARN_CHILD(ServerThatEnds) {
  static HANDLE asked = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  static HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  g_expectedThreads = ThreadCount() + 1;  // the stuck window's thread
  atexit(ExitOnThreadCount);
  new std::thread([] {  // stuck at the end: not joined, the process ends around it
    MakeWindow(kSilentClass, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != kAsk) return DefWindowProc(h, m, w, l);
      SetEvent(asked);
      WaitForSingleObject(never, INFINITE);
      return 0;
    });
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  });
  WaitForSingleObject(asked, INFINITE);
  return 0;
}

TEST_F(RemoteStopTest, AProcessEndsAtOnceWhileItServesASendThatWaitsAndAnIdleConnection) {
  HWND h = StartPeer("ServerThatEnds");
  ASSERT_TRUE(h);
  // A connection that never says anything, accepted before the send.
  int idle = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = win32::RuntimeFolder() + "/wnd-" + std::to_string(peer_->pid()) + ".sock";
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(connect(idle, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);

  std::promise<LRESULT> answer;
  std::thread sender([&] { answer.set_value(SendMessage(h, kAsk, 0, 0)); });
  EXPECT_EQ(peer_->Wait(), 0) << "no thread of the window socket is left at the end";
  auto got = answer.get_future();
  EXPECT_EQ(got.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the send ends with the process";
  sender.join();
  EXPECT_EQ(got.get(), 0);
  char byte;
  EXPECT_EQ(read(idle, &byte, 1), 0) << "the idle connection was closed";
  close(idle);
}

}  // namespace
