// Construction, windows, the tables' counts and the small setters.
#include "devices/DeviceManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DeviceManagerInternal.h"
#include "devices/TunerGraph.h"

// Keeps the manager's settings and hands out its graphs, records and titles to the rest of the
// class. The windows and the decoder kind are only stored here; StartGraph passes them to each
// graph it makes, so they must be set before DiscoverDevices. Graph lookups go through GetGraph,
// which yields null for an empty slot, and the setters then do nothing.
CDeviceManager::CDeviceManager() = default;

// Releases what ReleaseDevices has not: the graphs and the COM initialisation.
CDeviceManager::~CDeviceManager() { ReleaseDevices(); }

void CDeviceManager::SetWindows(HWND notifyWindow, const HWND* windows, int count) {
  notifyWindow_ = notifyWindow;
  // A null array forces the count to 0, so the copy below reads nothing.
  count = windows ? std::clamp(count, 0, kMaxDevices) : 0;
  std::copy(windows, windows + count, videoWindows_);
  videoWindowCount_ = count;
}

void CDeviceManager::SetDecoderKind(int kind) { decoderKind_ = kind; }

void CDeviceManager::CopyIntArray(const int* values, int rows, int columns) {
  if (!values || rows <= 0 || columns <= 0) return;
  // The values are copied as one flat run, so the caller's column count must equal that of
  // tunerInputs_ for rows to stay aligned. Surplus values are dropped.
  const int count = std::min(rows * columns, static_cast<int>(sizeof tunerInputs_ / sizeof(int)));
  std::copy(values, values + count, &tunerInputs_[0][0]);
}

// The manager keeps ownership: the pointer dies when ReleaseGraphs empties the slot.
CTunerGraph* CDeviceManager::GetGraph(int index) const {
  index = Resolve(index);
  return index >= 0 && index < kMaxDevices ? graphs_[index].get() : nullptr;
}

namespace {

DWORD TypesOf(const DeviceRecord* table) {
  DWORD types = 0;
  for (int i = 0, n = devicemanager::LeadingRecords(table); i < n; ++i) types |= static_cast<DWORD>(table[i].deviceType);
  return types;
}

}  // namespace

int CDeviceManager::CountTunerRecords() const { return devicemanager::LeadingRecords(tunerRecords_); }

DWORD CDeviceManager::GetAllDeviceTypes() const {
  return TypesOf(tunerRecords_) | TypesOf(captureRecords_) | TypesOf(frontEndRecords_);
}

int CDeviceManager::GetLastDeviceIndex() const { return deviceCount_ - 1; }

DeviceRecord* CDeviceManager::GetDeviceRecord(int index) {
  // The last counted slot belongs to the playback graph, so with deviceCount_ 3 only indexes 0 and
  // 1 pass.
  if (index < 0 || index > deviceCount_ - 2 || index >= kMaxDevices) return nullptr;
  // A graph that failed to start leaves its record behind: later graphs took earlier slots.
  return &tunerRecords_[graphs_[index] ? graphRecord_[index] : index];
}

const DeviceRecord& CDeviceManager::Record(const DeviceRecord* table, int i) {
  // Static, so the reference returned for an index out of range stays valid after the call.
  static const DeviceRecord kEmpty;
  return i >= 0 && i < kMaxDevices ? table[i] : kEmpty;
}

DeviceRecord* CDeviceManager::Table(DeviceTableKind kind) {
  switch (kind) {
    case DeviceTableKind::kTuner: return tunerRecords_;
    case DeviceTableKind::kCapture: return captureRecords_;
    case DeviceTableKind::kFrontEnd: return frontEndRecords_;
  }
  return tunerRecords_;
}

void CDeviceManager::SelectDeviceByWindow(HWND window, BOOL keepAudio, int index) {
  int found = -1;
  // A null window must not be searched for, as it would match a graph that has no owner window.
  for (int i = 0; window && i < kMaxDevices && found < 0; ++i)
    if (graphs_[i] && graphs_[i]->GetVideoOwnerWindow() == window) found = i;
  if (found < 0 && index >= 0 && index < kMaxDevices && graphs_[index]) found = index;
  if (found < 0) return;
  // The old device is muted before the role moves; when nothing was found, the return above leaves
  // both device and sound as they were.
  MuteDevice(currentDevice_);
  currentDevice_ = found;
  if (!keepAudio) ApplyAudioSettings(found);
}

void CDeviceManager::MuteDevice(int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->ControlAudio(1, 1, 0);
}

const char* CDeviceManager::FormatDeviceTitle(int index, const char* name) {
  if (index < 0 || index >= kMaxDevices) return "";
  char* title = deviceTitles_[index];
  // The name gives way to the device number: a long broadcast name is cut, never the buffer overrun.
  const int suffix = std::snprintf(nullptr, 0, " #%d", index + 1);
  // For index 0 the suffix " #1" takes 3 characters, which leaves the name the field size less 4,
  // the last byte being the terminator.
  const int room = static_cast<int>(sizeof deviceTitles_[index]) - 1 - suffix;
  const int length = name ? static_cast<int>(strnlen(name, static_cast<size_t>(room))) : 0;
  std::snprintf(title, sizeof deviceTitles_[index], "%.*s #%d", length, name ? name : "", index + 1);
  return title;
}

// HideDeviceVideo compares a video's parent with this window, to leave it showing when asked to.
void CDeviceManager::SetEpgVideoWindow(HWND window) { epgVideoWindow_ = window; }

void CDeviceManager::SetAudioSourceKindAll(int value) {
  // The receivers only: the file-playback graph has no analog encoders.
  for (int i = 0; i <= deviceCount_ - 2 && i < kMaxDevices; ++i)
    if (graphs_[i]) graphs_[i]->SetAudioInputMode(value);
}

void CDeviceManager::SetAudioSourceIndex(int value, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->SetAudioInputDevice(value);
}
