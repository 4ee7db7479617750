// The scan thread's body on a graph of stand-ins: a source filter with given
// carriers (what locks, the collection's answers, the services it fills), a
// window that writes down every scan message in order and keeps the records
// handed to it, and the body run on the test's thread on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgramRecord.h"
#include "devices/DeviceMessages.h"
#include "devices/ScanItem.h"
#include "devices/TunerGraph.h"
#include "fake_source.h"
#include "filtertest/clock_pump.h"
#include "tunergraph_access.h"
#include "win32/window.h"

namespace devicetest {

struct ScanService {
  int serviceId;
  std::string name;
  int videoPid = 0;  // 0: radio
  int audioPid = 0;
};

// A carrier of the stand-in source: where it locks and what its collection answers.
struct ScanCarrier {
  int frequency;
  int rate = 0;          // symbol rate or bandwidth that locks; 0 any
  int qam = 0;           // polarisation or QAM size that locks; 0 any
  std::vector<int> lnb;  // the LNB (type, oscillators) a satellite carrier needs; empty any
  std::vector<ScanService> services;
  int pollsBeforeDone = 0;  // collection polls answered "collecting" first; -1 never done
  int status = drivers::sdk::kCollected;
  int quality = 90;
};

// "DVB Source" tuning and collecting over a list of carriers; every call in order in `calls`.
class ScanSource : public FakeSourceControl {
 public:
  std::vector<ScanCarrier> carriers;
  std::vector<std::string> calls;
  std::vector<int> lnb;  // the LNB last set (FakeSourceControl's lists stay unused)
  std::optional<int> countAnswer;  // a collection count other than the carrier's services
  std::optional<size_t> cancelAtTune;  // asks the graph's cancel at this tune (0-based)
  std::optional<int> cancelAtPoll;     // asks it at this collection poll (0-based, over the scan)
  CTunerGraph* graph = nullptr;

  STDMETHODIMP SetLnb(int type, int low, int high) override {
    lnb = {type, low, high};
    calls.push_back("lnb " + std::to_string(type) + "," + std::to_string(low) + "," + std::to_string(high));
    return S_OK;
  }
  STDMETHODIMP_(BOOL) Tune(int f, int r, int p, int, int) override {
    if (cancelAtTune && tunes_++ == *cancelAtTune && graph) graph->SetScanCancel(1);
    calls.push_back("tune " + std::to_string(f) + "/" + std::to_string(r) + "/" + std::to_string(p));
    tuned_ = nullptr;
    for (auto& c : carriers)
      if (c.frequency == f && (c.rate == 0 || c.rate == r) && (c.qam == 0 || c.qam == p) &&
          (c.lnb.empty() || c.lnb == lnb))
        tuned_ = &c;
    return tuned_ != nullptr;
  }
  STDMETHODIMP SetStream(int mode, int video, int audio, BYTE ci, int sid, int pmt, int a, int b) override {
    const bool zeros = !mode && !video && !audio && !ci && !sid && !pmt && !a && !b;
    calls.push_back(zeros ? "stream zeros" : "stream");
    return S_OK;
  }
  STDMETHODIMP StartServiceCollection() override {
    calls.push_back("collect");
    polls_ = 0;
    return tuned_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP GetServiceCollection(int* status, int* count) override {
    if (cancelAtPoll && pollCount == *cancelAtPoll && graph) graph->SetScanCancel(1);
    ++pollCount;
    const bool done = tuned_ && tuned_->pollsBeforeDone >= 0 && polls_++ >= tuned_->pollsBeforeDone;
    *status = !tuned_ ? drivers::sdk::kCollectionFailed : done ? tuned_->status : drivers::sdk::kCollecting;
    *count = done ? countAnswer.value_or(static_cast<int>(tuned_->services.size())) : 0;
    return S_OK;
  }
  STDMETHODIMP FillServices(BYTE* serviceBlock, BYTE* displayBlock) override {
    calls.push_back("fill");
    if (!tuned_ || displayBlock != serviceBlock + (drivers::sdk::kDisplayBlockOffset - drivers::sdk::kServiceBlockOffset))
      return E_INVALIDARG;
    drivers::sdk::ScanRecord* r = drivers::sdk::ScanRecordOfServiceBlock(serviceBlock);
    for (const ScanService& s : tuned_->services) {
      if (!r) break;
      r->record.serviceKey1 = s.serviceId;
      r->record.videoPid = s.videoPid;
      r->record.audioPids[0] = s.audioPid;
      r->record.tv = s.videoPid ? 1 : 0;
      std::snprintf(r->record.name, sizeof r->record.name, "%s", s.name.c_str());
      std::snprintf(r->record.displayName, sizeof r->record.displayName, "%s", s.name.c_str());
      r = r->previousService ? drivers::sdk::ScanRecordOfServiceBlock(r->previousService) : nullptr;
    }
    return S_OK;
  }
  STDMETHODIMP_(BOOL) GetSignal(BYTE* l, int* s, int* q) override {
    *l = tuned_ ? 1 : 0;
    *s = tuned_ ? 80 : 0;
    *q = tuned_ ? tuned_->quality : 0;
    return TRUE;
  }

  int pollCount = 0;

 private:
  ScanCarrier* tuned_ = nullptr;
  int polls_ = 0;
  size_t tunes_ = 0;
};

// "DVB Source"'s stream options: the scan's service filter.
class ScanStreams : public FakeCom<IDvbSourceStreams> {
 public:
  std::vector<std::string>* calls = nullptr;
  STDMETHODIMP SelectStream(int, BYTE*) override { return E_NOTIMPL; }
  STDMETHODIMP SetStreamOption(int) override { return S_OK; }
  STDMETHODIMP ResetScanStreams() override { return S_OK; }
  STDMETHODIMP SetStreamPids(BYTE*, LPCSTR, int) override { return E_NOTIMPL; }
  STDMETHODIMP ResetStreamSelection() override { return S_OK; }
  STDMETHODIMP GetStreamPids(int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP SetScanOption(int option, int value) override {
    if (calls) calls->push_back("option " + std::to_string(option) + "," + std::to_string(value));
    return S_OK;
  }
};

// A record as the window kept it.
struct FoundRecord {
  std::string name;
  int kind, checked, parentalLock, number, deviceIndex, tunerInput;
  int serviceId, videoPid;
  int32_t tuning[16];
};

// Writes down the scan messages: "progress N F" (F the carrier's frequency the
// message carries, 0 for none), "status S", "result N" (with the records kept),
// "done", "analog done N".
class ScanWindow {
 public:
  ScanWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "ScanTestWindow";
    RegisterClass(&wc);
    hwnd = CreateWindowEx(0, "ScanTestWindow", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ScanWindow() { DestroyWindow(hwnd); }
  ScanWindow(const ScanWindow&) = delete;
  ScanWindow& operator=(const ScanWindow&) = delete;

  HWND hwnd = nullptr;
  int kind = 0;  // what a progress message's lParam is
  std::vector<std::string> messages;
  std::vector<FoundRecord> found;
  std::vector<ScanItem> satelliteCopies;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<ScanWindow*>(GetWindowLongPtr(h, GWLP_USERDATA));
    if (!self) return DefWindowProc(h, m, w, l);
    switch (m) {
      case WM_SCAN_PROGRESS: self->Progress(static_cast<int>(w), l); return 0;
      case WM_SCAN_TUNE_STATUS: self->messages.push_back("status " + std::to_string(l)); return 0;
      case WM_SCAN_RESULT: self->Result(reinterpret_cast<ProgramNode*>(w), static_cast<int>(l)); return 0;
      case WM_SCAN_DONE: self->messages.push_back("done"); return 0;
      case WM_ANALOG_SCAN_DONE: self->messages.push_back("analog done " + std::to_string(w)); return 0;
      default: return DefWindowProc(h, m, w, l);
    }
  }
  void Progress(int step, LPARAM l) {
    int frequency = 0;
    if (l) {
      // Band scans carry the block (frequency at 16), the lists their item (at 0).
      const bool block = kind == 0 || kind == 2 || kind == 9;
      std::memcpy(&frequency, reinterpret_cast<const char*>(l) + (block ? 16 : 0), sizeof frequency);
      if (kind == 4 || kind == 5) satelliteCopies.push_back(*reinterpret_cast<const ScanItem*>(l));
    }
    messages.push_back("progress " + std::to_string(step) + " " + std::to_string(frequency));
  }
  void Result(ProgramNode* list, int count) {
    int n = 0;
    for (ProgramNode* r = list; r;) {
      ProgramNode* next = r->pNext;
      FoundRecord f{r->name, r->kind, r->checked, r->parentalLock, r->number, r->deviceIndex, r->tunerInput,
                    r->serviceKey1, r->videoPid, {}};
      std::memcpy(f.tuning, &r->tuning, sizeof f.tuning);
      found.push_back(f);
      delete r;
      r = next;
      ++n;
    }
    EXPECT_EQ(n, count) << "the count names the records handed";
    messages.push_back("result " + std::to_string(count));
  }
};

inline ScanItem Item(int frequency, int rate = 0, int polarisation = 0) {
  ScanItem item;
  item.frequency = frequency;
  item.symbolRate = rate;
  item.polarisation = polarisation;
  return item;
}

// A bare graph (not started) with the stand-in source and window.
class ScanGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_.graph = &graph_;
    streams_.calls = &source_.calls;
    TunerGraphTestAccess::SetSourceControl(graph_, &source_);
    TunerGraphTestAccess::SetSourceStreams(graph_, &streams_);
    graph_.SetWindows(nullptr, window_.hwnd);
    graph_.SetDeviceIndex(3);
    graph_.SetTunerInput(1);
  }
  void TearDown() override {
    TunerGraphTestAccess::SetSourceControl(graph_, nullptr);
    TunerGraphTestAccess::SetSourceStreams(graph_, nullptr);
  }
  void SetDeviceType(int type) {
    DeviceRecord record;
    record.deviceType = type;
    graph_.SetDeviceInfo(&record);
  }
  // Runs a scan of the kind to its end on the test's thread.
  void Scan(int kind, const ScanParams& params, std::vector<ScanItem>* items) {
    for (size_t i = 0; items && i + 1 < items->size(); ++i) (*items)[i].next = &(*items)[i + 1];
    window_.kind = kind;
    graph_.SetScanKind(kind);
    graph_.SetDeviceState(kStateScanning);
    TunerGraphTestAccess::RunScanHere(graph_, reinterpret_cast<const int32_t*>(&params),
                                      items && !items->empty() ? items->data() : nullptr);
  }
  std::vector<std::string> Tunes() const {
    std::vector<std::string> tunes;
    for (const auto& c : source_.calls)
      if (c.rfind("tune ", 0) == 0) tunes.push_back(c.substr(5));
    return tunes;
  }

  filtertest::ClockPump pump_{1};
  CTunerGraph graph_;
  ScanSource source_;
  ScanStreams streams_;
  ScanWindow window_;
};

}  // namespace devicetest
