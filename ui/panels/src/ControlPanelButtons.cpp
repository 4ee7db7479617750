// Which control-panel elements are enabled, shown and toggled for the
// frame's device state, play mode and flags.
#include <string>

#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "mfc/app.h"
#include "panels/ControlPanel.h"
#include "skin/SkinButton.h"
#include "win32/resource.h"

namespace {

// UpdateButtonStates takes one reading of the frame, its device manager and the current program,
// then walks the skin group and applies one rule per command id. An element without a rule of its
// own goes to UpdateEnable with the picture mode code. The speaker functions instead look up
// single elements by id and show or toggle them. Nothing is remembered in the panel, so the
// elements stay as they were until one of these functions runs again.
constexpr DWORD kFmInputs = 0x1E00;             // capability bits of FM inputs
constexpr DWORD kAnalogAvOrFmInputs = 0x1FE00;  // analog, AV or FM inputs

bool In(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (v == s) return true;
  return false;
}

// An id that is not found gives an empty string, so callers need no failure branch.
CString StringTableText(UINT id) {
  std::string text;
  if (!win32::FindResourceString(AfxGetInstanceHandle(), id, &text)) return CString();
  return CString(text.c_str());
}

}  // namespace

void CControlPanel::Enable(CSkinObject* element, bool enable) { element->Enable(enable ? TRUE : FALSE); }

// Only an element with a button window can be toggled; for others the call does nothing.
void CControlPanel::Toggle(CSkinObject* element, bool toggled) {
  if (CSkinButton* button = element->GetButtonWindow()) button->SetToggle(toggled ? TRUE : FALSE);
}

void CControlPanel::UpdateButtonStates() {
  CSkinGroup* group = GetSkinGroup();
  CDeviceManager* devices = m_frame ? m_frame->GetDeviceManager() : nullptr;
  // m_frame stays null until OnSkinApplied has run, so an early call ends here and leaves the
  // elements untouched.
  if (!group || !devices || group->GetObjectCount() == 0) return;
  CMainFrame& f = *m_frame;
  const ProgramRecord& program = *f.GetCurrentProgram();
  // D, P, K, N and S are read once before the loop, so every element is judged against the same
  // state.
  const int D = f.GetDeviceState(FALSE, -1);
  const int P = f.GetPlayMode(FALSE, -1);
  const int K = program.kind;
  const int N = program.number;
  const int S = devices->GetPictureModeCode(D, K == kSourceAnalog ? 4 : 1);
  const bool analogBusy = K == kSourceAnalog && devices->GetFlags() > 0;  // analog recording or time shift
  const bool fmInputs = (f.m_dwCapabilityBits & kFmInputs) != 0;
  // True for each play mode outside 1 to 4, so mode 5 passes and mode 3 does not.
  const bool fmRule = !In(P, {1, 2, 3, 4});
  CToolTipCtrl* tooltip = GetToolTip();
  const bool hasTooltip = tooltip && tooltip->GetSafeHwnd();

  for (const auto& owned : group->GetObjectList()) {
    CSkinObject* o = owned.get();
    switch (o->GetCommandId()) {
      case 32771: o->UpdateEnable(S); break;  // Play
      case 32773: case 32870: case 32871:     // Stop, Channel_Up, Channel_Down
        // The order matters: mode 5 enables these even while a multi capture runs; in other modes
        // the capture disables them.
        if (P == 5) Enable(o, true);
        else if (f.m_bMultiCaptureRunning) Enable(o, false);
        else o->UpdateEnable(S);
        break;
      // SetOperateState draws state 3 as pause and 10 and 11 as FF and FB; in those the button is
      // off even when P is 3 or 4.
      case 32772: Enable(o, (P == 3 || P == 4) && !In(D, {3, 10, 11})); break;  // Pause
      case 32778:                                                            // Record
        // Device state 4 is exempt from the analog block, so the button stays enabled there; mode
        // 5 still disables it.
        if (P == 5 || (analogBusy && D != 4)) Enable(o, false);
        else if (D == 4) Enable(o, true);
        else o->UpdateEnable(S);
        break;
      case 32872: case 32873:  // Fast_Forward, Fast_Backward
        // All three conditions must hold: state 7 with mode 3 can pass, state 7 with mode 4
        // cannot. Each decoder answer other than 1 is accepted.
        Enable(o, In(D, {5, 7, 8, 9, 10, 11}) && !In(P, {2, 4, 5, 6}) && devices->IsH264Decoder(-1) != 1);
        break;
      case 32874:  // TimeShifting
        // Unlike Record, an analog recording or time shift blocks this button in device state 1
        // only.
        if (P == 5 || P == 6 || (analogBusy && D == 1)) Enable(o, false);
        else o->UpdateEnable(S);
        break;
      case 32875: break;  // Preview
      case 32876:         // Capture
        if (In(P, {2, 4, 5, 6})) Enable(o, false);
        else o->UpdateEnable(S);
        break;
      case 32877: Enable(o, D == 2 || (K != kSourceAnalog && K != kSourceFM)); break;  // EPG
      case 33114: Enable(o, D == 1); break;                                            // AdvEPG
      case 32878:                                                                      // Teletext
        // The two AV input numbers are excluded only for the analog kind; another kind with the
        // same number still passes.
        Enable(o, f.GetTeletextEnabled() == 1 && devices->GetPlaybackRate() == 0 && P != 6 && (D == 1 || D == 4) &&
                      !(K == kSourceAnalog && (N == kSVideoNumber || N == kCompositeNumber)) && K != kSourceOpenCable);
        break;
      case 57665: case 32879: case 32902: case 32783:  // Power_Off / Exit, Minimize, Restore, Properties
        // The tooltip belongs to Restore, whichever of the four ids is being handled, so it is
        // looked up instead of using o.
        if (CSkinObject* restore = group->FindObjectById(32902); restore && hasTooltip) {
          CWnd* w = restore->GetWindow();
          CString text = f.LoadCommandText(32902);
          if (w && w->GetSafeHwnd())
            tooltip->UpdateTipText(f.IsZoomed() ? CMainFrame::GetTooltipPart(text) : CMainFrame::GetLabelPart(text), w);
        }
        Enable(o, true);
        break;
      case 57664: Enable(o, true); break;              // About
      case 32793: Enable(o, D == 5 || D == 7); break;  // PlaybackTime
      case 32880: case 32881: {                        // Right_Volume, Left_Volume
        const int mode = o->GetCommandId() == 32880 ? f.m_nRightSpeakerMode : f.m_nLeftSpeakerMode;
        // Mode 1 matches neither test and leaves the visibility as it was.
        if (mode == 0) o->Show(TRUE);
        if (mode == 2) o->Show(FALSE);
        break;
      }
      // Shown exactly when mode 2 hides element 32880, so the two swap places.
      case 33120: o->Show(f.m_nRightSpeakerMode == 2); break;  // RightL_Volume
      case 33119: o->Show(f.m_nLeftSpeakerMode == 2); break;   // LeftR_Volume
      case 32892:                                              // Mute
        Toggle(o, f.m_bMute);
        o->UpdateEnable(S);
        break;
      case 32899: Enable(o, !f.m_bCaptureFolderRequest); break;                         // Hyper_Capture
      case 32900: Enable(o, f.m_bMultiCaptureAllowed); break;                           // Multi_Capture
      case 32901: Enable(o, (f.m_dwCapabilityBits & kAnalogAvOrFmInputs) != 0); break;  // Qua_Str
      case 32903:                                                                       // Vedio_Effect_Cab
        // The first test wins over the rest. In state 1 with videoPid 0 the last branch also
        // yields off, because 1 is not among its states.
        if (f.m_nUiUseHva && K <= 3) Enable(o, false);
        else if (In(D, {1, 4, 6, 7, 8, 9}) && program.videoPid != 0) Enable(o, true);
        else Enable(o, In(D, {5, 10, 11}) && f.m_bPlayedFileIsTv);
        break;
      case 33121: {  // Language_Section
        bool on = false;
        if (D == 1 && P != 6)
          on = (program.audioPids[0] != 0 && program.audioPids[1] != 0) ||
               (K == kSourceAnalog && devices->GetTvAudioModes(-1) > 1 && N < kSVideoNumber);
        Enable(o, on && P != 5);
        break;
      }
      case 33117: {  // SubTitle
        const int rate = devices->GetPlaybackRate();
        bool d = false;
        // With rate 0 a subtitle must be available; a nonzero rate is enough by itself.
        if (In(D, {1, 4, 6, 7}) && !(f.m_nSubtitleAvailable < 1 && rate == 0)) d = K != kSourceAnalog && P != 6;
        // State 5 ignores program kind and play mode: rate 0 with one subtitle available gives on.
        if (D == 5 && (rate != 0 || f.m_nSubtitleAvailable > 0)) d = true;
        Enable(o, d && devices->GetMainDeviceIndex() == f.m_nCurrentDevice);
        break;
      }
      case 33118: Enable(o, f.m_suspendPolicy != 1); break;                           // Hibernate
      case 33130: Enable(o, fmInputs && !f.m_bFmActive && f.m_pFmList); break;         // FM
      // Each scan button is blocked by its own direction's flag only, so during a backward scan
      // the forward button can stay enabled.
      case 33145: Enable(o, fmInputs && !f.m_bFmAutoScanBackward && fmRule); break;  // FMAutoScanBackward
      case 33146: case 33148: Enable(o, fmInputs && fmRule); break;                  // FM steps
      case 33147:                                                                    // FMSet
        // Stricter than the steps: the current program must be FM and neither scan may be running.
        Enable(o, fmInputs && !f.m_bFmAutoScanForward && !f.m_bFmAutoScanBackward && K == kSourceFM && fmRule);
        break;
      case 33149: Enable(o, fmInputs && !f.m_bFmAutoScanForward && fmRule); break;  // FMAutoScanForward
      case 33254: {                                                                 // PIP
        Enable(o, devices->GetLastDeviceIndex() >= 1);
        CWnd* w = o->GetWindow();
        if (!hasTooltip || !w || !w->GetSafeHwnd()) break;
        // A mode outside 0 to 2 keeps the previous tooltip text.
        if (f.m_nPipMode == 0) tooltip->UpdateTipText("PIP", w);
        if (f.m_nPipMode == 1) tooltip->UpdateTipText("POP", w);
        if (f.m_nPipMode == 2) tooltip->UpdateTipText(CMainFrame::GetTooltipPart(StringTableText(32788)), w);
        break;
      }
      case 33255: Enable(o, f.m_bPipOn || f.m_bPopOn); break;  // POP
      default: o->UpdateEnable(S); break;
    }
  }
}

// In mode 2 the two elements exclude each other: on shows the second and hides the first. Modes 1
// and 0 ignore on and leave the second element alone, so a second element shown earlier is not
// hidden here. A missing element is skipped.
void CControlPanel::ApplySpeakerMode(int mode, int firstId, int secondId, BOOL on) {
  CSkinGroup* group = GetSkinGroup();
  if (!group || !m_frame) return;
  CSkinObject* first = group->FindObjectById(firstId);
  CSkinObject* second = group->FindObjectById(secondId);
  switch (mode) {
    case 2:
      if (first) first->Show(!on);
      if (second) second->Show(on);
      break;
    case 1:
      if (first) first->SetToggle(TRUE);
      break;
    case 0:
      if (first) {
        first->Show(TRUE);
        first->SetToggle(FALSE);
      }
      break;
    default:
      break;
  }
}

void CControlPanel::UpdateRightSpeakerButtons(BOOL on) {
  if (m_frame) ApplySpeakerMode(m_frame->m_nRightSpeakerMode, 32880, 33120, on);
}

void CControlPanel::UpdateLeftSpeakerButtons(BOOL on) {
  if (m_frame) ApplySpeakerMode(m_frame->m_nLeftSpeakerMode, 32881, 33119, on);
}

// Sets both speakers alike without looking at their modes; off hides the elements as well as
// releasing them.
void CControlPanel::SetSpeakerButtonsState(BOOL on) {
  CSkinGroup* group = GetSkinGroup();
  if (!group) return;
  for (int id : {32881, 32880})
    if (CSkinObject* element = group->FindObjectById(id)) {
      element->Show(on);
      element->SetToggle(on);
    }
}
