/*
 * Lets the user choose how long a recording on one device runs. The radio buttons give a mode from
 * 0 to kCustomMode, and MinutesOfMode turns the mode into minutes. OK writes mode, minutes and the
 * stop-playback choice to the frame and to the device's activity block; Cancel writes zeros to
 * both and sets the frame's discard flag. The frame's fields therefore carry the outcome along
 * with the dialog's result code.
 */
#include "app/RecordLengthDlg.h"

#include "app/DialogTexts.h"
#include "app/MainFrame.h"
#include "mfc/ddx.h"

namespace {

constexpr int kFixedMinutes[] = {10, 30, 60, 90};  // modes 1 .. 4

}  // namespace

BEGIN_MESSAGE_MAP(CRecordLengthDlg, CDialog)
  ON_COMMAND_RANGE(kRecordUntilStoppedId, kRecordCustomRadioId, &CRecordLengthDlg::OnChooseMode)
  ON_BN_CLICKED(kRecordLengthCancelId, &CRecordLengthDlg::OnCancelButton)
END_MESSAGE_MAP()

CRecordLengthDlg::CRecordLengthDlg(CMainFrame* frame, int device)
    : CDialog(kRecordLengthDialogId, frame), m_frame(frame), m_nDevice(device) {}

int CRecordLengthDlg::MinutesOfMode(int mode, int customMinutes) {
  if (mode == 0) return kUntilStoppedMinutes;
  // Mode 3, for example, reads kFixedMinutes[2] and gives 60.
  if (mode >= 1 && mode <= 4) return kFixedMinutes[mode - 1];
  if (mode == kCustomMode) return customMinutes;
  return 0;
}

void CRecordLengthDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, kRecordUntilStoppedId, m_nMode);
  DDX_Text(pDX, kRecordCustomEditId, m_nCustomMinutes);
  DDV_MinMaxInt(pDX, m_nCustomMinutes, 0, kMaxCustomMinutes);
  DDX_Check(pDX, kRecordStopPlaybackId, m_bStopPlayback);
}

BOOL CRecordLengthDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ApplyDialogTexts(this, "Dialog30");
  if (!m_frame) return FALSE;
  m_bStopPlayback = FALSE;
  const int stored = m_frame->m_nRecSetTime;
  // A mode the dialog does not offer (10: set by a schedule) opens as "Until stopped".
  m_nMode = stored >= 0 && stored <= kCustomMode ? stored : 0;
  // The base call above has already filled the controls once, so the values set since then need
  // this second transfer.
  UpdateData(FALSE);
  EnableForMode();
  return TRUE;
}

void CRecordLengthDlg::EnableForMode() {
  if (CWnd* edit = GetDlgItem(kRecordCustomEditId)) edit->EnableWindow(m_nMode == kCustomMode);
  if (CWnd* stop = GetDlgItem(kRecordStopPlaybackId)) stop->EnableWindow(m_nMode != 0);
}

void CRecordLengthDlg::OnChooseMode(UINT id) {
  // An invalid custom length is told by the validation and written back as it last was.
  UpdateData(TRUE);
  // The mode is the button's distance from the first radio button, so the ids must stay
  // consecutive and in mode order. It is set after UpdateData, which also writes m_nMode.
  m_nMode = static_cast<int>(id) - kRecordUntilStoppedId;
  EnableForMode();
  UpdateData(FALSE);
}

void CRecordLengthDlg::OnOK() {
  if (!m_frame || !UpdateData(TRUE)) return;
  const int minutes = MinutesOfMode(m_nMode, m_nCustomMinutes);
  m_frame->m_bStopAfterLength = m_bStopPlayback;
  m_frame->m_nRecordLengthMinutes = minutes;
  m_frame->m_nRecSetTime = m_nMode;
  // A fixed choice leaves the custom length remembered by the frame as it was.
  if (m_nMode == kCustomMode) m_frame->m_nRecSetLen = m_nCustomMinutes;
  m_frame->m_bDiscardRecording = FALSE;
  if (DeviceActivity* block = m_frame->ActivityOf(m_nDevice)) {
    block->recordMinutes = minutes;
    block->recordMode = m_nMode;
  }
  EndDialog(IDOK);
}

void CRecordLengthDlg::OnCancelButton() { OnCancel(); }

void CRecordLengthDlg::OnCancel() {
  // Cancel never validates: a bad custom length must not keep a recording the user refused.
  if (!m_frame) return CDialog::OnCancel();
  m_frame->m_bStopAfterLength = FALSE;
  m_frame->m_nRecordLengthMinutes = 0;
  m_frame->m_nRecSetTime = 0;
  m_frame->m_nRecSetLen = 0;
  m_frame->m_bDiscardRecording = TRUE;
  if (DeviceActivity* block = m_frame->ActivityOf(m_nDevice)) {
    block->recordMinutes = 0;
    block->recordMode = 0;
  }
  EndDialog(IDCANCEL);
}
