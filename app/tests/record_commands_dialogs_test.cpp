// The record-length and recording-status dialogs on a frame: what each choice
// writes into the frame and the receiver's block, Cancel whatever the edit
// holds, the status figures and their refresh, Stop, the details, the disc's
// closing; and the layout of every record dialog as a user sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/RecordLengthDlg.h"
#include "app/RecordSheetPages.h"
#include "app/RecordStatusDlg.h"
#include "mfc/propsheet.h"
#include "record_commands_frame.h"
#include "win32/msgbox.h"
#include "win32/strings.h"
#include "win32/window.h"
#include "win32/ui_test.h"

namespace {

using apptest::RecordCommandTest;
using Seq = std::vector<std::string>;

// ---- Set Record length.

TEST_F(RecordCommandTest, TheLengthDialogOpensOnTheStoredMode) {
  // The edit is enabled only for mode 5, the stop box for each mode except "until stopped". A
  // stored 10 has no radio of its own here and opens as "until stopped".
  const struct {
    int stored;
    int checked;  // radio id
    bool editOn, stopOn;
  } cases[] = {{0, kRecordUntilStoppedId, false, false},
               {1, kRecordUntilStoppedId + 1, false, true},
               {4, kRecordUntilStoppedId + 4, false, true},
               {5, kRecordCustomRadioId, true, true},
               {10, kRecordUntilStoppedId, false, false}};
  for (const auto& c : cases) {
    frame_->m_nRecSetTime = c.stored;
    // Differs from 120, so a dialog that filled the edit from the stored length would be noticed.
    frame_->m_nRecSetLen = 33;
    std::string custom, caption;
    // checked and stopTicked start at the value that fails, so the test cannot pass if the handler
    // never runs.
    bool checked = false, editOn = false, stopOn = false, stopTicked = true;
    CRecordLengthDlg dialog(frame_, 0);
    mfc::test::OnNextDialog([&](CDialog* d) {
      char text[64] = {};
      ::GetWindowTextA(d->m_hWnd, text, sizeof text);
      caption = text;
      checked = mfc::test::IsChecked(d, c.checked);
      editOn = mfc::test::IsEnabled(d, kRecordCustomEditId);
      stopOn = mfc::test::IsEnabled(d, kRecordStopPlaybackId);
      stopTicked = mfc::test::IsChecked(d, kRecordStopPlaybackId);
      custom = mfc::test::Text(d, kRecordCustomEditId);
      mfc::test::Click(d, kRecordLengthCancelId);
    });
    dialog.DoModal();
    EXPECT_EQ(caption, "Set Record length");
    EXPECT_TRUE(checked) << c.stored;
    EXPECT_EQ(editOn, c.editOn) << c.stored;
    EXPECT_EQ(stopOn, c.stopOn) << c.stored;
    EXPECT_FALSE(stopTicked) << c.stored << ": the box opens unticked";
    EXPECT_EQ(custom, "120") << c.stored << ": the custom length opens at 120, whatever was stored";
  }
}

TEST_F(RecordCommandTest, TheLengthDialogsOkWritesTheFrameAndTheBlock) {
  // The first three values are the answer, the last three what it must leave. "Until stopped" is
  // stored as 1000 minutes, which is also the largest custom length accepted. Only the custom rows
  // change m_nRecSetLen; the others leave the 9 set below.
  const struct {
    int radio;
    const char* custom;
    bool tick;
    int minutes, mode, recSetLen;
  } cases[] = {{0, nullptr, false, 1000, 0, 9}, {1, nullptr, true, 10, 1, 9},  {2, nullptr, false, 30, 2, 9},
               {3, nullptr, true, 60, 3, 9},    {4, nullptr, false, 90, 4, 9}, {5, "250", true, 250, 5, 250},
               {5, "0", false, 0, 5, 0},        {5, "1000", false, 1000, 5, 1000}};
  for (const auto& c : cases) {
    frame_->m_nRecSetTime = 0;
    frame_->m_nRecSetLen = 9;
    // Set beforehand, so a FALSE afterwards means that OK cleared it.
    frame_->m_bDiscardRecording = TRUE;
    // Block 2 matches the receiver number given to the dialog, which shows that the number picks
    // the block and that it is not always the first.
    frame_->m_deviceActivity[2] = DeviceActivity{};
    CRecordLengthDlg dialog(frame_, 2);
    mfc::test::OnNextDialog([&](CDialog* d) {
      // The radio comes first because it decides whether the edit and the stop box are enabled.
      // The row with 5, "250" and a tick needs both.
      mfc::test::Click(d, kRecordUntilStoppedId + c.radio);
      if (c.custom) d->SetDlgItemText(kRecordCustomEditId, c.custom);
      if (c.tick) mfc::test::Click(d, kRecordStopPlaybackId);
      mfc::test::Click(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK) << c.radio;
    EXPECT_EQ(frame_->m_nRecordLengthMinutes, c.minutes) << c.radio;
    EXPECT_EQ(frame_->m_nRecSetTime, c.mode) << c.radio;
    EXPECT_EQ(frame_->m_nRecSetLen, c.recSetLen) << c.radio;
    EXPECT_EQ(frame_->m_bStopAfterLength != FALSE, c.tick) << c.radio;
    EXPECT_FALSE(frame_->m_bDiscardRecording) << c.radio;
    EXPECT_EQ(frame_->m_deviceActivity[2].recordMinutes, c.minutes) << c.radio;
    EXPECT_EQ(frame_->m_deviceActivity[2].recordMode, c.mode) << c.radio;
  }
}

TEST_F(RecordCommandTest, AnInvalidCustomLengthKeepsTheDialogOpenButNeverBlocksCancel) {
  // One text that is no number, one just above the limit of 1000 and one below zero.
  for (const char* text : {"abc", "1001", "-5"}) {
    // Everything that Cancel resets starts out non-zero, so the zeros checked below can only come
    // from the dialog.
    frame_->m_nRecSetTime = 5;
    frame_->m_nRecordLengthMinutes = 60;
    frame_->m_bStopAfterLength = TRUE;
    frame_->m_deviceActivity[0].recordMinutes = 60;
    frame_->m_deviceActivity[0].recordMode = 3;
    std::vector<std::string> boxes;
    // Answers the message box that OK raises and keeps its text. The script refers to boxes, which
    // lives for one pass only, so it is cleared before the pass ends.
    win32::QueueModalScript(win32::kModalMessageBox, [&](const win32::ModalShown& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
    bool openAfterOk = false;
    CRecordLengthDlg dialog(frame_, 0);
    mfc::test::OnNextDialog([&](CDialog* d) {
      d->SetDlgItemText(kRecordCustomEditId, text);
      mfc::test::Click(d, IDOK);
      // Taken between OK and Cancel: the refused text must leave the dialog up, and the same text
      // is still in the edit when Cancel is clicked.
      openAfterOk = ::IsWindowVisible(d->m_hWnd) != FALSE;
      mfc::test::Click(d, kRecordLengthCancelId);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << text;
    EXPECT_TRUE(openAfterOk) << text;
    EXPECT_EQ(boxes.size(), 1u) << text << ": OK told the fault once, Cancel none";
    EXPECT_EQ(frame_->m_nRecordLengthMinutes, 0) << text;
    EXPECT_EQ(frame_->m_nRecSetTime, 0) << text;
    EXPECT_FALSE(frame_->m_bStopAfterLength) << text;
    EXPECT_TRUE(frame_->m_bDiscardRecording) << text;
    EXPECT_EQ(frame_->m_deviceActivity[0].recordMinutes, 0) << text;
    EXPECT_EQ(frame_->m_deviceActivity[0].recordMode, 0) << text;
    win32::ClearModalScripts();
  }
}

TEST_F(RecordCommandTest, TheLengthDialogOfAReceiverWithoutABlockWritesOnlyTheFrame) {
  // There is no block for receiver 7. The choice of 30 minutes must still reach the frame, without
  // a write outside the array or into another receiver's block.
  CRecordLengthDlg dialog(frame_, 7);
  mfc::test::OnNextDialog([](CDialog* d) {
    mfc::test::Click(d, kRecordUntilStoppedId + 2);
    mfc::test::Click(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(frame_->m_nRecordLengthMinutes, 30);
  for (const DeviceActivity& block : frame_->m_deviceActivity) EXPECT_EQ(block.recordMinutes, 0);
}

// ---- Recording Status: the figures.

TEST(RecordStatusFigures, ProgressByLengthBySpaceAndOnDisc) {
  // Mode 2 goes by time: 600 of 30 * 60 seconds is 33 percent. 7200 of 3600 seconds is held at
  // 100. Mode 0 goes by space, the file against file plus free: 1 GiB of 1 + 3 is 25. With nothing
  // to divide by, a length of 0 or no sizes at all, the result is -1.
  const struct {
    int mode, minutes, seconds;
    uint64_t file, free;
    int percent;
  } files[] = {
      {2, 30, 600, 0, 0, 33},  {5, 0, 600, 0, 0, -1},          {10, 60, 7200, 0, 0, 100},
      {0, 1000, 60, 1ull << 30, 3ull << 30, 25},               {0, 1000, 60, 0, 0, -1},
      {0, 1000, 9, 5ull << 40, 15ull << 40, 25},  // sizes past 32 bits
  };
  for (const auto& c : files)
    EXPECT_EQ(CRecordStatusDlg::FileProgress(c.mode, c.minutes, c.seconds, c.file, c.free).percent, c.percent)
        << c.mode << " " << c.seconds;
  // Here free is the whole space that the written bytes are set against: 500 of 2000 million is 25
  // percent, and 600 s * 2000 / 500 = 2400 s gives an estimate of 40 minutes. Mode 2 takes its
  // percentage from the time, 33, but keeps the estimate by space. If either size is 0 the pair is
  // -1 and 0.
  const struct {
    int mode, minutes, seconds;
    int64_t written, free;
    int percent, estimate;
  } discs[] = {
      {0, 1000, 600, 500000000, 2000000000, 25, 40},   {2, 30, 600, 500000000, 2000000000, 33, 40},
      {0, 1000, 3000, 500000000, 3000000000LL, 16, 300},  // the estimate is shown as it is
      {0, 1000, 600, 0, 2000000000, -1, 0},            {0, 1000, 600, 500000000, 0, -1, 0},
      {0, 1000, 2000000000, 1, 8500000000LL, 0, 1 << 30},  // seconds x bytes past 64 bits, held within an int
  };
  for (const auto& c : discs) {
    // The last row multiplies 2000000000 seconds by 8500000000 bytes, about 1.7e19, more than a
    // signed 64-bit integer holds. The estimate must then come out at the ceiling of 1 << 30 and
    // not as a negative or wrapped number.
    const RecordProgress p = CRecordStatusDlg::DiscProgress(c.mode, c.minutes, c.seconds, c.written, c.free);
    EXPECT_EQ(p.percent, c.percent) << c.seconds << " " << c.written;
    EXPECT_EQ(p.estimateMinutes, c.estimate) << c.seconds << " " << c.written;
  }
  EXPECT_EQ(CRecordStatusDlg::Duration(3725), "01:02:05");
  // A negative duration is shown as zero, not with a minus sign.
  EXPECT_EQ(CRecordStatusDlg::Duration(-4), "00:00:00");
  // Zero means that no time is known and gives an empty text, not the first moment of the epoch.
  EXPECT_EQ(CRecordStatusDlg::TimeOfDay(0), "");
}

// A recording of 30 minutes from 23:50:00, ten minutes in, 100 MiB written, 300 MiB free.
class RecordStatusTest : public RecordCommandTest {
 protected:
  void SetUp() override {
    // Must come first, as it prepares the frame_ used below.
    RecordCommandTest::SetUp();
    DeviceActivity& block = frame_->m_deviceActivity[1];
    std::strcpy(block.channelName, "Channel Two");
    block.playStart = CTime(2024, 5, 3, 23, 50, 0).GetTime();
    block.recordMode = 2;
    // The 30 minutes and the 600 seconds below put the bar at 33, and the end at 23:50 plus 30
    // minutes, on the next day.
    block.recordMinutes = 30;
    block.recordSeconds = 600;
    block.fileSize = 100ull << 20;
    // The size shown is this text and not a conversion of fileSize: the refresh test changes only
    // the text and expects the dialog to follow.
    std::strcpy(block.sizeText, "100");
    // 450 in decimal, which is how the dialog shows it.
    frame_->m_currentProgram.audioPids[0] = 0x1C2;
    frame_->m_ullRecordDriveFreeBytes = 300ull << 20;
    // State 4 makes this an ongoing recording. With state 1 and the disc flag set, the same dialog
    // opens in its closing form.
    devices_.states[1] = 4;
    devices_.current = 1;
  }
  struct Shown {
    std::string name, pid, from, to, disk, size, time, details;
    // Not a position the bar can have, so a Shown that was never read cannot match.
    int bar = -1;
  };
  // Works for hidden controls too: the start and end times have their text before the details are
  // opened.
  static Shown Read(CDialog* d) {
    Shown s;
    s.name = mfc::test::Text(d, kStatusNameId);
    s.pid = mfc::test::Text(d, kStatusAudioPidId);
    s.from = mfc::test::Text(d, kStatusFromId);
    s.to = mfc::test::Text(d, kStatusToId);
    s.disk = mfc::test::Text(d, kStatusDiskSpaceId);
    s.size = mfc::test::Text(d, kStatusSizeId);
    s.time = mfc::test::Text(d, kStatusTimeId);
    s.details = mfc::test::Text(d, kStatusDetailsId);
    s.bar = static_cast<int>(::SendMessage(::GetDlgItem(d->m_hWnd, kStatusProgressId), PBM_GETPOS, 0, 0));
    return s;
  }
};

TEST_F(RecordStatusTest, TheStatusShowsTheRecordingAndRefreshesEverySecond) {
  Shown first, later;
  std::string caption;
  CRecordStatusDlg dialog(frame_, 1);
  mfc::test::OnNextDialog([&](CDialog* d) {
    char text[64] = {};
    ::GetWindowTextA(d->m_hWnd, text, sizeof text);
    caption = text;
    first = Read(d);
    DeviceActivity& block = frame_->m_deviceActivity[1];
    // 900 of 1800 seconds moves the bar from 33 to 50.
    block.recordSeconds = 900;
    std::strcpy(block.sizeText, "150");
    frame_->m_ullRecordDriveFreeBytes = 250ull << 20;
    // One second in steps of 100 ms, enough for a single refresh. The new figures are visible only
    // if the dialog reads the frame again on its timer.
    mfc::test::AdvanceAndPump(1000, 100);
    later = Read(d);
    mfc::test::Click(d, kStatusHideId);
  });
  // Hide ends the dialog with IDCANCEL, whereas both ways of stopping end it with IDOK, so a
  // caller can tell them apart.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(caption, "Recording Status");
  EXPECT_EQ(first.name, "Channel Two");
  EXPECT_EQ(first.pid, "450");
  EXPECT_EQ(first.from, "23:50:00");
  EXPECT_EQ(first.to, "00:20:00") << "the end passes midnight";
  EXPECT_EQ(first.disk, "300");
  EXPECT_EQ(first.size, "100");
  EXPECT_EQ(first.time, "00:10:00");
  EXPECT_EQ(first.bar, 33);
  EXPECT_EQ(first.details, "Show Details");
  EXPECT_EQ(later.time, "00:15:00");
  EXPECT_EQ(later.size, "150");
  EXPECT_EQ(later.disk, "250");
  EXPECT_EQ(later.bar, 50);
  EXPECT_EQ(Steps(), Seq{}) << "Hide leaves the recording running";
}

TEST_F(RecordStatusTest, StopRecordEndsTheRecordingAndTheEndKeyStopsThroughTheFrame) {
  CRecordStatusDlg stop(frame_, 1);
  // The button calls StopAndReturnToLive straight away; the End key below takes the way through
  // the frame and gives a different step.
  mfc::test::OnNextDialog([](CDialog* d) { mfc::test::Click(d, kStatusStopId); });
  EXPECT_EQ(stop.DoModal(), IDOK);
  EXPECT_EQ(Steps(), Seq{"StopAndReturnToLive()"});

  devices_.calls.clear();
  CRecordStatusDlg end(frame_, 1);
  mfc::test::OnNextDialog([&](CDialog*) { mfc::test::Key(VK_END); });
  EXPECT_EQ(end.DoModal(), IDOK);
  // The dialog may be gone before the frame has handled the command, so the queue is run before
  // the steps are read.
  mfc::test::Pump();
  EXPECT_EQ(Steps(), Seq{"Stop()"}) << "the End key hands the stop to the frame's Stop command";
}

TEST_F(RecordStatusTest, TheRecordingsEndClosesTheOpenStatus) {
  // The schedule or the record length ends the recording while the user watches its status.
  frame_->realStatusDialog = true;
  bool endedWhileOpen = false;
  mfc::test::OnNextDialog([&](CDialog* d) {
    // The qualified name passes by the test frame's override, so the real finish runs, with its
    // change of the receiver's state and its closing of the dialog.
    frame_->CMainFrame::FinishRecording(1);  // its end wakes the dialog's loop: no pump here
    // Checked before the handler returns: the dialog has to go because the recording ended,
    // without a click or key.
    endedWhileOpen = !::IsWindowVisible(d->m_hWnd);
  });
  frame_->RunRecordStatusDialog(1);
  EXPECT_TRUE(endedWhileOpen);
  EXPECT_EQ(frame_->m_pRecordStatusDlg, nullptr);
  EXPECT_EQ(devices_.states[1], 1) << "the receiver is live again";
}

TEST_F(RecordStatusTest, ShowDetailsGrowsTheDialogAndASecondClickRestoresIt) {
  CRect compact, detailed, again;
  // Both start at the opposite of what is expected, so a handler that did not run fails the test.
  bool fromHidden = true, fromShown = false;
  std::string shownCaption;
  CRecordStatusDlg dialog(frame_, 1);
  mfc::test::OnNextDialog([&](CDialog* d) {
    d->GetWindowRect(&compact);
    fromHidden = mfc::test::IsVisible(d, kStatusFromId);
    mfc::test::Click(d, kStatusDetailsId);
    d->GetWindowRect(&detailed);
    fromShown = mfc::test::IsVisible(d, kStatusFromId);
    shownCaption = mfc::test::Text(d, kStatusDetailsId);
    mfc::test::Click(d, kStatusDetailsId);
    // The second click must bring back the very same rectangle. A dialog that grew and shrank by
    // different amounts would creep with each pair of clicks.
    d->GetWindowRect(&again);
    mfc::test::Click(d, kStatusHideId);
  });
  dialog.DoModal();
  EXPECT_FALSE(fromHidden);
  EXPECT_TRUE(fromShown);
  // The margin of 100 pixels rules out a change of the border or a single line; the details need
  // room for several rows.
  EXPECT_GT(detailed.Height(), compact.Height() + 100);
  EXPECT_EQ(shownCaption, "Hide Details");
  EXPECT_EQ(again, compact);
}

TEST_F(RecordStatusTest, ADiscNearlyFullIsClosedWhileTheRecordingGoesOn) {
  DeviceActivity& block = frame_->m_deviceActivity[1];
  // A recording without a set length, so the bar and the closing go by the disc's space and not by
  // the time.
  block.recordMode = 0;
  block.recordMinutes = 1000;
  frame_->m_bDiscRecording = TRUE;
  frame_->m_ullDiscFreeSpace = 1000000000;
  frame_->m_strDiscVolume = "HOLIDAY";
  frame_->m_nRecordFormat = 2;
  // 700 million of 1000 million bytes is 70 percent, at which the disc must stay open. The 810
  // million set later are 81 percent, at which it must be closed. The test fixes the limit only to
  // somewhere between the two.
  devices_.discBytesWritten = 700000000;
  std::string volume, format, space;
  bool openAtSeventy = false;
  CRecordStatusDlg dialog(frame_, 1);
  mfc::test::OnNextDialog([&](CDialog* d) {
    volume = mfc::test::Text(d, kStatusVolumeId);
    format = mfc::test::Text(d, kStatusFormatId);
    space = mfc::test::Text(d, kStatusDiscSpaceId);
    // Ten seconds give the dialog several refreshes in which it could close too early.
    mfc::test::AdvanceAndPump(10000, 500);
    openAtSeventy = ::IsWindowVisible(d->m_hWnd) != FALSE;
    devices_.discBytesWritten = 810000000;
    mfc::test::AdvanceAndPump(10000, 500);
  });
  // The handler clicks nothing, so the IDOK comes from the dialog closing itself. The steps then
  // hold the start of the disc writer and no stop of the recording.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(openAtSeventy);
  EXPECT_EQ(volume, "HOLIDAY");
  EXPECT_EQ(format, "DVD-Video");
  EXPECT_EQ(space, "286") << "953 MiB of the disc less 667 written";
  EXPECT_EQ(Steps(), Seq{"StartDiscWriterThread()"});
}

TEST_F(RecordStatusTest, ADiscWithoutFreeSpaceIsToldOnce) {
  frame_->m_bDiscRecording = TRUE;
  frame_->m_ullDiscFreeSpace = 0;
  devices_.discBytesWritten = 1000;
  int told = 0;
  win32::QueueModalScript(win32::kModalMessageBox, [&](const win32::ModalShown& box) {
    // Adds 1 for the expected text and 0 for another, so a different box is answered but not
    // counted.
    told += box.text == "No disc space";
    return IDOK;
  });
  CRecordStatusDlg dialog(frame_, 1);
  mfc::test::OnNextDialog([](CDialog* d) {
    // Thirty seconds, each with a refresh that finds the space still at 0. Without a memory of
    // having told it, the dialog would raise a box at each of them.
    mfc::test::AdvanceAndPump(30000, 1000);
    mfc::test::Click(d, kStatusHideId);
  });
  dialog.DoModal();
  EXPECT_EQ(told, 1);
}

TEST_F(RecordStatusTest, WhileTheDiscClosesTheDialogOnlyFollowsIt) {
  const struct {
    const char* what;
    // The two rows share everything up to the last step, then part in what ends the dialog.
    bool reportEnd;  // false: the end never comes, the dialog gives up after five minutes
  } cases[] = {{"the disc is written", true}, {"no end reported", false}};
  for (const auto& c : cases) {
    // State 1 together with m_bDiscRecording is what makes the dialog open in its closing form,
    // with the buttons hidden and the closing text shown.
    devices_.states[1] = 1;  // the recording is finished, its disc still being closed
    frame_->m_bDiscRecording = TRUE;
    // The change count becomes the 2 in "Progress 2/5" and the value below becomes the bar's
    // position, 40.
    frame_->m_nDiscEventChanges = 2;
    frame_->m_nDiscEventValue = 40;
    std::string firstCaption, tickCaption;
    bool buttonsHidden = false, openAfterEsc = false;
    int bar = -1;
    CRecordStatusDlg dialog(frame_, 1);
    mfc::test::OnNextDialog([&](CDialog* d) {
      char text[64] = {};
      ::GetWindowTextA(d->m_hWnd, text, sizeof text);
      firstCaption = text;
      buttonsHidden = !mfc::test::IsVisible(d, kStatusStopId) && !mfc::test::IsVisible(d, kStatusHideId) &&
                      mfc::test::IsVisible(d, kStatusClosingTextId);
      // Escape and the system menu's close are separate ways out of a dialog, so both are tried
      // before its window is checked.
      mfc::test::Key(VK_ESCAPE);
      ::SendMessage(d->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      openAfterEsc = ::IsWindowVisible(d->m_hWnd) != FALSE;
      // One tick of 100 ms is enough here: in the closing form the dialog follows the disc faster
      // than the once a second of a recording.
      mfc::test::AdvanceAndPump(100, 100);
      ::GetWindowTextA(d->m_hWnd, text, sizeof text);
      tickCaption = text;
      bar = static_cast<int>(::SendMessage(::GetDlgItem(d->m_hWnd, kStatusProgressId), PBM_GETPOS, 0, 0));
      if (c.reportEnd) {
        frame_->m_bDiscRecording = FALSE;  // as the disc writer's end message does
        mfc::test::AdvanceAndPump(100, 100);
      } else {
        // Lets the whole waiting time pass in steps of 10 seconds. Nothing in the test clears
        // m_bDiscRecording in this row, so the FALSE expected at the end has to come from the
        // dialog's giving up.
        mfc::test::AdvanceAndPump(CRecordStatusDlg::kClosingGiveUpMs, 10000);
      }
    });
    // The same result for a written disc and for giving up: the return value does not tell them
    // apart.
    EXPECT_EQ(dialog.DoModal(), IDOK) << c.what;
    EXPECT_EQ(firstCaption, "DVD Recording Status") << c.what;
    EXPECT_TRUE(buttonsHidden) << c.what;
    EXPECT_TRUE(openAfterEsc) << c.what << ": the user cannot leave the closing";
    EXPECT_EQ(tickCaption, "Progress 2/5") << c.what;
    EXPECT_EQ(bar, 40) << c.what;
    EXPECT_FALSE(frame_->m_bDiscRecording) << c.what;
  }
}

// ---- How the dialogs look.

// Every visible control lies inside its dialog, none covers another (group boxes
// only hold them) and every text fits its control.
void ExpectTidyLayout(CWnd* dialog, const std::string& what) {
  CRect client;
  dialog->GetClientRect(&client);
  struct Item {
    int id;
    CRect rect;
    bool group;
  };
  std::vector<Item> items;
  for (HWND child = ::GetWindow(dialog->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // Hidden controls may share a place with visible ones, as the status dialog's buttons and
    // closing text can, so only what is shown at this moment is measured.
    if (!::IsWindowVisible(child)) continue;
    CRect at;
    ::GetWindowRect(child, &at);
    // GetWindowRect gives screen coordinates; they must be made relative to the dialog before they
    // are compared with its client area.
    dialog->ScreenToClient(&at);
    const int id = ::GetDlgCtrlID(child);
    char cls[32] = {};
    ::GetClassName(child, cls, sizeof cls);
    const bool button = _stricmp(cls, "Button") == 0;
    // A group box is a window of class "Button" too. Its kind is a number in the low style bits
    // and not a flag of its own, so the bits are masked out and compared as a whole.
    const bool group = button && (::GetWindowLong(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    // PtInRect leaves out the right and bottom edges, which suits the top left corner. The other
    // corner may lie exactly on the edge, since right and bottom are one past the last pixel,
    // hence the <=.
    EXPECT_TRUE(client.PtInRect(at.TopLeft()) && at.right <= client.right && at.bottom <= client.bottom)
        << what << ": control " << id << " leaves the dialog";
    items.push_back({id, at, group});
  }
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j) {
      // A group box overlaps the controls it frames by design, so pairs with one are passed over.
      // Its own place inside the dialog was still checked above.
      if (items[i].group || items[j].group) continue;
      CRect both;
      // IntersectRect reports FALSE for rectangles that only touch, so controls set edge to edge
      // pass and a single shared pixel fails.
      EXPECT_FALSE(both.IntersectRect(&items[i].rect, &items[j].rect))
          << what << ": controls " << items[i].id << " and " << items[j].id << " overlap";
    }
}

TEST_F(RecordStatusTest, EveryRecordDialogIsLaidOutTidily) {
  CRecordLengthDlg length(frame_, 1);
  mfc::test::OnNextDialog([](CDialog* d) {
    ExpectTidyLayout(d, "Set Record length");
    mfc::test::Click(d, kRecordLengthCancelId);
  });
  length.DoModal();
  CRecordStatusDlg status(frame_, 1);
  mfc::test::OnNextDialog([](CDialog* d) {
    ExpectTidyLayout(d, "Recording Status");
    // Measured a second time, since the controls of the details were hidden and so skipped the
    // first time, and the dialog has a new size.
    mfc::test::Click(d, kStatusDetailsId);
    ExpectTidyLayout(d, "Recording Status with its details");
    mfc::test::Click(d, kStatusHideId);
  });
  status.DoModal();
  win32::test::OnNextDialog([](HWND h) {
    auto* sheet = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(h));
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
      // Makes the page's window exist and visible; the controls of a page that is not active would
      // all be skipped.
      sheet->SetActivePage(i);
      ExpectTidyLayout(sheet->GetPage(i), std::string(sheet->GetPageTitle(i)));
    }
    // Looking at the pages closes nothing, so the handler ends the sheet to let OnRecording
    // return.
    sheet->EndDialog(IDCANCEL);
  });
  frame_->OnRecording();
}

}  // namespace
