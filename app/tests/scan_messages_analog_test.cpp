// The analog scan's messages: a channel found becomes an analog record built
// field by field, and the end of the scan counts and saves the analog list.
#include <cstring>

#include "ScanFrame.h"

namespace apptest {
namespace {

using V = std::vector<std::string>;

class AnalogScanTest : public ScanMessagesTest {
 protected:
  void SetUp() override {
    ScanMessagesTest::SetUp();
    frame_.m_analogScanBlock.lnbType = 1;        // antenna
    frame_.m_analogScanBlock.frequency = 16;     // the video standard's bit
    frame_.m_analogScanBlock.symbolRate = 49;    // the country code
    frame_.m_analogScanBlock.polarisation = 1;
    frame_.m_analogScanBlock.lnbFrequency1 = 5;  // overwritten by the table's frequency
    // Rows 1 .. 9 of a channel table; row n is channel n + 20.
    for (int row = 9; row >= 1; --row) {
      auto node = std::make_unique<AnalogChannelNode>();
      node->channel = row + 20;
      node->frequency = 471250 + 8000 * (row - 1);
      node->pNext = table_.empty() ? nullptr : table_.back().get();
      table_.push_back(std::move(node));
    }
    frame_.m_pAnalogScanChannels = table_.back().get();
    scanner_.deviceIndex = 2;
    scanner_.tunerInput = 1;
  }
  LRESULT Found(int position, const ProgramRecord* scanner) {
    return Send(WM_ANALOG_CHANNEL_FOUND, reinterpret_cast<WPARAM>(scanner), position);
  }

  std::vector<std::unique_ptr<AnalogChannelNode>> table_;
  ProgramRecord scanner_{};  // the scanning device's record: the source of device and input
};

TEST_F(AnalogScanTest, AChannelFoundAtPositionSevenBecomesTheRecordOfChannelSeven) {
  EXPECT_EQ(Found(7, &scanner_), 0);

  ASSERT_NE(frame_.m_pAnalogList, nullptr);
  ProgramRecord expected{};
  expected.kind = kSourceAnalog;
  expected.number = 7;
  expected.analogChannel = 7;
  std::strcpy(expected.name, "TV 7");
  std::strcpy(expected.displayName, "TV 7");
  std::strcpy(expected.provider, "Provider7");
  std::memcpy(&expected.tuning, &frame_.m_analogScanBlock, sizeof expected.tuning);
  expected.tuning.lnbFrequency1 = 471250 + 8000 * 6;
  expected.videoPid = 1;
  expected.tv = 1;
  expected.deviceIndex = 2;
  expected.tunerInput = 1;
  const ProgramRecord& got = *frame_.m_pAnalogList;
  EXPECT_EQ(std::memcmp(&got, &expected, sizeof expected), 0);
  EXPECT_STREQ(got.name, "TV 7");
  EXPECT_STREQ(got.provider, "Provider7");
  EXPECT_EQ(got.tuning.lnbFrequency1, 519250);
  EXPECT_EQ(frame_.m_nScanTvCount, 1);
  EXPECT_EQ(dialog_.m_strFoundLine, "1 TV, 0 Radio");
}

struct FoundCase {
  const char* what;
  int position;
  bool fromPage, withRecord;
  int tvCount, records;  // afterwards, the analog list had one record
  V calls;
  int frequency;         // of the record appended
};

class AnalogFoundTest : public AnalogScanTest, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(AnalogFoundTest, CountsAndAppends) {
  const FoundCase& c = GetParam();
  frame_.m_pAnalogList = FoundRecords({1});
  frame_.m_bAnalogScanFromPage = c.fromPage;

  EXPECT_EQ(Found(c.position, c.withRecord ? &scanner_ : nullptr), 0) << c.what;

  EXPECT_EQ(frame_.m_nScanTvCount, c.tvCount) << c.what;
  EXPECT_EQ(Length(frame_.m_pAnalogList), c.records) << c.what;
  EXPECT_EQ(devices_.calls, c.calls) << c.what;
  if (c.records == 2) {
    EXPECT_EQ(frame_.m_pAnalogList->pNext->number, c.position) << c.what;
    EXPECT_EQ(frame_.m_pAnalogList->pNext->tuning.lnbFrequency1, c.frequency) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalogFoundTest,
    ::testing::Values(FoundCase{"the wizard's scan appends", 1, false, true, 1, 2, V{}, 471250},
                      FoundCase{"the page's scan ticks its row", 3, true, true, 1, 1, V{"MarkAnalogPageChannel(2)"}, 0},
                      FoundCase{"no record: only counted", 3, false, false, 1, 1, V{}, 0},
                      FoundCase{"beyond the table: no frequency", 12, false, true, 1, 2, V{}, 0},
                      FoundCase{"no position", 0, false, true, 0, 1, V{}, 0}));

TEST_F(AnalogScanTest, TheEndCountsAndSavesTheAnalogList) {
  frame_.m_bAnalogScanRunning = TRUE;
  frame_.m_bAnalogScanPending = TRUE;
  Found(2, &scanner_);
  Found(5, &scanner_);

  EXPECT_EQ(Send(WM_ANALOG_SCAN_DONE, 2, 0), 0);

  EXPECT_EQ(frame_.m_nAnalogChannelCount, 2);
  EXPECT_FALSE(frame_.m_bAnalogScanRunning);
  EXPECT_FALSE(frame_.m_bAnalogScanPending);
  EXPECT_EQ(devices_.calls, (V{"ExchangeScanResults(0)", "StopScan()", "RecheckAnalogPage()"}));
  // The analog list's file (kind 16) holds the two channels.
  EXPECT_FALSE(home_.Read("List/Analog.lst").empty());
  ProgramNode* saved = frame_.LoadProgramList(kListAnalog, FALSE);
  std::vector<std::string> names;
  for (const ProgramNode* p = saved; p; p = p->pNext) names.push_back(std::string(p->name) + "/" + p->provider);
  CMainFrameLists::FreeProgramList(saved);
  EXPECT_EQ(names, (V{"TV 2/Provider2", "TV 5/Provider5"}));
}

TEST_F(AnalogScanTest, TheEndOfThePagesScanLeavesThePageItsRows) {
  frame_.m_bAnalogScanFromPage = TRUE;
  EXPECT_EQ(Send(WM_ANALOG_SCAN_DONE, 0, 10), 0);
  // Forwarded from the scan's end, which already took the dialog's OK path.
  EXPECT_EQ(devices_.calls, (V{"ExchangeScanResults(0)"}));
}

}  // namespace
}  // namespace apptest
