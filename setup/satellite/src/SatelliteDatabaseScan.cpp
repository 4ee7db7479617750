// The database as a satellite scan's request: the block handed to the device
// manager and the tree of what the scan found.
#include <utility>

#include "app/MainFrame.h"
#include "app/MainFrameLists.h"
#include "app/SatelliteTree.h"
#include "app/ScanParams.h"
#include "devices/DeviceManager.h"
#include "satellite/SatelliteDatabase.h"
#include "satellite/SatelliteScanMenuDlg.h"
#include "scan/ScanRequest.h"

namespace {

int CountItems(const ScanItem* item) {
  int n = 0;
  for (; item; item = item->next) ++n;
  return n;
}

}  // namespace

void CSatelliteDatabase::ScanTransponders(ScanItem* chain, CSatelliteScanMenuDlg* menu) {
  if (chain != m_pItems) FreeScanItems();
  m_pItems = chain;
  m_nItemCount = CountItems(chain);
  m_pPage = menu;
  if (!m_pFrame || !m_pFrame->GetDeviceManager() || !m_pItems) return;
  const int slot = m_pFrame->m_nScanPositionerSlot;
  RunScan(kSatelliteChosen, m_pFrame->m_bDiseqcPositioner && slot >= 1 && slot <= 5 ? slot : 0);
}

void CSatelliteDatabase::ScanSatellite() {
  if (!m_pFrame || !m_pFrame->GetDeviceManager()) return;
  FreeScanItems();
  m_nItemCount = 0;
  m_pPage = nullptr;
  m_pItems = ReadTransponders(m_params.position);
  if (!m_pItems) return;  // nothing stored to scan
  RunScan(kSatelliteAll, 0);
}

// Runs until the user has closed the frame's scan dialogs; the frame's slot
// points to the request meanwhile.
void CSatelliteDatabase::RunScan(int kind, int positionerSlot) {
  CDeviceManager* devices = m_pFrame->GetDeviceManager();
  devices->SetLnbPower(m_params.lnbPower ? TRUE : FALSE);
  ScanParams block{};
  block.step = positionerSlot;
  block.lnbType = m_params.lnbType;
  block.lnbFrequency1 = m_params.lnb1;
  block.lnbFrequency2 = m_params.lnb2;
  block.switchInput = m_params.toneMode;
  block.tone = m_params.toneBurstA;
  block.toneBurst = m_params.toneBurstB;
  block.switchPort = m_params.diseqcPort;
  block.lnbPower = m_params.lnbPower ? 1 : 0;
  m_pFrame->m_pSatelliteScan = this;
  devices->SetScanKind(kind);
  devices->StartScan(reinterpret_cast<const int32_t*>(&block), m_pItems);
  if (kind == kSatelliteChosen) m_pFrame->m_bScanDetailsShown = FALSE;  // the progress dialog's compact layout
  m_pFrame->ShowScanDialogs();
  // No end of the scan released the request (none started): what it holds still reaches the tree.
  if (m_pFrame->m_pSatelliteScan == this) m_pFrame->ReleaseScanRequests();
}

void CSatelliteDatabase::AddScanResult(ProgramNode* found, int count) {
  if (!m_pFound) {
    m_pFound = new SatelliteNode;
    m_pFound->displayName = m_params.name;
    m_pFound->fileStem = m_params.position;
  }
  if (!found) return;
  auto* node = new TransponderNode;
  node->count = count;
  node->frequency = found->tuning.frequency;
  node->symbolRate = found->tuning.symbolRate;
  node->polarisation = found->tuning.polarisation;
  node->records = found;
  if (m_pFoundTail)
    m_pFoundTail->next = node;
  else
    m_pFound->transponders = node;
  m_pFoundTail = node;
  ++m_nFoundTransponders;
}

SatelliteNode* CSatelliteDatabase::TakeFoundTree() {
  m_pFoundTail = nullptr;
  m_nFoundTransponders = 0;
  return std::exchange(m_pFound, nullptr);
}
