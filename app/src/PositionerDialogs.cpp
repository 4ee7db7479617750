// The positioner's "Driving Motor" and "Lock Fail" dialogs.
#include "app/PositionerDialogs.h"

#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "win32/handle.h"
#include "win32/input.h"
#include "win32/sync.h"

namespace {

// The worker's posts to the dialog.
constexpr UINT WM_MOTOR_TUNE_DUE = WM_APP + 1;
constexpr UINT WM_MOTOR_TUNE_OUTCOME = WM_APP + 2;
constexpr UINT WM_MOTOR_NO_TUNE = WM_APP + 3;

constexpr DWORD kTuneAfterMs = 2000, kOutcomeAfterMs = 1000;
constexpr UINT kTickMs = 1000;
constexpr int kLockedElapsed = 1000;  // past any count: the next tick closes

}  // namespace

CDrivingMotorDlg::CDrivingMotorDlg(CWnd* parent, int distance) : CDialog(IDD, parent), m_nDistance(distance) {}

// The worker waits on both events, so it has to be joined before their handles are closed.
CDrivingMotorDlg::~CDrivingMotorDlg() {
  StopWorker();
  if (m_stopEvent) CloseHandle(m_stopEvent);
  if (m_tunedEvent) CloseHandle(m_tunedEvent);
}

BOOL CDrivingMotorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  m_deviceManager = m_frame ? m_frame->GetDeviceManager() : nullptr;
  ShowSeconds((TravelMs() + 5000) / 1000);
  // The end timer is a backstop: it is due 10 seconds after the count-down, which runs for the
  // travel time plus 5 seconds, should have closed the dialog.
  m_endTimer = SetTimer(kEndTimer, static_cast<UINT>(TravelMs() + 15000), nullptr);
  m_countTimer = SetTimer(kCountTimer, kTickMs, nullptr);
  StopWorker();  // a dialog run again starts afresh
  m_elapsed = m_tuneResult = 0;
  // Both events are manual-reset: once set, the stop event ends whichever wait the worker is in
  // and is still set when OnTuneDue looks at it. They are reset by hand below, after the old
  // worker is joined.
  if (!m_stopEvent) m_stopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!m_tunedEvent) m_tunedEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(m_stopEvent);
  ResetEvent(m_tunedEvent);
  const bool tune = m_program && m_deviceManager;
  m_worker = std::thread([this, dialog = m_hWnd, tune] { RunWorker(dialog, tune); });
  return TRUE;
}

// Runs on the worker thread and only keeps time: it posts the tune after 2 seconds, waits until
// OnTuneDue has finished it, and posts the outcome a second later. The tuning itself happens on
// the dialog's thread. Posting instead of sending matters, because StopWorker blocks the dialog's
// thread in join and a sent message would then never be answered.
void CDrivingMotorDlg::RunWorker(HWND dialog, bool tune) {
  const HANDLE stop = m_stopEvent;
  if (WaitForSingleObject(stop, kTuneAfterMs) != WAIT_TIMEOUT) return;
  if (!tune) {
    ::PostMessage(dialog, WM_MOTOR_NO_TUNE, 0, 0);
    return;
  }
  ::PostMessage(dialog, WM_MOTOR_TUNE_DUE, 0, 0);
  const HANDLE waits[] = {stop, m_tunedEvent};
  // Index 1 is m_tunedEvent. When both events are set the lower index is reported, so a stop wins
  // over a finished tune.
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
  if (WaitForSingleObject(stop, kOutcomeAfterMs) != WAIT_TIMEOUT) return;
  ::PostMessage(dialog, WM_MOTOR_TUNE_OUTCOME, 0, 0);
}

// After the join the thread is no longer joinable, so Close, OnClose, OnDestroy and the destructor
// can each call this in turn.
void CDrivingMotorDlg::StopWorker() {
  if (!m_worker.joinable()) return;
  SetEvent(m_stopEvent);
  m_worker.join();
}

LRESULT CDrivingMotorDlg::OnTuneDue(WPARAM, LPARAM) {
  if (WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0) return 0;  // closing: no tune any more
  if (m_program && m_deviceManager)
    m_tuneResult = m_deviceManager->TuneProgram(reinterpret_cast<CDeviceManager::Program*>(m_program), -1);
  // Set even when the tune gave 0, since the worker waits for this without a time limit.
  SetEvent(m_tunedEvent);
  return 0;
}

// A non-zero result lets the next count tick close the dialog; with 0 the lock timer starts to
// look for a signal every second.
LRESULT CDrivingMotorDlg::OnTuneOutcome(WPARAM, LPARAM) {
  if (m_tuneResult)
    m_elapsed = kLockedElapsed;
  else
    m_lockTimer = SetTimer(kLockTimer, kTickMs, nullptr);
  return 0;
}

LRESULT CDrivingMotorDlg::OnNoTune(WPARAM, LPARAM) {
  m_lockTimer = SetTimer(kLockTimer, kTickMs, nullptr);
  return 0;
}

void CDrivingMotorDlg::ShowSeconds(int seconds) {
  CString text;
  text.Format("%d ", seconds);
  SetDlgItemText(kNumberId, text);
}

void CDrivingMotorDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kEndTimer:
      Close();
      return;
    case kCountTimer:
      // With a travel time of 3000 ms the limit is 8000: the ticks with m_elapsed 0 to 7 show 8
      // down to 1, and the ninth tick closes.
      if (static_cast<long long>(m_elapsed) * 1000 < TravelMs() + 5000) {
        ShowSeconds((TravelMs() - m_elapsed * 1000 + 5000) / 1000);
        ++m_elapsed;
      } else {
        Close();
        return;
      }
      break;
    case kLockTimer:
      // A locked signal closes the dialog before the count-down is over.
      if (m_program && m_frame && m_frame->m_bSignalLocked) {
        Close();
        return;
      }
      break;
    default:
      break;
  }
  CDialog::OnTimer(id);
}

void CDrivingMotorDlg::KillTimers() {
  if (!m_hWnd) return;
  KillTimer(kEndTimer);
  KillTimer(kCountTimer);
  KillTimer(kLockTimer);
  m_endTimer = m_countTimer = m_lockTimer = 0;
}

void CDrivingMotorDlg::Close() {
  KillTimers();
  StopWorker();
  PostMessage(WM_SYSCOMMAND, SC_CLOSE);
  EndDialog(0);
}

void CDrivingMotorDlg::OnClose() {
  KillTimers();
  StopWorker();
  CDialog::OnClose();
}

void CDrivingMotorDlg::OnDestroy() {
  KillTimers();
  StopWorker();
  CDialog::OnDestroy();
}

BOOL CDrivingMotorDlg::PreTranslateMessage(MSG* msg) {
  // Esc and Enter neither close the count-down nor get lost: the frame gets them.
  const bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  if (key && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
    if (CWnd* parent = GetParent()) parent->PreTranslateMessage(msg);
    // TRUE marks the key as handled, which keeps the dialog's default handling from turning Esc
    // into IDCANCEL and Enter into IDOK.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BEGIN_MESSAGE_MAP(CDrivingMotorDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_MOTOR_TUNE_DUE, &CDrivingMotorDlg::OnTuneDue)
  ON_MESSAGE(WM_MOTOR_TUNE_OUTCOME, &CDrivingMotorDlg::OnTuneOutcome)
  ON_MESSAGE(WM_MOTOR_NO_TUNE, &CDrivingMotorDlg::OnNoTune)
END_MESSAGE_MAP()

CLockFailDlg::CLockFailDlg(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CLockFailDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_frame = AfxGetMainWnd();
  return TRUE;
}

// Both choices close through the system menu, so DoModal answers IDCANCEL and the caller reads the choice.
void CLockFailDlg::OnRetry() {
  // Set before the close is posted, so the choice is in place when DoModal returns.
  m_choice = 0;
  PostMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void CLockFailDlg::OnGotoZeroRetry() {
  m_choice = 1;
  PostMessage(WM_SYSCOMMAND, SC_CLOSE);
}

BEGIN_MESSAGE_MAP(CLockFailDlg, CDialog)
  ON_BN_CLICKED(kRetryId, &CLockFailDlg::OnRetry)
  ON_BN_CLICKED(kGotoZeroRetryId, &CLockFailDlg::OnGotoZeroRetry)
END_MESSAGE_MAP()
