// Messages of the channel scans: progress, results, the end of a scan and
// the analog scan's found channels.
#include <cstdio>
#include <cstring>
#include <new>

#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/LanguageKeys.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "panels/ProgramListPanel.h"
#include "satellite/SatelliteDatabase.h"
#include "scan/AnalogChannelRecord.h"
#include "scan/ScanMessages.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanRequest.h"
#include "scan/ScanSummaryDlg.h"

namespace {

// What a list scan's progress carries: the first words of its scan item.
struct ItemCarrier {
  int32_t frequency;
  int32_t rate;
  int32_t polarisation;
};

void KeepItemCarrier(ScanParams* block, LPARAM item) {
  if (!item) return;
  ItemCarrier carrier;
  std::memcpy(&carrier, reinterpret_cast<const void*>(item), sizeof carrier);
  block->frequency = carrier.frequency;
  block->symbolRate = carrier.rate;
  block->polarisation = carrier.polarisation;
}

void CopyBlock(ScanParams* block, LPARAM from) {
  if (from) std::memcpy(block, reinterpret_cast<const void*>(from), sizeof *block);
}

void SendToPage(CWnd* page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (page && page->GetSafeHwnd()) page->SendMessage(message, wParam, lParam);
}

template <class Request>
CWnd* PageOf(const Request* request) {
  return request ? request->m_pPage : nullptr;
}

template <class Request>
int ItemCountOf(const Request* request) {
  return request ? request->m_nItemCount : 0;
}

void TakeResult(CScanRequest* request, ProgramNode* found, int count) { request->AddResult(found, count); }
void TakeResult(CSatelliteDatabase* database, ProgramNode* found, int count) { database->AddScanResult(found, count); }

int AnalogTableFrequency(const AnalogChannelNode* table, int position) {
  for (int row = 1; table; table = table->pNext, ++row)
    if (row == position) return table->frequency;
  return 0;
}

}  // namespace

CString CMainFrame::ScanFoundText() const {
  CString text;
  text.Format("%d TV, %d %s", m_nScanTvCount, m_nScanRadioCount,
              static_cast<const char*>(GetLanguageText(g_strLanguageFile, kLangRadioServices)));
  return text;
}

void CMainFrame::ShowScanFoundText() {
  CScanProgressDlg* dialog = m_pScanProgressDlg;
  dialog->m_strFoundDetail = dialog->m_strFoundLine = ScanFoundText();
  if (dialog->GetSafeHwnd()) dialog->UpdateData(FALSE);
}

void CMainFrame::ShowScanEnded(bool foundLine) {
  CScanProgressDlg* dialog = m_pScanProgressDlg;
  if (!dialog->GetSafeHwnd()) return;
  dialog->SetDlgItemText(kScanButtonId, "OK");
  if (!foundLine) return;
  auto show = [dialog](int id, bool visible) {
    if (CWnd* control = dialog->GetDlgItem(id)) control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  };
  // One found line, the layout's own: the compact one's lies over the satellite
  // row, the detailed one's below the rows; both hold the same text.
  const bool detailed = dialog->m_nDetailed != 0;
  show(kScanFoundLineId, !detailed);
  show(kScanFoundDetailId, detailed);
  for (int id : kScanTuningRowIds) show(id, false);
}

LRESULT CMainFrame::OnScanProgress(WPARAM index, LPARAM block) {
  if (!m_pDeviceManager || !m_pScanProgressDlg) return -1;
  if (m_bScanCancel) {
    m_bScanCancel = FALSE;
    return -1;
  }
  m_nScanItemIndex = static_cast<int>(index);
  CScanProgressDlg* dialog = m_pScanProgressDlg;
  // The first progress message of a scan gives the dialog its total.
  auto firstTotal = [&](int total) {
    if (m_bScanTotalSet) return;
    m_bScanTotalSet = TRUE;
    dialog->SetTotal(total);
  };
  const int kind = m_pDeviceManager->GetScanKind();
  switch (kind) {
    case kSatelliteChosen:
    case kSatelliteAll:
      // A satellite step carries a copy of its scan item, not a block: the
      // item's carrier is kept, as for a terrestrial list.
      if (kind == kSatelliteChosen) SendToPage(PageOf(m_pSatelliteScan), WM_PAGE_SCAN_ITEM, index, block);
      dialog->SetSatelliteName(m_pSatelliteScan ? m_pSatelliteScan->GetSatelliteName() : CString());
      firstTotal(ItemCountOf(m_pSatelliteScan));
      KeepItemCarrier(&m_scanBlock, block);
      if (kind == kSatelliteAll) dialog->UpdateLabels();
      break;
    case kTerrestrialBand:
    case kCableBand:
    case kOpenCableBand:
      // The band's step total is the graph's; it is read, the frame hands the graph nothing of its own.
      CopyBlock(&m_scanBlock, block);
      firstTotal(m_pDeviceManager->ExchangeScanTotal(nullptr));
      dialog->UpdateLabels();
      break;
    case kCableList:
    case kOpenCableList:
      SendToPage(PageOf(m_pCableScanRequest), WM_PAGE_SCAN_ITEM, index, 0);
      firstTotal(ItemCountOf(m_pCableScanRequest));
      break;
    case kTerrestrialList:
      KeepItemCarrier(&m_scanBlock, block);
      SendToPage(PageOf(m_pTerrestrialScanRequest), WM_PAGE_SCAN_ITEM, index, 0);
      firstTotal(ItemCountOf(m_pTerrestrialScanRequest));
      break;
    case kAnalogTv:
      CopyBlock(&m_scanBlock, block);
      ShowScanFoundText();
      firstTotal(m_pDeviceManager->GetAnalogScanChannelCount());
      break;
    default:
      break;
  }
  dialog->Step();
  return 0;
}

LRESULT CMainFrame::OnScanResult(WPARAM found, LPARAM count) {
  // The records are the frame's once this message is handled: the worker lets
  // go of them when its send returns. They go to exactly one owner, the
  // running request of the scan's kind, which keeps or frees them; without
  // such a request they are freed here. A cancel drops what the message
  // shows (the page message, the count texts), never its records.
  auto* records = reinterpret_cast<ProgramNode*>(found);
  const int services = static_cast<int>(count);
  if (!m_pDeviceManager) {
    FreeProgramList(records);
    return -1;
  }
  const bool shown = !m_bScanCancel;
  m_bScanCancel = FALSE;
  if (m_pScanProgressDlg) {
    for (const ProgramNode* record = records; record; record = record->pNext)
      ++(record->videoPid != 0 ? m_nScanTvCount : m_nScanRadioCount);
    if (shown) ShowScanFoundText();
  }
  auto page = [&](CWnd* to) {
    if (shown) SendToPage(to, WM_PAGE_SCAN_FOUND, found, count);
  };
  // The request takes the records; without one they are freed and the answer is -1.
  auto handTo = [&](auto* request) -> LRESULT {
    if (!request) {
      FreeProgramList(records);
      return -1;
    }
    TakeResult(request, records, services);
    return 0;
  };
  switch (m_pDeviceManager->GetScanKind()) {
    case kSatelliteChosen:
      page(PageOf(m_pSatelliteScan));
      [[fallthrough]];
    case kSatelliteAll:
      return handTo(m_pSatelliteScan);
    case kCableList:
    case kOpenCableList:
      page(PageOf(m_pCableScanRequest));
      [[fallthrough]];
    case kCableBand:
    case kOpenCableBand:
      return handTo(m_pCableScanRequest);
    case kTerrestrialList:
      page(PageOf(m_pTerrestrialScanRequest));
      [[fallthrough]];
    case kTerrestrialBand:
      return handTo(m_pTerrestrialScanRequest);
    default:
      // Kinds without a request keep no results.
      FreeProgramList(records);
      return 0;
  }
}

LRESULT CMainFrame::OnScanDone(WPARAM, LPARAM) {
  LeaveScanPowerMode();
  m_bScanDone = TRUE;
  if (!m_pDeviceManager) return -1;
  // The end of a scan also comes without a progress dialog: the running
  // flags (which hold back scheduled recordings), the page and the requests
  // are settled either way; only the dialog's part needs the dialog.
  const int kind = m_pDeviceManager->GetScanKind();
  switch (kind) {
    case kTerrestrialList:
      SendToPage(PageOf(m_pTerrestrialScanRequest), WM_PAGE_SCAN_END, 0, 0);
      break;
    case kCableList:
    case kOpenCableList:
      SendToPage(PageOf(m_pCableScanRequest), WM_PAGE_SCAN_END, 0, 0);
      m_bOpenCableScanRunning = FALSE;
      break;
    case kSatelliteChosen:
      SendToPage(PageOf(m_pSatelliteScan), WM_PAGE_SCAN_END, 0, 0);
      break;
    case kAnalogTv:
      m_bAnalogScanRunning = FALSE;
      break;
    default:
      break;
  }
  m_pDeviceManager->ExchangeScanResults(nullptr);
  m_bScanTotalSet = FALSE;
  ReleaseScanRequests();
  CScanProgressDlg* dialog = m_pScanProgressDlg;
  if (dialog) {
    const bool foundLine = kind == kTerrestrialBand || kind == kTerrestrialList || kind == kCableBand ||
                           kind == kSatelliteAll || kind == kAnalogTv || kind == kOpenCableBand;
    ShowScanEnded(foundLine);
  }
  RefillProgramListPage();
  RebuildProgramListPanel();
  if (dialog) dialog->StopScan();
  if (kind == kAnalogTv) OnAnalogScanDone(0, 10);
  return dialog ? 0 : -1;
}

void CMainFrame::RebuildProgramListPanel() {
  // The panel is made anew from the changed lists, showing as it did.
  if (!m_pProgramListPanel) return;
  const bool visible = m_pProgramListPanel->GetSafeHwnd() && m_pProgramListPanel->IsWindowVisible();
  DestroyProgramListPanel();
  CreateProgramListPanel();
  if (m_pProgramListPanel && !visible) m_pProgramListPanel->ShowWindow(SW_HIDE);
}

LRESULT CMainFrame::OnAnalogChannelFound(WPARAM record, LPARAM position) {
  const int n = static_cast<int>(position);
  if (n < 1) return 0;
  ++m_nScanTvCount;
  if (m_pScanProgressDlg) ShowScanFoundText();
  // A scan of the analog page ticks its rows; the page makes the list on OK.
  if (m_bAnalogScanFromPage) {
    MarkAnalogPageChannel(n - 1);
    return 0;
  }
  const auto* scanner = reinterpret_cast<const ProgramRecord*>(record);
  if (!scanner) return 0;
  auto* node = new (std::nothrow) ProgramNode();
  if (!node) return 0;
  node->kind = kSourceAnalog;
  node->number = n;
  node->analogChannel = n;
  std::snprintf(node->name, sizeof node->name, "TV %d", n);
  std::snprintf(node->displayName, sizeof node->displayName, "TV %d", n);
  std::snprintf(node->provider, sizeof node->provider, "Provider%d", n);
  SetTuningFromScan(node, m_analogScanBlock);
  node->tuning.lnbFrequency1 = AnalogTableFrequency(m_pAnalogScanChannels, n);
  node->videoPid = 1;
  node->tv = 1;
  node->deviceIndex = scanner->deviceIndex;
  node->tunerInput = scanner->tunerInput;
  ProgramNode** tail = &m_pAnalogList;
  while (*tail) tail = &(*tail)->pNext;
  *tail = node;
  return 0;
}

LRESULT CMainFrame::OnAnalogScanDone(WPARAM, LPARAM forwarded) {
  m_bAnalogScanRunning = FALSE;
  LeaveScanPowerMode();
  m_nAnalogChannelCount = 0;
  for (const ProgramNode* record = m_pAnalogList; record; record = record->pNext) ++m_nAnalogChannelCount;
  MarkListChanged(kListAnalog);
  SaveAnalogList(m_pAnalogList);
  if (m_pDeviceManager) m_pDeviceManager->ExchangeScanResults(nullptr);
  if (m_pScanProgressDlg) {
    ShowScanEnded(false);
    if (forwarded != 10) m_pScanProgressDlg->StopScan();
  }
  if (!m_bAnalogScanFromPage) RecheckAnalogPage();
  m_bAnalogScanPending = FALSE;
  return 0;
}

LRESULT CMainFrame::OnShowScanSummary(WPARAM, LPARAM) {
  if (m_pScanProgressDlg && m_pScanProgressDlg->GetSafeHwnd()) m_pScanProgressDlg->EndDialog(IDOK);
  RunScanSummary(ScanFoundText());
  m_nScanTvCount = 0;
  m_nScanRadioCount = 0;
  return 0;
}

void CMainFrame::RunScanSummary(const CString& text) {
  CScanSummaryDlg summary;
  summary.m_strText = text;
  summary.DoModal();
}

void CMainFrame::MarkAnalogPageChannel(int) {
  // pending C4: the analog page ticks the row of the channel found
}

void CMainFrame::RecheckAnalogPage() {
  // pending C4: the open analog page re-checks its rows from the analog list
}

void CMainFrame::RefillProgramListPage() {
  // pending C1: the open program-list page shows the new lists with every row selected
}
