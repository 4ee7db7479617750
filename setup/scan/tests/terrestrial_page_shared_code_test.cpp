// The terrestrial page's first country when the system's code is one that
// several countries share: code 1 is "USA  1", though Canada sorts first.
#include <string>

#include "terrestrial_page_fixture.h"

namespace scantest {
namespace {

constexpr char kCountries[] =
    "COUNTRYLIST\n"
    "BEGIN\n"
    "355, F_UNI_CABLE, AnalogVideo_PAL_B, F_WEU_BROAD, AnalogVideo_PAL_G, F_DTV_8M, Albania, 0, 0\n"
    "1, F_USA_CABLE, AnalogVideo_NTSC_M, F_USA_BROAD, AnalogVideo_NTSC_M, F_ATSC_6, Canada, 0, 0\n"
    "1, F_USA_CABLE, AnalogVideo_NTSC_M, F_USA_BROAD, AnalogVideo_NTSC_M, F_ATSC_6, USA, 0, 0\n"
    "7, F_UNI_CABLE, AnalogVideo_SECAM_D, F_WEU_BROAD, AnalogVideo_SECAM_D, F_DTV_8M, Russia, 0, 0\n"
    "7, F_UNI_CABLE, AnalogVideo_SECAM_D, F_WEU_BROAD, AnalogVideo_SECAM_D, F_DTV_8M, Kazakhstan, 0, 0\n"
    "END\n"
    "F_DTV_8M\nBEGIN\n474000, 8\nEND\n"
    "F_ATSC_6\nBEGIN\n57000, 6\nEND\n";

class TerrestrialSharedCodeTest : public TerrestrialPageTest {
 protected:
  void SetUp() override {
    TerrestrialPageTest::SetUp();
    home_.Write("KXDB_NEW.txt", kCountries);
    frame_.m_nTerScanType = 1;
  }
};

TEST_F(TerrestrialSharedCodeTest, TheSystemsCodeChoosesItsCountry) {
  const struct {
    int systemCode;
    std::string name, code;
  } cases[] = {{1, "USA  1", "1  USA"},
               // Any other shared code takes the first entry by name.
               {7, "Kazakhstan  7", "7  Kazakhstan"},
               {355, "Albania  355", "355  Albania"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.m_nAnaRecCountryIndex = 0;
    frame_.m_nCountryCode = c.systemCode;
    ASSERT_TRUE(Open());
    EXPECT_EQ(mfc::test::Text(&page_, kTerCountryNameId), c.name);
    EXPECT_EQ(mfc::test::Text(&page_, kTerCountryCodeId), c.code);
    Close();
    sheet_.RemovePage(&page_);
  }
}

}  // namespace
}  // namespace scantest
