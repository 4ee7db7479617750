// CTunerGraph's small services around Start and Stop: the records, the tuner
// power, the source filter's network kind, the device lists and the rebuild
// of the tuning graph after a new record.
#include "DeviceEnumeration.h"
#include "TunerGraphInternal.h"
#include "devices/TunerGraph.h"
#include "dshow/strmif.h"
#include "timeshift/DvdBurnControl.h"

using devices::detail::SafeRelease;

namespace devices::detail {

bool MatchesAny(const std::wstring& text, std::initializer_list<const char*> strings) {
  for (const char* s : strings)
    if (EqualsIgnoringAsciiCase(std::wstring_view(text), std::string_view(s))) return true;
  return false;
}

}  // namespace devices::detail

void CTunerGraph::SetDeviceInfo(const DeviceRecord* record) {
  if (record) deviceRecord_ = *record;
}

void CTunerGraph::SetCaptureDeviceInfo(const DeviceRecord* record) {
  if (record) captureRecord_ = *record;
}

IDvdBurnControl* CTunerGraph::GetDvdBurnControl() const { return dvdBurnControl_; }

void CTunerGraph::SetTunerPower(int on) {
  // The last value is this receiver's own: a process-wide one would skip the
  // command for every receiver after the first.
  if (on == tunerPower_) return;
  if (!bdaActive_) {
    if (sourcePower_) {
      sourcePower_->SetPower(on);
      tunerPower_ = on;
    }
  } else if (CmdSetTunerPower(on)) {
    tunerPower_ = on;
  }
}

int CTunerGraph::SetDeviceKindOnSource(int kind) {
  if (sourceCiData_) sourceCiData_->SetNetworkKind(kind);
  return 0;
}

BOOL CTunerGraph::IsUsbDevice() const {
  return devices::detail::MatchesAny(tunerMatch_, {"{3702dfc8-81ee-4363-816c-f74675a3245c}",
                                                   "{92ecc2e0-82a6-4095-8eff-379403a0",
                                                   "{d98f682b-189f-43e1-9f68-d49453370db6}",
                                                   "{7c8095ab-c110-40e5-9f4d-310858bbbf64}",
                                                   "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}"})
             ? TRUE
             : FALSE;
}

BOOL CTunerGraph::HasEventDevice() const {
  return devices::detail::MatchesAny(tunerMatch_, {"{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}",
                                                   "{acec2d03-bdec-44c0-9a97-c577f6ee2602}",
                                                   "{b20b9bf5-0a63-401e-84f6-9d98d04d6581}",
                                                   "{bcc1431a-b717-4f7d-b47b-11ef8363798c}",
                                                   "{c024ede2-8f63-4489-9a2d-3c16623614bb}",
                                                   "{ccb6e038-21f5-4c73-8f84-65ea23b8fae1}"})
             ? TRUE
             : FALSE;
}

int CTunerGraph::ReconnectTuningGraph() {
  StopTuningGraph();
  SafeRelease(tuningControl_);
  if (tuningRebuilt_ || !tuningGraph_) return 0;
  if (HasEventDevice()) CmdUnregisterEvent(deviceEvent_);
  bdaActive_ = false;
  ReleaseTunerFilters();
  tuningRebuilt_ = true;
  tunerMatch_ = deviceRecord_.matchString;
  if (FAILED(BuildTuningGraph())) return 0;
  if (bdaActive_) SyncDeviceKind();
  // Another tuner now stands behind the graph: its power is not known yet.
  tunerPower_ = -1;
  SetTunerPower(1);
  return 1;
}
