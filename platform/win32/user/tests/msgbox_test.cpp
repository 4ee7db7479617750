/*
 * Runs message boxes in both ways they can be answered: by input to a real window, and by queued
 * scripts that answer in its place. MessageBox blocks, so a box with a real window is handled from
 * OwnerActing, whose callback runs when the box's loop goes idle and queues keys, clicks or a
 * quit. Scripts must be queued before the call; they are used up in order, and once none is left
 * the box waits for input again.
 */
#include "win32/msgbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "win32/modal_ui.h"
#include "win32/ui_test.h"
#include "wnd_fixture.h"

namespace {

using MsgBoxTest = wtest::WndTest;

// An owner that acts once on each modal window when its loop first goes idle
// (WM_ENTERIDLE names the window), as a user who looks and then answers.
HWND OwnerActing(std::function<void(HWND modal)> act, RECT r = {100, 100, 700, 500}) {
  // Remembers the windows already acted on, shared by the copies of the callback. One owner can
  // thus serve several boxes in turn, acting once on each.
  auto seen = std::make_shared<std::set<HWND>>();
  return wtest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, r, 0,
                     [act, seen](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
                       HWND modal = reinterpret_cast<HWND>(lp);
                       // The insertion succeeds just the first time a window is seen, and it
                       // happens before acting, so a repeated idle message does nothing. lParam
                       // holds a window for WM_ENTERIDLE; for other messages the value is not
                       // used.
                       if (msg == WM_ENTERIDLE && seen->insert(modal).second) act(modal);
                       return std::nullopt;
                     });
}

// One row of the table: the style of the box, the keys pressed once it is up, and the answer they
// must give.
struct KeyCase {
  UINT type;
  std::vector<UINT> keys;  // 'N' | 0x10000: Alt+N
  int answer;
};

TEST_F(MsgBoxTest, TheWindowWaitsAndKeysAnswerIt) {
  const KeyCase cases[] = {
      {MB_OK, {VK_RETURN}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {VK_RETURN}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_OK | MB_DEFBUTTON3, {VK_RETURN}, IDOK},  // past the last button: the first
      {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES},  // no Cancel: Esc does nothing
      {MB_YESNO, {'N' | 0x10000}, IDNO},
      {MB_ABORTRETRYIGNORE, {'I'}, IDIGNORE},
      {MB_RETRYCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {VK_RIGHT, VK_SPACE}, IDIGNORE},
  };
  for (const auto& c : cases) {
    HWND owner = OwnerActing([&](HWND) {
      for (UINT k : c.keys) win32::test::Key(k & 0xFFFF, false, false, (k & 0x10000) != 0);
    });
    // The keys are queued from within this call, once the box is idle. The style is printed in hex
    // to tell which row failed.
    EXPECT_EQ(MessageBox(owner, "Stop the recording?", "Recorder", c.type), c.answer) << std::hex << c.type;
    DestroyWindow(owner);
  }
  // This style is refused with 0. No owner is there to press a key, so a box that did open would
  // not be answered.
  EXPECT_EQ(MessageBox(nullptr, "t", "c", 0x0F), 0);
}

TEST_F(MsgBoxTest, TheOwnerIsDisabledWhileAClickAnswers) {
  bool disabledMeanwhile = false;
  // Declared ahead of the callback, which captures it by reference and reads it later, when the
  // box is up and the handle has been assigned.
  HWND owner = nullptr;
  win32::MessageBoxView view;
  HWND box = nullptr;
  const std::string text =
      "The recording could not be started because the disc is full. Delete old recordings or choose another folder "
      "in the settings, then try again.";
  owner = OwnerActing([&](HWND modal) {
    box = modal;
    disabledMeanwhile = !IsWindowEnabled(owner);
    ASSERT_TRUE(win32::GetMessageBoxView(modal, &view));
    // Button 1 is Cancel. The point is halfway across it and 5 pixels below its top, in the box's
    // client coordinates, so it is converted before the click.
    POINT p{(view.buttons[1].rect.left + view.buttons[1].rect.right) / 2, view.buttons[1].rect.top + 5};
    ClientToScreen(modal, &p);
    win32::test::ClickAt(p);
  });
  EXPECT_EQ(MessageBox(owner, text.c_str(), nullptr, MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
  EXPECT_TRUE(disabledMeanwhile);
  // The owner must be enabled again once the box is gone, or the user could not go on working with
  // it.
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindow(box));
  // The text wraps within the box, beside the icon, above the buttons.
  ASSERT_EQ(view.buttons.size(), 2u);
  EXPECT_EQ(view.icon, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_GT(view.textRect.left, view.iconRect.right);
  EXPECT_GT(view.textRect.bottom - view.textRect.top, 2 * (view.iconRect.bottom - view.iconRect.top) / 3);
  EXPECT_LE(view.textRect.right - view.textRect.left, 420);
  EXPECT_GE(view.buttons[0].rect.top, view.textRect.bottom);
  EXPECT_TRUE(view.buttons[0].isDefault);
}

// A box that is ended from outside still has to give an answer its caller knows: Cancel if there
// is such a button, No for Yes/No, and OK for a lone OK.
TEST_F(MsgBoxTest, AProgramToldToQuitEndsItsBox) {
  const struct {
    UINT type;
    int answer;
  } cases[] = {{MB_YESNO, IDNO}, {MB_OKCANCEL, IDCANCEL}, {MB_OK, IDOK}};
  for (const auto& c : cases) {
    HWND owner = OwnerActing([](HWND) { PostQuitMessage(3); });
    EXPECT_EQ(MessageBox(owner, "Quit?", "c", c.type), c.answer);
    MSG m;
    // Taking the quit message out also matters for the next box, which would otherwise end at once
    // because of it.
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // left for the outer loop
    EXPECT_EQ(m.wParam, 3u);
    // Cancelling gives the same answers as quitting, but here no quit message is posted.
    HWND again = OwnerActing([](HWND) { win32::CancelModalWindows(); });
    EXPECT_EQ(MessageBox(again, "Cancel?", "c", c.type), c.answer);
  }
}

TEST_F(MsgBoxTest, ScriptsAnswerInOrderAndSeeWhatIsShown) {
  // The Enter is for the third box, which finds no script left. Its default button is OK.
  HWND owner = OwnerActing([](HWND) { win32::test::Key(VK_RETURN); });
  win32::ModalShown seen;
  win32::QueueModalScript(win32::kModalMessageBox, [&](const win32::ModalShown& s) {
    seen = s;
    // The braces fix the lambda's return type as INT_PTR; the script's result becomes the answer
    // of the box.
    return INT_PTR{IDNO};
  });
  win32::test::AnswerMessageBox(IDCANCEL);
  EXPECT_EQ(MessageBox(owner, "Delete the recording?", "Recorder", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST),
            IDNO);
  EXPECT_EQ(seen.text, "Delete the recording?");
  EXPECT_EQ(seen.caption, "Recorder");
  EXPECT_EQ(seen.owner, owner);
  EXPECT_EQ(seen.flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST));
  ASSERT_EQ(seen.items.size(), 2u);
  EXPECT_EQ(seen.items[1].text, "No");
  // This box has no owner to act for it, so it relies on the second script.
  EXPECT_EQ(MessageBox(nullptr, "Second", nullptr, MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(owner, "Third", nullptr, MB_OKCANCEL), IDOK);  // no script: the user's Enter
  // All three boxes are recorded in the order shown, and each record tells whether a script or a
  // user answered.
  auto shown = win32::test::Shown(win32::kModalMessageBox);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].caption, "Error");  // the system's caption when none is given
  EXPECT_EQ(shown[1].answer, IDCANCEL);
  EXPECT_TRUE(shown[1].scripted);
  EXPECT_FALSE(shown[2].scripted);
  EXPECT_EQ(shown[2].answer, IDOK);
}

}  // namespace
