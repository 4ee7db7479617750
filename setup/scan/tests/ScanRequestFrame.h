// The scan requests on the scan-message frame, as the application's main
// window: a device manager that keeps what a scan is handed, and a stand-in
// for the scan worker that sends the frame its messages while the progress
// dialog shows, one progress and one result per carrier, then the end.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ScanFrame.h"
#include "app/ScanParams.h"
#include "mfc/app.h"

namespace scantest {

using apptest::RecordingDeviceManager;
using apptest::RecordingPage;

// What a scan is handed: the kind, the block and a copy of the items.
class ScanDevices : public RecordingDeviceManager {
 public:
  void SetScanKind(int kind) override {
    Log("SetScanKind", kind);
    CDeviceManager::SetScanKind(kind);
  }
  void StartScan(const int32_t* params, ScanItem* list) override {
    Log("StartScan");
    if (!starts) return;
    started = true;
    std::memcpy(&block, params, sizeof block);
    head = list;
    items.clear();
    for (const ScanItem* item = list; item; item = item->next) items.push_back(*item);
  }
  void SetWeakSignalLimitsAll(int mode, int strength, int quality) override {
    Log("SetWeakSignalLimitsAll", mode, strength, quality);
  }
  bool starts = true;  // false: no receiver of the kind, the scan does not start
  bool started = false;
  ScanParams block{};
  ScanItem* head = nullptr;  // the list as handed, walked while the scan runs
  std::vector<ScanItem> items;
};

class ScanRequestTest : public apptest::ScanMessagesTest {
 protected:
  void SetUp() override {
    ScanMessagesTest::SetUp();
    frame_.m_pDeviceManager = &scanner_;
    app_.m_pMainWnd = &frame_;
    frame_.whileProgressShows = [this] { RunWorker(); };
  }
  void TearDown() override {
    app_.m_pMainWnd = nullptr;
    ScanMessagesTest::TearDown();
  }
  // The worker of the started scan: each carrier (a band is one) gets a
  // progress and a result with servicesAt[frequency] records (a TV service,
  // the rest radio), then the end. cancelAt: the user cancels after that
  // carrier's progress, while its result is on its way, and the scan ends.
  void RunWorker() {
    if (!scanner_.started) return;
    const int kind = scanner_.GetScanKind();
    const bool band = kind == 0 || kind == 2 || kind == 9;
    int index = 0;
    for (ScanItem* item = scanner_.head; item; item = band ? nullptr : item->next) {
      ScanParams carrier = scanner_.block;
      if (!band) {
        carrier.frequency = item->frequency;
        carrier.symbolRate = item->symbolRate;
        carrier.polarisation = item->polarisation;
      }
      const LPARAM shown = band ? reinterpret_cast<LPARAM>(&carrier) : kind == 1 ? reinterpret_cast<LPARAM>(item) : 0;
      Send(WM_SCAN_PROGRESS, ++index, shown);
      if (index == cancelAt) frame_.m_bScanCancel = TRUE;
      const int services = servicesAt.count(carrier.frequency) ? servicesAt[carrier.frequency] : 0;
      ProgramNode* found = Records(carrier, services, kind == 2 || kind == 3 ? kSourceCable : kSourceTerrestrial);
      Send(WM_SCAN_RESULT, reinterpret_cast<WPARAM>(found), services);
      if (index == cancelAt) break;  // the worker takes the cancel before the next carrier
    }
    Send(WM_SCAN_DONE, 0, 0);
  }
  static ProgramNode* Records(const ScanParams& carrier, int services, int kind) {
    ProgramNode* head = nullptr;
    ProgramNode** tail = &head;
    for (int i = 0; i < services; ++i) {
      auto* node = new ProgramNode();
      node->kind = kind;
      node->videoPid = i == 0 ? 256 : 0;
      node->streamValue1 = i + 1;
      node->audioPids[0] = 257 + i;
      std::memcpy(&node->tuning, &carrier, sizeof carrier);
      std::snprintf(node->name, sizeof node->name, "%d-%d", carrier.frequency / 1000, i + 1);
      *tail = node;
      tail = &node->pNext;
    }
    return head;
  }
  // A list of zero-filled items with these frequencies and rates.
  static ScanItem* Items(std::initializer_list<std::pair<int, int>> carriers) {
    ScanItem* head = nullptr;
    ScanItem** tail = &head;
    for (auto [frequency, rate] : carriers) {
      ScanItem* item = NewScanItem();
      item->frequency = frequency;
      item->symbolRate = rate;
      *tail = item;
      tail = &item->next;
    }
    return head;
  }
  static std::vector<std::string> Names(const ProgramNode* list) {
    std::vector<std::string> out;
    for (; list; list = list->pNext) out.push_back(list->name);
    return out;
  }

  CWinApp app_;
  ScanDevices scanner_;  // the frame's device manager here
  std::map<int, int> servicesAt;
  int cancelAt = 0;
};

}  // namespace scantest
