// The positioner panel.
#include "satellite/Diseqc12Panel.h"

#include <cstdlib>
#include <utility>

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "mfc/ddx.h"

namespace {

// Drives a motorised dish and scans the satellite chosen by one of five radio buttons. A held
// drive button steps the motor once at once, then a one-shot timer starts a worker thread that
// repeats the step until release, capture loss or destruction. The user-interface thread changes
// the held button only while no worker runs, so StopMotor has to come before such a change. Drive
// and goto commands mark the dish as moved, and the next Scan stores its place for the chosen
// satellite before opening the scan menu. The frame holds the lasting settings and the dish angle
// that travel distances are measured from.
CString FrameText(const CString& text) { return text.GetLength() > kMotorTextMax ? text.Left(kMotorTextMax) : text; }

}  // namespace

// Each row gives one satellite's controls in LnbSectionIds order. The last value is 0 because the
// single Scan button serves whichever satellite is chosen, through OnScan.
CDiseqc12Panel::CDiseqc12Panel(CWnd* page)
    : CSatellitePanel(IDD, 4, page,
                      {{1042, 1090, 1424, 1425, 1464, 0},
                       {1051, 1096, 1402, 1404, 1465, 0},
                       {1044, 1092, 1406, 1408, 1466, 0},
                       {1056, 1098, 1410, 1412, 1467, 0},
                       {1063, 1102, 1414, 1416, 1468, 0}},
                      {2334, 2333, 2336, 2335}) {}

// The worker uses this object, and destroying a std::thread that is still joinable ends the
// program, so it is joined here even if OnDestroy never ran.
CDiseqc12Panel::~CDiseqc12Panel() { StopMotor(); }

// The family counts sections from 1.
LnbSectionValues CDiseqc12Panel::GetSectionValues(int section) const {
  // Callers here pass the 0-based radio choice: satellite 0 becomes section 1, satellite 4 becomes
  // section 5.
  return CSatellitePanel::GetSectionValues(section + 1);
}

void CDiseqc12Panel::CopyToFrame(CMainFrame* frame) {
  CSatellitePanel::CopyToFrame(frame);
  // Read from the radio buttons themselves, since m_nSelected follows them only after a data
  // exchange.
  if (frame) frame->m_nMotorRadioPos = SelectedSatellite();
}

// The stored place is where the frame counts the dish now: the last Goto Sat's
// angle value, 0 after Goto Zero; a drive press leaves it where it was.
void CDiseqc12Panel::StorePositionIfMoved() {
  // The flag is cleared below, so a second Scan without a move in between does not store the
  // position again.
  if (!m_bMoved || !m_frame) return;
  const int selected = SelectedSatellite();
  m_frame->m_nSatDegree[selected] = m_frame->m_nLastSatDegree;
  // Stored positions count from 1: the first radio button, index 0, uses position 1.
  if (CDeviceManager* devices = Devices()) devices->PositionerStorePosition(selected + 1, PositionerDevice());
  m_bMoved = FALSE;
}

// Null for another id, or while the button has not been created.
CPressButton* CDiseqc12Panel::GetDriveButton(int id) const {
  return id == kMotorDriveEastId ? m_driveEast.get() : id == kMotorDriveWestId ? m_driveWest.get() : nullptr;
}

SatelliteLnbSetting& CDiseqc12Panel::SectionSetting(CMainFrame* frame, int index) { return frame->m_satMotor[index]; }

void CDiseqc12Panel::DoDataExchange(CDataExchange* pDX) {
  CSatellitePanel::DoDataExchange(pDX);
  DDX_Radio(pDX, kMotorSatelliteRadioIds[0], m_nSelected);
  // DDX_Radio yields -1 when no button is checked. The first satellite then stands in, which keeps
  // m_nSelected usable as an index everywhere else.
  if (m_nSelected < 0 || m_nSelected >= GetSectionCount()) m_nSelected = 0;
  DDX_Text(pDX, kMotorLongitudeId, m_strLongitude);
  DDX_Text(pDX, kMotorLatitudeId, m_strLatitude);
  DDX_Text(pDX, kMotorDegreeId, m_strDegree);
  DDX_Text(pDX, kMotorElevationId, m_strElevation);
}

BOOL CDiseqc12Panel::OnInitDialog() {
  // Filling the edits raises change notifications. Without the flag, OnSiteChange would report
  // them to the page as the user's edits.
  m_bQuiet = true;
  const BOOL base = CSatellitePanel::OnInitDialog();
  m_bQuiet = false;
  CDeviceManager* devices = Devices();
  // Devices() is also null without a frame, so the code below can use m_frame unchecked.
  if (!base || !devices) return FALSE;
  devices->SetTunerPower(1);
  devices->SetLnbPower(1);
  ReplaceDriveButtons();

  // A stored choice outside the five satellites takes the first.
  const int stored = m_frame->m_nMotorRadioPos;
  m_nSelected = stored >= 0 && stored < GetSectionCount() ? stored : 0;
  // The scan slot counts from 1: a stored choice of 2 gives slot 3, while a stored 7 falls back to
  // index 0 and slot 1.
  m_frame->m_nScanPositionerSlot = m_nSelected + 1;

  m_strLongitude = m_frame->m_strMotorLongitude;
  m_strLatitude = m_frame->m_strMotorLatitude;
  m_strDegree = m_frame->m_strMotorDegree;
  m_strElevation = m_frame->m_strMotorElevation;
  for (int id : {kMotorLongitudeId, kMotorLatitudeId})
    SendDlgItemMessage(id, EM_LIMITTEXT, static_cast<WPARAM>(kMotorTextMax), 0);

  m_nLimitBits = m_frame->m_nMotorLimit;
  EnableLimitButtons(m_nLimitBits);
  EnableMotorButtons();
  // Writes the members loaded above into the controls, without reporting a change.
  ExchangeQuietly(FALSE);
  return TRUE;
}

// Swaps the template's plain buttons for CPressButton, which reports press and release separately;
// an ordinary button only reports the finished click.
void CDiseqc12Panel::ReplaceDriveButtons() {
  for (auto [button, id] : {std::pair{&m_driveEast, kMotorDriveEastId}, std::pair{&m_driveWest, kMotorDriveWestId}}) {
    CWnd* original = GetDlgItem(id);
    if (!original) continue;
    CRect rect;
    original->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, but a child window is created in its parent's.
    ScreenToClient(&rect);
    CString text;
    original->GetWindowText(text);
    original->ShowWindow(SW_HIDE);
    auto made = std::make_unique<CPressButton>();
    if (!made->Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, rect, this, id)) continue;
    made->SetFont(GetFont());
    made->SetId(id);
    // The template's place in the z-order and the tab order.
    made->SetWindowPos(original, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    *button = std::move(made);
  }
}

// Bit 1 stands for a set east limit, bit 2 for a west one. All three buttons are enabled first,
// then those without a use are disabled: with bits 1, Set East is off while Set West and Cancel
// stay on.
void CDiseqc12Panel::EnableLimitButtons(int bits) {
  for (int id : {kMotorCancelLimitId, kMotorSetEastLimitId, kMotorSetWestLimitId})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(TRUE);
  if (bits == 0)
    if (CWnd* w = GetDlgItem(kMotorCancelLimitId)) w->EnableWindow(FALSE);
  if (bits & 1)
    if (CWnd* w = GetDlgItem(kMotorSetEastLimitId)) w->EnableWindow(FALSE);
  if (bits & 2)
    if (CWnd* w = GetDlgItem(kMotorSetWestLimitId)) w->EnableWindow(FALSE);
}

// Every motor command wants the receiver idle (state 2).
void CDiseqc12Panel::EnableMotorButtons() {
  const BOOL idle = m_frame && m_frame->GetDeviceState(FALSE, -1) == 2;
  for (int id : {kMotorGotoSatId, kMotorGotoZeroId, kMotorSetEastLimitId, kMotorSetWestLimitId, kMotorCancelLimitId})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(idle);
  // Reached through the members rather than GetDlgItem, because the hidden template buttons still
  // carry the same ids.
  for (CPressButton* b : {m_driveEast.get(), m_driveWest.get()})
    if (b) b->EnableWindow(idle);
}

void CDiseqc12Panel::OnSatelliteSelect() {
  const int before = m_nSelected;
  ExchangeQuietly(TRUE);
  // Clicking the button that is already chosen changes nothing and is not reported.
  if (m_nSelected != before) NotifyPageChanged();
}

void CDiseqc12Panel::OnSiteChange() {
  if (!m_bQuiet) NotifyPageChanged();
}

// ---- Press and hold.

LRESULT CDiseqc12Panel::OnMotorButtonDown(WPARAM, LPARAM id) {
  CDeviceManager* devices = Devices();
  const int held = LOWORD(id);
  if (!devices || (held != kMotorDriveEastId && held != kMotorDriveWestId)) return 0;
  m_frame->DisableSignalMonitor();
  // One press steps at a time: a press whose release never came ends here.
  StopMotor();
  if (m_uStartTimer) KillTimer(m_uStartTimer);
  m_uStartTimer = 0;
  // Set after StopMotor has joined the old worker, which reads this value without the lock.
  m_nHeldId = held;
  if (held == kMotorDriveEastId)
    devices->PositionerDriveEast(1, PositionerDevice());
  else
    devices->PositionerDriveWest(1, PositionerDevice());
  // The step above has already gone out, so a press shorter than this delay moves the dish by
  // exactly one step.
  m_uStartTimer = SetTimer(kMotorStartTimerId, kMotorStartDelayMs, nullptr);
  NotifyPageChanged();
  return 0;
}

void CDiseqc12Panel::OnTimer(UINT_PTR id) {
  if (m_uStartTimer && id == m_uStartTimer) {
    // Windows timers repeat; killing it makes this a single delay.
    KillTimer(m_uStartTimer);
    m_uStartTimer = 0;
    CDeviceManager* devices = Devices();
    if (devices && m_nHeldId != 0) {
      // Assigning to a std::thread that is still joinable ends the program, so any earlier worker
      // is joined first. The run flag must then be true before the thread starts, or its loop
      // would end at once.
      StopMotor();
      m_bRun = true;
      m_motor = std::thread(&CDiseqc12Panel::MotorThread, this, devices);
    }
  }
  CDialog::OnTimer(id);
}

// A step at once, then one every kMotorStepMs until the run flag drops; the
// wait between steps ends early when it does.
void CDiseqc12Panel::MotorThread(CDeviceManager* devices) {
  std::unique_lock<std::mutex> lock(m_motorLock);
  while (m_bRun) {
    // The device call runs without the lock, so StopMotor can drop the flag meanwhile. Its join
    // then waits for at most the step in progress.
    lock.unlock();
    if (m_nHeldId == kMotorDriveEastId)
      devices->PositionerDriveEast(1, -1);
    else if (m_nHeldId == kMotorDriveWestId)
      devices->PositionerDriveWest(1, -1);
    lock.lock();
    // The condition is tested under the lock, so a stop just before the wait is noticed instead of
    // costing a full interval.
    m_motorWake.WaitFor(lock, kMotorStepMs, [this] { return !m_bRun; });
  }
}

// Returns only when no worker runs, and may be called when there is none. The lock is released
// before the join because the worker needs it to leave its wait.
void CDiseqc12Panel::StopMotor() {
  {
    std::lock_guard<std::mutex> lock(m_motorLock);
    m_bRun = false;
  }
  m_motorWake.NotifyAll();
  if (m_motor.joinable()) m_motor.join();
}

// The halt is sent once the worker has ended, so it is the press's last command.
LRESULT CDiseqc12Panel::OnMotorButtonUp(WPARAM, LPARAM id) {
  if (!m_frame) return 0;
  const int released = LOWORD(id);
  if (released != kMotorDriveEastId && released != kMotorDriveWestId) return 0;
  StopMotor();
  if (m_uStartTimer) KillTimer(m_uStartTimer);
  m_uStartTimer = 0;
  m_nHeldId = 0;
  if (CDeviceManager* devices = Devices()) devices->PositionerHalt(PositionerDevice());
  // A drive press has no known angle, so only the moved mark is set and m_nLastSatDegree stays.
  Moved();
  m_frame->EnableSignalMonitor();
  NotifyPageChanged();
  return 0;
}

// No release comes to a panel that goes while a drive button is held: the
// stepping ends here, with the halt after it.
void CDiseqc12Panel::OnDestroy() {
  // Read before it is cleared below: the halt is sent only if a press was in progress.
  const bool held = m_nHeldId != 0;
  StopMotor();
  if (m_uStartTimer) KillTimer(m_uStartTimer);
  m_uStartTimer = 0;
  m_nHeldId = 0;
  if (held)
    if (CDeviceManager* devices = Devices()) devices->PositionerHalt(PositionerDevice());
  CSatellitePanel::OnDestroy();
}

// ---- Limits.

void CDiseqc12Panel::SetLimit(int bit) {
  CDeviceManager* devices = Devices();
  if (!devices) return;
  m_frame->DisableSignalMonitor();
  m_nLimitBits |= bit;
  m_frame->m_nMotorLimit = m_nLimitBits;
  EnableLimitButtons(m_nLimitBits);
  const int device = PositionerDevice();
  if (bit == 1)
    devices->PositionerSetEastLimit(device);
  else
    devices->PositionerSetWestLimit(device);
  // Once both limits are set (1 | 2 = 3), the zero position is stored as well.
  if (m_nLimitBits == 3) devices->PositionerStoreZero(device);
  m_frame->EnableSignalMonitor();
  NotifyPageChanged();
}

void CDiseqc12Panel::OnSetEastLimit() { SetLimit(1); }
void CDiseqc12Panel::OnSetWestLimit() { SetLimit(2); }

void CDiseqc12Panel::OnCancelLimit() {
  if (!m_frame) return;
  m_frame->DisableSignalMonitor();
  m_nLimitBits = 0;
  m_frame->m_nMotorLimit = 0;
  EnableLimitButtons(0);
  if (CDeviceManager* devices = Devices()) devices->PositionerDisableLimits(PositionerDevice());
  m_frame->EnableSignalMonitor();
  NotifyPageChanged();
}

// ---- Goto Zero and Goto Sat.

void CDiseqc12Panel::OnGotoZero() {
  CDeviceManager* devices = Devices();
  if (!devices) return;
  m_frame->DisableSignalMonitor();
  devices->PositionerGotoReference(PositionerDevice());
  // Taken before the angle is reset: from -122 the way back to zero is 122.
  const int travel = std::abs(m_frame->m_nLastSatDegree);
  m_frame->m_nLastSatDegree = 0;
  Travel(travel);
  Moved();
  m_frame->EnableSignalMonitor();
  NotifyPageChanged();
}

void CDiseqc12Panel::OnGotoSat() {
  CDeviceManager* devices = Devices();
  if (!devices) return;
  m_frame->DisableSignalMonitor();
  ExchangeQuietly(TRUE);

  // "<name>  (0192)": the four characters after the first "(", in tenths of a degree.
  const CString entry = GetSectionValues(m_nSelected).satellite;
  CString position = entry.Mid(entry.Find('(') + 1, 4);
  CMainFrame::TrimSpaces(position);
  const double satellite = std::atof(position);
  const double longitude = std::atof(m_strLongitude);
  const double latitude = std::atof(m_strLatitude);
  double angle = 0.0, elevation = 0.0;

  // The entry holds tenths and the edit whole degrees: "0130" reads as 130 and matches a longitude
  // of 13. Angle and elevation then stay 0.0 and are shown so below.
  if (longitude * 10 == satellite) {
    OnGotoZero();  // due south: the reference position
  } else {
    const int sent =
        devices->PositionerGotoAngle(satellite, longitude, latitude, &angle, &elevation, PositionerDevice());
    ShowMotorTexts(angle, elevation);
    // On failure the dish counts as unmoved and the last angle is kept, so the next travel is
    // still measured from the old place.
    if (!sent) {
      MessageBox(GetLanguageText(g_strLanguageFile, "String9"));
    } else {
      Moved();
      // An angle of 12.34 gives 124.4, kept as 124; -12.34 gives -122.4, kept as -122. Going from
      // one to the other is a travel of 246.
      const int value = static_cast<int>(angle * 10 + 1);  // toward zero
      const int travel = std::abs(value - m_frame->m_nLastSatDegree);
      m_frame->m_nLastSatDegree = value;
      Travel(travel);
    }
  }

  m_frame->m_uMotorCurPos = static_cast<UINT>(m_nSelected);
  ShowMotorTexts(angle, elevation);
  // Copied after the texts are refreshed and before SaveSettings, so the saved settings match what
  // the panel shows.
  m_frame->m_strMotorLongitude = FrameText(m_strLongitude);
  m_frame->m_strMotorLatitude = FrameText(m_strLatitude);
  m_frame->m_strMotorDegree = FrameText(m_strDegree);
  m_frame->m_strMotorElevation = FrameText(m_strElevation);
  m_frame->EnableSignalMonitor();
  NotifyPageChanged();
  m_frame->SaveSettings();
}

// The dish has left any stored position.
void CDiseqc12Panel::Moved() {
  m_bMoved = TRUE;
  m_frame->m_nPositionerSlot = 0;
}

// The frame keeps the travel; the count-down runs for one.
void CDiseqc12Panel::Travel(int distance) {
  m_frame->m_nPositionerDistance = distance;
  // A travel of 0, such as Goto Zero when already there, is recorded but opens no count-down.
  if (distance > 0) m_frame->RunDrivingMotorDialog(distance, nullptr);
}

void CDiseqc12Panel::ShowMotorTexts(double angle, double elevation) {
  m_strDegree.Format("%3.1f", angle);
  m_strElevation.Format("%3.1f", elevation);
  SetDlgItemText(kMotorDegreeId, m_strDegree);
  SetDlgItemText(kMotorElevationId, m_strElevation);
}

// ---- Scan.

void CDiseqc12Panel::OnScan() {
  if (!m_frame) return;
  ExchangeQuietly(TRUE);
  for (int i = 0; i < GetSectionCount(); ++i) {
    const LnbSection& s = GetSection(i);
    // Frequencies of the fixed LNB types are not the user's, so only Custom sections write theirs
    // to the frame.
    if (!s.custom) continue;
    SatelliteLnbSetting& setting = SectionSetting(m_frame, i);
    setting.frequency1 = s.lnb1;
    setting.frequency2 = s.lnb2;
  }
  NotifyPageChanged(1);
  AssignScanDevice();
  StorePositionIfMoved();
  // Choosing a radio button does not update this slot here, so it is set just before the menu
  // runs.
  m_frame->m_nScanPositionerSlot = m_nSelected + 1;
  RunScanMenu();
}

// ---- Helpers.

CDeviceManager* CDiseqc12Panel::Devices() const { return m_frame ? m_frame->GetDeviceManager() : nullptr; }

// Gives -1 when there is no device manager or no chosen receiver.
int CDiseqc12Panel::PositionerDevice() const { return Devices() ? ScanDevice() : -1; }

// The buttons are the current truth while the window exists; without one, or with none checked,
// the last exchanged choice is used.
int CDiseqc12Panel::SelectedSatellite() const {
  if (GetSafeHwnd())
    for (int i = 0; i < GetSectionCount(); ++i)
      if (IsDlgButtonChecked(kMotorSatelliteRadioIds[i]) == BST_CHECKED) return i;
  return m_nSelected;
}

// The flag is cleared at the end, not restored, so a call inside another quiet stretch would end
// that stretch early.
void CDiseqc12Panel::ExchangeQuietly(BOOL save) {
  m_bQuiet = true;
  UpdateData(save);
  m_bQuiet = false;
}

// The five satellite buttons share one handler, which learns the choice from the data exchange
// instead of the control id.
BEGIN_MESSAGE_MAP(CDiseqc12Panel, CSatellitePanel)
  ON_BN_CLICKED(1039, &CDiseqc12Panel::OnSatelliteSelect)
  ON_BN_CLICKED(1040, &CDiseqc12Panel::OnSatelliteSelect)
  ON_BN_CLICKED(1046, &CDiseqc12Panel::OnSatelliteSelect)
  ON_BN_CLICKED(1058, &CDiseqc12Panel::OnSatelliteSelect)
  ON_BN_CLICKED(1068, &CDiseqc12Panel::OnSatelliteSelect)
  ON_EN_CHANGE(kMotorLongitudeId, &CDiseqc12Panel::OnSiteChange)
  ON_EN_CHANGE(kMotorLatitudeId, &CDiseqc12Panel::OnSiteChange)
  ON_BN_CLICKED(kMotorGotoSatId, &CDiseqc12Panel::OnGotoSat)
  ON_BN_CLICKED(kMotorSetEastLimitId, &CDiseqc12Panel::OnSetEastLimit)
  ON_BN_CLICKED(kMotorSetWestLimitId, &CDiseqc12Panel::OnSetWestLimit)
  ON_BN_CLICKED(kMotorCancelLimitId, &CDiseqc12Panel::OnCancelLimit)
  ON_BN_CLICKED(kMotorGotoZeroId, &CDiseqc12Panel::OnGotoZero)
  ON_BN_CLICKED(kMotorScanId, &CDiseqc12Panel::OnScan)
  ON_MESSAGE(WM_MOTOR_BUTTON_DOWN, &CDiseqc12Panel::OnMotorButtonDown)
  ON_MESSAGE(WM_MOTOR_BUTTON_UP, &CDiseqc12Panel::OnMotorButtonUp)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()
