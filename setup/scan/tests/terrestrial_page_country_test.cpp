// The terrestrial page over a small country file: the country it opens with
// (remembered, else the system's code), the rows of a country's digital table
// (an ATSC table numbers them from 2), a change of country by its code with
// the country's option defaults, and the rows a list scan hands over.
#include <string>
#include <vector>

#include "scan/ScanProgressDlg.h"
#include "terrestrial_page_fixture.h"

namespace scantest {
namespace {

constexpr char kCountries[] =
    "COUNTRYLIST\n"
    "BEGIN\n"
    "49, F_UNI_CABLE, AnalogVideo_PAL_B, F_WEU_BROAD, AnalogVideo_PAL_G, F_DTV_8M, Germany, 0, 0\n"
    "1, F_USA_CABLE, AnalogVideo_NTSC_M, F_USA_BROAD, AnalogVideo_NTSC_M, F_ATSC_6, USA, 0, 0\n"
    "61, F_UNI_CABLE, AnalogVideo_PAL_B, F_OZ__BROAD, AnalogVideo_PAL_G, F_DTV_7M, Australia, 1, 1\n"
    "END\n"
    "F_DTV_8M\nBEGIN\n474000, 8\n522000, 8\n618000, 8\nEND\n"
    "F_ATSC_6\nBEGIN\n57000, 6\n63000, 6\nEND\n"
    "F_DTV_7M\nBEGIN\n177500, 7\nEND\n";

class TerrestrialCountryTest : public TerrestrialPageTest {
 protected:
  void SetUp() override {
    TerrestrialPageTest::SetUp();
    home_.Write("KXDB_NEW.txt", kCountries);
    frame_.m_nTerScanType = 1;
  }
  // Ends the scan's progress dialog and its summary as the user would.
  static void CloseScanDialogs() {
    mfc::test::OnNextDialog([](CDialog* progress) {
      mfc::test::OnNextDialog([](CDialog* summary) { mfc::test::Click(summary, IDOK); });
      mfc::test::Click(progress, kScanButtonId);
    });
  }
};

TEST_F(TerrestrialCountryTest, ThePageOpensOnTheRememberedCountryElseTheSystemsCode) {
  const struct {
    int remembered, systemCode;
    std::string name, code;
    int index;
  } cases[] = {{0, 1, "USA  1", "1  USA", 2},
               {1, 1, "Germany  49", "49  Germany", 1},
               {0, 0, "Australia  61", "61  Australia", 0},
               {0, 998, "Australia  61", "61  Australia", 0},
               {7, 49, "Germany  49", "49  Germany", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.m_nAnaRecCountryIndex = c.remembered;
    frame_.m_nCountryCode = c.systemCode;
    ASSERT_TRUE(Open());
    EXPECT_EQ(ComboEntries(kTerCountryNameId), (std::vector<std::string>{"Australia  61", "Germany  49", "USA  1"}));
    EXPECT_EQ(ComboEntries(kTerCountryCodeId), (std::vector<std::string>{"1  USA", "49  Germany", "61  Australia"}));
    EXPECT_EQ(mfc::test::Text(&page_, kTerCountryNameId), c.name);
    EXPECT_EQ(mfc::test::Text(&page_, kTerCountryCodeId), c.code);
    EXPECT_EQ(frame_.m_nAnaRecCountryIndex, c.index);
    Close();
    sheet_.RemovePage(&page_);
  }
}

TEST_F(TerrestrialCountryTest, TheRowsAreTheCountrysDigitalTableAndAnAtscTableCountsFromTwo) {
  const struct {
    int code;
    std::vector<Row> rows;
  } cases[] = {
      {49, {{"Provider 1", "474000", "8", "", true}, {"Provider 2", "522000", "8", "", true},
            {"Provider 3", "618000", "8", "", true}}},
      {1, {{"Provider 2", "57000", "6", "", true}, {"Provider 3", "63000", "6", "", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    frame_.m_nAnaRecCountryIndex = 0;
    frame_.m_nCountryCode = c.code;
    ASSERT_TRUE(Open());
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(frame_.m_nAnaScanChannelNum, static_cast<int>(c.rows.size()) + 1);
    Close();
    sheet_.RemovePage(&page_);
  }
}

TEST_F(TerrestrialCountryTest, AChangeByCodeTakesTheCountryAndItsOptionDefaults) {
  frame_.m_nCountryCode = 49;
  frame_.m_nTLcn = 0;
  frame_.m_nTMainFre = 0;
  ASSERT_TRUE(Open());
  EXPECT_FALSE(mfc::test::IsChecked(&page_, kTerLcnId)) << "the stored choice, not the country's default";
  devices_.calls.clear();
  Choose(kTerCountryCodeId, 2);  // "61  Australia"
  EXPECT_EQ(mfc::test::Text(&page_, kTerCountryNameId), "Australia  61");
  EXPECT_EQ(frame_.m_nAnaRecCountryIndex, 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"Provider 1", "177500", "7", "", true}}));
  EXPECT_TRUE(mfc::test::IsChecked(&page_, kTerLcnId));
  EXPECT_TRUE(mfc::test::IsChecked(&page_, kTerOffCentreId));
  EXPECT_EQ(frame_.m_nTLcn, 1);
  EXPECT_EQ(frame_.m_nTMainFre, 1);
  EXPECT_TRUE(devices_.Called("SetServiceFilterAll(1)"));
  EXPECT_TRUE(devices_.Called("SetOffsetSearchAll(1)"));

  // The option clicked off is stored and handed to the receivers at once.
  mfc::test::Click(&page_, kTerLcnId);
  EXPECT_EQ(frame_.m_nTLcn, 0);
  EXPECT_TRUE(devices_.Called("SetServiceFilterAll(0)"));
}

}  // namespace
}  // namespace scantest
