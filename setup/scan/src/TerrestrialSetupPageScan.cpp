// The terrestrial page's scan: the request it builds from the scan mode, the
// marks of the rows while the scan runs, and the signal bars.
#include <cstdlib>

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "mfc/dc.h"
#include "scan/ScanRequest.h"
#include "scan/ScanRowMarks.h"
#include "scan/SetupMessages.h"
#include "scan/TerrestrialSetupPage.h"
#include "win32/msgbox.h"

namespace {

// Scans terrestrial carriers in one of two ways: mode 0 takes a frequency range from the page's
// fields, other modes take the rows of the channel list. For a list scan, BuildScanItems makes a
// linked list of items and notes in m_scanRows which row an item came from. The message handlers
// use that table during the scan to turn an item's number into a row, mark it and write what was
// found there. The table must therefore match the items until ScanList returns.
int InversionCode(const CString& text) {
  if (text == "Normal") return 1;
  if (text == "Swapped") return 2;
  return 0;
}

}  // namespace

ScanItem* CPageTerrestrialSetup::BuildScanItems(int mode) {
  m_scanRows.clear();
  ScanItem* head = nullptr;
  // tail points at the link to fill next, so the items keep the rows' order and the first one
  // needs no case of its own.
  ScanItem** tail = &head;
  for (int row = 0; row < m_channelList.GetItemCount(); ++row) {
    if (mode == 1 && !m_channelList.GetCheck(row)) continue;
    const auto* record = reinterpret_cast<const AnalogChannelNode*>(m_channelList.GetItemData(row));
    // Skipped before push_back, so that m_scanRows and the items stay in step: with rows 0, 2 and
    // 5 taken it holds {0, 2, 5}.
    if (!record) continue;
    ScanItem* item = NewScanItem();
    if (!item) break;
    item->frequency = record->frequency;
    item->symbolRate = record->channel;  // a digital table's row holds the bandwidth there
    *tail = item;
    tail = &item->next;
    m_scanRows.push_back(row);
  }
  return head;
}

void CPageTerrestrialSetup::OnStartScan() {
  if (!UpdateData(TRUE) || !m_frame) return;
  CDeviceManager* devices = m_frame->GetDeviceManager();
  if (!devices) return;
  // Asked before anything is stopped, so a refusal leaves the devices as they were.
  if (!m_frame->AskToFinishRecording()) return;
  m_frame->StopDevicesForSetup();
  SendMessage(WM_SETUP_CHANGED, 0, 0);

  if (m_nScanMode == 0) {
    TerrestrialScanRange range;
    range.startFrequency = static_cast<int32_t>(m_uStartFrequency);
    range.endFrequency = static_cast<int32_t>(m_uEndFrequency);
    range.bandwidth = std::atoi(ComboText(kTerBandwidthId));  // "Auto" reads 0
    range.fftMode = std::atoi(ComboText(kTerFftId));
    range.inversion = InversionCode(ComboText(kTerIqId));
    CTerrestrialScanRequest request;
    request.SetRange(range);
    request.ScanRange();
    // A range has no items and no rows to mark, so it ends before the page is set to receive scan
    // messages.
    return;
  }

  if (m_nScanMode == 1)
    for (int row = 0; row < m_channelList.GetItemCount(); ++row) m_channelList.SetItemText(row, kTerResultColumn, "");
  m_frame->m_scanBlock = ScanParams{};
  m_frame->m_bScanDetailsShown = FALSE;
  ScanItem* items = BuildScanItems(m_nScanMode);
  if (!items) {
    MessageBox(GetLanguageText(g_strLanguageFile, "String79"));
    return;
  }
  m_nMarkedRow = -1;
  m_frame->SetScanPage(this);
  CTerrestrialScanRequest request(this);
  request.ScanList(items, this);  // the request takes the items
  m_scanRows.clear();
}

// Item numbers count from 1. With m_scanRows {0, 2, 5}, index 3 gives row 5, while 0 and 4 give
// -1.
int CPageTerrestrialSetup::RowOfScanItem(int index) const {
  if (index < 1 || index > static_cast<int>(m_scanRows.size())) return -1;
  return m_scanRows[index - 1];
}

LRESULT CPageTerrestrialSetup::OnPageScanItem(WPARAM index, LPARAM) {
  const int row = RowOfScanItem(static_cast<int>(index));
  // Stored even when it is -1, so that a result for an unknown item is not written to the row
  // marked before.
  m_nMarkedRow = row;
  if (row >= 0) MarkScanningRow(m_channelList, row, kTerResultColumn);
  return 0;
}

LRESULT CPageTerrestrialSetup::OnPageScanFound(WPARAM found, LPARAM) {
  if (m_nMarkedRow >= 0)
    m_channelList.SetItemText(m_nMarkedRow, kTerResultColumn, ScanFoundText(reinterpret_cast<const ProgramNode*>(found)));
  return 0;
}

LRESULT CPageTerrestrialSetup::OnPageScanEnd(WPARAM, LPARAM) {
  ClearScanningMark(m_channelList, kTerResultColumn);
  m_nMarkedRow = -1;
  return 0;
}

void CPageTerrestrialSetup::OnSelectAll() {
  for (int row = 0; row < m_channelList.GetItemCount(); ++row) m_channelList.SetCheck(row, TRUE);
}

void CPageTerrestrialSetup::OnUnselectAll() {
  for (int row = 0; row < m_channelList.GetItemCount(); ++row) m_channelList.SetCheck(row, FALSE);
}

void CPageTerrestrialSetup::OnListClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
  LVHITTESTINFO hit{};
  hit.pt = click->ptAction;
  const int row = m_channelList.SubItemHitTest(&hit);
  // The check box toggles itself; elsewhere on a row the click does it.
  if (row < 0 || (hit.flags & LVHT_ONITEMSTATEICON)) return;
  m_channelList.SetCheck(row, !m_channelList.GetCheck(row));
}

void CPageTerrestrialSetup::ShowSignal(int strength, int quality) {
  m_bars.Show(strength, quality, m_frame && m_frame->m_bSignalLocked);
}

void CPageTerrestrialSetup::OnPaint() {
  // The bars do not take this dc, but constructing it validates the update region; without it
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  m_bars.Paint(m_frame && m_frame->m_bSignalLocked);
}
