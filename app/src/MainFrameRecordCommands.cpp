// The Record and Recording commands and the record dialogs they run.
#include "app/MainFrame.h"
#include "app/RecordLengthDlg.h"
#include "app/RecordSheetPages.h"
#include "app/RecordStatusDlg.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "mfc/propsheet.h"
#include "win32/input.h"

namespace {

constexpr UINT kCommandRecord = 32778, kCommandRecording = 32780;
constexpr DWORD kDiscSettleMs = 10000;  // a disc recording refused at once still needs its writer to settle

}  // namespace

void CMainFrame::OnRecord() {
  if (GetSafeHwnd() && IsZoomed()) {
    if (m_uCursorTimer) StopFrameTimer(TIMER_HIDE_CURSOR);
    else ::ShowCursor(TRUE);
  }
  m_bSilentStop = FALSE;
  if (m_nRecordToHD != 1 && m_nRecordToDvdBurn != 1) return;
  const int device = CurrentDeviceIndex();
  const int state = GetDeviceState(FALSE, -1);
  if (state == kStateRecording) return RunRecordStatusDialog(device);
  if (state != kStateLive) return;
  SendCommandOsd(kCommandRecord);
  BeginRecording();
  if (GetDeviceState(FALSE, -1) == kStateLive) return;  // the start failed and said why

  m_nRecordLengthMinutes = 0;
  RunRecordLengthDialog(device);
  if (m_nRecordLengthMinutes == 0) {
    // Cancelled (its file is deleted), or a length of 0 minutes (the file is kept).
    if (m_nRecordToDvdBurn == 1 && m_currentProgram.kind != kSourceAnalog) WaitMs(kDiscSettleMs);
    FinishRecording(-1);
    // The discard was for this recording only, even where the close found no file to delete.
    m_bDiscardRecording = FALSE;
    return;
  }
  if (m_nRecSetTime != 0 && !m_uTimerRecordLength) StartFrameTimer(TIMER_RECORD_LENGTH, kRecordLengthMs);
  if (GetDeviceState(FALSE, -1) == kStateRecording) RunRecordStatusDialog(device);
}

void CMainFrame::OnUpdateRecord(CCmdUI* cmd) {
  const int state = GetDeviceState(FALSE, -1);
  // Only live play starts a recording and only a recording shows one; a file, time shift,
  // scan or change in progress has nothing to record.
  bool enable = state == kStateLive || state == kStateRecording;
  if (GetPlayMode(FALSE, -1) == kPlayNoSignal) enable = false;
  if (AnalogTimeShiftBusy() && state != kStateRecording) enable = false;
  cmd->Enable(enable);
}

void CMainFrame::RunRecordLengthDialog(int device) {
  CRecordLengthDlg dialog(this, device);
  dialog.DoModal();
}

void CMainFrame::RunRecordStatusDialog(int device) {
  CRecordStatusDlg dialog(this, device);
  CDialog* outer = m_pRecordStatusDlg;  // a disc's closing can follow from inside an open one
  m_pRecordStatusDlg = &dialog;
  dialog.DoModal();
  m_pRecordStatusDlg = outer;
}

// ---- The recording sheet.

INT_PTR CMainFrame::RunRecordingSheet(CPropertySheet* sheet) { return sheet->DoModal(); }

void CMainFrame::OnRecording() {
  if (GetSafeHwnd() && IsZoomed()) {
    if (m_uCursorTimer) StopFrameTimer(TIMER_HIDE_CURSOR);
    else ::ShowCursor(TRUE);
  }
  CPropertySheet sheet(GetTooltipPart(GetCommandText(kCommandRecording)), this);
  CPageRecordSchedule schedule(this);
  CPageRecordingSetup setup(this);
  CRecordFileListDlg records(this);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&schedule);
  sheet.AddPage(&setup);
  sheet.AddPage(&records);
  m_pRecordingSheet = &sheet;
  m_pRecordSchedulePage = &schedule;
  m_pRecordingSetupPage = &setup;
  m_pRecordFileListPage = &records;
  RunRecordingSheet(&sheet);
  m_pRecordingSheet = nullptr;
  m_pRecordSchedulePage = nullptr;
  m_pRecordingSetupPage = nullptr;
  m_pRecordFileListPage = nullptr;
}
