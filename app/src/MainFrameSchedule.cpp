// The one-second main tick (panel clocks, video aspect, scheduled recordings)
// and the walk of the schedule list.
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"

bool CMainFrame::RunMainTick() {
  // pending A4
  return true;
}

CScheduleItem* CMainFrame::FindDueScheduleEntry(CTime) {
  // pending A4
  return nullptr;
}

void CMainFrame::StartScheduledRecording(ProgramRecord*) {
  // pending A4
}

void CMainFrame::SizeVideoToAspect(int, int) {
  // pending A4
}
