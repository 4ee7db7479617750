/*
 * Types simulated keys into a real edit control under a recording parent, pumps the message queue,
 * then compares what the parent received with the text the control holds.
 */
#include "skin/SkinEdit.h"

#include <gtest/gtest.h>

#include "SkinWindowFixture.h"
#include "skin/SkinMessages.h"

namespace {

using skintest::ControlTest;

class SkinEditTest : public ControlTest {
 protected:
  // The fixture owns the control and the caller borrows it; a second call destroys the first one.
  CSkinEditCtrl* Make(UINT id) {
    edit_ = std::make_unique<CSkinEditCtrl>();
    EXPECT_TRUE(edit_->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), &parent_, 300));
    edit_->SetNotifyId(id);
    return edit_.get();
  }
  std::unique_ptr<CSkinEditCtrl> edit_;
};

TEST_F(SkinEditTest, EveryChangeOfTheTextIsPostedInsteadOfTheCommand) {
  CSkinEditCtrl* e = Make(0x10007);  // above 65535: the low 16 bits travel
  e->SetFocus();
  win32::test::Type("ab");
  mfc::test::Pump();
  auto changes = parent_.Of(WM_SKINEDIT_CHANGE);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].wParam, reinterpret_cast<WPARAM>(e->m_hWnd));
  // 0x10007 & 0xFFFF is 7, taken from the notify id and not from the 300 given to Create.
  EXPECT_EQ(changes[0].lParam, 7);
  EXPECT_EQ(skin::SkinControlFrom<CSkinEditCtrl>(changes[0].wParam), e);
  for (const auto& r : parent_.routed) EXPECT_NE(r.second, EN_CHANGE);

  parent_.posted.clear();
  win32::test::Key(VK_LEFT);  // moves the caret, changes nothing
  mfc::test::Pump();
  EXPECT_TRUE(parent_.Of(WM_SKINEDIT_CHANGE).empty());
  CString text;
  e->GetWindowText(text);
  EXPECT_EQ(text, "ab");
}

TEST_F(SkinEditTest, NumberOnlyAddsTheDigitStyleForGood) {
  CSkinEditCtrl* e = Make(1);
  e->SetNumberOnly(TRUE);
  EXPECT_TRUE(e->GetStyle() & ES_NUMBER);
  e->SetFocus();
  win32::test::Type("4x2");
  mfc::test::Pump();
  CString text;
  e->GetWindowText(text);
  EXPECT_EQ(text, "42");
  e->SetNumberOnly(FALSE);
  EXPECT_FALSE(e->IsNumberOnly());
  // Switching off clears only the flag; the window style stays.
  EXPECT_TRUE(e->GetStyle() & ES_NUMBER);
}

}  // namespace
