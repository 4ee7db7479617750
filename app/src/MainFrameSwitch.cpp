// Channel switching: what the main picture plays. PlayChannel decides from the
// current device's state what must end or be asked first, then starts the
// record as a digital service, an analog channel or AV input, or an FM station.
#include <cstdlib>

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/PowerManager.h"
#include "config/PasswordDlg.h"
#include "devices/DeviceManager.h"
#include "panels/ControlPanel.h"
#include "win32/clock.h"
#include "win32/msgbox.h"

namespace {

constexpr UINT kPlayCommand = 32771;
constexpr int kMixerVolumeControl = 0x50030001;
// This value in a card or line setting means that none is chosen. OpenMixer replaces it with card
// 0, while the AV line helpers do nothing.
constexpr int kNoCard = 999;
constexpr int kNoLine = 100;
constexpr int kPalI = 256;  // AnalogVideo_PAL_I: the AV inputs' standard when none is set

// The cast works only while both record types have the same memory layout, so a field changed in
// one must be changed in the other.
GraphProgram* AsGraph(ProgramRecord* record) { return reinterpret_cast<GraphProgram*>(record); }

// The number alone decides; AV inputs carry the same kind as analog channels.
bool IsAvInput(const ProgramRecord* record) {
  return record->number == kSVideoNumber || record->number == kCompositeNumber;
}

bool IsAnalogOrFm(const ProgramRecord* record) {
  return record->kind == kSourceAnalog || record->kind == kSourceFM;
}

// The pointer is taken by reference so that the frame's member itself becomes null, which its
// users test before touching the window.
void DestroyWindowObject(CWnd*& window) {
  if (window->GetSafeHwnd()) window->DestroyWindow();
  delete window;
  window = nullptr;
}

}  // namespace

// Slot 0 holds the standard last used by the main picture, slot 1 that of the second picture.
// StopForStandardChange compares against it to decide whether a running graph can stay.
int CMainFrame::s_lastAnalogStandard[2] = {0, 0};

void CMainFrame::WaitMs(DWORD ms) { ::Sleep(ms); }

// The dialog's result is not used. PassesParentalLock learns the answer from m_bPasswordAccepted,
// which UnlockParentalControl sets.
void CMainFrame::RunParentalPasswordDialog() {
  CPasswordDlg dialog(nullptr);
  dialog.DoModal();
}

void CMainFrame::UnlockParentalControl() {
  m_bPasswordAccepted = TRUE;
  // pending C1: the program-list page's list control takes the unlocked flag too
}

CString CMainFrame::LangText(const char* key) const { return GetLanguageText(g_strLanguageFile, key); }

CString CMainFrame::NoSoundText() const {
  // A language file without this text falls back to the English sentence, so the user never gets
  // an empty message.
  CString text = LangText("String196");
  return text.IsEmpty() ? CString("Sound card (audio) driver not installed properly!") : text;
}

int CMainFrame::AskQuestion(const char* key) {
  return MessageBox(LangText(key), nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

void CMainFrame::ShowPanelProgram(int number, const char* text) {
  if (!m_pControlPanel) return;
  m_pControlPanel->SetChannelNumber(number);
  m_pControlPanel->SetChannelName(text);
}

void CMainFrame::ShowCurrentOnPanel() {
  CString text = m_strPanelText;
  if (m_currentProgram.kind == kSourceFM) {
    const int hz = m_currentProgram.tuning.frequency;
    // The frequency is in Hz and is cut to two decimals: 101700000 gives 101 and 700000 / 10000 =
    // 70, shown as "FM:101.70 MHZ".
    text.Format("FM:%d.%d MHZ", hz / 1000000, hz % 1000000 / 10000);
    m_bFmText = TRUE;
  }
  ShowPanelProgram(m_currentProgram.number, text);
}

void CMainFrame::FinishSwitchSettings(BOOL video) {
  CPowerManager().SetPowerMode(0, video);
  // Marks the viewing policy as in force, which is what RestorePowerWhenIdle looks for once the
  // devices are idle.
  m_nPowerMgr = 1;
  SaveSettings();
}

// Runs on the calling thread and holds it for 1.5 seconds plus the two calls.
void CMainFrame::AutoTimeShift() {
  WaitMs(1000);
  OnTimeShifting();
  WaitMs(500);
  OnTimeShifting();
}

// Repeats the one-step stop, for example time shift 6 to live 1 to idle 2. A step that changes
// nothing, such as a refused question, returns false, and the callers then give up the switch.
bool CMainFrame::StopCurrentUntilIdle() {
  for (int state = GetDeviceState(FALSE, -1); state != 2; state = GetDeviceState(FALSE, -1)) {
    StopAndReturnToLive();
    if (GetDeviceState(FALSE, -1) == state) return false;
  }
  return true;
}

// False means the user keeps the recording and the switch must not go on. The panel may already
// show the new channel, so showCurrentOnNo puts the recorded one back.
bool CMainFrame::EndRecordingForChange(int device, bool showCurrentOnNo) {
  if (AskQuestion("String93") != IDYES) {
    if (showCurrentOnNo) ShowPanelProgram(m_currentProgram.number, m_currentProgram.name);
    return false;
  }
  // Set before FinishRecording, so that it already holds while the recording is being closed.
  m_bRecordEndedByChange = TRUE;
  FinishRecording(device);
  SetDeviceState(1, FALSE, device);
  return true;
}

void CMainFrame::StopForStandardChange(const ProgramRecord* record, int device, int picture) {
  // The main picture stops through the Stop command (not while a second picture is on),
  // the second picture only the picked device's analog playback.
  auto stopAndWait = [&] {
    if (picture == 0 && IsSecondPictureOn()) return;
    if (picture == 0)
      StopAndReturnToLive();
    else
      StopDeviceGraph(1, device);
    WaitMs(100);
  };
  // For an analog channel tuning.frequency holds the video standard, not a frequency, and so it
  // can be compared with the stored value.
  const int standard = s_lastAnalogStandard[picture];
  const bool av = IsAvInput(record);
  if (auto* playing = reinterpret_cast<const ProgramRecord*>(m_pDeviceManager->GetCurrentProgram(device));
      playing && GetDeviceState(FALSE, device) != 2) {
    const bool playingAv = IsAvInput(playing);
    const bool playingChannel = playing->kind == kSourceAnalog && !playingAv;
    // A graph showing a channel stops when the new channel has another standard, and a graph
    // showing an AV input stops before any channel.
    if ((playingChannel && !av && standard != record->tuning.frequency) || (playingAv && !av)) stopAndWait();
  }
  // The state is read again because the stop above may already have left the device idle. This
  // test also covers AV inputs, whose standard comes from the setting and not from the record.
  if (GetDeviceState(FALSE, device) != 2 &&
      ((!av && record->tuning.frequency != standard) || (av && standard != m_nSVideoStandardValue)))
    stopAndWait();
}

// Input 1 is the tuner, 2 Composite and 3 S-VIDEO. The standard in use is returned so that a full
// start can store it for the next comparison.
int CMainFrame::SelectAndTuneAnalog(const ProgramRecord* record) {
  const bool av = IsAvInput(record);
  if (av && m_nSVideoStandardValue == 0) m_nSVideoStandardValue = kPalI;
  const int standard = av ? m_nSVideoStandardValue : record->tuning.frequency;
  m_pDeviceManager->SelectAnalogInput(av ? (record->number == kSVideoNumber ? 3 : 2) : 1, 1, 1);
  m_pDeviceManager->TuneAnalogChannel(1, record->tuning.symbolRate, record->tuning.lnbType, standard);
  return standard;
}

CString CMainFrame::AnalogOsdText(const ProgramRecord* record, int device) const {
  CString text = record->name;
  // With mono alone or no mode reported there is nothing to choose from, so the name stands by
  // itself.
  if (m_pDeviceManager->GetTvAudioModes(device) <= 1) return text;
  static const struct {
    int bit;
    const char* label;
  } kModes[] = {{1, "MONO"}, {2, "STEREO"}, {16, "SAP-A"}, {32, "SAP-B"}, {64, "SAP-C"}};
  // The modes are a bit mask. A mask of 3 with mode 2 in use gives "Audio: MONO, [STEREO]", the
  // brackets marking the current one.
  const int modes = m_pDeviceManager->GetTvAudioModes(device);
  const int inUse = m_pDeviceManager->GetTvAudioMode(device);
  text += "\r\nAudio: ";
  const char* separator = "";  // between labels only, also when mono is missing
  for (const auto& m : kModes) {
    if (!(modes & m.bit)) continue;
    text += separator;
    text += m.bit == inUse ? CString("[") + m.label + "]" : CString(m.label);
    separator = ", ";
  }
  return text;
}

// --- Mixer lines ---

bool CMainFrame::OpenMixer(int card) {
  return m_pDeviceManager->OpenMixerForDevice(GetSafeHwnd(), -1, -1, kMixerVolumeControl, card == kNoCard ? 0 : card,
                                              -1) != 0;
}

void CMainFrame::MuteAvLine(BOOL mute) {
  if (m_nAvAudioInput == kNoCard || m_nAvAudioSelect == kNoLine) return;
  // Control 4 is the line's mute; the 24 used by the select helpers picks the recording source.
  if (OpenMixer(m_nAvAudioInput)) m_pDeviceManager->SetMixerControl(4, mute ? 1 : 0, m_nAvAudioSelect, -1);
}

void CMainFrame::SelectAvLine() {
  if (m_nAvAudioInput == kNoCard || m_nAvAudioSelect == kNoLine) return;
  if (OpenMixer(m_nAvAudioInput)) m_pDeviceManager->SetMixerControl(24, 0, m_nAvAudioSelect, -1);
}

// Makes the analog tuner's line the recording source and sets its mute. Callers pass TRUE when an
// AV input or FM is to be heard in its place.
void CMainFrame::SelectAnalogLine(BOOL mute) {
  if (!OpenMixer(m_nAnalogAudioCardId)) return;
  m_pDeviceManager->SetMixerControl(24, 0, m_nAnaAudioInputType, -1);
  if (m_nAnaAudioInputType != kNoLine) m_pDeviceManager->SetMixerControl(4, mute ? 1 : 0, m_nAnaAudioInputType, -1);
}

void CMainFrame::SetFmLineMute(BOOL mute) {
  OpenMixer(m_nFmAudioCardId);
  if (m_nFmAudioSelect != kNoCard) m_pDeviceManager->SetMixerControl(4, mute ? 1 : 0, m_nFmAudioSelect, -1);
}

// --- PlayChannel ---

bool CMainFrame::EndPlayModeBeforeSwitch(int state) {
  const bool mainIsCurrent = m_pDeviceManager->GetMainDeviceIndex() == m_pDeviceManager->GetCurrentDevice();
  switch (state) {
    case 6:
    case 7: {  // time shift: asked to end it; the old channel stays
      // A no also returns true, so the time shift runs on and the channel stays.
      if (AskQuestion("String70") != IDYES) return true;
      if (m_pControlPanel) m_pControlPanel->SetTimeShiftTime(0, 0, 0);
      if (mainIsCurrent && m_pSubtitleDlg && m_pSubtitleDlg->GetSafeHwnd() && m_pSubtitleDlg->IsWindowVisible())
        CloseSubtitleOverlays(-1);
      SendCommandOsd(kPlayCommand);
      m_pDeviceManager->ControlTimeShift(2, -1);
      RestoreAnalogLine(-1);
      SetDeviceState(1, FALSE, -1);
      ResetPositionSlider(FALSE);
      KillProgressTimer(m_pDeviceManager->GetCurrentDevice());
      if (mainIsCurrent) m_pDeviceManager->SetClosedCaptions(m_bClosedCaptions, 0);
      LayoutTunerWindows(TRUE);
      m_bMainTickRefresh = TRUE;
      return true;
    }
    case 8: case 9: case 10: case 11:  // a fast push only ends
      ShowOsdMessage(LangText("String153"), 0);
      EndTrickPlay();
      if (mainIsCurrent) m_pDeviceManager->SetClosedCaptions(m_bClosedCaptions, 0);
      return true;
    case 3:  // a paused file plays on
      SendCommandOsd(kPlayCommand);
      m_pDeviceManager->PauseOrRun();
      SetDeviceState(5, FALSE, -1);
      return true;
    default:
      return false;
  }
}

void CMainFrame::NoteSourceAndTeletext(const ProgramRecord* record) {
  // This must run before the switch overwrites m_lastProgram, since it reads the old source from
  // there.
  m_bPrevSourceAnalogOrFm = m_lastProgram.kind == kSourceAnalog || m_lastProgram.kind == kSourceFM;
  m_nPreviousNumber = m_lastProgram.number;
  // The teletext window of the other kind of source goes.
  if (m_bPrevSourceAnalogOrFm && record->kind != kSourceAnalog && m_pAnalogTeletextDlg &&
      m_pAnalogTeletextDlg->GetSafeHwnd() && m_pAnalogTeletextDlg->IsWindowVisible())
    DestroyWindowObject(m_pAnalogTeletextDlg);
  if (!m_bPrevSourceAnalogOrFm && IsAnalogOrFm(record) && m_pDvbTeletextDlg && m_pDvbTeletextDlg->GetSafeHwnd() &&
      m_pDvbTeletextDlg->IsWindowVisible())
    DestroyWindowObject(m_pDvbTeletextDlg);
}

// Only digital records can be locked, and the password is asked only from idle, live or recording.
// Clearing m_bParentalQuestion skips the question for a single call, because it is set again at
// the end.
bool CMainFrame::PassesParentalLock(const ProgramRecord* record, int state) {
  bool passes = true;
  if (m_bParentalQuestion && !IsAnalogOrFm(record) && (state == 2 || state == 1 || state == 4) &&
      record->parentalLock && HasRecordPassword()) {
    // Reset before and after the dialog, so that an earlier acceptance can't open the next locked
    // channel.
    m_bPasswordAccepted = FALSE;
    RunParentalPasswordDialog();
    passes = m_bPasswordAccepted;
    m_bPasswordAccepted = FALSE;
  }
  m_bParentalQuestion = TRUE;
  return passes;
}

void CMainFrame::PlayChannel(ProgramRecord* record) {
  m_bFmText = FALSE;
  if (!m_pDeviceManager) return;
  m_pDeviceManager->SetAutoScanFlagAll(0);
  m_pDeviceManager->StopAutoScanAll();
  m_pDeviceManager->SetPendingProgramIndex(m_nBroadcastMode);
  // With a second picture on and some device busy, the request goes to PlayChannelInWindow and the
  // main picture's steps below are skipped.
  if (record && !m_pDeviceManager->AreAllDevicesInState(2) && IsSecondPictureOn()) {
    PlayChannelInWindow(record);
    SetVolume(m_nVolume, TRUE);
    if (m_pControlPanel) m_pControlPanel->ResetSliders();
    return;
  }
  // The copy keeps the latest request for the retry timer. The address test avoids copying the
  // pending record onto itself when that record is what is passed in.
  if (record && record != &m_pendingProgram) m_pendingProgram = *record;
  const int state = GetDeviceState(FALSE, -1);
  // A playing file (5) is not interrupted by a channel request; it has to be stopped first.
  if (state == 0 || state == 5 || state == 12) return;
  m_pDeviceManager->SetCropEnabledAll(m_nMarkVideo == 1);
  // A null record is let through up to here on purpose: it can still end a time shift or a fast
  // push or resume a paused file, but it starts no channel.
  if (EndPlayModeBeforeSwitch(state) || !record) return;
  NoteSourceAndTeletext(record);
  if (!PassesParentalLock(record, state)) return;

  if (state == 1 && !IsAnalogOrFm(record)) {
    // Choosing the running service again only refreshes the panel; the graph is not restarted.
    if (IsSameProgram(record, &m_currentProgram)) {
      ShowCurrentOnPanel();
      return;
    }
    m_bChannelChangeRunning = TRUE;
    if (!IsSecondPictureOn()) StopAndReturnToLive();
  }
  if (state == 4 && !IsAnalogOrFm(record)) {
    if (IsSameProgram(record, &m_currentProgram)) {
      ShowCurrentOnPanel();
      return;
    }
    const ProgramTuning& a = record->tuning;
    const ProgramTuning& b = m_currentProgram.tuning;
    // Equal frequency, symbol rate and polarisation mean the same transponder, so the recording
    // can continue. A difference in any of them needs a retune, which would end it, so the user is
    // asked.
    if (a.frequency != b.frequency || a.symbolRate != b.symbolRate || a.polarisation != b.polarisation) {
      if (AskQuestion("String93") != IDYES) {
        ShowCurrentOnPanel();
        return;
      }
      FinishRecording(-1);
      if (!IsSecondPictureOn()) StopAndReturnToLive();
    } else {
      // The same transponder: the recording goes on, and the device returns to it after the change.
      if (!IsSecondPictureOn()) StopDeviceGraph(0, -1);
      m_nChannelChangePhase = 4;
    }
    m_bChannelChangeRunning = TRUE;
  }
  if (record->kind == kSourceAnalog)
    AnalogSwitch(record);
  else if (record->kind == kSourceFM)
    FmSwitch(record);
  else
    DigitalSwitch(record);
}

void CMainFrame::DigitalSwitch(ProgramRecord* record) {
  m_bFmText = FALSE;
  const int slot = record->tuning.positionerSlot;
  const int type = m_pDeviceManager->GetDeviceType(-1);
  // Slots count from 1 while m_nSatDegree counts from 0, hence the slot - 1 below; the range test
  // keeps that index inside the table.
  if (slot >= 1 && slot <= kSatDegreeCount && m_bDiseqcPositioner && (type == 1 || type == 2 || type == 256)) {
    // The dish moves only when the slot differs from the last one. The signal monitor is off while
    // the command is sent. A move from 192 to 130 gives a distance of 62, which is handed to the
    // motor dialog.
    if (slot != m_nPositionerSlot) {
      DisableSignalMonitor();
      m_pDeviceManager->PositionerGotoPosition(slot, record->deviceIndex);
      EnableSignalMonitor();
      m_nPositionerDistance = std::abs(m_nSatDegree[slot - 1] - m_nLastSatDegree);
      m_nLastSatDegree = m_nSatDegree[slot - 1];
      m_nPositionerSlot = slot;
      if (m_nPositionerDistance > 0) RunDrivingMotorDialog(m_nPositionerDistance, record);
    }
    m_pDeviceManager->SetTuneRetry(TRUE);
  }
  // While a channel change runs every request is refused; the pending program keeps the
  // latest, and the channel-change timer tries it again.
  if (!m_bLastSwitchFailed && m_pDeviceManager->IsChannelChangeRunning()) {
    if (m_nBusyCount < 3) ++m_nBusyCount;
    ShowStatusText(LangText("String71"));
    StartFrameTimer(TIMER_CHANNEL_CHANGE, 1000);  // in its slot, or the retry would never play
    return;
  }
  m_nBusyCount = 0;
  m_bLastSwitchFailed = FALSE;
  const int version = GetWindowsVersionCode();
  if ((version == 8 || version == 9 || version == 10 || version == 20) && m_nMaxCpuPlayBack == 1)
    CPowerManager().SetProcessorPowerScheme(TRUE);
  m_nLastPlayKind = 1;
  SendCommandOsd(kPlayCommand);
  m_pDeviceManager->SetAudioOutputModeAll(m_nAc3PassThrough, TRUE);
  if (m_nDecoderType == 5) m_pDeviceManager->SetDecoderOptionAll(m_nUiUseHva);
  if (m_bMute) m_pDeviceManager->ControlAudio(1, 1, 0, -1);
  // Tested before the record is stored, so a missing sound device leaves m_currentProgram and
  // m_lastDigitalNumber's source list position for digital unchanged.
  if (!m_pDeviceManager->HasAudioOutput()) {
    ShowStatusText(NoSoundText());
    StopAndReturnToLive();
    return;
  }
  m_nLastDigitalNumber = record->number;
  // The receiver's change thread ends with WM_CHANNEL_CHANGED or WM_CHANNEL_STATUS, which set the
  // flag again; a start refused, or one that needed no change, ends here.
  m_bChannelReady = false;
  const BOOL ok = m_pDeviceManager->PlayProgram(AsGraph(record));
  if (!ok || !m_pDeviceManager->IsChannelChangeRunning()) m_bChannelReady = true;
  if (!ok) m_bChannelChangeRunning = FALSE;
  m_bAnalogReselect = TRUE;
  m_nCurrentSource = 1;
  SetVolume(m_nVolume, TRUE);
  if (m_pControlPanel) m_pControlPanel->ResetSliders();
  // The AV input's line is muted so that its sound is not heard over the digital service.
  MuteAvLine(TRUE);
  m_strProgramName = record->name;
  // Stored even when the start failed, so these records alone don't prove that the service plays;
  // m_bLastSwitchFailed marks the failure.
  m_currentProgram = *record;
  m_lastProgram = *record;
  if (ok) {
    FinishSwitchSettings(record->tv > 0);
    // A record without a TV part gets mode 2, one with it mode 1.
    SetPlayMode(record->tv < 1 ? 2 : 1, FALSE, -1);
    if (m_nMuteMinimize == 1 && GetSafeHwnd() && IsIconic()) m_pDeviceManager->ControlAudio(1, 1, 0, -1);
  } else {
    SetDeviceState(2, FALSE, -1);
    SetPlayMode(7, FALSE, -1);
    ShowStatusText(LangText("String72"));
    m_bLastSwitchFailed = TRUE;
  }
  if (m_pControlPanel) {
    m_strPanelText = record->name;
    ShowPanelProgram(record->number, m_strPanelText);
    SyncPanelSelection(record->number, "");
  }
}

void CMainFrame::AnalogSwitch(ProgramRecord* record) {
  const bool av = IsAvInput(record);
  m_bAnalogReselect = TRUE;
  m_nPlayAnaproPos = GetAnalogRowIndex(m_pAnalogList, record->number);
  const int device = m_pDeviceManager->PickDeviceForType(record->tunerInput, record->deviceIndex, av ? 998 : 4);
  // The analog device differs from the one in use, so the current one must reach idle first. If it
  // can't, for instance because the user keeps a recording, the switch ends here.
  if (device != m_pDeviceManager->GetCurrentDevice() && !IsSecondPictureOn() && !StopCurrentUntilIdle()) return;
  if (GetDeviceState(FALSE, device) == 4) {
    if (m_currentProgram.number == record->number) return;
    if (!EndRecordingForChange(device, true)) return;
  }
  SendCommandOsd(kPlayCommand);
  ShowPanelProgram(record->number, record->displayName);
  // AV input numbers are not remembered, so returning to analog TV later finds a real channel in
  // the list.
  if (!av) m_nLastAnalogNumber = record->number;

  int& standard = s_lastAnalogStandard[0];
  const bool lastWasAnalog = m_lastProgram.kind == kSourceAnalog;
  if (!lastWasAnalog && GetDeviceState(FALSE, device) != 2 && !IsSecondPictureOn()) {
    StopAndReturnToLive();
    WaitMs(100);
  }
  // This has to come before the quick-change test: a stop leaves the device idle, and that sends
  // the switch to the full start, where the new standard is set up.
  StopForStandardChange(record, device, 0);

  const int input = av ? (record->number == kSVideoNumber ? 3 : 2) : 1;
  // With an analog graph still live only the input, the tuner and the mixer lines change, which
  // saves rebuilding the graph.
  if (lastWasAnalog && GetDeviceState(FALSE, device) == 1) {  // quick change: the graph stays
    m_bAnalogReselect = FALSE;
    if (!av) {
      m_pDeviceManager->RouteTvAudio(1, m_nAvAudioSelect);
      m_pDeviceManager->TuneAnalogChannel(1, record->tuning.symbolRate, record->tuning.lnbType,
                                          record->tuning.frequency);
      m_pDeviceManager->ChangeAnalogChannel(*AsGraph(record), 1);
      MuteAvLine(TRUE);
      // The two mixer lines are set as opposites: a channel mutes the AV line and opens the
      // tuner's line, an AV input does the reverse. The AV line opens only when the program itself
      // is not muted.
      SelectAnalogLine(FALSE);
    } else {
      m_pDeviceManager->RouteTvAudio(0, m_nAvAudioSelect);
      SelectAndTuneAnalog(record);
      m_pDeviceManager->ChangeAnalogChannel(*AsGraph(record), 0);
      SelectAnalogLine(TRUE);
      if (!m_bMute) MuteAvLine(FALSE);
    }
  } else {  // full start
    SetWindowAspect(1);
    if ((m_dwDeviceTypeWord & 0x1E00) && m_nFmAudioSelect != kNoCard) SetFmLineMute(TRUE);
    if (!av) {
      m_pDeviceManager->RouteTvAudio(1, m_nAvAudioSelect);
      MuteAvLine(TRUE);
      SelectAnalogLine(FALSE);
      // This writes through the reference into s_lastAnalogStandard[0], which the next switch
      // compares.
      standard = SelectAndTuneAnalog(record);
    } else {
      m_pDeviceManager->RouteTvAudio(0, m_nAvAudioSelect);
      SelectAnalogLine(TRUE);
      if (!m_bMute) MuteAvLine(FALSE);
      SelectAvLine();
      standard = SelectAndTuneAnalog(record);
    }
    if (m_bMute) m_pDeviceManager->ControlAudio(1, 1, 0, -1);
    if (GetSafeHwnd() && IsZoomed() && m_nShowPanelFullScreen == 1 && m_pControlPanel)
      m_pControlPanel->ShowWindow(SW_SHOW);
    m_nCurrentSource = av ? (record->number == kSVideoNumber ? 3 : 4) : 2;
    // A minimised frame with the mute-on-minimise option starts silent, just as an active mute
    // does.
    const BOOL keepMuted = m_bMute || (m_nMuteMinimize == 1 && GetSafeHwnd() && IsIconic());
    // A failed start returns before the current and last program are replaced.
    if (!m_pDeviceManager->PlayAnalogProgram(*AsGraph(record), keepMuted)) {
      ShowStatusText(LangText("String74"));
      return;
    }
    // The input and tuner chosen before the start are set once more now that the graph plays, with
    // the standard just stored.
    if (m_bAnalogReselect) {
      m_pDeviceManager->SelectAnalogInput(input, 1, 1);
      m_pDeviceManager->TuneAnalogChannel(1, record->tuning.symbolRate, record->tuning.lnbType, standard);
      m_bAnalogReselect = FALSE;
    }
    if (av) m_pDeviceManager->RouteTvAudio(0, m_nAvAudioSelect);
  }

  SetDeviceState(1, FALSE, device);
  m_nLastPlayKind = 1;
  ShowOsdMessage(AnalogOsdText(record, device), 1);
  // Analog play goes on without a sound device and only shows the message, whereas digital and FM
  // switches stop at that point.
  if (!m_pDeviceManager->HasAudioOutput()) ShowOsdMessage(NoSoundText(), 0);
  m_strPanelText = record->name;
  ShowPanelProgram(record->number, record->displayName);
  SyncPanelSelection(record->number, "");
  m_strProgramName = record->name;
  m_nCurrentSource = av ? (record->number == kSVideoNumber ? 3 : 4) : 2;
  m_currentProgram = *record;
  m_lastProgram = *record;
  SetDeviceState(1, FALSE, device);
  SetPlayMode(1, FALSE, device);
  UpdatePanelButtons();
  ExchangeVideoAdjustment(1, nullptr);
  ExchangeVideoAdjustment(2, nullptr);
  FinishSwitchSettings(TRUE);
  m_bChannelChangeRunning = FALSE;
  // Reached only after the program, state and mode are stored, so the time shift starts from the
  // new channel.
  if (GetDeviceState(FALSE, device) == 1 && m_nAutoTimeShift == 1) AutoTimeShift();
  SetVolume(m_nVolume, TRUE);
  if (m_pControlPanel) m_pControlPanel->ResetSliders();
}

void CMainFrame::FmSwitch(ProgramRecord* record) {
  const int device = m_pDeviceManager->PickDeviceForType(record->tunerInput, record->deviceIndex, 10);
  if (!m_pDeviceManager->HasAudioOutput()) {
    m_bFmText = FALSE;
    m_bChannelChangeRunning = FALSE;
    ShowStatusText(NoSoundText());
    StopAndReturnToLive();
    return;
  }
  if (device != m_pDeviceManager->GetCurrentDevice() && !IsSecondPictureOn() && !StopCurrentUntilIdle()) return;
  // Coming from another source, the graph may need two stops, for example time shift to live and
  // live to idle. No change after the first means the stop was refused, and the station is not
  // started.
  if (m_currentProgram.kind != kSourceFM) {
    if (GetDeviceState(FALSE, device) == 4 && !EndRecordingForChange(device, true)) return;
    const int before = GetDeviceState(FALSE, -1);
    if (before != 2 && !IsSecondPictureOn()) {
      StopAndReturnToLive();
      if (GetDeviceState(FALSE, -1) == before) return;
      if (GetDeviceState(FALSE, -1) != 2) StopAndReturnToLive();
    }
  } else if (GetDeviceState(FALSE, device) != 2 && m_currentProgram.serviceKey1 == record->serviceKey1) {
    return;  // the station already plays
  }
  ShowPanelProgram(record->number, record->displayName);
  SelectFmPanelRow(record->number);
  m_pDeviceManager->SelectFmVideoInput(1, 1, 1);
  // For an FM station serviceKey1 is also the frequency, which is why equal keys above mean the
  // same station.
  m_uFmCurrentFrequency = static_cast<UINT>(record->serviceKey1);
  // The tuner and AV lines are muted and only the FM line follows m_bMute, so the radio is the one
  // source heard.
  SelectAnalogLine(TRUE);
  if (!m_bMute) MuteAvLine(TRUE);
  SetFmLineMute(m_bMute);
  m_bFmText = TRUE;
  UpdatePanelButtons();
  m_bAnalogReselect = TRUE;
  m_nCurrentSource = 5;
  const BOOL ok = m_pDeviceManager->PlayFmProgram(AsGraph(record));
  m_bFmText = ok;
  // A refused start leaves the current, last and last FM programs as they were.
  if (!ok) {
    ShowStatusText(LangText("String74"));
    return;
  }
  m_pDeviceManager->ControlAudio(8, m_bMute, 0, -1);
  SetWindowAspect(1);
  m_nLastPlayKind = 14;
  m_pDeviceManager->ControlAudio(8, m_bMute, 0, -1);
  m_currentProgram = *record;
  m_lastProgram = *record;
  // Kept apart from m_lastProgram so that NextSourceProgram can return to this station after other
  // sources have played.
  m_lastFmProgram = *record;
  SetDeviceState(1, FALSE, device);
  SetPlayMode(6, FALSE, device);
  ShowOsdMessage(record->displayName, 0);
  FinishSwitchSettings(FALSE);
}
