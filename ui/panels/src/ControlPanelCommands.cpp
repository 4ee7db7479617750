// The control panel's own messages: slider positions and the held FM step
// buttons. Every button's command goes on to the frame unhandled.
#include "app/MainFrame.h"
#include "panels/ControlPanel.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"

// Skin controls report to the panel through these messages, and the handlers turn them into calls
// on the frame. OnCamState is the receiving end of the post made by SetCamState. OnCmdMsg adds a
// second route to the frame for framework command ids.
BEGIN_MESSAGE_MAP(CControlPanel, CSkinDialog)
  ON_MESSAGE(WM_SKINSLIDER_POS, &CControlPanel::OnSliderPos)
  ON_MESSAGE(WM_SKINBUTTON_DOWN, &CControlPanel::OnButtonDown)
  ON_MESSAGE(WM_SKINBUTTON_UP, &CControlPanel::OnButtonUp)
  ON_MESSAGE(WM_CONTROLPANEL_CAM, &CControlPanel::OnCamState)
END_MESSAGE_MAP()

namespace {
constexpr int kFmStepBackward = 33146, kFmStepForward = 33148;
}

BOOL CControlPanel::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CSkinDialog::OnCmdMsg(id, code, extra, info)) return TRUE;
  // The range covers 57664 (0xE140) and 57665, the About and Exit elements.
  const bool frameworkId = id >= 0xE000 && id <= 0xEFFF;
  return frameworkId && (code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI) && m_frame &&
         m_frame->OnCmdMsg(id, code, extra, info);
}

LRESULT CControlPanel::OnSliderPos(WPARAM wParam, LPARAM lParam) {
  CSLDWND* slider = skin::SkinControlFrom<CSLDWND>(wParam);
  if (!GetSkinGroup() || !m_frame || !slider) return 1;
  // The low word carries the position, the high word is nonzero on release.
  const int position = LOWORD(lParam);
  switch (slider->GetCommandId()) {
    case 32792:  // volume: every position while dragging
      m_frame->SetVolume(position, FALSE);
      m_frame->SetVolumeLevel(position);
      break;
    case 32793:  // playback: seek once, on release
      if (HIWORD(lParam)) m_frame->SeekToPercent(position);
      break;
    default:
      break;
  }
  // Takes the keyboard focus back to the panel after each slider message, including those from
  // other sliders.
  SetFocus();
  return 1;
}

LRESULT CControlPanel::OnButtonDown(WPARAM, LPARAM lParam) {
  if (!m_frame) return 0;
  const int id = LOWORD(lParam);
  if (id == kFmStepBackward) m_frame->StartFmStepHold(5);
  if (id == kFmStepForward) m_frame->StartFmStepHold(4);
  return 0;
}

LRESULT CControlPanel::OnButtonUp(WPARAM, LPARAM lParam) {
  if (!m_frame) return 0;
  const int id = LOWORD(lParam);
  // Either button's release ends the hold, whichever direction started it.
  if (id == kFmStepBackward || id == kFmStepForward) m_frame->StopFmStepHold();
  return 0;
}
