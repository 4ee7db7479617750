// The Record and Recording commands and the record dialogs they run.
#include "app/MainFrame.h"

void CMainFrame::RunRecordStatusDialog(int) {
  // pending A5
}
