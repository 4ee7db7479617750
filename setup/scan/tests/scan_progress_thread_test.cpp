// The frame's scan dialogs with a scan worker on its own thread that waits on
// its start event as the receiver layer's scan does: the progress dialog's
// first idle lets it begin, each carrier steps the dialog, the end closes it
// and the summary shows what was found.
#include <atomic>
#include <cstdio>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ScanDialogFrame.h"
#include "app/FrameMessages.h"
#include "app/ScanParams.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanSummaryDlg.h"
#include "win32/dialog.h"

namespace scantest {
namespace {

using V = std::vector<std::string>;

ProgramNode* Found(std::initializer_list<int> videoPids) {
  ProgramNode* head = nullptr;
  ProgramNode** tail = &head;
  for (int pid : videoPids) {
    auto* node = new ProgramNode{};
    node->kind = kSourceTerrestrial;
    node->videoPid = pid;
    node->checked = 1;
    std::snprintf(node->name, sizeof node->name, "Service %d", pid);
    *tail = node;
    tail = &node->pNext;
  }
  return head;
}

class ScanProgressThreadedTest : public ScanDialogWindowTest {};

TEST_F(ScanProgressThreadedTest, TheWorkerBeginsAtTheFirstIdleAndItsEndBringsTheSummary) {
  constexpr int kCarriers = 3;
  devices_.SetScanKind(0);  // a terrestrial band
  devices_.scanTotal = kCarriers;
  // The channels the user had: the summary's OK keeps the ticked ones as favourites.
  frame_.m_pTerrestrialList = Found({7, 8, 9});
  frame_.m_pTerrestrialList->pNext->checked = 0;
  HWND frameWindow = frame_.GetSafeHwnd();
  std::atomic<bool> sentBeforeStart{false}, finished{false};
  std::atomic<int> shown{0};  // carriers the test thread has seen in the dialog

  std::thread worker([&] {
    if (WaitForSingleObject(devices_.startEvent, 20000) != WAIT_OBJECT_0) {
      finished = true;
      return;
    }
    for (int carrier = 1; carrier <= kCarriers; ++carrier) {
      ScanParams block{};
      block.frequency = 474000 + 48000 * (carrier - 1);
      block.symbolRate = 8;
      ::SendMessage(frameWindow, WM_SCAN_PROGRESS, carrier, reinterpret_cast<LPARAM>(&block));
      for (int i = 0; i < 20000 && shown < carrier; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ProgramNode* records = carrier == 2 ? Found({0}) : Found({100 + carrier, 200 + carrier});
      ::SendMessage(frameWindow, WM_SCAN_RESULT, reinterpret_cast<WPARAM>(records), carrier == 2 ? 1 : 2);
    }
    ::SendMessage(frameWindow, WM_SCAN_DONE, 0, 0);
    finished = true;
  });

  V rows;  // "<carrier row> <frequency> <found line>" after each carrier
  std::string summaryText;
  bool closedByTheEnd = false;
  mfc::test::OnNextDialog([&](CDialog* d) {
    sentBeforeStart = shown > 0 || frame_.m_bScanTotalSet;
    auto* progress = static_cast<CScanProgressDlg*>(d);
    mfc::test::OnNextDialog([&](CDialog* summary) {
      summaryText = mfc::test::Text(summary, kScanSummaryTextId);
      mfc::test::Click(summary, IDOK);
    });
    for (int i = 0; i < 20000 && ::IsWindow(d->m_hWnd) && !win32::DialogEnded(d->m_hWnd); ++i) {
      mfc::test::Pump();
      if (progress->m_nDone > shown) {
        rows.push_back(mfc::test::Text(d, kScanCarrierId) + " " + mfc::test::Text(d, kScanFrequencyId) + " " +
                       mfc::test::Text(d, kScanFoundDetailId));
        shown = progress->m_nDone;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    closedByTheEnd = win32::DialogEnded(d->m_hWnd);
    if (!closedByTheEnd) d->EndDialog(IDABORT);
  });
  frame_.m_bScanDetailsShown = TRUE;  // a band scan after an earlier one: the detailed rows
  frame_.ShowScanDialogs();
  worker.join();

  EXPECT_FALSE(sentBeforeStart) << "the worker waits for the dialog";
  ASSERT_TRUE(finished);
  EXPECT_TRUE(closedByTheEnd);
  EXPECT_EQ(rows, (V{"1/3 474000 ", "2/3 522000 2 TV, 0 Radio", "3/3 570000 2 TV, 1 Radio"}));
  EXPECT_EQ(summaryText, "4 TV, 1 Radio");
  EXPECT_EQ(frame_.m_nScanTvCount, 0) << "the counts are the scan's own";
  int favourites = 0;
  for (const ProgramNode* p = frame_.m_pFavoriteList; p; p = p->pNext) ++favourites;
  EXPECT_EQ(favourites, 2) << "the summary's OK made the favourites of the ticked channels";
  EXPECT_TRUE(frame_.m_bFavoritesChanged);
}

}  // namespace
}  // namespace scantest
