// WM_SCAN_PROGRESS: per scan kind what the frame keeps of the carrier, what
// the page and the progress dialog are told, and when the message is refused.
#include <cstring>

#include "ScanFrame.h"

namespace apptest {
namespace {

enum class Carries { kNothing, kBlock, kItem };

struct ProgressCase {
  int kind;
  Carries carries;
  std::vector<std::string> calls;  // device calls and dialog steps, in order
  std::vector<std::string> pages;
  int frequency, rate, polarisation;  // the carrier the dialog shows afterwards
};

class ScanProgressTest : public ScanMessagesTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ScanProgressTest, KeepsTheCarrierAndStepsTheDialog) {
  const ProgressCase& c = GetParam();
  StoreRequests(3);
  devices_.SetScanKind(c.kind);
  devices_.scanTotal = 12;
  devices_.analogScanChannels = 40;
  frame_.m_nScanTvCount = 2;
  frame_.m_nScanRadioCount = 1;
  ScanParams block{};
  block.frequency = 474000;
  block.symbolRate = 8;
  block.polarisation = 64;
  block.lnbType = 1;
  // A scan item: frequency, rate, polarisation, then the rest of its 60 bytes.
  int32_t item[16] = {11778, 27500, 1, 0, 1};
  LPARAM lParam = c.carries == Carries::kBlock  ? reinterpret_cast<LPARAM>(&block)
                  : c.carries == Carries::kItem ? reinterpret_cast<LPARAM>(item)
                                                : 0;

  EXPECT_EQ(Send(WM_SCAN_PROGRESS, 2, lParam), 0);

  EXPECT_EQ(devices_.calls, c.calls);
  EXPECT_EQ(PageMessages(), c.pages);
  EXPECT_EQ(frame_.m_nScanItemIndex, 2);
  EXPECT_EQ(frame_.m_scanBlock.frequency, c.frequency);
  EXPECT_EQ(frame_.m_scanBlock.symbolRate, c.rate);
  EXPECT_EQ(frame_.m_scanBlock.polarisation, c.polarisation);
  if (c.carries == Carries::kBlock && c.frequency != 0) {  // the whole block was copied
    EXPECT_EQ(std::memcmp(&frame_.m_scanBlock, &block, sizeof block), 0);
  }
  if (c.kind == 6) {
    EXPECT_EQ(dialog_.m_strFoundDetail, "2 TV, 1 Radio");
    EXPECT_EQ(dialog_.m_strFoundLine, "2 TV, 1 Radio");
  } else {
    EXPECT_EQ(dialog_.m_strFoundLine, "");
  }
}

using V = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScanProgressTest,
    ::testing::Values(
        // Band scans: the device's block; the total is the band's step count.
        ProgressCase{0, Carries::kBlock, V{"ExchangeScanTotal(-1)", "SetTotal(12)", "UpdateLabels()", "Step()"}, V{},
                     474000, 8, 64},
        ProgressCase{2, Carries::kBlock, V{"ExchangeScanTotal(-1)", "SetTotal(12)", "UpdateLabels()", "Step()"}, V{},
                     474000, 8, 64},
        ProgressCase{9, Carries::kBlock, V{"ExchangeScanTotal(-1)", "SetTotal(12)", "UpdateLabels()", "Step()"}, V{},
                     474000, 8, 64},
        // A terrestrial list: the item's carrier, its page told, the request's item count.
        ProgressCase{1, Carries::kItem, V{"SetTotal(3)", "Step()"}, V{"terrestrial:ITEM(2,0)"}, 11778, 27500, 1},
        // Cable lists carry nothing; their page is told.
        ProgressCase{3, Carries::kNothing, V{"SetTotal(3)", "Step()"}, V{"cable:ITEM(2,0)"}, 0, 0, 0},
        ProgressCase{10, Carries::kNothing, V{"SetTotal(3)", "Step()"}, V{"cable:ITEM(2,0)"}, 0, 0, 0},
        // Satellites: the item's carrier and the satellite's name; the chosen transponders' menu gets the item.
        ProgressCase{4, Carries::kItem, V{"SetSatelliteName(Nordsat 2)", "SetTotal(3)", "UpdateLabels()", "Step()"},
                     V{}, 11778, 27500, 1},
        ProgressCase{5, Carries::kItem, V{"SetSatelliteName(Nordsat 2)", "SetTotal(3)", "Step()"},
                     V{"satellite:ITEM(2,item)"}, 11778, 27500, 1},
        // The analog scan: its block, the found counts, the channel count as total.
        ProgressCase{6, Carries::kBlock, V{"GetAnalogScanChannelCount()", "SetTotal(40)", "Step()"}, V{}, 474000, 8,
                     64},
        ProgressCase{7, Carries::kBlock, V{"Step()"}, V{}, 0, 0, 0}));

TEST_F(ScanMessagesTest, OnlyTheFirstProgressOfAScanSetsTheTotal) {
  StoreRequests(3);
  devices_.SetScanKind(1);
  int32_t item[16] = {506000, 8};
  for (WPARAM index : {1, 2, 3}) Send(WM_SCAN_PROGRESS, index, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(devices_.calls, (V{"SetTotal(3)", "Step()", "Step()", "Step()"}));
  EXPECT_EQ(terrestrialPage_.got, (V{"ITEM(1,0)", "ITEM(2,0)", "ITEM(3,0)"}));

  // The end of the scan makes the next scan's first progress set its total again.
  Send(WM_SCAN_DONE, 0, 0);
  StoreRequests(5);
  devices_.calls.clear();
  Send(WM_SCAN_PROGRESS, 1, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(devices_.calls, (V{"SetTotal(5)", "Step()"}));
}

TEST_F(ScanMessagesTest, ProgressWithoutARequestStepsWithAnEmptyTotal) {
  devices_.SetScanKind(3);
  EXPECT_EQ(Send(WM_SCAN_PROGRESS, 1, 0), 0);
  EXPECT_EQ(devices_.calls, (V{"SetTotal(0)", "Step()"}));
}

TEST_F(ScanMessagesTest, BandProgressWithoutABlockKeepsTheCarrier) {
  devices_.SetScanKind(0);
  frame_.m_scanBlock.frequency = 522000;
  EXPECT_EQ(Send(WM_SCAN_PROGRESS, 1, 0), 0);
  EXPECT_EQ(frame_.m_scanBlock.frequency, 522000);
}

struct RefusedCase {
  const char* what;
  bool deviceManager, dialog, cancelled;
};

class ScanProgressRefusedTest : public ScanMessagesTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ScanProgressRefusedTest, AnswersMinusOneAndChangesNothing) {
  const RefusedCase& c = GetParam();
  StoreRequests(3);
  devices_.SetScanKind(1);
  if (!c.deviceManager) frame_.m_pDeviceManager = nullptr;
  if (!c.dialog) frame_.m_pScanProgressDlg = nullptr;
  frame_.m_bScanCancel = c.cancelled;
  int32_t item[16] = {506000, 8};

  EXPECT_EQ(Send(WM_SCAN_PROGRESS, 4, reinterpret_cast<LPARAM>(item)), -1) << c.what;

  frame_.m_pDeviceManager = &devices_;
  EXPECT_TRUE(devices_.calls.empty()) << c.what;
  EXPECT_TRUE(PageMessages().empty()) << c.what;
  EXPECT_EQ(frame_.m_nScanItemIndex, 0) << c.what;
  EXPECT_EQ(frame_.m_scanBlock.frequency, 0) << c.what;
  EXPECT_FALSE(frame_.m_bScanCancel) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanProgressRefusedTest,
                         ::testing::Values(RefusedCase{"no device manager", false, true, false},
                                           RefusedCase{"no progress dialog", true, false, false},
                                           RefusedCase{"cancelled", true, true, true}));

TEST_F(ScanMessagesTest, ACancelSwallowsOneProgressOnly) {
  StoreRequests(3);
  devices_.SetScanKind(3);
  frame_.m_bScanCancel = TRUE;
  EXPECT_EQ(Send(WM_SCAN_PROGRESS, 1, 0), -1);
  EXPECT_EQ(Send(WM_SCAN_PROGRESS, 2, 0), 0);
  EXPECT_EQ(cablePage_.got, (V{"ITEM(2,0)"}));
  EXPECT_EQ(devices_.calls, (V{"SetTotal(3)", "Step()"}));
}

}  // namespace
}  // namespace apptest
