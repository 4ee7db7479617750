// Volume, mute and speakers, and the sound-card lines of the analog, AV and FM inputs.
#include "app/MainFrame.h"

void CMainFrame::SetVolume(int, BOOL) {
  // pending A3
}

void CMainFrame::RestoreAnalogLine(int) {
  // pending A3
}

void CMainFrame::ApplySpeakerMode(int) {
  // pending A3
}

void CMainFrame::SyncAudioState() {
  // pending A3
}

void CMainFrame::UpdateMuteIndicator(BOOL) {
  // pending A3
}
