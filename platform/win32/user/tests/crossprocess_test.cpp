/*
 * Checks that windows work across processes: a child process opens a main window, and the test
 * finds it by class or title, sends and posts messages to it and reads its rectangles. The peer
 * reports back through message results and, at the end, through its exit code. The last checks run
 * after the peer has gone and need its window handle to fail cleanly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sarn/child_process.h"
#include "win32/named.h"
#include "wnd_fixture.h"

namespace {

constexpr const char kPeerClass[] = "SarnPeerMain";
constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kBye = WM_USER + 5;

// A second instance: a main window that answers kAsk, the registered message,
// and ends with the code kBye carries (+100 when it was minimised by then).
SARN_CHILD(PeerWindow) {
  UINT reg = RegisterWindowMessageA("SarnPeer.Wake");
  // The window procedure must be a lambda without captures to convert to a function pointer, so
  // the message number reaches it through a static.
  static UINT s_reg;
  s_reg = reg;
  WNDCLASS wc{};
  wc.lpszClassName = kPeerClass;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == kAsk) return static_cast<LRESULT>(w + l);
    if (m == s_reg) return 1234;
    if (m == kBye) PostQuitMessage(static_cast<int>(w) + (IsIconic(h) ? 100 : 0));
    return DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, kPeerClass, "Peer Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
  if (!h) return 90;
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  return static_cast<int>(m.wParam);
}

using CrossProcessTest = wtest::WndTest;

// The peer's main window once it has made it, however long a busy machine
// takes to start the peer; null when the peer ended without one.
HWND WaitForPeer(sarn::test::Child& peer, const char* cls) {
  for (;;) {
    if (HWND h = FindWindow(cls, nullptr)) return h;
    // One last lookup, since the window may have appeared between the first lookup and this check.
    if (!peer.Running()) return FindWindow(cls, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST_F(CrossProcessTest, ASecondProcessFindsTheWindowByClassAndItsMessagesArrive) {
  sarn::test::Child peer("PeerWindow");
  HWND h = WaitForPeer(peer, kPeerClass);
  ASSERT_TRUE(h) << "the peer ended with " << peer.Wait() << " before its window showed";
  EXPECT_EQ(FindWindow(nullptr, "Peer Main"), h);
  EXPECT_EQ(FindWindow(kPeerClass, "Other title"), nullptr);
  EXPECT_TRUE(IsWindow(h));
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  EXPECT_EQ(static_cast<int>(pid), peer.pid());
  EXPECT_EQ(SendMessage(h, kAsk, 20, 22), 42);
  EXPECT_EQ(SendMessage(h, RegisterWindowMessageA("SarnPeer.Wake"), 0, 0), 1234);

  // Its rectangles, as a viewer docking over it needs them.
  RECT frame{}, insets{0, 0, 0, 0}, client{};
  ASSERT_TRUE(GetWindowRect(h, &frame));
  EXPECT_EQ(frame.left, 0);
  EXPECT_EQ(frame.top, 0);
  EXPECT_EQ(frame.right, 300);
  EXPECT_EQ(frame.bottom, 200);
  // Starting from an empty rectangle, left and top come out negative. With insets of -8 and 8, for
  // example, the client width is 300 - 16 = 284 and client x 5 lies at screen x 13.
  AdjustWindowRect(&insets, WS_OVERLAPPEDWINDOW, FALSE);
  ASSERT_TRUE(GetClientRect(h, &client));
  EXPECT_EQ(client.right, 300 - (insets.right - insets.left));
  EXPECT_EQ(client.bottom, 200 - (insets.bottom - insets.top));
  POINT corner{5, 6};
  ASSERT_TRUE(ClientToScreen(h, &corner));
  EXPECT_EQ(corner.x, 5 - insets.left);
  EXPECT_EQ(corner.y, 6 - insets.top);
  ASSERT_TRUE(ScreenToClient(h, &corner));
  EXPECT_EQ(corner.x, 5);
  // Minimised before kBye is posted, so the peer finds itself iconic and ends with 7 + 100 = 107.
  EXPECT_TRUE(ShowWindow(h, SW_MINIMIZE));
  EXPECT_TRUE(PostMessage(h, kBye, 7, 0));
  EXPECT_EQ(peer.Wait(), 107);
  // The handle may outlive the process for a moment, so this allows it about a second.
  for (int i = 0; i < 200 && IsWindow(h); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, kBye, 0, 0));
  // Starts at a value other than 0 to show that the failed call clears it.
  DWORD_PTR result = 7;
  EXPECT_FALSE(SendMessageTimeout(h, kAsk, 1, 2, SMTO_NORMAL, 200, &result));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << "the window is gone, not slow";
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(FindWindow(kPeerClass, nullptr), nullptr);
}

}  // namespace
