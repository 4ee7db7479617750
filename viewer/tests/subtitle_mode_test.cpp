/*
 * Runs the viewer in subtitle mode against main windows made by the tests. The viewer draws its
 * page off screen, writes it as a BMP image into named shared memory and notifies the main window,
 * which has to copy the image before it answers. One test runs the viewer in a child process;
 * others put the main window on a second thread to make it hang or answer late, or check how
 * clicks are passed on. The page number goes into g_nSubtitlePage before the view is made, and the
 * window procedures reach the test's data through globals or statics.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "sarn/child_process.h"
#include "viewer/SubtitleImage.h"
#include "viewer/ViewerIds.h"
#include "viewer/ViewerMessages.h"
#include "viewer_fixture.h"
#include "win32/handle.h"
#include "win32/input.h"
#include "win32/message.h"
#include "win32/named.h"
#include "win32/path.h"
#include "win32/window.h"

namespace {

using norvue::test::PageBytes;

uint32_t U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Posted by the child after its last step, so that the parent can stop pumping before the
// deadline.
constexpr UINT kChildDone = WM_USER + 50;

// The viewer in subtitle mode for page 888 of the home given, in a process of its own.
SARN_CHILD(SubtitleViewer) {
  // The exit code tells the parent which step failed, from 90 to 93; it expects 0.
  if (args.empty() || !win32::SetHomeFolder(args[0])) return 90;
  norvue::test::LoadViewerResources();
  // Set before the view is created: the check on View() below expects the shared memory to be open
  // by then.
  norvue::g_nSubtitlePage = 888;
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "strip", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
  auto* view = new CNorvueView;  // deletes itself with its window
  if (!view->Create(&parent, RECT{0, 0, 400, 300}, 0xE900)) return 91;
  if (!view->m_subtitle.View()) return 92;
  view->ShowPage(888, 0);
  view->Tick();  // publishes the page and waits for the main window
  if (view->m_nImages != 1) return 93;
  // Closes the shared memory before the parent hears that the child is done; the parent then
  // checks that the name is gone.
  view->StopUpdates();
  if (HWND main = norvue::FindMainWindow()) PostMessage(main, kChildDone, 0, 0);
  parent.DestroyWindow();
  return 0;
}

struct Received {
  std::atomic<int> notifications{0};
  WPARAM code = 0;
  LPARAM size = 0;
  std::string head;  // the first bytes of the image, copied in the handler
  uint32_t firstPixel = 0;
  bool done = false;
};
// A window procedure is given no pointer to the test, so it finds the results here. While this is
// null, messages get the default handling.
Received* g_received = nullptr;

LRESULT CALLBACK MainWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VIEWER_NOTIFY && g_received) {
    g_received->code = w;
    g_received->size = l;
    // The image must be copied while the notification is handled.
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, norvue::kSubtitleMemoryName);
    if (map) {
      const BYTE* view = static_cast<const BYTE*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
      if (view) {
        // The two BMP headers take 54 bytes; they are copied because the view is unmapped before
        // the test checks them.
        g_received->head.assign(reinterpret_cast<const char*>(view), 54);
        // The number at offset 10 leads to the pixels, and the first one stored is the
        // bottom-left.
        g_received->firstPixel = U32(view + U32(view + 10)) & 0xFFFFFF;
        UnmapViewOfFile(view);
      }
      CloseHandle(map);
    }
    ++g_received->notifications;
    // Returning is the answer the sending viewer waits for, so the copy has to be finished by now.
    return 0;
  }
  if (m == kChildDone && g_received) g_received->done = true;
  return DefWindowProc(h, m, w, l);
}

HWND MakeMainWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = MainWindowProc;
  // The viewer finds its main window by this class name; the titles differ between the tests.
  wc.lpszClassName = "SarnoviteClass";
  RegisterClass(&wc);
  return CreateWindowEx(0, "SarnoviteClass", "Sarnovite", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                        nullptr, nullptr, nullptr);
}

class SubtitleMode : public norvue::test::ViewerTest {
 protected:
  // The viewer goes first, while its main window still exists. A class can be unregistered only
  // when no window of it is left, and it has to be, since another test registers the same name
  // with a different procedure. g_received is cleared last because DestroyWindow still runs the
  // procedure.
  void TearDown() override {
    ViewerTest::TearDown();
    if (main_) DestroyWindow(main_);
    UnregisterClass("SarnoviteClass", nullptr);
    g_received = nullptr;
  }
  HWND main_ = nullptr;
  Received received_;
};

TEST_F(SubtitleMode, TheViewerOfAnotherProcessPublishesThePageAndClosesTheMemory) {
  g_received = &received_;
  main_ = MakeMainWindow();
  ASSERT_TRUE(main_);
  sarn::test::Child child("SubtitleViewer", {home_.Path()});
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!received_.done && std::chrono::steady_clock::now() < deadline) {
    // A message sent from another process is handled only while this thread fetches messages.
    // Without the pump the child would wait in Tick until its time-out.
    norvue::test::PumpPosted();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(child.Wait(), 0);
  ASSERT_EQ(received_.notifications, 1);
  EXPECT_EQ(received_.code, WPARAM(VIEWER_NOTIFY_SUBTITLE_IMAGE));
  EXPECT_EQ(received_.size, 480054);
  ASSERT_EQ(received_.head.size(), 54u);
  const BYTE* head = reinterpret_cast<const BYTE*>(received_.head.data());
  EXPECT_EQ(head[0], 'B');
  EXPECT_EQ(U32(head + 2), 480054u);
  EXPECT_EQ(U32(head + 10), 54u);
  EXPECT_EQ(U32(head + 18), 400u);
  EXPECT_EQ(U32(head + 22), 300u);
  // No page file: all of it is the transparent colour.
  EXPECT_EQ(received_.firstPixel, 0x100010u);
  // The child and the handler have both closed their handles, so the name no longer exists.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, norvue::kSubtitleMemoryName), nullptr);
}

TEST_F(SubtitleMode, WithoutAMainWindowTheImageIsWrittenAndNothingSent) {
  norvue::g_nSubtitlePage = 150;
  Page("150_00.dat", PageBytes().Codes(2, 0, {0x07}).Text(2, 1, "Subtitle"));
  // Subtitle mode reads its pages below Subtitle, so the folder is renamed before the view is
  // made.
  std::rename(home_.File("TeleText").c_str(), home_.File("Subtitle").c_str());
  CNorvueView& v = MakeView();
  EXPECT_EQ(v.m_nPage, 150);
  ASSERT_NE(v.m_subtitle.View(), nullptr);
  v.ShowPage(150, 0);
  v.Tick();
  // The image is counted even though there is no window to tell.
  EXPECT_EQ(v.m_nImages, 1);
  const BYTE* image = v.m_subtitle.View();
  EXPECT_EQ(U32(image + 2), 480054u);
  // Row 2 holds white text; the black around it is the transparent colour.
  const BYTE* rowTop = image + 54 + 400 * 4 * 299;
  EXPECT_EQ(U32(rowTop) & 0xFFFFFF, 0x100010u);
  v.StopUpdates();
  EXPECT_EQ(v.m_subtitle.View(), nullptr);
}

// What the main window of this process was sent or posted.
struct Input {
  UINT msg;
  WPARAM w;
  LPARAM l;
};
std::vector<Input>* g_inputs = nullptr;

LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_inputs && (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_CONTEXTMENU || m == WM_VIEWER_NOTIFY))
    g_inputs->push_back({m, w, l});
  return DefWindowProc(h, m, w, l);
}

TEST_F(SubtitleMode, ClicksReachTheMainWindowInItsOwnClientCoordinates) {
  std::vector<Input> inputs;
  g_inputs = &inputs;
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "SarnoviteClass";
  RegisterClass(&wc);
  // A plain WS_POPUP window has no border or caption, so its client area starts at screen point
  // (100, 50).
  main_ = CreateWindowEx(0, "SarnoviteClass", "Sarnovite", WS_POPUP | WS_VISIBLE, 100, 50, 640, 480, nullptr, nullptr,
                         nullptr, nullptr);
  ASSERT_TRUE(main_);
  norvue::g_nSubtitlePage = 888;
  CNorvueView& v = MakeView();  // its parent sits at the screen's corner
  parent_.MoveWindow(130, 300, 400, 300);
  // With the parent at (130, 300), the view's point (10, 20) is (140, 320) on the screen and (40,
  // 270) in the main window.
  v.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  v.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6));
  // The full screen command reaches the main window as a double click with no keys and position 0.
  v.SendMessage(WM_COMMAND, ID_FULL_SCREEN, 0);
  v.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(v.m_hWnd), MAKELPARAM(200, 400));
  v.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
  norvue::test::PumpPosted();
  // The vector is local but the windows live on until TearDown, so recording has to stop here.
  g_inputs = nullptr;
  ASSERT_EQ(inputs.size(), 4u);
  EXPECT_EQ(inputs[0].msg, UINT(WM_LBUTTONDBLCLK));  // sent, so before the posted ones
  EXPECT_EQ(inputs[0].l, MAKELPARAM(35, 256));
  // This double click is sent as well, so it comes ahead of the button press, which was made first
  // but only posted.
  EXPECT_EQ(inputs[1].msg, UINT(WM_LBUTTONDBLCLK));
  EXPECT_EQ(inputs[1].w, 0u);
  EXPECT_EQ(inputs[1].l, 0);
  EXPECT_EQ(inputs[2].msg, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(inputs[2].w, WPARAM(MK_LBUTTON));
  EXPECT_EQ(inputs[2].l, MAKELPARAM(40, 270));
  EXPECT_EQ(inputs[3].msg, UINT(WM_CONTEXTMENU));
  // The main window gets its own handle here, not the view's.
  EXPECT_EQ(inputs[3].w, reinterpret_cast<WPARAM>(main_));
  EXPECT_EQ(inputs[3].l, MAKELPARAM(200, 400));  // the screen point as received
}

// The window belongs to a thread whose handler blocks until release is set, which happens only
// after Tick. If Tick waited without a limit, the test would never get there.
TEST_F(SubtitleMode, AMainWindowThatHangsCostsTheViewerOnlyTheTimeOut) {
  norvue::g_nSubtitlePage = 888;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<HWND> made;
  std::thread owner([&] {
    // A lambda with captures cannot serve as a window procedure, so the future is reached through
    // a static pointer.
    static std::shared_future<void>* s_released;
    s_released = &released;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_VIEWER_NOTIFY) s_released->wait();
      return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "SarnoviteClass";
    RegisterClass(&wc);
    HWND h = CreateWindowEx(0, "SarnoviteClass", "hung", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    // Set once the window exists, so the viewer has something to find when it starts.
    made.set_value(h);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
    // Only the thread that made a window can destroy it, so main_ stays unset in this test and the
    // owner cleans up here.
    DestroyWindow(h);
  });
  HWND hung = made.get_future().get();
  ASSERT_TRUE(hung);
  CNorvueView& v = MakeView();
  v.ShowPage(888, 0);
  v.Tick();  // returns once the time-out has passed
  EXPECT_EQ(v.m_nImages, 1);
  // The owner has to leave its handler before it can read WM_QUIT; otherwise join would never
  // return.
  release.set_value();
  PostMessage(hung, WM_QUIT, 0, 0);
  PostThreadMessage(GetWindowThreadProcessId(hung, nullptr), WM_QUIT, 0, 0);
  owner.join();
}

// A reader that takes longer than the time-out still copies the image it was told of:
// no new image is written until the main window has answered.
TEST_F(SubtitleMode, ASlowReaderKeepsItsImageUntilItHasAnswered) {
  norvue::g_nSubtitlePage = 888;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<HWND> made;
  static std::shared_future<void>* s_released;
  static std::string* s_copied;
  std::string copied;
  // Both pointers are set before the thread starts, since its window procedure reads them.
  s_released = &released;
  s_copied = &copied;
  std::thread owner([&] {
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // Only the first image is held up and copied. Later notifications go straight to
      // DefWindowProc.
      if (m == WM_VIEWER_NOTIFY && w == VIEWER_NOTIFY_SUBTITLE_IMAGE && s_copied->empty()) {
        s_released->wait();
        HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, norvue::kSubtitleMemoryName);
        if (map) {
          if (const void* view = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0)) {
            s_copied->assign(static_cast<const char*>(view), static_cast<size_t>(l));
            UnmapViewOfFile(view);
          }
          CloseHandle(map);
        }
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "SarnoviteClass";
    RegisterClass(&wc);
    HWND h = CreateWindowEx(0, "SarnoviteClass", "slow", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    made.set_value(h);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
    DestroyWindow(h);
  });
  HWND slow = made.get_future().get();
  ASSERT_TRUE(slow);
  // 0x01 followed by 0x1D gives row 3 a red background. The file written later has 0x04, blue, so
  // the two images differ.
  Page("888_00.dat", PageBytes().Codes(3, 0, {0x01, 0x1D}), "Subtitle/Data");
  CNorvueView& v = MakeView();
  v.ShowPage(888, 0);
  v.Tick();  // published, and the reader has not answered within the time-out
  ASSERT_EQ(v.m_nImages, 1);
  // A copy, because a later image overwrites the same memory.
  const std::string first(reinterpret_cast<const char*>(v.m_subtitle.View()), v.m_nImageSize);
  Page("888_00.dat", PageBytes().Codes(3, 0, {0x04, 0x1D}), "Subtitle/Data");
  // Each pass draws the changed page again and so has a chance to overwrite the image that the
  // reader has yet to copy.
  for (int i = 0; i < 12; ++i) {
    v.ShowPage(888, 0);  // a redraw off screen on every tick
    v.Tick();
  }
  EXPECT_EQ(v.m_nImages, 1) << "no image while the notification is unanswered";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.m_subtitle.View()), v.m_nImageSize), first);
  release.set_value();
  // The answer comes from the other thread at a time not known here, so several ticks are allowed;
  // the limit makes a viewer that stays stuck fail, not hang.
  for (int i = 0; i < 40 && v.m_nImages == 1; ++i) {
    v.ShowPage(888, 0);
    v.Tick();
  }
  EXPECT_EQ(v.m_nImages, 2) << "answered: images flow again";
  // The second image is written only after the first notification was answered, so the reader has
  // finished with copied by now.
  EXPECT_EQ(copied, first) << "the reader copied the image it was told of";
  EXPECT_NE(std::string(reinterpret_cast<const char*>(v.m_subtitle.View()), v.m_nImageSize), first);
  PostThreadMessage(GetWindowThreadProcessId(slow, nullptr), WM_QUIT, 0, 0);
  // The thread uses released and copied through the statics, so it must end before these locals
  // do.
  owner.join();
}

}  // namespace
