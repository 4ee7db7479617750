// A device manager on a home's simulated air, run on the virtual clock, with a
// window that takes the scan messages as the frame does: it copies what each
// progress message points at and the records of each result (which it then
// frees, as their owner now), and notes the virtual time of every message.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramRecord.h"
#include "app/ScanParams.h"
#include "codecs/decoders.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceMessages.h"
#include "devices/DeviceStates.h"
#include "devices/ScanItem.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "receiver_home.h"
#include "sarn/clock_step.h"
#include "sarn/temp_home.h"
#include "scan_edge_air.h"
#include "win32/clock.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace devicetest {

// The block of a band scan: its start, the bandwidth or symbol rate (0: find
// it), the step in MHz.
inline ScanParams BandBlock(int start, int rate, int stepMHz) {
  ScanParams b{};
  b.step = stepMHz;
  b.frequency = start;
  b.symbolRate = rate;
  return b;
}

// A scan message as the frame's window saw it.
struct ScanMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  uint64_t atMs = 0;                   // on the virtual clock
  int32_t words[16] = {};              // progress: the block or the item it pointed at
  std::vector<ProgramRecord> records;  // result: the list's records, in list order
};

// A scan item list kept by the test until the scan ends, linked in order.
class ScanList {
 public:
  explicit ScanList(std::vector<ScanItem> items) : items_(std::move(items)) {
    for (size_t i = 0; i + 1 < items_.size(); ++i) items_[i].next = &items_[i + 1];
  }
  ScanItem* Head() { return items_.empty() ? nullptr : items_.data(); }

 private:
  std::vector<ScanItem> items_;
};

// The services a scan should find on carriers of the air, in the order it
// meets them: each carrier's multiplex in PAT order, with the frequency its
// records keep.
struct AirCarrier {
  const char* multiplex;
  int frequency;
};

// A record of a found service against the air's description of it.
inline void ExpectRecordOf(const ProgramRecord& r, const drivers::MuxDescription& mux,
                           const drivers::ServiceDescription& s, int frequency) {
  SCOPED_TRACE(s.name);
  EXPECT_STREQ(r.name, s.name.c_str());
  EXPECT_STREQ(r.displayName, s.name.c_str());
  EXPECT_STREQ(r.provider, s.provider.c_str());
  EXPECT_EQ(r.serviceKey1, s.serviceId);
  EXPECT_EQ(r.serviceKey2, mux.transportStreamId);
  EXPECT_EQ(r.videoPid, s.videoPid);
  for (size_t a = 0; a < 5; ++a)
    EXPECT_EQ(r.audioPids[a], a < s.audioPids.size() ? s.audioPids[a] : 0) << "audio " << a;
  EXPECT_EQ(r.streamValue1, s.serviceId);
  EXPECT_EQ(r.streamValue2, s.pmtPid);
  EXPECT_EQ(r.tv, s.IsRadio() ? 0 : 1);
  EXPECT_EQ(r.scrambled != 0, s.scrambled);
  EXPECT_EQ(r.number, 0) << "the frame numbers what it keeps";
  EXPECT_EQ(r.parentalLock, 0);
  EXPECT_EQ(r.tuning.frequency, frequency);
  // The scan's chain addresses stay out of what the frame keeps and saves.
  EXPECT_EQ(r.serviceScanLink, 0u);
  EXPECT_EQ(r.displayScanLink, 0u);
}

class ScanAirTest : public sarn::test::HomeTest {
 protected:
  // A scan's step: the progress that opened it and the result that closed it.
  struct Step {
    const ScanMessage* progress = nullptr;
    const ScanMessage* result = nullptr;
    std::vector<LPARAM> tuneStates;  // WM_SCAN_TUNE_STATUS between the two
  };

  void SetUp() override {
    current_ = this;
    codecs::RegisterBuiltinCodecFilters();
    WNDCLASS wc{};
    wc.lpszClassName = "ScanAirWindow";
    wc.lpfnWndProc = WindowProc;
    RegisterClass(&wc);
    window_ = CreateWindowEx(0, "ScanAirWindow", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    for (HWND& w : videos_)
      w = CreateWindowEx(0, "ScanAirWindow", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    manager_.ReleaseDevices();
    win32::UseVirtualClock(false);
    for (HWND w : videos_) DestroyWindow(w);
    DestroyWindow(window_);
    UnregisterClass("ScanAirWindow", nullptr);
    current_ = nullptr;
  }

  // Installs the air, makes the streams of the multiplexes a scan will lock on
  // (every one when none are named) while the clock is still real, as their
  // making is no part of a scan, then finds the receivers on the virtual clock.
  void StartAir(const std::string& hardware, const std::vector<std::string>& locked = {}) {
    home_.Write("hardware.ini", hardware);
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
    air_ = drivers::InstalledHardware();
    ASSERT_NE(air_, nullptr);
    for (const auto& [name, mux] : air_->multiplexes) {
      if (!locked.empty() && std::find(locked.begin(), locked.end(), name) == locked.end()) continue;
      std::string path, why;
      ASSERT_TRUE(drivers::CachedTransportStream(mux, drivers::AirCacheFolder(), &path, &why)) << why;
    }
    win32::UseVirtualClock(true);
    manager_.SetWindows(window_, videos_, kVideos);
    ASSERT_TRUE(manager_.DiscoverDevices());
  }

  // Starts a scan of the kind through the manager and runs the clock until
  // WM_SCAN_DONE, or until maxMs of virtual time passed (false).
  bool Scan(int kind, const ScanParams& block, ScanItem* list, uint64_t maxMs = 600000) {
    manager_.SetScanKind(kind);
    manager_.StartScan(reinterpret_cast<const int32_t*>(&block), list);
    device_ = manager_.GetScanningDevice();
    if (HANDLE start = manager_.GetScanEvent()) SetEvent(start);  // the frame's progress dialog is up
    startMs_ = win32::ClockMs();
    while (!Done()) {
      if (win32::ClockMs() - startMs_ > maxMs) return false;
      StepClock();
    }
    // The device goes idle once the end is sent.
    for (int i = 0; i < 100 && manager_.GetDeviceState(device_) == kStateScanning; ++i) StepClock();
    return true;
  }

  // 10 ms of the clock; what the threads send meanwhile is handled here, as the frame's loop would.
  static void StepClock() { sarn::test::StepClockPumping(10, Pump, patienceMs_); }
  // How long a step waits for a busy thread; a test that measures virtual time
  // between two of the scan's messages waits longer, so that a loaded machine's
  // slow thread does not see the clock run on.
  static inline int patienceMs_ = 200;
  static void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }

  bool Done() const {
    for (const ScanMessage& m : messages_)
      if (m.message == WM_SCAN_DONE) return true;
    return false;
  }
  std::vector<const ScanMessage*> Of(UINT message) const {
    std::vector<const ScanMessage*> of;
    for (const ScanMessage& m : messages_)
      if (m.message == message) of.push_back(&m);
    return of;
  }
  // Progress and result paired in the order they came; a result without its
  // progress, or two progress messages in a row, fail the test.
  std::vector<Step> Steps() const {
    std::vector<Step> steps;
    for (const ScanMessage& m : messages_) {
      if (m.message == WM_SCAN_PROGRESS) {
        EXPECT_TRUE(steps.empty() || steps.back().result) << "step " << m.wParam << " began before a result";
        steps.push_back({&m, nullptr, {}});
      } else if (m.message == WM_SCAN_RESULT) {
        EXPECT_TRUE(!steps.empty() && !steps.back().result) << "a result without its step";
        if (!steps.empty() && !steps.back().result) steps.back().result = &m;
      } else if (m.message == WM_SCAN_TUNE_STATUS && !steps.empty() && !steps.back().result) {
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(device_)) << "the tune state names the scanning device";
        steps.back().tuneStates.push_back(m.lParam);
      }
    }
    return steps;
  }
  // The found records are exactly the services of the carriers, in order.
  void ExpectFound(const std::vector<ProgramRecord>& found, const std::vector<AirCarrier>& carriers) const {
    size_t at = 0;
    for (const AirCarrier& c : carriers) {
      const drivers::MuxDescription& mux = air_->multiplexes.at(c.multiplex);
      for (const auto& s : mux.services) {
        ASSERT_LT(at, found.size()) << s.name << " was not found";
        ExpectRecordOf(found[at++], mux, s, c.frequency);
      }
    }
    EXPECT_EQ(at, found.size()) << "more than the air's services";
  }
  // Every record of every result, in the order they came.
  std::vector<ProgramRecord> Found() const {
    std::vector<ProgramRecord> found;
    for (const ScanMessage* m : Of(WM_SCAN_RESULT)) found.insert(found.end(), m->records.begin(), m->records.end());
    return found;
  }

  static LRESULT CALLBACK WindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_SCAN_PROGRESS && m != WM_SCAN_RESULT && m != WM_SCAN_DONE && m != WM_SCAN_TUNE_STATUS &&
        m != WM_ANALOG_SCAN_DONE)
      return m >= WM_USER ? 0 : DefWindowProc(h, m, w, l);
    ScanMessage message;
    message.message = m;
    message.wParam = w;
    message.lParam = l;
    message.atMs = win32::ClockMs();
    if (m == WM_SCAN_PROGRESS && l) std::memcpy(message.words, reinterpret_cast<const void*>(l), sizeof(ScanItem));
    if (m == WM_SCAN_RESULT) {
      // The list is the window's now: its records are kept by value and the nodes freed.
      for (ProgramNode* node = reinterpret_cast<ProgramNode*>(w); node;) {
        ProgramNode* next = node->pNext;
        message.records.push_back(*node);
        delete node;
        node = next;
      }
    }
    if (current_) {
      current_->messages_.push_back(std::move(message));
      if (current_->onMessage_) current_->onMessage_(current_->messages_.back());
    }
    return 0;
  }

  static constexpr int kVideos = 5;
  static inline ScanAirTest* current_ = nullptr;

  CDeviceManager manager_;
  HWND window_ = nullptr;
  HWND videos_[kVideos] = {};
  std::shared_ptr<const drivers::HardwareConfig> air_;
  std::vector<ScanMessage> messages_;
  std::function<void(const ScanMessage&)> onMessage_;  // after a message was kept
  int device_ = -1;                                    // the scanning device
  uint64_t startMs_ = 0;                               // the scan's start on the virtual clock
};

}  // namespace devicetest
