// Volume, mute and speakers, the audio track, and the sound-card lines of the
// analog, AV and FM inputs. One volume, speaker and mute state serves the whole
// program; every command applies it to the current device.
#include <iterator>

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "panels/ControlPanel.h"

namespace {
// ControlAudio operations.
constexpr int kAudioVolume = 0;        // value: left level low, right level high; data: 0 .. 25
// kAudioMute and kAudioTimeShiftMute take the new mute state as their value, while the speaker
// operations take a channel level or 0.
constexpr int kAudioMute = 1;
constexpr int kAudioLeftOn = 2;
constexpr int kAudioLeftOff = 3;
constexpr int kAudioBothLeft = 4;      // both speakers play the left channel
constexpr int kAudioRightOn = 5;
constexpr int kAudioRightOff = 6;
constexpr int kAudioBothRight = 7;     // both speakers play the right channel
constexpr int kAudioTimeShiftMute = 8;

constexpr int kMixerSourceMute = 4;    // SetMixerControl: mute (1) or sound (0) of a source line
constexpr int kMixerVolumeControl = 0x50030001;
constexpr int kNoLine = 100;           // "AVAudioSelect" / "AnaAudioInputType": no line chosen
constexpr int kMaxVolume = 25;

constexpr UINT kLeftSpeakerCommand = 32881;
constexpr UINT kRightSpeakerCommand = 32880;

// Speaker states and mute of a device's audio mode 0 .. 5.
struct AudioModeState {
  // 0 is normal, 1 is off, and 2 means this speaker plays the other side's channel.
  int left, right;
  BOOL muted;
};
// The index is the mode, and the table is the inverse of ApplySpeakerMode: a left speaker that is
// off is sent as mode 3, and entry 3 reads back as left 1, right 0. Change the two together.
constexpr AudioModeState kAudioModes[] = {
    {0, 0, FALSE}, {1, 1, TRUE}, {0, 1, FALSE}, {1, 0, FALSE}, {0, 2, FALSE}, {2, 0, FALSE},
};

CString Text(const char* key) { return GetLanguageText(g_strLanguageFile, key); }
bool IsAvInput(const ProgramRecord& p) { return p.number == kSVideoNumber || p.number == kCompositeNumber; }

// Mutes or sounds a source line of a mixer; the line is touched only when the mixer opens.
void SetLineMute(CDeviceManager* devices, HWND window, int mixer, int line, BOOL mute) {
  if (devices->OpenMixerForDevice(window, -1, -1, kMixerVolumeControl, mixer, -1))
    devices->SetMixerControl(kMixerSourceMute, mute ? 1 : 0, line, -1);
}
}  // namespace

// SetAudioSettings gets m_nVolume, not level, so the volume commands update m_nVolume before they
// call this. With keepMute set, a muted program stores the settings but sends no level to the
// device.
void CMainFrame::SetVolume(int level, BOOL keepMute) {
  level = level < 0 ? 0 : level > kMaxVolume ? kMaxVolume : level;
  const unsigned channel = static_cast<unsigned>(VolumeChannelLevel(level));
  // Copies the channel level into both 16-bit halves: 0x2710 becomes 0x27102710.
  unsigned packed = channel * 0x10001u;
  if (!keepMute) {
    if (m_bMute) {
      // OnMute also returns both speakers to normal, so the packed level needs no masking on this
      // path.
      OnMute();  // a new level sounds again
    } else {
      // A speaker that is off keeps level 0 in its half: with the left one off, 0x27102710 becomes
      // 0x27100000.
      if (m_nLeftSpeakerMode == 1) packed &= 0xFFFF0000u;
      if (m_nRightSpeakerMode == 1) packed &= 0x0000FFFFu;
    }
  }
  if (!m_pDeviceManager) return;
  const int stored = VolumeChannelLevel(m_nVolume);
  m_pDeviceManager->SetAudioSettings(m_nVolume, stored, stored);
  // m_bMute is read again here because OnMute above may just have cleared it.
  if (!m_bMute) m_pDeviceManager->ControlAudio(kAudioVolume, static_cast<int>(packed), level, -1);
}

void CMainFrame::OnVolumeIncrease() {
  // At 25 the level stays 25, but SetVolume still runs, so the command ends a mute even at the
  // top.
  m_nVolume = m_nVolume + 1 > kMaxVolume ? kMaxVolume : m_nVolume + 1;
  SetVolume(m_nVolume, FALSE);
  if (m_pControlPanel) m_pControlPanel->ResetSliders();
  ShowVolumeOsd(VolumeBarText(m_nVolume), 0);
}

void CMainFrame::OnVolumeDecrease() {
  m_nVolume = m_nVolume - 1 < 0 ? 0 : m_nVolume - 1;
  SetVolume(m_nVolume, FALSE);
  if (m_pControlPanel) m_pControlPanel->ResetSliders();
  ShowVolumeOsd(VolumeBarText(m_nVolume), 0);
}

// Toggles the mute. Without a device manager nothing changes, not even m_bMute.
void CMainFrame::OnMute() {
  CDeviceManager* devices = m_pDeviceManager;
  if (!devices) return;
  const BOOL wasMuted = m_bMute;
  // The indicator takes the state before the toggle, so this passes the old value while m_bMute is
  // still unchanged.
  UpdateMuteIndicator(wasMuted);
  const int mixer = m_nAvAudioInput == kNotChosen ? 0 : m_nAvAudioInput;
  // Muting silences both the AV line and the analog line, but sounding opens only the one that the
  // current program uses, so the other input stays quiet.
  if (m_nAnaAudioInputType != kNoLine) {
    if (wasMuted) {
      if (IsAvInput(m_currentProgram)) {
        if (m_nAvAudioSelect != kNoLine) SetLineMute(devices, m_hWnd, mixer, m_nAvAudioSelect, FALSE);
      } else {
        devices->SetMixerControl(kMixerSourceMute, 0, m_nAnaAudioInputType, -1);
      }
    } else {
      if (m_nAvAudioSelect != kNoLine) SetLineMute(devices, m_hWnd, mixer, m_nAvAudioSelect, TRUE);
      devices->SetMixerControl(kMixerSourceMute, 1, m_nAnaAudioInputType, -1);
    }
  }
  // Muted is stored as both speakers off. Leaving the mute makes both normal; a single speaker
  // that was off or swapped before the mute is not restored.
  m_nLeftSpeakerMode = m_nRightSpeakerMode = wasMuted ? 0 : 1;
  const int level = VolumeChannelLevel(m_nVolume);
  devices->ControlAudio(kAudioLeftOn, level, 0, -1);
  devices->ControlAudio(kAudioRightOn, level, 0, -1);
  // The FM line, the two device mutes and ApplySpeakerMode below all use the new state, so this
  // must come before them.
  m_bMute = !wasMuted;
  if (m_currentProgram.kind == kSourceFM && m_nFmAudioSelect != kNotChosen)
    SetLineMute(devices, m_hWnd, m_nFmAudioCardId, m_nFmAudioSelect, m_bMute);
  devices->ControlAudio(kAudioMute, m_bMute, 0, -1);
  devices->ControlAudio(kAudioTimeShiftMute, m_bMute, 0, -1);
  if (m_pControlPanel) m_pControlPanel->SetSpeakerButtonsState(m_bMute);
  ApplySpeakerMode(-1);
  UpdatePanelButtons();
}

// Both speaker commands: the speaker's state has stepped; the mute follows
// "both off" and the sound-card lines follow the mute.
void CMainFrame::AfterSpeakerStep(BOOL wasMuted) {
  // There is no null check because StepSpeaker, the caller, has already returned when the manager
  // is missing.
  CDeviceManager* devices = m_pDeviceManager;
  if (m_pControlPanel) {
    m_pControlPanel->UpdateLeftSpeakerButtons(TRUE);
    m_pControlPanel->UpdateRightSpeakerButtons(TRUE);
  }
  // With left at 1, stepping right from 0 to 1 mutes. Stepping right again makes it 2 and left 0,
  // which ends the mute.
  m_bMute = m_nLeftSpeakerMode == 1 && m_nRightSpeakerMode == 1;
  if (m_bMute != wasMuted) UpdateMuteIndicator(wasMuted);
  const int mixer = m_nAvAudioInput == kNotChosen ? 0 : m_nAvAudioInput;
  const bool fm = m_currentProgram.kind == kSourceFM && m_nFmAudioSelect != kNotChosen;
  if (m_bMute) {
    const int level = VolumeChannelLevel(m_nVolume);
    // Both channels are switched on again, including the one just turned off, and the mute
    // operation at the end follows them.
    devices->ControlAudio(kAudioLeftOn, level, 0, -1);
    devices->ControlAudio(kAudioRightOn, level, 0, -1);
    if (fm) SetLineMute(devices, m_hWnd, m_nFmAudioCardId, m_nFmAudioSelect, TRUE);
    if (m_nAvAudioSelect != kNoLine) SetLineMute(devices, m_hWnd, mixer, m_nAvAudioSelect, TRUE);
  } else if (IsAvInput(m_currentProgram) && m_nAvAudioSelect != kNoLine) {
    SetLineMute(devices, m_hWnd, mixer, m_nAvAudioSelect, FALSE);
  } else if (fm) {
    SetLineMute(devices, m_hWnd, m_nFmAudioCardId, m_nFmAudioSelect, FALSE);
  }
  devices->ControlAudio(kAudioMute, m_bMute, 0, -1);
}

void CMainFrame::OnLeftSpeaker() { StepSpeaker(true); }

void CMainFrame::OnRightSpeaker() { StepSpeaker(false); }

// One speaker steps normal -> off -> plays the other side's channel -> normal.
void CMainFrame::StepSpeaker(bool left) {
  CDeviceManager* devices = m_pDeviceManager;
  if (!devices) return;
  // References let one switch serve both sides, and writing to other changes the opposite
  // speaker's member directly.
  int& state = left ? m_nLeftSpeakerMode : m_nRightSpeakerMode;
  int& other = left ? m_nRightSpeakerMode : m_nLeftSpeakerMode;
  const int on = left ? kAudioLeftOn : kAudioRightOn;
  const BOOL wasMuted = m_bMute;
  const int level = VolumeChannelLevel(m_nVolume);
  switch (state) {
    case 0:
      devices->ControlAudio(left ? kAudioLeftOff : kAudioRightOff, 0, 0, -1);
      state = 1;
      break;
    case 1:
      devices->ControlAudio(on, level, 0, -1);
      devices->ControlAudio(left ? kAudioBothRight : kAudioBothLeft, level, 0, -1);
      state = 2;
      // Both speakers now play one channel, so the other side counts as normal. This also keeps
      // the two states from both being 2.
      other = 0;
      break;
    default:
      devices->ControlAudio(on, level, 0, -1);
      state = 0;
      break;
  }
  // This derives m_bMute from the new states, so it has to run before ApplySpeakerMode, which
  // tests the mute first.
  AfterSpeakerStep(wasMuted);
  // In its last step OnLeftRightSpeakerCtrl calls the left command while m_nSpeakerCtrlStep is
  // still 2, which selects "Normal" here.
  if (state == 1) ShowOsdMessage(Text(left ? "String16" : "String17"), 0);
  else if (state == 2) ShowOsdMessage(left ? "RR" : "LL", 0);
  else if (left && m_nSpeakerCtrlStep == 2) ShowOsdMessage("Normal", 0);
  else SendCommandOsd(left ? kLeftSpeakerCommand : kRightSpeakerCommand);
  ApplySpeakerMode(-1);
  UpdatePanelButtons();
}

// From both normal, the right speaker goes 0, 1, 2; then right returns to 0 and left goes 0, 1, 2;
// then left returns to 0. The step counter is separate from the speaker states, so single speaker
// commands used in between shift the result.
void CMainFrame::OnLeftRightSpeakerCtrl() {
  switch (m_nSpeakerCtrlStep) {
    case 0:  // right off, then both play the left channel
      OnRightSpeaker();
      OnRightSpeaker();
      m_nSpeakerCtrlStep = 1;
      break;
    case 1:  // right back, then left off and both play the right channel
      OnRightSpeaker();
      OnLeftSpeaker();
      OnLeftSpeaker();
      m_nSpeakerCtrlStep = 2;
      break;
    default:  // left back: normal
      OnLeftSpeaker();
      m_nSpeakerCtrlStep = 0;
      break;
  }
}

// The order of the tests matters: a mute has both speakers at 1 and would otherwise be taken for
// mode 3, and an off speaker wins over one that plays the other side.
void CMainFrame::ApplySpeakerMode(int device) {
  if (!m_pDeviceManager) return;
  int mode = 0;
  if (m_bMute) mode = 1;
  else if (m_nLeftSpeakerMode == 1) mode = 3;
  else if (m_nRightSpeakerMode == 1) mode = 2;
  else if (m_nLeftSpeakerMode == 2) mode = 5;
  else if (m_nRightSpeakerMode == 2) mode = 4;
  m_pDeviceManager->SetAudioMode(mode, device);
}

// Works the opposite way to ApplySpeakerMode: the program's volume goes to the device, but
// speakers and mute are taken from the device's mode.
void CMainFrame::SyncAudioState() {
  CDeviceManager* devices = m_pDeviceManager;
  if (!devices) return;
  const int level = VolumeChannelLevel(m_nVolume);
  devices->SetAudioSettings(m_nVolume, level, level);
  m_nLeftSpeakerMode = m_nRightSpeakerMode = 0;
  if (m_pControlPanel) {
    m_pControlPanel->UpdateLeftSpeakerButtons(TRUE);
    m_pControlPanel->UpdateRightSpeakerButtons(TRUE);
  }
  const int mode = devices->GetAudioMode(-1);
  // A mode outside 0 .. 5 leaves both speakers normal and m_bMute as it was.
  if (mode >= 0 && mode < static_cast<int>(std::size(kAudioModes))) {
    m_nLeftSpeakerMode = kAudioModes[mode].left;
    m_nRightSpeakerMode = kAudioModes[mode].right;
    m_bMute = kAudioModes[mode].muted;
  }
  if (m_pControlPanel) {
    m_pControlPanel->UpdateLeftSpeakerButtons(TRUE);
    m_pControlPanel->UpdateRightSpeakerButtons(TRUE);
  }
  // The indicator expects the state before a toggle, so the inverse makes it show the present
  // m_bMute.
  UpdateMuteIndicator(!m_bMute);
}

void CMainFrame::RestoreAnalogLine(int device) {
  if (!m_bAnalogLineMuted || !m_pDeviceManager) return;
  // The flag is cleared before the other tests, so a line that must stay muted now is not retried
  // here; OnMute can sound it later.
  m_bAnalogLineMuted = FALSE;
  if (m_nAvAudioInput == kNotChosen || m_bMute || m_nAvAudioSelect == kNoLine) return;
  if (m_pDeviceManager->OpenMixerForDevice(m_hWnd, -1, -1, kMixerVolumeControl, m_nAvAudioInput, device))
    m_pDeviceManager->SetMixerControl(kMixerSourceMute, 0, m_nAvAudioSelect, device);
}
