// The control panel's displays: digits, clocks, channel name, operating
// state, CAM indicator, signal bars and the two sliders.
#include "panels/ControlPanel.h"

#include "app/MainFrame.h"

void CControlPanel::SetChannelNumber(int) {}
void CControlPanel::SetClockTime(int, int, int) {}
void CControlPanel::SetTimeShiftTime(int, int, int) {}
int CControlPanel::SetChannelName(LPCSTR) { return 0; }
void CControlPanel::SetOperateState(int) {}
void CControlPanel::SetCamState(BOOL) {}
void CControlPanel::SetSignalLevels(int, int) {}
void CControlPanel::SetPlaybackPosition(int, int, int) {}
void CControlPanel::GetPlaybackRange(int*, int*) {}
void CControlPanel::ResetSliders() {}
