#include "scan/ScanRequest.h"

#include <new>

#include "app/AppFrame.h"
#include "app/MainFrame.h"
#include "app/MainFrameLists.h"
#include "app/ScanParams.h"
#include "devices/DeviceManager.h"

namespace {

// The application's main frame and its device manager; false when either is missing.
bool FrameAndDevices(CMainFrame** frame, CDeviceManager** devices) {
  *frame = AppMainFrame();
  *devices = *frame ? (*frame)->GetDeviceManager() : nullptr;
  return *devices != nullptr;
}

int CountItems(const ScanItem* item) {
  int n = 0;
  for (; item; item = item->next) ++n;
  return n;
}

// The terrestrial scans' weak-signal settings reach every device before the scan.
void HandWeakSignalLimits(const CMainFrame* frame, CDeviceManager* devices) {
  devices->SetWeakSignalLimitsAll(frame->m_nSelectWeakSignal, frame->m_nStrengthLimit, frame->m_nQualityLimit);
}

// A band scan's one zero-filled item: the end of the band.
ScanItem BandEnd(int32_t endFrequency) {
  ScanItem end{};
  end.frequency = endFrequency;
  return end;
}

// A band scan's block: words 0, 4, 5 and 6; every other word 0.
ScanParams BandBlock(int32_t step, int32_t start, int32_t rate, int32_t qam) {
  ScanParams block{};
  block.step = step;
  block.frequency = start;
  block.symbolRate = rate;
  block.polarisation = qam;
  return block;
}

// One scan of the kind, run until the user has closed the frame's scan
// dialogs. The slot points to the request only for the call; the block and a
// band's item may live on the caller's stack, as the call ends after the scan.
template <class Request>
BOOL RunScan(Request* request, Request*& slot, CMainFrame* frame, CDeviceManager* devices, int kind,
             const ScanParams& block, ScanItem* list) {
  request->m_nFoundServices = 0;
  slot = request;
  devices->SetScanKind(kind);
  devices->StartScan(reinterpret_cast<const int32_t*>(&block), list);
  frame->ShowScanDialogs();
  // No end of the scan released the request (none started): what it holds still reaches the lists.
  if (slot == request) frame->ReleaseScanRequests();
  return request->m_nFoundServices > 0;
}

}  // namespace

ScanItem* NewScanItem() { return new (std::nothrow) ScanItem(); }

void FreeScanItems(ScanItem*& list) {
  while (list) {
    ScanItem* next = list->next;
    delete list;
    list = next;
  }
}

CScanRequest::~CScanRequest() {
  CMainFrameLists::FreeProgramList(m_pFound);
  FreeItems();
}

void CScanRequest::AddResult(ProgramNode* found, int count) {
  if (!found) return;
  if (count <= 0) {
    CMainFrameLists::FreeProgramList(found);
    return;
  }
  ProgramNode** tail = &m_pFound;
  while (*tail) tail = &(*tail)->pNext;
  *tail = found;
  for (; found; found = found->pNext) ++m_nFoundServices;
}

ProgramNode* CScanRequest::TakeFound() {
  ProgramNode* found = m_pFound;
  m_pFound = nullptr;
  return found;
}

void CScanRequest::TakeList(ScanItem* first, CWnd* page) {
  if (first != m_pItems) FreeItems();
  m_pItems = first;
  m_pPage = page;
  m_nItemCount = CountItems(first);
}

void CScanRequest::FreeItems() {
  FreeScanItems(m_pItems);
  m_nItemCount = 0;
}

void CTerrestrialScanRequest::SetRange(const TerrestrialScanRange& range) { m_range = range; }

BOOL CTerrestrialScanRequest::ScanList(ScanItem* first, CWnd* page) {
  TakeList(first, page);
  CMainFrame* frame;
  CDeviceManager* devices;
  if (!FrameAndDevices(&frame, &devices) || !first) return FALSE;
  HandWeakSignalLimits(frame, devices);
  return RunScan(this, frame->m_pTerrestrialScanRequest, frame, devices, kTerrestrialList, ScanParams{}, m_pItems);
}

BOOL CTerrestrialScanRequest::ScanRange() {
  CMainFrame* frame;
  CDeviceManager* devices;
  if (!FrameAndDevices(&frame, &devices)) return FALSE;
  ScanItem end = BandEnd(m_range.endFrequency);
  HandWeakSignalLimits(frame, devices);
  return RunScan(this, frame->m_pTerrestrialScanRequest, frame, devices, kTerrestrialBand,
                 BandBlock(m_range.sixth, m_range.startFrequency, m_range.bandwidth, 0), &end);
}

void CCableScanRequest::SetRange(const CableScanRange& range) { m_range = range; }

BOOL CCableScanRequest::ScanList(ScanItem* first, CWnd* page, BOOL openCable) {
  TakeList(first, page);
  CMainFrame* frame;
  CDeviceManager* devices;
  if (!FrameAndDevices(&frame, &devices) || !first || !page) return FALSE;
  return RunScan(this, frame->m_pCableScanRequest, frame, devices, openCable ? kOpenCableList : kCableList,
                 ScanParams{}, m_pItems);
}

BOOL CCableScanRequest::ScanRange(BOOL openCable) {
  CMainFrame* frame;
  CDeviceManager* devices;
  if (!FrameAndDevices(&frame, &devices)) return FALSE;
  ScanItem end = BandEnd(m_range.endFrequency);
  return RunScan(this, frame->m_pCableScanRequest, frame, devices, openCable ? kOpenCableBand : kCableBand,
                 BandBlock(m_range.step, m_range.startFrequency, m_range.symbolRate, m_range.qamSize), &end);
}
