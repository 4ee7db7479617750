// Source switching and the channel number lookup.
#include "app/MainFrame.h"

ProgramRecord* CMainFrame::FindTypedProgram(int, int) {
  // pending A3
  return nullptr;
}
