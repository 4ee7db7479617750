/*
 * Writes the frame's settings to ini files in a temporary home and loads them back, mostly into a
 * second object so that nothing can survive merely in memory. The same exchange methods work in
 * both directions: 0 loads and 1 saves. Besides the values, the tests check first-start defaults,
 * the order of sections and keys in the page file, and where the program class names come from. A
 * last test checks the space trimming by itself.
 */
#include "app/MainFrameSettings.h"

#include <gtest/gtest.h>

#include "sarn/temp_home.h"

namespace {

class IniSettingsTest : public sarn::test::HomeTest {
 protected:
  // The language picks the files for the program classes: Class_English.ini and
  // Language/English.txt.
  void SetUp() override {
    frame_.m_strInstallPath = "C:";
    frame_.m_strLanguage = "English";
  }
  CMainFrameSettings frame_;
};

TEST_F(IniSettingsTest, FirstStartWithoutTheFilesTakesTheDefaults) {
  // Stale values are put in first, so the test can tell a load that resets a field from one that
  // skips it.
  frame_.m_satMotor[2].satellite = "kept until loaded";
  frame_.m_nScheduleColumnWidth[0] = 55;
  frame_.ExchangeIniSettings(0);
  EXPECT_EQ(frame_.m_nTerScanType, 1);
  EXPECT_EQ(frame_.m_uFmStep, 100000u);
  EXPECT_EQ(frame_.m_uFmCurrentFrequency, 88000000u);
  EXPECT_EQ(frame_.m_nProgramColumnWidth[0], 30);
  EXPECT_EQ(frame_.m_nProgramColumnWidth[5], 200);
  EXPECT_EQ(frame_.m_nProgramColumnWidth[23], 50);
  EXPECT_STREQ(frame_.m_satMotor[2].satellite, "");
  EXPECT_EQ(frame_.m_nScheduleColumnWidth[0], 0);
  EXPECT_EQ(frame_.m_uProgramNnn, 1u);  // the one number with a default of its own
}

TEST_F(IniSettingsTest, SaveAndLoadKeepTheValues) {
  frame_.m_nSatSwitchMode = 3;
  frame_.m_satNoSwitch = {"Astra 19.2E", "Universal", 1, 9750, 10600};
  frame_.m_sat22k[1] = {"Hotbird", "Single", 0, 10000, 0};
  frame_.m_satDiseqc10[3] = {"Turksat", "C band", 1, 5150, 5750};
  frame_.m_satMotor[4] = {"Thor", "Universal", 1, 9750, 10600};
  // Above 2147483647, so it comes back whole only if it is written and read as unsigned; the -2
  // below does the same for signed numbers.
  frame_.m_uMotorCurPos = 4000000000u;
  frame_.m_nCableScanType = -2;
  frame_.m_strCableQamSize = "256";
  frame_.m_strTerNation = "Germany";
  frame_.m_uFmCurrentFrequency = 101700000;
  frame_.m_strDiscVolume = "DVD_VIDEO";
  frame_.m_nScheduleColumnWidth[6] = 70;
  frame_.m_nProgramColumnWidth[23] = 33;
  frame_.m_nEasyWizardType = 2;
  frame_.m_strEasyWizardSatelliteName = "Astra";
  frame_.ExchangeIniSettings(1);
  // The index becomes a letter in this section: entry 3 is LNB D, and 5750 is its second
  // frequency.
  EXPECT_NE(home_.Read("NewPageSetting.ini").find("LNBDFreq2=5750"), std::string::npos);
  EXPECT_NE(home_.Read("WizardSetup.ini").find("Satellite=Astra"), std::string::npos);
  // Sections and keys in the order of the page-settings layout.
  const std::string page = home_.Read("NewPageSetting.ini");
  size_t at = 0;
  for (const char* section : {"[DSTPagePos]", "[DSTPage0]", "[DSTPage1]", "[DSTPage2]", "[DSTPage3]", "[DSTPage4]",
                              "[DCT]", "[DTT]", "[FM]", "[Recording Setup]", "[OtherData]",
                              "[Schedule Record list column width]", "[Program list column width]"}) {
    size_t next = page.find(section);
    ASSERT_NE(next, std::string::npos) << section;
    // The search runs from the start of the text, so a section placed too early gives a position
    // before the previous one and fails here.
    EXPECT_GE(next, at) << section;
    at = next + 1;
  }
  // The key searches below begin at these positions, because earlier sections may hold keys of the
  // same name.
  const size_t ports = page.find("[DSTPage3]"), motor = page.find("[DSTPage4]");
  EXPECT_LT(page.find("LNBAFreq2=", ports), page.find("LNBBPower=", ports));  // LNB by LNB
  EXPECT_LT(page.find("LNB5Power=", motor), page.find("LNB1Freq1=", motor));  // all powers first
  EXPECT_LT(page.find("LNB5Freq1=", motor), page.find("LNB1Freq2=", motor));

  CMainFrameSettings back;
  back.m_strInstallPath = "C:";
  back.m_strEasyWizardSatelliteName = "Held already";  // the wizard file does not replace it
  back.ExchangeIniSettings(0);
  EXPECT_EQ(back.m_nSatSwitchMode, 3);
  EXPECT_STREQ(back.m_satNoSwitch.satellite, "Astra 19.2E");
  EXPECT_EQ(back.m_satNoSwitch.frequency2, 10600);
  EXPECT_STREQ(back.m_sat22k[1].lnb, "Single");
  EXPECT_EQ(back.m_satDiseqc10[3].frequency1, 5150);
  EXPECT_EQ(back.m_satMotor[4].power, 1);
  EXPECT_EQ(back.m_uMotorCurPos, 4000000000u);
  EXPECT_EQ(back.m_nCableScanType, -2);
  EXPECT_STREQ(back.m_strCableQamSize, "256");
  EXPECT_STREQ(back.m_strTerNation, "Germany");
  // Left unset before the save, so it loads as 0, whereas a start without the files gives 1.
  EXPECT_EQ(back.m_nTerScanType, 0);  // the file exists: no first-start values
  EXPECT_EQ(back.m_uFmCurrentFrequency, 101700000u);
  EXPECT_STREQ(back.m_strDiscVolume, "DVD_VIDEO");
  EXPECT_EQ(back.m_nScheduleColumnWidth[6], 70);
  EXPECT_EQ(back.m_nProgramColumnWidth[23], 33);
  EXPECT_EQ(back.m_uProgramNnn, 1u);
  EXPECT_EQ(back.m_nEasyWizardType, 2);
  EXPECT_STREQ(back.m_strEasyWizardSatelliteName, "Held already");
}

TEST_F(IniSettingsTest, ProgramClassesFromTheClassFileOrTheLanguageFile) {
  // The keys count from 1, so Xlass3 fills index 2. Xlass30 must be taken neither for class 3 nor
  // for a class of its own.
  home_.Write("Language/English.txt", "Xlass3=Films\r\nXlass30=not a class\r\n");
  frame_.ExchangeProgramClasses(0);
  for (int i = 0; i < kProgramClassCount; ++i)
    EXPECT_STREQ(frame_.m_strProgramClass[i], i == 2 ? "Films" : "") << i;

  frame_.m_strProgramClass[11] = "Cooking";
  frame_.ExchangeProgramClasses(1);
  // Index 11 is written as class 12, the same shift by one as in the language file.
  EXPECT_NE(home_.Read("Class_English.ini").find("Custom Program Class12=Cooking"), std::string::npos);
  CMainFrameSettings back;
  back.m_strInstallPath = "C:";
  back.m_strLanguage = "English";
  back.ExchangeProgramClasses(0);
  EXPECT_STREQ(back.m_strProgramClass[0], "");
  EXPECT_STREQ(back.m_strProgramClass[2], "Films");
  EXPECT_STREQ(back.m_strProgramClass[11], "Cooking");
}

TEST(TrimSpaces, OnlyTheSpaceCharacter) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"   ", ""}, {"", ""}, {"  a b  ", "a b"}, {"tab\t", "tab\t"}, {"\tx ", "\tx"}};
  for (const auto& c : cases) {
    CString text(c.in);
    // TrimSpaces returns the trimmed text and also changes the string it is given, so both are
    // checked. A tab ends the trimming: in the last row the tab in front stays and the space
    // behind goes.
    EXPECT_STREQ(CMainFrameSettings::TrimSpaces(text), c.out) << '"' << c.in << '"';
    EXPECT_STREQ(text, c.out);
  }
}

}  // namespace
