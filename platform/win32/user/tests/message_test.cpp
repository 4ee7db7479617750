/*
 * Checks the message queue: the order and filtering of posted messages, sends between threads,
 * quitting, key translation and waiting. A window's messages are handled on the thread that made
 * it, and a sent message is handled there when that thread looks at its queue or itself waits in a
 * send. The threaded tests therefore use atomics and events to fix who waits for whom before a
 * message goes out. Results written by a worker are mostly compared after it has been joined.
 */
#include "win32/message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win32/clock.h"
#include "win32/dialog.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/thread.h"
#include "win32/ui_test.h"
#include "wnd_fixture.h"

namespace {

using wtest::Make;
using MessageTest = wtest::WndTest;

TEST_F(MessageTest, PostedMessagesComeInOrderThroughFilters) {
  HWND a = Make(WS_POPUP);
  HWND b = Make(WS_POPUP);
  PostMessage(a, WM_USER + 1, 1, 0);
  PostMessage(b, WM_USER + 2, 2, 0);
  PostMessage(nullptr, WM_USER + 3, 3, 0);  // a thread message
  PostMessage(a, WM_APP, 4, 0);
  // Quitting is a state of the queue rather than an entry in it, so it is reported once the posted
  // messages have been taken.
  PostQuitMessage(9);
  MSG m;
  // The window filter skips the older message for a. PM_NOREMOVE leaves this one in place, which
  // is why 2 turns up again in the list below.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(m.wParam, 4u);
  // A window handle of -1 selects messages posted to the thread itself, with no window.
  ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  // GetMessage returns 0 for WM_QUIT, which ends the loop with the quit message still in m.
  // Messages 3 and 4 were removed above, so 1 and 2 are left.
  std::vector<WPARAM> rest;
  while (GetMessage(&m, nullptr, 0, 0)) rest.push_back(m.wParam);
  EXPECT_EQ(rest, (std::vector<WPARAM>{1, 2}));  // WM_QUIT only after the posted ones
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 9u);
  // The quit was used up by the loop; it is not reported a second time.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x77)), WM_USER, 0, 0));
  EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0, WM_USER, 0, 0));
}

TEST_F(MessageTest, SendFromAnotherThreadWaitsForTheOwnerAndReturnsItsAnswer) {
  std::atomic<DWORD> handledOn{0};
  HWND h = Make(WS_POPUP, nullptr, {0, 0, 10, 10}, 0, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER) return std::nullopt;
    handledOn = GetCurrentThreadId();
    // True because the sender is on another thread; a send within one thread is a direct call and
    // would give false.
    EXPECT_TRUE(InSendMessage());
    return static_cast<LRESULT>(w * 2);
  });
  std::atomic<LRESULT> got{0};
  // The send blocks until this thread answers, so it needs a thread of its own, and joining it
  // before looking at the queue would hang.
  std::thread worker([&] { got = SendMessage(h, WM_USER, 21, 0); });
  // The message waits until this thread looks at its queue.
  while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) std::this_thread::yield();
  EXPECT_EQ(got, 0);
  MSG m;
  // Looking at the queue runs the handler for a waiting sent message first. Nothing was posted, so
  // the result is still false.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // handled, not returned
  worker.join();
  EXPECT_EQ(got, 42);
  EXPECT_EQ(handledOn, GetCurrentThreadId());
}

TEST_F(MessageTest, WorkerSendIsHandledInsideAModalLoopOpenedByAnEarlierMessage) {
  std::atomic<bool> inModal{false};
  // A plain bool is enough: both handlers and the loop's condition run on the window's own thread.
  bool done = false;
  HWND h = Make(WS_POPUP, nullptr, {0, 0, 10, 10}, 0, [&](HWND hw, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 1) {  // posted: opens a modal loop like a dialog would
      inModal = true;
      win32::ModalLoopOptions opt;
      win32::RunModalLoop(hw, [&] { return done; }, opt);
      inModal = false;
      return 0;
    }
    if (m == WM_USER + 2) {  // sent by the worker while the loop runs
      EXPECT_TRUE(inModal);
      done = true;
      // Wakes the loop with an empty message, so that it tests its condition again and sees done.
      PostMessage(hw, WM_NULL, 0, 0);
      return 77;
    }
    return std::nullopt;
  });
  PostMessage(h, WM_USER + 1, 0, 0);
  std::atomic<LRESULT> got{0};
  std::thread worker([&] {
    while (!inModal) std::this_thread::yield();
    got = SendMessage(h, WM_USER + 2, 0, 0);
  });
  // Dispatches the posted message and stays inside its handler until the worker's message has
  // ended the modal loop.
  win32::test::Pump();
  worker.join();
  EXPECT_EQ(got, 77);
  EXPECT_FALSE(inModal);
}

TEST_F(MessageTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  // Each window's handler sends to the other thread's window before answering;
  // both threads send at the same moment, so each waits while the other's message arrives.
  HWND other[2] = {};
  std::atomic<int> arrived{0};
  auto handler = [&](int self) {
    return [&, self](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_USER) return static_cast<LRESULT>(w + 1);
      // The nested send goes out before this handler has answered. It can finish just because the
      // other thread, blocked in its own send, still handles incoming ones.
      if (m == WM_USER + 1) return SendMessage(other[self], WM_USER, w * 10, 0);
      return std::nullopt;
    };
  };
  std::atomic<LRESULT> results[2] = {0, 0};
  std::atomic<int> made{0}, finished{0};
  HWND wins[2] = {};
  std::thread t[2];
  for (int i = 0; i < 2; ++i) {
    t[i] = std::thread([&, i] {
      wins[i] = Make(WS_POPUP, nullptr, {0, 0, 10, 10}, 0, handler(i));
      ++made;
      while (made < 2) std::this_thread::yield();
      // Written before the counter is raised: waiting for arrived to reach 2 ensures that both
      // entries are filled before a handler reads them.
      other[i] = wins[1 - i];
      ++arrived;
      while (arrived < 2) std::this_thread::yield();
      // Thread 0 sends 1, window 1 sends 10 on to window 0, which answers 11. Thread 1 sends 2,
      // which becomes 20 and comes back as 21.
      results[i] = SendMessage(wins[1 - i], WM_USER + 1, static_cast<WPARAM>(i + 1), 0);
      ++finished;
      // A thread whose own send is done must keep looking at its queue, or the other's send would
      // wait on it forever.
      MSG m;
      while (finished < 2) PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // still answers the other
      // A window can be destroyed just by the thread that made it, so this stays inside the
      // worker.
      DestroyWindow(wins[i]);
    });
  }
  t[0].join();
  t[1].join();
  // Thread 0 asks window 1, whose handler asks window 0 (handled by thread 0 while it waits).
  EXPECT_EQ(results[0], 11);
  EXPECT_EQ(results[1], 21);
}

TEST_F(MessageTest, TimeoutReplyAndEndOfTheReceivingThread) {
  HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE answered = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> made{false}, handled{false}, stopped{false};
  HWND h = nullptr;
  std::thread owner([&] {
    h = Make(WS_POPUP, nullptr, {0, 0, 10, 10}, 0, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m != WM_USER) return std::nullopt;
      EXPECT_TRUE(ReplyMessage(5));  // the sender goes on now, while this handler still runs
      // Holds the handler until the main thread has its 5, which proves that the reply, not the
      // return, released the sender.
      WaitForSingleObject(answered, INFINITE);
      // The message is already answered, so a second reply fails and the returned 6 reaches
      // nobody.
      EXPECT_FALSE(ReplyMessage(6));
      handled = true;
      return 6;
    });
    made = true;
    WaitForSingleObject(go, INFINITE);  // not looking at the queue yet
    MSG m;
    while (!handled) {
      // With no handles given, this waits for messages alone. The PeekMessage loop after it is
      // what runs the handler.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    stopped = true;
    // Ends with a sent message still waiting: its sender is released with 0.
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) std::this_thread::yield();
  });
  while (!made) std::this_thread::yield();
  // Starts at a value that cannot be mistaken for the result, so the 0 below shows that the
  // timed-out call wrote it.
  DWORD_PTR r = 123;
  EXPECT_EQ(SendMessageTimeout(h, WM_USER + 5, 0, 0, SMTO_NORMAL, 30, &r), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(r, 0u);
  SetEvent(go);
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 5);
  SetEvent(answered);
  while (!stopped) std::this_thread::yield();
  EXPECT_EQ(SendMessage(h, WM_USER + 6, 0, 0), 0);
  owner.join();
  EXPECT_FALSE(IsWindow(h));
  CloseHandle(go);
  CloseHandle(answered);
}

TEST_F(MessageTest, ThreadMessagesAndQuitOfAWorkerLoop) {
  std::vector<WPARAM> got;
  std::atomic<DWORD> id{0};
  std::thread worker([&] {
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    // Published after the queue exists, since a post to a thread without one fails.
    id = GetCurrentThreadId();
    while (GetMessage(&m, nullptr, 0, 0) > 0) got.push_back(m.wParam);
    // The exit code is told apart by adding 1000: quitting with 3 appears as 1003, last in the
    // list.
    got.push_back(1000 + m.wParam);
  });
  while (!id) std::this_thread::yield();
  PostThreadMessage(id, WM_APP, 1, 0);
  PostThreadMessage(id, WM_APP, 2, 0);
  PostThreadMessage(id, WM_QUIT, 3, 0);
  worker.join();
  EXPECT_EQ(got, (std::vector<WPARAM>{1, 2, 1003}));
}

TEST_F(MessageTest, TranslateMakesCharactersFromKeys) {
  HWND h = Make(WS_POPUP | WS_VISIBLE);
  SetFocus(h);
  // The third argument holds Shift: it turns A into a capital and 1 into "!". Return gives a
  // carriage return, and the arrow key makes no character at all.
  win32::test::Key('A', false, true);
  win32::test::Key('1', false, true);
  win32::test::Key('1');
  win32::test::Key(VK_RETURN);
  win32::test::Key(VK_LEFT);
  win32::test::Pump();
  std::string chars;
  for (auto& e : wtest::Entries(WM_CHAR)) chars.push_back(static_cast<char>(e.wParam));
  EXPECT_EQ(chars, "A!1\r");
}

TEST_F(MessageTest, MsgWaitReturnsForHandlesInputAndTime) {
  win32::UseVirtualClock(true);
  HANDLE ev = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
  // A manual-reset event stays signalled after a wait, so it has to be cleared before the time-out
  // can be seen.
  ResetEvent(ev);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  PostThreadMessage(GetCurrentThreadId(), WM_APP, 0, 0);
  // Input is reported as the index after the last handle, which is 1 for one handle.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
  MSG m;
  // Takes the message away, so that the waits below are not ended by old input.
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
  // Advances the clock once the main thread is really waiting on it: 500 passes the limit of 400
  // with no real delay.
  std::thread t([] {
    win32::WaitForClockWaiters(1);
    win32::AdvanceClock(500);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 400, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  t.join();
  // Here the event ends the wait, long before the 10000 of virtual time, since nobody advances the
  // clock.
  std::thread s([ev] {
    win32::WaitForClockWaiters(1);
    SetEvent(ev);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0);
  s.join();
  CloseHandle(ev);
  win32::UseVirtualClock(false);
}

}  // namespace
