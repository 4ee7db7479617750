#include "win32/msgbox.h"

#include <gtest/gtest.h>

#include "win32/ui_test.h"
#include "wnd_fixture.h"

namespace {

using MsgBoxTest = wtest::WndTest;

struct DefaultCase {
  UINT type;
  int answer;
};

TEST_F(MsgBoxTest, WithoutAScriptTheDefaultButtonAnswers) {
  const DefaultCase cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // past the last button: the first
  };
  for (const auto& c : cases) EXPECT_EQ(MessageBox(nullptr, "t", "c", c.type), c.answer) << std::hex << c.type;
  EXPECT_EQ(MessageBox(nullptr, "t", "c", 0x0F), 0);
}

TEST_F(MsgBoxTest, ScriptsAnswerInOrderAndSeeWhatIsShown) {
  HWND owner = wtest::Make(WS_OVERLAPPEDWINDOW);
  win32::ModalShown seen;
  win32::QueueModalScript(win32::kModalMessageBox, [&](const win32::ModalShown& s) {
    seen = s;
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
  EXPECT_EQ(MessageBox(nullptr, "Second", nullptr, MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Third", nullptr, MB_OKCANCEL), IDOK);
  auto shown = win32::test::Shown(win32::kModalMessageBox);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].caption, "Error");  // the system's caption when none is given
  EXPECT_EQ(shown[1].answer, IDCANCEL);
  EXPECT_TRUE(shown[1].scripted);
  EXPECT_FALSE(shown[2].scripted);
}

}  // namespace
