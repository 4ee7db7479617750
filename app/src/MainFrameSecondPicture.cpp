// The second picture's start: while picture-in-picture or picture-outside-
// picture is on, a record plays on the receiver the device manager picks for
// it, beside the main picture; the frame's current program changes only when
// that receiver is the current device.
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "panels/ControlPanel.h"

namespace {

constexpr UINT kPlayCommand = 32771;

// The cast hands on the same memory without converting it, so ProgramRecord and GraphProgram must
// keep matching layouts.
GraphProgram* AsGraph(ProgramRecord* record) { return reinterpret_cast<GraphProgram*>(record); }

// AV inputs come through the analog branch and are told from channels by their two reserved
// numbers alone.
bool IsAvInput(const ProgramRecord* record) {
  return record->number == kSVideoNumber || record->number == kCompositeNumber;
}

}  // namespace

// Returns true when the device is free for a new graph. State 2 needs no stop, and GetDeviceState
// also answers 2 without a device manager, so the unchecked pointer below is never reached as
// null. A state that StopDevice leaves unchanged counts as a refused stop: the result is false,
// the graphs stay up and the callers give up the switch.
bool CMainFrame::StopPickedDevice(int device) {
  const int before = GetDeviceState(FALSE, device);
  if (before == 2) return true;
  StopDevice(device);
  if (GetDeviceState(FALSE, device) == before) return false;
  StopDeviceGraph(0, device);
  StopDeviceGraph(1, device);
  m_pDeviceManager->StopFmDevice(FALSE, device);
  return true;
}

// The record's kind selects one of three paths: digital records go straight to PlayProgram, while
// FM and analog records first pick a device, free it and then start it.
void CMainFrame::PlayChannelInWindow(ProgramRecord* record) {
  if (!record) return;
  if (!m_pDeviceManager) return;
  m_pDeviceManager->SetCropEnabledAll(m_nMarkVideo == 1);
  NoteSourceAndTeletext(record);
  // A refusal returns here, before a device is picked, stopped or tuned.
  if (!PassesParentalLock(record, GetDeviceState(FALSE, -1))) return;
  // Read once, before a device is picked. The later comparisons with it decide whether audio
  // lines, panel and current program follow the record.
  const int current = m_pDeviceManager->GetCurrentDevice();

  // No device is picked here and m_currentProgram is left alone; the switch flags are reset before
  // PlayProgram runs.
  if (record->kind != kSourceAnalog && record->kind != kSourceFM) {
    m_bFmText = FALSE;
    m_bLastSwitchFailed = FALSE;
    m_nBusyCount = 0;
    FinishSwitchSettings(TRUE);
    SendCommandOsd(kPlayCommand);
    m_nCurrentSource = 1;
    m_pDeviceManager->PlayProgram(AsGraph(record));
    return;
  }

  if (record->kind == kSourceFM) {
    const int device = m_pDeviceManager->PickDeviceForType(record->tunerInput, record->deviceIndex, 10);
    if (!m_pDeviceManager->HasAudioOutput()) {
      m_bFmText = FALSE;
      m_bChannelChangeRunning = FALSE;
      MessageBox(NoSoundText(), "", MB_OK);
      StopAndReturnToLive();
      return;
    }
    // A recording on the picked device has to be ended first, and if that fails the station is not
    // started. With FM already current, the same serviceKey1 on a device not in state 2 means
    // nothing to do; in state 2 the station is started again.
    if (m_currentProgram.kind != kSourceFM && GetDeviceState(FALSE, device) == 4) {
      if (!EndRecordingForChange(device, false)) return;
    } else if (m_currentProgram.kind == kSourceFM && GetDeviceState(FALSE, device) != 2 &&
               m_currentProgram.serviceKey1 == record->serviceKey1) {
      return;  // the station already plays
    }
    if (!StopPickedDevice(device)) return;
    m_pDeviceManager->SelectFmVideoInput(1, 1, 1);
    // For FM records serviceKey1 holds the frequency, which is why it also served above to
    // recognise the station.
    m_uFmCurrentFrequency = static_cast<UINT>(record->serviceKey1);
    if (device == current) {
      SelectAnalogLine(TRUE);
      if (!m_bMute) MuteAvLine(TRUE);
      SetFmLineMute(m_bMute);
    }
    m_bFmText = TRUE;
    m_nCurrentSource = 5;
    m_bAnalogReselect = TRUE;
    // A station that does not start is not taken for the current program.
    if (!m_pDeviceManager->PlayFmProgram(AsGraph(record))) {
      m_bFmText = FALSE;
      ShowStatusText(LangText("String74"));
      return;
    }
    m_pDeviceManager->ControlAudio(8, m_bMute, 0, -1);
    m_nLastPlayKind = 14;
    if (device == current) {
      m_pDeviceManager->ControlAudio(8, m_bMute, 0, -1);
      // The record is in place before SetDeviceState and SetPlayMode, since both refresh the panel
      // buttons themselves.
      m_currentProgram = *record;
      m_lastProgram = *record;
      m_lastFmProgram = *record;
      SetDeviceState(1, FALSE, -1);
      SetPlayMode(6, FALSE, -1);
      UpdatePanelButtons();
      ShowPanelProgram(m_currentProgram.number, m_currentProgram.displayName);
      if (record != &m_pendingProgram) m_pendingProgram = *record;
      SetWindowAspect(1);
    }
    ShowOsdMessage(record->displayName, 0);
    return;
  }

  // An analog channel or AV input.
  const bool av = IsAvInput(record);
  m_nPlayAnaproPos = GetAnalogRowIndex(m_pAnalogList, record->number);
  SendCommandOsd(kPlayCommand);
  // AV inputs leave this number alone, so it keeps naming a real channel.
  if (!av) m_nLastAnalogNumber = record->number;
  // A reference into the static array, so the standard assigned below outlasts this call.
  int& standard = s_lastAnalogStandard[1];
  const int device = m_pDeviceManager->PickDeviceForType(record->tunerInput, record->deviceIndex, av ? 998 : 4);
  bool quick = false;
  if (device >= 0) {
    if (m_pDeviceManager->GetDeviceClass(device) == 1 && m_pDeviceManager->GetDeviceState(device) != 2)
      StopDevice(device);
    // Read after the possible stop above, so a device that has just gone to state 2 no longer
    // raises the question.
    const int state = GetDeviceState(FALSE, device);
    if ((state == 6 || state == 7) && AskQuestion("String70") != IDYES) return;
    StopForStandardChange(record, device, 1);
    // Decided last, because StopForStandardChange may have stopped the device. Only a class 2
    // device still in state 1 keeps its running graph and is merely retuned; otherwise the graph
    // is stopped and started anew.
    quick = GetDeviceState(FALSE, device) == 1 && m_pDeviceManager->GetDeviceClass(device) == 2;
  }
  const bool isCurrent = device == current;
  if (quick) {
    if (!av) {
      m_nCurrentSource = 2;
      m_pDeviceManager->TuneAnalogChannel(1, record->tuning.symbolRate, record->tuning.lnbType,
                                          record->tuning.frequency);
      m_pDeviceManager->ChangeAnalogChannel(*AsGraph(record), 1);
      if (isCurrent) {
        MuteAvLine(TRUE);
        SelectAnalogLine(FALSE);
      }
      m_pDeviceManager->RouteTvAudio(1, m_nAvAudioSelect);
    } else {
      // An S-Video record gives source 3 and a composite one 4; channels use 2 on both paths.
      m_nCurrentSource = record->number == kSVideoNumber ? 3 : 4;
      SelectAndTuneAnalog(record);
      m_pDeviceManager->ChangeAnalogChannel(*AsGraph(record), 1);
      if (isCurrent) {
        SelectAnalogLine(TRUE);
        // The AV line is opened only while the user's mute is off.
        if (!m_bMute) MuteAvLine(FALSE);
      }
      m_pDeviceManager->RouteTvAudio(0, m_nAvAudioSelect);
    }
  } else {
    if (!StopPickedDevice(device)) return;
    if (isCurrent) {
      SetWindowAspect(1);
      if ((m_dwDeviceTypeWord & 0x1E00) && m_nFmAudioSelect != 999) SetFmLineMute(TRUE);
    }
    if (!av) {
      if (isCurrent) {
        MuteAvLine(TRUE);
        SelectAnalogLine(FALSE);
      }
      standard = SelectAndTuneAnalog(record);
    } else {
      if (isCurrent) {
        if (!m_bMute) MuteAvLine(FALSE);
        SelectAvLine();
      }
      standard = SelectAndTuneAnalog(record);
    }
    if (m_bMute && isCurrent) m_pDeviceManager->ControlAudio(1, 1, 0, -1);
    m_nCurrentSource = av ? (record->number == kSVideoNumber ? 3 : 4) : 2;
    // On failure the method leaves before the current program, last program and panel are changed,
    // so they still describe the previous one.
    if (!m_pDeviceManager->PlayAnalogProgram(*AsGraph(record), FALSE)) {
      ShowStatusText(LangText("String74"));
      return;
    }
    // Tuned a second time now that the graph has started, with the standard that
    // SelectAndTuneAnalog returned.
    m_pDeviceManager->TuneAnalogChannel(1, record->tuning.symbolRate, record->tuning.lnbType, standard);
    m_bAnalogReselect = FALSE;
    m_pDeviceManager->RouteTvAudio(av ? 0 : 1, m_nAvAudioSelect);
    LayoutTunerWindows(TRUE);
  }

  m_nLastPlayKind = 1;
  ShowOsdMessage(AnalogOsdText(record, device), 1);
  m_strProgramName = record->name;
  const int analogDevice = m_pDeviceManager->GetAnalogDeviceIndex();
  // The test uses the device manager's own analog device, asked for after the start, rather than
  // the index picked earlier.
  if (analogDevice == current) {
    m_currentProgram = *record;
    m_lastProgram = *record;
    SetDeviceState(1, FALSE, -1);
    SetPlayMode(1, FALSE, -1);
    UpdatePanelButtons();
    ShowPanelProgram(m_currentProgram.number, m_currentProgram.name);
    if (record != &m_pendingProgram) m_pendingProgram = *record;
  }
  if (m_nAutoTimeShift == 1 && CanStartTimeShift(analogDevice)) {
    // AutoTimeShift takes no device argument, so the analog device is made current first; the
    // second picture's receiver can thus become the current device here.
    if (analogDevice != current) OnCurrentDeviceChanged(analogDevice, 0);
    AutoTimeShift();
  }
  // Reached only when the analog start succeeded, whereas the digital path finishes these settings
  // before it plays.
  FinishSwitchSettings(TRUE);
}
