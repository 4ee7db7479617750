// A started frame on the default home scans the air through its own device
// manager, a terrestrial list and then a cable list, with the messages its
// receivers send: afterwards its lists, its favourites, the saved list files
// and the channel-list panel hold the air's services, numbered in scan order;
// a rescan keeps what the user gave the channels.
#include <cstring>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "AirFrame.h"
#include "app/ProgramList.h"
#include "app/ScanParams.h"
#include "devices/DeviceManager.h"
#include "devices/ScanItem.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "panels/ProgramListCtrl.h"
#include "panels/ProgramListPanel.h"
#include "scan/ScanRequest.h"
#include "sarn/clock_step.h"
#include "win32/clock.h"
#include "win32/sync.h"

namespace apptest {
namespace {

class ScanListsAirThreadedTest : public AirFrameTest {
 protected:
  // The streams the scans lock on, made before the clock runs: their making is no part of a scan.
  static void MakeScannedStreams() {
    auto air = drivers::InstalledHardware();
    ASSERT_NE(air, nullptr);
    MakeStreams(*air, {"Valley 1", "Valley 2", "Valley 3", "Cable 1", "Cable 2"});
  }
  // 10 ms of the clock; what the receivers send the frame meanwhile is handled.
  static void Step() { sarn::test::StepClockPumping(10, [] { mfc::test::Pump(); }); }
  // A scan of the kind through the frame's device manager, run until the frame
  // has handled its end; false when it did not end within ten minutes of virtual time.
  static bool Scan(CMainFrame* frame, int kind, std::vector<ScanItem>& items) {
    for (size_t i = 0; i + 1 < items.size(); ++i) items[i].next = &items[i + 1];
    CDeviceManager* devices = frame->GetDeviceManager();
    frame->m_bScanDone = FALSE;
    devices->SetScanKind(kind);
    const ScanParams block{};
    devices->StartScan(reinterpret_cast<const int32_t*>(&block), items.data());
    if (HANDLE start = devices->GetScanEvent()) SetEvent(start);
    const uint64_t startMs = win32::ClockMs();
    while (!frame->m_bScanDone) {
      if (win32::ClockMs() - startMs > 600000) return false;
      Step();
    }
    return true;
  }
  static std::vector<std::pair<int, std::string>> NumbersAndNames(const ProgramNode* list) {
    std::vector<std::pair<int, std::string>> got;
    for (; list; list = list->pNext) got.emplace_back(list->number, list->name);
    return got;
  }
};

TEST_F(ScanListsAirThreadedTest, ATerrestrialAndACableScanFillTheListsTheFavouritesAndThePanel) {
  MakeScannedStreams();
  win32::UseVirtualClock(true);
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->GetDeviceManager(), nullptr);

  CTerrestrialScanRequest terrestrialRequest;
  frame->m_pTerrestrialScanRequest = &terrestrialRequest;
  std::vector<ScanItem> valley = {ScanItem{474000, 8}, ScanItem{522000, 8}, ScanItem{618000, 8}};
  ASSERT_TRUE(Scan(frame, 1, valley)) << "the terrestrial scan ends";
  CCableScanRequest cableRequest;
  frame->m_pCableScanRequest = &cableRequest;
  std::vector<ScanItem> cable = {ScanItem{346000, 6900, 256}, ScanItem{354000, 6900, 64}};
  ASSERT_TRUE(Scan(frame, 3, cable)) << "the cable scan ends";

  using Rows = std::vector<std::pair<int, std::string>>;
  const Rows terrestrial = {{1, "Valley One"}, {2, "Valley Two"},  {3, "Valley Radio"},
                            {4, "Valley Sport"}, {5, "Valley Kids"}, {6, "Hill Local"}};
  const Rows cables = {{7, "Cable First"}, {8, "Cable Movies"}, {9, "Cable Jazz"}, {10, "Cable Documentary"},
                       {11, "Cable HD"}};
  EXPECT_EQ(NumbersAndNames(frame->m_pTerrestrialList), terrestrial);
  EXPECT_EQ(NumbersAndNames(frame->m_pCableList), cables);
  // The favourites are every digital record: the cable list, then the terrestrial list.
  Rows favourites = cables;
  favourites.insert(favourites.end(), terrestrial.begin(), terrestrial.end());
  EXPECT_EQ(NumbersAndNames(frame->m_pFavoriteList), favourites);

  // What the lists' files now hold.
  for (const auto& [file, kind, want] : {std::tuple{"C:\\List\\Terrestrial.lst", kListTerrestrial, terrestrial},
                                         std::tuple{"C:\\List\\Cable.lst", kListCable, cables}}) {
    SCOPED_TRACE(file);
    CProgramList saved;
    saved.LoadFromFile(file, FALSE, kind);
    EXPECT_EQ(NumbersAndNames(saved.GetHead()), want);
    saved.Clear();
  }

  // The channel list shows the favourites of its category, the free channels, by
  // number (Cable Movies is a pay channel).
  mfc::test::Pump();
  CProgramListPanel* panel = frame->m_pProgramListPanel;
  ASSERT_NE(panel, nullptr);
  CProgramListCtrl* rows = panel->GetVisibleList();
  ASSERT_NE(rows, nullptr);
  Rows shown;
  for (int i = 0; i < rows->GetItemCount(); ++i)
    shown.emplace_back(std::stoi(static_cast<const char*>(rows->GetItemText(i, 1))),
                       static_cast<const char*>(rows->GetItemText(i, 2)));
  ASSERT_EQ(panel->GetCurrentCategory(), 2);
  Rows free = terrestrial;
  for (const auto& row : cables)
    if (row.second != "Cable Movies") free.push_back(row);
  EXPECT_EQ(shown, free);
}

// A rescan puts new records in the old ones' places: what the user gave a
// channel (its name, its parental lock, its class, its favourite tick) stays.
TEST_F(ScanListsAirThreadedTest, ACableRescanKeepsWhatTheUserGaveTheChannels) {
  MakeScannedStreams();
  win32::UseVirtualClock(true);
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  auto scanCable = [&] {
    CCableScanRequest request;
    frame->m_pCableScanRequest = &request;
    std::vector<ScanItem> cable = {ScanItem{346000, 6900, 256}, ScanItem{354000, 6900, 64}};
    return Scan(frame, 3, cable);
  };
  ASSERT_TRUE(scanCable());
  auto find = [&](const char* name) {
    for (ProgramNode* n = frame->m_pCableList; n; n = n->pNext)
      if (std::string(n->name) == name) return n;
    return static_cast<ProgramNode*>(nullptr);
  };
  ProgramNode* first = find("Cable First");
  ProgramNode* jazz = find("Cable Jazz");
  ProgramNode* hd = find("Cable HD");
  ASSERT_TRUE(first && jazz && hd);
  std::strcpy(first->name, "My First");
  std::strcpy(first->displayName, "My First");
  jazz->parentalLock = 1;
  std::strcpy(hd->className, "Films");
  hd->checked = 0;

  ASSERT_TRUE(scanCable()) << "the rescan ends";
  struct Want {
    int number;
    const char* name;
    int parentalLock;
    const char* className;
    int checked;
  };
  const Want want[] = {{1, "My First", 0, "", 1}, {2, "Cable Movies", 0, "", 1}, {3, "Cable Jazz", 1, "", 1},
                       {4, "Cable Documentary", 0, "", 1}, {5, "Cable HD", 0, "Films", 0}};
  for (const ProgramNode* list : {frame->m_pCableList, frame->m_pFavoriteList}) {
    const ProgramNode* n = list;
    for (const Want& w : want) {
      SCOPED_TRACE(w.name);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->number, w.number);
      EXPECT_STREQ(n->name, w.name);
      EXPECT_STREQ(n->displayName, w.name);
      EXPECT_EQ(n->parentalLock, w.parentalLock);
      EXPECT_STREQ(n->className, w.className);
      EXPECT_EQ(n->checked, w.checked);
      n = n->pNext;
    }
    EXPECT_EQ(n, nullptr) << "the rescan adds no second copy";
  }
}

}  // namespace
}  // namespace apptest
