// Start Scan: the ticked transponders and the owner section's switch and LNB
// values handed to a new request, the recording question, and the menu held
// still while the scan runs.
#include <string>
#include <vector>

#include "devices/DeviceStates.h"
#include "scan_menu_fixture.h"

namespace satellitetest {
namespace {

// Checks what a press of Start Scan sets off. log_ keeps the parameters and items of a scan and
// counts the scans and the living requests; its during hook runs in the middle of a scan, while
// the menu is disabled. Answers to message boxes are set before Run, since a click does not return
// while a box is open. The last test takes the owner panels in turn and compares the switch and
// LNB values that reach the scan.
TEST_F(ScanMenuTest, StartScanHandsTheTickedTranspondersToANewRequestForEachScan) {
  std::vector<std::string> statusDuringScan;
  int secondStarts = 0;
  log_.during = [&](CSatelliteScanMenuDlg* menu) {
    // Only the first scan's rows are kept; a second round would add four more statuses.
    if (log_.scans == 1)
      for (const Row& row : Rows(menu)) statusDuringScan.push_back(row.status);
    // A second Start Scan while this one runs is refused.
    const int before = log_.scans;
    // Sent straight to the menu, because a disabled window gets no mouse clicks but still handles
    // a sent command. The send returns after the handler, so the count can be compared at once.
    menu->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuStartScanId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(menu->GetDlgItem(kMenuStartScanId)->m_hWnd));
    secondStarts += log_.scans - before;
  };
  int aliveAfterFirst = -1, aliveAfterSecond = -1;
  bool enabledAfter = false;
  Run([&](CSatelliteScanMenuDlg* menu) {
    Tick(menu, {true, false, true, true});
    // Starting a scan has to empty this old result, so the statuses read during the scan are all
    // blank.
    menu->GetList().SetItemText(0, kMenuResultColumn, "3TV, 0 Radio");  // of an earlier scan
    mfc::test::Click(menu, kMenuStartScanId);
    aliveAfterFirst = log_.requestsAlive;
    EXPECT_EQ(frame_.m_pSatelliteScan, nullptr);  // the slot is not left on a request whose scan has gone
    enabledAfter = ::IsWindowEnabled(menu->m_hWnd) != FALSE;
    mfc::test::Click(menu, kMenuStartScanId);
    aliveAfterSecond = log_.requestsAlive;
  });
  EXPECT_EQ(log_.scans, 2);
  // Rows 0, 2 and 3 in list order, without the unticked row 1. The third value is the
  // polarization, 1 for H and 0 for V.
  EXPECT_EQ(log_.items, (std::vector<Transponder>{{11494, 22000, 1, 20}, {12188, 27500, 1, 23}, {11054, 27500, 0, 7}}));
  EXPECT_EQ(log_.itemCount, 3);
  EXPECT_TRUE(log_.inFrameSlot);
  EXPECT_FALSE(log_.menuEnabled);
  EXPECT_TRUE(enabledAfter);
  EXPECT_EQ(secondStarts, 0);
  EXPECT_EQ(statusDuringScan, (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(aliveAfterFirst, 1);   // kept after its scan
  EXPECT_EQ(aliveAfterSecond, 1);  // the earlier one went when the next one came
  EXPECT_EQ(log_.requestsAlive, 0);
}

TEST_F(ScanMenuTest, WithoutATickStartScanSaysSoAndMakesNoRequest) {
  mfc::test::AnswerMessageBox(IDOK);
  Run([&](CSatelliteScanMenuDlg* menu) {
    mfc::test::Click(menu, kMenuUnselectAllId);
    mfc::test::Click(menu, kMenuStartScanId);
  });
  EXPECT_EQ(Texts(win32::kModalMessageBox), std::vector<std::string>{"Tick a transponder"});
  EXPECT_EQ(log_.scans, 0);
  EXPECT_EQ(log_.requestsAlive, 0);
}

TEST_F(ScanMenuTest, ARecordingIsFinishedOnlyWhenTheUserSaysYes) {
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    // Drops what the round before left, so that exactly one question is found in each round.
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
    // Index 3 is the device that must turn up in finished after Yes; after No nothing is finished
    // and no scan starts.
    devices_.states[3] = kStateRecording;
    frame_.finished.clear();
    log_.scans = 0;
    mfc::test::AnswerMessageBox(answer);
    Run([&](CSatelliteScanMenuDlg* menu) { mfc::test::Click(menu, kMenuStartScanId); });
    EXPECT_EQ(Texts(win32::kModalMessageBox), std::vector<std::string>{"Stop the recording?"});
    EXPECT_EQ(frame_.finished, answer == IDYES ? std::vector<int>{3} : std::vector<int>{});
    EXPECT_EQ(log_.scans, answer == IDYES ? 1 : 0);
  }
}

// Every owner and section: the switch and LNB values of the scan.
TEST_F(ScanMenuTest, EachOwnerSectionGivesItsScanSettings) {
  frame_.m_nScanPositionerSlot = 3;
  // For the single LNB panel the fourth value counts the other way round: 0 is ON and gives power
  // 1, while on the other panels 1 gives 1. kLnbCustom becomes type 2 except with the positioner,
  // where it stays 4. The positioner's port is the frame's slot 3, whatever the section.
  const struct {
    const char* name;
    CSatellitePanel* panel;
    int section;
    LnbSectionValues values;
    std::vector<int> want;  // tone mode, burst B, DiSEqC port, burst A, LNB type, LNB power
  } cases[] = {
      {"single LNB, ON", &single_, 1, {"Sarno  (0192)", 9750, 10600, 0, kLnbUniversal}, {0, 0, 0, 0, 1, 1}},
      {"single LNB, OFF, Custom", &single_, 1, {"Sarno  (0192)", 11300, 0, 1, kLnbCustom}, {0, 0, 0, 0, 2, 0}},
      {"22KHz Tone, ON", &tone_, 1, {"Sarno  (0192)", 9750, 10600, 1, kLnbUniversal}, {2, 0, 0, 0, 1, 1}},
      {"0KHz, OFF", &tone_, 2, {"Sarno  (0192)", 5150, 5750, 0, kLnbNormal}, {1, 0, 0, 0, 0, 0}},
      {"Simple A", &simple_, 1, {"Sarno  (0192)", 10750, 0, 1, kLnbLinear}, {0, 0, 0, 1, 3, 1}},
      {"Simple B, Custom", &simple_, 2, {"Sarno  (0192)", 11300, 0, 1, kLnbCustom}, {0, 1, 0, 0, 2, 1}},
      {"DiSEqC port A", &diseqc10_, 1, {"Sarno  (0192)", 9750, 10600, 1, kLnbUniversal}, {0, 0, 1, 0, 1, 1}},
      {"DiSEqC port B", &diseqc10_, 2, {"Sarno  (0192)", 9750, 10600, 1, kLnbUniversal}, {0, 0, 2, 0, 1, 1}},
      {"DiSEqC port C", &diseqc10_, 3, {"Sarno  (0192)", 9750, 10600, 0, kLnbUniversal}, {0, 0, 3, 0, 1, 0}},
      {"DiSEqC port D, Custom", &diseqc10_, 4, {"Sarno  (0192)", 11300, 0, 1, kLnbCustom}, {0, 0, 4, 0, 2, 1}},
      {"positioner, Custom stays", &diseqc12_, 2, {"Sarno  (0192)", 11300, 0, 1, kLnbCustom}, {0, 0, 3, 0, 4, 1}},
      {"positioner, OFF", &diseqc12_, 0, {"Sarno  (0192)", 9750, 10600, 0, kLnbUniversal}, {0, 0, 3, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestMenu menu(&log_);
    // Generic, so that SetOwnerPanel sees the panel's own class and not the base class of the
    // table.
    auto own = [&](auto& panel) {
      panel.section = c.section;
      panel.values = c.values;
      // Has to follow the copy of the values, which would overwrite it. The case name becomes part
      // of the satellite: "Sarno Simple A  (0192)" must arrive as the name "Sarno Simple A" and
      // the position "0192".
      panel.values.satellite = std::string("Sarno ") + c.name + "  (0192)";
      menu.SetOwnerPanel(&panel);
    };
    if (c.panel == &single_) own(single_);
    if (c.panel == &tone_) own(tone_);
    if (c.panel == &simple_) own(simple_);
    if (c.panel == &diseqc10_) own(diseqc10_);
    if (c.panel == &diseqc12_) own(diseqc12_);
    log_.scans = 0;
    Run([&](CSatelliteScanMenuDlg* m) { mfc::test::Click(m, kMenuStartScanId); }, &menu);
    // Stops here without a scan, as log_.params would still hold the values of an earlier case.
    ASSERT_EQ(log_.scans, 1);
    const SatelliteScanParams& p = log_.params;
    EXPECT_STREQ(p.position, "0192");
    EXPECT_EQ(std::string(p.name), std::string("Sarno ") + c.name);
    EXPECT_EQ(p.lnb1, c.values.lnb1);
    EXPECT_EQ(p.lnb2, c.values.lnb2);
    EXPECT_EQ(std::vector<int>({p.toneMode, p.toneBurstB, p.diseqcPort, p.toneBurstA, p.lnbType, p.lnbPower}), c.want);
  }
}

}  // namespace
}  // namespace satellitetest
