// Messages of the channel change, the file playback and the play list, the
// time-shift pushes and the disc recorder.
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"

void CMainFrame::PlayNextListFile() {
  // pending A4
}
