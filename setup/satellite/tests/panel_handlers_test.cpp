// What the user's changes on a panel do: the LNB type's frequencies, the
// power item, the page told of every change, and a section's Scan (its Custom
// pair, the page's copy, the receiver, the section the scan menu reads).
#include <string>
#include <vector>

#include "mfc/dialog.h"
#include "panel_fixture.h"

namespace sattest {
namespace {

using Strings = std::vector<std::string>;
using PanelHandlersTest = PanelTest;

// The user leaves the scan menu at once (it runs only where its template is).
void CloseScanMenu() {
  // The hook has to be set before the click on Scan: the menu is modal, so the click does not come
  // back until the menu has ended.
  mfc::test::OnNextDialog([](CDialog* menu) {
    if (menu) menu->EndDialog(IDCANCEL);
  });
}

// In each panel only the last section's pair is set, so a section that read or wrote another's
// place would show. With 0/0 stored, Custom starts at 11300/0; with 10100/0 it takes the pair as
// it is, the zero second value included.
TEST_F(PanelHandlersTest, CustomTakesTheStoredPairOrItsStartAndATableTypeLeavesThePairStored) {
  for (const PanelCase& c : Panels()) {
    SCOPED_TRACE(c.name);
    const int last = static_cast<int>(c.sections.size()) - 1;
    c.setting(frame_, last).frequency1 = 10100;  // only the last section has a stored pair
    c.setting(frame_, last).frequency2 = 0;
    CSatellitePanel* panel = c.make(this);
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i <= last; ++i) {
      SCOPED_TRACE(i);
      const SectionIds& s = c.sections[i];
      page_.changes.clear();
      Choose(s.lnbType, kLnbCustom);
      EXPECT_EQ(Text(s.lnb1), i == last ? "10100" : "11300");
      EXPECT_EQ(Text(s.lnb2), "0");
      EXPECT_TRUE(Enabled(s.lnb1));
      EXPECT_TRUE(Enabled(s.lnb2));
      EXPECT_TRUE(panel->GetSection(i).custom);
      // One choice gives exactly one message, with lParam 0 for a plain change; a Scan sends 1.
      EXPECT_EQ(page_.changes, std::vector<LPARAM>{0});

      // Back on a table type the edits show that type's own frequencies and are locked again. This
      // is also the state CopyToFrame meets below.
      Choose(s.lnbType, kLnbLinear);
      EXPECT_EQ(Text(s.lnb1), "10750");
      EXPECT_EQ(Text(s.lnb2), "0");
      EXPECT_FALSE(Enabled(s.lnb1));
      EXPECT_FALSE(panel->GetSection(i).custom);
    }
    // By now the last section's edit reads 10750 while the frame still holds 10100. The copy
    // writes the type's name but must leave the pair alone, or a user who tries Linear for a
    // moment would lose the Custom values.
    panel->CopyToFrame(&frame_);
    EXPECT_EQ(c.setting(frame_, last).frequency1, 10100) << "a Linear LNB keeps the stored Custom pair";
    EXPECT_EQ(c.setting(frame_, 0).lnb, "Linear");
    // Make creates the next panel before it lets go of the old one, so the old window is destroyed
    // here first; otherwise two panels would sit on the page at once.
    panel_->DestroyWindow();
  }
}

// The stored value is the index of the entry: 0 is "ON" and 1 is "OFF". No CopyToFrame is called
// here, so the frame can only have it from the handler of the choice itself.
TEST_F(PanelHandlersTest, TheSingleLnbsPowerIsStoredAtOnce) {
  ASSERT_NE(Make<CSingleLnbPanel>(), nullptr);
  Choose(1380, 1);
  EXPECT_EQ(Text(1380), "OFF");
  EXPECT_EQ(frame_.m_satNoSwitch.power, 1);
  EXPECT_EQ(page_.changes, std::vector<LPARAM>{0});
  Choose(1380, 0);
  EXPECT_EQ(frame_.m_satNoSwitch.power, 0);
}

// The actions are kept as functions so that each runs after the page's list is cleared, and its
// one message is counted alone. For an LNB edit it is enough to gain the focus; no text has to be
// typed.
TEST_F(PanelHandlersTest, EveryChangeOfAControlTellsThePage) {
  devices_.receiverTypes = {1, 256};
  devices_.receiverNames = {"Sarno Sat S2", "Sarno Sat CI"};
  ASSERT_NE(Make<CDiseqc10Panel>(), nullptr);
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"a satellite", [this] { Choose(1313, 2); }},
      {"a receiver", [this] { Choose(2330, 1); }},
      {"an LNB edit gains the focus", [this] { ::SetFocus(Control(1409)); mfc::test::Pump(); }},
      {"the other LNB edit", [this] { ::SetFocus(Control(1411)); mfc::test::Pump(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    page_.changes.clear();
    c.act();
    EXPECT_EQ(page_.changes, std::vector<LPARAM>{0});
  }
  // The panel already answers with the new choice while the frame keeps the old one: choosing a
  // receiver only sends the message, whereas a Scan writes the frame's value itself.
  EXPECT_EQ(panel_->GetDeviceSelection(), 1);
  EXPECT_EQ(frame_.m_nSatNDevice[3], 0) << "the page stores the receiver choice";
}

// Every section of every panel is scanned once. The hybrid in front makes list position and device
// index differ: the device combo holds devices 1 and 2, so its entry 1 is device 2.
TEST_F(PanelHandlersTest, ScanLetsThePageCopyAssignsTheReceiverAndTellsTheSection) {
  for (const PanelCase& c : Panels()) {
    for (int i = 0; i < static_cast<int>(c.sections.size()); ++i) {
      SCOPED_TRACE(std::string(c.name) + " section " + std::to_string(i + 1));
      devices_.receiverTypes = {8, 1, 256};
      devices_.receiverNames = {"Hybrid T", "Sarno Sat S2", "Sarno Sat CI"};
      // The calls and the stored receiver are reset for each section, since the scan before left
      // its own call and a 1 there, and the checks below would pass on those leftovers.
      devices_.calls.clear();
      frame_.m_nSatNDevice[c.number] = 0;
      CSatellitePanel* panel = c.make(this);
      ASSERT_NE(panel, nullptr);
      Choose(c.device, 1);
      Choose(c.sections[i].satellite, 2);
      // The two choices above each told the page of a change; they are dropped so that the list
      // holds the Scan's message alone.
      page_.changes.clear();
      // No section has the number -1, so a value other than that shows that the page's callback
      // ran during the Scan.
      int sectionAtCopy = -1;
      page_.onScan = [&] { sectionAtCopy = panel->GetScanSection(); };
      // While the menu is open the panel's signal reaches it too.
      std::string menuStrength;
      // This runs inside the click below, while the menu is still open. ShowSignal is called on
      // the panel, yet the text is read from the menu, which shows that the panel passes its
      // levels on.
      mfc::test::OnNextDialog([&](CDialog* menu) {
        ASSERT_NE(menu, nullptr);
        panel->ShowSignal(55, 44);
        menuStrength = mfc::test::Text(menu, kPanelStrengthTextId);
        menu->EndDialog(IDCANCEL);
      });
      Click(c.sections[i].scan);
      EXPECT_EQ(menuStrength, "55%");
      EXPECT_EQ(Text(kPanelStrengthTextId), "55%");

      EXPECT_EQ(page_.changes, std::vector<LPARAM>{1});
      EXPECT_NE(sectionAtCopy, -1);
      // GetScanSection and GetSectionValues count sections from 1, with 0 for no scan yet, while
      // GetSection and the test's tables count from 0.
      EXPECT_EQ(panel->GetScanSection(), i + 1);
      EXPECT_EQ(devices_.CallsOf("AssignDeviceInput"), Strings{"AssignDeviceInput(-1,2,2,0)"})
          << "the second satellite receiver is device 2";
      EXPECT_EQ(frame_.m_nSatNDevice[c.number], 1);
      const LnbSectionValues values = panel->GetSectionValues(i + 1);
      EXPECT_EQ(values.satellite, "Eutelsat  (0160)");
      EXPECT_EQ(values.lnbType, kLnbUniversal);
      EXPECT_EQ(values.lnb1, 9750);
      EXPECT_EQ(values.lnb2, 10600);
      // The value is an index, and the single LNB lists "ON" first while the hidden combos list it
      // second, so the same "ON" is 0 in one and 1 in the others.
      EXPECT_EQ(values.power, c.powerShown ? 0 : 1) << "ON";
      // The callback holds references to locals of this round, so it must be gone before the round
      // ends and the next panel reports a change.
      page_.onScan = nullptr;
      win32::ClearModalScripts();
      panel_->DestroyWindow();
    }
  }
}

// The second section starts as Universal with 9300/9400 stored, so choosing Custom brings up 9300.
// Its Scan then stores 10000/0, while the 9999 typed in the first section stays out of the frame,
// which keeps 9100/9200.
TEST_F(PanelHandlersTest, AScanStoresTheCustomPairOfItsOwnSectionAlone) {
  frame_.m_satSimpleDiseqc[0] = {"", "Custom", 0, 9100, 9200};
  frame_.m_satSimpleDiseqc[1] = {"", "Universal", 0, 9300, 9400};
  ASSERT_NE(Make<CSimpleDiseqcPanel>(), nullptr);
  Choose(1309, kLnbCustom);
  EXPECT_EQ(Text(1401), "9300");
  ::SetWindowTextA(Control(1401), "10000");
  ::SetWindowTextA(Control(1403), "0");
  ::SetWindowTextA(Control(1399), "9999");  // section A's edit, not its Scan
  CloseScanMenu();
  Click(1271);
  EXPECT_EQ(frame_.m_satSimpleDiseqc[1].frequency1, 10000);
  EXPECT_EQ(frame_.m_satSimpleDiseqc[1].frequency2, 0);
  EXPECT_EQ(frame_.m_satSimpleDiseqc[0].frequency1, 9100);
  EXPECT_EQ(frame_.m_satSimpleDiseqc[0].frequency2, 9200);
  EXPECT_EQ(panel_->GetScanSection(), 2);
  EXPECT_EQ(panel_->GetSectionValues(2).lnbType, kLnbCustom);
  EXPECT_EQ(panel_->GetSectionValues(2).lnb1, 10000);
}

// The stored 10200 differs from Custom's start of 11300, so the value after the failed read can be
// told from a fresh start.
TEST_F(PanelHandlersTest, AnLnbEditWithoutANumberIsReportedAndTheScanGoesOnWithTheValueBefore) {
  frame_.m_satNoSwitch.lnb = "Custom";
  frame_.m_satNoSwitch.frequency1 = 10200;
  ASSERT_NE(Make<CSingleLnbPanel>(), nullptr);
  ::SetWindowTextA(Control(1377), "");
  // The answer is queued ahead because the message box comes up within the click and waits for it
  // there.
  win32::QueueModalAnswer(win32::kModalMessageBox, IDOK);
  CloseScanMenu();
  Click(1379);
  const auto shown = win32::test::Shown(win32::kModalMessageBox);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Please enter an integer.");
  EXPECT_EQ(frame_.m_satNoSwitch.frequency1, 10200);
  // The list must not be empty before back() is called. Only the last entry is compared, as the
  // focus put in the edit can add a plain change before the Scan's.
  ASSERT_FALSE(page_.changes.empty());
  EXPECT_EQ(page_.changes.back(), 1) << "the scan went on (the report put the focus in the edit)";
  EXPECT_EQ(panel_->GetSectionValues(1).lnb1, 10200);
}

// The pair 1/2 is a marker in every section. A table type must leave it as it is; the Custom
// section takes it into its edits, where only the first is overwritten. In the DiSEqC 1.0 panel
// the fourth section thus ends at 10003/2 and the others at 1/2.
TEST_F(PanelHandlersTest, TheCopyToTheFrameWritesEachSectionUnderItsOwnKeys) {
  for (const PanelCase& c : Panels()) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < static_cast<int>(c.sections.size()); ++i) c.setting(frame_, i) = {"", "", 0, 1, 2};
    CSatellitePanel* panel = c.make(this);
    ASSERT_NE(panel, nullptr);
    // Section i: satellite entry i % 3, type i (Custom for the last one with its own pair).
    const int last = static_cast<int>(c.sections.size()) - 1;
    for (int i = 0; i <= last; ++i) {
      Choose(c.sections[i].satellite, i % 3);
      Choose(c.sections[i].lnbType, i == last ? kLnbCustom : i);
    }
    ::SetWindowTextA(Control(c.sections[last].lnb1), std::to_string(10000 + last).c_str());
    // Setting the window text changes the control alone; UpdateData(TRUE) reads it into the
    // panel's members before the copy.
    ASSERT_TRUE(panel->UpdateData(TRUE));
    panel->CopyToFrame(&frame_);
    const Strings satellites = {"Hotbird  (0130)", "Astra  (0192)", "Eutelsat  (0160)"};
    for (int i = 0; i <= last; ++i) {
      SCOPED_TRACE(i);
      const SatelliteLnbSetting& stored = c.setting(frame_, i);
      EXPECT_EQ(stored.satellite, satellites[i % 3].c_str());
      EXPECT_EQ(stored.lnb, i == last ? "Custom" : kLnbTypes[i].text);
      // The seed was 0 for all panels, so the 1 of the hidden combos is written by the copy and
      // not left over.
      EXPECT_EQ(stored.power, c.powerShown ? 0 : 1) << "the hidden items stay at ON";
      EXPECT_EQ(stored.frequency1, i == last ? 10000 + last : 1);
      EXPECT_EQ(stored.frequency2, 2);
    }
    panel_->DestroyWindow();
  }
}

// A plain CDialog would end itself on these keys. The panel is a child of the sheet, so it has to
// pass them up as IDCANCEL and IDOK commands and stay visible.
TEST_F(PanelHandlersTest, EnterAndEscapeGoToTheSheetAndThePanelStays) {
  ASSERT_NE(Make<CDiseqc10Panel>(), nullptr);
  ::SetFocus(Control(1399));
  mfc::test::Pump();
  for (auto [key, command] : {std::pair{VK_ESCAPE, IDCANCEL}, std::pair{VK_RETURN, IDOK}}) {
    SCOPED_TRACE(key);
    page_.commands.clear();
    mfc::test::Key(key);
    EXPECT_TRUE(panel_->IsWindowVisible());
    EXPECT_EQ(page_.commands, std::vector<WPARAM>{static_cast<WPARAM>(command)});
  }
  EXPECT_TRUE(page_.changes.size() <= 1) << "no scan, no change but the edit's focus";
}

// The main window is taken away before the panel is made, so opening, a choice and a Scan all run
// without a frame. The scan section stays 0, as if Scan had not been clicked.
TEST_F(PanelHandlersTest, WithoutAMainWindowThePanelDoesNothing) {
  app_.m_pMainWnd = nullptr;
  ASSERT_NE(Make<CToneSwitchPanel>(), nullptr);
  Choose(1295, kLnbCustom);
  CloseScanMenu();
  Click(1269);
  EXPECT_TRUE(page_.changes.empty());
  EXPECT_TRUE(devices_.CallsOf("AssignDeviceInput").empty());
  EXPECT_EQ(panel_->GetScanSection(), 0);
}

}  // namespace
}  // namespace sattest
