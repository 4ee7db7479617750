// The satellite page of the Channel Scan sheet.
#include "satellite/SatelliteSetupPage.h"

#include "app/AppFrame.h"
#include "app/DialogTexts.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "mfc/ddx.h"
#include "satellite/Diseqc12Panel.h"
#include "satellite/SatellitePanel.h"
#include "scan/ReceiverChoice.h"
#include "scan/SetupMessages.h"
#include "win32/metrics.h"
#include "win32/thread.h"

namespace {

// Modes run from 0 to 4. The radio buttons have consecutive ids in that order, and the panel of a
// mode carries the number mode + 1.
constexpr int kModeCount = 5;
constexpr int kPositionerMode = 4;
// A signal handed in from another thread comes back to the page's own thread with this.
constexpr UINT WM_SAT_PAGE_SIGNAL = WM_USER + 3106;

}  // namespace

IMPLEMENT_DYNCREATE(CPageSatelliteSetup, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageSatelliteSetup, CPropertyPage)
  ON_CONTROL_RANGE(BN_CLICKED, kSatModeNoneId, kSatModeNoneId + kModeCount - 1, &CPageSatelliteSetup::OnMode)
  ON_CBN_SELCHANGE(kSatDeviceId, &CPageSatelliteSetup::OnDeviceChange)
  ON_CBN_SELCHANGE(kSatInputId, &CPageSatelliteSetup::OnInputChange)
  ON_MESSAGE(WM_SETUP_CHANGED, &CPageSatelliteSetup::OnSetupChanged)
  ON_MESSAGE(WM_SAT_PAGE_SIGNAL, &CPageSatelliteSetup::OnSignalPosted)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageSatelliteSetup::CPageSatelliteSetup() : CPropertyPage(kSatelliteSetupPageId) {}

// Usually finds the panels already gone through OnDestroy; clearing an empty list does nothing.
CPageSatelliteSetup::~CPageSatelliteSetup() { DestroyPanels(); }

void CPageSatelliteSetup::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, kSatDeviceId, m_devices);
  DDX_Control(pDX, kSatInputId, m_inputs);
  DDX_Radio(pDX, kSatModeNoneId, m_nMode);
}

// The panels are built first, then the stored mode picks the one to show, and the closing
// UpdateData(FALSE) sets the matching radio button.
BOOL CPageSatelliteSetup::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_frame = AppMainFrame();
  if (!m_frame) return FALSE;
  ApplyDialogTexts(this, "Dialog12");

  // The group box's place in the page, as the panels' template origin expects it.
  CRect page, box;
  GetWindowRect(&page);
  if (CWnd* frame = GetDlgItem(kSatPositionFrameId)) frame->GetWindowRect(&box);
  // Turns screen coordinates into page coordinates by taking off the frame edges. With the page at
  // 100 and an edge of 2, x0 is 104, and a box at 124 lands at 20. The 20 added vertically goes to
  // top and bottom alike, so the height is kept.
  const int x0 = page.left + 2 * GetSystemMetrics(SM_CXEDGE);
  const int y0 = page.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYEDGE);
  m_panelRect = CRect(box.left - x0, box.top - y0 + 20, box.right - x0, box.bottom - y0 + 20);
  CreatePanels();

  // A stored mode outside the five reads as the first, so one panel always shows.
  m_nMode = m_frame->m_nSatSwitchMode;
  if (m_nMode < 0 || m_nMode >= kModeCount) m_nMode = 0;
  m_frame->m_bDiseqcPositioner = m_nMode == kPositionerMode;
  ShowPanel(m_nMode);

  FillDevices();
  // The page's own receiver controls never show: each panel has its own.
  for (int id : {kSatDeviceId, kSatDeviceLabelId, kSatInputId, kSatInputLabelId})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  // Published only once the panels exist. Until then ShowSignal sees a null handle and drops its
  // values, whichever thread calls it.
  m_hPage.store(m_hWnd);
  UpdateData(FALSE);
  return TRUE;
}

// The order of the array fixes the panel numbers 1 to 5 and must match the modes. A panel whose
// window could not be made is still stored, so the numbers after it don't shift. That is why the
// loops over m_panels test GetSafeHwnd before touching a window.
void CPageSatelliteSetup::CreatePanels() {
  std::unique_ptr<CSatellitePanel> panels[] = {
      std::make_unique<CSingleLnbPanel>(this), std::make_unique<CToneSwitchPanel>(this),
      std::make_unique<CSimpleDiseqcPanel>(this), std::make_unique<CDiseqc10Panel>(this),
      std::make_unique<CDiseqc12Panel>(this)};
  int number = 1;
  for (auto& panel : panels) {
    if (panel->CreatePanel() && panel->GetSafeHwnd()) {
      panel->ShowWindow(SW_HIDE);
      panel->MoveWindow(m_panelRect.left, m_panelRect.top, m_panelRect.Width(), m_panelRect.Height(), TRUE);
    }
    m_panels.push_back({number++, std::move(panel)});
  }
}

// The windows are destroyed while their objects still live; clear then frees the objects.
void CPageSatelliteSetup::DestroyPanels() {
  for (PanelEntry& entry : m_panels)
    if (entry.panel->GetSafeHwnd()) entry.panel->DestroyWindow();
  m_panels.clear();
}

void CPageSatelliteSetup::FillDevices() {
  const int count = FillReceiverCombo(&m_devices, m_frame->GetDeviceManager(), kSatelliteReceiverTypes);
  if (count > 1) {
    const int chosen = m_frame->m_nSatDevice;
    if (chosen >= 0 && chosen < count) m_devices.SetCurSel(chosen);  // beyond the list: nothing chosen
  }
  FillInputs();
}

// The item data of the chosen receiver is its device number, which can differ from its position in
// the list. Inputs count from 0 but are labelled from 1, so input 0 reads "LNB-in #1". With no
// receiver chosen the list stays empty.
void CPageSatelliteSetup::FillInputs() {
  m_inputs.ResetContent();
  CDeviceManager* devices = m_frame ? m_frame->GetDeviceManager() : nullptr;
  const int chosen = m_devices.GetCurSel();
  if (!devices || chosen < 0) return;
  const int device = static_cast<int>(m_devices.GetItemData(chosen));
  for (int input = 0; input < devices->GetTunerInputCount(device); ++input) {
    CString label;
    label.Format("LNB-in #%d", input + 1);
    m_inputs.AddString(label);
  }
}

CSatellitePanel* CPageSatelliteSetup::GetPanel(int mode) const {
  for (const PanelEntry& entry : m_panels)
    if (entry.number == mode + 1) return entry.panel.get();
  return nullptr;
}

void CPageSatelliteSetup::ShowPanel(int mode) {
  for (PanelEntry& entry : m_panels)
    if (entry.panel->GetSafeHwnd()) entry.panel->ShowWindow(entry.number == mode + 1 ? SW_SHOW : SW_HIDE);
}

// Can be called from any thread, hence the atomic handle. PostMessage doesn't wait, so the calling
// thread is not held up by the interface.
void CPageSatelliteSetup::ShowSignal(int strength, int quality) {
  const HWND page = m_hPage.load();
  if (!page) return;
  if (GetWindowThreadProcessId(page, nullptr) != GetCurrentThreadId()) {
    // The panels are the interface thread's: the values go there and are shown from its queue.
    ::PostMessage(page, WM_SAT_PAGE_SIGNAL, static_cast<WPARAM>(strength), static_cast<LPARAM>(quality));
    return;
  }
  for (PanelEntry& entry : m_panels)
    if (entry.panel->GetSafeHwnd()) entry.panel->ShowSignal(strength, quality);
}

// Runs on the page's own thread, so ShowSignal now takes the direct way to the panels and does not
// post again.
LRESULT CPageSatelliteSetup::OnSignalPosted(WPARAM strength, LPARAM quality) {
  ShowSignal(static_cast<int>(strength), static_cast<int>(quality));
  return 0;
}

// SetModified enables the sheet's Apply button, while m_bModified decides whether OnOK and
// CollectPanels copy anything to the frame.
void CPageSatelliteSetup::MarkModified() {
  SetModified(TRUE);
  m_bModified = TRUE;
}

void CPageSatelliteSetup::OnMode(UINT id) {
  const int mode = static_cast<int>(id) - kSatModeNoneId;
  CSatellitePanel* panel = GetPanel(mode);
  // A click on the button already chosen also arrives here. Its panel is then visible and the page
  // is not marked as changed.
  if (!panel || !panel->GetSafeHwnd() || !(panel->GetStyle() & WS_VISIBLE)) MarkModified();
  m_nMode = mode;
  ShowPanel(mode);
}

void CPageSatelliteSetup::OnDeviceChange() {
  UpdateData(TRUE);
  MarkModified();
  FillInputs();
}

void CPageSatelliteSetup::OnInputChange() { MarkModified(); }

// The change is marked first, since CollectPanels copies nothing without the mark. An lParam of 1
// stores the panels' values at once, for the scan about to start.
LRESULT CPageSatelliteSetup::OnSetupChanged(WPARAM, LPARAM scan) {
  MarkModified();
  if (scan == 1) CollectPanels();
  return 0;
}

void CPageSatelliteSetup::OnDestroy() {
  // Cleared first, so that signals arriving during the teardown are dropped instead of reaching
  // panels that are going away.
  m_hPage.store(nullptr);
  CPropertyPage::OnDestroy();
  DestroyPanels();
}

void CPageSatelliteSetup::UpdatePanels() {
  for (PanelEntry& entry : m_panels)
    if (entry.panel->GetSafeHwnd()) entry.panel->UpdateData(TRUE);
}

// The panels' controls are read before the positioner stores its position and before CopyToFrame,
// which would otherwise pass on old values. The settings are written even when nothing was marked
// as changed.
void CPageSatelliteSetup::OnOK() {
  if (m_frame) {
    UpdateData(TRUE);
    m_frame->m_bDiseqcPositioner = m_nMode == kPositionerMode;
    UpdatePanels();
    // The cast relies on CreatePanels placing the DiSEqC 1.2 panel fifth, at mode 4.
    if (auto* positioner = static_cast<CDiseqc12Panel*>(GetPanel(kPositionerMode)); positioner && positioner->GetSafeHwnd())
      positioner->StorePositionIfMoved();
    if (m_bModified) CopyToFrame(true);
    m_frame->ExchangeIniSettings(1);
    m_frame->SaveSettings();
  }
  CPropertyPage::OnOK();
}

// Leaves the receiver choices in the frame as they are, unlike OnOK. m_nMode needs no UpdateData
// here because OnMode keeps it current.
void CPageSatelliteSetup::CollectPanels() {
  if (!m_frame) return;
  UpdatePanels();
  if (!m_bModified) return;
  CopyToFrame(false);
  m_frame->ExchangeIniSettings(1);  // the scan that follows may end the program
}

// The panel numbered 1 goes to index 0 of m_nSatNDevice, and a selection of -1 is stored as 0. All
// panels with a window copy their values, not just the visible one.
void CPageSatelliteSetup::CopyToFrame(bool devices) {
  m_frame->m_nSatSwitchMode = m_nMode;
  if (devices) {
    // With one receiver nothing is chosen in the hidden list: that receiver, the first, is meant.
    m_frame->m_nSatDevice = m_devices.GetSafeHwnd() && m_devices.GetCurSel() > 0 ? m_devices.GetCurSel() : 0;
    for (PanelEntry& entry : m_panels) {
      const int chosen = entry.panel->GetDeviceSelection();
      m_frame->m_nSatNDevice[entry.number - 1] = chosen > 0 ? chosen : 0;
    }
  }
  for (PanelEntry& entry : m_panels)
    if (entry.panel->GetSafeHwnd()) entry.panel->CopyToFrame(m_frame);
}
