// The control panel's own messages: slider positions and the held FM step buttons.
#include "panels/ControlPanel.h"

#include "app/MainFrame.h"
#include "skin/SkinMessages.h"

BEGIN_MESSAGE_MAP(CControlPanel, CSkinDialog)
  ON_MESSAGE(WM_SKINSLIDER_POS, &CControlPanel::OnSliderPos)
  ON_MESSAGE(WM_SKINBUTTON_DOWN, &CControlPanel::OnButtonDown)
  ON_MESSAGE(WM_SKINBUTTON_UP, &CControlPanel::OnButtonUp)
  ON_MESSAGE(WM_CONTROLPANEL_CAM, &CControlPanel::OnCamState)
END_MESSAGE_MAP()

LRESULT CControlPanel::OnSliderPos(WPARAM, LPARAM) { return 1; }
LRESULT CControlPanel::OnButtonDown(WPARAM, LPARAM) { return 0; }
LRESULT CControlPanel::OnButtonUp(WPARAM, LPARAM) { return 0; }
LRESULT CControlPanel::OnCamState(WPARAM, LPARAM) { return 0; }
