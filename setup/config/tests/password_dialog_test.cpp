// The parental password dialog: the stored password (salted or an earlier
// clear one) unlocks the frame, a wrong one keeps the dialog open, Page Up /
// Page Down cancel it and stop playback; and a locked channel that plays only
// after it.
#include <gtest/gtest.h>

#include <string>

#include "DialogHome.h"
#include "RecordingDeviceManager.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "config/PasswordDlg.h"
#include "mfc/app.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"
#include "win32/controls.h"
#include "win32/input.h"
#include "win32/msgbox.h"
#include "win32/scripted.h"

namespace {

// Counts the stop requests instead of touching playback.
class PasswordFrame : public CMainFrame {
 public:
  void StopAndReturnToLive() override { ++stops; }
  int stops = 0;
};

class PasswordDialogTest : public apptest::DialogHomeTest {
 protected:
  PasswordDialogTest() : DialogHomeTest("config_tests") {}
  void SetUp() override {
    // The three texts are the dialog's caption, its prompt and the message for a wrong password;
    // the tests compare against them.
    SetUpDialogs(&frame_, "Dialog16=Parental lock\nstring200=Locked channel\nString48=Wrong password\n");
  }

  PasswordFrame frame_;
};

TEST_F(PasswordDialogTest, TheStoredPasswordUnlocksAndAWrongOneKeepsTheDialogOpen) {
  const struct {
    const char* name;
    bool clearStored;  // stored by an earlier version in clear
  } cases[] = {{"salted", false}, {"clear", true}};
  for (const auto& c : cases) {
    // All rows share one frame, so an earlier row's acceptance must be taken back first.
    frame_.m_bPasswordAccepted = FALSE;
    if (c.clearStored)
      frame_.m_strPasswordStored = "4321";
    else
      ASSERT_TRUE(frame_.SetRecordPassword("4321"));
    std::string caption, prompt, afterWrong;
    bool openAfterWrong = false;
    // The message box appears while the dialog is still running, so its answer has to be queued
    // beforehand.
    win32::QueueModalAnswer(win32::kModalMessageBox, IDOK);
    CPasswordDlg dialog(nullptr);
    // The callback is registered before DoModal and runs while the dialog is open. It only
    // collects values; they are checked after DoModal has returned.
    mfc::test::OnNextDialog([&](CDialog* d) {
      char text[64] = {};
      GetWindowTextA(d->m_hWnd, text, sizeof text);
      caption = text;
      prompt = mfc::test::Text(d, kPasswordPromptId);
      mfc::test::Type(d, kPasswordEditId, "1234");
      mfc::test::Click(d, IDOK);
      afterWrong = mfc::test::Text(d, kPasswordEditId);
      // Read between the two attempts, since the right password closes the dialog.
      openAfterWrong = IsWindow(d->m_hWnd) && IsWindowVisible(d->m_hWnd);
      mfc::test::Type(d, kPasswordEditId, "4321");
      mfc::test::Click(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK) << c.name;
    EXPECT_TRUE(frame_.m_bPasswordAccepted) << c.name;
    EXPECT_EQ(caption, "Parental lock") << c.name;
    EXPECT_EQ(prompt, "Locked channel") << c.name;
    EXPECT_TRUE(openAfterWrong) << c.name;
    EXPECT_EQ(afterWrong, "") << c.name << ": the wrong text is emptied";
    auto shown = win32::ModalHistory();
    ASSERT_FALSE(shown.empty()) << c.name;
    EXPECT_EQ(shown.front().text, "Wrong password") << c.name;
    // Clears the history as well, so that front() in the next row is that row's own message.
    win32::ClearModalScripts();
  }
}

// The right password is typed in each row, which shows that leaving without OK does not unlock
// even then.
TEST_F(PasswordDialogTest, CancelAndThePageKeysRefuseAndOnlyThePageKeysStopPlayback) {
  ASSERT_TRUE(frame_.SetRecordPassword("4321"));
  const struct {
    const char* name;
    UINT key;  // 0: the Cancel button
    int stops;
  } cases[] = {{"cancel", 0, 0}, {"page up", VK_PRIOR, 1}, {"page down", VK_NEXT, 1}};
  for (const auto& c : cases) {
    frame_.stops = 0;
    frame_.m_bPasswordAccepted = FALSE;
    CPasswordDlg dialog(nullptr);
    mfc::test::OnNextDialog([&](CDialog* d) {
      mfc::test::Type(d, kPasswordEditId, "4321");
      if (c.key)
        mfc::test::Key(c.key);
      else
        mfc::test::Click(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
    EXPECT_FALSE(frame_.m_bPasswordAccepted) << c.name;
    EXPECT_EQ(frame_.stops, c.stops) << c.name;
  }
}

// The letter is dropped, which leaves 13 digits, and the limit of 12 then cuts off the final 3.
TEST_F(PasswordDialogTest, TheEditTakesTwelveDigitsOnly) {
  CPasswordDlg dialog(nullptr);
  std::string typed;
  mfc::test::OnNextDialog([&](CDialog* d) {
    mfc::test::Type(d, kPasswordEditId, "12a34567890123");
    typed = mfc::test::Text(d, kPasswordEditId);
    mfc::test::Click(d, IDCANCEL);
  });
  dialog.DoModal();
  EXPECT_EQ(typed, "123456789012");
}

TEST_F(PasswordDialogTest, ALockedChannelPlaysOnlyWithThePassword) {
  apptest::RecordingDeviceManager devices;
  frame_.m_pDeviceManager = &devices;
  ASSERT_TRUE(frame_.SetRecordPassword("4321"));
  // Value-initialised, so fields not set below are zero.
  ProgramRecord record{};
  record.kind = kSourceTerrestrial;
  record.number = 12;
  record.tv = 1;
  record.parentalLock = 1;
  // The first pass cancels with an empty edit, the second confirms the right password.
  for (const char* typed : {"", "4321"}) {
    // The log is emptied so that Called sees only the current pass.
    devices.calls.clear();
    mfc::test::OnNextDialog([&](CDialog* d) {
      mfc::test::Type(d, kPasswordEditId, typed);
      if (*typed)
        mfc::test::Click(d, IDOK);
      else
        mfc::test::Click(d, IDCANCEL);
    });
    // The lock flag makes this call open the dialog itself, so the callback has to be waiting
    // already.
    frame_.PlayChannel(&record);
    EXPECT_EQ(devices.Called("PlayProgram(12)"), *typed != 0) << typed;
    EXPECT_FALSE(frame_.m_bPasswordAccepted) << "the switch takes the acceptance";
  }
  auto dialogs = win32::test::Shown(win32::kModalDialog);
  // One dialog per pass: the lock asks each time.
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].resourceId, static_cast<int>(kPasswordDialogId));
  // The manager is a local and is destroyed before the fixture's frame, so the frame must not keep
  // its address.
  frame_.m_pDeviceManager = nullptr;
}

}  // namespace
