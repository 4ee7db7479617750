// Playback of recorded files: play, pause, seek, volumes and the play list's
// replay and skip.
#include <algorithm>
#include <cstring>

#include "app/FrameMessages.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/PowerManager.h"
#include "app/RegistryKey.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "mfc/wait_cursor.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListCtrl.h"
#include "panels/ProgramListPanel.h"
#include "recording/RecordFile.h"
#include "win32/folders.h"
#include "win32/msgbox.h"

namespace {

constexpr UINT kCmdPause = 32772;
constexpr int kPositionSlider = 32793;
constexpr int kListGoesOn = 10;        // the channel-list panel's answer that lets Play go on
constexpr int kAllCategory = 10;       // "Program Position" counts over every favourite
constexpr int kSubtitleStreams = 2;    // SelectStream: the DVB subtitle table
constexpr int kSubtitleTableSize = 84;  // five 16-byte languages, then the int32 count
constexpr int kSubtitleCountAt = 80;
constexpr char kVolumeMark[] = ".-volume-";
constexpr int kMaxVolume = 99;         // ".-volume-%02d"

bool IsFilePlayState(int state) {
  return state == kStateFilePlaying || state == kStateFileForward || state == kStateFileBackward ||
         state == kStateFilePaused;
}

bool FileExists(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file name without its folder and extension.
CString TitleOf(const CString& path) {
  CString name = path.Mid(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1);
  if (const int dot = name.ReverseFind('.'); dot > 0) name = name.Left(dot);
  return name;
}

// Where a path's extension starts (its length without one); a dot in a folder name is none.
int ExtensionAt(const CString& path) {
  const int dot = path.ReverseFind('.');
  const int folder = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return dot > folder ? dot : path.GetLength();
}

CString VolumeSuffix(int number) {
  CString suffix;
  suffix.Format("%s%02d", kVolumeMark, number);
  return suffix;
}

// The volume part of a path: where its last ".-volume-" starts and how long it is with its digits.
bool FindVolumePart(const CString& path, int* at, int* length) {
  const int mark = static_cast<int>(std::strlen(kVolumeMark));
  int found = -1;
  for (int from = path.Find(kVolumeMark); from >= 0; from = path.Find(kVolumeMark, from + 1)) found = from;
  if (found < 0) return false;
  int end = found + mark;
  while (end < path.GetLength() && path[end] >= '0' && path[end] <= '9') ++end;
  *at = found;
  *length = end - found;
  return true;
}

}  // namespace

// ---- Play and pause.

void CMainFrame::OnPlay() {
  m_bFmAutoScanForward = m_bFmAutoScanBackward = FALSE;
  m_bListSelection = FALSE;
  const int state = GetDeviceState(FALSE, -1);
  if (state == kStateIdle && m_nLastPlayKind == 5) {
    if (m_bPlayListMode)
      PostMessage(WM_PLAY_RECORDED_FILE, 0, 0);
    else
      PlayRecordedFile(m_strPlayFilePath);
    return;
  }
  StopFrameTimer(TIMER_DIGIT_PLAY);
  // The channel preview has no window yet, so it never takes the command here.
  ProgramRecord typed{};
  bool haveTyped = false;
  if (m_bDigitEntry) {
    StopFrameTimer(TIMER_DIGIT_END);
    m_bDigitEntry = FALSE;
    m_nChosenNumber = 0;
    m_uTypedNumber = 0;
    if (!m_bTypedFound) return;
    m_bTypedFound = FALSE;
    typed = m_typedProgram;
    haveTyped = true;
    if (IsProgramListVisible()) m_pProgramListPanel->SelectPlayingChannel(typed.number);
  } else if (IsProgramListVisible() && state != kStateFilePaused &&
             (state < kStateTimeShiftPaused || state > kStateFileBackward)) {
    // The panel plays its selected row itself, unless it hands the command back.
    if (m_pProgramListPanel->SendMessage(WM_PROGRAMLIST_DBLCLK, reinterpret_cast<WPARAM>(this), 0) != kListGoesOn)
      return;
  }
  if (m_currentProgram.kind == kSourceAnalog && m_pAnalogList)
    m_currentProgram.tuning.frequency = m_pAnalogList->tuning.frequency;
  if (state == kStateIdle || state == kStateTransition) {
    // A number typed before Play is what the user asked for, idle or not.
    ProgramRecord record = haveTyped ? typed : m_currentProgram;  // the switch rewrites the current record
    PlayChannel(&record);
  } else {
    PlayChannel(haveTyped ? &typed : nullptr);
  }
}

void CMainFrame::OnUpdatePlay(CCmdUI* cmd) {
  const int state = GetDeviceState(FALSE, -1);
  cmd->Enable(state != kStateTransition && state != kStateRecording && state != kStateFilePlaying);
}

void CMainFrame::OnPause() {
  if (!m_pDeviceManager) return;
  const int state = GetDeviceState(FALSE, -1);
  if (state == kStateFilePlaying) {
    SendCommandOsd(kCmdPause);
    m_pDeviceManager->PauseOrRun();
    SetDeviceState(kStateFilePaused, FALSE, -1);
  } else if (state == kStateFilePaused) {
    m_pDeviceManager->PauseOrRun();
    SetDeviceState(kStateFilePlaying, FALSE, -1);
  }
}

void CMainFrame::OnUpdatePause(CCmdUI* cmd) { cmd->Enable(GetDeviceState(FALSE, -1) == kStateFilePlaying); }

// ---- The seek of the position slider.

void CMainFrame::SeekToPercent(int percent) {
  if (!m_pDeviceManager) return;
  percent = std::clamp(percent, 0, 100);
  const int device = CurrentDeviceIndex();
  DeviceActivity* block = ActivityOf(device);
  if (block) block->progressTicks = percent;
  int state = GetDeviceState(FALSE, -1);
  bool subtitlesOff = false;
  if (state == kStateFilePaused || state == kStateFilePlaying || state == kStateTimeShiftPaused ||
      state == kStateTimeShiftPlaying) {
    if (state == kStateFilePaused) {
      // The seek plays on from the new place: the paused graph runs again with the state.
      m_pDeviceManager->PauseOrRun();
      SetDeviceState(kStateFilePlaying, FALSE, -1);
      state = kStateFilePlaying;
    }
    const LONGLONG length = GetPlaybackLength();
    if (length == 0) return;  // nothing to seek in: no division by a zero length below
    if (SubtitleWindowShown() && IsMainDevice(device)) {
      OnSubTitle();
      subtitlesOff = true;
    }
    const LONGLONG span = state == kStateFilePlaying ? length : LONGLONG{m_nMaxTimeShiftSpan} * 60;
    if (span > 0) {
      // A ring not yet full holds less than its span: the seek ends at what it holds.
      const LONGLONG target = std::min(percent * span / 100, length);
      if (block) {
        const LONGLONG wrapped = block->bufferPercent > 100 ? length - span : 0;
        block->playSeconds = static_cast<int32_t>(target + wrapped);
      }
      LONGLONG total = 0;
      m_pDeviceManager->GetTotalBytes(&total, -1);
      total = std::max<LONGLONG>(total, 0);
      // 128 bits for the product: a large file times an hour's seconds must not wrap.
      const auto bytes = static_cast<LONGLONG>(static_cast<__int128>(target) * total / std::min(length, span));
      const auto position = static_cast<ULONGLONG>(bytes);
      m_pDeviceManager->Seek(static_cast<DWORD>(position), static_cast<DWORD>(position >> 32), -1);
      LayoutTunerWindows(TRUE);
      m_bMainTickRefresh = TRUE;
    }
  }
  if ((m_pDeviceManager->GetPlaybackRate() != 0 || state == kStateFilePlaying || state == kStateFileForward ||
       state == kStateFileBackward) &&
      IsMainDevice(device))
    m_pDeviceManager->SetClosedCaptions(m_bClosedCaptions, 0);
  if (subtitlesOff) OnSubTitle();
}

// ---- Playing a recorded file.

// FALSE whenever the file does not play: an empty path, no device manager, a
// receiver that does not stop, a missing file, or a start the receiver refused.
BOOL CMainFrame::PlayRecordedFile(const char* pathText) {
  const CString path = pathText ? pathText : "";
  if (path.IsEmpty() || !m_pDeviceManager) return FALSE;
  if (m_pControlPanel) m_pControlPanel->SetClockTime(0, 0, 0);
  m_pDeviceManager->SetCropEnabledAll(m_nMarkVideo == 1);
  const CString title = TitleOf(path);
  m_bPlayFileIsFmRadio = title.Find("FM Radio") >= 0;
  if (!IsSecondPictureOn()) {
    for (int state = GetDeviceState(FALSE, -1); state != kStateIdle; state = GetDeviceState(FALSE, -1)) {
      StopAndReturnToLive();
      if (GetDeviceState(FALSE, -1) == state) return FALSE;
    }
  }
  const int device = m_pDeviceManager->GetPlaybackDeviceIndex();
  if (!FileExists(path)) {
    const bool current = device == CurrentDeviceIndex();
    if (current) ResetPositionSlider(FALSE);
    KillProgressTimer(device);
    if (device >= 0) SetPlayMode(kPlayNothing, FALSE, device);
    m_nPlayVolume = 0;
    if (current) ShowProgramPositionOnPanel();
    CString text;
    text.Format("%s %s %s", static_cast<LPCSTR>(LangText("String32")), static_cast<LPCSTR>(title),
                static_cast<LPCSTR>(LangText("String33")));
    MessageBox(text, nullptr, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // The number follows the name, so a volume played from a list steps on from itself.
  m_nPlayVolume = VolumeNumberOf(path);
  {
    CWaitCursor wait;
    CRecordFile file;
    file.FilePath(path);
    m_bPlayedFileIsTv = file.DetectFileType() == "TV";
    // An unreadable file has no length (-1, -2): it plays without a progress clock.
    m_nPlayFileSeconds = std::max(file.GetPlayingTime(path), 0);
  }
  if (m_pControlPanel && (device == CurrentDeviceIndex() || m_pDeviceManager->AreAllDevicesInState(kStateIdle))) {
    const int s = m_nPlayFileSeconds;
    m_pControlPanel->SetTimeShiftTime(s / 3600, s / 60 % 60, s % 60);
  }
  if (m_nMaxCpuPlayBack == 1) {
    const int version = GetWindowsVersionCode();
    if (version == kWin2000 || version == kWinXP || version == kWin2003 || version == kWinVista)
      CPowerManager().SetProcessorPowerScheme(TRUE);
  }
  ShowOsdMessage(LangText("String153"), 0);
  if (m_nFmAudioSelect != kNotChosen && (m_dwDeviceTypeWord & 1)) SetFmLineMute(TRUE);
  if (m_bMute) m_pDeviceManager->ControlAudio(1, 1, 0, -1);

  const BOOL played = m_pDeviceManager->PlayRecordedFile(path, m_bPlayedFileIsTv ? 1 : 0, 0) != 0;
  if (played) {
    m_nLastPlayKind = 5;
    StartFrameTimer(TIMER_BUSY_FLAG, kBusyFlagMs);
    m_bPlaybackStarting = TRUE;
    if (DeviceActivity* block = ActivityOf(device)) {
      block->playSeconds = 0;
      block->progressTicks = 0;
      block->playStart = CTime::GetCurrentTime().GetTime();
    }
    if (device == CurrentDeviceIndex()) {
      ShowChannelOnPanel(0, title);
      if (m_pControlPanel) {
        m_pControlPanel->SetPlaybackPosition(100, 100, 0);
        m_pControlPanel->SetSliderPos(kPositionSlider, 0);
        if (m_pControlPanel->GetSafeHwnd()) m_pControlPanel->Invalidate();
      }
    }
    // 100 ticks over the file; a file without a length has no clock to tick.
    if (m_nPlayFileSeconds > 0)
      StartProgressTimer(device, static_cast<UINT>(m_nPlayFileSeconds) * 10u);
    else
      KillProgressTimer(device);
    if (IsMainDevice(device)) {
      m_nSubtitleAvailable = 0;
      BYTE table[kSubtitleTableSize] = {};
      m_pDeviceManager->SelectStream(kSubtitleStreams, table, device);
      int32_t count = 0;
      std::memcpy(&count, table + kSubtitleCountAt, sizeof count);
      if (count > 0) m_nSubtitleAvailable = 2;
      if (m_nShowSubtitle && (m_pDeviceManager->GetPlaybackRate() != 0 || m_nSubtitleAvailable > 0) &&
          !SubtitleWindowShown())
        OnSubTitle();
    }
    // The viewing power policy only while something plays: a failed start leaves the policy alone.
    FinishSwitchSettings(m_bPlayedFileIsTv);
  } else {
    // The receiver may have been marked as playing before its graph refused the file.
    if (device >= 0) {
      SetDeviceState(kStateIdle, FALSE, device);
      SetPlayMode(kPlayNothing, FALSE, device);
    }
    ShowPlaybackFailed(title);
  }
  m_strPlayFilePath = path;
  LayoutTunerWindows(TRUE);
  return played;
}

void CMainFrame::ShowPlaybackFailed(const char* title) {
  CString text;
  text.Format(LangText("PlaybackFailed"), title);
  if (text.IsEmpty()) text.Format("%s could not be played.", title);
  ShowStatusText(text);
}

void CMainFrame::ShowProgramPositionOnPanel() {
  if (const ProgramRecord* record = FindProgramByIndex(m_nProgramPosition, kAllCategory))
    ShowChannelOnPanel(record->number, CString(record->name, static_cast<int>(strnlen(record->name, sizeof record->name))));
  if (m_pControlPanel && m_pControlPanel->GetSafeHwnd()) m_pControlPanel->Invalidate();
}

// ---- Volumes.

int CMainFrame::VolumeNumberOf(const CString& path) {
  int at = 0, length = 0;
  if (!FindVolumePart(path, &at, &length)) return 0;
  const int mark = static_cast<int>(std::strlen(kVolumeMark));
  return length > mark ? std::atoi(path.Mid(at + mark, length - mark)) : 0;
}

CString CMainFrame::GetAdjacentVolumePath(BOOL forward) {
  const CString path = m_strPlayFilePath;
  int number = m_nPlayVolume;
  // The number read from the name once, when the kept one found nothing: reading it again could
  // only give the same number and walk the same missing volume for ever.
  bool reread = false;
  for (;;) {
    number += forward ? 1 : -1;
    CString candidate;
    int at = 0, length = 0;
    const bool hasPart = FindVolumePart(path, &at, &length);
    if (forward && number < 2) {
      number = 2;
      const int extension = ExtensionAt(path);
      candidate = path.Left(extension) + VolumeSuffix(number) + path.Mid(extension);
    } else if (!forward && number == 1) {
      number = 0;
      if (hasPart) candidate = path.Left(at) + path.Mid(at + length);
    } else if (!forward && number < 1) {
      number = 2;
    } else if (hasPart && number <= kMaxVolume) {
      candidate = path.Left(at) + VolumeSuffix(number) + path.Mid(at + length);
    }
    if (!candidate.IsEmpty() && FileExists(candidate)) {
      m_strPlayFilePath = candidate;
      m_nPlayVolume = number;
      return candidate;
    }
    if (number > 2 || reread) return CString();
    number = VolumeNumberOf(path);
    if (number < 2) return CString();
    reread = true;
  }
}

void CMainFrame::PlayAdjacentVolume(BOOL forward) {
  const CString next = GetAdjacentVolumePath(forward);
  if (!next.IsEmpty()) {
    PlayKeepingList(next);
    return;
  }
  if (GetDeviceState(FALSE, -1) != kStateIdle) StopDeviceGraph(0, -1);
  m_nPlayVolume = 0;
  ShowProgramPositionOnPanel();
}

// ---- The play list: replay and skip.

int CMainFrame::FindPlayListEntry(const CString& path) const {
  for (int i = 0; i < m_playList.GetCount(); ++i)
    if (m_playList.GetAt(i)->GetFilePath().CompareNoCase(path) == 0) return i;
  return -1;
}

BOOL CMainFrame::PlayKeepingList(const char* path) {
  // The stop before a new file ends a play list; a file the list itself plays keeps it going.
  const BOOL mode = m_bPlayListMode, repeat = m_bPlayListRepeat;
  const int index = m_nPlayListIndex;
  const BOOL played = PlayRecordedFile(path);
  m_bPlayListMode = mode;
  m_bPlayListRepeat = repeat;
  m_nPlayListIndex = index;
  return played;
}

BOOL CMainFrame::PlayListEntry(int index) {
  const CRecordFile* entry = m_playList.GetAt(index);
  if (!entry) return FALSE;
  m_bPlayListMode = TRUE;
  const BOOL played = PlayKeepingList(entry->GetFilePath());
  m_nPlayListIndex = index + 1;
  return played;
}

bool CMainFrame::FmAutoScanApplies() {
  return m_pDeviceManager && m_pDeviceManager->FindAnalogCaptureRecord().found &&
         GetDeviceState(FALSE, -1) == kStateIdle && m_nLastPlayKind != 5;
}

void CMainFrame::StartFmAutoScanCommand(BOOL) {
  // The FM radio commands will run their auto-scan here; they are not built yet.
}

void CMainFrame::OnReplay() {
  const int state = GetDeviceState(FALSE, -1);
  if (IsFilePlayState(state)) {
    if (m_bPlayListMode && m_bPlaybackStarting) {
      // Just after a start Replay steps back: the previous entry, or the first again.
      if (const int at = FindPlayListEntry(m_strPlayFilePath); at >= 0) PlayListEntry(std::max(at - 1, 0));
    } else {
      PlayKeepingList(m_strPlayFilePath);
    }
  } else if (state == kStateIdle && m_nLastPlayKind == 5) {
    if (!m_bPlayListMode)
      PlayRecordedFile(m_strPlayFilePath);
    else if (const int at = FindPlayListEntry(m_strPlayFilePath); at >= 0)
      PlayListEntry(at);
  }
  if (FmAutoScanApplies()) StartFmAutoScanCommand(FALSE);
}

void CMainFrame::OnSkip() {
  const int state = GetDeviceState(FALSE, -1);
  const int count = m_playList.GetCount();
  if (IsFilePlayState(state)) {
    const int at = m_bPlayListMode && count > 1 ? FindPlayListEntry(m_strPlayFilePath) : -1;
    const BOOL repeat = m_bPlayListRepeat;
    OnStop();
    if (at >= 0 && at + 1 < count) {
      m_bPlayListRepeat = repeat;
      PlayListEntry(at + 1);
    }
  } else if (state == kStateIdle && m_nLastPlayKind == 5 && m_bPlayListMode && count > 1) {
    if (const int at = FindPlayListEntry(m_strPlayFilePath); at >= 0 && at + 1 < count) PlayListEntry(at + 1);
  }
  if (FmAutoScanApplies()) StartFmAutoScanCommand(TRUE);
}
