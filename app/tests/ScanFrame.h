// A frame for the scan-message tests: a plain window (no start-up) on the recording device
// manager, a progress dialog and a satellite database that note what the frame
// asks of them among the device calls, and pages that keep the page messages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "frame_window.h"
#include "language_file.h"
#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"
#include "satellite/SatelliteDatabase.h"
#include "scan/AnalogChannelRecord.h"
#include "scan/ScanMessages.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanRequest.h"

namespace apptest {

class NotingProgressDlg : public CScanProgressDlg {
 public:
  explicit NotingProgressDlg(const RecordingDeviceManager* log) : log_(log) {}
  void SetTotal(int total) override { log_->Note("SetTotal(" + std::to_string(total) + ")"); }
  void UpdateLabels() override { log_->Note("UpdateLabels()"); }
  void Step() override { log_->Note("Step()"); }
  void SetSatelliteName(const CString& name) override {
    log_->Note(std::string("SetSatelliteName(") + static_cast<const char*>(name) + ")");
  }
  void StopScan() override { log_->Note("StopScan()"); }

 private:
  const RecordingDeviceManager* log_;
};

// Counts what it is given and frees it, as the database's store would own it.
class NotingSatelliteDatabase : public CSatelliteDatabase {
 public:
  explicit NotingSatelliteDatabase(const RecordingDeviceManager* log) : log_(log) {}
  CString GetSatelliteName() const override { return "Nordsat 2"; }
  void AddScanResult(ProgramNode* found, int count) override {
    int records = 0;
    for (const ProgramNode* p = found; p; p = p->pNext) ++records;
    log_->Note("AddScanResult(" + std::to_string(records) + "," + std::to_string(count) + ")");
    CMainFrameLists::FreeProgramList(found);
  }

 private:
  const RecordingDeviceManager* log_;
};

// A page window that keeps the page messages it gets: "ITEM(i,l)", "FOUND(n,count)", "END".
class RecordingPage : public CWnd {
 public:
  RecordingPage() { CreateEx(0, AfxRegisterWndClass(0), "page", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
  ~RecordingPage() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAGE_SCAN_ITEM)
      got.push_back("ITEM(" + std::to_string(wParam) + "," + (lParam ? "item" : "0") + ")");
    if (message == WM_PAGE_SCAN_FOUND) {
      int records = 0;
      for (auto* p = reinterpret_cast<const ProgramNode*>(wParam); p; p = p->pNext) ++records;
      got.push_back("FOUND(" + std::to_string(records) + "," + std::to_string(lParam) + ")");
    }
    if (message == WM_PAGE_SCAN_END) got.push_back("END");
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::string> got;
};

// Its steps are noted by their names alone; its waits are slept on the clock.
class ScanFrame : public NotingFrame<CMainFrame> {
 public:
  explicit ScanFrame(RecordingDeviceManager* devices) : NotingFrame(devices, false, "") {
    m_pDeviceManager = devices;
    m_strInstallPath = "C:";
  }
  ~ScanFrame() override {
    m_pDeviceManager = nullptr;
    m_pScanProgressDlg = nullptr;
    // The end of a scan merges what the requests found into the lists.
    FreeSatelliteTree(m_pSatelliteTree);
    m_pSatelliteTree = nullptr;
    for (ProgramNode** list : {&m_pAnalogList, &m_pCableList, &m_pTerrestrialList, &m_pFavoriteList}) {
      FreeProgramList(*list);
      *list = nullptr;
    }
  }
  void RunScanSummary(const CString& text) override { summaries.push_back(static_cast<const char*>(text)); }
  // The time the progress dialog shows (the fixture's dialog stands in for it):
  // what the test does meanwhile, as the scan worker's messages.
  void RunScanProgressDialog() override {
    ++progressRuns;
    if (whileProgressShows) whileProgressShows();
  }
  std::function<void()> whileProgressShows;
  int progressRuns = 0;
  void MarkAnalogPageChannel(int row) override { Note("MarkAnalogPageChannel(" + std::to_string(row) + ")"); }
  void RecheckAnalogPage() override { Note("RecheckAnalogPage()"); }
  std::vector<std::string> summaries;
};

// A list of found records linked by pNext, the given video PIDs in order.
inline ProgramNode* FoundRecords(std::initializer_list<int> videoPids) {
  ProgramNode* head = nullptr;
  ProgramNode** tail = &head;
  int number = 0;
  for (int pid : videoPids) {
    auto* node = new ProgramNode();
    node->videoPid = pid;
    node->number = ++number;
    *tail = node;
    tail = &node->pNext;
  }
  return head;
}

inline int Length(const ProgramNode* head) {
  int n = 0;
  for (; head; head = head->pNext) ++n;
  return n;
}

class ScanMessagesTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    languageFile_.Use(home_, "String160=Radio\n");
    home_.Write("List/.keep", "");
    HWND window = ::CreateWindowExA(0, AfxRegisterWndClass(0), "frame", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(frame_.SubclassWindow(window));
    frame_.CreateProgramListFile();
    frame_.m_pScanProgressDlg = &dialog_;
  }
  void TearDown() override {
    frame_.m_pScanProgressDlg = nullptr;
    if (HWND window = frame_.UnsubclassWindow()) ::DestroyWindow(window);
    mfc::test::Pump();
  }
  // The requests of every kind, each with its own page; the satellite database notes what it gets.
  // The fixture owns them, as the pages that start scans do; the frame's slots point to them.
  void StoreRequests(int itemCount) {
    satelliteRequest_.m_pPage = &satellitePage_;
    frame_.m_pTerrestrialScanRequest = &terrestrialRequest_;
    frame_.m_pCableScanRequest = &cableRequest_;
    frame_.m_pSatelliteScan = &satelliteRequest_;
    terrestrialRequest_.m_nItemCount = cableRequest_.m_nItemCount = satelliteRequest_.m_nItemCount = itemCount;
  }
  // Every page's messages, "<page>:<message>", terrestrial, cable, satellite.
  std::vector<std::string> PageMessages() const {
    std::vector<std::string> out;
    for (auto [name, page] : {std::pair{"terrestrial", &terrestrialPage_}, std::pair{"cable", &cablePage_},
                              std::pair{"satellite", &satellitePage_}})
      for (const auto& m : page->got) out.push_back(std::string(name) + ":" + m);
    return out;
  }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return frame_.SendMessage(message, wParam, lParam); }

  TestLanguage languageFile_;
  RecordingDeviceManager devices_;
  ScanFrame frame_{&devices_};
  NotingProgressDlg dialog_{&devices_};
  RecordingPage terrestrialPage_, cablePage_, satellitePage_;
  CTerrestrialScanRequest terrestrialRequest_{&terrestrialPage_};
  CCableScanRequest cableRequest_{&cablePage_};
  NotingSatelliteDatabase satelliteRequest_{&devices_};
};

}  // namespace apptest
