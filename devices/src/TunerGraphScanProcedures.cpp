// CTunerGraph: the scan procedures of the scan kinds: the terrestrial and
// cable band walks, the terrestrial, cable and satellite lists. Each takes
// the cancel before every step and sends progress before and the result
// after it; RunScan ends the scan.
#include <cstdint>

#include "TunerGraphInternal.h"
#include "app/ProgramRecord.h"
#include "devices/ScanItem.h"
#include "devices/TunerGraph.h"

using namespace devices::detail;

namespace {

// An index into the scan block, not a width: ScanCableBand reads the step from block[kStepMHz].
constexpr int kStepMHz = 0;  // the block's band step (MHz)
constexpr int kDefaultEndKHz = 860000;
constexpr int kDefaultStartKHz = 40000;
// A cable band without a step walks the 8 MHz raster rather than standing still.
constexpr int kDefaultCableStepMHz = 8;

// Counts both ends: 40000 to 860000 kHz by 8000 gives 102 + 1 = 103 steps, the last at 856000. An
// end below the start gives 0.
int64_t StepCount(int64_t start, int64_t end, int64_t step) { return end >= start ? (end - start) / step + 1 : 0; }

int ClampCount(int64_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int>(n); }

// The progress messages go out through SendMessage, which returns only after the window has
// handled them, so even a local's address is valid for that long.
LPARAM Address(const void* p) { return reinterpret_cast<LPARAM>(p); }

}  // namespace

// The result goes out even with no services found, as a null list and 0, so every progress message
// here is followed by a result. SendScanResult then disposes of the list; it must not be used
// afterwards.
void CTunerGraph::ScanAndReport(int32_t* block) {
  ProgramNode* found = nullptr;
  const int count = ScanTransponder(block, &found);
  SendScanResult(found, count);
}

void CTunerGraph::ScanTerrestrialBand() {
  int32_t* block = scanParams_;
  ScanItem* item = scanList_;
  // In a band walk the first list item is no transponder: its frequency is the band's end in kHz.
  int64_t end = item ? item->frequency : 0;
  if (end == 0) {
    block[kFrequency] = kDefaultStartKHz;
    end = kDefaultEndKHz;
    if (item) item->frequency = kDefaultEndKHz;
  }
  // For terrestrial scans the symbol rate slot carries the bandwidth in MHz; 0 means unknown and
  // leads to the probing walk below.
  int bandwidth = block[kSymbolRate] > 0 ? block[kSymbolRate] : 0;
  if (bandwidth == 0 && GetPlaybackRate() != 0) bandwidth = 6;
  block[kSymbolRate] = bandwidth;
  const int64_t start = block[kFrequency];
  int step = 0;

  if (bandwidth != 0) {
    const int64_t stride = int64_t{bandwidth} * 1000;
    scanStepCount_ = ClampCount(StepCount(start, end, stride));
    // The walk keeps its own 64-bit f: ScanTransponder may move block[kFrequency] by 167 kHz in
    // its offset search, which must not shift later steps, and adding the stride near the top of
    // int32 cannot overflow.
    for (int64_t f = start; f <= end; f += stride) {
      if (ScanStepEnds()) return;
      block[kFrequency] = static_cast<int32_t>(f);
      SendScanProgress(++step, Address(block));
      ScanAndReport(block);
    }
    return;
  }

  // The first carrier that locks at 8, 7 or 6 MHz fixes the bandwidth; the walk stays at 1000 kHz.
  scanStepCount_ = ClampCount(StepCount(start, end, 1000));
  for (int64_t f = start; f <= end; f += 1000) {
    if (ScanStepEnds()) return;
    block[kFrequency] = static_cast<int32_t>(f);
    SendScanProgress(++step, Address(block));
    for (int tried : {8, 7, 6}) {
      // Once a bandwidth is known this leaves at the first pass, so later steps go straight to
      // ScanAndReport.
      if (bandwidth != 0 || ScanInterrupted()) break;
      if (SUCCEEDED(TuneAndWait(block[kFrequency], tried, 0, 0, 0, 0))) bandwidth = tried;
    }
    // After a cancel the empty result still closes this step; the continue then reaches
    // ScanStepEnds, which takes the cancel and ends the walk.
    if (bandwidth == 0 || ScanInterrupted()) {
      SendScanResult(nullptr, 0);
      continue;
    }
    block[kSymbolRate] = bandwidth;
    ScanAndReport(block);
  }
}

void CTunerGraph::ScanTransponderList() {
  int32_t* block = scanParams_;
  int step = 0;
  for (ScanItem* item = scanList_; item; item = item->next) {
    if (ScanStepEnds()) return;
    SendScanProgress(++step, Address(item));
    block[kFrequency] = item->frequency;
    block[kSymbolRate] = item->symbolRate;
    ScanAndReport(block);
  }
}

void CTunerGraph::ScanCableBand() {
  int32_t* block = scanParams_;
  const int64_t end = scanList_ ? scanList_->frequency : 0;
  const int64_t start = block[kFrequency];
  const int64_t stride = int64_t{block[kStepMHz] > 0 ? block[kStepMHz] : kDefaultCableStepMHz} * 1000;
  static constexpr int kCableQam[] = {16, 32, 64, 128, 256};
  static constexpr int kOpenCableQam[] = {64, 256};
  // Copied before the loops, which overwrite the same slot. For cable it holds the QAM size, and 0
  // asks for every size in the table.
  const int given[] = {block[kPolarisation]};
  const int* sizes = given;
  int sizeCount = 1;
  if (block[kPolarisation] == 0) {
    sizes = scanKind_ == 9 ? kOpenCableQam : kCableQam;
    sizeCount = scanKind_ == 9 ? 2 : 5;
  }
  // Multiplied in 64 bits, then clamped: 50000 to 858000 kHz by 8000 is 102 steps, times five
  // sizes 510.
  scanStepCount_ = ClampCount(StepCount(start, end, stride) * sizeCount);
  int step = 0;
  // The whole band is walked once per QAM size, not all sizes at each frequency.
  for (int s = 0; s < sizeCount; ++s) {
    const int qam = sizes[s];
    for (int64_t f = start; f <= end; f += stride) {
      if (ScanStepEnds()) return;
      block[kFrequency] = static_cast<int32_t>(f);
      block[kPolarisation] = qam;
      SendScanProgress(++step, Address(block));
      ScanAndReport(block);
    }
  }
}

void CTunerGraph::ScanCableSymbolRates() { ScanCableList(kSymbolRate, scanSymbolRates_, 6); }

void CTunerGraph::ScanCableQam() {
  static constexpr int kSizes[] = {64, 256};
  ScanCableList(kPolarisation, kSizes, 2);
}

// Tries the values in the block slot named by varied, for items whose rate is 0; an item with a
// rate gets a single try with its own settings.
void CTunerGraph::ScanCableList(int varied, const int* values, int valueCount) {
  int32_t* block = scanParams_;
  int step = 0;
  for (ScanItem* item = scanList_; item; item = item->next) {
    if (ScanStepEnds()) return;
    SendScanProgress(++step, 0);
    block[kFrequency] = item->frequency;
    // The QAM list hands no symbol rate; its items' rate field only says whether their QAM size holds.
    block[kSymbolRate] = varied == kPolarisation ? 0 : item->symbolRate;
    block[kPolarisation] = item->polarisation;
    ProgramNode* found = nullptr;
    int count = 0;
    if (item->symbolRate != 0) {
      count = ScanTransponder(block, &found);
    } else {
      // Stops at the first value that yields services; a lock without services moves on to the
      // next.
      for (int i = 0; i < valueCount && count == 0 && !ScanInterrupted(); ++i) {
        if (values[i] == 0) continue;
        block[varied] = values[i];
        count = ScanTransponder(block, &found);
      }
    }
    SendScanResult(found, count);
  }
}

void CTunerGraph::ScanSatelliteList() {
  int32_t* block = scanParams_;
  int step = 0;
  for (ScanItem* item = scanList_; item; item = item->next) {
    if (ScanStepEnds()) return;
    // A copy carries the mark and the cut link, so the list being walked stays intact.
    ScanItem shown = *item;
    shown.progressMark = 1;
    shown.next = nullptr;
    SendScanProgress(++step, Address(&shown));
    block[kFrequency] = item->frequency;
    block[kSymbolRate] = item->symbolRate;
    block[kPolarisation] = item->polarisation;
    block[kModulation] = item->modulation;
    ProgramNode* found = nullptr;
    // Tested anew for each item, because a successful probe in ScanSatelliteTransponder writes the
    // LNB it found into the block. If the first item locks with 9750 and 10600, the second already
    // counts as given and goes through ScanTransponder; until something locks, each item probes
    // again.
    const bool lnbGiven = block[kLnbType] != 0 || block[kLnbFrequency1] != 0 || block[kLnbFrequency2] != 0;
    const int count = lnbGiven ? ScanTransponder(block, &found) : ScanSatelliteTransponder(block, &found);
    SendScanResult(found, count);
  }
}
