// The "Language" command: the next TV sound mode of an analog channel, the
// next audio stream of a digital one.
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "drivers/sdk_source.h"
#include "mfc/cmdtarget.h"

namespace {
constexpr int kLiveState = 1;
constexpr int kAudioMute = 1;

const char* TvAudioModeText(int mode) {
  switch (mode) {
    case 1: return "Audio: MONO";
    case 2: return "Audio: STEREO";
    case 16: return "Audio: SAP-A";
    case 32: return "Audio: SAP-B";
    case 64: return "Audio: SAP-C";
    default: return "";
  }
}

// Moves the stream PIDs one place on: the second becomes the first, the first
// the last. Empty slots stay where they are, so a gap never becomes the first PID.
bool RotateAudioPids(int32_t (&pids)[5]) {
  int used[5];
  int n = 0;
  for (int i = 0; i < 5; ++i)
    if (pids[i] != 0) used[n++] = i;
  if (n < 2) return false;
  const int32_t first = pids[used[0]];
  for (int k = 0; k + 1 < n; ++k) pids[used[k]] = pids[used[k + 1]];
  pids[used[n - 1]] = first;
  return true;
}
}  // namespace

void CMainFrame::OnLanguage() {
  CDeviceManager* devices = m_pDeviceManager;
  if (!devices || GetDeviceState(FALSE, -1) != kLiveState) return;
  ProgramRecord& program = m_currentProgram;
  if (program.number == 0 && program.kind == 0) return;  // nothing has played yet

  if (program.kind == kSourceAnalog) {
    const int mode = devices->GetBestTvAudioMode(program.audioPids[0], -1);
    program.audioPids[0] = mode;
    for (ProgramNode* node = m_pAnalogList; node; node = node->pNext)
      if (node->number == program.number) {
        node->audioPids[0] = mode;
        MarkListChanged(kListAnalog);
        break;
      }
    ShowOsdMessage(TvAudioModeText(mode), 0);
    return;
  }

  if (!RotateAudioPids(program.audioPids)) return;
  const int pid = program.audioPids[0];
  devices->SetAudioChannelMode(pid, m_nAc3PassThrough != 0 ? 1 : 0);
  devices->ControlAudio(kAudioMute, m_bMute, 0, -1);
  drivers::sdk::AudioInfo info{};
  const bool ac3 = SUCCEEDED(devices->GetAudioInfo(reinterpret_cast<BYTE*>(&info), -1)) &&
                   info.audioType == drivers::sdk::kAudioAc3;
  CString text;
  text.Format(ac3 ? "APID : %d(AC3)" : "APID : %d", pid);
  ShowOsdMessage(text, 0);
  LayoutTunerWindows(TRUE);
}

void CMainFrame::OnUpdateLanguage(CCmdUI* cmdUI) {
  const ProgramRecord& program = m_currentProgram;
  const int mode = GetPlayMode(FALSE, -1);
  bool on = false;
  if (m_pDeviceManager && GetDeviceState(FALSE, -1) == kLiveState && mode != 5 && mode != 6)
    on = (program.audioPids[0] != 0 && program.audioPids[1] != 0) ||
         (program.kind == kSourceAnalog && program.number < kSVideoNumber && m_pDeviceManager->GetTvAudioModes(-1) > 1);
  cmdUI->Enable(on);
}
