// The Record command by device state, settings and the length chosen: which
// steps run in order, the record-length timer, the discard flag that only a
// Cancel sets and that no path leaves set; its enabling; the recording sheet;
// the status dialog's place in WM_STOP_INFO and in the close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/RecordLengthDlg.h"
#include "app/RecordSheetPages.h"
#include "app/RecordStatusDlg.h"
#include "mfc/cmdtarget.h"
#include "mfc/propsheet.h"
#include "record_commands_frame.h"
#include "recording/ScheduleItem.h"
#include "win32/ui_test.h"

namespace {

using Seq = std::vector<std::string>;
using apptest::RecordCommandTest;

// How the length dialog is answered: a radio (0 .. 5) and OK, or Cancel.
struct LengthAnswer {
  // Added to kRecordUntilStoppedId to find the radio to click, so 0 is "until stopped" and 5 the
  // custom length.
  int mode = -1;         // -1: Cancel
  // Null leaves the edit as the dialog filled it.
  const char* custom = nullptr;
};

// Rows fill the fields by position, so a new field belongs at the end, with a default. The row
// "time shift" gives three values and takes the rest: a start that would reach state 4, Cancel as
// the answer, and recording to disk only.
struct RecordCase {
  const char* what;
  int state;
  Seq steps;
  // The state the device reports once BeginRecording has run. With 4 the length is asked for; with
  // 1 the start counts as failed and no dialog follows.
  int stateAfterBegin = 4;
  LengthAnswer answer{};
  int toDisk = 1, toDisc = 0;
  int kind = kSourceTerrestrial;
  // Compared only in rows whose steps include the length dialog. A cancel expects 0, although the
  // frame held 3 before.
  int recSetTime = 0;
  bool lengthTimer = false;
  // The minutes expected in block 0 afterwards: 1000 stands for "until stopped", and both a cancel
  // and a custom 0 leave 0.
  int blockMinutes = 0;
};

// The order within the steps is part of the expectation: a cancelled disc recording has
// Wait(10000) before FinishRecording(-1), while the analog one, with the disc as its only target,
// has no wait.
const RecordCase kRecordCases[] = {
    {"nothing to record to", 1, {}, 4, {}, 0, 0},
    {"recording: its status", 4, {"StatusDialog(0)"}},
    {"file playback", 5, {}},
    {"time shift", 7, {}},
    {"the start fails", 1, {"Osd(32778)", "BeginRecording()"}, 1},
    {"30 minutes", 1, {"Osd(32778)", "BeginRecording()", "LengthDialog(0)", "StatusDialog(0)"}, 4, {2}, 1, 0,
     kSourceTerrestrial, 2, true, 30},
    {"until stopped", 1, {"Osd(32778)", "BeginRecording()", "LengthDialog(0)", "StatusDialog(0)"}, 4, {0}, 1, 0,
     kSourceTerrestrial, 0, false, 1000},
    {"custom 45", 1, {"Osd(32778)", "BeginRecording()", "LengthDialog(0)", "StatusDialog(0)"}, 4, {5, "45"}, 1, 0,
     kSourceTerrestrial, 5, true, 45},
    {"custom 0 ends it and keeps the file", 1,
     {"Osd(32778)", "BeginRecording()", "LengthDialog(0)", "FinishRecording(-1)"}, 4, {5, "0"}, 1, 0,
     kSourceTerrestrial, 5},
    {"cancel", 1, {"Osd(32778)", "BeginRecording()", "LengthDialog(0)", "FinishRecording(-1)"}, 4, {}},
    {"cancel of a disc recording waits for the writer", 1,
     {"Osd(32778)", "BeginRecording()", "LengthDialog(0)", "Wait(10000)", "FinishRecording(-1)"}, 4, {}, 1, 1},
    {"cancel of an analog disc recording", 1,
     {"Osd(32778)", "BeginRecording()", "LengthDialog(0)", "FinishRecording(-1)"}, 4, {}, 0, 1, kSourceAnalog},
};

TEST_F(RecordCommandTest, RecordRunsItsStepsByStateSettingsAndTheLengthChosen) {
  for (const RecordCase& c : kRecordCases) {
    devices_.calls.clear();
    devices_.states[0] = c.state;
    // One frame serves all the rows. The timer that "30 minutes" starts would otherwise still be
    // running in "until stopped", which expects none.
    frame_->KillFrameTimers();
    frame_->m_nRecordToHD = c.toDisk;
    frame_->m_nRecordToDvdBurn = c.toDisc;
    frame_->m_currentProgram.kind = c.kind;
    frame_->m_nRecSetTime = 3;  // what the dialog opens with; OK replaces it
    frame_->m_nRecordLengthMinutes = 77;
    // The two flags start out different: the silent stop is set, so even a row without steps has
    // to clear it, and the discard is clear, so a row that ends with it set has set it itself.
    frame_->m_bSilentStop = TRUE;
    frame_->m_bDiscardRecording = FALSE;
    frame_->m_deviceActivity[0] = DeviceActivity{};
    frame_->stateAfterBegin = c.stateAfterBegin;
    const LengthAnswer answer = c.answer;
    // The answer has to be queued before OnRecord, because the length dialog is modal and OnRecord
    // does not come back until it has closed.
    mfc::test::OnNextDialog([answer](CDialog* d) {
      // The cast makes this a return of void, like the end of the lambda, whatever Click returns.
      if (answer.mode < 0) return (void)mfc::test::Click(d, kRecordLengthCancelId);
      mfc::test::Click(d, kRecordUntilStoppedId + answer.mode);
      if (answer.custom) d->SetDlgItemText(kRecordCustomEditId, answer.custom);
      mfc::test::Click(d, IDOK);
    });
    frame_->OnRecord();
    // Runs what OnRecord may have left in the message queue before the steps are read.
    mfc::test::Pump();
    EXPECT_EQ(Steps(), c.steps) << c.what;
    EXPECT_FALSE(frame_->m_bSilentStop) << c.what << ": Record asks again before a stop";
    EXPECT_FALSE(frame_->m_bDiscardRecording) << c.what << ": no path leaves the discard for the next recording";
    EXPECT_EQ(frame_->m_uTimerRecordLength != 0, c.lengthTimer) << c.what;
    // The row's own steps tell whether the dialog was due. Where it was not, m_nRecSetTime still
    // holds the 3 from above and comparing it with the row's default of 0 would fail.
    const bool lengthAsked = std::find(c.steps.begin(), c.steps.end(), "LengthDialog(0)") != c.steps.end();
    if (lengthAsked) {
      EXPECT_EQ(frame_->m_nRecSetTime, c.recSetTime) << c.what;
      EXPECT_EQ(frame_->m_deviceActivity[0].recordMinutes, c.blockMinutes) << c.what;
    }
    // A row such as "file playback" opens no dialog, so its handler is still queued here and would
    // answer the next row's dialog in its place.
    win32::ClearModalScripts();
  }
}

TEST_F(RecordCommandTest, ACancelledLengthHasTheFinishDiscardTheFile) {
  // The finish that the cancel runs is what deletes the file: it must see the flag set.
  bool discardAtFinish = false;
  struct Frame : apptest::RecordCommandFrame {
    bool* seen = nullptr;
    // Reads the flag before the base method runs, since by the time OnRecord returns it is clear
    // again and the two moments could not be told apart.
    void FinishRecording(int device) override {
      *seen = m_bDiscardRecording != FALSE;
      RecordCommandFrame::FinishRecording(device);
    }
  };
  // Not deleted here: a frame window deletes itself when its window is destroyed, which the
  // DestroyWindow at the end brings about.
  auto* frame = new Frame;
  frame->seen = &discardAtFinish;
  frame->devices = &devices_;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
  frame->m_pDeviceManager = &devices_;
  mfc::test::OnNextDialog([](CDialog*) { mfc::test::Key(VK_ESCAPE); });
  frame->OnRecord();
  EXPECT_TRUE(discardAtFinish);
  EXPECT_FALSE(frame->m_bDiscardRecording);
  // The devices belong to the fixture, so the frame's pointer is cleared and the exit flag set
  // before the window goes down.
  frame->m_pDeviceManager = nullptr;
  frame->m_bExitInProgress = TRUE;
  frame->DestroyWindow();
}

TEST_F(RecordCommandTest, RecordIsEnabledInLivePlayAndWhileRecordingOnly) {
  struct Ui : CCmdUI {
    // Neither 0 nor 1, so a handler that never calls Enable fails in every row.
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  };
  // State and play mode must both suit: state 1 is enabled with mode 1 but not with mode 5. Analog
  // flag 2 disables only an analog source; the last row has the same flag on a terrestrial one and
  // stays enabled.
  const struct {
    int state;
    int mode;
    int kind;
    int analogFlags;
    bool enabled;
  } cases[] = {
      {1, 1, kSourceTerrestrial, 0, true},  {4, 1, kSourceTerrestrial, 0, true},
      {0, 1, kSourceTerrestrial, 0, false}, {2, 7, kSourceTerrestrial, 0, false},
      {3, 3, kSourceTerrestrial, 0, false}, {5, 3, kSourceTerrestrial, 0, false},
      {7, 1, kSourceTerrestrial, 0, false}, {11, 3, kSourceTerrestrial, 0, false},
      {12, 1, kSourceTerrestrial, 0, false}, {1, 5, kSourceTerrestrial, 0, false},
      {1, 1, kSourceAnalog, 2, false},      {4, 1, kSourceAnalog, 1, true},
      {1, 1, kSourceAnalog, 0, true},       {1, 1, kSourceTerrestrial, 2, true},
  };
  for (const auto& c : cases) {
    devices_.states[0] = c.state;
    devices_.playModes[0] = c.mode;
    devices_.flags = c.analogFlags;
    frame_->m_currentProgram.kind = c.kind;
    Ui ui;
    ui.m_nID = 32778;
    // FALSE asks that an item without a handler is not simply disabled, so a missing map entry
    // shows up as a failed DoUpdate and not as a disabled command.
    ASSERT_TRUE(ui.DoUpdate(frame_, FALSE)) << "the message map routes the update";
    EXPECT_EQ(ui.enabled, c.enabled ? 1 : 0) << "state " << c.state << " mode " << c.mode << " kind " << c.kind
                                             << " flags " << c.analogFlags;
  }
}

TEST_F(RecordCommandTest, TheStatusDialogIsKeptWhileItRunsAndStopInfoClosesIt) {
  // Lets the dialog itself run; the other tests of this file only look for a "StatusDialog" step.
  frame_->realStatusDialog = true;
  devices_.states[0] = 4;
  bool keptWhileOpen = false, closed = false;
  mfc::test::OnNextDialog([&](CDialog* d) {
    keptWhileOpen = frame_->m_pRecordStatusDlg == d;
    frame_->SendMessage(WM_STOP_INFO);
    mfc::test::Pump();
    // Read while the handler still runs, because the dialog object and its window are on their way
    // out once RunRecordStatusDialog returns.
    closed = !::IsWindowVisible(d->m_hWnd);
  });
  frame_->m_nRecordDrive = 2;
  frame_->RunRecordStatusDialog(0);
  EXPECT_TRUE(keptWhileOpen);
  EXPECT_TRUE(closed);
  EXPECT_EQ(frame_->m_pRecordStatusDlg, nullptr);
  EXPECT_TRUE(devices_.Called("SetDvdRecordMode(2)"));
  devices_.calls.clear();
  frame_->SendMessage(WM_STOP_INFO);
  EXPECT_EQ(devices_.calls, std::vector<std::string>{"SetDvdRecordMode(2)"}) << "without a dialog only the mode";
}

TEST_F(RecordCommandTest, TheCloseShowsTheStatusWhileADiscIsWritten) {
  for (BOOL disc : {FALSE, TRUE}) {
    devices_.calls.clear();
    frame_->m_bDiscRecording = disc;
    // The status is opened for the manager's current device, hence the 1 in StatusDialog(1).
    devices_.current = 1;
    frame_->BeginClose();
    EXPECT_EQ(Steps(), disc ? Seq{"StatusDialog(1)"} : Seq{}) << disc;
  }
}

// ---- The recording sheet.

TEST_F(RecordCommandTest, TheRecordingSheetShowsTheListsAndPlaysARecording) {
  auto* item = new CScheduleItem;
  item->ChannelName("Channel Nine");
  item->SetStartTime(CTime(2024, 5, 3, 20, 15, 0));
  item->SetEndTime(CTime(2024, 5, 3, 21, 0, 0));
  item->RecordMode(CScheduleItem::kWeekly);
  ASSERT_TRUE(frame_->m_scheduleList.Add(item));
  for (const char* name : {"News(03-05-24 08-00-00)", "Film(03-05-24 20-15-00)"}) {
    auto* entry = new CRecordFile;
    entry->FileName(name);
    entry->FilePath((std::string("C:\\Gallery\\") + name + ".mpg").c_str());
    // In seconds: 3600 + 2 * 60 + 5, which the list shows as 01:02:05.
    entry->SetFileLength(3725);
    ASSERT_TRUE(frame_->m_recordFileList.Add(entry));
  }
  frame_->m_strRecordDirectory = "C:\\Rec\\";
  // 3 * 1024 MiB, shown on the setup page as "3072 MB".
  frame_->freeBytes = 3ull << 30;

  std::vector<std::string> tabs;
  std::string scheduleRow, recordRow, folder, free;
  bool pointersKept = false;
  // A property sheet is a CWnd but not a CDialog, so this hook hands over the window handle and
  // the object is looked up from it.
  win32::test::OnNextDialog([&](HWND h) {
    auto* sheet = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(h));
    pointersKept = frame_->m_pRecordingSheet == sheet && frame_->m_pRecordFileListPage;
    for (int i = 0; i < sheet->GetPageCount(); ++i) tabs.push_back(static_cast<LPCSTR>(sheet->GetPageTitle(i)));
    CListCtrl* list = static_cast<CListCtrl*>(sheet->GetPage(0)->GetDlgItem(kScheduleListId));
    for (int col = 0; col < 4; ++col) scheduleRow += std::string(list->GetItemText(0, col)) + "|";
    // A page's window is created when the page first becomes active, so its controls can be read
    // only after this.
    sheet->SetActivePage(1);
    folder = mfc::test::Text(sheet->GetPage(1), kSetupFolderId);
    free = mfc::test::Text(sheet->GetPage(1), kSetupFreeSpaceId);
    sheet->SetActivePage(2);
    CPropertyPage* page = sheet->GetPage(2);
    list = static_cast<CListCtrl*>(page->GetDlgItem(kRecordListId));
    // Row 1 is the second file added, so playing it also shows that the selected row is used and
    // not simply the first.
    for (int col = 0; col < 3; ++col) recordRow += std::string(list->GetItemText(1, col)) + "|";
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // Nothing after this click closes the sheet: a successful play has to do it, or OnRecording
    // would not return.
    mfc::test::Click(page, kRecordPlayId);
  });
  frame_->OnRecording();
  EXPECT_TRUE(pointersKept);
  EXPECT_EQ(tabs, (std::vector<std::string>{"Record Schedule", "Recording Setup", "Record List"}));
  EXPECT_EQ(scheduleRow, "Channel Nine|2024-05-03 20:15|21:00|Weekly|");
  EXPECT_EQ(folder, "C:\\Rec\\");
  EXPECT_EQ(free, "3072 MB");
  EXPECT_EQ(recordRow, "Film(03-05-24 20-15-00)|01:02:05||");
  EXPECT_EQ(Steps(), Seq{"PlayRecordedFile(C:\\Gallery\\Film(03-05-24 20-15-00).mpg)"});
  EXPECT_EQ(frame_->m_pRecordingSheet, nullptr) << "the sheet played the file and closed";
  EXPECT_EQ(frame_->m_pRecordFileListPage, nullptr);
}

TEST_F(RecordCommandTest, ARecordingThatDoesNotPlayKeepsTheSheetOpen) {
  auto* entry = new CRecordFile;
  entry->FileName("Gone");
  entry->FilePath("C:\\Gallery\\Gone.mpg");
  ASSERT_TRUE(frame_->m_recordFileList.Add(entry));
  frame_->playResult = FALSE;
  bool openAfterPlay = false;
  win32::test::OnNextDialog([&](HWND h) {
    auto* sheet = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(h));
    sheet->SetActivePage(2);
    CPropertyPage* page = sheet->GetPage(2);
    // The two clicks must give one play step: this one has no selected row and is ignored.
    mfc::test::Click(page, kRecordPlayId);  // nothing chosen: nothing plays
    static_cast<CListCtrl*>(page->GetDlgItem(kRecordListId))->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    mfc::test::Click(page, kRecordPlayId);
    openAfterPlay = ::IsWindow(h) && ::IsWindowVisible(h);
    // The failed play leaves the sheet open, so the handler has to end it for OnRecording to
    // return.
    sheet->EndDialog(IDCANCEL);
  });
  frame_->OnRecording();
  EXPECT_TRUE(openAfterPlay);
  EXPECT_EQ(Steps(), Seq{"PlayRecordedFile(C:\\Gallery\\Gone.mpg)"});
}

}  // namespace
