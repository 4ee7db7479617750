// The popups' close, the stop the guide asks for, the list sort, the small
// messages the frame only takes note of, and the frame services of the pages.
#include "DeviceMessagesFrame.h"

#include "app/ProgramList.h"
#include "mfc/dialog.h"

namespace {

using apptest::DeviceFrame;
using apptest::DeviceMessagesTest;
using Calls = std::vector<std::string>;

// A modeless dialog of the frame, shown and active: the frame's last active popup.
std::unique_ptr<CDialog> OpenPopup(CWnd* frame) {
  auto dialog = std::make_unique<CDialog>();
  // The dialog template of CSubPlayDlg is borrowed only to get a real window. A failed creation
  // returns null, which the callers assert on.
  if (!dialog->Create(CSubPlayDlg::IDD, frame)) return nullptr;
  dialog->ShowWindow(SW_SHOW);
  // GetLastActivePopup reports the popup that was active last, so showing the dialog without
  // activating it would not be enough.
  dialog->SetActiveWindow();
  return dialog;
}

TEST_F(DeviceMessagesTest, ClosingThePopupsEndsTheDialogThenTheFrame) {
  DeviceFrame* frame = Open();
  ASSERT_TRUE(frame);
  auto dialog = OpenPopup(frame);
  ASSERT_TRUE(dialog);
  ASSERT_EQ(::GetLastActivePopup(frame->m_hWnd), dialog->m_hWnd);

  // One message ends one popup and returns 0. The frame's own close is not in the calls yet,
  // because it waits for a further round through the queue.
  EXPECT_EQ(frame->SendMessage(WM_CLOSE_POPUPS), 0);
  EXPECT_FALSE(dialog->IsWindowVisible());
  EXPECT_TRUE(devices_.calls.empty());
  mfc::test::Pump();  // the next round finds no popup left and closes the frame
  EXPECT_EQ(devices_.calls, Calls{"frame.SysClose"});
}

TEST_F(DeviceMessagesTest, ClosingThePopupsWithoutOneClosesTheFrame) {
  DeviceFrame* frame = Open();
  ASSERT_TRUE(frame);
  // The panels are the frame's popups too: hidden, none is left.
  frame->m_pControlPanel->ShowWindow(SW_HIDE);
  frame->m_pProgramListPanel->ShowWindow(SW_HIDE);
  // With no popup left the frame closes within this very call and the answer is 1, against 0 when
  // a dialog had to be ended first.
  EXPECT_EQ(frame->SendMessage(WM_CLOSE_POPUPS), 1);
  EXPECT_EQ(devices_.calls, Calls{"frame.SysClose"});

  // This second frame never gets a window, so the handler is called directly; there is no handle
  // to send a message to. The calls are cleared first because the close above is still recorded.
  DeviceFrame windowless(&devices_);
  devices_.calls.clear();
  EXPECT_EQ(windowless.OnClosePopups(0, 0), 0);  // no window, no popup: nothing
  EXPECT_TRUE(devices_.calls.empty());
}

TEST_F(DeviceMessagesTest, ClosingThePopupsWhileAScanRunsCancelsTheScanInstead) {
  // Device 2 starts in state 12, the scan that this test relies on; the other tests of closing
  // popups open the frame without it.
  DeviceFrame* frame = Open({1, 2, 12, 2, 2});
  ASSERT_TRUE(frame);
  auto scanDialog = OpenPopup(frame);
  ASSERT_TRUE(scanDialog);
  EXPECT_EQ(frame->SendMessage(WM_CLOSE_POPUPS), 0);
  // The pump would deliver a follow-up close if one had been queued. The call list below shows
  // that the scan was cancelled once and that no frame.SysClose came after it.
  mfc::test::Pump();
  EXPECT_EQ(devices_.calls, (Calls{"CancelScan(1)", "ResetScanStreams()"}));
  EXPECT_TRUE(frame->m_bScanCancel);
  EXPECT_TRUE(scanDialog->IsWindowVisible());  // it closes when the scan has ended
}

TEST_F(DeviceMessagesTest, TheGuidesStopRunsOnlyAfterItsSendReturned) {
  DeviceFrame* frame = Open();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->SendMessage(WM_STOP_PLAYBACK), 0);
  // Still empty after the send: the handler has only queued the stop, so the sender gets its
  // answer before playback is torn down.
  EXPECT_TRUE(devices_.calls.empty());
  mfc::test::Pump();
  EXPECT_EQ(devices_.calls, Calls{"frame.StopAndReturnToLive()"});
}

TEST_F(DeviceMessagesTest, ASortedListTogglesTheDirectionOfTheSameColumn) {
  // The rows build on each other, as nothing is reset between them. Column 2 goes up, down and up
  // again; moving to column 0 starts ascending, whatever direction column 2 had.
  const struct {
    WPARAM column;
    int last;
    BOOL ascending;
  } steps[] = {{2, 2, TRUE}, {2, 2, FALSE}, {2, 2, TRUE}, {0, 0, TRUE}, {0, 0, FALSE}, {3, 3, TRUE}};
  DeviceFrame* frame = Open();
  ASSERT_TRUE(frame);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.column);
    frame->PostMessage(WM_LIST_SORTED, s.column);
    mfc::test::Pump();
    EXPECT_EQ(frame->m_nSortOrder, static_cast<int>(s.column));
    EXPECT_EQ(frame->m_nLastSortColumn, s.last);
    EXPECT_EQ(frame->m_bSortAscending, s.ascending);
  }
}

TEST_F(DeviceMessagesTest, TheSmallMessagesAreTakenWithoutEffectButTheHibernateMark) {
  DeviceFrame* frame = Open();
  ASSERT_TRUE(frame);
  for (UINT message : {UINT(WM_VIEWER_NOTIFY), UINT(WM_DISPLAYCHANGE), UINT(977), UINT(WM_TELETEXT_CLOSED),
                       UINT(WM_RELOAD_SKIN), UINT(WM_BUSY_BOX), UINT(WM_ASK_STOP_RECORDING)}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(frame->SendMessage(message, 1, 1), 0);
  }
  EXPECT_TRUE(devices_.calls.empty());
  // Checked before the mark is sent, to show that none of the messages in the loop set it.
  EXPECT_FALSE(frame->m_bHibernateAfterRecord);
  frame->SendMessage(WM_HIBERNATE_AFTER_RECORD);
  EXPECT_TRUE(frame->m_bHibernateAfterRecord);
}

TEST_F(DeviceMessagesTest, TheScanAndSnapshotOptionsReachEveryDevice) {
  DeviceFrame* frame = Open();
  ASSERT_TRUE(frame);
  frame->SetLcnEnabled(TRUE);
  EXPECT_EQ(frame->m_nLcnSelect, 1);
  frame->SetLcnEnabled(FALSE);
  EXPECT_EQ(frame->m_nLcnSelect, 0);
  frame->SetOffsetScanEnabled(TRUE);
  frame->SetSnapshotSizeMode(2);
  // The whole list is compared, so each setter has to forward its value exactly once and in the
  // order called.
  EXPECT_EQ(devices_.calls, (Calls{"SetServiceFilterAll(1)", "SetServiceFilterAll(0)", "SetOffsetSearchAll(1)",
                                   "SetSnapshotSizeMode(2)"}));
}

TEST_F(DeviceMessagesTest, TheAnalogListIsSavedAsTheAnalogListFile) {
  DeviceFrame* frame = Open();
  ASSERT_TRUE(frame);
  // Built from the tail: the second node's pNext stays null and ends the list, and the first is
  // then linked in front of it.
  auto* second = new ProgramNode{};
  second->number = 8;
  second->kind = kSourceAnalog;
  auto* first = new ProgramNode{};
  first->number = 5;
  first->kind = kSourceAnalog;
  first->pNext = second;
  frame->CreateProgramListFile();
  EXPECT_TRUE(frame->SaveAnalogList(first));
  // The nodes are freed before the file is read back, so the 2 programs counted below come from
  // Analog.lst and not from memory.
  CMainFrameLists::FreeProgramList(first);

  CProgramList saved;
  EXPECT_EQ(saved.LoadFromFile("C:\\List\\Analog.lst", TRUE, kListAnalog), 2);
  saved.Clear();
}

}  // namespace
