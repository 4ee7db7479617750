// The rows of the scan progress dialog: what each scan kind shows of the
// frame's current carrier, and the compact and detailed layouts that close
// up the rows a scan leaves empty.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ScanDialogFrame.h"
#include "scan/ScanProgressDlg.h"

namespace scantest {
namespace {

// The cast is unchecked, so it holds only where Run was given a CScanProgressDlg, as both tests
// below do.
CScanProgressDlg* Progress(CDialog* d) { return static_cast<CScanProgressDlg*>(d); }

// One scan kind with the carrier the frame holds for it, and what the dialog must then show. The
// two expectations differ in strictness: texts is a sample, shown is the complete set of visible
// rows.
struct RowsCase {
  const char* name;
  int kind;
  bool compact, analogRunning;
  // Copied as they are into the frame's scan block. Their reading depends on kind: a polarisation
  // of 0 must show "Auto" for cable kind 2 but "V" for satellite kind 5, and rate may be a symbol
  // rate, a bandwidth or a country code.
  int frequency, rate, polarisation;
  // Only the ids named here are read and compared; a wrong text in a row left out goes unnoticed.
  std::map<int, std::string> texts;
  std::vector<int> shown;  // every other row is hidden
};

class ScanProgressRowsTest : public ScanDialogTest, public ::testing::WithParamInterface<RowsCase> {};

// The first progress message of a scan and its step, as the frame sends them.
TEST_P(ScanProgressRowsTest, ShowTheCarrierOfTheScanKind) {
  const RowsCase& c = GetParam();
  // The flag is the reverse of c.compact: FALSE leads to the compact layout. It has to be set
  // before SetTotal, which picks the layout.
  frame_.m_bScanDetailsShown = c.compact ? FALSE : TRUE;
  frame_.m_bAnalogScanRunning = c.analogRunning;
  // Step takes no arguments, so the carrier has to be in the frame's block before the dialog is
  // stepped.
  frame_.m_scanBlock.frequency = c.frequency;
  frame_.m_scanBlock.symbolRate = c.rate;
  frame_.m_scanBlock.polarisation = c.polarisation;
  devices_.SetScanKind(c.kind);
  CScanProgressDlg dialog;
  std::map<int, std::string> texts;
  std::vector<int> shown;
  Run(dialog, [&](CDialog* d) {
    Progress(d)->SetSatelliteName("Nordsat 2");
    // The total comes before the step: one Step out of a total of 3 gives the "1/3" that several
    // cases expect in the carrier row.
    Progress(d)->SetTotal(3);
    Progress(d)->Step();
    // Texts and visibility are gathered here, while the dialog's controls still exist, and
    // compared after Run has returned.
    for (const auto& [id, text] : c.texts) texts[id] = mfc::test::Text(d, id);
    for (int id : kScanRowIds)
      if (mfc::test::IsVisible(d, id)) shown.push_back(id);
    d->EndDialog(IDABORT);
  });
  EXPECT_EQ(texts, c.texts);
  // Vectors compare in order, and the case lists follow the layout rather than the order of
  // kScanRowIds, so both sides are sorted. A surplus row then fails as surely as a missing one.
  std::vector<int> want = c.shown;
  std::sort(want.begin(), want.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, want);
}

// No satellite and no polarisation row: a terrestrial carrier fills neither.
const std::vector<int> kTerrestrialRows = {kScanFrequencyLabelId, kScanFrequencyId, kScanRateLabelId, kScanRateId,
                                           kScanCarrierLabelId,   kScanCarrierId,   kScanFoundDetailId};
// The terrestrial rows plus the polarisation pair, which carries the QAM size for cable.
const std::vector<int> kCableRows = {kScanFrequencyLabelId,    kScanFrequencyId,    kScanRateLabelId,
                                     kScanRateId,              kScanPolarisationLabelId, kScanPolarisationId,
                                     kScanCarrierLabelId,      kScanCarrierId,      kScanFoundDetailId};
const std::vector<int> kSatelliteRows = {kScanSatelliteLabelId,    kScanSatelliteId,    kScanFrequencyLabelId,
                                         kScanFrequencyId,         kScanRateLabelId,    kScanRateId,
                                         kScanPolarisationLabelId, kScanPolarisationId, kScanCarrierLabelId,
                                         kScanCarrierId,           kScanFoundDetailId};
// The found services move to kScanFoundLineId here; the detailed lists above use
// kScanFoundDetailId instead. No list holds both.
const std::vector<int> kCompactRows = {kScanCarrierLabelId, kScanCarrierId, kScanFoundLineId};

// The cases pair equal numbers with different kinds on purpose: rate 8 is a bandwidth of "8" for
// kinds 0 and 1, while rate 0 reads "Auto" for kind 0. The case name becomes part of the test's
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScanProgressRowsTest,
    ::testing::Values(
        RowsCase{"CableBandQamAuto", 2, false, false, 346000, 6900, 0,
                 {{kScanPolarisationLabelId, "QAM Size:"}, {kScanPolarisationId, "Auto"}, {kScanFrequencyId, "346000"},
                  {kScanRateId, "6900"}, {kScanCarrierLabelId, "Channel:"}, {kScanCarrierId, "1/3"}},
                 kCableRows},
        RowsCase{"CableListQam256", 3, false, false, 354000, 6900, 256,
                 {{kScanPolarisationLabelId, "QAM Size:"}, {kScanPolarisationId, "256"}}, kCableRows},
        RowsCase{"OpenCableBand", 9, false, false, 57000, 5361, 64, {{kScanPolarisationId, "64"}}, kCableRows},
        RowsCase{"TerrestrialBandBandwidthAuto", 0, false, false, 474000, 0, 0,
                 {{kScanRateLabelId, "Bandwidth:"}, {kScanRateId, "Auto"}, {kScanFrequencyId, "474000"},
                  {kScanCarrierLabelId, "Channel:"}},
                 kTerrestrialRows},
        RowsCase{"TerrestrialBand8MHz", 0, false, false, 474000, 8, 0, {{kScanRateId, "8"}}, kTerrestrialRows},
        RowsCase{"TerrestrialList", 1, false, false, 522000, 8, 0,
                 {{kScanRateLabelId, "Bandwidth:"}, {kScanRateId, "8"}, {kScanFrequencyId, "522000"}},
                 kTerrestrialRows},
        RowsCase{"SatelliteHorizontal", 4, false, false, 11837, 27500, 1,
                 {{kScanPolarisationId, "H"}, {kScanCarrierLabelId, "Transponder:"}, {kScanSatelliteId, "Nordsat 2"},
                  {kScanRateId, "27500"}},
                 kSatelliteRows},
        RowsCase{"SatelliteVertical", 5, false, false, 12188, 27500, 0, {{kScanPolarisationId, "V"}}, kSatelliteRows},
        // The analog scan's block holds the country code where the rate lies, and 1 as its modulation word.
        RowsCase{"AnalogTv", 6, false, true, 0, 49, 1,
                 {{kScanRateLabelId, "Country:"}, {kScanRateId, "49"}},
                 {kScanRateLabelId, kScanRateId, kScanCarrierLabelId, kScanCarrierId, kScanFoundDetailId}},
        RowsCase{"CompactList", 1, true, false, 522000, 8, 0,
                 {{kScanCarrierLabelId, "Channel:"}, {kScanCarrierId, "1/3"}}, kCompactRows},
        RowsCase{"CompactSatellite", 5, true, false, 12188, 27500, 0, {{kScanCarrierLabelId, "Transponder:"}},
                 kCompactRows}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

struct LayoutCase {
  const char* name;
  bool compact;
  DWORD deviceTypes;
  int kind;
  // A control missing from this map is expected not to move at all, since the test records only
  // shifts other than zero.
  std::map<int, int> up;  // pixels each control moves up; others stay
  int shrink;             // of the dialog's height
};

class ScanProgressLayoutTest : public ScanDialogTest, public ::testing::WithParamInterface<LayoutCase> {};

// The satellite row and the found line are measured although no case lets them move, which proves
// that they stay. The polarisation controls are not measured.
constexpr int kMovableIds[] = {kScanFrequencyLabelId, kScanFrequencyId, kScanRateLabelId,   kScanRateId,
                               kScanCarrierLabelId,   kScanCarrierId,   kScanFoundDetailId, kScanButtonId,
                               kScanSatelliteId,      kScanFoundLineId};

// Client coordinates make the result independent of where the dialog stands on the screen, so only
// a move within the dialog counts.
CRect ClientRectOf(CDialog* d, int id) {
  CRect r;
  mfc::test::FindControl(d, id)->GetWindowRect(&r);
  d->ScreenToClient(&r);
  return r;
}

// SetTotal chooses the layout once; the shown rows then stand one below the
// other without overlapping, and the button inside the smaller dialog.
TEST_P(ScanProgressLayoutTest, SetTotalClosesUpTheRowsOnce) {
  const LayoutCase& c = GetParam();
  frame_.m_bScanDetailsShown = c.compact ? FALSE : TRUE;
  frame_.m_dwDeviceTypeWord = c.deviceTypes;
  devices_.SetScanKind(c.kind);
  CScanProgressDlg dialog;
  std::map<int, int> up;
  // Starts at a value no case expects; with 0, the case without shrinking would pass even if the
  // callback never ran.
  int shrink = -1;
  std::map<int, int> upAfterSecondTotal;
  std::vector<CRect> shownRows;
  CRect client;
  Run(dialog, [&](CDialog* d) {
    std::map<int, CRect> before;
    for (int id : kMovableIds) before[id] = ClientRectOf(d, id);
    CRect window;
    d->GetWindowRect(&window);
    // Kept apart because window is overwritten by the second measurement.
    const int height = window.Height();
    Progress(d)->SetTotal(3);
    for (int id : kMovableIds)
      if (int moved = before[id].top - ClientRectOf(d, id).top) up[id] = moved;
    d->GetWindowRect(&window);
    shrink = height - window.Height();
    // The second shift is measured from the same starting positions, so a layout applied twice
    // would show the compact carrier row at 134 instead of 67.
    Progress(d)->SetTotal(3);
    for (int id : kMovableIds)
      if (int moved = before[id].top - ClientRectOf(d, id).top) upAfterSecondTotal[id] = moved;
    d->GetClientRect(&client);
    // Listed from top to bottom, because neighbours are compared below, with the button last so
    // that back() is the button. Hidden controls are left out, as they may lie under shown ones.
    for (int id : {kScanBarId, kScanSatelliteId, kScanFoundLineId, kScanFrequencyId, kScanRateId, kScanPolarisationId,
                   kScanCarrierId, kScanFoundDetailId, kScanButtonId})
      if (mfc::test::IsVisible(d, id)) shownRows.push_back(ClientRectOf(d, id));
    d->EndDialog(IDABORT);
  });
  EXPECT_EQ(up, c.up);
  EXPECT_EQ(shrink, c.shrink);
  EXPECT_EQ(upAfterSecondTotal, c.up) << "a second total moves nothing";
  // Touching edges are allowed; only a real overlap fails.
  for (size_t i = 1; i < shownRows.size(); ++i)
    EXPECT_GE(shownRows[i].top, shownRows[i - 1].bottom) << "row " << i << " overlaps the one above";
  // Stops the test before back() is called on an empty vector, which the loop above would pass
  // over silently.
  ASSERT_FALSE(shownRows.empty());
  EXPECT_LE(shownRows.back().bottom, client.bottom) << "the button lies inside the dialog";
}

// In the compact case button and height both change by 70, so the margin under the button stays.
// In the terrestrial case the rows below the satellite row rise by 25 and the carrier, below the
// polarisation row too, by 50. There the button rises 50 while the dialog loses 55, leaving 5
// pixels less beneath it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ScanProgressLayoutTest,
    ::testing::Values(
        LayoutCase{"Compact", true, 8, 1, {{kScanCarrierLabelId, 67}, {kScanCarrierId, 67}, {kScanButtonId, 70}}, 70},
        LayoutCase{"DetailedSingleTerrestrial",
                   false,
                   16,
                   0,
                   {{kScanFrequencyLabelId, 25},
                    {kScanFrequencyId, 25},
                    {kScanRateLabelId, 25},
                    {kScanRateId, 25},
                    {kScanCarrierLabelId, 50},
                    {kScanCarrierId, 50},
                    {kScanFoundDetailId, 55},
                    {kScanButtonId, 50}},
                   55},
        // Terrestrial beside satellite: the detailed layout keeps every row in place.
        LayoutCase{"DetailedMixedReceivers", false, 8 | 2, 4, {}, 0}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scantest
