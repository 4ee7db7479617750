// Scan requests of a started frame over the default home's simulated air:
// the scan runs on the receiver's own thread behind the progress dialog, the
// summary counts what it found, the frame's lists keep it, and of each stored
// record's tuning block only the words the scan kind names are set.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AirScanTest.h"
#include "ScanFrame.h"
#include "app/ProgramList.h"
#include "app/ScanParams.h"
#include "devices/DeviceManager.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "sarn/clock_step.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanRequest.h"
#include "scan/ScanSummaryDlg.h"
#include "win32/clock.h"
#include "win32/sync.h"

namespace scantest {
namespace {

using V = std::vector<std::string>;

class ScanRequestAirThreadedTest : public AirScanTest {
 protected:
  static ScanItem* Items(std::initializer_list<ScanItem> carriers) {
    ScanItem* head = nullptr;
    ScanItem** tail = &head;
    for (const ScanItem& carrier : carriers) {
      *tail = NewScanItem();
      **tail = carrier;
      tail = &(*tail)->next;
    }
    return head;
  }
  // Names with the tuning block's words the kind does not name, which must be 0.
  static V Unnamed(const ProgramNode* list, std::initializer_list<int> named) {
    V out;
    for (; list; list = list->pNext) {
      int32_t words[16];
      std::memcpy(words, &list->tuning, sizeof words);
      std::string row = list->name;
      for (int w = 0; w < 16; ++w)
        if (words[w] != 0 && std::find(named.begin(), named.end(), w) == named.end())
          row += " word" + std::to_string(w) + "=" + std::to_string(words[w]);
      out.push_back(row);
    }
    return out;
  }
  // The list as its file holds it now.
  static V Saved(const char* file, int kind, std::initializer_list<int> named) {
    CProgramList saved;
    saved.LoadFromFile(file, FALSE, kind);
    V rows = Unnamed(saved.GetHead(), named);
    saved.Clear();
    return rows;
  }
};

TEST_F(ScanRequestAirThreadedTest, ATerrestrialListFindsTheAirsServices) {
  CMainFrame* frame = StartOnTheAir({"Valley 1", "Valley 2", "Valley 3"});
  ASSERT_NE(frame, nullptr);
  apptest::RecordingPage page;
  CTerrestrialScanRequest request;
  AnswerScanDialogs();

  EXPECT_TRUE(request.ScanList(Items({ScanItem{474000, 8}, ScanItem{522000, 8}, ScanItem{618000, 8}}), &page));

  EXPECT_EQ(page.got, (V{"ITEM(1,0)", "FOUND(3,3)", "ITEM(2,0)", "FOUND(2,2)", "ITEM(3,0)", "FOUND(1,1)", "END"}));
  // Frequency and bandwidth are all a terrestrial list names.
  const V want = {"Valley One", "Valley Two", "Valley Radio", "Valley Sport", "Valley Kids", "Hill Local"};
  EXPECT_EQ(Unnamed(frame->m_pTerrestrialList, {4, 5}), want);
  EXPECT_EQ(Saved("C:\\List\\Terrestrial.lst", kListTerrestrial, {4, 5}), want);
  EXPECT_EQ(summary_, "5 TV, 1 Radio");
  EXPECT_EQ(frame->m_pTerrestrialScanRequest, nullptr);
}

TEST_F(ScanRequestAirThreadedTest, ACableItemWithoutSymbolRateTriesTheTablesRatesInTurn) {
  CMainFrame* frame = StartOnTheAir({"Cable 1"});
  ASSERT_NE(frame, nullptr);
  // The air's carrier has 6900 ksps: 5000 finds nothing, 0 is no rate, 6875 is never tried.
  const int rates[6] = {5000, 0, 6900, 6875, 0, 0};
  frame->GetDeviceManager()->SetScanParameters(rates, 6);
  apptest::RecordingPage page;
  CCableScanRequest request;
  AnswerScanDialogs();

  EXPECT_TRUE(request.ScanList(Items({ScanItem{346000, 0, 256}}), &page, FALSE));

  std::vector<int> found;
  for (const ProgramNode* p = frame->m_pCableList; p; p = p->pNext) found.push_back(p->tuning.symbolRate);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found, std::vector<int>(found.size(), 6900));
  // Frequency, symbol rate and QAM size are all a cable list names.
  for (const std::string& row : Unnamed(frame->m_pCableList, {4, 5, 6}))
    EXPECT_EQ(row.find(" word"), std::string::npos) << row;
  EXPECT_EQ(page.got.back(), "END");
}

}  // namespace
}  // namespace scantest
