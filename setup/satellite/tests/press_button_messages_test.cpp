// CPressButton tells its parent both the press and the release, posted after
// the mouse message and the button's own handling; a press that loses the
// mouse is released once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mfc/ui_test.h"
#include "satellite/PressButton.h"

namespace {

// Keeps "down(button,id)", "up(button,id)" and the button's "clicked" in the order they come.
class Parent : public CWnd {
 public:
  Parent() { CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr); }
  // Destroying the window here, while the object is still a Parent, lets its last messages reach
  // the override with the log still alive. The check covers a window that is already gone.
  ~Parent() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message carries the address of the CPressButton object in wParam, not its window handle,
    // and the button's id in lParam. A test has to set the pointer before the press for the sender
    // to be recognised.
    const std::string from = wParam == reinterpret_cast<WPARAM>(button) ? "button" : "other";
    if (message == WM_MOTOR_BUTTON_DOWN) got.push_back("down(" + from + "," + std::to_string(lParam) + ")");
    if (message == WM_MOTOR_BUTTON_UP) got.push_back("up(" + from + "," + std::to_string(lParam) + ")");
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) got.push_back("clicked");
    return CWnd::WindowProc(message, wParam, lParam);
  }
  CPressButton* button = nullptr;
  std::vector<std::string> got;
};

TEST(PressButtonTest, PostsPressAndReleaseWithItsIdToTheParent) {
  Parent parent;
  CPressButton button;
  parent.button = &button;
  ASSERT_TRUE(button.Create("Drive East", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 30), &parent, 1116));
  button.SetId(1116);

  // SendMessage returns once the button has handled the press, while the notice to the parent
  // still waits in the queue. The log therefore stays empty until Pump runs.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(parent.got.empty()) << "posted, not sent";
  EXPECT_TRUE(button.GetState() & BST_PUSHED) << "the button's own handling ran";
  mfc::test::Pump();
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  mfc::test::Pump();
  // "clicked" comes before "up" because the button sends WM_COMMAND while it handles the release,
  // and the posted notice arrives only with the next Pump.
  EXPECT_EQ(parent.got, (std::vector<std::string>{"down(button,1116)", "clicked", "up(button,1116)"}));
  EXPECT_FALSE(button.GetState() & BST_PUSHED);
  button.DestroyWindow();
}

TEST(PressButtonTest, APressThatLosesTheMouseIsReleasedOnce) {
  // Each way of losing the mouse ends the press without a WM_LBUTTONUP, so the release must be
  // reported from the loss itself and no "clicked" is expected.
  const struct {
    const char* what;
    std::function<void(CPressButton& button, HWND other)> lose;
  } cases[] = {
      {"another window takes the capture", [](CPressButton&, HWND other) { ::SetCapture(other); }},
      {"the capture is released", [](CPressButton&, HWND) { ::ReleaseCapture(); }},
      {"the mode is cancelled", [](CPressButton& b, HWND) { b.SendMessage(WM_CANCELMODE, 0, 0); }},
      {"the focus moves on", [](CPressButton&, HWND other) { ::SetFocus(other); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Parent parent;
    CPressButton button;
    parent.button = &button;
    ASSERT_TRUE(
        button.Create("Drive East", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 30), &parent, 1116));
    button.SetId(1116);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // Without the capture held at this point, the loss below would have nothing to take away and
    // the case would prove nothing.
    ASSERT_EQ(::GetCapture(), button.m_hWnd);
    c.lose(button, parent.m_hWnd);
    mfc::test::Pump();
    // One loss can reach the button as several messages, for instance a lost focus that also gives
    // up the capture. The release must still be told a single time.
    const std::vector<std::string> once{"down(button,1116)", "up(button,1116)"};
    EXPECT_EQ(parent.got, once);
    EXPECT_NE(::GetCapture(), button.m_hWnd) << "the button no longer tracks the mouse";
    EXPECT_FALSE(button.GetState() & BST_PUSHED);
    // Once released, losing the mouse again tells nothing.
    button.SendMessage(WM_CANCELMODE, 0, 0);
    button.SendMessage(WM_KILLFOCUS, 0, 0);
    mfc::test::Pump();
    EXPECT_EQ(parent.got, once);
    button.DestroyWindow();
    ::ReleaseCapture();
  }
}

TEST(PressButtonTest, WithoutAParentNothingIsPosted) {
  Parent bystander;
  CPressButton button;
  ASSERT_TRUE(
      button.Create("Drive West", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 30), &bystander, 1117));
  button.SetId(1117);
  // The button is created under the bystander and detached afterwards, so a notice still going to
  // the former parent would show up in its log.
  button.SetParent(nullptr);
  ASSERT_EQ(button.GetParent(), nullptr);
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  mfc::test::Pump();
  EXPECT_TRUE(bystander.got.empty());
  // Once detached, the button is no longer destroyed along with the bystander's window, so it has
  // to be destroyed here.
  button.DestroyWindow();
}

}  // namespace
