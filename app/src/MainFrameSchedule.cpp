// The one-second main tick (panel clocks, video aspect, scheduled recordings)
// and the walk of the schedule list.
#include <algorithm>

#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "panels/ControlPanel.h"
#include "recording/ScheduleTime.h"
#include "win32/window.h"

namespace {

constexpr int kAspect169 = 3;
constexpr int kSettleLast = 4;           // the settle counter runs 1 .. 4, then rests at 0
constexpr int kScheduledRecordMode = 10; // "RecSetTime" of a recording the schedule started
constexpr char kPowerToolTitle[] = "Pemtoolix";

bool IsBusyState(int state) { return state == 4 || (state >= 6 && state <= 9); }
bool IsAnalogOrFm(int kind) { return kind == kSourceAnalog || kind == kSourceFM; }

const ProgramRecord* AsRecord(const GraphProgram* program) {
  return reinterpret_cast<const ProgramRecord*>(program);
}

int SecondsOfDay(time_t t) { return t > 0 ? LocalTimeOfDay(CTime(t)) : 0; }

// An occurrence whose start has come stays due until its end; items of an
// unknown mode are never advanced, so they count only on their start second.
bool IsKnownMode(const CScheduleItem& item) {
  const int mode = item.RecordMode();
  return mode == CScheduleItem::kOnce || mode == CScheduleItem::kDaily || mode == CScheduleItem::kWeekly;
}

}  // namespace

bool CMainFrame::RunMainTick() {
  CountChannelSettle();
  const bool refresh = m_bMainTickRefresh != FALSE;
  m_bMainTickRefresh = FALSE;
  if (m_pDeviceManager) LayoutAspectChanges(refresh);
  UpdatePanelButtons();
  // The power tool would suspend the machine under a running receiver; it is told to close.
  if (GetDeviceState(FALSE, -1) != kStateIdle) {
    if (HWND tool = ::FindWindowA(nullptr, kPowerToolTitle)) ::PostMessageA(tool, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  const CTime now = CTime::GetCurrentTime();
  ShowPanelClocks(now);
  // An occurrence stays due until its end, so one that waits for a pending start starts later.
  if (CScheduleItem* due = m_bScheduledStartPending ? nullptr : FindDueScheduleEntry(now)) {
    if (!StartDueSchedule(due, now)) return false;
  }
  StopEndedScheduledRecordings(now);
  return true;
}

void CMainFrame::CountChannelSettle() {
  if (m_nChannelSettle > 0 && ++m_nChannelSettle > kSettleLast) m_nChannelSettle = 0;
}

void CMainFrame::LayoutAspectChanges(bool refresh) {
  const int last = std::min(m_pDeviceManager->GetLastDeviceIndex(), kAspectDevices - 1);
  const int current = CurrentDeviceIndex();
  for (int device = 0; device <= last; ++device) {
    const int mode = GetPlayMode(FALSE, device);
    if (mode != 1 && mode != 3) {
      m_nLastAspect[device] = 0;
      continue;
    }
    int kind = 0;
    if (FAILED(m_pDeviceManager->GetAspectRatio(&kind, device)) || kind == 0) continue;  // nothing read yet
    int& stored = m_nLastAspect[device];
    if (stored == 0) {
      stored = kind;  // the first reading only sets the base
      continue;
    }
    if (kind == stored && !refresh) continue;
    stored = kind;
    if (device == current)
      ApplyVideoAspect();
    else
      SizeVideoToAspect(device, kind);
  }
}

void CMainFrame::SizeVideoToAspect(int device, int aspectKind) {
  if (device < 0 || device >= kVideoSlots || (!m_bPipOn && !m_bPopOn)) return;
  CVideoWnd* video = m_pVideoWnd[device];
  if (!video || !video->GetSafeHwnd()) return;
  const GraphProgram* program = m_pDeviceManager ? m_pDeviceManager->GetCurrentProgram(device) : nullptr;
  const bool wide = aspectKind == kAspect169 && !(program && IsAnalogOrFm(AsRecord(program)->kind));
  auto widthFor = [wide](LONG height) { return wide ? height * 16 / 9 : height * 4 / 3; };
  if (m_bPipOn) {
    RECT rc{};
    video->GetWindowRect(&rc);
    if (CWnd* parent = video->GetParent()) parent->ScreenToClient(&rc);
    rc.right = rc.left + widthFor(rc.bottom - rc.top);
    video->MoveWindow(&rc, TRUE);
    return;
  }
  CWnd* host = video->GetParent();
  if (!host || host == this) return;
  // The host keeps its own height: sized from the video's, it would lose its caption's height each time.
  RECT rc{};
  host->GetWindowRect(&rc);
  if (host->GetStyle() & WS_CHILD) {
    if (CWnd* parent = host->GetParent()) parent->ScreenToClient(&rc);
  }
  rc.right = rc.left + widthFor(rc.bottom - rc.top);
  host->MoveWindow(&rc, TRUE);
  RECT client{};
  host->GetClientRect(&client);
  video->MoveWindow(&client, TRUE);
  if (m_pDeviceManager) m_pDeviceManager->SetVideoPosition(&client, device, FALSE);
}

void CMainFrame::ShowPanelClocks(CTime now) {
  const int state = GetDeviceState(FALSE, -1);
  if (state == kStateRecording) {
    m_bRecordBlink = !m_bRecordBlink;
    ShowPanelOperateState(m_bRecordBlink ? kStateRecording : 0);
  } else {
    m_bRecordBlink = FALSE;
    ShowPanelOperateState(state);
  }
  DeviceActivity* activity = ActivityOf(CurrentDeviceIndex());
  if ((state == 10 || state == 11) && activity && m_pDeviceManager) {
    LONGLONG total = 0, played = 0;
    m_pDeviceManager->GetTotalBytes(&total, -1);
    m_pDeviceManager->GetPlayedBytes(&played, -1);
    if (total > 0) {
      const long long length = static_cast<long long>(GetPlaybackLength());
      activity->playSeconds = static_cast<int32_t>(length * std::max<LONGLONG>(played, 0) / total);
    }
    if (activity->bufferPercent > 100)
      activity->playSeconds += (activity->bufferPercent - 100) * m_nMaxTimeShiftSpan * 60 / 100;
  }
  if (m_pDeviceManager) {
    const int playback = m_pDeviceManager->GetPlaybackDeviceIndex();
    if (DeviceActivity* file = ActivityOf(playback); file && GetDeviceState(FALSE, playback) == kStateFilePlaying)
      file->playSeconds += 1;
  }
  if (state == kStateRecording && activity) {
    ShowPanelClock(activity->recordSeconds);
    ShowPanelTimeShiftTime(SecondsOfDay(activity->playStart));
  } else if ((state == kStateFilePlaying || state == 10 || state == 11) && activity) {
    ShowPanelClock(activity->playSeconds);
  } else {
    ShowPanelClock(LocalTimeOfDay(now));
  }
}

void CMainFrame::ShowPanelOperateState(int state) {
  if (m_pControlPanel) m_pControlPanel->SetOperateState(state);
}

void CMainFrame::ShowPanelClock(int seconds) {
  if (m_pControlPanel) m_pControlPanel->SetClockTime(seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void CMainFrame::ShowPanelTimeShiftTime(int seconds) {
  if (m_pControlPanel) m_pControlPanel->SetTimeShiftTime(seconds / 3600, seconds / 60 % 60, seconds % 60);
}

CScheduleItem* CMainFrame::FindDueScheduleEntry(CTime now) {
  for (int i = m_scheduleList.GetCount() - 1; i >= 0; --i) {
    CScheduleItem* item = m_scheduleList.GetAt(i);
    if (!item) continue;
    const CTime start = item->GetStartTime();
    // The channel preview, once it is a window of its own, gives way here 5 seconds ahead.
    if (start > now) continue;
    if (start == now) return item;
    if (!IsKnownMode(*item)) continue;
    const CTime end = ScheduleOccurrenceEnd(*item);
    if (now < end) return item;  // started late: a tick missed its start second
    // The whole occurrence passed unrecorded: the user hears of it (an item without a
    // start time had none), the item moves on to its first occurrence still running or to come.
    if (start.GetTime() > 0) NoteScheduleSkipped(item->ChannelName(), start, ScheduleSkip::kMissed);
    if (item->RecordMode() == CScheduleItem::kOnce ||
        !AdvanceScheduleItem(*item, CTime(now.GetTime() - (end.GetTime() - start.GetTime()) + 1))) {
      m_scheduleList.Remove(item);
      continue;
    }
    if (item->GetStartTime() <= now) return item;
  }
  return nullptr;
}

void CMainFrame::ConsumeOccurrence(CScheduleItem* item, CTime now) {
  if (!IsKnownMode(*item)) return;
  if (item->RecordMode() == CScheduleItem::kOnce || !AdvanceScheduleItem(*item, CTime(now.GetTime() + 1)))
    m_scheduleList.Remove(item);
}

bool CMainFrame::StartDueSchedule(CScheduleItem* due, CTime now) {
  // The occurrence is taken at once: whatever happens below (a message box, a modal
  // stop), a later tick does not start it again.
  const CScheduleItem item = *due;
  ConsumeOccurrence(due, now);
  const CString channel = item.ChannelName();
  const CTime start = item.GetStartTime();
  bool scanning = m_bAnalogScanRunning || m_bOpenCableScanRunning;
  if (m_pDeviceManager && !scanning) {
    const int playback = m_pDeviceManager->GetPlaybackDeviceIndex();
    for (int d = 0; d <= m_pDeviceManager->GetLastDeviceIndex() && !scanning; ++d)
      scanning = d != playback && GetDeviceState(FALSE, d) == kStateScanning;
  }
  if (scanning) {
    NoteScheduleSkipped(channel, start, ScheduleSkip::kScan);
    return false;
  }
  m_nScheduledAudioPid = item.Apid();
  ProgramRecord* found = FindScheduledChannel(item);
  if (!found) {
    CString text;
    text.Format(ScheduleText("String201", "The channel %s of a scheduled recording is in no channel list."),
                static_cast<LPCSTR>(channel));
    PostScheduleNotice(text);
    return true;
  }
  m_scheduledProgram = *found;
  m_scheduledOccurrenceStart = start;
  const int device = m_pDeviceManager ? m_pDeviceManager->FindDeviceForType(
                                            found->tunerInput, found->deviceIndex, found->kind)
                                      : -1;
  if (device < 0) {
    NoteScheduleSkipped(channel, start, ScheduleSkip::kNoReceiver);
    return true;
  }
  m_nScheduledRecordDevice = device;
  const int state = GetDeviceState(FALSE, device);
  if (IsBusyState(state)) {
    NoteScheduleSkipped(channel, start, ScheduleSkip::kBusy);
    return true;
  }
  if (state == kStateLive) {
    OnCurrentDeviceChanged(device, 0);
    if (IsChannelTuned()) {
      SetScheduledLength(item, now);
      const ProgramRecord saved = m_currentProgram;
      m_currentProgram = m_scheduledProgram;
      BeginRecording();  // tells the user itself when the recording cannot start
      m_currentProgram = saved;
      return true;
    }
    if (!IsSecondPictureOn()) StopAndReturnToLive();
  } else if (!IsSecondPictureOn() && GetDeviceState(FALSE, -1) != kStateIdle) {
    StopAndReturnToLive();
  }
  SetScheduledLength(item, now);
  StartScheduledRecording(&m_scheduledProgram);
  return true;
}

ProgramRecord* CMainFrame::FindScheduledChannel(const CScheduleItem& item) {
  const CString name = item.ChannelName();
  if (m_pProgramListFile && m_pFavoriteList) {
    m_pProgramListFile->head = m_pFavoriteList;
    ProgramNode* node = m_pProgramListFile->FindByName(name, item.Frequency(), item.SymbolRate(), item.Polarization());
    m_pProgramListFile->head = nullptr;
    if (node) return node;
  }
  for (ProgramNode* node = m_pAnalogList; node; node = node->pNext)
    if (name.CompareNoCase(node->name) == 0) return node;
  return nullptr;
}

bool CMainFrame::IsChannelTuned() const {
  const ProgramRecord& current = m_currentProgram;
  const ProgramRecord& scheduled = m_scheduledProgram;
  if (IsSameProgram(&current, &scheduled) && scheduled.kind < kSourceAnalog) return true;
  // A record of another kind is another channel whatever its numbers say.
  if (current.kind != scheduled.kind) return false;
  if (current.kind == kSourceAnalog) return current.number == scheduled.number;
  return current.tuning.frequency == scheduled.tuning.frequency &&
         current.tuning.symbolRate == scheduled.tuning.symbolRate &&
         current.tuning.polarisation == scheduled.tuning.polarisation && !scheduled.ciService;
}

void CMainFrame::SetScheduledLength(const CScheduleItem& item, CTime now) {
  const CTime end = ScheduleOccurrenceEnd(item);
  int minutes = ScheduleLengthMinutes(item);
  if (now > item.GetStartTime()) {
    // Started late: the length is what is left of the occurrence, in whole minutes rounded up.
    const long long left = static_cast<long long>(end.GetTime()) - now.GetTime();
    minutes = static_cast<int>(std::min<long long>(minutes, std::max<long long>(0, (left + 59) / 60)));
  }
  m_nRecSetTime = kScheduledRecordMode;
  m_scheduledEndTime = item.GetEndTime();
  m_nRecordLengthMinutes = minutes;
  m_scheduledStopTime = end;
  if (DeviceActivity* activity = ActivityOf(m_nScheduledRecordDevice.load())) activity->recordEnd = end.GetTime();
}

void CMainFrame::StartScheduledRecording(ProgramRecord* record) {
  if (!record) return;
  const ProgramRecord scheduled = *record;  // PlayChannel may replace what record points at
  m_bParentalQuestion = FALSE;
  PlayChannel(record);
  const int device = m_nScheduledRecordDevice.load();
  if (scheduled.kind == kSourceAnalog) {
    // The analog graph starts synchronously; its picture settles in this time.
    WaitMs(1500);
    OnCurrentDeviceChanged(device, 0);
    BeginRecording();
    return;
  }
  m_bScheduledStartPending = true;
  if (!StartScheduledRecordThread(device)) {
    m_bScheduledStartPending = false;
    NoteScheduledStartFailed(device);
  }
}

void CMainFrame::StopEndedScheduledRecordings(CTime now) {
  if (!m_pDeviceManager) return;
  const int playback = m_pDeviceManager->GetPlaybackDeviceIndex();
  for (int device = 0; device <= m_pDeviceManager->GetLastDeviceIndex(); ++device) {
    if (device == playback || GetDeviceState(FALSE, device) != kStateRecording) continue;
    DeviceActivity* activity = ActivityOf(device);
    if (!activity) continue;  // recording beyond the five blocks is not the frame's
    activity->recordSeconds += 1;
    if (activity->recordEnd <= 0 || activity->recordEnd - now.GetTime() > 0) continue;
    activity->recordEnd = 0;
    SetDeviceState(kStateLive, FALSE, device);
    StopScheduledRecorder(device);
    FinishRecording(device);
    if (!g_bSwitchW) continue;
    if (device == CurrentDeviceIndex())
      StopAndReturnToLive();
    else
      StopDevice(device);
    if (m_bHibernateAfterRecord) HibernateAfterScheduledRecording();
  }
}

void CMainFrame::StopScheduledRecorder(int device) {
  if (!m_pDeviceManager) return;
  const GraphProgram* program = m_pDeviceManager->GetCurrentProgram(device);
  const int kind = program ? AsRecord(program)->kind : 0;
  if (kind == kSourceAnalog) {
    m_pDeviceManager->StopAnalogRecording(device);
    LayoutTunerWindows(TRUE);
  } else if (kind == kSourceFM) {
    m_pDeviceManager->StopFmRecording(*program);
    LayoutTunerWindows(TRUE);
  } else {
    m_pDeviceManager->StopSourceRecording(device);
  }
}

void CMainFrame::HibernateAfterScheduledRecording() {
  // The power commands bring the suspension check, the test that no item starts within
  // five minutes and the hibernate count-down; until then the machine stays on.
}

void CMainFrame::NoteScheduledStartFailed(int device) {
  // Nothing of the occurrence may reach the next recording the user starts.
  m_scheduledStopTime = CTime();
  m_nScheduledAudioPid = 0;
  if (DeviceActivity* activity = ActivityOf(device)) activity->recordEnd = 0;
  NoteScheduleSkipped(m_scheduledProgram.displayName[0] ? m_scheduledProgram.displayName : m_scheduledProgram.name,
                      m_scheduledOccurrenceStart, ScheduleSkip::kNotStarted);
}

CString CMainFrame::ScheduleText(const char* key, const char* fallback) const {
  CString text = GetLanguageText(g_strLanguageFile, key);
  return text.IsEmpty() ? CString(fallback) : text;
}

void CMainFrame::NoteScheduleSkipped(const CString& channel, CTime start, ScheduleSkip why) {
  static const struct {
    const char* key;
    const char* text;
  } kReasons[] = {
      {"ScheduleMissed", "its time passed before it could start"},
      {"ScheduleNoReceiver", "no receiver can receive the channel"},
      {"ScheduleBusy", "the receiver was recording or in time shift"},
      {"ScheduleScan", "a channel scan was running"},
      {"ScheduleNotStarted", "the recording did not start"},
  };
  const auto& reason = kReasons[static_cast<int>(why)];
  CString text;
  text.Format(ScheduleText("ScheduleSkipped", "The scheduled recording of %s at %s was not made: %s."),
              static_cast<LPCSTR>(channel), static_cast<LPCSTR>(start.Format("%Y-%m-%d %H:%M")),
              static_cast<LPCSTR>(ScheduleText(reason.key, reason.text)));
  PostScheduleNotice(text);
}

void CMainFrame::PostScheduleNotice(const CString& text) {
  // The tick never waits for the user: the box comes from a posted message, and one box
  // shows whatever gathered meanwhile.
  const bool first = m_scheduleNotices.empty();
  m_scheduleNotices.push_back(text);
  if (first && !m_bScheduleNoticeOpen && GetSafeHwnd()) PostMessage(WM_SCHEDULE_NOTICE, 0, 0);
}

LRESULT CMainFrame::OnScheduleNotice(WPARAM, LPARAM) {
  if (m_bScheduleNoticeOpen) return 0;
  m_bScheduleNoticeOpen = true;
  while (!m_scheduleNotices.empty() && !m_bExitInProgress) {
    CString text;
    for (const CString& line : m_scheduleNotices) {
      if (!text.IsEmpty()) text += "\n";
      text += line;
    }
    m_scheduleNotices.clear();
    MessageBox(text, nullptr, MB_OK | MB_ICONWARNING);
  }
  m_bScheduleNoticeOpen = false;
  return 0;
}
