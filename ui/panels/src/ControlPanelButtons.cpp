// Which control-panel elements are enabled, shown and toggled for the
// frame's device state, play mode and flags.
#include "panels/ControlPanel.h"

#include "app/MainFrame.h"

void CControlPanel::UpdateButtonStates() {}
void CControlPanel::UpdateRightSpeakerButtons(BOOL) {}
void CControlPanel::UpdateLeftSpeakerButtons(BOOL) {}
void CControlPanel::SetSpeakerButtonsState(BOOL) {}
