/*
 * Shows the progress of a running recording and, for a disc, of its closing. OnInitDialog picks
 * one of two paths: the normal view, refreshed by two timers, or the closing view, which has its
 * own timer and hides the buttons. The figures come from the frame and from the device's activity
 * block, which may be absent. While m_bClosing is set, OK, Cancel and the End key do not end the
 * dialog; OnClosingTick does that once the frame's disc flag is clear.
 */
#include "app/RecordStatusDlg.h"

#include <algorithm>
#include <iterator>

#include "app/AppGlobals.h"
#include "app/DialogTexts.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "mfc/controls.h"
#include "mfc/time.h"
#include "win32/clock.h"
#include "win32/input.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr int kNameLabelId = 1846, kAudioPidLabelId = 1847;
// The details: the time-and-size group and the disc group, labels and values.
constexpr int kDetailIds[] = {kStatusTimeGroupId, 1850, kStatusFromId, 1851, kStatusToId, 1852, kStatusDiskSpaceId,
                              1853, 1854, kStatusSizeId, 1855, 1857, kStatusTimeId, kStatusDiscGroupId, 1865,
                              kStatusDriveId, 1867, kStatusVolumeId, 1869, kStatusDiscTypeId, 1872, kStatusFormatId,
                              1873, kStatusDiscSpaceId, 1874, 1881, kStatusEstimateId, 1883};
// These ids are a subset of kDetailIds, so a disc control added here belongs there too if it is to
// be hidden with the details.
constexpr int kDiscIds[] = {kStatusDiscGroupId, 1865, kStatusDriveId, 1867, kStatusVolumeId, 1869, kStatusDiscTypeId,
                            1872, kStatusFormatId, 1873, kStatusDiscSpaceId, 1874, 1881, kStatusEstimateId, 1883};
// ShowDetails moves these buttons up or down with the details area, and EnterClosingMode hides
// them.
constexpr int kButtonIds[] = {kStatusDetailsId, kStatusStopId, kStatusHideId, kStatusYesId, kStatusNoId};

CString Number(uint64_t value) {
  CString text;
  text.Format("%llu", static_cast<unsigned long long>(value));
  return text;
}

bool SetLength(int mode) { return mode != 0; }  // modes 1 .. 5 and 10 have a length

}  // namespace

BEGIN_MESSAGE_MAP(CRecordStatusDlg, CDialog)
  ON_WM_TIMER()
  ON_BN_CLICKED(kStatusStopId, &CRecordStatusDlg::OnStopRecord)
  ON_BN_CLICKED(kStatusDetailsId, &CRecordStatusDlg::OnDetails)
  ON_BN_CLICKED(kStatusHideId, &CRecordStatusDlg::OnHide)
  ON_BN_CLICKED(kStatusYesId, &CRecordStatusDlg::OnHide)
  ON_BN_CLICKED(kStatusNoId, &CRecordStatusDlg::OnNo)
END_MESSAGE_MAP()

CRecordStatusDlg::CRecordStatusDlg(CMainFrame* frame, int device)
    : CDialog(kRecordStatusDialogId, frame), m_frame(frame), m_nDevice(device) {}

// ---- Figures.

RecordProgress CRecordStatusDlg::FileProgress(int mode, int minutes, int seconds, uint64_t fileBytes,
                                              uint64_t freeBytes) {
  RecordProgress out;
  // With a set length the bar shows elapsed time: 900 seconds of 30 minutes is 900 * 100 / 1800 =
  // 50 percent. Without one it shows the file's share of file plus free space: 1 GB written with 3
  // GB free is 25 percent. If neither can be worked out, percent keeps its initial value.
  if (SetLength(mode)) {
    if (minutes > 0) out.percent = static_cast<int>(std::min<int64_t>(100, int64_t{seconds} * 100 / (int64_t{minutes} * 60)));
  } else if (fileBytes + freeBytes > 0) {
    out.percent = static_cast<int>(fileBytes * 100 / (fileBytes + freeBytes));
  }
  if (out.percent < 0) out.percent = -1;
  return out;
}

RecordProgress CRecordStatusDlg::DiscProgress(int mode, int minutes, int seconds, int64_t written, int64_t discFree) {
  RecordProgress out;
  // Both values serve as divisors below, so without progress or free space the untouched default
  // result goes back.
  if (written <= 0 || discFree <= 0) return out;
  if (!SetLength(mode))
    out.percent = static_cast<int>(std::min<int64_t>(100, written * 100 / discFree));
  else if (minutes > 0)
    out.percent = static_cast<int>(std::min<int64_t>(100, int64_t{seconds} * 100 / (int64_t{minutes} * 60)));
  // Seconds for the whole disc at the rate so far; in 128 bits, as free x seconds passes 64 bits.
  const __int128 total = static_cast<__int128>(std::max(seconds, 0)) * discFree / written;
  // Example: 1,000 units written of 4,000 in 600 seconds gives 2,400 seconds for the whole disc,
  // so 40 minutes. The cap keeps a very slow start within the range of int.
  out.estimateMinutes = static_cast<int>(std::min<__int128>(total / 60, 1 << 30));
  return out;
}

CString CRecordStatusDlg::TimeOfDay(time_t t) {
  // Zero or a negative value stands for a time that is not known and gives an empty field.
  if (t <= 0) return "";
  return CTime(t).Format("%H:%M:%S");
}

CString CRecordStatusDlg::Duration(int seconds) {
  seconds = std::max(seconds, 0);
  CString text;
  // 3725 seconds becomes 01:02:05. Hours are not wrapped at 24, so long recordings keep counting
  // up.
  text.Format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// ---- Opening.

BOOL CRecordStatusDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ApplyDialogTexts(this, "Dialog29");
  if (!m_frame) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  CRect buttons, details;
  GetDlgItem(kStatusDetailsId)->GetWindowRect(&buttons);
  GetDlgItem(kStatusTimeGroupId)->GetWindowRect(&details);
  // The distance from the top of the details to the top of the button row is how far ShowDetails
  // shifts the buttons and resizes the window. It must be measured while the template's full
  // layout is still in place.
  m_nDetailsHeight = buttons.top - details.top;
  m_bar.SubclassDlgItem(kStatusProgressId, this);
  m_bar.SetRange32(0, 100);
  // The disc flag is still set but the device no longer records, so what remains is the closing of
  // the disc. The figures are not filled and their timers are not started on this path.
  if (DiscActive() && m_frame->GetDeviceState(FALSE, m_nDevice) != kStateRecording) {
    EnterClosingMode();
    return TRUE;
  }
  FillFixedTexts();
  RefreshFigures();
  // A recording to file alone has nothing to show in the disc group, so its controls are greyed.
  if (!DiscActive())
    for (int id : kDiscIds)
      if (CWnd* control = GetDlgItem(id)) control->EnableWindow(FALSE);
  SetTimer(kProgressTimer, kProgressMs);
  ShowDetails(false);
  SetTimer(kTextTimer, kTextMs);
  return TRUE;
}

bool CRecordStatusDlg::DiscActive() const { return m_frame && m_frame->m_bDiscRecording; }

void CRecordStatusDlg::FillFixedTexts() {
  // These texts are set once at opening; the timers do not refresh them. A scheduled program with
  // a name takes precedence over the current one. The channel name in the activity block comes
  // before the program's displayName, and its plain name is the last choice.
  const DeviceActivity* block = m_frame->ActivityOf(m_nDevice);
  const bool scheduled = m_frame->m_scheduledProgram.name[0] != 0;
  const ProgramRecord& program = scheduled ? m_frame->m_scheduledProgram : m_frame->m_currentProgram;
  CString name = block && block->channelName[0] ? block->channelName : program.displayName;
  if (name.IsEmpty()) name = program.name;
  name.TrimLeft();
  SetDlgItemText(kStatusNameId, name);
  // A positive override in the activity block replaces the program's first audio PID. A result of
  // zero or less leaves the field empty.
  const int pid = block && block->audioPidOverride > 0 ? block->audioPidOverride : program.audioPids[0];
  SetDlgItemText(kStatusAudioPidId, pid > 0 ? Number(static_cast<uint64_t>(pid)) : CString());
  if (!block) return;
  // A disc recording alone has no file: its start is the frame's.
  const time_t start = block->playStart > 0 ? block->playStart : m_frame->m_recordStartTime.GetTime();
  SetDlgItemText(kStatusFromId, TimeOfDay(start));
  CString to;
  // Mode 10 carries its own end time. Other modes with a length add it to the start: 90 minutes
  // from 20:00:00 shows 21:30:00. Mode 0 leaves the field empty because no end is set.
  if (block->recordMode == 10)
    to = TimeOfDay(block->recordEnd);
  else if (SetLength(block->recordMode) && start > 0)
    to = TimeOfDay(start + time_t{block->recordMinutes} * 60);
  SetDlgItemText(kStatusToId, to);
}

// Runs at opening and on timer ticks, and must cope with a device that has no activity block:
// size, time and mode then count as zero.
void CRecordStatusDlg::RefreshFigures() {
  const DeviceActivity* block = m_frame->ActivityOf(m_nDevice);
  const uint64_t freeBytes = m_frame->m_ullRecordDriveFreeBytes;
  SetDlgItemText(kStatusDiskSpaceId, Number(freeBytes / kMiB));
  const uint64_t fileBytes = block ? block->fileSize : 0;
  // Text prepared in the activity block wins over the size computed here from the byte count.
  SetDlgItemText(kStatusSizeId, block && block->sizeText[0] ? CString(block->sizeText) : Number(fileBytes / kMiB));
  SetDlgItemText(kStatusTimeId, Duration(block ? block->recordSeconds : 0));
  const int mode = block ? block->recordMode : 0;
  const int minutes = block ? block->recordMinutes : 0;
  const int seconds = block ? block->recordSeconds : 0;
  RecordProgress progress = FileProgress(mode, minutes, seconds, fileBytes, freeBytes);
  if (DiscActive()) {
    const int64_t written = m_frame->m_pDeviceManager ? m_frame->m_pDeviceManager->GetDvdProgressValue() : 0;
    const int64_t discFree = static_cast<int64_t>(m_frame->m_ullDiscFreeSpace);
    // With a disc active its progress replaces the file's, so the bar follows the disc even when a
    // file is written as well.
    progress = DiscProgress(mode, minutes, seconds, written, discFree);
    SetDlgItemText(kStatusDriveId, m_frame->m_strDiscWriterName);
    CString volume = m_frame->m_strDiscVolume;
    // An unnamed volume is shown as today's date, such as 20240131. Only the display changes; the
    // frame's own volume name stays empty.
    if (volume.IsEmpty()) volume = CTime::GetCurrentTime().Format("%Y%m%d");
    SetDlgItemText(kStatusVolumeId, volume);
    SetDlgItemText(kStatusDiscTypeId, m_frame->m_strDiscTypeName);
    const int format = m_frame->m_nRecordFormat;
    SetDlgItemText(kStatusFormatId, format == 2 ? "DVD-Video" : format == 1 ? "DVD-VR" : "DVD+VR");
    // Both amounts are rounded down to whole MiB before the subtraction, so the result can differ
    // slightly from the exact remainder. It is held at zero below because Number takes an unsigned
    // value.
    const int64_t left = discFree / static_cast<int64_t>(kMiB) - std::max<int64_t>(written, 0) / static_cast<int64_t>(kMiB);
    SetDlgItemText(kStatusDiscSpaceId, Number(static_cast<uint64_t>(std::max<int64_t>(left, 0))));
    SetDlgItemText(kStatusEstimateId, progress.estimateMinutes ? Number(progress.estimateMinutes) : CString());
  }
  // A negative percent means no figure is available, and the bar then keeps its last position.
  if (progress.percent >= 0) m_bar.SetPos(progress.percent);
}

// ---- The closing of a disc.

void CRecordStatusDlg::EnterClosingMode() {
  // From here on OnOK, OnCancel and the End key ignore requests to close, so the dialog stays
  // until OnClosingTick ends it.
  m_bClosing = true;
  CString caption;
  GetWindowText(caption);
  SetWindowText("DVD " + caption);
  ShowDetails(false);
  for (int id : kButtonIds)
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  for (int id : {kNameLabelId, kStatusNameId, kAudioPidLabelId, kStatusAudioPidId})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  if (CWnd* text = GetDlgItem(kStatusClosingTextId)) text->ShowWindow(SW_SHOW);
  // OnClosingTick measures the give-up time from this moment.
  m_ullClosingSince = ::GetTickCount64();
  SetTimer(kClosingTimer, kClosingMs);
}

void CRecordStatusDlg::OnClosingTick() {
  // The frame's disc event fields supply the percentage and the step number. Both are clamped, so
  // the bar stays within 0 to 100 and the caption within 1 to 5.
  const int percent = std::clamp(m_frame->m_nDiscEventValue, 0, 100);
  m_bar.SetPos(percent);
  CString caption;
  caption.Format("Progress %d/5", std::clamp(m_frame->m_nDiscEventChanges, 1, 5));
  SetWindowText(caption);
  // A disc whose end is never reported is given up, so that the frame can go on.
  if (::GetTickCount64() - m_ullClosingSince >= kClosingGiveUpMs) m_frame->m_bDiscRecording = FALSE;
  // Both ways out pass through here: the flag was cleared elsewhere, or the time limit above has
  // just cleared it.
  if (m_frame->m_bDiscRecording) return;
  KillTimer(kClosingTimer);
  m_bClosing = false;
  EndDialog(IDOK);
}

// ---- Timers.

void CRecordStatusDlg::OnTimer(UINT_PTR id) {
  if (!m_frame) return;
  if (id == kClosingTimer) return OnClosingTick();
  if (id == kTextTimer) return RefreshFigures();
  if (id == kProgressTimer) OnProgressTick();
}

void CRecordStatusDlg::OnProgressTick() {
  // Without an active disc, or before any of it is written, there is nothing to check and the tick
  // is an ordinary refresh.
  if (!DiscActive()) return RefreshFigures();
  const int64_t written = m_frame->m_pDeviceManager ? m_frame->m_pDeviceManager->GetDvdProgressValue() : 0;
  if (written <= 0) return RefreshFigures();
  // Leaving here also protects the division below from a zero divisor.
  if (static_cast<int64_t>(m_frame->m_ullDiscFreeSpace) <= 0) {
    // Told once: a message every ten seconds would bury the dialog.
    if (!m_bNoDiscSpaceTold) MessageBox(GetLanguageText(g_strLanguageFile, "String203"), nullptr, MB_OK);
    m_bNoDiscSpaceTold = true;
    return;
  }
  const DeviceActivity* block = m_frame->ActivityOf(m_nDevice);
  // Only a recording without a set length is stopped by the fill level. With 4,000 units of space
  // and 3,800 written the level is 95 percent, which is then compared with kDiscStopPercent.
  if (block && !SetLength(block->recordMode) &&
      written * 100 / static_cast<int64_t>(m_frame->m_ullDiscFreeSpace) > kDiscStopPercent) {
    // The disc is nearly full: it is closed while it still has room for its tables.
    EndTimers();
    EndDialog(IDOK);
    m_frame->StartDiscWriterThread();
    return;
  }
  RefreshFigures();
}

void CRecordStatusDlg::EndTimers() {
  // Only the two timers of the normal view are stopped; the closing timer is ended by
  // OnClosingTick.
  KillTimer(kProgressTimer);
  KillTimer(kTextTimer);
}

// ---- Details.

void CRecordStatusDlg::ShowDetails(bool show) {
  // The moves below are relative to the present position, so a repeated call with the same state
  // would shift the buttons and resize the window a second time.
  if (show == m_bDetailsShown) return;
  m_bDetailsShown = show;
  for (int id : kDetailIds)
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
  // With a details height of 200, hiding moves the buttons up by 200 and makes the window 200
  // shorter; showing reverses both.
  const int dy = show ? m_nDetailsHeight : -m_nDetailsHeight;
  for (int id : kButtonIds) {
    CWnd* button = GetDlgItem(id);
    if (!button) continue;
    CRect at;
    button->GetWindowRect(&at);
    // GetWindowRect gives screen coordinates, while SetWindowPos places a child relative to its
    // parent's client area.
    ScreenToClient(&at);
    button->SetWindowPos(nullptr, at.left, at.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  CRect frame;
  GetWindowRect(&frame);
  SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height() + dy, SWP_NOMOVE | SWP_NOZORDER);
  RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);  // the old border goes
  const char* key = show ? "String151" : "String152";
  CString caption = GetLanguageText(g_strLanguageFile, key);
  if (caption.IsEmpty()) caption = show ? "Hide Details" : "Show Details";
  SetDlgItemText(kStatusDetailsId, caption);
}

void CRecordStatusDlg::OnDetails() { ShowDetails(!m_bDetailsShown); }

// ---- Buttons and keys.

void CRecordStatusDlg::OnStopRecord() {
  // The timers stop first, so that no later tick refreshes the figures of a recording that is
  // being ended.
  EndTimers();
  m_frame->StopAndReturnToLive();
  EndDialog(IDOK);
}

// The Hide and Yes buttons both come here. The dialog closes with IDCANCEL and nothing is asked of
// the frame, so the recording is not stopped from here.
void CRecordStatusDlg::OnHide() { OnCancel(); }

// Ends with IDOK, again without a call to the frame; the result code is all that tells this answer
// from Yes.
void CRecordStatusDlg::OnNo() { OnOK(); }

void CRecordStatusDlg::OnCancel() {
  // A disc being closed keeps its dialog, whichever key or button asks for it to go.
  if (m_bClosing) return;
  EndTimers();
  EndDialog(IDCANCEL);
}

void CRecordStatusDlg::OnOK() {
  if (m_bClosing) return;
  EndTimers();
  EndDialog(IDOK);
}

BOOL CRecordStatusDlg::PreTranslateMessage(MSG* msg) {
  // The End key closes the dialog and stops the recording through the frame's own command. The
  // command is posted, not sent, so the frame handles it after this call has returned.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_END && !m_bClosing) {
    EndTimers();
    EndDialog(IDOK);
    if (m_frame && m_frame->GetSafeHwnd()) m_frame->PostMessage(WM_COMMAND, ID_STOP, 0);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}
