// CTunerGraph: one transponder of a scan: the LNB and the tune (with the
// offset search and the satellite LNB probe), the weak-signal reject, the
// source filter's service collection and the program records made from it.
#include <algorithm>
#include <cstring>
#include <new>

#include "TunerGraphInternal.h"
#include "app/ProgramRecord.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "win32/clock.h"
#include "win32/window.h"

using namespace devices::detail;
using drivers::sdk::ScanRecord;

namespace {

constexpr DWORD kSettleMs = 200;
constexpr DWORD kPollMs = 100;
constexpr int kCollectionPolls = 600;
// The collection also ends after 10 s of the clock, before its 600 polls: the
// air repeats PAT and PMT every 100 ms and SDT and NIT every 500 ms (broadcast
// rules allow 2 s for the SDT, 10 s for the NIT), so a stream that has not
// shown its services by then will not, and a transponder stays within 15 s
// with its tunes.
constexpr uint64_t kCollectionLimitMs = 10000;
constexpr int kOffsetKHz = 167;
constexpr int kWeakQuality = 6;
// Service ids are 16 bits: a larger count is not a multiplex's.
constexpr int kMostServices = 65535;

uint32_t LowHalf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

uint8_t* Bytes(ScanRecord* r) { return reinterpret_cast<uint8_t*>(&r->record); }

void FreeNodes(ProgramNode* head) {
  while (head) {
    ProgramNode* next = head->pNext;
    delete head;
    head = next;
  }
}

}  // namespace

int CTunerGraph::ScanRecordKind() const {
  auto kindOfType = [](int type) {
    switch (type) {
      case 4: case 128: return kSourceCable;
      case 8: case 16: case 32: case 64: return kSourceTerrestrial;
      case 0x100000: case 0x200000: case 0x400000: return kSourceOpenCable;
      default: return kSourceSatellite;
    }
  };
  int scanned;
  switch (scanKind_) {
    case 0: case 1: scanned = kSourceTerrestrial; break;
    case 2: case 3: scanned = kSourceCable; break;
    case 9: case 10: scanned = kSourceOpenCable; break;
    default: scanned = kSourceSatellite; break;
  }
  // The device's type gives the kind; a hybrid receiver scanning with a front
  // end of another family gives the family scanned, so that the records later
  // tune on the front end that found them.
  const int kind = kindOfType(deviceRecord_.deviceType);
  auto cable = [](int k) { return k == kSourceCable || k == kSourceOpenCable; };
  return kind == scanned || (cable(kind) && cable(scanned)) ? kind : scanned;
}

bool CTunerGraph::SatelliteFrontEndInUse() {
  const int type = GetCurrentTunerType();
  return type == 1 || type == 2 || type == 256;
}

void CTunerGraph::SendScanResult(ProgramNode* found, int count) {
  DWORD_PTR answer = 0;
  if (SendMessageTimeout(notifyWindow_, WM_SCAN_RESULT, reinterpret_cast<WPARAM>(found), count, SMTO_NORMAL,
                         INFINITE, &answer))
    return;
  // No window took them.
  FreeNodes(found);
}

int CTunerGraph::ScanTransponder(int32_t* block, ProgramNode** out) {
  *out = nullptr;
  if (!sourceControl_) return 0;
  if (!ApplyLnbSettings(block, SatelliteFrontEndInUse())) return 0;
  auto tune = [&](int frequency, int modulation) {
    return SUCCEEDED(TuneAndWait(frequency, block[kSymbolRate], block[kPolarisation], block[kSwitchInput],
                                 block[kSwitchPort], modulation));
  };
  const bool terrestrial = scanKind_ == 0 || scanKind_ == 1;
  bool locked = tune(block[kFrequency], block[kModulation]);
  if (!locked && offsetSearch_ && terrestrial) {
    for (int offset : {kOffsetKHz, -kOffsetKHz}) {
      if (ScanInterrupted()) break;
      if (tune(block[kFrequency] + offset, 0)) {
        block[kFrequency] += offset;
        locked = true;
        break;
      }
    }
  }
  const bool waited = ScanPause(kSettleMs);
  SendTuneStatus(1);
  if (!locked || !waited) return 0;
  if (terrestrial) {
    if (sourceStreams_) sourceStreams_->SetScanOption(1, serviceFilter_ ? 1 : 0);
    BYTE lock = 0;
    int strength = 0, quality = 0;
    if (weakSignalMode_ && GetSignalStatus(&lock, &strength, &quality) && (!lock || quality < kWeakQuality)) return 0;
  }
  return CollectScanServices(block, true, 1, out);
}

BOOL CTunerGraph::SetProbeLnb(const int32_t* block, int lnbType, int lo1, int lo2) {
  if (!bdaActive_) {
    SetSourceLnb(lnbType, lo1, lo2);
    return TRUE;
  }
  // A BDA device without a satellite front end tunes without an LNB set-up.
  if (!SatelliteFrontEndInUse()) return TRUE;
  const int selector = block[kTone] != 0 ? 1 : block[kToneBurst] != 0 ? 2 : 0;
  return SetLnbFrequencies(block[kFrequency], block[kSymbolRate], lnbType, lo1, lo2, block[kLnbPower],
                           block[kSwitchPort], block[kSwitchInput], selector);
}

int CTunerGraph::ScanSatelliteTransponder(int32_t* block, ProgramNode** out) {
  *out = nullptr;
  if (!sourceControl_) return 0;
  auto tune = [&] {
    return SUCCEEDED(TuneAndWait(block[kFrequency], block[kSymbolRate], block[kPolarisation], block[kSwitchInput],
                                 block[kSwitchPort], block[kModulation]));
  };
  if (lnbKnown_) {
    if (!SetProbeLnb(block, foundLnbType_, foundLnb1_, foundLnb2_) || !tune()) return 0;
  } else {
    // type, the oscillators as the BDA path and as the source take them
    struct Candidate {
      int type, bdaLow, bdaHigh, low, high;
    };
    static constexpr Candidate kCandidates[] = {
        {0, 5150, 5750, 5150, 5750}, {1, 9750, 10600, 10600, 9750}, {2, 11300, 0, 11300, 0}};
    const Candidate* found = nullptr;
    for (const Candidate& c : kCandidates) {
      if (ScanInterrupted()) return 0;
      const bool bda = bdaActive_;
      if (SetProbeLnb(block, c.type, bda ? c.bdaLow : c.low, bda ? c.bdaHigh : c.high) && tune()) {
        found = &c;
        break;
      }
    }
    if (!found) return 0;
    lnbKnown_ = true;
    foundLnbType_ = block[kLnbType] = found->type;
    foundLnb1_ = block[kLnbFrequency1] = found->low;
    foundLnb2_ = block[kLnbFrequency2] = found->high;
  }
  return CollectScanServices(block, false, 0, out);
}

int CTunerGraph::CollectScanServices(const int32_t* block, bool statusMessages, int checked, ProgramNode** out) {
  if (statusMessages) SendTuneStatus(2);
  int status = 0, count = 0;
  bool collected = SUCCEEDED(sourceControl_->StartServiceCollection());
  const uint64_t start = win32::ClockMs();
  for (int poll = 0; collected; ++poll) {
    if (FAILED(sourceControl_->GetServiceCollection(&status, &count))) status = drivers::sdk::kCollectionFailed;
    if (status != drivers::sdk::kCollecting) break;
    collected = poll < kCollectionPolls && win32::ClockMs() - start < kCollectionLimitMs && ScanPause(kPollMs);
  }
  collected = collected && status == drivers::sdk::kCollected;
  // Sent whatever the outcome: the frame holds its signal round back from status 2 to 3.
  if (statusMessages) SendTuneStatus(3);
  if (!collected || count <= 0) return 0;
  int made = 0;
  *out = MakeScanRecords(block, std::min(count, kMostServices), checked, &made);
  sourceControl_->SetStream(0, 0, 0, 0, 0, 0, 0, 0);
  return made;
}

ProgramNode* CTunerGraph::MakeScanRecords(const int32_t* block, int count, int checked, int* made) {
  ProgramRecord head{};
  head.kind = ScanRecordKind();
  head.checked = checked;
  head.deviceIndex = deviceIndex_;
  head.tunerInput = tunerInput_;
  std::memcpy(&head.tuning, block, sizeof head.tuning);
  static_assert(sizeof head == sizeof(ScanRecord::record));

  // The source fills a chain of scan records, newest first, each linking the
  // previous one's two blocks; memory running out ends the chain where it is.
  ScanRecord* newest = nullptr;
  for (int i = 0; i < count; ++i) {
    auto* r = new (std::nothrow) ScanRecord;
    if (!r) break;
    std::memcpy(&r->record, &head, sizeof head);
    if (newest) {
      r->previousService = Bytes(newest) + drivers::sdk::kServiceBlockOffset;
      r->previousDisplay = Bytes(newest) + drivers::sdk::kDisplayBlockOffset;
      r->record.serviceLink = LowHalf(r->previousService);
      r->record.displayLink = LowHalf(r->previousDisplay);
    }
    newest = r;
  }
  *made = 0;
  if (!newest) return nullptr;
  sourceControl_->FillServices(Bytes(newest) + drivers::sdk::kServiceBlockOffset,
                               Bytes(newest) + drivers::sdk::kDisplayBlockOffset);

  // The frame's nodes in the same order; the chain's addresses stay out of them.
  ProgramNode* list = nullptr;
  ProgramNode** tail = &list;
  bool room = true;
  for (ScanRecord* r = newest; r;) {
    ScanRecord* previous = r->previousService ? drivers::sdk::ScanRecordOfServiceBlock(r->previousService) : nullptr;
    ProgramNode* node = room ? new (std::nothrow) ProgramNode : nullptr;
    room = node != nullptr;
    if (node) {
      std::memcpy(static_cast<ProgramRecord*>(node), &r->record, sizeof head);
      node->serviceScanLink = 0;
      node->displayScanLink = 0;
      node->next = 0;
      *tail = node;
      tail = &node->pNext;
      ++*made;
    }
    delete r;
    r = previous;
  }
  return list;
}
