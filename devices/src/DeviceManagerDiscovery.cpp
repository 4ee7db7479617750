// Discovery: the two enumeration passes, the placement of records in the
// three tables, the graphs of the found receivers and their release.
#include <algorithm>
#include <cstring>

#include "bda/ks.h"
#include "dshow/uuids.h"
#include "DeviceEnumeration.h"
#include "DeviceManagerInternal.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "timeshift/DvdBurnControl.h"
#include "win32/codepage.h"

namespace {

using devicemanager::CopyText;

constexpr int kGraphTuner = 1;
constexpr int kGraphFilePlayback = 8;
constexpr size_t kDisplayNameChars = 260;

// The two-interface USB receiver with one of its halves missing.
bool HalfOfUsbHybrid(int tuners, const DeviceRecord& tuner, int captures, const DeviceRecord& capture) {
  return (tuners == 1 && captures == 0 && DeviceTableRowOf(tuner.matchString) == 1) ||
         (captures == 1 && tuners == 0 && DeviceTableRowOf(capture.matchString) == 36);
}

// The time-shift filter's disc recorder learns the frame's window.
void PassNotifyWindow(CTunerGraph* graph, HWND window) {
  if (IDvdBurnControl* burn = graph->GetDvdBurnControl()) burn->SetNotifyWindow(window);
}

}  // namespace

BOOL CDeviceManager::DiscoverDevices() {
  ReleaseGraphs();  // a second discovery starts afresh
  for (DeviceRecord* table : {tunerRecords_, captureRecords_, frontEndRecords_}) std::fill_n(table, kMaxDevices, DeviceRecord{});
  deviceCount_ = kPresetDeviceCount;
  if (!comInitialized_) comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
  EnumerateCategory(KSCATEGORY_BDA_NETWORK_TUNER);
  EnumerateCategory(CLSID_VideoInputDeviceCategory);
  RecountOrdinals();

  if (HalfOfUsbHybrid(CountTunerRecords(), tunerRecords_[0], devicemanager::LeadingRecords(captureRecords_),
                      captureRecords_[0])) {
    static const char kDriverWarning[] = "Q41a";
    if (notifyWindow_)
      SendMessage(notifyWindow_, WM_DEVICE_NOTIFY, reinterpret_cast<WPARAM>(kDriverWarning), 10);
    return FALSE;
  }

  // At most four receiver graphs: the loops run below the preset count, less the playback graph.
  const int limit = std::min(deviceCount_, kMaxDevices) - 1;
  int started = 0;
  for (int j = 0; j < limit && tunerRecords_[j].Used(); ++j) {
    if (!StartGraph(tunerRecords_[j], started, kGraphTuner)) continue;
    const DeviceRecord* refined = graphs_[started]->GetDeviceRecord();
    tunerRecords_[j].networkKind = refined->networkKind;
    tunerRecords_[j].deviceType = refined->deviceType;
    graphRecord_[started++] = j;
  }
  // Rows 34 and 35, the only rows of table C, are second front ends of a receiver that has its graph.
  for (int j = started; j < limit && frontEndRecords_[j].Used(); ++j) {
    const int row = DeviceTableRowOf(frontEndRecords_[j].matchString);
    if (row == 34 || row == 35 || !StartGraph(frontEndRecords_[j], started, kGraphTuner)) continue;
    graphRecord_[started++] = j;
  }
  if (started == 0) return FALSE;

  deviceCount_ = started;
  // The file-playback graph has no receiver of its own: it gets an empty record.
  if (!StartGraph(DeviceRecord{}, started, kGraphFilePlayback)) return TRUE;
  playbackDevice_ = started;
  deviceCount_ = started + 1;
  return TRUE;
}

int CDeviceManager::StartGraph(const DeviceRecord& record, int slot, int use) {
  auto graph = std::make_unique<CTunerGraph>();
  graph->SetDecoderKind(decoderKind_);
  graph->SetDeviceInfo(&record);
  graph->SetGraphUse(use);
  if (!graph->Start()) return 0;
  graph->SetWindows(videoWindows_[slot], notifyWindow_);
  graph->SetDeviceIndex(slot);
  PassNotifyWindow(graph.get(), notifyWindow_);
  graphs_[slot] = std::move(graph);
  return 1;
}

void CDeviceManager::ReleaseDevices() {
  ReleaseGraphs();
  if (comInitialized_) {
    CoUninitialize();
    comInitialized_ = false;
  }
}

void CDeviceManager::ReleaseGraphs() {
  for (auto& graph : graphs_) {
    if (!graph) continue;
    if (graph->GetDeviceRecord()->deviceType & kSatelliteTypes) graph->SetLnbPower(FALSE);
    graph->Stop();
    graph.reset();
  }
  playbackDevice_ = -1;
}

HRESULT CDeviceManager::EnumerateCategory(REFGUID category) {
  const bool tunerPass = category == KSCATEGORY_BDA_NETWORK_TUNER;
  bool noDevices = false;
  const HRESULT hr = devices::detail::ForEachDevice(
      category,
      [&](IMoniker*, const std::wstring& displayName, int) {
        const std::wstring lower = displayName.substr(0, kDisplayNameChars - 1);
        // A device without a setup row gets no slot text rather than the previous device's.
        locationText_[0] = '\0';
        if (tunerPass) {
          char information[260] = {};
          GetDeviceLocation(win32::FromWide(lower).c_str(), category, information, sizeof information);
        }
        if (const DeviceTableRow* row = MatchDeviceTable(lower)) PlaceRecord(*row, locationText_);
        return false;
      },
      &noDevices);
  if (noDevices) return E_UNEXPECTED;
  return hr;
}

void CDeviceManager::PlaceRecord(const DeviceTableRow& row, const char* location) {
  DeviceRecord* table = Table(row.table);
  // The fill count is what the table holds, so a record of the other pass's table is
  // placed by its rule instead of replacing one; a full table leaves the device out.
  const int count = devicemanager::LeadingRecords(table);
  if (count == kMaxDevices) return;
  int place = count;
  if (row.insertion == DeviceInsertion::kFront) {
    place = 0;
  } else if (row.insertion == DeviceInsertion::kRanked) {
    while (place > 0 && !row.RanksBelow(DeviceTableRowOf(table[place - 1].matchString))) --place;
  }
  for (int k = count; k > place; --k) table[k] = std::move(table[k - 1]);

  DeviceRecord record;
  record.matchString = DeviceTableString(row.row);
  record.networkKind = row.networkKind;
  record.deviceType = row.deviceType;
  if (row.table != DeviceTableKind::kCapture) {
    const bool locationFirst = row.row == 1 || row.row == 34;
    CopyText(record.label, sizeof record.label, locationFirst ? location : " ");
    CopyText(record.location, sizeof record.location, locationFirst ? " " : location);
  }
  table[place] = std::move(record);
}

// Each record counts the earlier records of its table with the same string.
void CDeviceManager::RecountOrdinals() {
  for (DeviceRecord* table : {tunerRecords_, captureRecords_, frontEndRecords_}) {
    for (int j = 0; j < kMaxDevices && table[j].Used(); ++j) {
      table[j].ordinal = 0;
      for (int k = 0; k < j; ++k)
        if (!table[j].matchString.empty() && SameMatchString(table[k].matchString, table[j].matchString))
          ++table[j].ordinal;
    }
  }
}
