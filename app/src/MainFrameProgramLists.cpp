// The frame's program lists after a scan: the merges with their numbering and
// default names, the favourite list, the channel-list panel, "Last Channel",
// the signal finder, the scan dialogs and the scan power mode.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "app/MainFrame.h"
#include "app/PowerManager.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "satellite/SatelliteDatabase.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanRequest.h"

namespace {

template <size_t N>
std::string_view TrimmedText(const char (&text)[N]) {
  std::string_view s(text, strnlen(text, N));
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Blank, or the driver's "No Name" for a service without one.
bool IsUnnamed(const ProgramRecord& record) {
  std::string_view name = TrimmedText(record.name);
  return name.empty() || EqualsNoCase(name, "No Name");
}

void SetName(ProgramRecord* record, const char* text) {
  std::snprintf(record->name, sizeof record->name, "%s", text);
  std::snprintf(record->displayName, sizeof record->displayName, "%s", text);
}

CString DefaultName(int number) {
  CString text;
  text.Format("TV %d", number);
  return text;
}

// The user's name of a channel. The program-list page writes a rename into both
// name and displayName, as the scan writes the service's name into both, so the
// fields cannot tell who chose a name: a list name that is neither blank nor the
// default "TV <number>" a merge gave counts as the user's and outlives a rescan,
// even where the service now comes with another name.
bool HasUsersName(const ProgramRecord& record) {
  const CString defaultName = DefaultName(record.number);
  return !IsUnnamed(record) && TrimmedText(record.name) != static_cast<const char*>(defaultName);
}

// What the user gave a channel stays with the record that takes its place in a list.
void CarryUserFields(ProgramRecord* scanned, const ProgramRecord& old) {
  scanned->parentalLock = old.parentalLock;
  scanned->checked = old.checked;
  std::memcpy(scanned->className, old.className, sizeof scanned->className);
  if (HasUsersName(old) || (IsUnnamed(*scanned) && !IsUnnamed(old))) {
    std::memcpy(scanned->name, old.name, sizeof scanned->name);
    std::memcpy(scanned->displayName, old.displayName, sizeof scanned->displayName);
  }
}

ProgramNode* FindSameProgram(ProgramNode* head, const ProgramRecord& record) {
  for (; head; head = head->pNext)
    if (CProgramList::IsSameProgram(head, &record)) return head;
  return nullptr;
}

ProgramNode** TailOf(ProgramNode** head) {
  while (*head) head = &(*head)->pNext;
  return head;
}

int CountOf(const ProgramNode* head) {
  int n = 0;
  for (; head; head = head->pNext) ++n;
  return n;
}

// Calls take(record) for every digital record, satellite by satellite and
// transponder by transponder, then the cable and the terrestrial list; stops
// when take answers false.
template <class Take>
void ForEachDigitalRecord(const SatelliteNode* tree, const ProgramNode* cable, const ProgramNode* terrestrial,
                          Take take) {
  for (const SatelliteNode* sat = tree; sat; sat = sat->next)
    for (const TransponderNode* tp = sat->transponders; tp; tp = tp->next)
      for (const ProgramNode* p = tp->records; p; p = p->pNext)
        if (!take(*p)) return;
  for (const ProgramNode* list : {cable, terrestrial})
    for (const ProgramNode* p = list; p; p = p->pNext)
      if (!take(*p)) return;
}

// Copies of the digital records that pass keep, in list order; a failed allocation ends the list.
template <class Keep>
ProgramNode* CopyDigitalRecords(const SatelliteNode* tree, const ProgramNode* cable, const ProgramNode* terrestrial,
                                Keep keep) {
  ProgramNode* head = nullptr;
  ProgramNode** tail = &head;
  ForEachDigitalRecord(tree, cable, terrestrial, [&](const ProgramRecord& record) {
    if (!keep(record)) return true;
    auto* copy = new (std::nothrow) ProgramNode();
    if (!copy) return false;
    static_cast<ProgramRecord&>(*copy) = record;
    *tail = copy;
    tail = &copy->pNext;
    return true;
  });
  return head;
}

bool IsTerrestrialType(int type) {
  switch (type) {
    case 8: case 16: case 32: case 64: case 0x20000: case 0x40000: case 0x80000:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Numbering and the merges.

void CMainFrame::GiveNewNumber(ProgramRecord* record) {
  record->number = ++m_nHighestProgramNumber;
  if (IsUnnamed(*record)) SetName(record, DefaultName(record->number));
}

void CMainFrame::RenumberTransponder(const TransponderNode* old, TransponderNode* scanned) {
  for (ProgramNode* record = scanned->records; record; record = record->pNext) {
    if (const ProgramNode* twin = FindSameProgram(old->records, *record)) {
      record->number = twin->number;
      CarryUserFields(record, *twin);
    } else {
      GiveNewNumber(record);
    }
  }
}

void CMainFrame::MergeSatelliteIntoTree(SatelliteNode* node) {
  // Each node of the chain is merged on its own, so a chain that names one
  // satellite twice, or one the tree has, never holds the satellite twice.
  while (node) {
    SatelliteNode* next = node->next;
    node->next = nullptr;
    MergeOneSatellite(node);
    node = next;
  }
}

void CMainFrame::MergeOneSatellite(SatelliteNode* node) {
  SatelliteNode** slot = &m_pSatelliteTree;
  while (*slot && (*slot)->fileStem.CompareNoCase(node->fileStem) != 0) slot = &(*slot)->next;
  if (!*slot) {
    for (TransponderNode* tp = node->transponders; tp; tp = tp->next) {
      for (ProgramNode* record = tp->records; record; record = record->pNext) GiveNewNumber(record);
      tp->count = CountOf(tp->records);
    }
    *slot = node;
    return;
  }
  // A satellite without transponders takes the scanned ones as they come.
  SatelliteNode* satellite = *slot;
  for (TransponderNode* scanned = node->transponders; scanned;) {
    TransponderNode* next = scanned->next;
    scanned->next = nullptr;
    scanned->count = CountOf(scanned->records);
    TransponderNode** place = &satellite->transponders;
    while (*place && !IsSameTransponder(*place, scanned)) place = &(*place)->next;
    if (!scanned->records) {
      // A transponder that brought no service leaves the channels the list has on it.
      delete scanned;
    } else if (*place) {
      TransponderNode* old = *place;
      RenumberTransponder(old, scanned);
      scanned->next = old->next;
      *place = scanned;
      FreeProgramList(old->records);
      delete old;
    } else {
      for (ProgramNode* record = scanned->records; record; record = record->pNext) GiveNewNumber(record);
      *place = scanned;
    }
    scanned = next;
  }
  node->transponders = nullptr;
  delete node;
}

void CMainFrame::MergeIntoCableList(ProgramNode* records) {
  while (records) {
    ProgramNode* record = records;
    records = records->pNext;
    record->pNext = nullptr;
    ProgramNode** place = &m_pCableList;
    while (*place && !CProgramList::IsSameProgram(*place, record)) place = &(*place)->pNext;
    if (*place) {
      ProgramNode* old = *place;
      record->number = old->number;
      CarryUserFields(record, *old);
      record->pNext = old->pNext;
      delete old;
    } else {
      GiveNewNumber(record);
    }
    *place = record;
  }
}

void CMainFrame::MergeIntoTerrestrialList(ProgramNode* records) {
  if (m_nLcnSelect) {
    m_nAscendTimes = 2;
    m_nAscend = 1;
  }
  // The channels of every scanned frequency leave the list; the scanned ones follow the others.
  ProgramNode* removed = nullptr;
  ProgramNode** removedTail = &removed;
  for (ProgramNode** place = &m_pTerrestrialList; *place;) {
    bool scannedFrequency = false;
    for (const ProgramNode* r = records; r && !scannedFrequency; r = r->pNext)
      scannedFrequency = r->tuning.frequency == (*place)->tuning.frequency;
    if (!scannedFrequency) {
      place = &(*place)->pNext;
      continue;
    }
    ProgramNode* old = *place;
    *place = old->pNext;
    old->pNext = nullptr;
    *removedTail = old;
    removedTail = &old->pNext;
  }
  for (ProgramNode* record = records; record; record = record->pNext) {
    GiveNewNumber(record);
    if (const ProgramNode* old = FindSameProgram(removed, *record)) CarryUserFields(record, *old);
  }
  *TailOf(&m_pTerrestrialList) = records;
  FreeProgramList(removed);
}

void CMainFrame::ReleaseScanRequests() {
  // A cancelled scan's requests hold what it found before the cancel: that is
  // merged too. The requests are their callers'; the frame only lets go of them.
  if (m_pSatelliteScan) {
    MergeSatelliteScanResults(m_pSatelliteScan->TakeFoundTree());
    m_pSatelliteScan->FreeScanItems();
  }
  if (m_pCableScanRequest) {
    MergeCableScanResults(m_pCableScanRequest->TakeFound());
    m_pCableScanRequest->FreeItems();
  }
  if (m_pTerrestrialScanRequest) {
    MergeTerrestrialScanResults(m_pTerrestrialScanRequest->TakeFound());
    m_pTerrestrialScanRequest->FreeItems();
  }
  m_pSatelliteScan = nullptr;
  m_pCableScanRequest = nullptr;
  m_pTerrestrialScanRequest = nullptr;
}

// ---- The favourite list.

void CMainFrame::RebuildFavoriteList() {
  FreeProgramList(m_pFavoriteList);
  SetFavoriteList(CopyDigitalRecords(m_pSatelliteTree, m_pCableList, m_pTerrestrialList,
                                     [](const ProgramRecord&) { return true; }));
}

void CMainFrame::BuildFavoriteListFromChecked() {
  FreeProgramList(m_pFavoriteList);
  SetFavoriteList(CopyDigitalRecords(m_pSatelliteTree, m_pCableList, m_pTerrestrialList,
                                     [](const ProgramRecord& record) { return record.checked != 0; }));
  m_bFavoritesChanged = TRUE;
  SaveFavoriteList(m_pFavoriteList);
}

void CMainFrame::RefreshCurrentProgramAfterScan() {
  if (m_bScanDone) {
    bool kept = false;
    for (const ProgramNode* p = m_pFavoriteList; p && !kept; p = p->pNext)
      kept = CString(p->name).CompareNoCase(m_currentProgram.name) == 0;
    if (!kept && m_pFavoriteList) m_currentProgram = *m_pFavoriteList;
  }
  if (m_pControlPanel) {
    m_pControlPanel->SetChannelNumber(m_currentProgram.number);
    m_pControlPanel->SetChannelName(m_currentProgram.name);
    SyncPanelSelection(m_currentProgram.number, m_currentProgram.name);
  }
  DestroyProgramListPanel();
}

// ---- The channel-list panel.

void CMainFrame::DestroyProgramListPanel() {
  if (!m_pProgramListPanel) return;
  ReleaseListScrollBars();
  if (m_pProgramListPanel->GetSafeHwnd()) m_pProgramListPanel->DestroyWindow();
  delete m_pProgramListPanel;
  m_pProgramListPanel = nullptr;
}

void CMainFrame::OnFavoriteList() {
  m_bFavoritesChanged = FALSE;
  if (m_pProgramListPanel && m_pProgramListPanel->GetSafeHwnd()) {
    m_pProgramListPanel->ShowWindow(m_pProgramListPanel->IsWindowVisible() ? SW_HIDE : SW_SHOW);
  } else {
    DestroyProgramListPanel();
    CreateProgramListPanel();  // nothing without the skin group "Favorite_List"
  }
  CountFavoriteCategories();
  SyncPanelSelection(m_currentProgram.number, m_currentProgram.displayName);
}

void CMainFrame::RecreateProgramListPanel(int category) {
  DestroyProgramListPanel();
  m_nBroadcastMode = category;
  CreateProgramListPanel();
}

void CMainFrame::RefreshProgramListPanel() {
  CountFavoriteCategories();
  // After a scan the panel opens on the category of the receivers' kind; a
  // later match wins, so a home with several kinds opens on cable.
  auto scanCategory = [this] {
    int category = m_nBroadcastMode;
    if (m_dwDeviceTypeWord & kTerrestrialListTypes) category = 7;
    if (m_dwDeviceTypeWord & kSatelliteListTypes) category = 5;
    if (m_dwDeviceTypeWord & kCableListTypes) category = 6;
    return category;
  };
  if (!IsProgramListPageVisible()) {
    if (m_bScanDone) m_nBroadcastMode = scanCategory();
    return;
  }
  DestroyProgramListPanel();
  if (m_bScanDone) {
    m_bScanDone = FALSE;
    m_nBroadcastMode = scanCategory();
  }
  CreateProgramListPanel();
  if (m_pProgramListPanel) m_pProgramListPanel->RestoreSelection();
}

BOOL CMainFrame::IsProgramListPageVisible() const {
  // pending C1: the setup sheet's program-list page and whether its window shows
  return FALSE;
}

void CMainFrame::NotifyProgramListPage() {
  // pending C1: the program-list page's list control takes the twelve class names
}

// ---- Commands beside the lists.

void CMainFrame::OnLastChannel() {
  if (m_pDeviceManager && m_pDeviceManager->GetLastDeviceIndex() > 1) return;
  const int state = GetDeviceState(FALSE, -1);
  if (state != kStateIdle && state != kStateLive) return;
  ProgramNode* list = m_bPrevSourceAnalogOrFm ? m_pAnalogList : m_pFavoriteList;
  ProgramNode* record = list;
  while (record && record->number != m_nPreviousNumber) record = record->pNext;
  // Without the previous channel in its list nothing plays: PlayChannel of
  // nothing would stop what plays now.
  if (!record) return;
  const int number = record->number;
  PlayChannel(record);
  if (m_pProgramListPanel && m_pProgramListPanel->GetSafeHwnd() && m_pProgramListPanel->IsWindowEnabled() &&
      number != -1)
    m_pProgramListPanel->SelectChannel(number);
}

void CMainFrame::OnSignalFinder() {
  if (!m_pDeviceManager) return;
  // The receivers are the devices before the file-playback graph, the last index.
  const int receivers = m_pDeviceManager->GetLastDeviceIndex();
  int first = -1;
  int chosen = -1;
  for (int device = 0; device < receivers && chosen < 0; ++device) {
    if (!IsTerrestrialType(m_pDeviceManager->GetDeviceType(device))) continue;
    if (first < 0) first = device;
    if (GetDeviceState(FALSE, device) == kStateIdle) chosen = device;
  }
  if (first < 0) return;
  if (chosen < 0) {
    if (first == m_pDeviceManager->GetCurrentDevice()) {
      if (!StopCurrentUntilIdle()) return;
    } else {
      StopDeviceUntilIdle(first);
      if (GetDeviceState(FALSE, first) != kStateIdle) return;
    }
    chosen = first;
  }
  DisableSignalMonitor();
  RunSignalFinderDialog(chosen);
  EnableSignalMonitor();
}

void CMainFrame::RunSignalFinderDialog(int) {
  // The antenna signal finder dialog is not built: nothing runs.
}

void CMainFrame::OnUpdateStop(CCmdUI* cmd) { cmd->Enable(m_pMultiCaptureDlg == nullptr); }

// ---- The scan dialogs and the scan power mode.

void CMainFrame::ShowScanDialogs() {
  RunScanProgressDialog();
  RunScanSummary(ScanFoundText());
  m_nScanTvCount = 0;
  m_nScanRadioCount = 0;
}

void CMainFrame::RunScanProgressDialog() {
  CScanProgressDlg dialog;
  m_pScanProgressDlg = &dialog;
  dialog.DoModal();
  m_pScanProgressDlg = nullptr;
}

void CMainFrame::EnterScanPowerMode() { FinishSwitchSettings(TRUE); }

void CMainFrame::LeaveScanPowerMode() {
  RestoreSavedPowerPolicy();
  m_nPowerMgr = 0;
  SaveSettings();
}
