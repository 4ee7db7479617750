// Channel switching: what the main picture plays, and the second picture's start.
#include "app/MainFrame.h"

void CMainFrame::PlayChannel(ProgramRecord*) {
  // pending A3
}

void CMainFrame::PlayChannelInWindow(ProgramRecord*) {
  // pending A3
}
