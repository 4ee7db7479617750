// The terrestrial page's settings and receivers: the stored frequencies and
// scan mode it opens with, the controls each scan mode shows, Apply's stored
// values and receiver assignment (the receiver kept as the entry's device
// index, an input the receiver lacks as none), the receiver list per mix of
// receivers, the signal bars, and a home without a country file.
#include <string>
#include <vector>

#include "scan/SetupMessages.h"
#include "terrestrial_page_fixture.h"
#include "win32/profile.h"

namespace scantest {
namespace {

TEST_F(TerrestrialPageTest, StoredFrequenciesOfZeroOpenAsTheWholeBand) {
  const struct {
    UINT from, to;
    std::string start, end;
  } cases[] = {{0, 0, "40000", "860000"}, {474000, 618000, "474000", "618000"}, {0, 700000, "40000", "700000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start + " " + c.end);
    frame_.m_uTerFreqFrom = c.from;
    frame_.m_uTerFreqTo = c.to;
    ASSERT_TRUE(Open());
    EXPECT_EQ(mfc::test::Text(&page_, kTerStartFrequencyId), c.start);
    EXPECT_EQ(mfc::test::Text(&page_, kTerEndFrequencyId), c.end);
    Close();
    sheet_.RemovePage(&page_);
  }
}

TEST_F(TerrestrialPageTest, EachScanModeShowsItsOwnControls) {
  const std::vector<int> frequency = {kTerStartFrequencyId, kTerEndFrequencyId, 1279, 1278, 1273};
  const std::vector<int> bandwidth = {kTerBandwidthId, 1285, 1291, 1274};
  const std::vector<int> country = {kTerChannelListId, kTerCountryNameId, kTerCountryCodeId, 1325, 1327,
                                    kTerOffCentreId, kTerLcnId, kTerSelectAllId, kTerUnselectAllId};
  const std::vector<int> never = {kTerIqId, kTerFftId, kTerStepId, 1249, 1333, 1331, 1329, 1657, 1735, 1736,
                                  kTerStrengthBarId, kTerQualityBarId, kTerInputId, kTerInputLabelId};
  const struct {
    int storedMode;
    bool frequencyShown, bandwidthShown, countryShown;
    int checked;  // the radio button that reads checked
  } cases[] = {{0, true, true, false, kTerByFrequencyId},
               {1, false, false, true, kTerByCountryId},
               {2, false, true, false, kTerAllChannelsId}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storedMode);
    frame_.m_nTerScanType = c.storedMode;
    ASSERT_TRUE(Open());
    for (int id : frequency) EXPECT_EQ(mfc::test::IsVisible(&page_, id), c.frequencyShown) << id;
    for (int id : bandwidth) EXPECT_EQ(mfc::test::IsVisible(&page_, id), c.bandwidthShown) << id;
    for (int id : country) EXPECT_EQ(mfc::test::IsVisible(&page_, id), c.countryShown) << id;
    for (int id : never) EXPECT_FALSE(mfc::test::IsVisible(&page_, id)) << id;
    EXPECT_TRUE(mfc::test::IsChecked(&page_, c.checked));
    EXPECT_FALSE(mfc::test::IsEnabled(&page_, kTerAllChannelsId)) << "all channels is not offered";
    Close();
    sheet_.RemovePage(&page_);
  }

  // The user's clicks switch the layout.
  frame_.m_nTerScanType = 0;
  ASSERT_TRUE(Open());
  mfc::test::Click(&page_, kTerByCountryId);
  EXPECT_TRUE(mfc::test::IsVisible(&page_, kTerChannelListId));
  EXPECT_FALSE(mfc::test::IsVisible(&page_, kTerStartFrequencyId));
  mfc::test::Click(&page_, kTerByFrequencyId);
  EXPECT_FALSE(mfc::test::IsVisible(&page_, kTerChannelListId));
  EXPECT_TRUE(mfc::test::IsVisible(&page_, kTerStartFrequencyId));
}

TEST_F(TerrestrialPageTest, TheReceiverListShowsOnlyForSeveralTerrestrialReceivers) {
  const struct {
    std::vector<int> types;
    std::vector<std::string> names;
    std::vector<std::string> entries;
    bool shown;
  } cases[] = {
      {{8}, {"Sarno Hybrid T/QAM"}, {"Sarno Hybrid T/QAM #1"}, false},
      {{1, 8, 4}, {"Sat", "Terra", "Cable"}, {"Terra #2"}, false},
      {{16, 1, 64}, {"Terra A", "Sat", ""}, {"Terra A #1", "Device #3"}, true},
      {{0x20000, 32}, {"Other", "Terra CI"}, {"Terra CI #2"}, false},
      {{1}, {"Sat"}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries.empty() ? "none" : c.entries[0]);
    devices_.receiverTypes = c.types;
    devices_.receiverNames = c.names;
    ASSERT_TRUE(Open());
    EXPECT_EQ(ComboEntries(kTerDeviceId), c.entries);
    EXPECT_EQ(mfc::test::IsVisible(&page_, kTerDeviceId), c.shown);
    EXPECT_EQ(mfc::test::IsVisible(&page_, kTerDeviceLabelId), c.shown);
    EXPECT_TRUE(ComboEntries(kTerInputId).empty()) << "no receiver reports tuner inputs";
    Close();
    sheet_.RemovePage(&page_);
  }
}

// Apply right after opening: the page counts as changed from the start, so the
// "DTT" values are stored, and the receiver is assigned with its input.
TEST_F(TerrestrialPageTest, ApplyRightAfterOpeningStoresTheValuesAndAssignsTheReceiver) {
  frame_.m_nTerScanType = 0;
  frame_.m_uTerFreqFrom = 0;
  frame_.m_uTerFreqTo = 0;
  frame_.m_strTerBandWidth = "7";
  frame_.m_strTerFft = "nonsense";
  ASSERT_TRUE(Open());
  page_.SendMessage(WM_SETUP_CHANGED, 0, 0);

  EXPECT_EQ(frame_.m_nTerScanType, 0);
  EXPECT_EQ(frame_.m_uTerFreqFrom, 40000u);
  EXPECT_EQ(frame_.m_uTerFreqTo, 860000u);
  EXPECT_EQ(std::string(frame_.m_strTerBandWidth), "7");
  EXPECT_EQ(std::string(frame_.m_strTerFft), "Auto") << "an unknown stored text takes the first entry";
  EXPECT_EQ(std::string(frame_.m_strTerIq), "Auto");
  EXPECT_EQ(std::string(frame_.m_strTerStep), "1000");
  char text[32] = {};
  GetPrivateProfileStringA("DTT", "FreqTo", "", text, sizeof text, "C:\\NewPageSetting.ini");
  EXPECT_STREQ(text, "860000") << "the page settings file is written";
  EXPECT_EQ(devices_.CallsOf("ReplaceTunerRecord"), std::vector<std::string>{"ReplaceTunerRecord(3,0)"});
  EXPECT_EQ(devices_.CallsOf("AssignDeviceInput"), std::vector<std::string>{"AssignDeviceInput(-1,0,0,0)"});
}

// The receiver is the chosen entry's device index, also from the tenth on; the
// stored input ("Device Signal", input + 1, 100 when never set) counts only
// when the receiver has that input.
TEST_F(TerrestrialPageTest, TheChosenReceiverAndItsStoredInputAreAssigned) {
  devices_.receiverTypes.assign(11, 8);
  devices_.receiverNames.assign(11, "");
  const struct {
    int entry;
    int storedInput;  // "Device Signal" of the receiver, when it has a row
    int tunerInputs;
    std::string assigned;
  } cases[] = {
      {0, 100, 0, "AssignDeviceInput(-1,0,0,0)"},  // never set
      {1, 2, 0, "AssignDeviceInput(-1,1,1,0)"},    // an input the receiver lacks
      {2, 2, 2, "AssignDeviceInput(1,2,2,0)"},     // its second input
      {3, 0, 2, "AssignDeviceInput(-1,3,3,0)"},    // below the first
      {9, 1, 2, "AssignDeviceInput(-1,9,9,0)"},    // "Device #10": no row of stored inputs
      {10, 1, 2, "AssignDeviceInput(-1,10,10,0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assigned);
    if (c.entry < 4) frame_.m_nDeviceSignal[c.entry][0] = c.storedInput;
    devices_.tunerInputs = c.tunerInputs;
    ASSERT_TRUE(Open());
    if (c.tunerInputs) SetComboSelection(kTerInputId, -1);  // nothing chosen: the stored input
    Choose(kTerDeviceId, c.entry);
    if (c.tunerInputs) SetComboSelection(kTerInputId, -1);
    EXPECT_EQ(mfc::test::Text(&page_, kTerDeviceId), "Device #" + std::to_string(c.entry + 1));
    devices_.calls.clear();
    page_.SendMessage(WM_SETUP_CHANGED, 0, 0);
    EXPECT_EQ(devices_.CallsOf("AssignDeviceInput"), std::vector<std::string>{c.assigned});
    EXPECT_EQ(devices_.CallsOf("ReplaceTunerRecord"),
              std::vector<std::string>{"ReplaceTunerRecord(3," + std::to_string(c.entry) + ")"});
    Close();
    sheet_.RemovePage(&page_);
  }
}

TEST_F(TerrestrialPageTest, OkStoresTheChosenReceiverAmongTheTerrestrialOnes) {
  devices_.receiverTypes = {1, 8, 16};
  devices_.receiverNames = {"Sat", "Terra A", "Terra B"};
  frame_.m_nTerDevice = 7;  // out of range: the first entry
  ASSERT_TRUE(Open());
  EXPECT_EQ(mfc::test::Text(&page_, kTerDeviceId), "Terra A #2");
  Choose(kTerDeviceId, 1);
  sheet_.PressButton(PSBTN_OK);
  mfc::test::Pump();
  EXPECT_EQ(frame_.m_nTerDevice, 1);
}

TEST_F(TerrestrialPageTest, TheBarsShowTheClampedValuesInTheColourOfTheLock) {
  ASSERT_TRUE(Open());
  const struct {
    int strength, quality;
    BYTE locked;
    int strengthShown, qualityShown;
    COLORREF colour;
  } cases[] = {{130, 55, 1, 100, 55, RGB(0, 255, 0)}, {-5, 0, 0, 0, 0, RGB(255, 0, 0)}, {40, 100, 0, 40, 100, RGB(255, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strength);
    frame_.m_bSignalLocked = c.locked;
    page_.ShowSignal(c.strength, c.quality);
    EXPECT_EQ(mfc::test::Text(&page_, kTerStrengthTextId), std::to_string(c.strengthShown) + "%");
    EXPECT_EQ(mfc::test::Text(&page_, kTerQualityTextId), std::to_string(c.qualityShown) + "%");
    for (auto [bar, shown] : {std::pair{page_.m_bars.Strength(), c.strengthShown},
                              std::pair{page_.m_bars.Quality(), c.qualityShown}}) {
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->GetLevel(), shown);
      EXPECT_EQ(bar->GetColor(), c.colour);
    }
  }
  // A full bar fills its whole width but the outline's pixel on each side.
  frame_.m_bSignalLocked = 1;
  page_.ShowSignal(130, 0);
  mfc::test::Pump();
  CSignalBar* bar = page_.m_bars.Strength();
  CRect client;
  bar->GetClientRect(&client);
  HDC dc = ::GetDC(bar->m_hWnd);
  const int y = client.Height() / 2;
  EXPECT_EQ(::GetPixel(dc, 0, y), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 1, y), RGB(0, 255, 0));
  EXPECT_EQ(::GetPixel(dc, client.Width() - 2, y), RGB(0, 255, 0));
  page_.ShowSignal(50, 0);
  mfc::test::Pump();
  EXPECT_NE(::GetPixel(dc, client.Width() - 2, y), RGB(0, 255, 0)) << "a shorter bar leaves no rest of the longer";
  ::ReleaseDC(bar->m_hWnd, dc);
}

TEST_F(TerrestrialPageTest, WithoutACountryFileTheCountryScansHaveNothingToScan) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    frame_.m_nTerScanType = mode;
    ASSERT_TRUE(Open());
    EXPECT_TRUE(ComboEntries(kTerCountryNameId).empty());
    EXPECT_TRUE(ComboEntries(kTerCountryCodeId).empty());
    EXPECT_TRUE(Rows().empty());
    win32::QueueModalAnswer(win32::kModalMessageBox, IDOK);
    mfc::test::Click(&page_, kTerStartScanId);
    const auto shown = win32::test::Shown(win32::kModalMessageBox);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "Nothing to scan");
    EXPECT_EQ(devices_.scannedKind, -1) << "no scan starts";
    Close();
    sheet_.RemovePage(&page_);
  }
}

}  // namespace
}  // namespace scantest
