/*
 * Checks that a control request sent to another process by its id is answered on that program's
 * window thread, and that bad names and arguments are refused. The child registers its handlers
 * first and then opens a window on a second thread. The test waits for that window, takes the
 * process id from it and sends its requests there. Closing the window ends the child's message
 * loop, and its exit code is checked last.
 */
#include "win32/control_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/message.h"
#include "win32/thread.h"
#include "win32/window.h"

namespace {

constexpr const char kClass[] = "SarnControlled";

// A program whose handlers tell on which thread they run; the window's thread
// is a second one, so running on the socket's or the main thread shows.
SARN_CHILD(ControlledWindow) {
  // Set before the window is created, so it is valid once the test can find the window.
  static DWORD s_windowThread = 0;
  win32::RegisterControlRequest("where", [](const std::string& arg) {
    return win32::ControlAnswer{GetCurrentThreadId() == s_windowThread, "arg=" + arg};
  });
  win32::RegisterControlRequest("long", [](const std::string&) {
    return win32::ControlAnswer{true, std::string(5000, 'x')};
  });
  std::thread ui([] {
    s_windowThread = GetCurrentThreadId();
    WNDCLASS wc{};
    wc.lpszClassName = kClass;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // WM_CLOSE leads through DefWindowProc to WM_DESTROY; the quit ends the loop, join returns
      // and the child exits with 0.
      if (m == WM_DESTROY) PostQuitMessage(0);
      return DefWindowProc(h, m, w, l);
    };
    RegisterClass(&wc);
    CreateWindowEx(0, kClass, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  });
  ui.join();
  return 0;
}

using ControlRequestTest = sarn::test::HomeTest;

TEST_F(ControlRequestTest, RequestsRunOnTheWindowThreadOfTheProgramAndAreChecked) {
  EXPECT_FALSE(win32::RegisterControlRequest("Bad Name", [](const std::string&) { return win32::ControlAnswer{}; }));
  EXPECT_FALSE(win32::RegisterControlRequest("ok", nullptr));

  sarn::test::Child child("ControlledWindow");
  HWND h = nullptr;
  // Waits up to 2000 times 5 ms, about 10 seconds, for the child to start.
  for (int i = 0; i < 2000 && !h; ++i) {
    h = FindWindow(kClass, nullptr);
    if (!h) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(h);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  EXPECT_EQ(win32::ControlTargets(kClass), std::vector<DWORD>{pid});
  EXPECT_EQ(win32::ControlTargets(nullptr), std::vector<DWORD>{pid});

  win32::ControlAnswer a;
  ASSERT_TRUE(win32::SendControlRequest(pid, "where", "3 x", 5000, &a)) << a.text;
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.text, "arg=3 x");
  ASSERT_TRUE(win32::SendControlRequest(pid, "long", "", 5000, &a));
  EXPECT_EQ(a.text.size(), win32::kControlTextMax);
  // An unknown name still counts as delivered: the call returns true and the refusal is in a.ok.
  ASSERT_TRUE(win32::SendControlRequest(pid, "nothing", "", 5000, &a));
  EXPECT_FALSE(a.ok);

  // Refused before anything is sent.
  for (const auto& [name, arg] : std::vector<std::pair<std::string, std::string>>{
           {"where", "a\nb"}, {"where", std::string(win32::kControlArgumentMax + 1, 'a')}, {"", "1"}, {"WHERE", ""}})
    EXPECT_FALSE(win32::SendControlRequest(pid, name, arg, 5000, &a)) << name;
  EXPECT_FALSE(win32::SendControlRequest(999999999, "where", "", 1000, &a));
  EXPECT_FALSE(a.text.empty());

  PostMessage(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
