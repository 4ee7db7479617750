/*
 * Shows the progress of a scan and lets the user stop it. OnInitDialog prepares the window, and
 * the first idle message sets the event that a waiting scan starts on. SetTotal gives the bar its
 * range and arranges the controls for the short or the detailed layout, and Step moves the bar on
 * by one; both refresh the labels from the frame's scan block. The button's text decides what a
 * click does: with "OK" the dialog closes, otherwise the scan is asked to stop and the dialog
 * stays open.
 */
#include "scan/ScanProgressDlg.h"

#include "app/AppFrame.h"
#include "app/AppGlobals.h"
#include "app/DialogTexts.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "mfc/ddx.h"
#include "win32/sync.h"

namespace {

// The rows the dialog opens with hidden; the layout shows those of the scan.
constexpr int kHiddenAtStart[] = {kScanSatelliteLabelId,    kScanSatelliteId,    kScanFrequencyLabelId,
                                  kScanFrequencyId,         kScanRateLabelId,    kScanRateId,
                                  kScanPolarisationLabelId, kScanPolarisationId, kScanCarrierLabelId,
                                  kScanCarrierId,           kScanFoundLineId};

// A single terrestrial device type: the detailed layout closes the satellite
// and polarisation rows up.
bool SingleTerrestrialType(DWORD types) { return types == 8 || types == 16 || types == 32 || types == 64; }

struct Move {
  int id;
  int up;  // pixels
};

}  // namespace

BEGIN_MESSAGE_MAP(CScanProgressDlg, CDialog)
  ON_BN_CLICKED(kScanButtonId, &CScanProgressDlg::OnScanButton)
  ON_WM_CLOSE()
  ON_MESSAGE(WM_KICKIDLE, &CScanProgressDlg::OnKickIdle)
END_MESSAGE_MAP()

void CScanProgressDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kScanBarId, m_progress);
  DDX_Control(pDX, kScanFoundLineId, m_foundLine);
  DDX_Text(pDX, kScanFrequencyId, m_strFrequency);
  DDX_Text(pDX, kScanPolarisationId, m_strPolarisation);
  DDX_Text(pDX, kScanSatelliteId, m_strSatellite);
  DDX_Text(pDX, kScanFoundDetailId, m_strFoundDetail);
  DDX_Text(pDX, kScanRateId, m_strRate);
  DDX_Text(pDX, kScanCarrierId, m_strCarriers);
  DDX_Text(pDX, kScanFoundLineId, m_strFoundLine);
}

BOOL CScanProgressDlg::OnInitDialog() {
  // Has to come first: the base call runs the data exchange that attaches m_progress and
  // m_foundLine to their controls.
  CDialog::OnInitDialog();
  ApplyDialogTexts(this, "Dialog23");
  m_pFrame = AppMainFrame();
  if (m_pFrame) {
    CString caption;
    if (m_pFrame->m_bAnalogScanPending)
      caption = GetLanguageText(g_strLanguageFile, "String177");
    else if (m_pFrame->m_bOpenCableScanRunning)
      caption = "Scan Progress -C";
    else
      caption = GetLanguageText(g_strLanguageFile, "String176");
    // A text missing from the language file leaves the template's caption in place.
    if (!caption.IsEmpty()) SetWindowText(caption);
  }
  // Without a device manager nothing scans: the dialog keeps the template's
  // layout, and its first idle turns the button into "OK".
  if (!m_pFrame || !m_pFrame->GetDeviceManager()) return FALSE;
  m_pFrame->EnterScanPowerMode();
  // While the frame's flag is clear the dialog is forced into the short layout; setting the flag
  // lets a later dialog keep its own m_nDetailed.
  if (!m_pFrame->m_bScanDetailsShown) {
    m_nDetailed = 0;
    m_pFrame->m_bScanDetailsShown = TRUE;
  }
  for (int id : kHiddenAtStart) ShowRow(id, false);
  UpdateData(FALSE);
  return TRUE;
}

LRESULT CScanProgressDlg::OnKickIdle(WPARAM, LPARAM) {
  // The modal loop sends this message whenever its queue runs empty, so the flag limits the start
  // to the first time.
  if (!m_nFirstIdle) return 0;
  m_nFirstIdle = 0;
  CDeviceManager* devices = m_pFrame ? m_pFrame->GetDeviceManager() : nullptr;
  HANDLE start = devices ? devices->GetScanEvent() : nullptr;
  // A scan waits on its start event with its device in the scanning state;
  // an event left by an earlier scan starts nothing. Without a waiting scan
  // no end message will come to close the dialog: the user closes it.
  if (!start || devices->GetDeviceState(devices->GetScanningDevice()) != kStateScanning) {
    SetDlgItemText(kScanButtonId, "OK");
    return 0;
  }
  // Cleared before the event is set; the other way round, the scan could wake up and still see an
  // earlier request to stop.
  m_pFrame->m_bScanCancel = FALSE;
  SetEvent(start);
  return 0;
}

void CScanProgressDlg::SetTotal(int total) {
  m_nTotal = total;
  if (m_progress.GetSafeHwnd()) {
    // The 32-bit range: a band of more than 65535 steps still fills the bar.
    m_progress.SetRange32(0, total);
    // Steps may have been counted before the total was known, so the bar starts at m_nDone and not
    // at 0.
    m_progress.SetPos(m_nDone);
  }
  ArrangeLayout();
  UpdateLabels();
  UpdateData(TRUE);
}

void CScanProgressDlg::ArrangeLayout() {
  // The moves are relative to where the controls stand, so a second run would shift them again.
  // Without a window the flag stays clear and a later call can still do the work.
  if (m_bArranged || !GetSafeHwnd()) return;
  m_bArranged = true;
  auto moveUp = [this](std::initializer_list<Move> moves, int shrink) {
    for (const Move& m : moves) {
      CWnd* control = GetDlgItem(m.id);
      if (!control) continue;
      CRect r;
      control->GetWindowRect(&r);
      ScreenToClient(&r);
      // Child windows are placed in client coordinates, hence the conversion above. A control at
      // top 200 with up 67 ends at 133.
      control->SetWindowPos(nullptr, r.left, r.top - m.up, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect own;
    GetWindowRect(&own);
    SetWindowPos(nullptr, 0, 0, own.Width(), own.Height() - shrink, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  if (!m_nDetailed) {
    // The short layout moves the carrier row and the button up and cuts the window's height by the
    // 70 pixels the button moved.
    moveUp({{kScanCarrierLabelId, 67}, {kScanCarrierId, 67}, {kScanButtonId, 70}}, 70);
  } else if (m_pFrame && SingleTerrestrialType(m_pFrame->m_dwDeviceTypeWord)) {
    moveUp({{kScanFrequencyLabelId, 25},
            {kScanFrequencyId, 25},
            {kScanRateLabelId, 25},
            {kScanRateId, 25},
            {kScanCarrierLabelId, 50},
            {kScanCarrierId, 50},
            {kScanFoundDetailId, 55},
            {kScanButtonId, 50}},
           55);
  }
}

// The count goes on without a window too, so SetTotal can show it later.
void CScanProgressDlg::Step() {
  ++m_nDone;
  if (m_progress.GetSafeHwnd()) m_progress.SetPos(m_nDone);
  UpdateLabels();
  UpdateData(TRUE);
}

void CScanProgressDlg::UpdateLabels() {
  CDeviceManager* devices = m_pFrame ? m_pFrame->GetDeviceManager() : nullptr;
  if (!devices || !GetSafeHwnd()) return;
  const int kind = devices->GetScanKind();
  const ScanParams& block = m_pFrame->m_scanBlock;
  // Put into the member only; it reaches the control with the UpdateData(FALSE) that ends either
  // layout's branch.
  m_strCarriers.Format("%d/%d", m_nDone, m_nTotal);
  if (!m_nDetailed) {
    for (int id : {kScanCarrierLabelId, kScanCarrierId, kScanFoundLineId}) ShowRow(id, true);
    ShowRow(kScanFoundDetailId, false);
    if (kind == 4 || kind == 5)
      SetDlgItemText(kScanCarrierLabelId, "Transponder:");
    else if (kind != 7 && kind != 8)
      SetLabel(kScanCarrierLabelId, "String161");
    UpdateData(FALSE);
    return;
  }
  ShowRow(kScanSatelliteLabelId, true);
  ShowRow(kScanSatelliteId, true);
  const bool frequencyRow = !m_pFrame->m_bAnalogScanRunning;
  ShowRow(kScanFrequencyLabelId, frequencyRow);
  ShowRow(kScanFrequencyId, frequencyRow);
  // All rows are shown first and the switch then hides those the scan kind has no use for, so the
  // result does not depend on what an earlier call hid.
  for (int id : {kScanRateLabelId, kScanRateId, kScanPolarisationLabelId, kScanPolarisationId, kScanCarrierLabelId,
                 kScanCarrierId, kScanFoundDetailId})
    ShowRow(id, true);
  m_strFrequency.Format("%ld", static_cast<long>(block.frequency));
  m_strRate.Format("%ld", static_cast<long>(block.symbolRate));
  auto hideRow = [this](int label, int value) {
    ShowRow(label, false);
    ShowRow(value, false);
  };
  switch (kind) {
    case 0:
    case 6:
    case 1:
      // For kinds 0 and 6 a symbol rate of 0 reads "Auto"; kind 1 shows the number as it is.
      if (kind != 1 && block.symbolRate == 0) m_strRate = "Auto";
      hideRow(kScanSatelliteLabelId, kScanSatelliteId);
      hideRow(kScanPolarisationLabelId, kScanPolarisationId);
      SetLabel(kScanCarrierLabelId, "String161");
      // In these kinds the polarisation field only selects the label of the rate row; values other
      // than 0 and 1 leave the label alone.
      if (block.polarisation == 0) SetLabel(kScanRateLabelId, "String163");
      if (block.polarisation == 1) SetLabel(kScanRateLabelId, "String180");
      break;
    case 4:
    case 5:
      SetDlgItemText(kScanCarrierLabelId, "Transponder:");
      m_strPolarisation = block.polarisation != 0 ? "H" : "V";
      break;
    case 2:
    case 3:
    case 9:
    case 10:
      hideRow(kScanSatelliteLabelId, kScanSatelliteId);
      SetLabel(kScanCarrierLabelId, "String161");
      SetDlgItemText(kScanPolarisationLabelId, "QAM Size:");
      // Here the same field holds the QAM size: 0 shows "Auto", 64 shows "64".
      if (block.polarisation == 0)
        m_strPolarisation = "Auto";
      else
        m_strPolarisation.Format("%d", static_cast<int>(block.polarisation));
      break;
    default:  // 7, 8
      break;
  }
  UpdateData(FALSE);
}

// The name may be set before the window exists; it is kept in the member and shown by the exchange
// in OnInitDialog.
void CScanProgressDlg::SetSatelliteName(const CString& name) {
  m_strSatellite = name;
  if (GetSafeHwnd()) UpdateData(FALSE);
}

void CScanProgressDlg::StopScan() {
  CDeviceManager* devices = m_pFrame ? m_pFrame->GetDeviceManager() : nullptr;
  if (devices) devices->CancelScan(0);
  CString button;
  GetDlgItemText(kScanButtonId, button);
  // The button's text is the dialog's state: "OK" means no scan is left to wait for.
  if (button.CompareNoCase("OK") == 0) {
    EndDialog(IDCANCEL);
    return;
  }
  if (!devices) return;
  // The worker stops before its next carrier and ends the scan; its end
  // message turns the button into "OK". The one message already on its way is dropped.
  m_pFrame->m_bScanTotalSet = FALSE;
  // Replaces the pending total with 0 and, with the flag above, resets the total before the scan
  // is told to stop.
  const int none = 0;
  devices->ExchangeScanTotal(&none);
  m_pFrame->m_bScanCancel = TRUE;
  devices->CancelScan(1);
  devices->ResetScanStreams();
}

// The close box takes the button's path, so during a scan it asks for a stop and does not close
// the window.
void CScanProgressDlg::OnClose() { StopScan(); }

void CScanProgressDlg::ShowRow(int id, bool show) {
  // An id the template lacks is passed over.
  if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CScanProgressDlg::SetLabel(int id, const char* languageKey) {
  const CString text = GetLanguageText(g_strLanguageFile, languageKey);
  // An empty language text keeps the label already shown.
  if (!text.IsEmpty()) SetDlgItemText(id, text);
}
