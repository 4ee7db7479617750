// Tuner inputs and the device picks: which device a program of a type plays
// on (PickDeviceForType, which makes it the preferred device) or would play on
// (FindDeviceForType), and the numbering of the tuner inputs.
#include <algorithm>
#include <iterator>

#include "DeviceManagerInternal.h"
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

using devicemanager::FamilyTypes;
using devicemanager::HoldsRecording;

namespace {

// Chooses a device slot for a program type and keeps the result in preferredDevice_, which the
// analog and FM preparation reads later. Picking changes that preference through
// AssignDeviceInput, while FindDeviceForType is const and leaves it alone. Both may move from a
// busy device to another of the same type, but by different rules. Inputs come in zero-based,
// while the numbers checked by ServesTunerInput and held in tunerInputs_ are compared as input +
// 1.
constexpr int kAvInput = 998, kAvInputOther = 999;  // the AV inputs' channel numbers, in place of a kind

}  // namespace

int CDeviceManager::GetTunerInputCount(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetTunerInputCount() : 0;
}

int CDeviceManager::GetCurrentTunerInput(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetCurrentTunerInput() : -1;
}

// Both a missing graph and a graph without inputs give -1, so a caller can't tell the two apart.
int CDeviceManager::CheckTunerInput(int index) const {
  return GetTunerInputCount(index) > 0 ? GetCurrentTunerInput(index) : -1;
}

// The preference is stored before the graph is looked up, so it changes even when the answer is
// FALSE.
BOOL CDeviceManager::SelectTunerInput(int, int index) {
  preferredDevice_ = Resolve(index);
  return GetGraph(preferredDevice_) ? TRUE : FALSE;
}

// A negative input stores the index unresolved and hands value to the graph; otherwise value is
// ignored and input itself is set.
int CDeviceManager::AssignDeviceInput(int input, int value, int index, int type) {
  const int device = Resolve(index);
  preferredDevice_ = device;
  CTunerGraph* graph = GetGraph(device);
  if (input < 0) {
    preferredDevice_ = index;  // -1 clears the preference
    if (graph) graph->SetTunerInput(value);
    return 0;
  }
  if (!graph) return 0;
  graph->SetTunerInput(input);
  // Type 0 accepts whatever device is there. A mismatch returns 0, but the preference and the
  // input set above stay in place.
  if (type != 0 && type != graph->GetDeviceRecord()->deviceType) return 0;
  // The second column holds one-based numbers, and 0 there can't match because input is at least 0
  // here.
  const bool second = input != device && GetTunerInputCount(device) > 0 &&
                      device < static_cast<int>(std::size(tunerInputs_)) && tunerInputs_[device][1] == input + 1;
  return SelectTunerInput(second ? 1 : 0, device);
}

// The busy exchange of a pick: a busy candidate gives way to a free twin of the
// same card, or to one that holds no recording while it is current or recording.
int CDeviceManager::PickExchange(int d, int input, int start, int programType) const {
  if (IsFree(d)) return d;
  // Type 5 must match the input every time; type 4 only when start lies past the last device.
  const bool checkInput = programType == 5 || (programType == 4 && start >= deviceCount_);
  for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i) {
    if (i == d || !graphs_[i] || !graphs_[d]) continue;
    const DeviceRecord* own = graphs_[d]->GetDeviceRecord();
    const DeviceRecord* other = graphs_[i]->GetDeviceRecord();
    // A twin has the same type and a match string that contains the candidate's own.
    if (other->deviceType != own->deviceType || other->matchString.find(own->matchString) == std::wstring::npos)
      continue;
    if (checkInput && !ServesTunerInput(i, input + 1)) continue;
    if (IsFree(i)) return i;
    // The candidate changes while the loop runs, so later slots are compared with the new d. With
    // 0 recording, 1 busy without a recording and 2 a free twin, d becomes 1 and then 2 is
    // returned.
    if ((i == currentDevice_ || HoldsRecording(GetDeviceState(d))) && !HoldsRecording(GetDeviceState(i))) d = i;
  }
  return d;
}

// The meaning of start depends on the type: a device index in most cases, but for the AV numbers a
// position among the analog-capable devices. When no device fits, the answer is analogDevice_ and
// the preference stays as it was.
int CDeviceManager::PickDeviceForType(int input, int start, int programType) {
  if (input < 0) {
    preferredDevice_ = -1;
    return analogDevice_;
  }
  auto take = [&](int d) {
    AssignDeviceInput(input, start, d, 0);
    return preferredDevice_;
  };
  const int32_t family = FamilyTypes(programType);
  // A start device of the right family is taken even when busy; PickExchange is not consulted
  // here.
  if (family && GraphHasType(start, family)) return take(start);

  const int count = std::min(deviceCount_, static_cast<int>(kMaxDevices));
  const bool av = programType == kAvInput || programType == kAvInputOther;
  switch (programType) {
    case 1: case 2: case 3:
      for (int i = 0; i < count; ++i)
        if (GraphHasType(i, family)) return take(i);
      return analogDevice_;
    case 4:
      for (int i = std::max(start, 0); i < count; ++i)
        if (HasAnalogTv(i)) return take(PickExchange(i, input, start, programType));
      break;
    case 5:
      for (int i = 0; i < count; ++i) {
        // This test comes first, so from start onward an open cable device can still be exchanged
        // when busy, while a match by the next test is taken as it is.
        if (i >= start && HasOpenCable(i)) return take(PickExchange(i, input, start, programType));
        if (GraphHasType(i, kOpenCableTypes)) return take(i);
      }
      break;
    case 10:
      if (HasFmRadio(start)) return take(start);
      break;
    default:
      if (!av) return analogDevice_;
      for (int i = 0, position = 0; i < count; ++i) {
        // The position advances only on analog-capable devices. With those at slots 1 and 3 and
        // start 1, slot 1 uses up position 0 and slot 3 is picked.
        if (!HasAnalogTv(i) || position++ != start) continue;
        preferredDevice_ = i;
        SelectTunerInput(0, i);
        return i;
      }
  }

  // Reached when types 4, 5, 10 or the AV numbers found nothing from start; this search begins
  // again at slot 0.
  int fallback = -1;
  for (int i = 0; i < count && fallback < 0; ++i) {
    const bool holds = programType == 5 ? HasOpenCable(i) : programType == 10 ? HasFmRadio(i) : HasAnalogTv(i);
    if (holds) fallback = i;
  }
  if (fallback < 0) return analogDevice_;
  if (programType == 4) return take(PickExchange(fallback, input, start, programType));
  if (programType == 10) {
    AssignDeviceInput(input, 0, fallback, 0);
    return preferredDevice_;
  }
  if (av) {
    SelectTunerInput(0, fallback);
    return fallback;
  }
  AssignDeviceInput(input, start, -1, 0);  // open cable: the current device
  return preferredDevice_;
}

// Answers -1 when types 1 to 5 or 10 have no device; other types, the AV numbers included, give
// analogDevice_.
int CDeviceManager::FindDeviceForType(int input, int start, int programType) const {
  const int count = std::min(deviceCount_, static_cast<int>(kMaxDevices));
  const int32_t family = FamilyTypes(programType);
  int choice = -1;
  if (family && start >= 0 && GraphHasType(start, family)) {
    choice = start;
  } else {
    switch (programType) {
      case 1: case 2: case 3:
        for (int i = 0; i < count && choice < 0; ++i)
          if (GraphHasType(i, family)) choice = i;
        break;
      case 4:
        for (int i = std::max(start, 0); i < count && choice < 0; ++i)
          if (HasAnalogTv(i)) choice = i;
        for (int i = 0; i < count && choice < 0; ++i)
          if (HasAnalogTv(i)) choice = i;
        break;
      case 5:
        for (int i = 0; i < count && choice < 0; ++i)
          if (GraphHasType(i, kOpenCableTypes) || (i >= start && HasOpenCable(i))) choice = i;
        break;
      case 10:
        // Here start counts FM devices rather than slots, and the match returns at once without
        // the busy check below.
        for (int i = 0, position = 0; i < count; ++i)
          if (HasFmRadio(i) && position++ == start) return i;
        return -1;
      default:
        return analogDevice_;
    }
  }
  if (choice < 0 || IsFree(choice)) return choice;
  const int32_t type = graphs_[choice]->GetDeviceRecord()->deviceType;
  for (int i = 0; i < count; ++i) {
    if (i == choice || !graphs_[i] || graphs_[i]->GetDeviceRecord()->deviceType != type) continue;
    // Type 3 is exempt from the input check; for the others the replacement has to serve the same
    // input.
    if (programType != 3 && !ServesTunerInput(i, input + 1)) continue;
    if (IsFree(i)) return i;
    // A busy replacement is accepted only if it is the current device and holds no recording; a
    // free one found later still wins.
    if (i == currentDevice_ && !HoldsRecording(GetDeviceState(i))) choice = i;
  }
  return choice;
}

int* CDeviceManager::ComputeTunerInputs() {
  // The value 100 in the first cell marks the table as not yet computed. It is overwritten once
  // slot 0 has a graph, and until then each call computes again.
  if (tunerInputs_[0][0] != 100) return &tunerInputs_[0][0];
  int satellites = 0, terrestrials = 0;
  bool row25Before = false, row28Before = false;
  const int rows = static_cast<int>(std::size(tunerInputs_));
  for (int i = 0; i < kMaxDevices && graphs_[i]; ++i) {
    const DeviceRecord* record = graphs_[i]->GetDeviceRecord();
    // The counts include the device at hand, so the first satellite device already sees 1.
    if (record->deviceType & kSatelliteTypes) ++satellites;
    if (record->deviceType & (8 | 16 | 32 | 64)) ++terrestrials;
    const int row = DeviceTableRowOf(record->matchString);
    int first = 1, second = 0;
    if (row == 27 || row == 28) {
      first = satellites;
    } else if (row == 25) {
      first = terrestrials;
    } else if (row == 26) {
      first = terrestrials - 1;
      // With rows 28, 25 and 26 in that order, the last two being terrestrial, the third device
      // has a count of 2 and gets first 2 and second 1; without both earlier rows it would get
      // first 1 and second 0.
      if (row25Before && row28Before) {
        first = terrestrials;
        second = terrestrials - 1;
      }
    }
    if (i < rows) {
      tunerInputs_[i][0] = first;
      tunerInputs_[i][1] = second;
    }
    // Updated after the row is written, so the flags speak of earlier devices only.
    row25Before |= row == 25;
    row28Before |= row == 28;
  }
  return &tunerInputs_[0][0];
}
