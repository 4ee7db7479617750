// The satellite page's modes, receivers and settings: the stored mode it
// opens on with the positioner flag taken from it, which clicks count as a
// change, what OK and a panel's Scan copy into the frame and its files, the
// page's own receiver list, and the panels going with the page.
#include <string>
#include <vector>

#include "satellite_page_fixture.h"
#include "scan/SetupMessages.h"
#include "win32/ctl_test.h"
#include "win32/profile.h"

namespace sattest {
namespace {

// Drives the page from stored frame values through clicks or change messages, then reads back what
// reached the frame and the ini file. A test sets the frame's fields and the receiver lists before
// Open, since the page starts from them; frame values assigned after Open are markers that show
// whether a later step writes over them. IniText gives an empty text for a missing key, so a
// setting that was never written fails the comparison with its expected number.
std::string IniText(const char* section, const char* key) {
  char text[64] = {};
  GetPrivateProfileStringA(section, key, "", text, sizeof text, "C:\\NewPageSetting.ini");
  return text;
}

TEST_F(SatellitePageTest, OpensOnTheStoredModeWithItsPanelAndThePositionerFlag) {
  // Of the stored values tried here only 4 raises the positioner flag; -1 and 9 lie outside the
  // modes 0 to 4 and both open on mode 0.
  const struct {
    int stored;
    int mode;  // checked and shown
    BOOL positioner;
  } cases[] = {{0, 0, FALSE}, {2, 2, FALSE}, {3, 3, FALSE}, {4, 4, TRUE}, {-1, 0, FALSE}, {9, 0, FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    frame_.m_nSatSwitchMode = c.stored;
    // Starts the flag at the opposite of what is expected, so the check after Open can pass only
    // if opening writes it: stored 4 goes in as FALSE and must come out TRUE.
    frame_.m_bDiseqcPositioner = !c.positioner;
    ASSERT_TRUE(Open());
    EXPECT_EQ(frame_.m_bDiseqcPositioner, c.positioner) << "set as the page opens, before OK";
    for (int mode = 0; mode < 5; ++mode)
      EXPECT_EQ(mfc::test::IsChecked(&page_, kSatModeNoneId + mode), mode == c.mode) << mode;
    EXPECT_EQ(ShownMode(), c.mode);
    EXPECT_FALSE(mfc::test::IsVisible(&page_, kSatPositionFrameId));
    EXPECT_FALSE(page_.m_bModified);
    // The next case opens the same page object again, so this one has to be closed first.
    Close();
    EXPECT_EQ(page_.GetPanel(0), nullptr) << "the panels go with the page";
  }
}

TEST_F(SatellitePageTest, OnlyAClickOnAnotherModeChangesThePage) {
  frame_.m_nSatSwitchMode = 1;
  ASSERT_TRUE(Open());
  // Mode 1 is already checked, so this click must leave the page unchanged.
  mfc::test::Click(&page_, kSatModeNoneId + 1);
  EXPECT_FALSE(page_.m_bModified);
  EXPECT_FALSE(page_.IsModified());
  EXPECT_EQ(ShownMode(), 1);

  mfc::test::Click(&page_, kSatModeNoneId + 4);
  EXPECT_TRUE(page_.m_bModified);
  EXPECT_TRUE(page_.IsModified());
  EXPECT_EQ(ShownMode(), 4);
  // A second switch before OK: passing through mode 4 must leave no trace, so OK stores 3 and the
  // positioner flag stays off.
  mfc::test::Click(&page_, kSatModeNoneId + 3);
  EXPECT_EQ(ShownMode(), 3);
  Ok();
  EXPECT_EQ(frame_.m_nSatSwitchMode, 3);
  EXPECT_FALSE(frame_.m_bDiseqcPositioner);
  EXPECT_EQ(IniText("DSTPagePos", "RadioPos"), "3") << "the page settings file is written";
}

TEST_F(SatellitePageTest, ACustomLnbOnlyInSectionBStoresOnlySectionBsFrequencies) {
  frame_.m_nSatSwitchMode = 2;
  // Both sections start as Universal, but only the first has frequencies; 10111 and 10222 must
  // survive the OK although that LNB is not custom.
  frame_.m_satSimpleDiseqc[0] = {"", "Universal", 0, 10111, 10222};
  frame_.m_satSimpleDiseqc[1] = {"", "Universal", 0, 0, 0};
  ASSERT_TRUE(Open());
  // These three controls belong to the second section, stored at index 1.
  win32::test::ChooseEntry(PanelControl(2, 1309), kLnbCustom);
  mfc::test::Pump();
  win32::test::SetText(PanelControl(2, 1401), "11111");
  win32::test::SetText(PanelControl(2, 1403), "22222");
  mfc::test::Pump();
  Ok();
  EXPECT_EQ(std::string(frame_.m_satSimpleDiseqc[1].lnb), "Custom");
  EXPECT_EQ(frame_.m_satSimpleDiseqc[1].frequency1, 11111);
  EXPECT_EQ(frame_.m_satSimpleDiseqc[1].frequency2, 22222);
  EXPECT_EQ(std::string(frame_.m_satSimpleDiseqc[0].lnb), "Universal");
  EXPECT_EQ(frame_.m_satSimpleDiseqc[0].frequency1, 10111) << "a non-custom LNB keeps what was stored";
  EXPECT_EQ(frame_.m_satSimpleDiseqc[0].frequency2, 10222);
  EXPECT_EQ(IniText("DSTPage2", "LNBBFreq1"), "11111");
}

TEST_F(SatellitePageTest, OkWithoutAChangeWritesThePositionerFlagAndNothingElse) {
  frame_.m_nSatSwitchMode = 4;
  // Neither 7 nor 5 is the position of one of the fixture's three receivers, so storing a
  // chooser's selection would show up as a different number.
  frame_.m_nSatDevice = 7;
  for (int& device : frame_.m_nSatNDevice) device = 5;
  frame_.m_satNoSwitch = {"Kept  (0000)", "Kept", 3, 12345, 23456};
  frame_.m_satDiseqc10[1] = {"Kept B  (0000)", "Kept", 1, 11111, 22222};
  ASSERT_TRUE(Open());
  // Undoes what opening in mode 4 has set, so TRUE after OK proves that OK writes the flag itself,
  // even with no change on the page.
  frame_.m_bDiseqcPositioner = FALSE;
  frame_.m_nSatSwitchMode = 2;  // a value the page would overwrite
  Ok();
  EXPECT_TRUE(frame_.m_bDiseqcPositioner);
  EXPECT_EQ(frame_.m_nSatSwitchMode, 2);
  EXPECT_EQ(frame_.m_nSatDevice, 7);
  for (int device : frame_.m_nSatNDevice) EXPECT_EQ(device, 5);
  EXPECT_EQ(std::string(frame_.m_satNoSwitch.satellite), "Kept  (0000)");
  EXPECT_EQ(frame_.m_satNoSwitch.frequency1, 12345);
  EXPECT_EQ(std::string(frame_.m_satDiseqc10[1].lnb), "Kept");
  EXPECT_EQ(frame_.m_satDiseqc10[1].power, 1);
}

TEST_F(SatellitePageTest, ThePagesReceiverListStaysHiddenAndIsStoredOnceChanged) {
  // Types 1, 2 and 0x100 get an entry, while 8, 4 and 0x101 get none. The number after # is the
  // receiver's place among all receivers counted from 1, so with the first one left out the list
  // begins at "Sat A #2"; an empty name becomes "Device".
  const struct {
    std::vector<int> types;
    std::vector<std::string> names;
    // The stored number counts rows of the filtered list, not receivers: 1 selects "Device #3",
    // the second row. A number past the end, such as 3 with one entry, selects nothing and is
    // written back as 0.
    int stored;
    std::vector<std::string> entries;
    int selected;
    int written;
  } cases[] = {
      {{1}, {"Sarno Sat S2"}, 3, {"Sarno Sat S2 #1"}, -1, 0},
      {{8, 1, 2}, {"Terra", "Sat A", ""}, 1, {"Sat A #2", "Device #3"}, 1, 1},
      {{1, 0x100, 4, 2}, {"A", "B", "C", "D"}, 5, {"A #1", "B #2", "D #4"}, -1, 0},
      {{8, 0x101}, {"Terra", "Two kinds"}, 0, {}, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries.empty() ? "none" : c.entries[0]);
    devices_.receiverTypes = c.types;
    devices_.receiverNames = c.names;
    frame_.m_nSatSwitchMode = 0;
    frame_.m_nSatDevice = c.stored;
    ASSERT_TRUE(Open());
    EXPECT_EQ(ComboEntries(kSatDeviceId), c.entries);
    EXPECT_EQ(::SendMessage(::GetDlgItem(page_.m_hWnd, kSatDeviceId), CB_GETCURSEL, 0, 0), c.selected);
    EXPECT_TRUE(ComboEntries(kSatInputId).empty()) << "no receiver reports tuner inputs";
    for (int id : {kSatDeviceId, kSatDeviceLabelId, kSatInputId, kSatInputLabelId})
      EXPECT_FALSE(mfc::test::IsVisible(&page_, id)) << id;
    // OK stores the receiver only after a change, and switching from mode 0 to 1 provides one.
    mfc::test::Click(&page_, kSatModeNoneId + 1);
    Ok();
    EXPECT_EQ(frame_.m_nSatDevice, c.written);
    Close();
  }
}

TEST_F(SatellitePageTest, APanelsScanCopiesThePanelsButNeitherReceiversNorThePositionerFlag) {
  frame_.m_nSatSwitchMode = 0;
  frame_.m_nSatDevice = 7;
  frame_.m_nSatNDevice[0] = 5;
  ASSERT_TRUE(Open());
  // Opening in mode 0 has cleared the flag; TRUE is a marker that the scan's copy must leave
  // alone.
  frame_.m_bDiseqcPositioner = TRUE;

  page_.SendMessage(WM_SETUP_CHANGED, 0, 0);  // a change on a panel: noted, nothing copied yet
  EXPECT_TRUE(page_.IsModified());
  // Another marker: the click below moves the page to mode 3, yet the frame must keep 2 until
  // something copies the page.
  frame_.m_nSatSwitchMode = 2;
  mfc::test::Click(&page_, kSatModeNoneId + 3);
  EXPECT_EQ(frame_.m_nSatSwitchMode, 2);

  // With 1 as the last argument the page copies its settings at once, without OK. SendMessage
  // returns after the handling, so the results can be read without pumping.
  page_.SendMessage(WM_SETUP_CHANGED, 0, 1);
  EXPECT_EQ(frame_.m_nSatSwitchMode, 3);
  EXPECT_EQ(IniText("DSTPagePos", "RadioPos"), "3") << "written before the scan starts";
  EXPECT_EQ(frame_.m_nSatDevice, 7);
  EXPECT_EQ(frame_.m_nSatNDevice[0], 5);
  EXPECT_TRUE(frame_.m_bDiseqcPositioner);
}

}  // namespace
}  // namespace sattest
