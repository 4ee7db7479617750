// The frame's small workers: the popup closer, the scheduled-recording
// starter and the subtitle callback, the activation message that starts the
// popup closer, and the join of the status monitor at close. Workers read only the frame's window and its atomic
// flags; what touches the device manager runs on the user-interface thread.
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "win32/clock.h"
#include "win32/debug.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace {

constexpr char kSubtitleEventName[] = "SUBTILE_RENDER_EVENT_CALLBACK";
constexpr DWORD kChannelReadyPollMs = 100;

}  // namespace

UINT CMainFrame::ClosePopupsThreadProc(LPVOID param) {
  auto* frame = static_cast<CMainFrame*>(param);
  if (!frame) return 0;
  const HWND window = frame->m_hWnd;
  while (!frame->m_workers.Stopping()) {
    // The window itself when it owns no popup; nothing once it is gone.
    if (!::GetLastActivePopup(window)) return 0;
    if (::PostMessage(window, WM_CLOSE_POPUPS, 0, 0)) return 1;
  }
  return 0;
}

UINT CMainFrame::ScheduledRecordThreadProc(LPVOID param) {
  auto* frame = static_cast<CMainFrame*>(param);
  if (!frame) return 0;
  const int device = frame->m_nScheduledRecordDevice.load();
  const ULONGLONG deadline = GetTickCount64() + kScheduledChannelWaitMs;
  while (!frame->m_bChannelReady.load()) {
    if (GetTickCount64() >= deadline) {
      OutputDebugStringA("Scheduled recording not started: the channel change did not end\n");
      // The interface thread tells the user; the occurrence is not recorded.
      ::SendMessage(frame->m_hWnd, WM_SCHEDULED_RECORD_READY, static_cast<WPARAM>(device), 1);
      return 0;
    }
    if (frame->m_workers.WaitForStop(kChannelReadyPollMs)) return 0;
  }
  if (frame->m_workers.Stopping()) return 0;
  ::SendMessage(frame->m_hWnd, WM_SCHEDULED_RECORD_READY, static_cast<WPARAM>(device), 0);
  return 1;
}

BOOL CMainFrame::StartScheduledRecordThread(int device) {
  m_nScheduledRecordDevice = device;
  return m_workers.Start(&ScheduledRecordThreadProc, this) ? TRUE : FALSE;
}

LRESULT CMainFrame::OnScheduledRecordReady(WPARAM wParam, LPARAM lParam) {
  if (m_bExitInProgress || m_workers.Stopping()) return 0;
  m_bScheduledStartPending = false;
  const int device = static_cast<int>(wParam);
  // Only a device that is live again after its channel change starts recording.
  if (lParam != 0 || GetDeviceState(FALSE, device) != 1) {
    NoteScheduledStartFailed(device);
    return 0;
  }
  OnCurrentDeviceChanged(device, 0);  // the WM_CURRENT_DEVICE_CHANGED work, on this thread already
  BeginRecording();
  return 0;
}

LRESULT CMainFrame::OnRegisteredActivate(WPARAM wParam, LPARAM) {
  if (wParam == 1) m_workers.Start(&ClosePopupsThreadProc, this);
  return 0;
}

void CMainFrame::SubtitleEventCallback(const BYTE*, int) {
  // All five events share the name: signalling it by name needs no frame,
  // and after close, when the events are gone, signals nothing.
  if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, kSubtitleEventName)) {
    SetEvent(event);
    CloseHandle(event);
  }
}

LRESULT CMainFrame::OnJoinWorker(WPARAM, LPARAM) {
  // A monitor that does not end in time is not killed: it still reads the
  // frame, so the destructor waits for it.
  if (!JoinMonitorThread(kWorkerJoinMs)) OutputDebugStringA("Status monitor still running at close\n");
  return 0;
}

bool CMainFrame::JoinMonitorThread(DWORD timeoutMs) {
  if (m_hMonitorThread) {
    s_monitorRun = 0;
    m_bMonitorJoining = TRUE;  // a poll the monitor is sending now is answered without acting
    if (m_hMonitorWake) SetEvent(m_hMonitorWake);
    // The monitor sends its polls to this thread: they are handled while it is awaited.
    if (!JoinHandlingSentMessages(m_hMonitorThread, timeoutMs)) return false;
    CloseHandle(m_hMonitorThread);
    m_hMonitorThread = nullptr;
  }
  if (m_hMonitorWake) {
    CloseHandle(m_hMonitorWake);
    m_hMonitorWake = nullptr;
  }
  return true;
}
