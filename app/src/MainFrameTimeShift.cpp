// Time shift and trick play: pause live TV into the time-shift ring, fast
// forward and backward.
#include "app/MainFrame.h"

void CMainFrame::OnTimeShifting() {
  // pending A5
}
