// What the devices do: their graph class, how many are active, what each
// plays, and the first analog TV capture record.
#include "DeviceManagerInternal.h"
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

// Answers from the graph slots and capture records without changing the manager; when a graph is
// missing, each per-device query falls back to its own default, here 1, the tuner use.
int CDeviceManager::GetDeviceClass(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetGraphUse() : 1;
}

int CDeviceManager::CountActiveDevices() const {
  int count = 0;
  for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i)
    if (graphs_[i] && !IsFree(i)) ++count;
  return count;
}

// Slot 0 is also the answer when nothing is active, so CountActiveDevices has to tell the two
// cases apart.
int CDeviceManager::GetLastActiveDevice() const {
  int last = 0;
  for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i)
    if (graphs_[i] && !IsFree(i)) last = i;
  return last;
}

GraphProgram* CDeviceManager::GetCurrentProgram(int index) const {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetCurrentProgram() : nullptr;
}

std::string CDeviceManager::GetPlayFileTitle(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetPlayFileTitle() : std::string();
}

CDeviceManager::CaptureRecordSlot CDeviceManager::FindAnalogCaptureRecord() const {
  for (int i = 0; i < kMaxDevices; ++i) {
    // The first unused record ends the search, so records behind a gap are not seen; its index is
    // returned with FALSE.
    if (!captureRecords_[i].Used()) return {i, FALSE};
    if (captureRecords_[i].deviceType & (512 | 2048 | 4096)) return {i, TRUE};
  }
  return {kMaxDevices, FALSE};
}
