#include "scan/ScanProgressDlg.h"

void CScanProgressDlg::SetTotal(int) {
  // pending S2: the progress range, the layout and the labels
}

void CScanProgressDlg::UpdateLabels() {
  // pending S2: the rows of the scan kind from the frame's current carrier
}

void CScanProgressDlg::Step() {
  // pending S2: one more carrier done on the progress bar and the "%d/%d" row
}

void CScanProgressDlg::SetSatelliteName(const CString&) {
  // pending S2: the satellite row's value
}

void CScanProgressDlg::StopScan() {
  // pending S2: cancels the scan; reading "OK", closes the dialog
}
